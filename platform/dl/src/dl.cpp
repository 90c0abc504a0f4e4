// Shared libraries loaded at run time.
#include "w32/dl.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "w32/cfg.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace w32 {
namespace {

class Module : public kernel::Object {
 public:
  explicit Module(void* handle) : handle_(handle) {}
  ~Module() override { ::dlclose(handle_); }
  void* handle() const { return handle_; }

 private:
  void* handle_;
};

bool IsFile(const std::string& linuxPath) {
  struct stat st;
  return ::stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Linux path of the file to load, "" when none is found.
std::string Locate(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos) return fs::ResolvePath(name);
  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileName(0, exe, sizeof exe);
  if (n > 0 && n < sizeof exe) {
    std::string folder(exe);
    folder.erase(folder.find_last_of('\\') + 1);
    std::string p = fs::ResolvePath(folder + name);
    if (IsFile(p)) return p;
  }
  DWORD size = GetEnvironmentVariable("PATH", nullptr, 0);
  std::string path(size, '\0');
  if (size) path.resize(GetEnvironmentVariable("PATH", path.data(), size));
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::string p = fs::ResolvePath(folder + name);
    if (IsFile(p)) return p;
  }
  return "";
}

}  // namespace

HMODULE LoadLibrary(LPCSTR fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path = Locate(fileName);
  if (path.empty() || !IsFile(path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return kernel::AddHandle(std::make_shared<Module>(handle));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  auto m = kernel::GetHandleAs<Module>(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* sym = procName ? ::dlsym(m->handle(), procName) : nullptr;
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module) {
  if (!kernel::GetHandleAs<Module>(module) || !kernel::RemoveHandle(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileVersionInfoSize(LPCSTR, LPDWORD handle) {
  if (handle) *handle = 0;
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return 0;
}

BOOL GetFileVersionInfo(LPCSTR, DWORD, DWORD, LPVOID) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}

}  // namespace w32
