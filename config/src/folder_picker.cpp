#include "config/folder_picker.h"

#include <mutex>

#include "w32/msgbox.h"

namespace {
std::mutex g_lock;
FolderPickerHandler g_handler;
}  // namespace

int RunFolderPicker(w32::HWND parent, const char* startFolder, CString* path) {
  FolderPickerHandler h;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    h = g_handler;
  }
  return h ? h(parent, startFolder, path) : w32::IDCANCEL;
}

FolderPickerHandler SetFolderPickerHandler(FolderPickerHandler handler) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::swap(g_handler, handler);
  return handler;
}
