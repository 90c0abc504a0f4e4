#include "config/file_open_dialog.h"

#include <mutex>

#include "afx/cfiledialog.h"
#include "w32/msgbox.h"

namespace {
std::mutex g_lock;
FileOpenDialogHandler g_handler;

// The window system's file-open dialog over `parent`, on the calling thread.
int ShowFileOpenDialog(w32::HWND parent, const char* defaultName, const char* filter,
                       CString* path) {
  CFileDialog dialog(w32::TRUE, nullptr, defaultName,
                     w32::OFN_HIDEREADONLY | w32::OFN_OVERWRITEPROMPT, filter,
                     parent ? CWnd::FromHandle(parent) : nullptr);
  if (dialog.DoModal() != w32::IDOK) return w32::IDCANCEL;
  *path = dialog.GetPathName();
  return w32::IDOK;
}
}  // namespace

int RunFileOpenDialog(w32::HWND parent, const char* defaultName, const char* filter,
                      CString* path) {
  FileOpenDialogHandler handler;
  {
    std::lock_guard lk(g_lock);
    handler = g_handler;
  }
  if (handler) return handler(parent, defaultName, filter, path);
  return ShowFileOpenDialog(parent, defaultName, filter, path);
}

FileOpenDialogHandler SetFileOpenDialogHandler(FileOpenDialogHandler handler) {
  std::lock_guard lk(g_lock);
  std::swap(g_handler, handler);
  return handler;
}
