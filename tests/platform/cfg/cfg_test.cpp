// Profile files, the registry store with the Desktop shell folder, the
// environment.

#include "w32/cfg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "w32/fs.h"
#include "w32/testkit_cfg.h"
#include "w32/testkit_fs.h"

namespace w32 {
namespace {

const char kIni[] =
    "; kept comment\r\n"
    "[Tolvane]\r\n"
    "  Server Name = 192.168.1.10  \r\n"
    "ServerPort=8080\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Neg=-42abc\r\n"
    "Plus=+7\r\n"
    "Empty=\r\n"
    "Letters=abc\r\n"
    "Big=4294967297\r\n"
    "\r\n"
    "[other]\n"
    "ServerPort=1\n";

class Profiles : public ::testing::Test {
 protected:
  void SetUp() override { drive_.Write("app/Setting.ini", kIni); }
  std::string Get(const char* section, const char* key, const char* def = "dflt  ") {
    char buf[64];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, kFile);
    return buf;
  }
  static constexpr const char* kFile = "C:\\APP\\setting.INI";
  testkit::TempDrive drive_;
};

TEST_F(Profiles, ReadsTextsAndIntegersByWindowsRules) {
  struct TextCase {
    const char* section;
    const char* key;
    std::string value;
  };
  const TextCase texts[] = {
      {"TOLVANE", "server name", "192.168.1.10"},  // names ignore case, values trimmed
      {"Tolvane", "Quoted", "  spaced  "},         // enclosing quotes removed
      {"Tolvane", "Empty", ""},
      {"Tolvane", "Missing", "dflt"},  // default without trailing blanks
      {"Nowhere", "ServerPort", "dflt"},
      {"Other", "serverport", "1"},  // LF lines read as well
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Get(c.section, c.key), c.value);
  }
  struct IntCase {
    const char* key;
    UINT value;
  };
  const IntCase ints[] = {
      {"ServerPort", 8080}, {"Neg", UINT(-42)}, {"Plus", 7}, {"Empty", 55},
      {"Letters", 0},       {"Missing", 55},    {"Big", 1},  {"Server Name", 192},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("Tolvane", c.key, 55, kFile), c.value);
  }
  EXPECT_EQ(GetPrivateProfileInt("Tolvane", "ServerPort", 9, "C:\\app\\none.ini"), 9u);
  EXPECT_EQ(Get("Tolvane", "ServerPort", nullptr), "8080");

  // A cut value answers size - 1.
  char small[5];
  EXPECT_EQ(GetPrivateProfileString("Tolvane", "Server Name", "", small, sizeof small, kFile), 4u);
  EXPECT_STREQ(small, "192.");

  // Lists of section and key names.
  char list[128];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, kFile);
  EXPECT_EQ(std::string(list, n), std::string("Tolvane\0other\0", 14));
  n = GetPrivateProfileString("OTHER", nullptr, "", list, sizeof list, kFile);
  EXPECT_EQ(std::string(list, n + 1), std::string("ServerPort\0\0", 12));
  n = GetPrivateProfileString(nullptr, nullptr, "", list, 6, kFile);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(list, 6), std::string("Tolv\0\0", 6));
}

TEST_F(Profiles, WritesChangeOnlyTheirLines) {
  ASSERT_TRUE(WritePrivateProfileString("tolvane", "SERVERPORT", "80", kFile));
  ASSERT_TRUE(WritePrivateProfileString("Tolvane", "Selected Channel", "3", kFile));
  ASSERT_TRUE(WritePrivateProfileString("Other", "ServerPort", nullptr, kFile));
  ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v a l", kFile));
  EXPECT_EQ(drive_.Read("app/Setting.ini"),
            "; kept comment\r\n"
            "[Tolvane]\r\n"
            "  Server Name = 192.168.1.10  \r\n"
            "ServerPort=80\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Neg=-42abc\r\n"
            "Plus=+7\r\n"
            "Empty=\r\n"
            "Letters=abc\r\n"
            "Big=4294967297\r\n"
            "Selected Channel=3\r\n"
            "\r\n"
            "[other]\n"
            "\r\n"
            "[New]\r\n"
            "Key=v a l\r\n");
  EXPECT_EQ(Get("new", "key"), "v a l");
  ASSERT_TRUE(WritePrivateProfileString("Tolvane", nullptr, nullptr, kFile));
  EXPECT_EQ(drive_.Read("app/Setting.ini"),
            "; kept comment\r\n[other]\n\r\n[New]\r\nKey=v a l\r\n");
}

TEST_F(Profiles, FirstWriteCreatesTheFile) {
  ASSERT_TRUE(WritePrivateProfileString("Tolvane", "ServerPort", "80", "C:\\app\\Fresh.ini"));
  EXPECT_EQ(drive_.Read("app/Fresh.ini"), "[Tolvane]\r\nServerPort=80\r\n");
  // A file without a final line end gets one before the new line.
  drive_.Write("app/open.ini", "[A]\r\nx=1");
  ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", "C:\\app\\open.ini"));
  EXPECT_EQ(drive_.Read("app/open.ini"), "[A]\r\nx=1\r\ny=2\r\n");
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "C:\\no\\such\\dir.ini"));
  EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", kFile));
}

TEST_F(Profiles, AnUnreadableFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  ASSERT_EQ(chmod(drive_.Path("app/Setting.ini").c_str(), 0200), 0);
  EXPECT_FALSE(WritePrivateProfileString("Tolvane", "ServerPort", "80", kFile));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_EQ(chmod(drive_.Path("app/Setting.ini").c_str(), 0600), 0);
  EXPECT_EQ(drive_.Read("app/Setting.ini"), kIni);
}

class Registry : public ::testing::Test {
 protected:
  testkit::TempHome home_;
};

TEST_F(Registry, KeysAndValuesPersistInTheUserFile) {
  HKEY key = 0;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Ostrevan\\Client", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char text[] = "C:\\Record";
  DWORD number = 1234;
  EXPECT_EQ(
      RegSetValueEx(key, "Path \"x\"", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));
  EXPECT_EQ(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(std::filesystem::exists(home_.Root() + "/.config/nvrclient/registry.txt"));

  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\OSTREVAN\\client\\", 0, KEY_READ, &key),
            LONG(ERROR_SUCCESS));
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "path \"X\"", nullptr, &type, nullptr, &size),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);
  char buf[64];
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Path \"x\"", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            LONG(ERROR_MORE_DATA));
  EXPECT_EQ(size, sizeof text);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "Path \"x\"", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            LONG(ERROR_SUCCESS));
  EXPECT_STREQ(buf, text);
  DWORD got = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(got, 1234u);
  EXPECT_EQ(RegQueryValueEx(key, "None", nullptr, &type, nullptr, &size),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
            LONG(ERROR_ACCESS_DENIED));  // opened for reading
  RegCloseKey(key);

  // Parents exist once a child was made; other keys and trees do not.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Ostrevan", 0, KEY_READ, &key),
            LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Ostrevan", 0, nullptr, 0, KEY_READ,
                           nullptr, &key, &disposition),
            LONG(ERROR_SUCCESS));
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Ostrevan", 0, KEY_READ, &key),
            LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(
      RegCreateKeyEx(HKEY_CLASSES_ROOT, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      LONG(ERROR_ACCESS_DENIED));
}

TEST_F(Registry, AnUnreadableStoreIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            LONG(ERROR_SUCCESS));
  const std::string file = cfg::RegistryFilePath();
  ASSERT_EQ(chmod(file.c_str(), 0200), 0);
  const BYTE one = 1;
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, &one, 1), LONG(ERROR_ACCESS_DENIED));
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &key),
            LONG(ERROR_SUCCESS));
  RegCloseKey(key);
}

TEST_F(Registry, NamesOfAnyBytesRoundTripAndOlderFilesReadAsBefore) {
  // A file as earlier versions wrote it: quotes and backslashes escaped,
  // nothing else; "\\n" there is a backslash followed by "n".
  std::filesystem::create_directories(home_.Root() + "/.config/nvrclient");
  {
    std::ofstream f(cfg::RegistryFilePath(), std::ios::binary);
    f << "[HKEY_CURRENT_USER\\Software\\Old]\n\"a\\\\nb \\\"q\\\"\"=3:0102\n";
  }
  HKEY key = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Old", 0, KEY_ALL_ACCESS, &key),
            LONG(ERROR_SUCCESS));
  BYTE data[8] = {};
  DWORD size = sizeof data, type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "a\\nb \"q\"", nullptr, &type, data, &size), LONG(ERROR_SUCCESS));
  EXPECT_EQ(size, 2u);

  // Names holding line breaks and escapes, written and read back; the
  // entries after them stay what they were.
  const std::vector<std::string> names = {"line\nbreak", "cr\r", "\n[HKEY_LOCAL_MACHINE\\X]\n",
                                          "back\\n\\", "\n\"z\"=1:00"};
  for (size_t i = 0; i < names.size(); ++i) {
    const BYTE v = BYTE(i + 10);
    ASSERT_EQ(RegSetValueEx(key, names[i].c_str(), 0, REG_BINARY, &v, 1), LONG(ERROR_SUCCESS));
  }
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Old", 0, KEY_READ, &key),
            LONG(ERROR_SUCCESS));
  for (size_t i = 0; i < names.size(); ++i) {
    BYTE v = 0;
    size = 1;
    ASSERT_EQ(RegQueryValueEx(key, names[i].c_str(), nullptr, &type, &v, &size),
              LONG(ERROR_SUCCESS))
        << i;
    EXPECT_EQ(v, BYTE(i + 10)) << i;
  }
  EXPECT_EQ(RegQueryValueEx(key, "z", nullptr, &type, nullptr, &size), LONG(ERROR_FILE_NOT_FOUND));
  size = sizeof data;
  EXPECT_EQ(RegQueryValueEx(key, "a\\nb \"q\"", nullptr, &type, data, &size), LONG(ERROR_SUCCESS));
  RegCloseKey(key);
  // A key name cannot hold a line break.
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\a\nb", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            LONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "X", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, SetRegistryKeyStoresNothing) {
  SetRegistryKey("Ostrevan");
  EXPECT_EQ(GetRegistryKey(), "Software\\Ostrevan");
  EXPECT_FALSE(std::filesystem::exists(cfg::RegistryFilePath()));
}

TEST_F(Registry, DesktopShellFolderFollowsTheUserDirectories) {
  using namespace std::literals;
  const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
  auto desktop = [&]() -> std::string {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != LONG(ERROR_SUCCESS))
      return "<no key>";
    char buf[260] = {};
    DWORD size = sizeof buf, type = 0;
    LONG r = RegQueryValueEx(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return r == LONG(ERROR_SUCCESS) && type == REG_SZ ? std::string(buf) : "<no value>";
  };
  struct Case {
    std::string_view userDirs;  // null: no user-dirs.dirs
    std::string desktop;
  };
  const Case cases[] = {
      {{}, "C:\\Desktop"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", "C:\\Bureau"},
      {"XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "Z:\\srv\\desk"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n", "C:\\Desktop"},
      // A 0 byte cannot be part of a folder name: the line names none.
      {"XDG_DESKTOP_DIR=\"/srv\0/desk\"\nXDG_DESKTOP_DIR=\"$HOME/D2\"\n"sv, "C:\\D2"},
      {"XDG_DESKTOP_DIR=\"/srv\0\"\n"sv, "C:\\Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    std::filesystem::remove(home_.Root() + "/.config/user-dirs.dirs");
    if (c.userDirs.data()) home_.WriteUserDirs(std::string(c.userDirs));
    EXPECT_EQ(desktop(), c.desktop);
  }
  home_.LoseHome();
  EXPECT_EQ(desktop(), "<no key>");
}

TEST(Environment, GetSetAndExpand) {
  ASSERT_TRUE(SetEnvironmentVariable("NVR_CFG_TEST", "abc"));
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariable("NVR_CFG_TEST", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetEnvironmentVariable("NVR_CFG_TEST", buf, 3), 4u);  // size needed
  EXPECT_EQ(ExpandEnvironmentStrings("x%NVR_CFG_TEST%y%NONE_SUCH%z%", buf, sizeof buf), 19u);
  char big[64];
  EXPECT_EQ(ExpandEnvironmentStrings("x%NVR_CFG_TEST%y%NONE_SUCH%z%", big, sizeof big), 19u);
  EXPECT_STREQ(big, "xabcy%NONE_SUCH%z%");
  ASSERT_TRUE(SetEnvironmentVariable("NVR_CFG_TEST", nullptr));
  EXPECT_EQ(GetEnvironmentVariable("NVR_CFG_TEST", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_FALSE(SetEnvironmentVariable("A=B", "x"));
}

}  // namespace
}  // namespace w32
