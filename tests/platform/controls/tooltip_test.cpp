// Tooltips on the manual clock.

#include <gtest/gtest.h>

#include "host.h"

namespace w32::test {
namespace {

HWND TipWindow(testkit::Desktop& desk) {
  for (HWND h : desk.TopLevels()) {
    char cls[64] = {};
    GetClassName(h, cls, sizeof(cls));
    if (std::string(cls) == TOOLTIPS_CLASS) return h;
  }
  return 0;
}

TEST(Tooltip, ShowsAfterItsDelayAndFollowsItsText) {
  testkit::Desktop desk;
  desk.Advance(0);  // the manual clock from the start: the delays count from the moves
  Host host(desk, {Item("Button", 90, "Tool", 8, 8, 50, 14, BS_PUSHBUTTON),
                   Item("Button", 91, "Asks", 80, 8, 50, 14, BS_PUSHBUTTON),
                   Item("Static", 92, "area", 8, 40, 100, 30, SS_LEFT | SS_NOTIFY)});
  HWND tip = 0;
  host.OnUiThread([&] {
    tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                         0, host.dlg(), 0, 0, nullptr);
    TOOLINFOA ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = host.dlg();
    ti.uId = host.Item(90);
    ti.lpszText = const_cast<char*>("Connect");
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    ti.uId = host.Item(91);
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    // A rectangle of the static, relayed by hand.
    TOOLINFOA area;
    area.uFlags = 0;
    area.hwnd = host.Item(92);
    area.uId = 7;
    SetRect(&area.rect, 0, 0, 40, 40);
    area.lpszText = const_cast<char*>("Left part");
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&area));
  });
  ASSERT_NE(tip, 0u);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  desk.MoveTo(host.Item(90), POINT{10, 10});
  desk.Advance(499);
  EXPECT_EQ(TipWindow(desk), 0u);
  desk.Advance(1);
  ASSERT_EQ(TipWindow(desk), tip);
  EXPECT_EQ(desk.Text(tip), "");  // the text is painted, not a caption
  // The text changed while shown: the tip follows at once.
  host.OnUiThread([&] {
    TOOLINFOA ti;
    ti.hwnd = host.dlg();
    ti.uId = host.Item(90);
    ti.lpszText = const_cast<char*>("Disconnect");
    SendMessage(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  });
  char buf[80] = {};
  TOOLINFOA q;
  q.hwnd = host.dlg();
  q.uId = host.Item(90);
  q.lpszText = buf;
  EXPECT_TRUE(SendMessage(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&q)));
  EXPECT_STREQ(buf, "Disconnect");
  // It goes after the auto-pop delay, and on a click.
  desk.Advance(5000);
  EXPECT_EQ(TipWindow(desk), 0u);
  // A callback tool asks its window.
  host.events().Take();
  desk.MoveTo(host.Item(91), POINT{10, 10});
  desk.Advance(500);
  EXPECT_EQ(TipWindow(desk), tip);
  auto ev = host.events().Take();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev[0], "notify " + std::to_string(host.Item(91)) + " " +
                       std::to_string(static_cast<int>(TTN_NEEDTEXT)));
  desk.Click(host.Item(91));
  EXPECT_EQ(TipWindow(desk), 0u);
  // A relayed rectangle tool.
  desk.MoveTo(host.Item(92), POINT{60, 5});  // outside the rectangle
  host.OnUiThread([&] {
    MSG m;
    m.hwnd = host.Item(92);
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(60, 5);
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  });
  desk.Advance(1000);
  EXPECT_EQ(TipWindow(desk), 0u);
  desk.MoveTo(host.Item(92), POINT{10, 5});
  host.OnUiThread([&] {
    MSG m;
    m.hwnd = host.Item(92);
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(10, 5);
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  });
  desk.Advance(500);
  EXPECT_EQ(TipWindow(desk), tip);
  host.OnUiThread([&] { DestroyWindow(tip); });
}

// A control that asks to be told when the pointer leaves it, as skinned
// buttons do for their hover image.
LRESULT HoverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE) {
    TRACKMOUSEEVENT tme;
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = hwnd;
    tme.dwHoverTime = 0;
    TrackMouseEvent(&tme);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A quick move from one tool to the next: the next tool's tip shows, at
// once when a tip was shown, and the word that the pointer left the first
// tool, which comes after, does not take it away.
TEST(Tooltip, AQuickMoveShowsTheNextToolsTip) {
  testkit::Desktop desk;
  desk.Advance(0);  // the manual clock from the start
  WNDCLASSA wc{};
  wc.lpfnWndProc = HoverProc;
  wc.lpszClassName = "HoverTool";
  RegisterClass(&wc);
  Host host(desk, {Item("HoverTool", 93, "", 8, 8, 40, 14, WS_VISIBLE),
                   Item("HoverTool", 94, "", 50, 8, 40, 14, WS_VISIBLE)});
  HWND a = host.Item(93), b = host.Item(94);
  HWND tip = 0;
  host.OnUiThread([&] {
    tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                         0, host.dlg(), 0, 0, nullptr);
    TOOLINFOA ti{};
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = host.dlg();
    ti.uId = a;
    ti.lpszText = const_cast<char*>("Alpha");
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    ti.uId = b;
    ti.lpszText = const_cast<char*>("Bravo");
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  });
  const std::string showA = "notify " + std::to_string(a) + " " +
                            std::to_string(static_cast<int>(TTN_SHOW)),
                    showB = "notify " + std::to_string(b) + " " +
                            std::to_string(static_cast<int>(TTN_SHOW));
  auto shown = [&] {
    std::vector<std::string> out;
    for (const std::string& e : host.events().Take())
      if (e == showA || e == showB) out.push_back(e);
    return out;
  };
  desk.MoveTo(a, POINT{5, 5});
  desk.Advance(500);
  ASSERT_EQ(TipWindow(desk), tip);
  EXPECT_EQ(shown(), std::vector<std::string>{showA});
  // Straight on to the next tool: its tip at once (the shortest timer, 10 ms).
  desk.MoveTo(b, POINT{5, 5});
  desk.Advance(10);
  EXPECT_EQ(TipWindow(desk), tip);
  EXPECT_EQ(shown(), std::vector<std::string>{showB});
  // Away from every tool and back before a tip showed: the delay again, and
  // the tool under the pointer.
  desk.MoveTo(host.dlg(), POINT{300, 200});
  EXPECT_EQ(TipWindow(desk), 0u);
  desk.MoveTo(a, POINT{5, 5});
  desk.Advance(100);
  desk.MoveTo(b, POINT{6, 6});
  desk.Advance(499);
  EXPECT_EQ(TipWindow(desk), 0u);
  desk.Advance(1);
  EXPECT_EQ(TipWindow(desk), tip);
  EXPECT_EQ(shown(), std::vector<std::string>{showB});
  host.OnUiThread([&] { DestroyWindow(tip); });
}

}  // namespace
}  // namespace w32::test
