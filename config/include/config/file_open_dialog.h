// The file-open dialog as the system's workers ask for it: a default file
// name and a filter ("Text|*.ext|...||"). The dialog itself comes with the
// window system's dialogs; until one is installed every request answers
// cancelled. Tests install a handler that answers for the operator.
#pragma once

#include <functional>

#include "afx/cstring.h"
#include "w32/base.h"

// IDOK with the chosen full path in *path, else IDCANCEL.
using FileOpenDialogHandler = std::function<int(w32::HWND parent, const char* defaultName,
                                                const char* filter, CString* path)>;

int RunFileOpenDialog(w32::HWND parent, const char* defaultName, const char* filter, CString* path);
// Installs a handler; returns the previous one.
FileOpenDialogHandler SetFileOpenDialogHandler(FileOpenDialogHandler handler);
