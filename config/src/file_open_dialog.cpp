#include "config/file_open_dialog.h"

#include <mutex>

#include "w32/msgbox.h"

namespace {
std::mutex g_lock;
FileOpenDialogHandler g_handler;
}  // namespace

int RunFileOpenDialog(w32::HWND parent, const char* defaultName, const char* filter,
                      CString* path) {
  FileOpenDialogHandler handler;
  {
    std::lock_guard lk(g_lock);
    handler = g_handler;
  }
  return handler ? handler(parent, defaultName, filter, path) : w32::IDCANCEL;
}

FileOpenDialogHandler SetFileOpenDialogHandler(FileOpenDialogHandler handler) {
  std::lock_guard lk(g_lock);
  std::swap(g_handler, handler);
  return handler;
}
