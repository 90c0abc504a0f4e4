// Environment variables.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "w32/cfg.h"

namespace w32 {
namespace {

std::mutex g_envLock;  // setenv and getenv of this module never overlap

DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size <= s.size()) return DWORD(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return DWORD(s.size());
}

}  // namespace

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buf, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  {
    std::lock_guard lk(g_envLock);
    const char* v = std::getenv(name);
    if (!v) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = Utf8ToCp1252(v);
  }
  return CopyOut(value, buf, size);
}

BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
  if (!name || !*name || std::strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lk(g_envLock);
  int r = value ? ::setenv(name, Cp1252ToUtf8(value).c_str(), 1) : ::unsetenv(name);
  if (r != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size) {
  std::string in = src ? src : "", out;
  for (size_t i = 0; i < in.size();) {
    size_t close = in[i] == '%' ? in.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += in[i++];
      continue;
    }
    std::string name = in.substr(i + 1, close - i - 1);
    std::lock_guard lk(g_envLock);
    const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
    if (v) {
      out += Utf8ToCp1252(v);
      i = close + 1;
    } else {
      // An unknown name stays as written; its closing "%" may open the next.
      out += in.substr(i, close - i);
      i = close;
    }
  }
  if (!dst || size <= out.size()) return DWORD(out.size() + 1);
  std::memcpy(dst, out.c_str(), out.size() + 1);
  return DWORD(out.size() + 1);
}

}  // namespace w32
