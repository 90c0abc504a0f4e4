// The "Schedule Record" page hosted in a property sheet of the test's own:
// ranges added and edited through the "Time Setting" dialog, refused when
// wrong, covered or too many, and deleted.
#include "archive/schedule_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/sch_record.h"
#include "archive_test_util.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;

namespace {

class SchedulePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxAppName("nvr-client");  // as the application object names its boxes
    sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheet_hwnd_ = desk_.WaitFor("#32770", "Settings");
    ASSERT_NE(sheet_hwnd_, 0u);
    page_hwnd_ = HWND(SendMessage(sheet_hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    lv_ = desk_.Child(page_hwnd_, 1356);
  }
  void TearDown() override {
    PostMessage(sheet_hwnd_, WM_CLOSE, 0, 0);
    ui_->Join();
    SetMessageBoxAppName("");
  }
  // Every box the page showed is titled with the program's name, as the
  // program's other boxes are.
  void ExpectBoxesTitledWithTheProgramsName() {
    for (std::size_t i = 0; i < boxes_.Count(); ++i)
      EXPECT_EQ(boxes_.At(i).caption, "nvr-client") << boxes_.At(i).text;
  }
  // Add with the dialog: day of March 2026, hours and minutes of both ends.
  void Add(int day, int h1, int m1, int h2, int m2) { Answer(1068, day, h1, m1, h2, m2); }
  // Edit (1119) of the selected row, the same way; `preset` receives what
  // the dialog showed: day, hour and minute of the start, hour and minute
  // of the end.
  void Edit(int day, int h1, int m1, int h2, int m2, std::vector<int>* preset = nullptr) {
    Answer(1119, day, h1, m1, h2, m2, preset);
  }
  void Answer(int button, int day, int h1, int m1, int h2, int m2,
              std::vector<int>* preset = nullptr) {
    Press(button);
    HWND d = desk_.WaitFor("#32770", "Time Setting");
    ASSERT_NE(d, 0u);
    desk_.WaitIdle();
    if (preset) {
      SYSTEMTIME shown{};
      SendMessage(desk_.Child(d, 1360), DTM_GETSYSTEMTIME, 0, LPARAM(&shown));
      *preset = {int(shown.wDay), int(SendMessage(desk_.Child(d, 1195), CB_GETCURSEL, 0, 0)),
                 int(SendMessage(desk_.Child(d, 1196), CB_GETCURSEL, 0, 0)),
                 int(SendMessage(desk_.Child(d, 1197), CB_GETCURSEL, 0, 0)),
                 int(SendMessage(desk_.Child(d, 1198), CB_GETCURSEL, 0, 0))};
    }
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = WORD(day);
    SendMessage(desk_.Child(d, 1360), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st));
    SendMessage(desk_.Child(d, 1361), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st));
    SendMessage(desk_.Child(d, 1195), CB_SETCURSEL, h1, 0);
    SendMessage(desk_.Child(d, 1196), CB_SETCURSEL, m1, 0);
    SendMessage(desk_.Child(d, 1197), CB_SETCURSEL, h2, 0);
    SendMessage(desk_.Child(d, 1198), CB_SETCURSEL, m2, 0);
    ASSERT_TRUE(testkit::ClickButton(desk_, d, "OK"));
    desk_.WaitIdle();
  }
  void Press(int id) {
    PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                LPARAM(GetDlgItem(page_hwnd_, id)));
  }
  void Select(int row) {
    LVITEMA s;
    s.stateMask = LVIS_SELECTED;
    s.state = 0;
    SendMessage(lv_, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&s));
    s.state = LVIS_SELECTED;
    if (row >= 0) SendMessage(lv_, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&s));
  }
  int Selected() { return int(SendMessage(lv_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
  int Rows() { return int(SendMessage(lv_, LVM_GETITEMCOUNT, 0, 0)); }
  std::string Cell(int row, int col) {
    char buf[64] = {};
    LVITEMA get;
    get.iSubItem = col;
    get.pszText = buf;
    get.cchTextMax = sizeof buf;
    SendMessage(lv_, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&get));
    return buf;
  }

  archive_test::AppOnTempDrive env_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  CScheduleRecordPage page_;
  CPropertySheet sheet_{"Settings"};
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_hwnd_ = 0, page_hwnd_ = 0, lv_ = 0;
};

}  // namespace

TEST_F(SchedulePageTest, AddsSortedAndRefusesWrongCoveredAndTooMany) {
  Add(2, 10, 0, 11, 0);
  Add(1, 10, 0, 11, 0);  // sorted before the first
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, 1), "2026.03.01 10:00:00");
  EXPECT_EQ(Cell(1, 2), "2026.03.02 11:00:00");
  Add(2, 11, 0, 12, 0);  // touches the second at 11:00
  Add(3, 12, 0, 12, 0);  // start not before its end
  ASSERT_EQ(boxes_.Count(), 2u);
  EXPECT_EQ(boxes_.At(0).text, "Time setting is covered with other setting");
  EXPECT_EQ(boxes_.At(1).text, "Time setting is wrong");
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(env_.App().C_SchRecord.m_nRangeCount, 2);
  for (int day = 10; day < 18; ++day) Add(day, 1, 0, 2, 0);
  EXPECT_EQ(Rows(), 10);
  Add(20, 1, 0, 2, 0);
  ASSERT_EQ(boxes_.Count(), 3u);
  EXPECT_EQ(boxes_.At(2).text, "Schedule record setting is too many,you could not add any more.");
  EXPECT_EQ(Rows(), 10);

  // Deleting the last row selects the first; numbers stay 1..n.
  LVITEMA s;
  s.stateMask = LVIS_SELECTED;
  s.state = LVIS_SELECTED;
  SendMessage(lv_, LVM_SETITEMSTATE, 9, LPARAM(&s));
  PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1069, BN_CLICKED),
              LPARAM(GetDlgItem(page_hwnd_, 1069)));
  desk_.WaitIdle();
  EXPECT_EQ(Rows(), 9);
  EXPECT_EQ(Cell(8, 0), "9");
  EXPECT_EQ(env_.App().C_SchRecord.m_nRangeCount, 9);
  EXPECT_EQ(SendMessage(lv_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 0);
  ExpectBoxesTitledWithTheProgramsName();
}

TEST_F(SchedulePageTest, EditReplacesTheChosenRangeAndDeleteRenumbersFromItsRow) {
  Add(1, 10, 0, 11, 0);
  Add(2, 10, 0, 11, 0);
  Add(3, 10, 0, 11, 0);
  ASSERT_EQ(Rows(), 3);
  // Edit and Delete need a row.
  Select(-1);
  Press(1119);
  desk_.WaitIdle();
  Press(1069);
  desk_.WaitIdle();
  ASSERT_EQ(boxes_.Count(), 2u);
  for (int i : {0, 1})
    EXPECT_EQ(boxes_.At(i).text, "You should select a account before press delete button");
  // The dialog shows the chosen range; the edited range takes its place in
  // the order of starts.
  Select(1);
  std::vector<int> preset;
  Edit(4, 9, 30, 10, 15, &preset);
  EXPECT_EQ(preset, (std::vector<int>{2, 10, 0, 11, 0}));
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(1, 1), "2026.03.03 10:00:00");
  EXPECT_EQ(Cell(2, 1), "2026.03.04 09:30:00");
  EXPECT_EQ(Cell(2, 2), "2026.03.04 10:15:00");
  EXPECT_EQ(env_.App().C_SchRecord.m_nRangeCount, 3);
  // An edit that covers another range is refused; one that covers only the
  // range being edited is not.
  Select(0);
  Edit(3, 10, 30, 10, 45);
  ASSERT_EQ(boxes_.Count(), 3u);
  EXPECT_EQ(boxes_.At(2).text, "Time setting is covered with other setting");
  EXPECT_EQ(Cell(0, 1), "2026.03.01 10:00:00");
  Select(0);
  Edit(1, 10, 30, 11, 30);
  EXPECT_EQ(boxes_.Count(), 3u);
  EXPECT_EQ(Cell(0, 1), "2026.03.01 10:30:00");
  EXPECT_EQ(Rows(), 3);
  // Deleting the middle row: the rows below move up, renumbered, and the
  // same position stays selected.
  Select(1);
  Press(1069);
  desk_.WaitIdle();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(1, 0), "2");
  EXPECT_EQ(Cell(1, 1), "2026.03.04 09:30:00");
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(env_.App().C_SchRecord.m_nRangeCount, 2);
  EXPECT_EQ(boxes_.Count(), 3u);
  ExpectBoxesTitledWithTheProgramsName();
}
