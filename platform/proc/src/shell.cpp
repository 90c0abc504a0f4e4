#include "w32/shell.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <sstream>

#include "w32/fs.h"
#include "w32/proc.h"

namespace w32 {
namespace {

std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

proc::ShellOpenHandler& Handler() {
  static proc::ShellOpenHandler handler;
  return handler;
}

// The opener on PATH, as a Windows path for CreateProcessArgs; empty when missing.
std::string FindOpener() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/xdg-open";
    if (access(candidate.c_str(), X_OK) == 0) return fs::ToWindowsPath(candidate);
  }
  return {};
}

}  // namespace

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (verb != nullptr && strcasecmp(verb, "open") != 0)
    return static_cast<HINSTANCE>(SE_ERR_NOASSOC);
  if (file == nullptr || *file == '\0') return static_cast<HINSTANCE>(SE_ERR_FNF);
  proc::ShellOpenHandler handler;
  {
    std::lock_guard<std::mutex> guard(HandlerLock());
    handler = Handler();
  }
  bool opened = false;
  if (handler) {
    opened = handler(file);
  } else {
    const std::string opener = FindOpener();
    opened = !opener.empty() &&
             proc::CreateProcessArgs(opener.c_str(), {file}, CREATE_NEW_PROCESS_GROUP, nullptr);
  }
  return static_cast<HINSTANCE>(opened ? 42 : SE_ERR_FNF);
}

namespace proc {
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  ShellOpenHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}
}  // namespace proc

}  // namespace w32
