// The camera page against the emulated recorder: rows per model, the edit
// dialog's title and number rules, and what an accepted edit marks.
#include "config/camera_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

constexpr int kList = 1425, kEdit = 1068;

class CameraPageTest : public config_test::SheetFixture {
 protected:
  // Selects channel `ch` and opens its edit dialog.
  HWND EditRow(HWND page, int ch) {
    ClickRow(GetDlgItem(page, kList), ch);
    desk_.Click(GetDlgItem(page, kEdit));
    return desk_.WaitFor("#32770", "Edit");
  }
  void Ok(HWND dlg) {
    desk_.Click(GetDlgItem(dlg, IDOK));
    desk_.WaitIdle();
  }
};

TEST_F(CameraPageTest, RowsPerModelAndSixCharacterTitles) {
  emu::DeviceConfig cfg;
  cfg.model = "614M";
  Connect(cfg);
  auto live = device_->Block("DVRLIVE");
  std::memcpy(live.data() + 116, "ABCDEF", 6);  // no terminating zero
  std::memcpy(live.data() + 122, "GH\0\0\0\0", 6);
  live[4] = 7;
  live[84 + 1] = 1;
  device_->SetBlock("DVRLIVE", live);
  auto rec = device_->Block("DVRREC");
  rec[20] = 1;
  rec[21] = 5;  // neither 0 nor 1: "NO"
  device_->SetBlock("DVRREC", rec);
  Open();
  HWND list = GetDlgItem(ShowPage(CameraPage::IDD), kList);
  ASSERT_EQ(RowCount(list), 4);
  EXPECT_EQ(Cell(list, 0, 0), " 1");
  EXPECT_EQ(Cell(list, 3, 0), " 4");
  EXPECT_EQ(Row(list, 0, 8)[1], "ABCDEF");
  EXPECT_EQ(Row(list, 0, 8)[2], "7");
  EXPECT_EQ(Row(list, 0, 8)[7], "YES");
  EXPECT_EQ(Row(list, 1, 8)[1], "GH");
  EXPECT_EQ(Row(list, 1, 8)[6], "YES");
  EXPECT_EQ(Row(list, 1, 8)[7], "NO");
  // The six-character title is edited with all six characters; a double
  // click on the row opens it as Edit does.
  desk_.DoubleClick(list, RowPoint(list, 0));
  HWND dlg = desk_.WaitFor("#32770", "Edit");
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(desk_.Text(GetDlgItem(dlg, 1439)), "ABCDEF");
  EXPECT_EQ(desk_.Text(GetDlgItem(dlg, 1433)), "1");
  desk_.Press(VK_ESCAPE);
  desk_.WaitIdle();
}

TEST_F(CameraPageTest, TitleAndNumberEditsFilterAndClamp) {
  Connect("626M");
  Open();
  HWND page = ShowPage(CameraPage::IDD);
  ASSERT_EQ(RowCount(GetDlgItem(page, kList)), 16);
  HWND dlg = EditRow(page, 2);
  HWND title = GetDlgItem(dlg, 1439);
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"a-b", "AB"}, Case{"ab1", "AB1"}}) {
    SetText(title, "");
    desk_.Click(title);
    desk_.Type(c.typed);
    EXPECT_EQ(desk_.Text(title), c.shown) << c.typed;
  }
  testkit::MessageBoxRecorder boxes;
  SetText(title, "abcdefg");               // seven, past the control's limit by program
  EXPECT_EQ(desk_.Text(title), "ABCDEF");  // cut to six, then filtered as six
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Title is limited to 6 characters."});
  // Numbers: digits only, clamped to 255 however long.
  HWND br = GetDlgItem(dlg, 1434);
  for (const char* text : {"300", "99999999999", "1x2"}) SetText(br, text);
  EXPECT_EQ(desk_.Text(br), "12");
  SetText(br, "99999999999");
  EXPECT_EQ(desk_.Text(br), "255");
  SetText(title, "cam3");
  Ok(dlg);
  const CameraPage& p = Sheet()->m_CameraPage;
  EXPECT_EQ(p.m_bBR[2], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(app_.SysCfgBlocks.DVRLIVE + 116 + 12), 6),
            std::string("CAM3\0\0", 6));
  EXPECT_EQ(app_.SysCfgBlocks.DVRLIVE[4 + 2], 255);
  EXPECT_EQ(Cell(GetDlgItem(page, kList), 2, 1), "CAM3");
  EXPECT_EQ(Cell(GetDlgItem(page, kList), 2, 2), "255");
  EXPECT_TRUE(p.m_fLiveChanged);
  EXPECT_FALSE(p.m_fRecChanged);
}

TEST_F(CameraPageTest, WhatAnEditMarks) {
  Connect("626M");
  auto live = device_->Block("DVRLIVE");
  live[84 + 1] = 2;  // a covert byte the list does not offer
  device_->SetBlock("DVRLIVE", live);
  auto rec = device_->Block("DVRREC");
  rec[20 + 0] = 0;
  device_->SetBlock("DVRREC", rec);
  Open();
  HWND page = ShowPage(CameraPage::IDD);
  const CameraPage& p = Sheet()->m_CameraPage;
  // Edit with no row selected.
  testkit::MessageBoxRecorder boxes;
  desk_.Click(GetDlgItem(page, kEdit));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No item could be edited"});
  EXPECT_EQ(desk_.Find("#32770", "Edit"), 0u);
  // COV 2 opens unselected; OK keeps 2 and marks nothing.
  HWND dlg = EditRow(page, 1);
  EXPECT_EQ(Selection(GetDlgItem(dlg, 1195)), -1);
  Ok(dlg);
  EXPECT_EQ(app_.SysCfgBlocks.DVRLIVE[84 + 1], 2);
  EXPECT_FALSE(p.m_fLiveChanged);
  EXPECT_FALSE(p.m_fRecChanged);
  // Only REC: only the record block is marked, byte 20 + ch.
  dlg = EditRow(page, 0);
  Choose(GetDlgItem(dlg, 1196), 1);
  Ok(dlg);
  EXPECT_EQ(app_.SysCfgBlocks.DVRREC[20], 1);
  EXPECT_EQ(Cell(GetDlgItem(page, kList), 0, 7), "YES");
  EXPECT_FALSE(p.m_fLiveChanged);
  EXPECT_TRUE(p.m_fRecChanged);
  // Cancel stores nothing new.
  dlg = EditRow(page, 0);
  SetText(GetDlgItem(dlg, 1439), "X");
  desk_.Press(VK_ESCAPE);
  desk_.WaitIdle();
  EXPECT_FALSE(p.m_fLiveChanged);
  // APPLY sends the record block alone.
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"DVRREC"});
  EXPECT_EQ(device_->Block("DVRREC")[20], 1);
  EXPECT_EQ(device_->Block("DVRLIVE")[84 + 1], 2);
}

TEST_F(CameraPageTest, OnlyTheTitleSendsTheLiveBlock) {
  Connect("626M");
  const auto before = device_->Block("DVRLIVE");
  Open();
  HWND page = ShowPage(CameraPage::IDD);
  HWND dlg = EditRow(page, 3);
  SetText(GetDlgItem(dlg, 1439), "yard");
  Ok(dlg);
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"DVRLIVE"});
  auto want = before;
  std::memcpy(want.data() + 116 + 6 * 3, "YARD\0\0", 6);
  EXPECT_EQ(device_->Block("DVRLIVE"), want);
}

}  // namespace
