// The copy-program dialog, driven through the test kit on the manual clock.

#include "core/copy_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "w32/cfg.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"

namespace {

using namespace w32;

TEST(CopyFileListTest, TableAndPercentages) {
  std::set<std::string> names(g_CopyFileList, g_CopyFileList + kCopyFileCount);
  EXPECT_EQ(names.size(), std::size_t(kCopyFileCount));  // no file twice
  EXPECT_STREQ(g_CopyFileList[4], "NeroAPI.dll");
  EXPECT_STREQ(g_CopyFileList[5], "nvr-client");
  EXPECT_STREQ(g_CopyFileList[6], "VideoPlayer");
  EXPECT_STREQ(g_CopyFileList[7], "Setting.ini");
  EXPECT_STREQ(g_CopyFileList[kCopyFileCount - 1], "res\\mybutton\\calendar.bmp");
  for (const auto& [file, percent] : std::vector<std::pair<int, int>>{
           {1, 0}, {5, 0}, {6, 1}, {297, 49}, {298, 50}, {594, 99}, {595, 100}})
    EXPECT_EQ(CopyProgressPercent(file), percent) << file;
}

// The program folder of this test: the build drew the skin beside it.
std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Every file under the skin folders, as a list entry names it.
std::set<std::string> SkinFiles(const std::filesystem::path& folder) {
  std::set<std::string> out;
  for (const char* top : {"BMP", "res"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder / top)) {
      if (!e.is_regular_file()) continue;
      std::string name = std::filesystem::relative(e.path(), folder).string();
      for (char& c : name)
        if (c == '/') c = '\\';
      out.insert(name);
    }
  return out;
}

TEST(CopyFileListTest, NamesEverySkinFileTheBuildDrawsByItsOwnName) {
  std::set<std::string> listed;
  for (const char* name : g_CopyFileList) {
    const std::string n = name;
    if (n.rfind("BMP\\", 0) == 0 || n.rfind("res\\", 0) == 0) listed.insert(n);
  }
  const std::set<std::string> drawn = SkinFiles(ProgramFolder());
  ASSERT_GT(drawn.size(), 500u);
  std::vector<std::string> missing, stale;
  std::set_difference(drawn.begin(), drawn.end(), listed.begin(), listed.end(),
                      std::back_inserter(missing));
  std::set_difference(listed.begin(), listed.end(), drawn.begin(), drawn.end(),
                      std::back_inserter(stale));
  EXPECT_TRUE(missing.empty()) << missing.size() << " files not in the list, the first "
                               << missing.front();
  EXPECT_TRUE(stale.empty()) << stale.size() << " names of the list not drawn, the first "
                             << stale.front();
}

class CopyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
  // The copy runs on the dialog's thread, in real time, from the timer's
  // call on: it has ended once that thread waits for messages again. The
  // bound only ends a test whose copy never ends.
  void WaitForTheCopy() { ASSERT_TRUE(desk_.WaitIdle(300000)) << "the copy did not end"; }
  // Closes the dialog if the test stops before it ended (a failed check),
  // so that the dialog's thread does not wait for OK meanwhile.
  struct EndsTheDialog {
    const HWND& dialog;
    testkit::UiThread& ui;
    ~EndsTheDialog() {
      if (!ui.Done() && dialog != 0 && IsWindow(dialog)) PostMessage(dialog, WM_CLOSE, 0, 0);
    }
  };
  CString Key(const char* target, const char* key) {
    char buf[260] = {};
    GetPrivateProfileString("Tolvane", key, "", buf, sizeof(buf),
                            (std::string(target) + "Setting.ini").c_str());
    return buf;
  }
  // Runs the dialog from the program folder into `target` and closes it when done.
  void RunCopy(const char* target) {
    CCopyProgramDlg dlg(nullptr, "C:\\prog", target);
    testkit::UiThread ui([&] { return dlg.DoModal(); });
    HWND h = desk_.WaitFor("#32770", "Copy Program");
    EndsTheDialog end{h, ui};
    ASSERT_NE(h, 0u);
    desk_.WaitIdle();
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1355)), "  0%");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    desk_.Advance(499);
    EXPECT_FALSE(drive_.Exists("copy/alarm.wav"));
    desk_.Advance(1);
    WaitForTheCopy();
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1355)), "100%");
    EXPECT_EQ(SendDlgItemMessage(h, 1354, PBM_GETPOS, 0, 0), 100);
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    desk_.Advance(5000);  // the copy ran once
    desk_.Click(GetDlgItem(h, IDOK));
    EXPECT_EQ(ui.Join(), IDOK);
  }
  testkit::TempDrive drive_;
  testkit::Desktop desk_;
};

TEST_F(CopyProgramTest, CopiesWhatExistsAndPointsTheSettingsAtTheCopy) {
  for (const char* f :
       {"prog/nvr-client", "prog/VideoPlayer", "prog/alarm.wav", "prog/AlarmData.dat",
        "prog/IPRecord.dat", "prog/CtrlFile.ini", "prog/BMP/login_ok.bmp", "prog/BMP/cut8.BMP",
        "prog/BMP/CMOS/CMOS_HR_UP.bmp", "prog/res/mybutton/calendar.bmp",
        // A name that differs from the list's in case only: the copy keeps it.
        "prog/BMP/LOGIN/ENTER.bmp"})
    drive_.Write(f, std::string("data of ") + f);
  drive_.Write("prog/Setting.ini", "[Tolvane]\r\nServer Name=10.0.0.5\r\n");
  drive_.Write("copy/BMP/login_ok.bmp", "old");
  RunCopy("C:\\copy");
  for (const char* f :
       {"nvr-client", "VideoPlayer", "alarm.wav", "AlarmData.dat", "IPRecord.dat", "CtrlFile.ini",
        "BMP/login_ok.bmp", "BMP/cut8.BMP", "BMP/CMOS/CMOS_HR_UP.bmp", "res/mybutton/calendar.bmp",
        "BMP/LOGIN/ENTER.bmp"})
    EXPECT_EQ(drive_.Read(std::string("copy/") + f), std::string("data of prog/") + f) << f;
  EXPECT_TRUE(std::filesystem::exists(drive_.Path("copy/BMP/LOGIN/ENTER.bmp")));
  EXPECT_FALSE(std::filesystem::exists(drive_.Path("copy/BMP/LOGIN/enter.bmp")));
  EXPECT_FALSE(drive_.Exists("copy/IJL15.DLL"));
  EXPECT_EQ(Key("C:\\copy\\", "Server Name"), "10.0.0.5");
  EXPECT_EQ(Key("C:\\copy\\", "Record Path"), "C:\\copy\\");
  EXPECT_EQ(Key("C:\\copy\\", "Snapshot Path"), "C:\\copy\\");
  EXPECT_EQ(Key("C:\\copy\\", "Trigger Wav Path"), "C:\\copy\\alarm.wav");
}

TEST_F(CopyProgramTest, WithoutSettingsTheCopyGetsOnlyTheThreeKeys) {
  drive_.Write("prog/alarm.wav", "x");
  drive_.Write("copy/.keep", "");
  RunCopy("C:\\copy\\");
  EXPECT_EQ(drive_.Read("copy/Setting.ini"),
            "[Tolvane]\r\nRecord Path=C:\\copy\\\r\nSnapshot Path=C:\\copy\\\r\n"
            "Trigger Wav Path=C:\\copy\\alarm.wav\r\n");
}

// The whole program folder the build made for this test, copied: every
// file lands under its own name with its bytes.
TEST_F(CopyProgramTest, CopiesTheWholeProgramFolder) {
  clock::UseManual();
  const std::filesystem::path program = ProgramFolder();
  const std::string source = fs::ToWindowsPath(program.string());
  CCopyProgramDlg dlg(nullptr, source.c_str(), "C:\\whole");
  drive_.Write("whole/.keep", "");
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770", "Copy Program");
  EndsTheDialog end{h, ui};
  ASSERT_NE(h, 0u);
  desk_.Advance(500);
  WaitForTheCopy();
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_EQ(ui.Join(), IDOK);
  const std::filesystem::path copy = drive_.Path("whole");
  std::set<std::string> files = SkinFiles(program);
  files.insert("CtrlFile.ini");
  files.insert("alarm.wav");
  EXPECT_EQ(SkinFiles(copy), SkinFiles(program));
  auto bytes = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (std::string name : files) {
    std::replace(name.begin(), name.end(), '\\', '/');
    EXPECT_EQ(bytes(copy / name), bytes(program / name)) << name;
  }
}

}  // namespace
