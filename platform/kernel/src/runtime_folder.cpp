// The user's private runtime folder, shared by the processes of the layer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "w32/kernel.h"

namespace w32::kernel {

namespace {

bool PrivateFolder(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (::mkdir(path.c_str(), 0700) != 0 || ::lstat(path.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string RuntimeFolder() {
  // Read at each call: tests point the variable at a folder of their own.
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string path;
  if (xdg != nullptr && xdg[0] == '/') {
    path = std::string(xdg) + "/nvrclient";
  } else {
    path = "/tmp/nvrclient-" + std::to_string(::getuid());
  }
  return PrivateFolder(path) ? path : std::string();
}

}  // namespace w32::kernel
