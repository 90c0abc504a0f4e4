// Up-down control: range, buddy, steps by the mouse and their messages.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

TEST(UpDown, BuddyStepsWrapAndMessages) {
  testkit::Desktop desk;
  Host host(desk, {Item("Edit", 60, "", 8, 8, 60, 14, WS_BORDER | WS_TABSTOP),
                   Item(UPDOWN_CLASS, 61, "", 0, 0, 10, 14,
                        UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT),
                   Item(UPDOWN_CLASS, 62, "", 100, 8, 10, 20, UDS_WRAP)});
  HWND edit = host.Item(60), ud = host.Item(61), wrap = host.Item(62);
  // The default range runs from 100 down to 0.
  EXPECT_EQ(SendMessage(wrap, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(ud, UDM_GETBUDDY, 0, 0), static_cast<LRESULT>(edit));
  // Aligned at the buddy's right edge, which gave up the width.
  RECT er = desk.WindowRect(edit), ur = desk.WindowRect(ud);
  EXPECT_EQ(ur.left, er.right);
  EXPECT_EQ(ur.top, er.top);
  EXPECT_EQ(er.right - er.left, 120 - 20);
  SendMessage(ud, UDM_SETRANGE32, 0, 1000);
  SendMessage(ud, UDM_SETPOS32, 0, 999);
  EXPECT_EQ(desk.Text(edit), "999");
  host.events().Take();
  RECT cr = desk.ClientRect(ud);
  POINT up{(cr.right - cr.left) / 2, 2}, down{(cr.right - cr.left) / 2, cr.bottom - cr.top - 2};
  desk.Click(ud, up);
  EXPECT_EQ(desk.Text(edit), "1,000");
  const std::string delta = "notify 61 " + std::to_string(static_cast<int>(UDN_DELTAPOS));
  // The buddy's text changes (EN_UPDATE, EN_CHANGE) before the parent hears of the step.
  EXPECT_EQ(host.events().Take(),
            (V{delta, "cmd 60 1024", "cmd 60 768", "vscroll 4 1000", "vscroll 8 1000"}));
  desk.Click(ud, up);  // at the top without UDS_WRAP: nothing moves
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 1000);
  // The buddy's own text is taken before a step; a text that is no number
  // reports an error in the high word.
  SetWindowText(edit, "17");
  desk.Click(ud, down);
  EXPECT_EQ(desk.Text(edit), "16");
  SetWindowText(edit, "x");
  EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
  // Held, the arrow repeats on the clock: after 400 ms, then every 100 ms.
  SendMessage(wrap, UDM_SETRANGE32, 0, 3);
  SendMessage(wrap, UDM_SETPOS32, 0, 2);
  host.events().Take();
  RECT wr = desk.ClientRect(wrap);
  desk.MouseDown(POINT{wr.left + 3, wr.top + 2});
  desk.Advance(400);
  desk.Advance(100);
  desk.MouseUp(POINT{wr.left + 3, wr.top + 2});
  EXPECT_EQ(SendMessage(wrap, UDM_GETPOS32, 0, 0), 1);  // 2 -> 3 -> 0 -> 1
  V ev = host.events().Take();
  EXPECT_EQ(ev.back(), "vscroll 8 1");
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "vscroll 4 0"), 1);
}

}  // namespace
}  // namespace w32::test
