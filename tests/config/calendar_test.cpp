// The month calendar and the date/time editor: date arithmetic, the day
// grid by first weekday, the month buttons, typed digits and steps on the
// editor's fields in a given locale, and both drawn against golden pictures
// made by this test (NVR_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/calendar_wnd.h"
#include "resources/strings.h"
#include "w32/locale.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"

namespace {

using namespace w32;

TEST(CalendarDates, MonthLengthsAndWeekdays) {
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2100), 28);
  EXPECT_EQ(DaysInMonth(2, 2024), 29);
  EXPECT_EQ(DaysInMonth(12, 2023), 31);
  EXPECT_EQ(CCalendarWnd::DayOfWeek(1, 1, 2000, true), 6);
  EXPECT_EQ(CCalendarWnd::DayOfWeek(12, 12, 2026, true), 6);
  EXPECT_TRUE(CCalendarWnd::IsLeapYear(1900, false));
  EXPECT_FALSE(CCalendarWnd::IsLeapYear(1900, true));
}

TEST(CalendarDates, EmptyCellsBeforeASaturday) {
  for (auto [first, empty] : {std::pair{0, 6}, std::pair{1, 5}}) {
    CCalendarWnd cal;
    cal.m_nFirstDayOfWeek = first;
    cal.SetDate({2000, 1, 15});  // 1 January 2000 is a Saturday
    int n = 0;
    while (cal.m_Cells[n].state == 2) ++n;
    EXPECT_EQ(n, empty) << first;
    EXPECT_EQ(cal.m_Cells[n].day, 1);
    EXPECT_EQ(cal.m_Cells[n + 14].state, 0);  // the 15th is selected
    EXPECT_EQ(cal.m_Cells[n + 31].state, 2);
  }
}

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

bool ReadPng(const std::string& path, Image* out) {
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->rgba.resize(PNG_IMAGE_SIZE(img));
  const bool ok = png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr) != 0;
  png_image_free(&img);
  return ok;
}

// A host window on a thread of its own that runs a loop with the
// framework's pre-translation; `make` builds the windows under test in it.
class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    locale::SetLocaleOverride({{LOCALE_SDATE, "."},
                               {LOCALE_STIME, ":"},
                               {LOCALE_IDATE, "1"},
                               {LOCALE_ITIME, "1"},
                               {LOCALE_S1159, "am"},
                               {LOCALE_S2359, "pm"},
                               {LOCALE_IFIRSTDAYOFWEEK, "6"}});
  }
  void TearDown() override {
    if (ui_) {
      if (host_.m_hWnd) PostMessage(host_.m_hWnd, WM_CLOSE, 0, 0);
      ui_->Join();
    }
    locale::SetLocaleOverride({});
  }
  void Start(std::function<void()> make) {
    ui_ = std::make_unique<testkit::UiThread>([this, make] {
      if (!host_.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_POPUP | WS_VISIBLE, 50, 50, 400,
                          300, 0, 0))
        return INT_PTR(-1);
      make();
      MSG msg;
      while (host_.m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
        if (AfxPreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      return INT_PTR(0);
    });
    ASSERT_NE(desk_.WaitFor("", "Host"), 0u);
    desk_.WaitIdle();
  }
  void ExpectGolden(HWND hwnd, const std::string& name) {
    desk_.WaitIdle();
    const std::string golden = std::string(NVR_GOLDEN_DIR) + "/" + name + ".png";
    if (std::getenv("NVR_UPDATE_GOLDEN")) {
      ASSERT_TRUE(desk_.SaveWindowPng(hwnd, golden));
    }
    const std::string shot =
        (std::filesystem::temp_directory_path() / ("nvr_" + name + "_now.png")).string();
    ASSERT_TRUE(desk_.SaveWindowPng(hwnd, shot));
    Image want, got;
    ASSERT_TRUE(ReadPng(golden, &want)) << golden;
    ASSERT_TRUE(ReadPng(shot, &got));
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_TRUE(got.rgba == want.rgba)
        << name << ": differs from " << golden << " (see " << shot << ")";
  }

  testkit::Desktop desk_;
  CWnd host_;
  std::unique_ptr<testkit::UiThread> ui_;
};

TEST_F(CalendarTest, MonthButtonsCutTheDayAndThePictureHolds) {
  CCalendarWnd cal;
  Start([&] {
    cal.SetBackColor(RGB(255, 255, 255));
    cal.SetDate({2001, 1, 31, 9, 30, 0});
    cal.CreatePopup(WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, nullptr);
  });
  ASSERT_NE(cal.m_hWnd, 0u);
  EXPECT_EQ(cal.m_nFirstDayOfWeek, 0);  // the locale's 6 (Sunday)
  const RECT client = desk_.ClientRect(cal.m_hWnd);
  EXPECT_EQ(client.right - client.left, 200 - 2);
  desk_.Click(GetDlgItem(cal.m_hWnd, 8582));  // month forward
  desk_.WaitIdle();
  EXPECT_EQ(cal.GetDate(), (CalendarDate{2001, 2, 28, 9, 30, 0}));
  desk_.Click(GetDlgItem(cal.m_hWnd, 8581));
  desk_.Click(GetDlgItem(cal.m_hWnd, 8584));  // a year on: 28 January 2002
  desk_.WaitIdle();
  EXPECT_EQ(cal.GetDate(), (CalendarDate{2002, 1, 28, 9, 30, 0}));
  cal.SetDate({2000, 1, 31});
  desk_.Click(GetDlgItem(cal.m_hWnd, 8582));
  desk_.WaitIdle();
  EXPECT_EQ(cal.GetDate().day, 29);
  // A click on a day cell selects it.
  desk_.Click(cal.m_hWnd, {9 + 3 * 26 + 10, 46 + 19 + 8});  // row 2, Wednesday: 9 February
  desk_.WaitIdle();
  EXPECT_EQ(cal.GetDate(), (CalendarDate{2000, 2, 9}));
  cal.SetDate({2026, 3, 14});
  cal.Invalidate();
  ExpectGolden(cal.m_hWnd, "calendar_march_2026");
  PostMessage(cal.m_hWnd, WM_CLOSE, 0, 0);  // destroyed by its own thread
  PostMessage(host_.m_hWnd, WM_CLOSE, 0, 0);
  ui_->Join();
  ui_.reset();
}

TEST_F(CalendarTest, EditorFieldsDigitsAndSteps) {
  CDateTimeEditor editor;
  Start([&] {
    editor.CreateEditor(10, 10, &host_, 700);
    editor.SetDateValue({2099, 1, 31, 8, 5, 9});
  });
  ASSERT_NE(editor.m_hWnd, 0u);
  // Day, month, year, then the time on a 24-hour clock.
  ASSERT_EQ(editor.m_nFieldCount, 6);
  EXPECT_EQ(editor.m_Fields[0], CDateTimeEditor::kDay);
  EXPECT_EQ(editor.m_Fields[3], CDateTimeEditor::kHour);
  auto clickField = [&](int i) {
    const RECT r = editor.m_rcField[i];
    desk_.Click(editor.m_hWnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    desk_.WaitIdle();
    EXPECT_EQ(editor.m_nCurrentField, i);
  };
  auto type = [&](const char* keys) {
    for (const char* k = keys; *k; ++k) desk_.Press(*k);
    desk_.WaitIdle();
  };
  clickField(4);
  type("45");
  EXPECT_EQ(editor.GetDateValue().minute, 45);
  EXPECT_EQ(editor.m_nCurrentField, 5);  // on to the seconds
  clickField(4);
  type("75");
  EXPECT_EQ(editor.GetDateValue().minute, 59);
  clickField(3);
  type("27");
  EXPECT_EQ(editor.GetDateValue().hour, 23);
  clickField(0);
  type("0");
  EXPECT_EQ(editor.GetDateValue().day, 1);  // while the second digit waits
  type("5");
  EXPECT_EQ(editor.GetDateValue().day, 5);
  // Years stop at 2099 and 2000, with a beep.
  clickField(2);
  const unsigned long beeps = desk_.Beeps();
  desk_.Press(VK_UP);
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue().year, 2099);
  EXPECT_EQ(desk_.Beeps(), beeps + 1);
  type("00");
  EXPECT_EQ(editor.GetDateValue().year, 2000);
  clickField(2);
  desk_.Press(VK_DOWN);
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue().year, 2000);
  // The month by its letter and by steps; a last day stays the last day.
  editor.SetDateValue({2001, 1, 31, 8, 5, 9});
  clickField(1);
  desk_.Press('F');
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue(), (CalendarDate{2001, 2, 28, 8, 5, 9}));
  desk_.Press(VK_UP);
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue(), (CalendarDate{2001, 3, 31, 8, 5, 9}));
  desk_.Press(VK_END);
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue(), (CalendarDate{2001, 12, 31, 8, 5, 0}));
  editor.SetDateValue({2026, 3, 14, 9, 26, 53});
  clickField(1);
  ExpectGolden(editor.m_hWnd, "date_time_editor");
  PostMessage(host_.m_hWnd, WM_CLOSE, 0, 0);
  ui_->Join();
  ui_.reset();
}

TEST_F(CalendarTest, TwelveHourClockAndOtherOrders) {
  locale::SetLocaleOverride({{LOCALE_IDATE, "2"},
                             {LOCALE_ITIME, "0"},
                             {LOCALE_S1159, "am"},
                             {LOCALE_S2359, "pm"},
                             {LOCALE_SDATE, "-"},
                             {LOCALE_STIME, ":"}});
  CDateTimeEditor editor;
  Start([&] {
    editor.CreateEditor(10, 10, &host_, 700);
    editor.SetDateValue({2026, 3, 14, 15, 0, 0});
  });
  ASSERT_EQ(editor.m_nFieldCount, 7);
  EXPECT_EQ(editor.m_Fields[0], CDateTimeEditor::kYear);
  EXPECT_EQ(editor.m_Fields[6], CDateTimeEditor::kAmPm);
  EXPECT_EQ(std::string(editor.FieldText(6)), "PM");
  const RECT r = editor.m_rcField[6];
  desk_.Click(editor.m_hWnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  desk_.Press('A');
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue().hour, 3);
  const RECT h = editor.m_rcField[3];
  desk_.Click(editor.m_hWnd, {(h.left + h.right) / 2, (h.top + h.bottom) / 2});
  desk_.Press('1');
  desk_.Press('1');
  desk_.WaitIdle();
  EXPECT_EQ(editor.GetDateValue().hour, 11);
  PostMessage(host_.m_hWnd, WM_CLOSE, 0, 0);
  ui_->Join();
  ui_.reset();
}

}  // namespace
