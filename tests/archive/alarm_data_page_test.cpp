// The "Alarm List" page on "AlarmData.dat" files written here: hosted in a
// property sheet of the test's own, and in the program's settings sheet
// logged in to the emulated device.
#include "archive/alarm_data_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../config/sheet_fixture.h"
#include "archive/system_config.h"
#include "archive_test_util.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;
using archive_test::U16;

namespace {

std::string Db(int count, const std::vector<std::string>& paths) {
  std::string b(4, '\0');
  b[0] = char(0x87);
  b[1] = char(0x99);
  b[2] = char(count & 0xFF);
  b[3] = char(count >> 8);
  int n = 0;
  for (const std::string& p : paths) {
    AlarmDbRecord r{};
    r.wSequence = WORD(n);
    r.stStart = {2026, 1, 0, 2, 3, 4, 5, 0};
    std::memcpy(r.szPath, p.data(), std::min(p.size(), sizeof r.szPath));  // may fill it
    r.dwFrames = DWORD(100 + n);
    std::memset(r.szServer, 'S', sizeof r.szServer);  // no terminator: read within the field
    b.append(reinterpret_cast<const char*>(&r), sizeof r);
    ++n;
  }
  return b;
}

class AlarmPageTest : public ::testing::Test {
 protected:
  void Open() {
    if (sheet_.GetPageCount() == 0) sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheet_hwnd_ = desk_.WaitFor("#32770", "Settings");
    ASSERT_NE(sheet_hwnd_, 0u);
    page_hwnd_ = HWND(SendMessage(sheet_hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    lv_ = desk_.Child(page_hwnd_, 1364);
  }
  void TearDown() override {
    if (ui_) {
      PostMessage(sheet_hwnd_, WM_CLOSE, 0, 0);
      ui_->Join();
    }
    g_SystemConfig.AlarmDB_FreeBuffer();
    g_SystemConfig.AlarmDB_CloseFile();
    g_SystemConfig.m_fDirty = 0;
  }
  int Rows() { return int(SendMessage(lv_, LVM_GETITEMCOUNT, 0, 0)); }
  int Selected() { return int(SendMessage(lv_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  std::string Cell(int row, int col) {
    char buf[300] = {};
    LVITEMA get;
    get.iSubItem = col;
    get.pszText = buf;
    get.cchTextMax = sizeof buf;
    SendMessage(lv_, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&get));
    return buf;
  }
  void Select(int row) {
    LVITEMA s;
    s.stateMask = LVIS_SELECTED;
    s.state = 0;
    SendMessage(lv_, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&s));
    s.state = LVIS_SELECTED;
    SendMessage(lv_, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&s));
  }
  void Press(int id) {
    PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                LPARAM(GetDlgItem(page_hwnd_, id)));
    desk_.WaitIdle();
  }
  std::string PathText() { return desk_.Text(desk_.Child(page_hwnd_, 1040)); }
  // Five recordings C:\rec\a1.qmk .. a5.qmk; `missing` (1-based) has no file.
  void FiveRecordings(int missing = 0, int count = 5) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 5; ++i) {
      paths.push_back("C:\\rec\\a" + std::to_string(i) + ".qmk");
      if (i != missing) env_.Drive().Write("rec/a" + std::to_string(i) + ".qmk", "x");
    }
    env_.Drive().Write("prog/AlarmData.dat", Db(count, paths));
  }

  archive_test::AppOnTempDrive env_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  AlarmDataPage page_;
  CPropertySheet sheet_{"Settings"};
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_hwnd_ = 0, page_hwnd_ = 0, lv_ = 0;
};

// SYSTEM CONFIG's sheet against a 652M, its program folder C:\prog.
class AlarmListSheetTest : public config_test::SheetFixture {
 protected:
  void SetUp() override {
    SheetFixture::SetUp();
    app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
    drive_.Write("prog/.keep", "");
  }
  void TearDown() override {
    SheetFixture::TearDown();
    g_SystemConfig.AlarmDB_FreeBuffer();
    g_SystemConfig.m_fDirty = 0;
    SetMessageBoxAppName("");
  }
  // Opens the sheet and chooses "Alarm List" in its page tree; the page.
  HWND OpenAlarmList() {
    Open();
    const HWND tree = Sheet()->GetTreeControl()->m_hWnd;
    archive_test::SelectTreeItem(tree, "Alarm List");
    desk_.WaitIdle();
    return HWND(SendMessage(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
  }

  testkit::TempDrive drive_;
  testkit::MessageBoxRecorder boxes_;
};

}  // namespace

TEST_F(AlarmPageTest, MissingFileBecomesAnEmptyList) {
  Open();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(env_.Drive().Read("prog/AlarmData.dat"), std::string("\x87\x99\x00\x00", 4));
  Press(1068);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.At(0).text, "No item could be deleted");
}

TEST_F(AlarmPageTest, RowsTextsAndShortFile) {
  FiveRecordings(0, 7);  // claims 7, holds 5
  Open();
  ASSERT_EQ(Rows(), 5);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), std::string(32, 'S'));
  EXPECT_EQ(Cell(0, 2), "2026.01.02 03:04:05");
  EXPECT_EQ(Cell(4, 3), "104");
  EXPECT_EQ(PathText(), "C:\\rec\\a1.qmk");
  EXPECT_EQ(Selected(), 0);
}

TEST_F(AlarmPageTest, DeleteSelectsAndEveryDeleteReachesTheFile) {
  FiveRecordings();
  Open();
  Select(2);
  Press(1068);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(PathText(), "C:\\rec\\a4.qmk");
  EXPECT_EQ(Cell(3, 0), "4");
  EXPECT_EQ(U16(env_.Drive().Read("prog/AlarmData.dat"), 2), 4u);
  Select(3);  // the last of four: the first row is chosen
  Press(1068);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(PathText(), "C:\\rec\\a1.qmk");
  EXPECT_EQ(U16(env_.Drive().Read("prog/AlarmData.dat"), 2), 3u);  // the second one too
  Press(1365);                                                     // Clear All
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(U16(env_.Drive().Read("prog/AlarmData.dat"), 2), 0u);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(AlarmPageTest, MissingRecordingIsMarkedAndNotPlayed) {
  FiveRecordings(1);
  Open();
  EXPECT_EQ(PathText(), "C:\\rec\\a1.qmk (File not found)");
  Press(1367);  // Play: the text names no file
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(AlarmPageTest, AListThatCannotBeRewrittenIsKeptAndTheOperatorTold) {
  FiveRecordings();
  const std::string before = env_.Drive().Read("prog/AlarmData.dat");
  Open();
  Select(2);
  {
    testkit::DiskFull full(0);
    Press(1068);  // Delete
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.At(0).text, "Write alarm database file is failed");
    EXPECT_EQ(env_.Drive().Read("prog/AlarmData.dat"), before);
    EXPECT_EQ(Rows(), 5);  // the list as the file holds it
    Press(1365);           // Clear All
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(env_.Drive().Read("prog/AlarmData.dat"), before);
    EXPECT_EQ(Rows(), 5);
  }
  EXPECT_FALSE(std::filesystem::exists(env_.Drive().Path("prog/AlarmData.dat.new")));
  // With room again the delete goes through.
  Select(2);
  Press(1068);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(U16(env_.Drive().Read("prog/AlarmData.dat"), 2), 4u);
  EXPECT_EQ(boxes_.Count(), 2u);
}

// A list too short for its header holds no entry: the page says it cannot
// be read and leaves it to the recorder, which writes its new list over it.
TEST_F(AlarmPageTest, AListWithoutAWholeHeaderIsSaidAndKept) {
  env_.Drive().Write("prog/AlarmData.dat", std::string("\x87", 1));
  Open();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(env_.Drive().Read("prog/AlarmData.dat"), std::string("\x87", 1));
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.At(0).text, "Read alarm database file is failed");
  Press(1068);  // nothing to delete
  EXPECT_EQ(boxes_.Texts().back(), "No item could be deleted");
}

// Play and a double click start the player program on the selected
// recording ("VideoPlayer" in the program folder, here a stub that logs
// its arguments).
TEST_F(AlarmPageTest, PlayAndDoubleClickStartThePlayerOnTheRecording) {
  const std::string log = env_.Drive().Path("player.log");
  ::setenv("NVR_STUB_LOG", log.c_str(), 1);
  ::setenv("NVR_STUB_SCRIPT", "/nonexistent", 1);
  std::filesystem::create_symlink(STUB_PLAYER, env_.Drive().Path("prog/VideoPlayer"));
  FiveRecordings();
  Open();
  auto lines = [&](std::size_t count) {
    std::vector<std::string> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      out.clear();
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("args", 0) == 0) out.push_back(line);
      if (out.size() >= count) break;
      std::this_thread::yield();
    }
    return out;
  };
  Press(1367);  // Play: the path shown, the first row's
  ASSERT_EQ(lines(1).size(), 1u);
  EXPECT_EQ(lines(1)[0], "args " + env_.Drive().Path("rec/a1.qmk"));
  Select(3);
  RECT item{LVIR_BOUNDS};
  SendMessage(lv_, LVM_GETITEMRECT, 3, LPARAM(&item));
  desk_.DoubleClick(lv_, POINT{item.left + 10, (item.top + item.bottom) / 2});
  desk_.WaitIdle();
  ASSERT_EQ(lines(2).size(), 2u);
  EXPECT_EQ(lines(2)[1], "args " + env_.Drive().Path("rec/a4.qmk"));
  EXPECT_EQ(PathText(), "C:\\rec\\a4.qmk");
  EXPECT_EQ(boxes_.Count(), 0u);
  ::unsetenv("NVR_STUB_LOG");
  ::unsetenv("NVR_STUB_SCRIPT");
}

// A list that does not start with its marker may still be the only index of
// the alarm recordings: opening the page moves it aside byte for byte, never
// over a list moved aside before, and the page starts an empty list.
TEST_F(AlarmListSheetTest, AListWithoutItsMarkerIsMovedAsideWhole) {
  Connect("652M");
  const std::string first = Db(5, {"C:\\rec\\a1.qmk"}).replace(0, 2, "\x12\x34");
  const std::string second("\x99\x87\x01\x00\xff\x00junk", 10);
  drive_.Write("prog/AlarmData.dat", first);
  const HWND page = OpenAlarmList();
  ASSERT_NE(page, 0u);
  ASSERT_EQ(page, Sheet()->m_AlarmDataPage.m_hWnd);
  EXPECT_EQ(RowCount(Item(page, 1364)), 0);
  EXPECT_FALSE(drive_.Exists("prog/AlarmData.dat"));
  EXPECT_EQ(drive_.Read("prog/AlarmData-damaged.dat"), first);

  drive_.Write("prog/AlarmData.dat", second);
  desk_.Click(Item(page, 1311));  // Refresh
  desk_.WaitIdle();
  EXPECT_EQ(RowCount(Item(page, 1364)), 0);
  EXPECT_FALSE(drive_.Exists("prog/AlarmData.dat"));
  EXPECT_EQ(drive_.Read("prog/AlarmData-damaged.dat"), first);
  EXPECT_EQ(drive_.Read("prog/AlarmData-damaged_2.dat"), second);

  // With no list left, Refresh starts the new one.
  desk_.Click(Item(page, 1311));
  desk_.WaitIdle();
  EXPECT_EQ(drive_.Read("prog/AlarmData.dat"), std::string("\x87\x99\x00\x00", 4));
  EXPECT_EQ(boxes_.Count(), 0u);
}

// A list that cannot be written (read-only) is shown as it is; only a
// Delete or Clear All, which cannot be written, is said, and the list stays.
TEST_F(AlarmListSheetTest, AReadOnlyListIsShownAndOnlyItsWritesAreSaid) {
  Connect("652M");
  for (const char* f : {"rec/a1.qmk", "rec/a2.qmk"}) drive_.Write(f, "x");
  const std::string list = Db(2, {"C:\\rec\\a1.qmk", "C:\\rec\\a2.qmk"});
  drive_.Write("prog/AlarmData.dat", list);
  ASSERT_EQ(::chmod(drive_.Path("prog/AlarmData.dat").c_str(), 0444), 0);
  const HWND page = OpenAlarmList();
  ASSERT_NE(page, 0u);
  const HWND rows = Item(page, 1364);
  ASSERT_EQ(RowCount(rows), 2);
  EXPECT_EQ(Text(page, 1040), "C:\\rec\\a1.qmk");
  EXPECT_EQ(boxes_.Count(), 0u);
  desk_.Click(Item(page, 1068));  // Delete, the first row selected
  desk_.WaitIdle();
  desk_.Click(Item(page, 1365));  // Clear All
  desk_.WaitIdle();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>(2, "Write alarm database file is failed"));
  EXPECT_EQ(RowCount(rows), 2);
  EXPECT_EQ(drive_.Read("prog/AlarmData.dat"), list);
  EXPECT_FALSE(drive_.Exists("prog/AlarmData.dat.new"));
}

// Play with no player program in the program folder: the box that says so
// carries the program's name as its title, as its other boxes do.
TEST_F(AlarmListSheetTest, APlayerThatCannotStartIsReportedUnderTheProgramsTitle) {
  SetMessageBoxAppName("nvr-client");  // as the application object names its boxes
  Connect("652M");
  drive_.Write("rec/a1.qmk", "x");
  drive_.Write("prog/AlarmData.dat", Db(1, {"C:\\rec\\a1.qmk"}));
  const HWND page = OpenAlarmList();
  ASSERT_NE(page, 0u);
  ASSERT_EQ(Text(page, 1040), "C:\\rec\\a1.qmk");
  boxes_.LetBoxesShow(true);
  desk_.Click(Item(page, 1367));  // Play
  const HWND box = desk_.WaitFor("#32770", "nvr-client");
  ASSERT_NE(box, 0u);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.At(0).text, "Execuate player is failed");
  ASSERT_TRUE(testkit::ClickButton(desk_, box, "OK"));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Find("#32770", "nvr-client"), 0u);
}
