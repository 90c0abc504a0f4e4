// "Write CD Setting" driven headless: its controls, the settings it changes
// at once, and the loop that shows it again until the writer accepts the
// target.
#include "archive/write_cd_setting_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/disc_burner.h"
#include "disc_fixture.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"

using disctest::DiscFixture;
using namespace w32;

namespace {

struct DialogTest : DiscFixture {
  DialogTest() : DiscFixture(MOCK_FULL_PATH) {
    MockControl* m = Mock();
    m->driveCount = 2;
    std::strcpy(m->driveNames[0], "First Writer");
    std::strcpy(m->driveNames[1], "Second Writer");
    EXPECT_EQ(Burner().Init("C:\\rec\\ch01_0001.dvr", BurnProgressProc), 1);
  }
  HWND WaitForDialog() { return desk.WaitFor("#32770", "Write CD Setting"); }
  bool Checked(HWND dlg, int id) {
    return SendMessage(desk.Child(dlg, id), BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);
  }

  testkit::Desktop desk;
};

int Choose() { return ChooseBurnTarget(g_lpApp->C_DiscBurner, "C:\\rec\\ch01_0001.dvr", 1048576); }

}  // namespace

TEST(WriteCDSettingDialog, ShowsTheDrivesAndChangesSettingsAtOnce) {
  DialogTest f;
  f.app->C_SettingINI.m_nWriteCDCloseOption = 1;
  f.app->C_SettingINI.m_dwAppendPlayer = 1;  // from an earlier dialog: not kept
  testkit::UiThread ui(Choose);
  HWND dlg = f.WaitForDialog();
  ASSERT_NE(dlg, 0u);
  HWND combo = f.desk.Child(dlg, 1195);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(f.desk.Text(combo), "First Writer");
  EXPECT_EQ(f.desk.Text(f.desk.Child(dlg, 1040)), "C:\\rec\\ch01_0001.dvr");
  EXPECT_EQ(f.desk.Text(f.desk.Child(dlg, 1041)), "ch01_0001.dvr");
  EXPECT_TRUE(f.Checked(dlg, 1506));
  EXPECT_FALSE(f.Checked(dlg, 1510));
  EXPECT_EQ(f.app->C_SettingINI.m_dwAppendPlayer, 0u);
  EXPECT_TRUE(f.Checked(dlg, 1508));  // CD: the writer's media type
  for (int hidden : {1507, 1508, 1509}) EXPECT_FALSE(f.desk.Visible(f.desk.Child(dlg, hidden)));
  EXPECT_EQ(f.app->C_DiscBurner.m_dwSourceBytes, 1048576u);

  f.desk.Click(f.desk.Child(dlg, 1506));  // "Close Disc" off, in the settings at once
  EXPECT_FALSE(f.Checked(dlg, 1506));
  EXPECT_EQ(f.app->C_SettingINI.m_nWriteCDCloseOption, 0);
  f.desk.Click(f.desk.Child(dlg, 1510));  // "Append Player " on
  EXPECT_TRUE(f.Checked(dlg, 1510));
  EXPECT_EQ(f.app->C_SettingINI.m_dwAppendPlayer, 1u);
  f.desk.Click(combo, POINT{5, 5});  // drop the list, take the next drive
  f.desk.Press(VK_DOWN);
  f.desk.Press(VK_F4);
  EXPECT_EQ(f.desk.Text(combo), "Second Writer");
  SetWindowText(f.desk.Child(dlg, 1041), "other name.dvr");
  ASSERT_TRUE(testkit::ClickButton(f.desk, dlg, "OK"));
  EXPECT_EQ(ui.Join(), 1);
  CDiscBurner& b = f.Burner();
  EXPECT_EQ(b.m_iDriveIndex, 1);
  EXPECT_EQ(b.m_bCloseDisc, 0);
  EXPECT_EQ(std::string(b.m_strBurnPath), "C:\\rec\\other name.dvr");
  EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(WriteCDSettingDialog, FailedCheckShowsItAgainUntilCancelled) {
  DialogTest f;
  f.Mock()->mediaMask = 0;  // no disc
  testkit::UiThread ui(Choose);
  HWND dlg = f.WaitForDialog();
  ASSERT_NE(dlg, 0u);
  f.desk.Click(f.desk.Child(dlg, 1510));
  EXPECT_EQ(f.app->C_SettingINI.m_dwAppendPlayer, 1u);
  ASSERT_TRUE(testkit::ClickButton(f.desk, dlg, "OK"));
  ASSERT_TRUE(f.boxes.WaitForCount(1));
  EXPECT_EQ(f.boxes.At(0).text, "NO DISC");
  HWND again = f.WaitForDialog();
  ASSERT_NE(again, 0u);
  EXPECT_FALSE(f.Checked(again, 1510));  // unchecked at each opening
  EXPECT_EQ(f.app->C_SettingINI.m_dwAppendPlayer, 0u);
  ASSERT_TRUE(testkit::ClickButton(f.desk, again, "CANCEL WRITING CD"));
  EXPECT_EQ(ui.Join(), 0);
  EXPECT_EQ(f.boxes.Count(), 1u);
}

TEST(WriteCDSettingDialog, NoDriveNoDialog) {
  DiscFixture f(MOCK_FULL_PATH);
  CWriteCDSettingDialog dlg;
  EXPECT_EQ(dlg.SetBurnSource("C:\\a\\b.dvr", nullptr, 0, 1, 5), 0);
  EXPECT_EQ(std::string(dlg.m_strFolder), "C:\\a\\");
  EXPECT_EQ(std::string(dlg.m_strFileName), "b.dvr");
  EXPECT_EQ(ChooseBurnTarget(f.Burner(), "C:\\a\\b.dvr", 5), 0);
}
