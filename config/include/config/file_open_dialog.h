// The file-open dialog as the system's workers ask for it: a default file
// name and a filter ("Text|*.ext|...||"). The window system's file-open
// dialog shows on the calling thread unless a handler was installed (tests
// install one that answers for the operator).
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
