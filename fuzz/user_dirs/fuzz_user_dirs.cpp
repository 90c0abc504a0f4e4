// The XDG user-dirs file. The input is the file. The Desktop folder is an
// absolute Linux path without a trailing "/", the same on every read, and
// the registry's "Desktop" shell folder answers its Windows form.
#include <filesystem>
#include <string>

#include "fuzz_util.h"
#include "w32/cfg.h"
#include "w32/fs.h"

using namespace w32;

namespace fuzz {
SeedList Seeds() {
  return {
      {"home_relative",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"},
      {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n"},
      {"relative", "XDG_DESKTOP_DIR=Desk\n"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  std::filesystem::create_directories(home.Root() + "/.config");
  fuzz::WriteFile(home.Root() + "/.config/user-dirs.dirs",
                  std::string(reinterpret_cast<const char*>(data), size));
  const std::string desktop = cfg::DesktopFolder();
  FUZZ_CHECK(!desktop.empty() && desktop[0] == '/', desktop);
  FUZZ_CHECK(desktop.find('\0') == std::string::npos, "a folder name holding a 0 byte");
  FUZZ_CHECK(desktop.size() == 1 || desktop.back() != '/', desktop);
  FUZZ_CHECK(cfg::DesktopFolder() == desktop, "read twice, two folders");

  HKEY key = 0;
  FUZZ_CHECK(RegOpenKeyEx(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          0, KEY_READ, &key) == LONG(ERROR_SUCCESS),
             "no shell folders key");
  char buf[4096] = {};
  DWORD type = 0, n = sizeof buf - 1;
  const LONG r = RegQueryValueEx(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(buf), &n);
  RegCloseKey(key);
  const std::string windows = fs::ToWindowsPath(desktop);
  if (r == LONG(ERROR_SUCCESS)) {
    FUZZ_CHECK(type == REG_SZ && n == windows.size() + 1 && windows == buf, windows);
  } else {
    FUZZ_CHECK(r == LONG(ERROR_MORE_DATA) && windows.size() + 1 > sizeof buf - 1, "query failed");
  }
  return 0;
}
