// nvr-disc-register <folder>: names the folder of the disc-writing library
// in the layer's registry store (HKEY_LOCAL_MACHINE "SOFTWARE\ahead\Shared",
// value "NeroAPI"), where the client's loader looks for it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "w32/cfg.h"
#include "w32/fs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder of NeroAPI.dll>\n", argv[0]);
    return 2;
  }
  std::error_code ec;
  std::string folder = std::filesystem::absolute(argv[1], ec).lexically_normal().string();
  if (ec || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "%s: no folder %s\n", argv[0], argv[1]);
    return 1;
  }
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string winFolder = w32::fs::ToWindowsPath(folder);
  w32::HKEY key = 0;
  if (w32::RegCreateKeyEx(w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ahead\\Shared", 0, nullptr, 0,
                          w32::KEY_SET_VALUE, nullptr, &key, nullptr) != 0 ||
      w32::RegSetValueEx(key, "NeroAPI", 0, w32::REG_SZ,
                         reinterpret_cast<const w32::BYTE*>(winFolder.c_str()),
                         w32::DWORD(winFolder.size() + 1)) != 0) {
    std::fprintf(stderr, "%s: the registry store cannot be written\n", argv[0]);
    return 1;
  }
  w32::RegCloseKey(key);
  std::printf("disc-writing library folder: %s\n", winFolder.c_str());
  return 0;
}
