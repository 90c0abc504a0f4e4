// Shared machinery of the control classes: the per-window state object, the
// procedure template, notifications to the parent, colours and fonts.
#pragma once

#include <string>

#include "w32/controls.h"
#include "w32/gdi.h"
#include "w32/user.h"

namespace w32::controls {

// Every control keeps its state in an object whose address lives in the
// first pointer slot of the window's extra bytes. The object outlives a
// destruction that happens inside one of its own handlers (a click whose
// notification destroys the dialog): it is deleted when the outermost call
// into it returns.
class Control {
 public:
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~Control() = default;
  virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  HWND hwnd() const { return hwnd_; }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtr(hwnd_, GWL_STYLE)); }
  int Id() const { return GetDlgCtrlID(hwnd_); }
  HFONT Font() const;
  // The default handling of WM_SETFONT / WM_GETFONT.
  bool HandleFont(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  int depth_ = 0;
  bool dead_ = false;

 protected:
  HWND hwnd_;
  HFONT font_ = 0;
};

constexpr int kStateSlot = 0;
constexpr int kExtraBytes = static_cast<int>(sizeof(void*));

template <class T>
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<Control*>(GetWindowLongPtr(hwnd, kStateSlot));
  if (state == nullptr) {
    if (msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    state = new T(hwnd, reinterpret_cast<CREATESTRUCT*>(lParam));
    SetWindowLongPtr(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(state));
  }
  struct Guard {
    Control* s;
    explicit Guard(Control* c) : s(c) { ++s->depth_; }
    ~Guard() {
      if (--s->depth_ == 0 && s->dead_) delete s;
    }
  } guard(state);
  LRESULT result = state->Proc(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, kStateSlot, 0);
    state->dead_ = true;
  }
  return result;
}

// WM_COMMAND to the parent with the control's id and a notification code.
void NotifyParent(HWND ctl, WORD code);
// WM_NOTIFY to the parent; fills the header's sender, id and code.
LRESULT NotifyParent(HWND ctl, UINT code, NMHDR* hdr);
// Asks the parent for the background brush (WM_CTLCOLOR*), with the text
// and background colours set in `hdc` beforehand; a parent that answers 0
// gets the system colour `sysColor`.
HBRUSH ParentBrush(HWND ctl, HDC hdc, UINT ctlColorMsg, int sysColor);
// Window text through the window procedure (the default handling keeps it).
std::string WindowText(HWND hwnd);
// Fills a rectangle with a system colour.
void FillSys(HDC hdc, const RECT& rc, int sysColor);
// Text width with the control's font selected in `hdc`.
int TextWidth(HDC hdc, std::string_view s);
int FontHeight(HDC hdc);
// Repaints the whole control now through its own context.
void InvalidateNow(HWND hwnd);
// The screen rectangle of a drop-down popup (a combo box's list, a date
// picker's calendar) of `width` x `height` for a control at `owner` (screen
// coordinates): below the control when it fits in the work area, else above
// it when that fits, else on the side with more room; kept inside the work
// area across.
RECT DropDownRect(const RECT& owner, int width, int height);
// The styles of such a popup: a topmost tool window that is never activated
// (the control keeps the focus and the keys), so a display shows it outside
// any window manager's care.
constexpr DWORD kDropDownExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
inline RECT Rect(int l, int t, int r, int b) {
  RECT rc;
  rc.left = l;
  rc.top = t;
  rc.right = r;
  rc.bottom = b;
  return rc;
}
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Class registration of each control (register.cpp calls them once).
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterScrollBar();
void RegisterProgress();
void RegisterTrackbar();
void RegisterListView();
void RegisterTooltip();
void RegisterComboBox();
void RegisterUpDown();
void RegisterDateTimePicker();
void RegisterIpAddress();
void RegisterTab();
void RegisterTreeView();
void RegisterControlClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor);

}  // namespace w32::controls

namespace w32::controls {

// Scroll bar geometry shared by the scroll bar control and the multi-line
// edit's own bar: arrows at both ends, the thumb in the track between.
struct ScrollParts {
  RECT lineUp, lineDown, pageUp, pageDown, thumb, track;
  int thumbLength = 0;
};
enum class ScrollHit { None, LineUp, LineDown, PageUp, PageDown, Thumb };
ScrollParts ComputeScrollParts(const RECT& rc, bool vertical, int min, int max, UINT page, int pos);
ScrollHit HitScrollParts(const ScrollParts& parts, POINT pt);
// The position a thumb dragged so that its leading edge is `offset` pixels
// into the track stands for.
int ScrollPosFromOffset(const ScrollParts& parts, bool vertical, int min, int max, UINT page,
                        int offset);
void PaintScrollBar(HDC dc, const RECT& rc, bool vertical, const ScrollParts& parts, bool enabled,
                    ScrollHit pressed);

}  // namespace w32::controls

namespace w32::controls {

// A vertical scroll bar that a list control draws at the right of its own
// client area over its rows (the list box with WS_VSCROLL, the list view):
// arrows and page areas step the first row shown, held ones repeating on
// the layer's clock (400 ms, then every 100 ms), and the thumb is dragged.
// The control passes its mouse, timer and capture messages; each answers
// whether the bar took the message and, through `top`, the first row it
// asks for.
class RowScrollBar {
 public:
  struct Rows {
    int count;  // rows in all
    int page;   // rows that fit
    int top;    // the first row shown
  };
  // The bar's place at the right of a client rectangle.
  static RECT Place(const RECT& client);
  static bool Needed(const Rows& r) { return r.count > r.page; }

  bool ButtonDown(HWND hwnd, const RECT& bar, const Rows& r, POINT pt, int* top);
  bool MouseMove(const RECT& bar, const Rows& r, POINT pt, int* top);
  bool ButtonUp(HWND hwnd);
  bool Timer(HWND hwnd, UINT_PTR id, const RECT& bar, const Rows& r, int* top);
  void CaptureLost(HWND hwnd);
  void Paint(HDC dc, const RECT& bar, const Rows& r, bool enabled) const;

  static constexpr UINT_PTR kTimer = 0x5C0B;

 private:
  static ScrollParts Parts(const RECT& bar, const Rows& r);
  int Step(ScrollHit hit, const Rows& r) const;

  ScrollHit pressed_ = ScrollHit::None;
  bool over_ = false;  // the pointer is still on the pressed part
  int grab_ = 0;       // thumb: where it was taken, from its top
  POINT last_{};
};

}  // namespace w32::controls
