// The folder picker as the settings pages ask for it: a start folder in, the
// chosen folder out. The picker dialog itself belongs to the settings
// sheet's issue; until one is installed every request answers cancelled.
// Tests install a handler that answers for the operator.
#pragma once

#include <functional>

#include "afx/cstring.h"
#include "w32/base.h"

// IDOK with the chosen folder in *path, else IDCANCEL.
using FolderPickerHandler =
    std::function<int(w32::HWND parent, const char* startFolder, CString* path)>;

int RunFolderPicker(w32::HWND parent, const char* startFolder, CString* path);
// Installs a handler; returns the previous one.
FolderPickerHandler SetFolderPickerHandler(FolderPickerHandler handler);
