// Combo boxes: content, sorted insertion, selection, the popup list and
// the notifications of the operator's choices.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

std::string Cmd(int id, WORD code) {
  return "cmd " + std::to_string(id) + " " + std::to_string(code);
}

std::string LbText(HWND cb, int i) {
  char buf[64] = {};
  SendMessage(cb, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

// A client point in the middle of item i of a visible list window.
POINT ListItem(HWND cb, HWND list, int i) {
  int h = static_cast<int>(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  int top = static_cast<int>(SendMessage(cb, CB_GETTOPINDEX, 0, 0));
  (void)list;
  return POINT{6, (i - top) * h + h / 2};
}

TEST(ComboBox, SortedDropDownListContentAndErrors) {
  testkit::Desktop desk;
  Host host(desk, {Item("ComboBox", 50, "", 8, 8, 90, 80,
                        CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP | WS_VSCROLL,
                        {"TIME SEARCH", "EVENT SEARCH"})});
  HWND cb = host.Item(50);
  EXPECT_EQ(LbText(cb, 0), "EVENT SEARCH");  // sorted on insertion
  EXPECT_EQ(LbText(cb, 1), "TIME SEARCH");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(desk.Text(cb), "");
  // The box is as high as its field; the template height is the dropped list's.
  RECT wr = desk.WindowRect(cb), dropped;
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(wr.bottom - wr.top, SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  EXPECT_EQ(dropped.bottom - dropped.top, 160);
  // Numbers inserted at explicit positions stay there even in a sorted box.
  EXPECT_EQ(SendMessage(cb, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("9")), 0);
  EXPECT_EQ(
      SendMessage(cb, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("1")), 3);
  EXPECT_EQ(SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ALL")), 1);
  for (WPARAM bad : {WPARAM(6), WPARAM(-2), WPARAM(99)}) {
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, bad, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, bad, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_INSERTSTRING, bad, reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_SETTOPINDEX, bad, 0), CB_ERR);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, bad, 0), CB_ERR);
  }
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 5);
  // A program's selection is silent and shows in the field; -1 clears it.
  host.events().Take();
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, SendMessage(cb, CB_GETTOPINDEX, 0, 0), 0), 0);
  EXPECT_EQ(desk.Text(cb), "9");
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(desk.Text(cb), "");
  EXPECT_EQ(
      SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("time")),
      3);
  EXPECT_EQ(
      SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("all")),
      1);
  EXPECT_TRUE(host.events().Take().empty());
  EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 3, 0), 4);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);  // the selected item went
  SendMessage(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST(ComboBox, PopupListAndKeysNotify) {
  testkit::Desktop desk;
  std::vector<std::string> zones;
  for (int i = 0; i < 30; ++i) zones.push_back("zone " + std::to_string(100 + i));
  Host host(desk, {Item("ComboBox", 50, "", 8, 8, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP, zones),
                   Item("Button", IDOK, "OK", 120, 8, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)});
  HWND cb = host.Item(50);
  host.events().Take();
  desk.Click(cb);
  HWND popup = desk.Find(WC_COMBOLBOX);
  ASSERT_NE(popup, 0u);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(host.events().Take(), (V{Cmd(50, CBN_DROPDOWN)}));
  // The list scrolls with the wheel; a click on an item takes it.
  desk.Wheel(POINT{desk.ClientRect(popup).left + 5, desk.ClientRect(popup).top + 5}, -1);
  EXPECT_EQ(SendMessage(cb, CB_GETTOPINDEX, 0, 0), 3);
  desk.Click(popup, ListItem(cb, popup, 5));
  EXPECT_EQ(desk.Find(WC_COMBOLBOX), 0u);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(desk.Text(cb), "zone 105");
  EXPECT_EQ(host.events().Take(),
            (V{Cmd(50, CBN_SELENDOK), Cmd(50, CBN_CLOSEUP), Cmd(50, CBN_SELCHANGE)}));
  // Keys on the closed box move the selection; F4 opens, Escape closes the
  // list without ending the dialog, a click outside cancels too.
  desk.Press(VK_DOWN);
  desk.Press(VK_HOME);
  desk.Press(VK_HOME);  // no change, no notification
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  desk.Press(VK_F4);
  desk.Press(VK_DOWN);
  desk.Press(VK_DOWN);
  desk.Press(VK_ESCAPE);
  EXPECT_TRUE(IsWindow(host.dlg()));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  desk.Press(VK_DOWN, {VK_MENU});
  desk.Press(VK_DOWN);
  desk.Press(VK_RETURN);  // takes the highlighted item, does not press OK
  EXPECT_TRUE(IsWindow(host.dlg()));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  desk.Click(cb);
  desk.Click(host.Item(IDOK));  // the first click only closes the list
  EXPECT_TRUE(IsWindow(host.dlg()));
  EXPECT_EQ(host.events().Take(),
            (V{Cmd(50, CBN_SELCHANGE), Cmd(50, CBN_SELCHANGE), Cmd(50, CBN_DROPDOWN),
               Cmd(50, CBN_SELENDCANCEL), Cmd(50, CBN_CLOSEUP), Cmd(50, CBN_DROPDOWN),
               Cmd(50, CBN_SELENDOK), Cmd(50, CBN_CLOSEUP), Cmd(50, CBN_SELCHANGE),
               Cmd(50, CBN_DROPDOWN), Cmd(50, CBN_SELENDCANCEL), Cmd(50, CBN_CLOSEUP)}));
}

// The list drops below its box, above it where the work area ends below,
// and stays inside the work area across; the date picker's calendar too.
TEST(ComboBox, PopupsStayInsideTheWorkArea) {
  testkit::Desktop desk(800, 600);
  desk.SetWorkArea(RECT{0, 0, 800, 560});
  std::vector<std::string> items;
  for (int i = 0; i < 6; ++i) items.push_back("item " + std::to_string(i));
  Host host(desk,
            {Item("ComboBox", 50, "", 4, 4, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP, items),
             Item(DATETIMEPICK_CLASS, 70, "", 100, 4, 60, 14, WS_TABSTOP, {})},
            170, 40);
  HWND cb = host.Item(50), date = host.Item(70);
  struct Case {
    POINT at;    // where the dialog goes
    bool above;  // the popups open above their controls
  };
  for (const Case& c : {Case{{10, 10}, false}, Case{{10, 500}, true}, Case{{700, 10}, false}}) {
    SetWindowPos(host.dlg(), 0, c.at.x, c.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    desk.WaitIdle();
    for (HWND ctl : {cb, date}) {
      const RECT r = desk.WindowRect(ctl);
      desk.Click(ctl, POINT{r.right - r.left - 6, (r.bottom - r.top) / 2});
      HWND popup = desk.Find(ctl == cb ? WC_COMBOLBOX : MONTHCAL_CLASS);
      ASSERT_NE(popup, 0u);
      const RECT p = desk.WindowRect(popup);
      if (c.above) {
        EXPECT_EQ(p.bottom, r.top);
      } else {
        EXPECT_EQ(p.top, r.bottom);
      }
      EXPECT_LE(p.right, 800);
      EXPECT_EQ(p.left, std::min<LONG>(r.left, 800 - (p.right - p.left)));
      desk.Press(VK_ESCAPE);
      EXPECT_EQ(desk.Find(ctl == cb ? WC_COMBOLBOX : MONTHCAL_CLASS), 0u);
    }
  }
}

TEST(ComboBox, DropDownEditAndSimpleListDoubleClick) {
  testkit::Desktop desk;
  Host host(desk, {Item("ComboBox", 50, "", 8, 8, 90, 80, CBS_DROPDOWN | WS_TABSTOP, {"a", "b"}),
                   Item("ComboBox", 51, "", 120, 8, 90, 80, CBS_SIMPLE | WS_TABSTOP, {"x", "y"})});
  HWND cb = host.Item(50);
  host.events().Take();
  desk.Type("ab");
  EXPECT_EQ(desk.Text(cb), "ab");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
  V typed = host.events().Take();
  EXPECT_EQ(typed, (V{Cmd(50, CBN_EDITUPDATE), Cmd(50, CBN_EDITCHANGE), Cmd(50, CBN_EDITUPDATE),
                      Cmd(50, CBN_EDITCHANGE)}));
  desk.Press(VK_DOWN);  // the list keys reach the box through its edit
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(desk.Text(cb), "a");
  EXPECT_EQ(host.events().Take(), (V{Cmd(50, CBN_SELCHANGE)}));
  // Typing after a choice leaves no item chosen; the program's text does not.
  desk.Type("x");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), -1);
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  SetWindowText(cb, "typed by the program");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  host.events().Take();
  HWND simple = host.Item(51);
  HWND list = FindWindowEx(simple, 0, WC_COMBOLBOX, nullptr);
  ASSERT_NE(list, 0u);
  desk.DoubleClick(list, ListItem(simple, list, 1));
  EXPECT_EQ(desk.Text(simple), "y");
  V ev = host.events().Take();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back(), Cmd(51, CBN_DBLCLK));
  EXPECT_NE(std::find(ev.begin(), ev.end(), Cmd(51, CBN_SELCHANGE)), ev.end());
}

// The wheel over a closed box steps its choice, whether the box has an edit
// (which has the focus then) or is a drop-down list.
TEST(ComboBox, WheelStepsTheChoiceOfAClosedBoxWithOrWithoutAnEdit) {
  for (DWORD style : {DWORD{CBS_DROPDOWNLIST}, DWORD{CBS_DROPDOWN}}) {
    SCOPED_TRACE(style);
    testkit::Desktop desk;
    Host host(desk, {Item("ComboBox", 50, "", 8, 8, 90, 80, style | WS_TABSTOP, {"a", "b", "c"})});
    HWND cb = host.Item(50);
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    host.events().Take();
    const RECT rc = desk.WindowRect(cb);
    const POINT over{rc.left + 10, (rc.top + rc.bottom) / 2};
    desk.Wheel(over, -1);  // towards the user: the next items
    desk.Wheel(over, -1);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(desk.Text(cb), "c");
    desk.Wheel(over, 1);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(desk.Text(cb), "b");
    EXPECT_EQ(host.events().Take(),
              (V{Cmd(50, CBN_SELCHANGE), Cmd(50, CBN_SELCHANGE), Cmd(50, CBN_SELCHANGE)}));
  }
}

}  // namespace
}  // namespace w32::test
