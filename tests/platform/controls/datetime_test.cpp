// Date and time pickers: formats, field editing with keys, the up-down
// arrows, the drop-down calendar and the change notifications.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

SYSTEMTIME Make(int y, int mo, int d, int h, int mi, int s) {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  return st;
}

SYSTEMTIME Get(HWND dtp) {
  SYSTEMTIME st;
  EXPECT_EQ(SendMessage(dtp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)),
            static_cast<LRESULT>(GDT_VALID));
  return st;
}

void Set(HWND dtp, const SYSTEMTIME& st) {
  EXPECT_TRUE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
}

void Format(HWND dtp, const char* f) {
  SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(f));
}

TEST(DateTimePicker, FormatsAndProgramValues) {
  testkit::Desktop desk;
  Host host(desk, {Item(DATETIMEPICK_CLASS, 70, "", 8, 8, 90, 12, WS_TABSTOP)});
  HWND dtp = host.Item(70);
  host.events().Take();
  Set(dtp, Make(2026, 3, 7, 14, 5, 9));
  EXPECT_EQ(desk.Text(dtp), "3/7/2026");  // the short date by default
  struct {
    const char* format;
    const char* text;
  } cases[] = {{"yyyy / MM / dd", "2026 / 03 / 07"},
               {"HH : mm : ss", "14 : 05 : 09"},
               {"HH : mm", "14 : 05"},
               {"yyyy - MMM - dd", "2026 - Mar - 07"},
               {"MMM - dd - yyyy", "Mar - 07 - 2026"},
               {"dd - MMM - yyyy", "07 - Mar - 2026"},
               {"dddd', 'MMMM d h:mm tt", "Saturday, March 7 2:05 PM"}};
  for (const auto& c : cases) {
    Format(dtp, c.format);
    EXPECT_EQ(desk.Text(dtp), c.text) << c.format;
  }
  EXPECT_EQ(Get(dtp).wDayOfWeek, 6);  // 7 March 2026 is a Saturday
  // Invalid dates are refused and change nothing; none of this is told.
  SYSTEMTIME bad = Make(2026, 2, 29, 0, 0, 0);
  EXPECT_FALSE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_FALSE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_NONE, 0));  // no DTS_SHOWNONE
  EXPECT_EQ(Get(dtp).wDay, 7);
  EXPECT_TRUE(host.events().Take().empty());
}

TEST(DateTimePicker, KeysUpDownArrowsAndCalendar) {
  testkit::Desktop desk;
  Host host(desk, {Item(DATETIMEPICK_CLASS, 70, "", 8, 8, 100, 12, WS_TABSTOP),
                   Item(DATETIMEPICK_CLASS, 71, "", 8, 30, 100, 12, WS_TABSTOP | DTS_UPDOWN)});
  HWND date = host.Item(70), time = host.Item(71);
  Format(date, "yyyy / MM / dd");
  Format(time, "HH : mm : ss");
  Set(date, Make(2024, 1, 31, 0, 0, 0));
  Set(time, Make(2024, 1, 1, 23, 59, 58));
  host.events().Take();
  // The date picker has the focus on its first field (the year).
  desk.Press(VK_RIGHT);
  desk.Press(VK_UP);  // February cuts the 31st to the 29th (a leap year)
  EXPECT_EQ(desk.Text(date), "2024 / 02 / 29");
  desk.Press(VK_RIGHT);
  desk.Press(VK_UP);  // the day wraps within the month
  EXPECT_EQ(desk.Text(date), "2024 / 02 / 01");
  desk.Press(VK_END);
  EXPECT_EQ(desk.Text(date), "2024 / 02 / 29");
  desk.Press(VK_RIGHT);  // no field after the day
  desk.Type("7");
  EXPECT_EQ(desk.Text(date), "2024 / 02 / 07");
  desk.Press(VK_LEFT);
  desk.Press(VK_LEFT);
  desk.Type("2025");
  EXPECT_EQ(desk.Text(date), "2025 / 02 / 07");
  const std::string change = "notify 70 " + std::to_string(static_cast<int>(DTN_DATETIMECHANGE));
  EXPECT_EQ(host.events().Take(), (V(5, change)));
  // The time picker's arrows step the chosen field, wrapping.
  RECT cr = desk.ClientRect(time);
  int w = cr.right - cr.left, h = cr.bottom - cr.top;
  desk.Click(time, POINT{w - 6, 3});
  EXPECT_EQ(desk.Text(time), "00 : 59 : 58");
  desk.Press(VK_RIGHT);
  desk.Type("75");  // 75 is no minute: the 5 starts over, and the seconds are next
  EXPECT_EQ(desk.Text(time), "00 : 05 : 58");
  desk.Click(time, POINT{w - 6, h - 3});
  EXPECT_EQ(desk.Text(time), "00 : 05 : 57");
  SYSTEMTIME t = Get(time);
  EXPECT_EQ(t.wHour, 0);
  EXPECT_EQ(t.wMinute, 5);
  EXPECT_EQ(t.wSecond, 57);
  const std::string tchange = "notify 71 " + std::to_string(static_cast<int>(DTN_DATETIMECHANGE));
  EXPECT_EQ(host.events().Take(), (V{tchange, tchange, tchange, tchange}));
  // The date picker's button drops a calendar; a day click chooses it.
  cr = desk.ClientRect(date);
  desk.Click(date, POINT{cr.right - cr.left - 6, (cr.bottom - cr.top) / 2});
  HWND cal = desk.Find(MONTHCAL_CLASS);
  ASSERT_NE(cal, 0u);
  EXPECT_EQ(SendMessage(date, DTM_GETMONTHCAL, 0, 0), static_cast<LRESULT>(cal));
  desk.Press(VK_NEXT);   // March 2025
  desk.Press(VK_RIGHT);  // the 8th
  desk.Press(VK_RETURN);
  EXPECT_EQ(desk.Find(MONTHCAL_CLASS), 0u);
  EXPECT_TRUE(IsWindow(host.dlg()));  // Enter went to the calendar, not to the dialog
  EXPECT_EQ(desk.Text(date), "2025 / 03 / 08");
  desk.Press(VK_F4);
  cal = desk.Find(MONTHCAL_CLASS);
  ASSERT_NE(cal, 0u);
  // 1 March 2025 is a Saturday: the 15th sits in the last column of the third row.
  desk.Click(cal, POINT{2 + 6 * 22 + 11, 22 + 18 + 2 * 22 + 11});
  EXPECT_EQ(desk.Text(date), "2025 / 03 / 15");
  desk.Press(VK_F4);
  desk.Click(POINT{5, 5});  // outside: nothing chosen
  EXPECT_EQ(desk.Find(MONTHCAL_CLASS), 0u);
  EXPECT_EQ(desk.Text(date), "2025 / 03 / 15");
  const std::string drop = "notify 70 " + std::to_string(static_cast<int>(DTN_DROPDOWN)),
                    close = "notify 70 " + std::to_string(static_cast<int>(DTN_CLOSEUP));
  EXPECT_EQ(host.events().Take(), (V{drop, change, close, drop, change, close, drop, close}));
}

// Typed digits fill a field and the caret moves on to the next: a time or a
// date is typed as it is read.
TEST(DateTimePicker, AFieldFullOfDigitsMovesTheCaretToTheNext) {
  testkit::Desktop desk;
  Host host(desk, {Item(DATETIMEPICK_CLASS, 71, "", 8, 8, 100, 12, WS_TABSTOP | DTS_UPDOWN)});
  HWND dtp = host.Item(71);
  struct {
    const char* format;
    const char* typed;
    const char* text;
  } cases[] = {{"HH : mm", "0815", "08 : 15"},
               {"HH : mm : ss", "235907", "23 : 59 : 07"},
               {"yyyy / MM / dd", "20240229", "2024 / 02 / 29"}};
  for (const auto& c : cases) {
    Format(dtp, c.format);
    Set(dtp, Make(2026, 1, 1, 0, 0, 0));
    for (int i = 0; i < 3; ++i) desk.Press(VK_LEFT);  // the first field
    desk.Type(c.typed);
    EXPECT_EQ(desk.Text(dtp), c.text) << c.typed;
  }
}

}  // namespace
}  // namespace w32::test
