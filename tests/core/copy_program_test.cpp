// The copy-program dialog, driven through the test kit on the manual clock.

#include "core/copy_program.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "w32/cfg.h"
#include "w32/clock.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"

namespace {

using namespace w32;

TEST(CopyFileListTest, TableAndPercentages) {
  std::set<std::string> names(g_CopyFileList, g_CopyFileList + kCopyFileCount);
  EXPECT_EQ(names.size(), 785u);  // no file twice
  EXPECT_STREQ(g_CopyFileList[4], "nvr-client");
  EXPECT_STREQ(g_CopyFileList[5], "VideoPlayer");
  EXPECT_STREQ(g_CopyFileList[6], "Setting.ini");
  EXPECT_STREQ(g_CopyFileList[7], "BMP\\00_Audio.bmp");
  EXPECT_STREQ(g_CopyFileList[735], "BMP\\LOGIN\\address.BMP");
  EXPECT_STREQ(g_CopyFileList[784], "BMP\\LOGIN\\top_middle2.bmp");
  for (const auto& [file, percent] : std::vector<std::pair<int, int>>{
           {1, 0}, {7, 0}, {8, 1}, {392, 49}, {393, 50}, {784, 99}, {785, 100}})
    EXPECT_EQ(CopyProgressPercent(file), percent) << file;
}

class CopyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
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
    ASSERT_NE(h, 0u);
    desk_.WaitIdle();
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1355)), "  0%");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
    desk_.Advance(499);
    EXPECT_FALSE(drive_.Exists("copy/alarm.wav"));
    desk_.Advance(1);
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
  for (const char* f : {"prog/nvr-client", "prog/VideoPlayer", "prog/alarm.wav",
                        "prog/AlarmData.dat", "prog/CtrlFile.ini", "prog/BMP/login_ok.bmp",
                        "prog/BMP/cut8.BMP", "prog/BMP/LOGIN/enter.BMP"})
    drive_.Write(f, std::string("data of ") + f);
  drive_.Write("prog/Setting.ini", "[Tolvane]\r\nServer Name=10.0.0.5\r\n");
  drive_.Write("copy/BMP/login_ok.bmp", "old");
  RunCopy("C:\\copy");
  for (const char* f : {"nvr-client", "VideoPlayer", "alarm.wav", "AlarmData.dat", "CtrlFile.ini",
                        "BMP/login_ok.bmp", "BMP/cut8.BMP", "BMP/LOGIN/enter.BMP"})
    EXPECT_EQ(drive_.Read(std::string("copy/") + f), std::string("data of prog/") + f) << f;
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

}  // namespace
