// Up-down control.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;

class UpDown : public Control {
 public:
  UpDown(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE:
        if (Style() & UDS_AUTOBUDDY) SetBuddy(GetWindow(hwnd_, GW_HWNDPREV));
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(hwnd_)) return 0;
        pressed_ = HitUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) ? 1 : -1;
        SetCapture(hwnd_);
        InvalidateRect(hwnd_, nullptr, TRUE);
        Step(pressed_);
        if (IsWindow(hwnd_) && pressed_ != 0) SetTimer(hwnd_, kRepeatTimer, kFirstDelay, nullptr);
        return 0;
      }
      case WM_TIMER:
        if (wParam == kRepeatTimer && pressed_ != 0) {
          SetTimer(hwnd_, kRepeatTimer, kRepeatDelay, nullptr);
          Step(pressed_);
        }
        return 0;
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:
        if (pressed_ != 0) {
          pressed_ = 0;
          KillTimer(hwnd_, kRepeatTimer);
          if (GetCapture() == hwnd_) ReleaseCapture();
          InvalidateRect(hwnd_, nullptr, TRUE);
          Scroll(SB_ENDSCROLL, pos_);
        }
        return 0;
      case WM_KEYDOWN:
        if ((Style() & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
          Step(wParam == VK_UP ? 1 : -1);
          Scroll(SB_ENDSCROLL, pos_);
        }
        return 0;
      case UDM_SETRANGE:
        max_ = static_cast<short>(LOWORD(lParam));
        min_ = static_cast<short>(HIWORD(lParam));
        pos_ = Clamp(pos_, std::min(min_, max_), std::max(min_, max_));
        return 0;
      case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(max_), static_cast<WORD>(min_));
      case UDM_SETRANGE32:
        min_ = static_cast<int>(wParam);
        max_ = static_cast<int>(lParam);
        pos_ = Clamp(pos_, std::min(min_, max_), std::max(min_, max_));
        return 0;
      case UDM_GETRANGE32:
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = min_;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = max_;
        return 0;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        int old = pos_;
        int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
        SetPos(Clamp(v, std::min(min_, max_), std::max(min_, max_)));
        return msg == UDM_SETPOS ? static_cast<WORD>(old) : old;
      }
      case UDM_GETPOS:
      case UDM_GETPOS32: {
        bool ok = ReadBuddy();
        if (msg == UDM_GETPOS32) {
          if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
          return pos_;
        }
        return MAKELONG(static_cast<WORD>(pos_), ok ? 0 : 1);
      }
      case UDM_SETBUDDY: {
        HWND old = buddy_;
        SetBuddy(static_cast<HWND>(wParam));
        return static_cast<LRESULT>(old);
      }
      case UDM_GETBUDDY:
        return static_cast<LRESULT>(buddy_);
      case UDM_SETACCEL: {
        if (lParam == 0) return FALSE;
        auto* a = reinterpret_cast<const UDACCEL*>(lParam);
        accel_.assign(a, a + wParam);
        return TRUE;
      }
      case UDM_GETACCEL: {
        size_t n = std::min(accel_.size(), static_cast<size_t>(wParam));
        if (lParam != 0) std::copy_n(accel_.begin(), n, reinterpret_cast<UDACCEL*>(lParam));
        return static_cast<LRESULT>(accel_.size());
      }
      case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        int old = base_;
        base_ = static_cast<int>(wParam);
        WriteBuddy();
        return old;
      }
      case UDM_GETBASE:
        return base_;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }

  bool HitUp(POINT pt) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Vertical: the upper half steps up; horizontal: the right half.
    return Horizontal() ? pt.x >= rc.right / 2 : pt.y < rc.bottom / 2;
  }

  void SetBuddy(HWND buddy) {
    buddy_ = buddy;
    if (buddy_ == 0 || !(Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
      WriteBuddy();
      return;
    }
    // Sit inside the buddy's edge and shrink the buddy by our width.
    RECT br, own;
    GetWindowRect(buddy_, &br);
    GetWindowRect(hwnd_, &own);
    POINT tl{br.left, br.top};
    ScreenToClient(GetParent(hwnd_), &tl);
    int w = own.right - own.left, bw = br.right - br.left, bh = br.bottom - br.top;
    if (w <= 0) w = 16;
    if (Style() & UDS_ALIGNRIGHT) {
      SetWindowPos(buddy_, 0, 0, 0, std::max(0, bw - w), bh,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd_, 0, tl.x + bw - w, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(buddy_, 0, tl.x + w, tl.y, std::max(0, bw - w), bh,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(hwnd_, 0, tl.x, tl.y, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    WriteBuddy();
  }

  bool BuddyInt() const { return buddy_ != 0 && (Style() & UDS_SETBUDDYINT); }

  void WriteBuddy() {
    if (!BuddyInt() || !IsWindow(buddy_)) return;
    char buf[32];
    if (base_ == 16) {
      std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(pos_) & 0xFFFFu);
    } else {
      std::snprintf(buf, sizeof(buf), "%d", pos_);
      if (!(Style() & UDS_NOTHOUSANDS)) {
        std::string s = buf, out;
        size_t digits0 = (s[0] == '-') ? 1 : 0;
        for (size_t i = 0; i < s.size(); ++i) {
          out += s[i];
          size_t left = s.size() - i - 1;
          if (i >= digits0 && left > 0 && left % 3 == 0) out += ',';
        }
        std::snprintf(buf, sizeof(buf), "%s", out.c_str());
      }
    }
    SetWindowText(buddy_, buf);
  }

  // Takes the buddy's number as the position; false when it holds none.
  bool ReadBuddy() {
    if (!BuddyInt() || !IsWindow(buddy_)) return true;
    std::string s = WindowText(buddy_);
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, base_ == 16 ? 16 : 10);
    if (end == nullptr || *end != '\0') return false;
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (v < lo || v > hi) return false;
    pos_ = static_cast<int>(v);
    return true;
  }

  void SetPos(int pos) {
    pos_ = pos;
    WriteBuddy();
  }

  void Scroll(int code, int pos) {
    HWND parent = GetParent(hwnd_);
    if (parent == 0) return;
    SendMessage(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                static_cast<LPARAM>(hwnd_));
  }

  // One step towards the upper end (dir 1) or the lower (-1).
  void Step(int dir) {
    ReadBuddy();
    int inc = accel_.empty() ? 1 : static_cast<int>(accel_[0].nInc);
    int towardMax = max_ >= min_ ? 1 : -1;
    int lo = std::min(min_, max_), hi = std::max(min_, max_);
    int next = pos_ + dir * towardMax * inc;
    if (next > hi) next = (Style() & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (Style() & UDS_WRAP) ? hi : lo;
    NMUPDOWN nm;
    nm.iPos = pos_;
    nm.iDelta = next - pos_;
    if (NotifyParent(hwnd_, UDN_DELTAPOS, &nm.hdr) != 0) return;
    if (!IsWindow(hwnd_) || next == pos_) return;
    SetPos(next);
    Scroll(SB_THUMBPOSITION, pos_);
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    RECT a = rc, b = rc;
    if (Horizontal()) {
      a.right = b.left = rc.right / 2;  // a: left (down), b: right (up)
    } else {
      a.bottom = b.top = rc.bottom / 2;  // a: top (up), b: bottom (down)
    }
    RECT up = Horizontal() ? b : a, down = Horizontal() ? a : b;
    for (int k = 0; k < 2; ++k) {
      RECT r = k == 0 ? up : down;
      bool pressed = pressed_ == (k == 0 ? 1 : -1);
      FillSys(dc, r, COLOR_BTNFACE);
      DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      HBRUSH arrow = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      for (int i = 0; i < 3; ++i) {
        RECT line;
        if (Horizontal()) {
          int x = k == 0 ? cx - 1 + i : cx + 1 - i;
          line = Rect(x, cy - 2 + i, x + 1, cy + 3 - i);
        } else {
          int y = k == 0 ? cy - 1 + i : cy + 1 - i;
          line = Rect(cx - 2 + i, y, cx + 3 - i, y + 1);
        }
        FillRect(dc, &line, arrow);
      }
    }
  }

  int min_ = 100, max_ = 0, pos_ = 0;  // the platform's default range runs from 100 to 0
  int base_ = 10;
  int pressed_ = 0;
  HWND buddy_ = 0;
  std::vector<UDACCEL> accel_;
};

}  // namespace

void RegisterUpDown() { RegisterControlClass(UPDOWN_CLASS, &ControlProc<UpDown>, 0, 0); }

}  // namespace w32::controls

namespace w32 {

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                         HINSTANCE inst, HWND buddy, int upper, int lower, int pos) {
  InitCommonControls();
  HWND h = CreateWindowEx(0, UPDOWN_CLASS, "", style, x, y, cx, cy, parent, static_cast<HMENU>(id),
                          inst, nullptr);
  if (h == 0) return 0;
  SendMessage(h, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  if (buddy != 0) SendMessage(h, UDM_SETBUDDY, static_cast<WPARAM>(buddy), 0);
  SendMessage(h, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(pos), 0));
  return h;
}

}  // namespace w32
