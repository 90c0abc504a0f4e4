// Scroll bar, trackbar and progress bar.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

using V = std::vector<std::string>;

TEST(ScrollBar, EveryCodeFromClicksAndDrags) {
  testkit::Desktop desk;
  Host host(desk, {Item("ScrollBar", 60, "", 8, 8, 10, 100, SBS_VERT)});
  HWND sb = host.Item(60);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 40;
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 40);
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 500, TRUE), 40);  // held to max - page + 1
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 90);
  SetScrollPos(sb, SB_CTL, 40, TRUE);
  desk.WaitIdle();
  host.events().Take();
  RECT rc;
  GetClientRect(sb, &rc);  // 20 x 200 pixels, arrows 20 pixels tall
  desk.Click(sb, POINT{10, 5});
  desk.Click(sb, POINT{10, 195});
  desk.Click(sb, POINT{10, 25});   // track above the thumb
  desk.Click(sb, POINT{10, 170});  // below it
  EXPECT_EQ(host.events().Take(), (V{"vscroll 0 0", "vscroll 8 0", "vscroll 1 0", "vscroll 8 0",
                                     "vscroll 2 0", "vscroll 8 0", "vscroll 3 0", "vscroll 8 0"}));
  // The control never moves itself: the parent decides.
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 40);
  // Holding an arrow repeats on the clock.
  RECT r = desk.ClientRect(sb);
  desk.MouseDown(POINT{r.left + 10, r.top + 5});
  desk.Advance(400);
  desk.Advance(100);
  desk.MouseUp(POINT{r.left + 10, r.top + 5});
  EXPECT_EQ(host.events().Take(), (V{"vscroll 0 0", "vscroll 0 0", "vscroll 0 0", "vscroll 8 0"}));
  // Dragging the thumb tracks positions, then sets the last one.
  RECT t;
  {
    int track = 200 - 40;
    int thumb = track * 10 / 100;
    int top = 20 + 40 * (track - thumb) / 90;
    t = RECT{0, top, 20, top + thumb};
  }
  desk.Drag(POINT{r.left + 10, r.top + t.top + 3}, POINT{r.left + 10, r.top + t.top + 3 + 64}, 2);
  V ev = host.events().Take();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0].rfind("vscroll 5 ", 0), 0u);
  EXPECT_EQ(ev[ev.size() - 2], "vscroll 4 80");
  EXPECT_EQ(ev.back(), "vscroll 8 0");
  // Keys when focused.
  SetWindowLongPtr(sb, GWL_STYLE, GetWindowLongPtr(sb, GWL_STYLE) | WS_TABSTOP);
  desk.Click(sb, POINT{10, 5});
  host.events().Take();
  desk.Press(VK_HOME);
  desk.Press(VK_END);
  desk.Press(VK_NEXT);
  EXPECT_EQ(host.events().Take(), (V{"vscroll 6 0", "vscroll 8 0", "vscroll 7 0", "vscroll 8 0",
                                     "vscroll 3 0", "vscroll 8 0"}));
}

TEST(Trackbar, CodesFromKeysAndMouse) {
  testkit::Desktop desk;
  Host host(desk, {Item("msctls_trackbar32", 70, "", 8, 8, 75, 10, WS_TABSTOP | TBS_AUTOTICKS)});
  HWND tb = host.Item(70);
  SendMessage(tb, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  SendMessage(tb, TBM_SETPAGESIZE, 0, 10);
  SendMessage(tb, TBM_SETTICFREQ, 1, 0);
  SendMessage(tb, TBM_SETPOS, TRUE, 100);
  EXPECT_EQ(SendMessage(tb, TBM_GETPAGESIZE, 0, 0), 10);
  EXPECT_EQ(SendMessage(tb, TBM_GETNUMTICS, 0, 0), 256);
  SendMessage(tb, TBM_SETPOS, TRUE, 999);
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 255);  // held to the range
  SendMessage(tb, TBM_SETPOS, TRUE, 100);
  RECT thumb;
  SendMessage(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  desk.Click(tb, grab);  // focus, no movement
  host.events().Take();
  struct Key {
    int vk;
    std::string code;
    int pos;
  };
  for (const Key& k : std::vector<Key>{{VK_RIGHT, "1 0", 101},
                                       {VK_LEFT, "0 0", 100},
                                       {VK_DOWN, "1 0", 101},
                                       {VK_UP, "0 0", 100},
                                       {VK_NEXT, "3 0", 110},
                                       {VK_PRIOR, "2 0", 100},
                                       {VK_END, "7 255", 255},
                                       {VK_HOME, "6 0", 0}}) {
    desk.Press(k.vk);
    EXPECT_EQ(host.events().Take(), (V{"hscroll " + k.code, "hscroll 8 0"}));
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), k.pos);
  }
  // A click beside the thumb pages toward the pointer.
  RECT ch;
  SendMessage(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
  desk.Click(tb, POINT{ch.right - 2, grab.y});
  EXPECT_EQ(host.events().Take(), (V{"hscroll 3 0", "hscroll 8 0"}));
  EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
  // Dragging the thumb to the far end.
  SendMessage(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT r = desk.ClientRect(tb);
  POINT from{r.left + (thumb.left + thumb.right) / 2, r.top + grab.y};
  desk.Drag(from, POINT{r.left + ch.right + 20, from.y}, 3);
  V ev = host.events().Take();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0].rfind("hscroll 5 ", 0), 0u);
  EXPECT_EQ(ev[ev.size() - 3], "hscroll 5 255");
  EXPECT_EQ(ev[ev.size() - 2], "hscroll 4 255");
  EXPECT_EQ(ev.back(), "hscroll 8 0");
}

TEST(Progress, RangePositionAndSteps) {
  testkit::Desktop desk;
  Host host(desk, {Item("msctls_progress32", 80, "", 8, 8, 100, 10, PBS_SMOOTH),
                   Item("msctls_progress32", 81, "", 8, 24, 100, 10, 0)});
  HWND p = host.Item(80);
  EXPECT_EQ(SendMessage(p, PBM_SETRANGE32, 0, 50), MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(p, PBM_SETPOS, 25, 0), 0);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 25);
  EXPECT_EQ(SendMessage(p, PBM_SETPOS, 80, 0), 25);
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 50);  // held to the range
  SendMessage(p, PBM_SETSTEP, 20, 0);
  SendMessage(p, PBM_STEPIT, 0, 0);  // past the end: wraps
  EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 20);
  PBRANGE range;
  SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 50);
  // Half of a smooth bar is filled; a fresh bar is empty.
  SendMessage(p, PBM_SETPOS, 25, 0);
  desk.WaitIdle();
  RECT rc;
  GetClientRect(p, &rc);
  EXPECT_EQ(desk.Pixel(p, 10, rc.bottom / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(desk.Pixel(p, rc.right - 10, rc.bottom / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(desk.Pixel(host.Item(81), 10, 10), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
}  // namespace w32::test
