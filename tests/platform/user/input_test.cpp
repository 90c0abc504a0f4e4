// Input: routing by hit test, capture, double clicks, leave tracking,
// keyboard and focus, the move loop and modal loops.
#include "user_fixture.h"

namespace usertest {
namespace {

using Names = std::vector<std::string>;

TEST_F(UserTest, ClicksGoToTheChildUnderThePointer) {
  HWND p = Popup(100, 100, 300, 200);
  HWND a = Child(p, 1, 10, 10, 50, 50);
  HWND hidden = Child(p, 2, 100, 10, 50, 50, 0);
  HWND disabled = Child(p, 3, 200, 10, 50, 50, WS_VISIBLE | WS_DISABLED);
  HWND glass = Child(p, 4, 10, 100, 100, 50);  // above b, transparent to the mouse
  HWND b = Child(p, 5, 20, 110, 30, 30);
  rec().On(glass, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  });
  (void)hidden;
  (void)disabled;
  desk.WaitIdle();
  struct Case {
    POINT client;  // in p
    HWND expect;
    POINT expectClient;
  };
  const std::vector<Case> cases = {
      {{15, 20}, a, {5, 10}},    {{120, 20}, p, {120, 20}},  // hidden child passed over
      {{210, 20}, p, {210, 20}},                             // disabled child passed over
      {{25, 115}, b, {5, 5}},     // through the transparent window to the one below
      {{80, 140}, p, {80, 140}},  // glass only: the parent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client.x);
    rec().Clear();
    desk.Click(p, c.client);
    auto downs = rec().Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, c.expect);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), c.expectClient.x);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), c.expectClient.y);
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    auto ups = rec().Of(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].hwnd, c.expect);
  }
  // A click on the desktop reaches nobody.
  rec().Clear();
  desk.Click(POINT{900, 700});
  EXPECT_TRUE(rec().Of(WM_LBUTTONDOWN).empty());
}

TEST_F(UserTest, ClickActivatesAndCaptureTakesEveryMove) {
  HWND a = Popup(0, 0, 100, 100);
  HWND b = Popup(200, 0, 100, 100);
  EXPECT_EQ(GetActiveWindow(), b);
  rec().Clear();
  desk.Click(a, POINT{50, 50});
  EXPECT_EQ(GetActiveWindow(), a);
  auto acts = rec().Of(WM_ACTIVATE);
  ASSERT_FALSE(acts.empty());
  EXPECT_EQ(LOWORD(acts.back().wParam), WA_CLICKACTIVE);
  HWND c = Child(a, 1, 10, 10, 20, 20);
  rec().On(c, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) SetCapture(h);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  });
  rec().Clear();
  desk.MouseDown(POINT{15, 15});
  EXPECT_EQ(GetCapture(), c);
  desk.MoveTo(POINT{250, 50});  // over b, still to c
  auto moves = rec().Of(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().hwnd, c);
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 250 - 10);
  desk.MouseUp(POINT{250, 50});
  EXPECT_EQ(GetCapture(), 0u);
  auto changed = rec().Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, c);
  EXPECT_EQ(rec().Of(WM_LBUTTONUP).back().hwnd, c);
  // Capture moving between windows tells the first one.
  SetCapture(a);
  SetCapture(b);
  EXPECT_EQ(static_cast<HWND>(rec().Of(WM_CAPTURECHANGED).back().lParam), b);
  ReleaseCapture();
}

TEST_F(UserTest, DoubleClicksOnlyForClassesThatAsk) {
  HWND plain = Popup(0, 0, 100, 100);
  HWND dbl = Popup(200, 0, 100, 100, WS_VISIBLE, "dbl", kDblClass);
  desk.WaitIdle();
  rec().Clear();
  desk.DoubleClick(plain, POINT{10, 10});
  desk.DoubleClick(dbl, POINT{10, 10});
  Names buttons;
  for (auto& n : rec().Names({{plain, "p"}, {dbl, "d"}}))
    if (n.find("BUTTON") != std::string::npos) buttons.push_back(n);
  EXPECT_EQ(buttons, (Names{"LBUTTONDOWN@p", "LBUTTONUP@p", "LBUTTONDOWN@p", "LBUTTONUP@p",
                            "LBUTTONDOWN@d", "LBUTTONUP@d", "LBUTTONDBLCLK@d", "LBUTTONUP@d"}));
  // Too slow for a double click.
  desk.Advance(0);
  rec().Clear();
  desk.Click(dbl, POINT{10, 10});
  desk.Advance(GetDoubleClickTime() + 1);
  desk.Click(dbl, POINT{10, 10});
  EXPECT_TRUE(rec().Of(WM_LBUTTONDBLCLK).empty());
}

TEST_F(UserTest, LeaveTrackingPostsMouseLeave) {
  HWND p = Popup(0, 0, 200, 100);
  HWND a = Child(p, 1, 0, 0, 50, 50);
  HWND b = Child(p, 2, 100, 0, 50, 50);
  auto track = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_MOUSEMOVE) {
      TRACKMOUSEEVENT t;
      t.dwFlags = TME_LEAVE;
      t.hwndTrack = h;
      t.dwHoverTime = HOVER_DEFAULT;
      EXPECT_TRUE(_TrackMouseEvent(&t));
    }
    return std::nullopt;
  };
  rec().On(a, track);
  rec().On(b, track);
  desk.MoveTo(POINT{10, 10});
  desk.MoveTo(POINT{20, 20});
  EXPECT_TRUE(rec().Of(WM_MOUSELEAVE).empty());
  desk.MoveTo(POINT{110, 10});  // from a to b
  auto leaves = rec().Of(WM_MOUSELEAVE);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0].hwnd, a);
  desk.MoveTo(POINT{75, 75});  // onto the parent
  leaves = rec().Of(WM_MOUSELEAVE);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[1].hwnd, b);
  desk.MoveTo(POINT{20, 20});
  desk.MoveTo(POINT{600, 600});  // off every window
  leaves = rec().Of(WM_MOUSELEAVE);
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves[2].hwnd, a);
  // Asking while the pointer is elsewhere: the leave comes at once.
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = b;
  EXPECT_TRUE(TrackMouseEvent(&t));
  desk.WaitIdle();
  EXPECT_EQ(rec().Of(WM_MOUSELEAVE).size(), 4u);
  t.dwFlags = TME_HOVER;
  EXPECT_FALSE(TrackMouseEvent(&t));
}

TEST_F(UserTest, NonClientMessagesAndCursors) {
  WNDCLASSA wc;
  wc.lpfnWndProc = Recorder::Proc;
  wc.lpszClassName = "UserTestHand";
  wc.hCursor = LoadCursor(0, IDC_HAND);
  static bool once = RegisterClass(&wc) != 0;
  EXPECT_TRUE(once);
  EXPECT_EQ(LoadCursor(0, MakeCursorId(12345)), 0u);
  HWND f = CreateWindowEx(0, "UserTestHand", "Sizable",
                          WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100, 100, 200, 150, 0,
                          0, 0, nullptr);
  made_.push_back(f);
  desk.WaitIdle();
  rec().Clear();
  desk.MoveTo(POINT{180, 110});  // the caption
  auto nc = rec().Of(WM_NCMOUSEMOVE);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(static_cast<LRESULT>(nc[0].wParam), HTCAPTION);
  EXPECT_EQ(GET_X_LPARAM(nc[0].lParam), 180);  // screen coordinates
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
  desk.MoveTo(POINT{150, 180});  // the client area: the class cursor
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_HAND));
  EXPECT_EQ(rec().Of(WM_MOUSEMOVE).size(), 1u);
  desk.MoveTo(POINT{101, 180});  // the left edge of the thick frame
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZEWE));
  desk.MoveTo(POINT{298, 248});  // the bottom-right corner
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZENWSE));
}

TEST_F(UserTest, KeysGoToTheFocusWindow) {
  HWND p = Popup(0, 0, 200, 100);
  HWND e = Child(p, 1, 0, 0, 50, 20);
  SHORT shiftInHandler = 0;
  rec().On(e, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_CHAR && wp == 'A') shiftInHandler = GetKeyState(VK_SHIFT);
    return std::nullopt;
  });
  SetFocus(e);
  desk.WaitIdle();
  rec().Clear();
  desk.Type("aA1!\n");
  std::string chars;
  for (auto& en : rec().Of(WM_CHAR)) {
    EXPECT_EQ(en.hwnd, e);
    chars += static_cast<char>(en.wParam);
  }
  EXPECT_EQ(chars, "aA1!\r");
  EXPECT_TRUE(shiftInHandler & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  rec().Clear();
  desk.Press(VK_ESCAPE);
  EXPECT_EQ(rec().Names({{e, "e"}}), (Names{"KEYDOWN@e", "CHAR@e", "KEYUP@e"}));
  // A character with no key behind it.
  rec().Clear();
  desk.Type("\xE9");
  auto c = rec().Of(WM_CHAR);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].wParam, 0xE9u);
  // The wheel goes to the focus window and on to its parent.
  rec().Clear();
  desk.Wheel(POINT{5, 5}, -1);
  auto w = rec().Of(WM_MOUSEWHEEL);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].hwnd, e);
  EXPECT_EQ(w[1].hwnd, p);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[0].wParam), -WHEEL_DELTA);
  // Alt+F4 closes the top-level window.
  rec().Clear();
  desk.Press(VK_F4, {VK_MENU});
  EXPECT_FALSE(IsWindow(p));
  EXPECT_EQ(rec().Of(WM_SYSKEYDOWN).size(), 2u);  // Alt, then F4
  EXPECT_EQ(rec().Of(WM_CLOSE).size(), 1u);
}

// A captionless window that drags itself, as the system's skinned windows do.
Handler DragSelf() {
  return [](HWND h, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) {
      PostMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, lp);
      return 0;
    }
    return std::nullopt;
  };
}

TEST_F(UserTest, MoveLoopFollowsThePointerAndWmMoving) {
  UiThread ui;  // the move loop runs there while the test drives the pointer
  HWND h = 0;
  ui.Run([&] {
    h = CreateWindowEx(0, kClass, "mover", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 0,
                       nullptr);
  });
  rec().On(h, DragSelf());
  desk.WaitIdle();
  rec().Clear();
  desk.Drag(POINT{150, 150}, POINT{190, 170}, 2);
  EXPECT_EQ(desk.WindowRect(h).left, 140);
  EXPECT_EQ(desk.WindowRect(h).top, 120);
  auto names = rec().Names({{h, "h"}});
  std::vector<std::string> key;
  for (auto& n : names)
    if (n == "ENTERSIZEMOVE@h" || n == "MOVING@h" || n == "MOVE@h" || n == "EXITSIZEMOVE@h" ||
        n == "CAPTURECHANGED@h")
      key.push_back(n);
  EXPECT_EQ(key, (Names{"ENTERSIZEMOVE@h", "MOVING@h", "MOVE@h", "MOVING@h", "MOVE@h",
                        "CAPTURECHANGED@h", "EXITSIZEMOVE@h"}));
  EXPECT_EQ(GetCapture(), 0u);
  // The window rewrites the proposed rectangle: it keeps a fixed size and
  // never goes above y = 50.
  rec().On(h, [drag = DragSelf()](HWND w, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (m == WM_MOVING) {
      auto* r = reinterpret_cast<RECT*>(lp);
      r->top = std::max<LONG>(r->top, 50);
      r->right = r->left + 120;
      r->bottom = r->top + 90;
      return TRUE;
    }
    return drag(w, m, wp, lp);
  });
  desk.Drag(POINT{150, 130}, POINT{160, 0}, 3);
  RECT r = desk.WindowRect(h);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 90);
  // Escape puts the window back where the move started.
  desk.MouseDown(POINT{160, 60});
  desk.MoveTo(POINT{300, 300});
  EXPECT_EQ(desk.WindowRect(h).left, 290);
  desk.Press(VK_ESCAPE);
  EXPECT_EQ(desk.WindowRect(h).left, 150);
  EXPECT_EQ(GetCapture(), 0u);
  desk.MouseUp(POINT{300, 300});
  EXPECT_EQ(desk.WindowRect(h).left, 150);
  // A click (press and release before the loop starts) does not move.
  desk.Click(POINT{160, 60});
  EXPECT_EQ(desk.WindowRect(h).left, 150);
}

TEST_F(UserTest, ModalLoopDisablesAndRestoresTheOwner) {
  HWND owner = Popup(0, 0, 300, 300, WS_VISIBLE, "owner");
  HWND dlg = CreateWindowEx(0, kClass, "dialog", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, owner, 0,
                            0, nullptr);
  made_.push_back(dlg);
  int ownerClicks = 0;
  rec().On(owner, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) ++ownerClicks;
    return std::nullopt;
  });
  bool ownerEnabledInside = true;
  rec().On(dlg, [&](HWND h, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) {
      ownerEnabledInside = IsWindowEnabled(owner);
      // A click on the disabled owner goes nowhere.
      user::InjectMouseButton(user::MouseButton::Left, true, POINT{250, 250});
      user::InjectMouseButton(user::MouseButton::Left, false, POINT{250, 250});
      PostMessage(h, WM_USER + 1, 0, 0);
      return 0;
    }
    if (m == WM_USER + 1) {
      user::EndModalLoop(h, 17);
      return 0;
    }
    (void)wp;
    return std::nullopt;
  });
  PostMessage(dlg, WM_USER, 0, 0);
  EXPECT_EQ(user::RunModalLoop(dlg, owner), 17);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(ownerClicks, 0);
  EXPECT_FALSE(user::InModalLoop(dlg));
  // The loop also ends when its window is destroyed, and on WM_QUIT, which
  // it leaves for the outer loop.
  PostMessage(dlg, WM_CLOSE, 0, 0);
  EXPECT_EQ(user::RunModalLoop(dlg, owner), -1);
  HWND d2 = Popup(0, 0, 10, 10);
  PostQuitMessage(3);
  EXPECT_EQ(user::RunModalLoop(d2, owner), -1);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace usertest
