// The X11 presenter against a private Xvfb server: what the server shows is
// read back and compared with the windows' own surfaces; the user and the
// window manager are played through XTEST and client messages.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "openbox_session.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/gdi.h"
#include "w32/msgbox.h"
#include "w32/present.h"
#include "w32/session_end.h"
#include "w32/surface.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"
#include "w32/user.h"
#include "x_probe.h"
#include "xvfb_server.h"

using namespace w32;
using present::X11Presenter;

namespace {

// X key symbols used here (from X11/keysym.h, kept out of this file).
constexpr unsigned long kXkA = 0x61, kXkB = 0x62, kXk1 = 0x31, kXkReturn = 0xff0d, kXkEacute = 0xe9,
                        kXkF4 = 0xffc1;

// The main window's kind: a captionless popup asking for a task-list entry.
constexpr DWORD kMainExStyle = WS_EX_APPWINDOW | WS_EX_TOOLWINDOW;

// ---- the windows: a panel with a skin bitmap and two controls ----

struct ControlLog {
  int clicks = 0;
  int wheel = 0;
  std::string chars;
  std::vector<int> keys;
};
std::map<HWND, ControlLog> g_log;
int g_closes = 0;
HBITMAP g_skin = 0;

constexpr int kPanelW = 320, kPanelH = 240;
constexpr int kPanelX = 40, kPanelY = 30;

// A skin made here: a diagonal gradient with a grid, no pixel black.
HBITMAP MakeSkin() {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP bmp = CreateCompatibleBitmap(mem, kPanelW, kPanelH);
  DeleteDC(mem);
  auto surface = gdi::GetBitmapSurface(bmp);
  std::lock_guard lock(surface->mutex());
  for (int y = 0; y < kPanelH; ++y) {
    for (int x = 0; x < kPanelW; ++x) {
      const bool grid = x % 16 == 0 || y % 16 == 0;
      const std::uint32_t r = 40 + (x * 200) / kPanelW, g = 40 + (y * 200) / kPanelH,
                          b = grid ? 230 : 90 + ((x + y) % 50);
      surface->SetPixel(x, y, (r << 16) | (g << 8) | b);
    }
  }
  return bmp;
}

LRESULT PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, g_skin);
      BitBlt(dc, 0, 0, kPanelW, kPanelH, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 200));
      TextOutA(dc, 12, 10, "Camera 1", 8);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      ++g_closes;
      break;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
      SetBkMode(dc, TRANSPARENT);
      TextOutA(dc, 6, 4, "Button", 6);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      ++g_log[hwnd].clicks;
      SetFocus(hwnd);
      return 0;
    case WM_KEYDOWN:
      g_log[hwnd].keys.push_back(static_cast<int>(wp));
      return 0;
    case WM_MOUSEWHEEL:
      g_log[hwnd].wheel += static_cast<short>(HIWORD(wp));
      return 0;
    case WM_CHAR:
      g_log[hwnd].chars += static_cast<char>(wp);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc;
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = "X11TestPanel";
  RegisterClass(&wc);
  wc.lpfnWndProc = ControlProc;
  wc.lpszClassName = "X11TestControl";
  RegisterClass(&wc);
  g_skin = MakeSkin();
}

struct Panel {
  HWND top = 0, left = 0, right = 0;
};

Panel MakePanel(const char* caption = "Panel", DWORD style = WS_POPUP, DWORD exStyle = 0,
                HWND owner = 0) {
  RegisterClasses();
  Panel p;
  p.top = CreateWindowEx(exStyle, "X11TestPanel", caption, style, kPanelX, kPanelY, kPanelW,
                         kPanelH, owner, 0, 0, nullptr);
  p.left = CreateWindowEx(0, "X11TestControl", "A", WS_CHILD | WS_VISIBLE, 20, 160, 120, 50, p.top,
                          101, 0, nullptr);
  p.right = CreateWindowEx(0, "X11TestControl", "B", WS_CHILD | WS_VISIBLE, 180, 160, 120, 50,
                           p.top, 102, 0, nullptr);
  SetWindowLongPtr(p.left, GWLP_USERDATA, RGB(200, 60, 60));
  SetWindowLongPtr(p.right, GWLP_USERDATA, RGB(60, 160, 80));
  return p;
}

// ---- a skinned dialog of the dialog manager ----

constexpr int kBannerId = 100, kRecordId = 101, kNameId = 102;
std::vector<int> g_commands;

INT_PTR SkinnedDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dlg, kBannerId, STM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(g_skin));
      return TRUE;
    case WM_COMMAND:
      g_commands.push_back(LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

// 170 x 140 dialog units: 340 x 280 pixels; the banner is the skin's size.
HWND MakeSkinnedDialog(HWND owner = 0) {
  RegisterClasses();
  InitCommonControls();
  DialogTemplate t;
  t.caption = "Skinned";
  t.style = WS_POPUP | DS_SETFONT;
  t.x = 20;
  t.y = 15;
  t.cx = 170;
  t.cy = 140;
  t.items.push_back({WC_BUTTON,
                     kRecordId,
                     "Record",
                     10,
                     124,
                     60,
                     12,
                     WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                     0,
                     {}});
  t.items.push_back(
      {WC_EDIT, kNameId, "", 80, 124, 80, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, {}});
  t.items.push_back(
      {WC_STATIC, kBannerId, "", 5, 0, kPanelW / 2, kPanelH / 2, WS_VISIBLE | SS_BITMAP, 0, {}});
  return CreateDialogIndirectParam(0, &t, owner, SkinnedDialogProc, 0);
}

// Pumps this thread's queue until every queue is idle twice in a row.
bool WaitIdle(int realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  int quiet = 0;
  for (;;) {
    const int n = testkit::PumpMessages();
    if (n == 0 && user::OwnQueueIdle() && user::OtherQueuesIdle()) {
      if (++quiet >= 2) return true;
    } else {
      quiet = 0;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    if (n == 0) user::WaitQueueChange(1);
  }
}

template <class Pred>
bool PumpUntil(Pred pred, int realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (testkit::PumpMessages() == 0) user::WaitQueueChange(2);
  }
  return true;
}

std::shared_ptr<gdi::Surface> SurfaceOf(HWND hwnd) {
  for (const auto& t : user::GetTopLevels()) {
    if (t.hwnd == hwnd) return t.surface;
  }
  return nullptr;
}

// Counts the pixels that differ between the server's image and the surface.
int Mismatches(const std::vector<std::uint32_t>& shown, const gdi::Surface& surface, int w, int h) {
  if (shown.size() != static_cast<size_t>(w) * h) return -1;
  std::lock_guard lock(surface.mutex());
  int bad = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (shown[static_cast<size_t>(y) * w + x] != (surface.Pixel(x, y) & 0xFFFFFF)) ++bad;
    }
  }
  return bad;
}

// A rectangle as four numbers, for comparisons that print.
std::vector<long> Box(long l, long t, long r, long b) { return {l, t, r, b}; }
std::vector<long> Box(const RECT& rc) { return Box(rc.left, rc.top, rc.right, rc.bottom); }

// ---- fixtures ----

// NVR_TEST_WM=openbox runs the tests on a desktop with a window manager.
bool UnderWindowManager() {
  const char* wm = std::getenv("NVR_TEST_WM");
  return wm && std::string(wm) == "openbox";
}

class X11PresenterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer();
    if (UnderWindowManager() && server_->Running()) {
      if (!OpenboxSession::Installed()) {
        // CTest counts this exit code as a skipped run.
        std::printf("openbox is not installed: the run under a window manager is skipped\n");
        std::exit(77);
      }
      wm_ = new OpenboxSession(server_->Display());
    }
  }
  static void TearDownTestSuite() {
    delete wm_;
    wm_ = nullptr;
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override { Start(*server_); }
  void Start(XvfbServer& server) {
    ASSERT_TRUE(server.Running()) << server.Error();
    if (wm_) {
      ASSERT_TRUE(wm_->Running()) << wm_->Error();
    }
    g_log.clear();
    g_closes = 0;
    X11Presenter::Options options;
    options.display = server.Display();
    std::string why;
    presenter_ = X11Presenter::Connect(options, &why);
    ASSERT_TRUE(presenter_) << why;
    presenter_->Install();
    probe_ = std::make_unique<XProbe>(server.Display());
    ASSERT_TRUE(probe_->Open());
  }
  void TearDown() override {
    for (HWND h : user_windows_) {
      if (IsWindow(h)) DestroyWindow(h);
    }
    WaitIdle();
    presenter_.reset();
    probe_.reset();
    clock::UseReal();
  }

  Panel Show(const char* caption = "Panel") {
    Panel p = MakePanel(caption);
    user_windows_.push_back(p.top);
    ShowWindow(p.top, SW_SHOW);
    Settle();
    return p;
  }
  void Settle() {
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(presenter_->Flush());
  }
  void ExpectShownAsSurface(HWND hwnd) {
    const unsigned long xid = presenter_->NativeWindow(hwnd);
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(probe_->Viewable(xid));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    auto surface = SurfaceOf(hwnd);
    ASSERT_TRUE(surface);
    // A window manager restacks the frames when it gets to our requests:
    // under one, the screen is looked at until it shows the window.
    int window = 0, screen = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(wm_ ? 10 : 0);
    do {
      window = Mismatches(probe_->WindowPixels(xid, w, h), *surface, w, h);
      // Where the window system put it, on the screen itself.
      screen = Mismatches(probe_->ScreenPixels(rc.left, rc.top, w, h), *surface, w, h);
      if (window == 0 && screen == 0) break;
      testkit::PumpMessages();
      user::WaitQueueChange(5);
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(screen, 0);
  }

  static XvfbServer* server_;
  static OpenboxSession* wm_;
  std::unique_ptr<X11Presenter> presenter_;
  std::unique_ptr<XProbe> probe_;
  std::vector<HWND> user_windows_;
};
XvfbServer* X11PresenterTest::server_ = nullptr;
OpenboxSession* X11PresenterTest::wm_ = nullptr;

TEST_F(X11PresenterTest, PanelWithSkinAndControlsIsShownPixelForPixel) {
  EXPECT_TRUE(presenter_->SharedMemory());
  EXPECT_TRUE(presenter_->Shapes());
  EXPECT_EQ(presenter_->Screen().width, 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  Panel p = Show();
  ExpectShownAsSurface(p.top);

  // A later change reaches the server as damage of the changed part only.
  SetWindowLongPtr(p.right, GWLP_USERDATA, RGB(30, 30, 220));
  InvalidateRect(p.right, nullptr, TRUE);
  Settle();
  ExpectShownAsSurface(p.top);

  // Moved and resized by the window system.
  SetWindowPos(p.top, 0, 300, 200, 280, 220, SWP_NOZORDER);
  Settle();
  int x, y, w, h;
  ASSERT_TRUE(probe_->Geometry(presenter_->NativeWindow(p.top), &x, &y, &w, &h));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(w, 280);
  EXPECT_EQ(h, 220);
  ExpectShownAsSurface(p.top);
}

TEST_F(X11PresenterTest, SkinnedDialogIsShownPixelForPixelAndTakesInput) {
  g_commands.clear();
  HWND dlg = MakeSkinnedDialog();
  ASSERT_NE(dlg, 0u);
  user_windows_.push_back(dlg);
  ShowWindow(dlg, SW_SHOW);
  Settle();
  ExpectShownAsSurface(dlg);
  RECT banner;
  GetWindowRect(GetDlgItem(dlg, kBannerId), &banner);
  EXPECT_EQ(banner.right - banner.left, kPanelW);  // the skin, as big as it is

  // A click on the button (which captures the pointer while pressed).
  RECT rc;
  GetWindowRect(GetDlgItem(dlg, kRecordId), &rc);
  probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return !g_commands.empty(); }));
  EXPECT_EQ(g_commands, std::vector<int>{kRecordId});
  Settle();
  ExpectShownAsSurface(dlg);  // the button is drawn released again

  // Typing into the edit after clicking it.
  GetWindowRect(GetDlgItem(dlg, kNameId), &rc);
  probe_->Click(rc.left + 4, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == GetDlgItem(dlg, kNameId); }));
  probe_->Key(kXkA);
  probe_->Key(kXkB, /*shift=*/true);
  probe_->Key(kXk1);
  ASSERT_TRUE(PumpUntil([&] {
    char text[32] = {};
    GetDlgItemText(dlg, kNameId, text, sizeof text);
    return std::string(text) == "aB1";
  }));
}

TEST_F(X11PresenterTest, StackingFollowsTheWindowSystem) {
  Panel a = Show("A");
  Panel b = MakePanel("B");
  user_windows_.push_back(b.top);
  SetWindowPos(b.top, 0, kPanelX + 100, kPanelY + 80, kPanelW, kPanelH,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  SetWindowLongPtr(b.left, GWLP_USERDATA, RGB(250, 200, 0));
  Settle();
  ExpectShownAsSurface(b.top);  // the newest is on top, over A
  BringWindowToTop(a.top);
  Settle();
  ExpectShownAsSurface(a.top);
  SetWindowPos(b.top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Settle();
  ExpectShownAsSurface(b.top);
  BringWindowToTop(a.top);  // stays below the topmost one
  Settle();
  ExpectShownAsSurface(b.top);
}

TEST_F(X11PresenterTest, ShapedWindowLeavesItsCornersToTheScreenBelow) {
  Panel p = MakePanel();
  user_windows_.push_back(p.top);
  SetWindowRgn(p.top, CreateRoundRectRgn(0, 0, kPanelW + 1, kPanelH + 1, 80, 80), TRUE);
  ShowWindow(p.top, SW_SHOW);
  Settle();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  EXPECT_GT(probe_->ShapeRectangles(xid), 10);
  const auto screen = probe_->ScreenPixels(kPanelX, kPanelY, kPanelW, kPanelH);
  auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * kPanelW + x]; };
  // Xvfb's root is black (-br); the skin has no black pixel.
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(kPanelW - 1, 0), 0u);
  EXPECT_EQ(at(0, kPanelH - 1), 0u);
  EXPECT_EQ(at(kPanelW - 1, kPanelH - 1), 0u);
  auto surface = SurfaceOf(p.top);
  std::lock_guard lock(surface->mutex());
  EXPECT_EQ(at(kPanelW / 2, kPanelH / 2), surface->Pixel(kPanelW / 2, kPanelH / 2) & 0xFFFFFF);
  EXPECT_EQ(at(40, 2), surface->Pixel(40, 2) & 0xFFFFFF);
}

TEST_F(X11PresenterTest, KeysAndClicksFromTheServerReachTheRightControl) {
  Panel p = Show();
  RECT rc;
  GetWindowRect(p.right, &rc);
  probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].clicks == 1 && GetFocus() == p.right; }));
  EXPECT_EQ(g_log[p.left].clicks, 0);

  probe_->Key(kXkA);
  probe_->Key(kXkB, /*shift=*/true);
  probe_->Key(kXk1, /*shift=*/true);
  probe_->Key(kXkReturn);
  probe_->Key(kXkEacute);  // no key of the US layout: comes as a character only
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].chars.size() >= 5; }))
      << g_log[p.right].chars << " keys " << testing::PrintToString(g_log[p.right].keys);
  EXPECT_EQ(g_log[p.right].chars, std::string("aB!\r\xE9"));
  const std::vector<int> keys = g_log[p.right].keys;
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 'A'), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 'B'), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), VK_SHIFT), 2);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), VK_RETURN), 1);
  EXPECT_TRUE(g_log[p.left].chars.empty());
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);

  // The wheel turns towards the user (button 5): one notch down.
  probe_->Button(5, true);
  probe_->Button(5, false);
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].wheel != 0; }));
  EXPECT_EQ(g_log[p.right].wheel, -WHEEL_DELTA);
}

// Every printable key of the server's layout, pressed as a user presses it
// (Shift where its symbol needs it), types its character into an edit once.
TEST_F(X11PresenterTest, EveryPrintableKeyTypesItsCharacterOnceIntoAnEdit) {
  Panel p = Show();
  InitCommonControls();
  HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10,
                             100, kPanelW - 20, 24, p.top, 77, 0, nullptr);
  ASSERT_NE(edit, 0u);
  Settle();
  RECT rc;
  GetWindowRect(edit, &rc);
  probe_->Click(rc.left + 4, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
  std::string expected;
  for (unsigned long c = 0x20; c <= 0x7E; ++c) {
    probe_->Type(c);
    expected += static_cast<char>(c);
  }
  char text[256] = {};
  const bool typed = PumpUntil([&] {
    GetWindowText(edit, text, sizeof text);
    return std::string(text).size() >= expected.size();
  });
  EXPECT_TRUE(typed) << text;
  EXPECT_TRUE(WaitIdle());
  GetWindowText(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), expected);
}

TEST_F(X11PresenterTest, CaptureKeepsThePointerWhenItLeavesTheWindow) {
  Panel p = Show();
  SetCapture(p.right);
  Settle();
  probe_->Click(900, 700);  // far outside the panel
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].clicks == 1; }));
  ReleaseCapture();
  Settle();
  probe_->Click(900, 700);
  Settle();
  EXPECT_EQ(g_log[p.right].clicks, 1);  // the root window's now
  RECT rc;
  GetWindowRect(p.left, &rc);
  probe_->Click(rc.left + 5, rc.top + 5);
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.left].clicks == 1; }));
}

TEST_F(X11PresenterTest, CloseRequestReachesWmCloseUnlessTheWindowIsDisabled) {
  Panel p = Show();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  EnableWindow(p.top, FALSE);
  probe_->SendDeleteWindow(xid);
  Settle();
  EXPECT_EQ(g_closes, 0);
  EnableWindow(p.top, TRUE);
  probe_->SendDeleteWindow(xid);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(p.top); }));
  EXPECT_EQ(g_closes, 1);
  Settle();
  EXPECT_EQ(presenter_->NativeWindow(p.top), 0u);
  // The window manager may still speak of the window that is gone.
  probe_->SendDeleteWindow(xid);
  Settle();
  EXPECT_EQ(g_closes, 1);
}

TEST_F(X11PresenterTest, WindowDestroyedFromOutsideIsClosedEvenWhileDisabled) {
  // The window's X window destroyed by another client: it can never be
  // shown again, so it is closed, also under a modal dialog.
  Panel p = Show();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  EnableWindow(p.top, FALSE);
  probe_->DestroyWindow(xid);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(p.top); }));
  EXPECT_EQ(g_closes, 1);
}

TEST_F(X11PresenterTest, WindowManagerMovesAndResizesAreFollowed) {
  Panel p = Show();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  probe_->Move(xid, 200, 150);
  ASSERT_TRUE(PumpUntil([&] {
    RECT rc;
    GetWindowRect(p.top, &rc);
    return rc.left == 200 && rc.top == 150;
  }));
  RECT rc;
  GetWindowRect(p.top, &rc);
  EXPECT_EQ(rc.right - rc.left, kPanelW);
  Settle();
  ExpectShownAsSurface(p.top);
  // Clicks find the controls at the window's new place.
  GetWindowRect(p.right, &rc);
  probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].clicks == 1; }));
  EXPECT_EQ(g_log[p.left].clicks, 0);

  probe_->MoveResize(xid, 100, 80, 400, 300);
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(p.top, &rc);
    return rc.left == 100 && rc.top == 80 && rc.right == 500 && rc.bottom == 380;
  }));
  Settle();
  ExpectShownAsSurface(p.top);

  // A popup that bypasses the manager, moved by another client.
  HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, "X11TestControl", "tip",
                            WS_POPUP | WS_VISIBLE, 600, 500, 120, 40, p.top, 0, 0, nullptr);
  user_windows_.push_back(tip);
  Settle();
  const unsigned long tipXid = presenter_->NativeWindow(tip);
  ASSERT_TRUE(probe_->OverrideRedirect(tipXid));
  probe_->Move(tipXid, 700, 600);
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(tip, &rc);
    return rc.left == 700 && rc.top == 600;
  }));
  probe_->Click(760, 620);
  ASSERT_TRUE(PumpUntil([&] { return g_log[tip].clicks == 1; }));
}

TEST_F(X11PresenterTest, WindowResizedAsItAppearsKeepsTheWindowSystemsGeometry) {
  // A window shown and at once moved and resized (as the settings sheet
  // lays itself out beside the main window): the window manager may place
  // it from the first geometry while it maps it; the last one holds.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    Panel p = MakePanel("Sheet");
    user_windows_.push_back(p.top);
    SetWindowPos(p.top, 0, 300, 250, 250, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(WaitIdle());  // the presenter maps it at this geometry
    const int x = 380 + 20 * i, y = 120 + 10 * i;
    SetWindowPos(p.top, 0, x, y, 360, 300, SWP_NOZORDER);
    Settle();
    const unsigned long xid = presenter_->NativeWindow(p.top);
    int gx = 0, gy = 0, gw = 0, gh = 0;
    ASSERT_TRUE(probe_->Geometry(xid, &gx, &gy, &gw, &gh));
    EXPECT_EQ(Box(gx, gy, gx + gw, gy + gh), Box(x, y, x + 360, y + 300));
    RECT rc;
    GetWindowRect(p.top, &rc);
    EXPECT_EQ(Box(rc), Box(x, y, x + 360, y + 300));
    ExpectShownAsSurface(p.top);
    GetWindowRect(p.right, &rc);
    probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].clicks == 1; }));
    DestroyWindow(p.top);
  }
}

TEST_F(X11PresenterTest, ToolWindowsAreManagedAndOnlyPopupsThatNeverTakeTheKeyboardBypass) {
  Panel main = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(main.top);
  ShowWindow(main.top, SW_SHOW);
  Panel tool = MakePanel("Tool", WS_POPUP, WS_EX_TOOLWINDOW, main.top);
  user_windows_.push_back(tool.top);
  SetWindowPos(tool.top, 0, 500, 300, kPanelW, kPanelH, SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  const unsigned long mainXid = presenter_->NativeWindow(main.top);
  const unsigned long toolXid = presenter_->NativeWindow(tool.top);
  EXPECT_FALSE(probe_->OverrideRedirect(mainXid));
  EXPECT_EQ(probe_->AtomNames(mainXid, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
  const auto mainStates = probe_->AtomNames(mainXid, "_NET_WM_STATE");
  EXPECT_EQ(std::count(mainStates.begin(), mainStates.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 0);
  EXPECT_EQ(probe_->TransientFor(mainXid), 0u);
  // An owned tool window: managed, transient for its owner, out of the task
  // list (and, a normal window, out of the manager's window cycling).
  EXPECT_FALSE(probe_->OverrideRedirect(toolXid));
  EXPECT_EQ(probe_->TransientFor(toolXid), mainXid);
  EXPECT_EQ(probe_->AtomNames(toolXid, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
  const auto toolStates = probe_->AtomNames(toolXid, "_NET_WM_STATE");
  EXPECT_EQ(std::count(toolStates.begin(), toolStates.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 1);
  ExpectShownAsSurface(tool.top);
}

// A window shown before its owner, as the main window's sensor toolbar is
// made and shown while the main window is still hidden: once the owner
// appears it stands above it, also after a click raises the owner. Owned
// windows have no entries of their own in the task list or the pager.
// Minimised with a box pending and brought back from the task list, the
// owner comes back with its windows above it and the box active again.
TEST_F(X11PresenterTest, OwnedWindowsStayAboveTheirOwnerWhateverTheOrderOfMapping) {
  Panel main = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(main.top);
  Panel bar = MakePanel("Bar", WS_POPUP, 0, main.top);
  user_windows_.push_back(bar.top);
  SetWindowPos(bar.top, 0, kPanelX + 100, kPanelY + 60, 60, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  SetWindowPos(main.top, 0, kPanelX, kPanelY, kPanelW * 2, kPanelH * 2,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  const unsigned long mainXid = presenter_->NativeWindow(main.top);
  const unsigned long barXid = presenter_->NativeWindow(bar.top);
  auto above = [&](unsigned long upper, unsigned long lower) {
    return probe_->StackIndex(upper) > probe_->StackIndex(lower);
  };
  ASSERT_TRUE(PumpUntil([&] { return above(barXid, mainXid); }))
      << "bar " << probe_->StackIndex(barXid) << " main " << probe_->StackIndex(mainXid);
  ExpectShownAsSurface(bar.top);
  probe_->Click(kPanelX + 20, kPanelY + 20);  // the owner, beside its own window
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == mainXid; }));
  Settle();
  ASSERT_TRUE(PumpUntil([&] { return above(barXid, mainXid); }));
  ExpectShownAsSurface(bar.top);
  auto skips = [&](unsigned long xid) {
    const auto states = probe_->AtomNames(xid, "_NET_WM_STATE");
    return std::count(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR") +
           std::count(states.begin(), states.end(), "_NET_WM_STATE_SKIP_PAGER");
  };
  EXPECT_EQ(skips(barXid), 2);
  EXPECT_EQ(skips(mainXid), 0);
  // A normal window for the manager: no dialog that window cycling offers.
  EXPECT_EQ(probe_->AtomNames(barXid, "_NET_WM_WINDOW_TYPE"),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});

  // A box of the owner, pending while it is minimised and brought back.
  EnableWindow(main.top, FALSE);
  Panel box = MakePanel("Box", WS_POPUP, 0, main.top);
  user_windows_.push_back(box.top);
  SetWindowPos(box.top, 0, kPanelX + 200, kPanelY + 150, kPanelW, kPanelH,
               SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  const unsigned long boxXid = presenter_->NativeWindow(box.top);
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == boxXid; }));
  EXPECT_EQ(skips(boxXid), 2);
  if (wm_) {
    probe_->IconifyFromTaskList(mainXid);
  } else {
    ShowWindow(main.top, SW_MINIMIZE);
  }
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(main.top) && !probe_->Viewable(mainXid); }));
  Settle();
  EXPECT_FALSE(probe_->Viewable(boxXid));
  EXPECT_FALSE(probe_->Viewable(barXid));
  if (wm_) {
    probe_->ActivateFromTaskList(mainXid);
  } else {
    probe_->Map(mainXid);
  }
  ASSERT_TRUE(PumpUntil([&] { return !IsIconic(main.top) && probe_->Viewable(boxXid); }));
  Settle();
  ASSERT_TRUE(PumpUntil([&] {
    return GetActiveWindow() == box.top && probe_->FocusedClient() == boxXid &&
           above(boxXid, mainXid) && above(barXid, mainXid);
  })) << "active "
      << GetActiveWindow() << " box " << box.top << " main " << main.top << " bar " << bar.top
      << " focused " << probe_->FocusedClient() << " box " << boxXid << " main " << mainXid
      << " bar " << barXid;
  ExpectShownAsSurface(box.top);
  EXPECT_EQ(GetAncestor(GetFocus(), GA_ROOT), box.top);
  EnableWindow(main.top, TRUE);
}

TEST_F(X11PresenterTest, TheActiveWindowHasTheKeyboard) {
  Panel a = MakePanel("A", WS_POPUP, kMainExStyle);
  user_windows_.push_back(a.top);
  ShowWindow(a.top, SW_SHOW);
  Panel b = MakePanel("B", WS_POPUP, kMainExStyle);
  user_windows_.push_back(b.top);
  SetWindowPos(b.top, 0, 500, 300, kPanelW, kPanelH, SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  const unsigned long aXid = presenter_->NativeWindow(a.top),
                      bXid = presenter_->NativeWindow(b.top);
  // Activated by the window system: the display gives it the keyboard.
  SetFocus(b.left);
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == bXid; }));
  probe_->Key(kXkA);
  ASSERT_TRUE(PumpUntil([&] { return g_log[b.left].chars == "a"; }));
  // Activated by a click.
  RECT rc;
  GetWindowRect(a.right, &rc);
  probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] {
    return GetActiveWindow() == a.top && GetFocus() == a.right && probe_->FocusedClient() == aXid;
  }));
  probe_->Key(kXkB);
  ASSERT_TRUE(PumpUntil([&] { return g_log[a.right].chars == "b"; }));

  // Under a modal window: a click on its disabled owner leaves the keyboard
  // with the modal window.
  Panel modal = MakePanel("Modal", WS_POPUP, 0, a.top);
  user_windows_.push_back(modal.top);
  EnableWindow(a.top, FALSE);
  SetWindowPos(modal.top, 0, 200, 100, kPanelW, kPanelH, SWP_NOZORDER | SWP_SHOWWINDOW);
  SetFocus(modal.left);
  Settle();
  const unsigned long modalXid = presenter_->NativeWindow(modal.top);
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == modalXid; }));
  probe_->Click(kPanelX + 10, kPanelY + 10);  // the owner's corner, outside the modal window
  Settle();
  ASSERT_TRUE(PumpUntil(
      [&] { return GetActiveWindow() == modal.top && probe_->FocusedClient() == modalXid; }));
  probe_->Key(kXk1);
  ASSERT_TRUE(PumpUntil([&] { return g_log[modal.left].chars == "1"; }))
      << "focus " << GetFocus() << " modal.left " << modal.left << " active " << GetActiveWindow()
      << " modal " << modal.top << " chars a.left '" << g_log[a.left].chars << "' a.right '"
      << g_log[a.right].chars << "' modal.right '" << g_log[modal.right].chars << "'";
  EXPECT_TRUE(g_log[a.right].chars == "b");
  ExpectShownAsSurface(modal.top);
  EnableWindow(a.top, TRUE);
}

TEST_F(X11PresenterTest, AltF4ClosesTheActiveWindow) {
  Panel p = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(p.top);
  ShowWindow(p.top, SW_SHOW);
  Settle();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == xid; }));
  probe_->AltKey(kXkF4);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(p.top); }));
  EXPECT_EQ(g_closes, 1);
}

TEST_F(X11PresenterTest, FullScreenCoversTheWorkArea) {
  Panel p = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(p.top);
  SetWindowRgn(p.top, CreateRoundRectRgn(0, 0, kPanelW + 1, kPanelH + 1, 20, 20), TRUE);
  ShowWindow(p.top, SW_SHOW);
  Settle();
  // As the main window does: a rectangular region of the work area, the
  // window over the whole of it on top.
  RECT area;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowRgn(p.top, CreateRectRgn(0, 0, area.right - area.left, area.bottom - area.top), TRUE);
  SetWindowPos(p.top, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               0);
  Settle();
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(probe_->Geometry(presenter_->NativeWindow(p.top), &x, &y, &w, &h));
  EXPECT_EQ(Box(x, y, x + w, y + h), Box(area));
  ExpectShownAsSurface(p.top);
  // And back.
  SetWindowRgn(p.top, CreateRoundRectRgn(0, 0, kPanelW + 1, kPanelH + 1, 20, 20), TRUE);
  SetWindowPos(p.top, HWND_TOP, kPanelX, kPanelY, kPanelW, kPanelH, 0);
  Settle();
  ASSERT_TRUE(probe_->Geometry(presenter_->NativeWindow(p.top), &x, &y, &w, &h));
  EXPECT_EQ(Box(x, y, x + w, y + h), Box(kPanelX, kPanelY, kPanelX + kPanelW, kPanelY + kPanelH));
  EXPECT_EQ(probe_->ScreenPixels(1000, 700, 1, 1)[0], 0u);  // the root shows again
}

TEST_F(X11PresenterTest, MinimisedWindowComesBackRepaintedAndTakingInput) {
  Panel p = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(p.top);
  ShowWindow(p.top, SW_SHOW);
  Settle();
  const unsigned long xid = presenter_->NativeWindow(p.top);
  ShowWindow(p.top, SW_MINIMIZE);
  Settle();
  EXPECT_FALSE(probe_->Viewable(xid));
  if (wm_) {
    EXPECT_EQ(probe_->WmState(xid), 3);  // iconic: the task list still offers it
  }
  // Brought back as a user does: the task list asks the manager, or (without
  // one) the window is mapped again.
  if (wm_) {
    probe_->ActivateFromTaskList(xid);
  } else {
    probe_->Map(xid);
  }
  ASSERT_TRUE(PumpUntil([&] { return !IsIconic(p.top) && probe_->Viewable(xid); }));
  Settle();
  ExpectShownAsSurface(p.top);
  {
    // The surface itself is painted again: the skin, not what was left.
    auto surface = SurfaceOf(p.top);
    auto skin = gdi::GetBitmapSurface(g_skin);
    std::lock_guard lock(surface->mutex());
    std::lock_guard skinLock(skin->mutex());
    EXPECT_EQ(surface->Pixel(5, kPanelH - 5) & 0xFFFFFF, skin->Pixel(5, kPanelH - 5) & 0xFFFFFF);
  }
  RECT rc;
  GetWindowRect(p.right, &rc);
  probe_->Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return g_log[p.right].clicks == 1; }));
}

TEST_F(X11PresenterTest, MessageBoxStandsCentredAboveItsOwnerAndBlocksIt) {
  dialogs::UseDialogMessageBoxes();
  Panel main = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(main.top);
  SetWindowPos(main.top, 0, 100, 100, kPanelW * 2, kPanelH * 2, SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  // A worker's box owned by the main window.
  testkit::UiThread worker([&] {
    return static_cast<INT_PTR>(
        MessageBox(main.top, "Download process is finished", "Client", MB_OK));
  });
  HWND box = 0;
  ASSERT_TRUE(PumpUntil([&] {
    box = FindWindow("#32770", "Client");
    return box != 0 && IsWindowVisible(box);
  }));
  Settle();
  const unsigned long mainXid = presenter_->NativeWindow(main.top);
  const unsigned long boxXid = presenter_->NativeWindow(box);
  EXPECT_EQ(probe_->TransientFor(boxXid), mainXid);
  RECT m, b;
  GetWindowRect(main.top, &m);
  GetWindowRect(box, &b);
  EXPECT_NEAR((b.left + b.right) / 2, (m.left + m.right) / 2, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, (m.top + m.bottom) / 2, 1);
  EXPECT_FALSE(IsWindowEnabled(main.top));
  ExpectShownAsSurface(box);
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == boxXid; }));
  // A click on the owner does nothing there; the box stays above it.
  probe_->Click(m.left + 30, m.top + 200);
  Settle();
  EXPECT_EQ(g_log[main.left].clicks, 0);
  ExpectShownAsSurface(box);
  if (wm_) {
    // Under a manager the click focuses the owner, and the box is asked for
    // again. The test goes on once the manager has done all that: a request
    // of ours still on its way would take the keyboard from the program
    // activated next.
    ASSERT_TRUE(probe_->SyncWithManager());
    ASSERT_TRUE(
        PumpUntil([&] { return GetActiveWindow() == box && probe_->FocusedClient() == boxXid; }));
    Settle();
    ASSERT_TRUE(probe_->SyncWithManager());
    // Another program's window takes the keyboard, and the user comes back
    // through the task list to the owner: the box has the keyboard again.
    const unsigned long program = probe_->ShowPlainWindow(700, 500, 200, 150);
    probe_->ActivateFromTaskList(program);
    ASSERT_TRUE(
        PumpUntil([&] { return probe_->FocusedClient() == program && GetActiveWindow() == 0; }));
    probe_->ActivateFromTaskList(mainXid);
    ASSERT_TRUE(PumpUntil([&] {
      return GetActiveWindow() == box && probe_->FocusedClient() == boxXid;
    })) << "active "
        << GetActiveWindow() << " (box " << box << "), X focus " << probe_->FocusedClient()
        << " (box " << boxXid << ", main " << mainXid << ")";
    probe_->DestroyWindow(program);
    // The manager has done all that (a request of ours for the box may still
    // be on its way when it had focused the box by itself) before another of
    // our windows is made active.
    ASSERT_TRUE(probe_->SyncWithManager());
  }
  // Another window made active meanwhile: one click on OK answers the box.
  Panel other = MakePanel("Other", WS_POPUP, kMainExStyle);
  user_windows_.push_back(other.top);
  SetWindowPos(other.top, 0, 800, 600, 200, 150, SWP_NOZORDER | SWP_SHOWWINDOW);
  Settle();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other.top; }))
      << "active " << GetActiveWindow() << " (other " << other.top << ", box " << box << ", main "
      << main.top << "), X focus " << probe_->FocusedClient() << " (other "
      << presenter_->NativeWindow(other.top) << ", box " << boxXid << ", main " << mainXid << ")";
  HWND ok = testkit::ChildByText(box, "OK");
  ASSERT_NE(ok, 0u);
  RECT okRc;
  GetWindowRect(ok, &okRc);
  probe_->Click((okRc.left + okRc.right) / 2, (okRc.top + okRc.bottom) / 2);
  ASSERT_TRUE(PumpUntil([&] { return worker.Done(); }));
  EXPECT_EQ(worker.Join(), IDOK);
  EXPECT_TRUE(IsWindowEnabled(main.top));
}

// The user has gone to another desktop, where another program has the
// keyboard, and ours brings its main window forward by itself (as an alarm
// does). The window manager declines: the window is on another desktop, and
// the program keeps the keyboard. A short while later none of our windows
// counts as active; back on its desktop the main window has the keyboard
// again (and was never minimised).
TEST_F(X11PresenterTest, ActivationTheManagerDeclinesLeavesNoWindowOfOursActive) {
  if (!wm_) GTEST_SKIP() << "needs a window manager";
  Panel main = MakePanel("Main", WS_POPUP, kMainExStyle);
  user_windows_.push_back(main.top);
  ShowWindow(main.top, SW_SHOW);
  Settle();
  const unsigned long mainXid = presenter_->NativeWindow(main.top);
  ASSERT_TRUE(PumpUntil(
      [&] { return GetActiveWindow() == main.top && probe_->FocusedClient() == mainXid; }));
  struct BackToTheFirstDesktop {
    XProbe& probe;
    ~BackToTheFirstDesktop() {
      probe.ShowDesktop(0);
      probe.SyncWithManager();
    }
  } back{*probe_};
  probe_->ShowDesktop(1);
  const unsigned long program = probe_->ShowPlainWindow(700, 500, 200, 150);
  probe_->ActivateFromTaskList(program);
  ASSERT_TRUE(
      PumpUntil([&] { return probe_->FocusedClient() == program && GetActiveWindow() == 0; }));
  clock::UseManual();
  SetForegroundWindow(main.top);
  Settle();
  ASSERT_TRUE(probe_->SyncWithManager());
  ASSERT_EQ(probe_->FocusedClient(), program) << "the manager did not decline";
  clock::Advance(5000);
  EXPECT_TRUE(PumpUntil([&] {
    return GetActiveWindow() == 0 && probe_->FocusedClient() == program;
  })) << "active "
      << GetActiveWindow() << " (main " << main.top << ") while another program has "
      << "the keyboard";
  // Back to the first desktop: the manager gives the main window the
  // keyboard again, and it is active.
  probe_->DestroyWindow(program);
  probe_->ShowDesktop(0);
  EXPECT_TRUE(PumpUntil(
      [&] { return GetActiveWindow() == main.top && probe_->FocusedClient() == mainXid; }));
  EXPECT_FALSE(IsIconic(main.top));
}

// Pumps the calling thread's messages until `event` is set; false after
// `realMs` of real time without it.
bool PumpUntilSet(HANDLE event, DWORD realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    testkit::PumpMessages();
    const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, 5, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
  }
}

// A settings sheet beside the main window (a dialog owned by it, not modal)
// asks box after box, as its pages do, all on one thread of their own. Each
// box comes up with the keyboard and is answered by Enter typed into the
// window that has the X focus, and after each the sheet has the keyboard
// again: in the window system, on the display, and for the next key.
TEST_F(X11PresenterTest, AfterEachOfManyBoxesItsOwnerHasTheKeyboardAgain) {
  dialogs::UseDialogMessageBoxes();
  constexpr int kBoxes = 100;
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, nullptr),
         go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> answered{0};
  HWND main = 0, sheet = 0, edit = 0;  // set before `ready`
  testkit::UiThread ui([&] {
    Panel m = MakePanel("Main", WS_POPUP, kMainExStyle);
    SetWindowPos(m.top, 0, 20, 20, kPanelW * 3, kPanelH * 3, SWP_NOZORDER | SWP_SHOWWINDOW);
    HWND s = MakeSkinnedDialog(m.top);
    SetWindowPos(s, 0, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    SetFocus(GetDlgItem(s, kNameId));
    main = m.top;
    sheet = s;
    edit = GetDlgItem(s, kNameId);
    SetEvent(ready);
    INT_PTR result = 0;
    // Each box when the test is ready for it (the test's own waits come first).
    for (int i = 0; i < kBoxes && result == 0; ++i) {
      if (!PumpUntilSet(go, 60000)) result = -1;
      if (result == 0) MessageBox(s, "Please select a time zone.", "Client", MB_OK);
      ++answered;
    }
    if (result == 0 && !PumpUntilSet(go, 60000)) result = -1;
    DestroyWindow(s);
    DestroyWindow(m.top);
    return result;
  });
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  Settle();
  const unsigned long mainXid = presenter_->NativeWindow(main),
                      sheetXid = presenter_->NativeWindow(sheet);
  auto sheetHasTheKeyboard = [&] {
    return GetActiveWindow() == sheet && GetFocus() == edit && probe_->FocusedClient() == sheetXid;
  };
  auto typed = [&] {
    char text[64] = {};
    GetWindowText(edit, text, sizeof text);
    return std::string(text);
  };
  auto state = [&] {
    std::ostringstream out;
    out << "active " << GetActiveWindow() << " (sheet " << sheet << ", main " << main << "), focus "
        << GetFocus() << " (edit " << edit << "), X focus " << probe_->FocusedClient() << " (sheet "
        << sheetXid << ", main " << mainXid << ")";
    return out.str();
  };
  ASSERT_TRUE(PumpUntil(sheetHasTheKeyboard)) << state();
  for (int i = 0; i < kBoxes; ++i) {
    SetWindowText(edit, "");
    SetEvent(go);
    HWND box = 0;
    ASSERT_TRUE(PumpUntil([&] {
      box = FindWindow("#32770", "Client");
      return box != 0 && IsWindowVisible(box);
    })) << "box "
        << i << ": " << state();
    // It has the keyboard, on the display too.
    ASSERT_TRUE(PumpUntil([&] {
      return GetActiveWindow() == box && probe_->FocusedClient() == presenter_->NativeWindow(box);
    })) << "box "
        << i << " came up without the keyboard: " << state();
    Settle();
    probe_->Key(kXkReturn);
    ASSERT_TRUE(PumpUntil([&] { return answered == i + 1; })) << "box " << i << ": " << state();
    ASSERT_TRUE(PumpUntil(sheetHasTheKeyboard)) << "after box " << i << ": " << state();
    Settle();
    probe_->Key(kXkA);
    ASSERT_TRUE(PumpUntil([&] { return typed() == "a"; }))
        << "after box " << i << ", the key went elsewhere: " << state();
  }
  SetEvent(go);
  EXPECT_EQ(ui.Join(), 0);
  CloseHandle(ready);
  CloseHandle(go);
}

TEST_F(X11PresenterTest, StateCaptionAndHintsFollowTheWindowSystem) {
  Panel p = Show("Cam\xE9ra \x80 1");
  const unsigned long xid = presenter_->NativeWindow(p.top);
  EXPECT_EQ(probe_->Utf8Property(xid, "_NET_WM_NAME"), "Cam\xC3\xA9ra \xE2\x82\xAC 1");
  const auto pid = probe_->CardinalProperty(xid, "_NET_WM_PID");
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_EQ(pid[0], getpid());
  EXPECT_NE(probe_->ClassHint(xid).find("/NvrClient"), std::string::npos);
  const auto icon = probe_->CardinalProperty(xid, "_NET_WM_ICON");
  ASSERT_GT(icon.size(), 2u);
  EXPECT_EQ(icon[0] * icon[1] + 2, 16 * 16 + 2);
  EXPECT_FALSE(probe_->OverrideRedirect(xid));

  SetWindowText(p.top, "Live");
  Settle();
  EXPECT_EQ(probe_->Utf8Property(xid, "_NET_WM_NAME"), "Live");

  ShowWindow(p.top, SW_HIDE);
  Settle();
  EXPECT_FALSE(probe_->Viewable(xid));
  ShowWindow(p.top, SW_SHOW);
  Settle();
  EXPECT_TRUE(probe_->Viewable(xid));
  ExpectShownAsSurface(p.top);
  ShowWindow(p.top, SW_MINIMIZE);  // no window manager keeps icons here: not shown
  Settle();
  EXPECT_FALSE(probe_->Viewable(xid));
  ShowWindow(p.top, SW_RESTORE);
  Settle();
  EXPECT_TRUE(probe_->Viewable(xid));

  // A popup that never takes the keyboard (as tooltips and drop-down lists)
  // bypasses the window manager and stays above.
  HWND tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "X11TestControl",
                            "tip", WS_POPUP | WS_VISIBLE, kPanelX + 10, kPanelY + 10, 80, 20, p.top,
                            0, 0, nullptr);
  user_windows_.push_back(tip);
  SetWindowLongPtr(tip, GWLP_USERDATA, RGB(255, 255, 225));
  InvalidateRect(tip, nullptr, TRUE);
  Settle();
  const unsigned long tipXid = presenter_->NativeWindow(tip);
  EXPECT_TRUE(probe_->OverrideRedirect(tipXid));
  ExpectShownAsSurface(tip);
}

TEST_F(X11PresenterTest, ScreenshotIsWrittenAsPng) {
  Show();
  char dir[] = "/tmp/x11shotXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/screen.png";
  ASSERT_TRUE(presenter_->SaveScreenPng(path));

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA, nullptr);
  const int w = static_cast<int>(png_get_image_width(png, info));
  const int h = static_cast<int>(png_get_image_height(png, info));
  png_bytepp rows = png_get_rows(png, info);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  const auto shown = probe_->ScreenPixels(0, 0, 1024, 768);
  int bad = 0;
  for (int y = 0; y < h && y < 768; ++y) {
    for (int x = 0; x < w && x < 1024; ++x) {
      const png_bytep px = rows[y] + x * 3;
      const std::uint32_t rgb = (px[0] << 16) | (px[1] << 8) | px[2];
      if (rgb != shown[static_cast<size_t>(y) * 1024 + x]) ++bad;
    }
  }
  EXPECT_EQ(bad, 0);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST_F(X11PresenterTest, FramesDrawnByAWorkerReachTheServer) {
  Panel p = Show();
  std::atomic<int> frames{0};
  std::thread worker([&] {
    // As the live picture draws: GetDC from a thread that does not own the window.
    for (int i = 0; i < 60; ++i) {
      HDC dc = GetDC(p.top);
      RECT rc{0, 0, 200, 120};
      HBRUSH brush = CreateSolidBrush(RGB(i * 4, 255 - i * 4, 128));
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
      ReleaseDC(p.top, dc);
      ++frames;
    }
  });
  worker.join();
  Settle();
  EXPECT_EQ(frames.load(), 60);
  ExpectShownAsSurface(p.top);
}

TEST_F(X11PresenterTest, WindowSurfacesLiveInMemoryTheServerReadsAsItIs) {
  ASSERT_TRUE(presenter_->SurfaceAllocator()) << "Xvfb shares memory and has 32-bit pixels";
  Panel p = Show();
  auto surface = SurfaceOf(p.top);
  ASSERT_TRUE(surface);
  std::shared_ptr<gdi::PixelMemory> first;
  {
    std::lock_guard lock(surface->mutex());
    first = surface->Memory();
  }
  ASSERT_TRUE(first);  // put from where it is drawn: no staging copy
  ExpectShownAsSurface(p.top);

  // A resize moves the pixels into new memory, which is shown as well.
  SetWindowPos(p.top, 0, 0, 0, kPanelW + 60, kPanelH + 40, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(p.top, nullptr, TRUE);
  Settle();
  {
    std::lock_guard lock(surface->mutex());
    EXPECT_TRUE(surface->Memory());
    EXPECT_NE(surface->Memory(), first);
  }
  first.reset();
  ExpectShownAsSurface(p.top);

  // Drawing from another thread while the server reads: each frame waits
  // for the read before it, and the last one is what shows.
  std::thread worker([&] {
    for (int i = 0; i < 30; ++i) {
      HDC dc = GetDC(p.top);
      RECT rc{0, 0, kPanelW + 60, kPanelH + 40};
      HBRUSH brush = CreateSolidBrush(RGB(i * 8, 100, 255 - i * 8));
      FillRect(dc, &rc, brush);
      DeleteObject(brush);
      ReleaseDC(p.top, dc);
    }
  });
  worker.join();
  Settle();
  ExpectShownAsSurface(p.top);
}

// ---- a server without the extensions ----

TEST(X11PresenterFallbackTest, WithoutSharedMemoryOrShapesPixelsStillArrive) {
  XvfbServer server({"-extension", "MIT-SHM"});
  ASSERT_TRUE(server.Running()) << server.Error();
  X11Presenter::Options options;
  options.display = server.Display();
  options.useShape = false;  // Xvfb always has SHAPE: the presenter is told to do without
  testing::internal::CaptureStderr();
  auto presenter = X11Presenter::Connect(options);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(presenter);
  EXPECT_NE(said.find("no shared memory with the server"), std::string::npos) << said;
  EXPECT_FALSE(presenter->SharedMemory());
  EXPECT_FALSE(presenter->Shapes());
  EXPECT_FALSE(presenter->SurfaceAllocator());
  presenter->Install();
  XProbe probe(server.Display());
  Panel p = MakePanel();
  {
    auto surface = SurfaceOf(p.top);
    std::lock_guard lock(surface->mutex());
    EXPECT_FALSE(surface->Memory());  // on the heap, sent by copies
  }
  SetWindowRgn(p.top, CreateEllipticRgn(0, 0, kPanelW, kPanelH), TRUE);
  ShowWindow(p.top, SW_SHOW);
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(presenter->Flush());
  const unsigned long xid = presenter->NativeWindow(p.top);
  ASSERT_TRUE(probe.Viewable(xid));
  auto surface = SurfaceOf(p.top);
  EXPECT_EQ(Mismatches(probe.WindowPixels(xid, kPanelW, kPanelH), *surface, kPanelW, kPanelH), 0);
  DestroyWindow(p.top);
  WaitIdle();
}

// ---- the desktop's facts ----

TEST(X11PresenterScreenTest, WorkAreaAndDotsPerInchComeFromTheDesktop) {
  XvfbServer server({}, 1280, 1024);
  ASSERT_TRUE(server.Running()) << server.Error();
  X11Presenter::Options options;
  options.display = server.Display();
  {
    // A bare server: the whole screen, dots per inch from its millimetres.
    auto presenter = X11Presenter::Connect(options);
    ASSERT_TRUE(presenter);
    const present::ScreenFacts& f = presenter->Screen();
    EXPECT_EQ(f.width, 1280);
    EXPECT_EQ(f.height, 1024);
    EXPECT_EQ(f.workArea.right, 1280);
    EXPECT_EQ(f.workArea.bottom, 1024);
    EXPECT_GT(f.dpi, 24);
    EXPECT_FALSE(f.windowManager);
  }
  XProbe probe(server.Display());
  probe.SetWorkArea(0, 32, 1280, 960);  // a panel at the top
  probe.SetResources("Xft.antialias:\t1\nXft.dpi:\t120\n");
  auto presenter = X11Presenter::Connect(options);
  ASSERT_TRUE(presenter);
  presenter->Install();
  RECT area;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.top, 32);
  EXPECT_EQ(area.bottom, 992);
  EXPECT_EQ(user::GetScreenDpi(), 120);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  // A panel that comes or goes later (the window manager's work area changes).
  probe.SetWorkArea(0, 0, 1280, 990);
  ASSERT_TRUE(PumpUntil([&] {
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    return area.top == 0 && area.bottom == 990;
  }));
  presenter.reset();
  user::SetWorkArea(RECT{0, 0, 1024, 768});
  user::SetScreenDpi(96);
}

// ---- a window manager played by the test ----

// A window manager minimises a window by unmapping it and putting it in the
// iconic state, in either order (openbox unmaps it first): the window system
// minimises it once both are done, also when the presenter saw the unmap
// before the state changed.
TEST(X11PresenterManagerTest, WindowMinimisedByTheManagerInEitherOrderIsMinimised) {
  XvfbServer server;
  ASSERT_TRUE(server.Running()) << server.Error();
  XProbe probe(server.Display());
  ASSERT_TRUE(probe.Open());
  probe.PretendWindowManager();
  X11Presenter::Options options;
  options.display = server.Display();
  auto presenter = X11Presenter::Connect(options);
  ASSERT_TRUE(presenter);
  ASSERT_TRUE(presenter->Screen().windowManager);
  presenter->Install();
  for (const bool unmapFirst : {false, true}) {
    SCOPED_TRACE(unmapFirst ? "unmapped first" : "iconic state first");
    Panel main = MakePanel("Main", WS_POPUP, kMainExStyle);
    ShowWindow(main.top, SW_SHOW);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(presenter->Flush());
    const unsigned long xid = presenter->NativeWindow(main.top);
    ASSERT_TRUE(probe.Viewable(xid));
    probe.SetWmState(xid, 1);
    if (unmapFirst) {
      probe.Unmap(xid);
      ASSERT_TRUE(presenter->Flush());  // the unmap seen, the state still normal
      probe.SetWmState(xid, 3);
    } else {
      probe.SetWmState(xid, 3);
      probe.Unmap(xid);
    }
    EXPECT_TRUE(PumpUntil([&] { return IsIconic(main.top); }));
    DestroyWindow(main.top);
    ASSERT_TRUE(WaitIdle());
  }
  presenter.reset();
}

// ---- the server going away ----

TEST(X11PresenterLostTest, ServerGoingAwayStopsShowingWithoutHarm) {
#if defined(__SANITIZE_THREAD__)
  // Xlib releases its display lock once too often when a connection breaks
  // (_XIOError unlocks, then the call that met the error unlocks again):
  // harmless with one thread on the connection, but ThreadSanitizer stops on
  // it. The other builds run this test.
  GTEST_SKIP() << "Xlib's broken-connection path under ThreadSanitizer";
#endif
  XvfbServer server;
  ASSERT_TRUE(server.Running()) << server.Error();
  X11Presenter::Options options;
  options.display = server.Display();
  options.verbose = false;
  auto presenter = X11Presenter::Connect(options);
  ASSERT_TRUE(presenter);
  presenter->Install();
  Panel p = MakePanel();
  ShowWindow(p.top, SW_SHOW);
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(presenter->Flush());
  EXPECT_TRUE(presenter->Connected());
  // The lost display ends the user's session, once.
  std::atomic<int> ends{0};
  std::atomic<int> reason{-1};
  kernel::ResetSessionEndForTesting();
  kernel::SetSessionEndHandler([&](kernel::SessionEndReason r, int) {
    reason = static_cast<int>(r);
    ++ends;
  });

  server.Kill();
  // The window system goes on: painting, moving, new windows.
  InvalidateRect(p.top, nullptr, TRUE);
  SetWindowPos(p.top, 0, 10, 10, 200, 150, SWP_NOZORDER);
  ASSERT_TRUE(PumpUntil([&] {
    presenter->Flush(100);
    return !presenter->Connected();
  }));
  HWND later = CreateWindowEx(0, "X11TestPanel", "later", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0,
                              0, nullptr);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(presenter->Flush());
  EXPECT_FALSE(presenter->SaveScreenPng("/tmp/never-written.png"));
  DestroyWindow(later);
  DestroyWindow(p.top);
  ASSERT_TRUE(WaitIdle());
  presenter.reset();  // ends cleanly
  kernel::SetSessionEndHandler(nullptr);
  kernel::ResetSessionEndForTesting();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(reason, static_cast<int>(kernel::SessionEndReason::DisplayLost));
}

// ---- the choice at start ----

// Headless only when asked for; without a display nothing is chosen.
TEST(StartPresenterTest, ShowsOnAnAnsweringServerHeadlessWhenAskedElseNothing) {
  XvfbServer server;
  ASSERT_TRUE(server.Running()) << server.Error();
  const char* saved = std::getenv("DISPLAY");
  const std::string savedDisplay = saved ? saved : "";
  enum Choice { kNone, kHeadless, kOnDisplay };
  struct Case {
    const char* display;
    const char* headless;
    Choice choice;
    const char* says;
  } cases[] = {
      {server.Display().c_str(), nullptr, kOnDisplay, "showing windows on X server"},
      {server.Display().c_str(), "1", kHeadless, "NVR_HEADLESS"},
      {"", "1", kHeadless, "NVR_HEADLESS"},
      {"", nullptr, kNone, "cannot open display: DISPLAY is not set"},
      {"/nonexistent/x11-socket:0", nullptr, kNone,
       "cannot open display \"/nonexistent/x11-socket:0\""},
  };
  for (const Case& c : cases) {
    setenv("DISPLAY", c.display, 1);
    if (c.headless) {
      setenv("NVR_HEADLESS", c.headless, 1);
    } else {
      unsetenv("NVR_HEADLESS");
    }
    testing::internal::CaptureStderr();
    auto choice = present::StartPresenter();
    const std::string said = testing::internal::GetCapturedStderr();
    const Choice made = !choice ? kNone : choice->OnDisplay() ? kOnDisplay : kHeadless;
    EXPECT_EQ(made, c.choice) << c.display;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  unsetenv("NVR_HEADLESS");
  if (saved) {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
