// The C run-time's file calls over the Windows path view.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "internal.h"
#include "w32/fs.h"

namespace w32 {
namespace {

// The path for a run-time call; "" with errno ENOENT when it cannot be mapped.
std::string Resolve(const char* path) {
  std::string p = path ? fs::ResolvePath(path) : std::string();
  if (p.empty()) errno = ENOENT;
  return p;
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
  if (!mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string p = Resolve(path);
  if (p.empty()) return nullptr;
  // Keep the access letters; the platform's text/binary, caching and
  // encoding flags mean nothing here. "e" closes the file in child processes.
  std::string m;
  for (const char* c = mode; *c && *c != ','; ++c) {
    if (*c == 'r' || *c == 'w' || *c == 'a' || *c == '+' || *c == 'x') m += *c;
  }
  if (m.empty() || (m[0] != 'r' && m[0] != 'w' && m[0] != 'a')) {
    errno = EINVAL;
    return nullptr;
  }
  m += 'e';
  return std::fopen(p.c_str(), m.c_str());
}

int remove(const char* path) {
  std::string p = Resolve(path);
  return p.empty() ? -1 : std::remove(p.c_str());
}

int rename(const char* from, const char* to) {
  std::string a = Resolve(from);
  if (a.empty()) return -1;
  std::string b = Resolve(to);
  if (b.empty()) return -1;
  // The platform's rename never replaces an existing file.
  struct stat sa, sb;
  if (lstat(b.c_str(), &sb) == 0) {
    if (!(lstat(a.c_str(), &sa) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)) {
      errno = EACCES;
      return -1;
    }
    b = fs::detail::WithLastName(b, to);  // only the letters change
  }
  return std::rename(a.c_str(), b.c_str());
}

int _access(const char* path, int mode) {
  std::string p = Resolve(path);
  if (p.empty()) return -1;
  int m = F_OK;
  if (mode & 2) m |= W_OK;
  if (mode & 4) m |= R_OK;
  return ::access(p.c_str(), m);
}

int _mkdir(const char* path) {
  std::string p = Resolve(path);
  return p.empty() ? -1 : ::mkdir(p.c_str(), 0777);
}

int _rmdir(const char* path) {
  std::string p = Resolve(path);
  return p.empty() ? -1 : ::rmdir(p.c_str());
}

int _unlink(const char* path) {
  std::string p = Resolve(path);
  return p.empty() ? -1 : ::unlink(p.c_str());
}

}  // namespace w32
