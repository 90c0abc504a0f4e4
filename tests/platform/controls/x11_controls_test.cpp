// The controls as a user meets them on a real display: a dialog shown by the
// X11 presenter on a private Xvfb server, with and without a window manager
// (openbox), driven by XTEST clicks and keys: drop-down lists and the date
// picker's calendar open, take the mouse and choose (and the wheel steps a
// box's choice once its list closed); a list's scroll bar
// moves its rows; a tooltip shows the tool under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "openbox_session.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/present.h"
#include "w32/testkit_user.h"
#include "w32/user.h"
#include "x_probe.h"
#include "xvfb_server.h"

using namespace w32;
using present::X11Presenter;

namespace {

// X key symbols (from X11/keysym.h, kept out of this file).
constexpr unsigned long kXkF4 = 0xffc1, kXkDown = 0xff54, kXkReturn = 0xff0d, kXkEscape = 0xff1b;

constexpr int kCombo = 50, kDate = 70, kEdit = 60, kList = 80, kToolA = 90, kToolB = 91, kKey = 92;

// What the dialog was told, in order: "cmd <id> <code>", "notify <id> <code>".
std::vector<std::string> g_events;

INT_PTR DialogProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      g_events.push_back("cmd " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      g_events.push_back("notify " + std::to_string(hdr->idFrom) + " " +
                         std::to_string(static_cast<int>(hdr->code)));
      return FALSE;
    }
  }
  return FALSE;
}

std::string Cmd(int id, int code) {
  return "cmd " + std::to_string(id) + " " + std::to_string(code);
}

// The combo box's notifications but its focus ones, and forgets them all.
std::vector<std::string> ComboEvents() {
  const std::string prefix = "cmd " + std::to_string(kCombo) + " ";
  std::vector<std::string> out;
  for (const std::string& e : g_events)
    if (e.rfind(prefix, 0) == 0 && e != Cmd(kCombo, CBN_SETFOCUS) &&
        e != Cmd(kCombo, CBN_KILLFOCUS))
      out.push_back(e);
  g_events.clear();
  return out;
}

HWND g_dialog = 0;

// A control that asks to be told when the pointer leaves it, as the skinned
// buttons do for their hover image; it paints itself grey.
LRESULT HoverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEMOVE) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = hwnd;
    TrackMouseEvent(&tme);
    return 0;
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void RegisterHoverTool() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HoverProc;
  wc.lpszClassName = "HoverTool";
  RegisterClass(&wc);
}

// Pumps this thread's messages, the dialog's through IsDialogMessage as a
// modeless dialog's loop does.
int Pump() {
  int n = 0;
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    ++n;
    if (g_dialog != 0 && IsWindow(g_dialog) && IsDialogMessage(g_dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return n;
}

bool WaitIdle(int realMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  int quiet = 0;
  for (;;) {
    const int n = Pump();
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
    if (Pump() == 0) user::WaitQueueChange(2);
  }
  return true;
}

// A COLORREF (0x00BBGGRR) as the server's pixels read (0x00RRGGBB).
std::uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

RECT Screen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

// One server per desktop kind, kept for the whole program.
struct Display {
  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<OpenboxSession> openbox;
};
std::map<bool, Display> g_displays;

class X11ControlsTest : public ::testing::TestWithParam<bool> {
 protected:
  static void TearDownTestSuite() { g_displays.clear(); }

  bool WithManager() const { return GetParam(); }

  void SetUp() override {
    if (WithManager() && !OpenboxSession::Installed()) GTEST_SKIP() << "openbox is not installed";
    Display& d = g_displays[WithManager()];
    if (!d.server) {
      d.server = std::make_unique<XvfbServer>();
      ASSERT_TRUE(d.server->Running()) << d.server->Error();
      if (WithManager()) {
        d.openbox = std::make_unique<OpenboxSession>(d.server->Display());
        ASSERT_TRUE(d.openbox->Running()) << d.openbox->Error();
      }
    }
    ASSERT_TRUE(d.server->Running());
    g_events.clear();
    X11Presenter::Options options;
    options.display = d.server->Display();
    std::string why;
    presenter_ = X11Presenter::Connect(options, &why);
    ASSERT_TRUE(presenter_) << why;
    presenter_->Install();
    probe_ = std::make_unique<XProbe>(d.server->Display());
    ASSERT_TRUE(probe_->Open());
    InitCommonControls();
    RegisterHoverTool();
  }

  void TearDown() override {
    clock::UseReal();
    if (g_dialog != 0 && IsWindow(g_dialog)) DestroyWindow(g_dialog);
    g_dialog = 0;
    WaitIdle();
    if (presenter_) presenter_->Flush();
    presenter_.reset();
    probe_.reset();
  }

  // A dialog with a drop-down list of twelve items, a date picker, an edit,
  // a list view of thirty rows beside the list's place and two small tools
  // below it, at (x, y) on the screen.
  HWND ShowDialog(int x, int y) {
    DialogTemplate t;
    t.caption = "Popups";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    // Made where it is shown (dialog units are 2 pixels), so a window
    // manager places it there from the start.
    t.x = x / 2;
    t.y = y / 2;
    t.cx = 200;
    t.cy = 100;
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) items.push_back("item " + std::to_string(i));
    t.items.push_back({WC_COMBOBOX, kCombo, "", 10, 10, 80, 80,
                       WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, items});
    t.items.push_back({DATETIMEPICK_CLASS,
                       kDate,
                       "",
                       100,
                       10,
                       90,
                       14,
                       WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT,
                       0,
                       {}});
    t.items.push_back(
        {WC_EDIT, kEdit, "", 100, 40, 90, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, {}});
    t.items.push_back({WC_LISTVIEW,
                       kList,
                       "",
                       100,
                       58,
                       90,
                       38,
                       WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                       0,
                       {}});
    t.items.push_back({"HoverTool", kToolA, "", 10, 80, 40, 14, WS_VISIBLE, 0, {}});
    t.items.push_back({"HoverTool", kToolB, "", 50, 80, 40, 14, WS_VISIBLE, 0, {}});
    g_dialog = CreateDialogIndirectParam(0, &t, 0, DialogProc, 0);
    EXPECT_NE(g_dialog, 0u);
    SendDlgItemMessage(g_dialog, kCombo, CB_SETCURSEL, 0, 0);
    HWND list = GetDlgItem(g_dialog, kList);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 150;
    col.pszText = const_cast<char*>("Row");
    SendMessage(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 30; ++i) {
      std::string text = "row " + std::to_string(i);
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = text.data();
      SendMessage(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendDlgItemMessage(g_dialog, kDate, DTM_SETFORMATA, 0,
                       reinterpret_cast<LPARAM>("yyyy / MM / dd"));
    SYSTEMTIME st{};
    st.wYear = 2025;
    st.wMonth = 3;
    st.wDay = 1;
    SendDlgItemMessage(g_dialog, kDate, DTM_SETSYSTEMTIME, GDT_VALID,
                       reinterpret_cast<LPARAM>(&st));
    // Exactly there, also where it reaches past the screen's bottom (the
    // dialog manager keeps a new dialog on the work area).
    SetWindowPos(g_dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(g_dialog, SW_SHOW);
    Settle();
    // The window manager has shown it where the window system has it.
    const unsigned long xid = presenter_->NativeWindow(g_dialog);
    EXPECT_TRUE(PumpUntil([&] {
      int px = 0, py = 0, pw = 0, ph = 0;
      WaitIdle();
      presenter_->Flush();
      return probe_->Viewable(xid) && probe_->Geometry(xid, &px, &py, &pw, &ph) &&
             px == Screen(g_dialog).left && py == Screen(g_dialog).top;
    }));
    g_events.clear();
    return g_dialog;
  }

  void Settle() {
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(presenter_->Flush());
  }

  // The open popup of a class, or 0.
  static HWND Popup(const char* cls) { return FindWindow(cls, nullptr); }

  // Waits until a popup of the class is on the server (viewable) and stays
  // open once every queue is idle; its X window bypasses any manager.
  HWND WaitShown(const char* cls) {
    HWND popup = 0;
    EXPECT_TRUE(PumpUntil([&] {
      popup = Popup(cls);
      return popup != 0 && presenter_->NativeWindow(popup) != 0 &&
             probe_->Viewable(presenter_->NativeWindow(popup));
    })) << cls;
    Settle();
    probe_->Sync();
    Settle();
    popup = Popup(cls);
    if (popup == 0) return 0;
    const unsigned long xid = presenter_->NativeWindow(popup);
    EXPECT_TRUE(probe_->OverrideRedirect(xid)) << cls;
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(probe_->Geometry(xid, &x, &y, &w, &h));
    const RECT r = Screen(popup);
    EXPECT_EQ(x, r.left);
    EXPECT_EQ(y, r.top);
    return popup;
  }

  void ClickAt(POINT p) {
    probe_->Click(p.x, p.y);
    probe_->Sync();
  }
  void Key(unsigned long sym) {
    probe_->Key(sym);
    probe_->Sync();
  }

  std::unique_ptr<X11Presenter> presenter_;
  std::unique_ptr<XProbe> probe_;
};

// The point of a combo box's button, screen coordinates.
POINT ComboButton(HWND combo) {
  const RECT r = Screen(combo);
  return POINT{r.right - 8, (r.top + r.bottom) / 2};
}

// The middle of row `row` of an open list (rows counted from its top).
POINT ListRow(HWND combo, HWND list, int row) {
  const int h = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  RECT c;
  GetClientRect(list, &c);
  POINT p{10, row * h + h / 2};
  ClientToScreen(list, &p);
  return p;
}

TEST_P(X11ControlsTest, DropDownListOpensTakesTheMouseAndChooses) {
  HWND dlg = ShowDialog(120, 100);
  HWND combo = GetDlgItem(dlg, kCombo);
  // A click on the button drops the list below the box; the box keeps the
  // focus while it is open.
  ClickAt(ComboButton(combo));
  HWND list = WaitShown(WC_COMBOLBOX);
  ASSERT_NE(list, 0u);
  EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(GetFocus(), combo);
  EXPECT_EQ(Screen(list).top, Screen(combo).bottom);
  EXPECT_EQ(Screen(list).left, Screen(combo).left);
  // The wheel scrolls it; a click on an item chooses it and closes the list.
  probe_->Button(5, true);
  probe_->Button(5, false);
  ASSERT_TRUE(PumpUntil([&] { return SendMessage(combo, CB_GETTOPINDEX, 0, 0) == 3; }));
  ClickAt(ListRow(combo, list, 2));  // item 5
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(GetFocus(), combo);
  EXPECT_EQ(ComboEvents(),
            (std::vector<std::string>{Cmd(kCombo, CBN_DROPDOWN), Cmd(kCombo, CBN_SELENDOK),
                                      Cmd(kCombo, CBN_CLOSEUP), Cmd(kCombo, CBN_SELCHANGE)}));
  // Open again; a click outside every window of the program (the bare
  // screen) closes it and changes nothing.
  ClickAt(ComboButton(combo));
  ASSERT_NE(WaitShown(WC_COMBOLBOX), 0u);
  ClickAt(POINT{1000, 740});
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(ComboEvents(),
            (std::vector<std::string>{Cmd(kCombo, CBN_DROPDOWN), Cmd(kCombo, CBN_SELENDCANCEL),
                                      Cmd(kCombo, CBN_CLOSEUP)}));
  // And a click on another control of the dialog closes it too.
  ClickAt(ComboButton(combo));
  ASSERT_NE(WaitShown(WC_COMBOLBOX), 0u);
  const RECT edit = Screen(GetDlgItem(dlg, kEdit));
  ClickAt(POINT{edit.left + 5, edit.top + 5});
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 5);
}

TEST_P(X11ControlsTest, KeysOpenMoveInAndChooseFromTheList) {
  HWND dlg = ShowDialog(120, 100);
  HWND combo = GetDlgItem(dlg, kCombo);
  // The focus comes by a click on the box (which opens it) and Escape.
  ClickAt(ComboButton(combo));
  ASSERT_NE(WaitShown(WC_COMBOLBOX), 0u);
  Key(kXkEscape);
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  ASSERT_TRUE(IsWindow(dlg));
  ASSERT_EQ(GetFocus(), combo);
  // F4 opens, the arrows move in the list, Enter chooses (and does not end
  // the dialog).
  Key(kXkF4);
  ASSERT_NE(WaitShown(WC_COMBOLBOX), 0u);
  Key(kXkDown);
  Key(kXkDown);
  Key(kXkReturn);
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  // Alt+Down opens, Escape closes without a change.
  probe_->AltKey(kXkDown);
  ASSERT_NE(WaitShown(WC_COMBOLBOX), 0u);
  Key(kXkDown);
  Key(kXkEscape);
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(IsWindow(dlg));
  // With the list closed again, the wheel steps the box's choice.
  ComboEvents();
  probe_->Button(5, true);
  probe_->Button(5, false);
  ASSERT_TRUE(PumpUntil([&] { return SendMessage(combo, CB_GETCURSEL, 0, 0) == 3; }));
  EXPECT_EQ(ComboEvents(), std::vector<std::string>{Cmd(kCombo, CBN_SELCHANGE)});
}

TEST_P(X11ControlsTest, ListDropsAboveWithoutRoomBelow) {
  // The dialog near the screen's bottom: the list goes above the box.
  HWND dlg = ShowDialog(120, 768 - 130);
  HWND combo = GetDlgItem(dlg, kCombo);
  ClickAt(ComboButton(combo));
  HWND list = WaitShown(WC_COMBOLBOX);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(Screen(list).bottom, Screen(combo).top);
  ClickAt(ListRow(combo, list, 1));
  ASSERT_TRUE(PumpUntil([&] { return Popup(WC_COMBOLBOX) == 0; }));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
}

TEST_P(X11ControlsTest, DatePickerCalendarOpensAndADayClickChooses) {
  HWND dlg = ShowDialog(120, 100);
  HWND date = GetDlgItem(dlg, kDate);
  const RECT r = Screen(date);
  ClickAt(POINT{r.right - 8, (r.top + r.bottom) / 2});
  HWND cal = WaitShown(MONTHCAL_CLASS);
  ASSERT_NE(cal, 0u);
  EXPECT_EQ(GetFocus(), date);
  EXPECT_EQ(Screen(cal).top, r.bottom);
  // 1 March 2025 is a Saturday: the 15th sits in the last column of the
  // third row (cells of 22 pixels under a 22-pixel title and an 18-pixel
  // row of day names).
  POINT day{2 + 6 * 22 + 11, 22 + 18 + 2 * 22 + 11};
  ClientToScreen(cal, &day);
  ClickAt(day);
  ASSERT_TRUE(PumpUntil([&] { return Popup(MONTHCAL_CLASS) == 0; }));
  SYSTEMTIME st{};
  SendMessage(date, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(st.wDay, 15);
  EXPECT_EQ(st.wMonth, 3);
  // F4 opens it again; a click outside the program closes it unchanged.
  Key(kXkF4);
  ASSERT_NE(WaitShown(MONTHCAL_CLASS), 0u);
  ClickAt(POINT{1000, 740});
  ASSERT_TRUE(PumpUntil([&] { return Popup(MONTHCAL_CLASS) == 0; }));
  SendMessage(date, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(st.wDay, 15);
}

// A list whose rows do not fit shows its scroll bar; arrows, the track and
// the thumb move it.
TEST_P(X11ControlsTest, ListScrollBarWorksWithTheMouse) {
  HWND dlg = ShowDialog(120, 100);
  HWND list = GetDlgItem(dlg, kList);
  auto top = [&] { return static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0)); };
  const int page = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_LT(page, 30);
  RECT c;
  GetClientRect(list, &c);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  const int x = origin.x + c.right - 8, bottom = origin.y + c.bottom;
  // Shown on the server: the lower arrow's face is not the list's white.
  EXPECT_TRUE(PumpUntil([&] {
    presenter_->Flush();
    const std::vector<std::uint32_t> arrow = probe_->ScreenPixels(x - 5, bottom - 3, 1, 1);
    return arrow.size() == 1 && arrow[0] == Rgb(GetSysColor(COLOR_BTNFACE));
  }));
  ClickAt(POINT{x, bottom - 8});
  ASSERT_TRUE(PumpUntil([&] { return top() == 1; }));
  ClickAt(POINT{x, bottom - 20});  // the track below the thumb: a page
  ASSERT_TRUE(PumpUntil([&] { return top() == 1 + page; }));
  // The thumb dragged to the end: the last page.
  const int track = c.bottom - 32, thumb = std::max(8, track * page / 30);
  const int thumbY = origin.y + 16 + (track - thumb) * top() / (30 - page) + thumb / 2;
  probe_->MovePointer(x, thumbY);
  probe_->Button(1, true);
  probe_->Sync();
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == list; }));  // the thumb is taken
  probe_->MovePointer(x, thumbY + 20);
  probe_->MovePointer(x, bottom + 60);
  probe_->Button(1, false);
  probe_->Sync();
  ASSERT_TRUE(PumpUntil([&] { return top() == 30 - page; }));
  EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

// Pumps until a tooltip has shown the tip of `tool` (TTN_SHOW), stopping at
// the message that showed it (before the tip's own WM_PAINT).
bool PumpUntilTipOf(HWND tool, int realMs = 10000) {
  const std::string shown =
      "notify " + std::to_string(tool) + " " + std::to_string(static_cast<int>(TTN_SHOW));
  g_events.clear();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  while (std::find(g_events.begin(), g_events.end(), shown) == g_events.end()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MSG m;
    if (!PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      user::WaitQueueChange(2);
      continue;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return true;
}

// A tooltip shows the text of the tool under the pointer from the moment
// it appears on the screen, also after a quick move from another tool.
TEST_P(X11ControlsTest, TooltipShowsTheToolUnderThePointer) {
  HWND dlg = ShowDialog(120, 100);
  HWND a = GetDlgItem(dlg, kToolA), b = GetDlgItem(dlg, kToolB);
  HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dlg, 0, 0, nullptr);
  ASSERT_NE(tip, 0u);
  for (HWND tool : {a, b}) {
    TOOLINFOA ti{};
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dlg;
    ti.uId = tool;
    ti.lpszText = const_cast<char*>(tool == a ? "Tool 1" : "Tool 2");  // as wide as each other
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  auto centre = [](HWND h) {
    const RECT r = Screen(h);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  // The tip's pixels on the server as it appears, before anything else runs.
  auto shownPixels = [&] {
    std::vector<std::uint32_t> px;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      presenter_->Flush();
      const unsigned long xid = presenter_->NativeWindow(tip);
      if (xid != 0 && probe_->Viewable(xid)) {
        presenter_->Flush();
        const RECT r = Screen(tip);
        return probe_->WindowPixels(xid, r.right - r.left, r.bottom - r.top);
      }
      user::WaitQueueChange(1);
    }
    return px;
  };
  // And once every message has run.
  auto settledPixels = [&] {
    Settle();
    const RECT r = Screen(tip);
    return probe_->WindowPixels(presenter_->NativeWindow(tip), r.right - r.left, r.bottom - r.top);
  };
  const POINT pa = centre(a), pb = centre(b);
  probe_->MovePointer(pa.x, pa.y);
  probe_->Sync();
  ASSERT_TRUE(PumpUntilTipOf(a));
  const std::vector<std::uint32_t> first = shownPixels();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, settledPixels());
  // Off the tools, then onto the other one: its own text when it appears.
  const RECT d = Screen(dlg);
  probe_->MovePointer(d.right - 20, d.bottom - 10);
  probe_->Sync();
  ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(tip); }));
  probe_->MovePointer(pb.x, pb.y);
  probe_->Sync();
  ASSERT_TRUE(PumpUntilTipOf(b));
  const std::vector<std::uint32_t> second = shownPixels();
  EXPECT_EQ(second, settledPixels());
  EXPECT_NE(second, first);
  // Straight back to the first tool while the tip shows: the first text, at
  // once (the delay of a tip that shows from nothing is now a minute, so
  // only the move from a shown tip brings it).
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(60000, 0));
  probe_->MovePointer(pa.x, pa.y);
  probe_->Sync();
  ASSERT_TRUE(PumpUntilTipOf(a));
  EXPECT_EQ(shownPixels(), first);
  DestroyWindow(tip);
}

// What a toolbar's tips do as the user meets them (their delays on the
// manual clock): a tip without the always-tip style shows while the program
// is active and not while another program's window has the keyboard, where
// a tip with that style still shows; a tip gone by itself shows again when
// the pointer leaves its key and comes back.
TEST_P(X11ControlsTest, TipsFollowTheActiveProgramAndComeBackAfterGoingByThemselves) {
  HWND dlg = ShowDialog(120, 100);
  const unsigned long dlgXid = presenter_->NativeWindow(dlg);
  // A key that does not ask to be told when the pointer leaves it (as the
  // toolbars' toggle keys), with the toolbar's tip; the always-tip one on
  // tool B.
  HWND key = CreateWindowEx(0, WC_BUTTON, "Key", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60, 80,
                            28, dlg, static_cast<HMENU>(kKey), 0, nullptr);
  HWND b = GetDlgItem(dlg, kToolB);
  auto makeTip = [&](DWORD style, HWND tool, const char* text) {
    HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, nullptr,
                              WS_POPUP | style, 0, 0, 0, 0, dlg, 0, 0, nullptr);
    TOOLINFOA ti{};
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = dlg;
    ti.uId = tool;
    ti.lpszText = const_cast<char*>(text);
    SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    return tip;
  };
  HWND barTip = makeTip(0, key, "Horizontal"), alwaysTip = makeTip(TTS_ALWAYSTIP, b, "Tool 2");
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == dlgXid; }));
  Settle();
  clock::UseManual();
  const RECT d = Screen(dlg);
  const POINT blank{d.right - 20, d.bottom - 10},
      onKey{Screen(key).left + 10, Screen(key).top + 10},
      onB{Screen(b).left + 10, Screen(b).top + 5};
  // The pointer there, as the window system sees it, and time going by.
  auto pointTo = [&](POINT p, std::uint64_t thenMs) {
    probe_->MovePointer(p.x, p.y);
    probe_->Sync();
    EXPECT_TRUE(PumpUntil([&] {
      POINT at;
      GetCursorPos(&at);
      return at.x == p.x && at.y == p.y;
    }));
    Settle();
    g_events.clear();
    clock::Advance(thenMs);
    Settle();
  };
  auto showed = [&](HWND tip, HWND tool) {
    const std::string shown =
        "notify " + std::to_string(tool) + " " + std::to_string(static_cast<int>(TTN_SHOW));
    return IsWindowVisible(tip) &&
           std::find(g_events.begin(), g_events.end(), shown) != g_events.end();
  };
  pointTo(onKey, 500);
  EXPECT_TRUE(showed(barTip, key));
  // Gone by itself, and not back while the pointer rests there.
  clock::Advance(5000);
  Settle();
  EXPECT_FALSE(IsWindowVisible(barTip));
  clock::Advance(1000);
  Settle();
  EXPECT_FALSE(IsWindowVisible(barTip));
  // Off the key and back: it shows again.
  pointTo(blank, 200);
  pointTo(onKey, 500);
  EXPECT_TRUE(showed(barTip, key)) << "the tip that went by itself did not come back";
  pointTo(blank, 200);
  EXPECT_FALSE(IsWindowVisible(barTip));

  // Another program's window takes the keyboard.
  const unsigned long other = probe_->ShowPlainWindow(700, 500, 200, 150);
  if (WithManager()) {
    probe_->ActivateFromTaskList(other);
  } else {
    probe_->Focus(other);
  }
  ASSERT_TRUE(PumpUntil([&] { return probe_->FocusedClient() == other; }));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == 0; }))
      << "still active while another program's window has the keyboard";
  pointTo(onKey, 500);
  EXPECT_FALSE(IsWindowVisible(barTip)) << "a toolbar tip shows over another program";
  pointTo(onB, 500);
  EXPECT_TRUE(showed(alwaysTip, b));
  pointTo(blank, 200);

  // Back to the program by a click: its tips show again.
  ClickAt(blank);
  ASSERT_TRUE(
      PumpUntil([&] { return GetActiveWindow() == dlg && probe_->FocusedClient() == dlgXid; }));
  pointTo(onKey, 500);
  EXPECT_TRUE(showed(barTip, key));
  probe_->DestroyWindow(other);
  DestroyWindow(barTip);
  DestroyWindow(alwaysTip);
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11ControlsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Openbox") : std::string("Bare");
                         });

}  // namespace
