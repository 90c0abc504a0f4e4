// The Windows path view: separators, drive letters, case-insensitive
// names, the current folder, the executable's path, wildcards.

#include <gtest/gtest.h>

#include <cstring>

#include "w32/fs.h"
#include "w32/testkit_fs.h"

namespace w32 {
namespace {

class PathView : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_.Write("BMP/LOGIN/enter.bmp", "e");
    drive_.Write("BMP/LOGIN/download.bmp", "d");
    drive_.Write("Dir A/x.txt", "x");
    drive_.Write("caf\xc3\xa9/menu.txt", "m");  // UTF-8 on disk
  }
  testkit::TempDrive drive_;
};

TEST_F(PathView, ResolvesWindowsFormsToTheMappedFolder) {
  const std::string r = drive_.Root();
  struct Case {
    const char* win;
    std::string linux;
  };
  const Case cases[] = {
      {"C:\\BMP\\LOGIN\\enter.bmp", r + "/BMP/LOGIN/enter.bmp"},
      {"c:/bmp/login/ENTER.BMP", r + "/BMP/LOGIN/enter.bmp"},                 // "/" and any case
      {"BMP\\LOGIN\\download.BMP", r + "/BMP/LOGIN/download.bmp"},            // relative to C:\ .
      {"\\BMP\\..\\bmp\\.\\LOGIN\\\\enter.bmp", r + "/BMP/LOGIN/enter.bmp"},  // root-relative
      {"C:\\..\\..\\BMP", r + "/BMP"},                     // never above the root
      {"C:\\BMP\\", r + "/BMP"},                           // trailing separator
      {"C:\\bmp\\New File.txt", r + "/BMP/New File.txt"},  // new name as written
      {"C:\\new\\BMP\\x", r + "/new/BMP/x"},               // below a missing folder
      {"C:\\dir a\\X.TXT", r + "/Dir A/x.txt"},
      {"C:\\CAF\xc9\\MENU.TXT", r + "/caf\xc3\xa9/menu.txt"},  // Windows-1252 name
      {"\\\\?\\C:\\BMP", r + "/BMP"},
      {"Z:\\", "/"},
      {"\\\\server\\share\\x.txt", ""},  // network paths are not offered
      {"\\\\?\\UNC\\server\\share", ""},
      {"Q:\\x.txt", ""},  // unmapped drive
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    EXPECT_EQ(fs::ResolvePath(c.win), c.linux);
  }
}

TEST_F(PathView, WindowsFormOfLinuxPaths) {
  EXPECT_EQ(fs::ToWindowsPath(drive_.Root()), "C:\\");
  EXPECT_EQ(fs::ToWindowsPath(drive_.Path("caf\xc3\xa9/menu.txt")), "C:\\caf\xe9\\menu.txt");
  EXPECT_EQ(fs::ToWindowsPath("/usr/lib"), "Z:\\usr\\lib");
  EXPECT_EQ(fs::ToWindowsPath("relative/path"), "");
  // A more specific mapping wins over Z:.
  fs::SetDriveRoot('D', drive_.Path("BMP"));
  EXPECT_EQ(fs::ToWindowsPath(drive_.Path("BMP/LOGIN")), "D:\\LOGIN");
  EXPECT_EQ(GetDriveType("D:\\"), DRIVE_FIXED);
  EXPECT_NE(GetLogicalDrives() & (1u << 3), 0u);
  fs::SetDriveRoot('D', "");
  EXPECT_EQ(fs::GetDriveRoot('D'), "");
  EXPECT_EQ(GetDriveType("D:\\"), DRIVE_NO_ROOT_DIR);
}

TEST_F(PathView, CurrentFolderGovernsRelativePaths) {
  char buf[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectory(sizeof buf, buf), 3u);
  EXPECT_STREQ(buf, "C:\\");

  ASSERT_TRUE(SetCurrentDirectory("c:\\bmp"));
  ASSERT_EQ(GetCurrentDirectory(sizeof buf, buf), 6u);
  EXPECT_STREQ(buf, "C:\\BMP");
  EXPECT_EQ(GetCurrentDirectory(3, buf), 7u);  // too small: the size needed
  EXPECT_EQ(fs::ResolvePath("login\\enter.bmp"), drive_.Path("BMP/LOGIN/enter.bmp"));
  EXPECT_EQ(fs::ResolvePath("C:login"), drive_.Path("BMP/LOGIN"));  // drive-relative
  EXPECT_EQ(fs::ResolvePath("\\Dir A"), drive_.Path("Dir A"));      // root of the drive
  EXPECT_EQ(fs::ResolvePath(".."), drive_.Root());

  char* part = nullptr;
  ASSERT_GT(GetFullPathName("login\\ENTER.bmp", sizeof buf, buf, &part), 0u);
  EXPECT_STREQ(buf, "C:\\BMP\\LOGIN\\enter.bmp");
  EXPECT_STREQ(part, "enter.bmp");

  EXPECT_FALSE(SetCurrentDirectory("C:\\missing"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectory("C:\\Dir A\\x.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // Network paths name no share here; device paths and unmapped drives no folder.
  struct Refused {
    const char* path;
    DWORD error;
  };
  const Refused refused[] = {
      {"\\\\server\\share", ERROR_BAD_NETPATH},
      {"//server/share/x", ERROR_BAD_NETPATH},
      {"\\\\?\\UNC\\server\\share", ERROR_BAD_NETPATH},
      {"\\\\.\\PhysicalDrive0", ERROR_PATH_NOT_FOUND},
      {"Q:\\", ERROR_PATH_NOT_FOUND},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.path);
    EXPECT_FALSE(SetCurrentDirectory(r.path));
    EXPECT_EQ(GetLastError(), r.error);
    EXPECT_EQ(CreateFile(r.path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), r.error);
  }
  char here[MAX_PATH];
  ASSERT_GT(GetCurrentDirectory(sizeof here, here), 0u);
  EXPECT_STREQ(here, "C:\\BMP");  // unchanged by the refused calls
}

TEST_F(PathView, ModuleFileNameIsTheExecutableInWindowsForm) {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileName(0, buf, sizeof buf);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(n, std::strlen(buf));
  EXPECT_EQ(buf[1], ':');
  EXPECT_TRUE(std::string(buf).ends_with("\\platform_fs_test")) << buf;
  EXPECT_EQ(fs::ResolvePath(buf), fs::ResolvePath(std::string(buf)));

  // A cut name is terminated and reported.
  char small[8];
  EXPECT_EQ(GetModuleFileName(0, small, sizeof small), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::strlen(small), 7u);

  fs::OverrideModuleFileName("C:\\Program\\client.exe");
  EXPECT_EQ(GetModuleFileName(0, buf, sizeof buf), 21u);
  EXPECT_STREQ(buf, "C:\\Program\\client.exe");
  fs::OverrideModuleFileName("");
  EXPECT_EQ(GetModuleFileName(0, buf, sizeof buf), n);
}

TEST(Wildcards, MatchIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.qmk", "20260101.qmk", true},
      {"*.qmk", "20260101.QMK", true},
      {"*.qmk", "a.qmkx", false},
      {"*.qmk", "qmk", false},
      {"*", "anything", true},
      {"*.*", "noext", true},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"enter.bmp", "ENTER.BMP", true},
      {"CAF\xc9", "caf\xe9", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(fs::MatchWildcard(c.pattern, c.name), c.match);
  }
  EXPECT_TRUE(fs::EqualsNoCase("Tolvane", "TOLVANE"));
  EXPECT_FALSE(fs::EqualsNoCase("Tolvane", "Tolvan"));
}

}  // namespace
}  // namespace w32
