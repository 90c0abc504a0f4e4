// Windows: message order of creation, showing, moving, destruction,
// activation and focus; geometry, hierarchy, longs and bad handles.
#include "user_fixture.h"

namespace usertest {
namespace {

using Names = std::vector<std::string>;

TEST_F(UserTest, MessageOrderOfCreation) {
  HWND p = Popup(10, 20, 200, 100);
  EXPECT_EQ(rec().Names({{p, "p"}}),
            (Names{"NCCREATE@p", "NCCALCSIZE@p", "CREATE@p", "SIZE@p", "MOVE@p", "SHOWWINDOW@p",
                   "ACTIVATEAPP@p", "NCACTIVATE@p", "ACTIVATE@p", "SETFOCUS@p"}));
  rec().Clear();
  HWND c = Child(p, 5, 1, 2, 30, 40);
  EXPECT_EQ(rec().Names({{c, "c"}}),
            (Names{"NCCREATE@c", "NCCALCSIZE@c", "CREATE@c", "SIZE@c", "MOVE@c", "SHOWWINDOW@c"}));
  auto sizes = rec().Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(30, 40));
  auto moves = rec().Of(WM_MOVE);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(1, 2));
  // An invisible window gets no show or activation messages.
  rec().Clear();
  HWND hidden = Popup(0, 0, 10, 10, 0);
  EXPECT_EQ(rec().Names({{hidden, "h"}}),
            (Names{"NCCREATE@h", "NCCALCSIZE@h", "CREATE@h", "SIZE@h", "MOVE@h"}));
  EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(UserTest, CreationRefusedByTheProcedure) {
  rec().any = [](HWND, UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (m == WM_NCCREATE && std::string(reinterpret_cast<CREATESTRUCTA*>(lp)->lpszName) == "no")
      return FALSE;
    if (m == WM_CREATE && std::string(reinterpret_cast<CREATESTRUCTA*>(lp)->lpszName) == "fail")
      return -1;
    return std::nullopt;
  };
  EXPECT_EQ(Popup(0, 0, 10, 10, WS_VISIBLE, "no"), 0u);
  HWND before = static_cast<HWND>(rec().Of(WM_NCCREATE).back().hwnd);
  EXPECT_FALSE(IsWindow(before));
  rec().Clear();
  EXPECT_EQ(Popup(0, 0, 10, 10, WS_VISIBLE, "fail"), 0u);
  EXPECT_EQ(rec().Names(), (Names{"NCCREATE", "NCCALCSIZE", "CREATE", "DESTROY", "NCDESTROY"}));
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(CreateWindowEx(0, kClass, "", WS_CHILD, 0, 0, 1, 1, 0xDEAD, 0, 0, nullptr), 0u);
}

TEST_F(UserTest, MessageOrderOfDestruction) {
  HWND p = Popup(0, 0, 300, 200);
  HWND c1 = Child(p, 1, 0, 0, 50, 50);
  HWND g = Child(c1, 3, 0, 0, 10, 10);
  HWND c2 = Child(p, 2, 60, 0, 50, 50);
  desk.WaitIdle();
  rec().Clear();
  ASSERT_TRUE(DestroyWindow(p));
  EXPECT_EQ(rec().Names({{p, "p"}, {c1, "c1"}, {c2, "c2"}, {g, "g"}}),
            (Names{"NCACTIVATE@p", "ACTIVATE@p", "ACTIVATEAPP@p", "KILLFOCUS@p", "DESTROY@p",
                   "DESTROY@c1", "DESTROY@g", "DESTROY@c2", "NCDESTROY@g", "NCDESTROY@c1",
                   "NCDESTROY@c2", "NCDESTROY@p"}));
  for (HWND h : {p, c1, c2, g}) EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetActiveWindow(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(UserTest, MessageOrderOfShowMoveAndMinimise) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"move",
       [](HWND h) { SetWindowPos(h, 0, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {"MOVE"}},
      {"size",
       [](HWND h) { SetWindowPos(h, 0, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER); },
       {"SIZE"}},
      {"move and size", [](HWND h) { MoveWindow(h, 1, 2, 3, 4, TRUE); }, {"MOVE", "SIZE"}},
      {"same place", [](HWND h) { MoveWindow(h, 0, 0, 100, 100, TRUE); }, {}},
      {"hide",
       [](HWND h) { ShowWindow(h, SW_HIDE); },
       {"SHOWWINDOW", "NCACTIVATE", "ACTIVATE", "ACTIVATEAPP", "KILLFOCUS"}},
      {"minimise",
       [](HWND h) { ShowWindow(h, SW_MINIMIZE); },
       {"SIZE", "NCACTIVATE", "ACTIVATE", "ACTIVATEAPP", "KILLFOCUS"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Popup(0, 0, 100, 100);
    desk.WaitIdle();
    rec().Clear();
    c.act(h);
    std::set<UINT> paints{WM_PAINT, WM_ERASEBKGND, WM_NCPAINT};
    Names got;
    for (auto& n : rec().Names({{h, "x"}})) got.push_back(n.substr(0, n.find('@')));
    EXPECT_EQ(got, c.expected);
    DestroyWindow(h);
  }
}

TEST_F(UserTest, MinimiseAndRestore) {
  HWND h = Popup(10, 10, 100, 80);
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(desk.TopLevels().empty());  // not on the screen
  EXPECT_EQ(rec().Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
  rec().Clear();
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  EXPECT_EQ(rec().Names({{h, "h"}}),
            (Names{"ACTIVATEAPP@h", "NCACTIVATE@h", "ACTIVATE@h", "SETFOCUS@h", "SIZE@h"}));
  EXPECT_EQ(rec().Of(WM_SIZE).back().lParam, MAKELPARAM(100, 80));
  // The system menu commands do the same.
  SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(h));
  user::InjectSysCommand(h, SC_RESTORE);
  desk.WaitIdle();
  EXPECT_FALSE(IsIconic(h));
}

TEST_F(UserTest, MessageOrderOfActivationAndFocus) {
  HWND a = Popup(0, 0, 100, 100);
  HWND b = Popup(200, 0, 100, 100);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  rec().Clear();
  SetActiveWindow(a);
  EXPECT_EQ(rec().Names({{a, "a"}, {b, "b"}}), (Names{"NCACTIVATE@b", "ACTIVATE@b", "NCACTIVATE@a",
                                                      "ACTIVATE@a", "KILLFOCUS@b", "SETFOCUS@a"}));
  auto acts = rec().Of(WM_ACTIVATE);
  EXPECT_EQ(LOWORD(acts[0].wParam), WA_INACTIVE);
  EXPECT_EQ(static_cast<HWND>(acts[0].lParam), a);
  EXPECT_EQ(LOWORD(acts[1].wParam), WA_ACTIVE);
  EXPECT_EQ(static_cast<HWND>(acts[1].lParam), b);
  // Focus between children of the active window.
  HWND c1 = Child(a, 1, 0, 0, 10, 10);
  HWND c2 = Child(a, 2, 20, 0, 10, 10);
  SetFocus(c1);
  rec().Clear();
  EXPECT_EQ(SetFocus(c2), c1);
  EXPECT_EQ(rec().Names({{c1, "c1"}, {c2, "c2"}}), (Names{"KILLFOCUS@c1", "SETFOCUS@c2"}));
  // Focus on a child of the inactive window activates that window first.
  HWND d = Child(b, 3, 0, 0, 10, 10);
  rec().Clear();
  SetFocus(d);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), d);
  auto names = rec().Names({{b, "b"}, {d, "d"}, {c2, "c2"}});
  EXPECT_EQ(names.back(), "SETFOCUS@d");
  // A disabled window gives up the focus.
  EnableWindow(d, FALSE);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(IsWindowEnabled(d));
  EXPECT_EQ(rec().Of(WM_ENABLE).back().wParam, static_cast<WPARAM>(FALSE));
  // Hiding the focus window hands the focus to its parent.
  SetFocus(c2);
  ShowWindow(c2, SW_HIDE);
  EXPECT_EQ(GetFocus(), a);
  // A window whose WM_ACTIVATE keeps the focus for none of its windows:
  // the focus does not stay behind in the window that lost activation.
  rec().On(b, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ACTIVATE) return 0;
    return std::nullopt;
  });
  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(UserTest, GeometryWithFramesAndMapping) {
  HWND f = CreateWindowEx(0, kClass, "Framed", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100,
                          50, 300, 200, 0, 0, 0, nullptr);
  made_.push_back(f);
  RECT wr, cr;
  GetWindowRect(f, &wr);
  GetClientRect(f, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.bottom, 250);
  int frame = GetSystemMetrics(SM_CXDLGFRAME);
  EXPECT_EQ(cr.right, 300 - 2 * frame);
  EXPECT_EQ(cr.bottom, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
  RECT adj{0, 0, cr.right, cr.bottom};
  AdjustWindowRectEx(&adj, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
  EXPECT_EQ(adj.right - adj.left, 300);
  EXPECT_EQ(adj.bottom - adj.top, 200);
  HWND c = Child(f, 7, 10, 20, 50, 50);
  POINT pt{0, 0};
  ClientToScreen(c, &pt);
  EXPECT_EQ(pt.x, 100 + frame + 10);
  EXPECT_EQ(pt.y, 50 + frame + GetSystemMetrics(SM_CYCAPTION) + 20);
  ScreenToClient(c, &pt);
  EXPECT_EQ(pt.x, 0);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(c, f, pts, 2);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[1].y, 25);
  // A frame change with a new style recomputes the client area.
  SetWindowLongPtr(f, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(f, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(f, &cr);
  EXPECT_EQ(cr.right, 300);
  EXPECT_EQ(cr.bottom, 200);
}

TEST_F(UserTest, HierarchyAndLookup) {
  HWND owner = Popup(0, 0, 100, 100, WS_VISIBLE, "owner");
  HWND owned = CreateWindowEx(0, kClass, "owned", WS_POPUP, 0, 0, 10, 10, owner, 0, 0, nullptr);
  made_.push_back(owned);
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  HWND c1 = Child(owner, 11, 0, 0, 10, 10);
  HWND c2 = Child(owner, 12, 0, 0, 10, 10);
  HWND g = Child(c1, 13, 0, 0, 5, 5);
  EXPECT_EQ(GetParent(c1), owner);
  EXPECT_EQ(GetDlgItem(owner, 12), c2);
  EXPECT_EQ(GetDlgItem(owner, 13), 0u);  // only direct children
  EXPECT_EQ(GetDlgCtrlID(c2), 12);
  // Children in creation order, the first at the top of the z-order.
  EXPECT_EQ(GetWindow(owner, GW_CHILD), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), 0u);
  std::vector<HWND> seen;
  EnumChildWindows(
      owner,
      [](HWND h, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{c1, g, c2}));
  EXPECT_TRUE(IsChild(owner, g));
  EXPECT_FALSE(IsChild(owner, owned));
  EXPECT_EQ(GetAncestor(g, GA_ROOT), owner);
  EXPECT_EQ(FindWindow(kClass, "owner"), owner);
  EXPECT_EQ(FindWindow("usertestwindow", "owned"), owned);  // class names ignore case
  EXPECT_EQ(FindWindow(nullptr, "nobody"), 0u);
  EXPECT_EQ(desk.Find(kClass, "owner"), owner);
  EXPECT_EQ(desk.Child(owner, 13), g);
  // Destroying the owner destroys what it owns.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(UserTest, LongsPropertiesTextAndMetrics) {
  WNDCLASSA wc;
  wc.lpfnWndProc = Recorder::Proc;
  wc.lpszClassName = "UserTestExtra";
  wc.cbWndExtra = DLGWINDOWEXTRA;
  static bool once = RegisterClass(&wc) != 0;
  EXPECT_TRUE(once);
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND h = Popup(0, 0, 10, 10, WS_VISIBLE, "title", "UserTestExtra");
  EXPECT_EQ(SetWindowLongPtr(h, DWLP_USER, 1234), 0);
  EXPECT_EQ(GetWindowLongPtr(h, DWLP_USER), 1234);
  EXPECT_EQ(GetWindowLongPtr(h, DLGWINDOWEXTRA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  SetWindowLongPtr(h, GWLP_USERDATA, -5);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), -5);
  EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
  EXPECT_TRUE(SetProp(h, "Key", 77));
  EXPECT_EQ(GetProp(h, "key"), 77u);
  EXPECT_EQ(RemoveProp(h, "KEY"), 77u);
  EXPECT_EQ(GetProp(h, "Key"), 0u);
  EXPECT_EQ(desk.Text(h), "title");
  SetWindowText(h, "new title");
  EXPECT_EQ(desk.Text(h), "new title");
  EXPECT_EQ(desk.Find("", "new title"), h);
  char small[4];
  EXPECT_EQ(GetWindowText(h, small, sizeof small), 3);
  EXPECT_STREQ(small, "new");
  char cls[64];
  GetClassName(h, cls, sizeof cls);
  EXPECT_STREQ(cls, "UserTestExtra");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  desk.SetWorkArea(RECT{0, 0, 1024, 728});
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 728);
  HDC dc = GetDC(h);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1024);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  ReleaseDC(h, dc);
}

TEST_F(UserTest, BadHandlesFail) {
  HWND gone = Popup(0, 0, 10, 10);
  DestroyWindow(gone);
  for (HWND h : {HWND{0}, gone, HWND{0x12345}}) {
    SCOPED_TRACE(h);
    RECT r;
    POINT p{};
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessage(h == 0 ? 0x777 : h, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(GetWindowRect(h, &r));
    EXPECT_FALSE(ClientToScreen(h, &p));
    EXPECT_FALSE(SetWindowPos(h, 0, 0, 0, 1, 1, 0));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_EQ(SetWindowRgn(h, 0, TRUE), 0);
    EXPECT_EQ(GetDC(h == 0 ? 0x777 : h), 0u);
    EXPECT_EQ(SetTimer(h == 0 ? 0x777 : h, 1, 100, nullptr), 0u);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), 0);
    EXPECT_EQ(SetFocus(h == 0 ? 0x777 : h), 0u);
  }
  EXPECT_FALSE(KillTimer(0x777, 1));
  MSG m;
  EXPECT_EQ(GetMessage(&m, gone, 0, 0), -1);
  EXPECT_EQ(DispatchMessage(nullptr), 0);
  m.hwnd = gone;
  m.message = WM_USER;
  EXPECT_EQ(DispatchMessage(&m), 0);
}

TEST_F(UserTest, WindowDestroyedInsideItsOwnHandler) {
  HWND p = Popup(0, 0, 100, 100);
  HWND c = Child(p, 1, 0, 0, 10, 10);
  rec().On(p, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));  // twice: a failure, nothing else
    // The handler goes on with its stack and its own handle.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
    return 42;
  });
  EXPECT_TRUE(PostMessage(p, WM_USER, 0, 0));
  desk.WaitIdle();
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_FALSE(PostMessage(p, WM_USER, 0, 0));
  // Sending: the answer of the handler that destroyed its window arrives.
  HWND q = Popup(0, 0, 10, 10);
  rec().On(q, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    DestroyWindow(h);
    return 7;
  });
  EXPECT_EQ(SendMessage(q, WM_USER, 0, 0), 7);
  // A WM_DESTROY handler that destroys its own window again.
  HWND r = Popup(0, 0, 10, 10);
  rec().On(r, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY) DestroyWindow(h);
    return std::nullopt;
  });
  EXPECT_TRUE(DestroyWindow(r));
  EXPECT_EQ(rec().Of(WM_NCDESTROY).size(), 3u + 1u);  // p, c, q, r
}

TEST_F(UserTest, CloseAndSystemCommands) {
  HWND h = Popup(0, 0, 50, 50);
  SendMessage(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  h = Popup(0, 0, 50, 50);
  PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  desk.WaitIdle();
  EXPECT_FALSE(IsWindow(h));
  auto closes = rec().Of(WM_CLOSE);
  EXPECT_EQ(closes.size(), 2u);
}

TEST_F(UserTest, TopmostAndZOrder) {
  HWND a = Popup(0, 0, 100, 100, WS_VISIBLE, "a");
  HWND t = CreateWindowEx(WS_EX_TOPMOST, kClass, "t", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0,
                          nullptr);
  made_.push_back(t);
  HWND b = Popup(0, 0, 100, 100, WS_VISIBLE, "b");
  // The topmost window stays above the newer one.
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{t, b, a}));
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{t, a, b}));
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{b, t, a}));
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{t, b, a}));
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), t);
  EXPECT_EQ(WindowFromPoint(POINT{70, 70}), b);
  EXPECT_EQ(WindowFromPoint(POINT{900, 700}), 0u);
}

TEST_F(UserTest, OwnedWindowsStayAboveTheirOwnerAndGoAndComeWithIt) {
  HWND owner = Popup(0, 0, 300, 300, WS_VISIBLE, "owner");
  HWND owned = CreateWindowEx(0, kClass, "owned", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, owner, 0,
                              0, nullptr);
  made_.push_back(owned);
  HWND second = CreateWindowEx(0, kClass, "second", WS_POPUP | WS_VISIBLE, 200, 200, 50, 50, owned,
                               0, 0, nullptr);
  made_.push_back(second);
  HWND other = Popup(100, 100, 300, 300, WS_VISIBLE, "other");
  // Activating the owner (a click, the program) brings what it owns along above it.
  desk.Click(POINT{10, 10});
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{second, owned, owner, other}));
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{second, owned, owner, other}));

  // A modal window of the owner, the one last active among what it owns.
  SetActiveWindow(second);
  EnableWindow(owner, FALSE);
  EXPECT_EQ(GetLastActivePopup(owner), second);
  rec().Clear();
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(owned));
  EXPECT_FALSE(IsWindowVisible(second));
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{other}));
  EXPECT_EQ(rec().Of(WM_SHOWWINDOW).size(), 2u);
  EXPECT_EQ(rec().Of(WM_SHOWWINDOW)[0].lParam, SW_PARENTCLOSING);
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(owned));
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_EQ(rec().Of(WM_SHOWWINDOW).back().lParam, SW_PARENTOPENING);
  EXPECT_EQ(desk.TopLevels(), (std::vector<HWND>{second, owned, owner, other}));
  EXPECT_EQ(GetActiveWindow(), second);  // the owner is still under its modal window
  EnableWindow(owner, TRUE);
}

TEST_F(UserTest, DisablingAWindowEndsTheCaptureOfItsChildren) {
  HWND top = Popup(0, 0, 300, 300, WS_VISIBLE, "top");
  HWND button = Child(top, 1, 10, 10, 50, 20);
  SetCapture(button);
  rec().Clear();
  // A modal box disables the window while one of its buttons is pressed.
  EnableWindow(top, FALSE);
  EXPECT_EQ(GetCapture(), 0u);
  ASSERT_EQ(rec().Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(rec().Of(WM_CAPTURECHANGED)[0].hwnd, button);
  // The mouse goes where it points again: here a window beside it.
  HWND box = Popup(400, 0, 100, 100, WS_VISIBLE, "box");
  int boxClicks = 0;
  rec().On(box, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) ++boxClicks;
    return std::nullopt;
  });
  desk.Click(POINT{450, 50});
  EXPECT_EQ(boxClicks, 1);
  EnableWindow(top, TRUE);
}

TEST_F(UserTest, DestroyingAnOwnerEndsWhatItOwnsOnOtherThreads) {
  HWND owner = Popup(0, 0, 300, 300, WS_VISIBLE, "owner");
  UiThread ui;
  HWND owned = 0;
  ui.Run([&] {
    owned = CreateWindowEx(0, kClass, "owned", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, owner, 0, 0,
                           nullptr);
  });
  ASSERT_NE(owned, 0u);
  rec().Clear();
  DestroyWindow(owner);
  desk.WaitIdle();
  EXPECT_FALSE(IsWindow(owned));
  const auto destroyed = rec().Of(WM_DESTROY);
  EXPECT_TRUE(std::any_of(destroyed.begin(), destroyed.end(),
                          [&](const Entry& e) { return e.hwnd == owned; }));
}

}  // namespace
}  // namespace usertest
