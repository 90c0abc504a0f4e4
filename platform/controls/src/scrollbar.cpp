// The scroll bar control and the scroll bar geometry the edit shares.

#include <algorithm>

#include "internal.h"

namespace w32::controls {

ScrollParts ComputeScrollParts(const RECT& rc, bool vertical, int min, int max, UINT page,
                               int pos) {
  ScrollParts p;
  int length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
  int thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
  int arrow = std::min(thickness, length / 2);
  int trackStart = arrow, trackEnd = length - arrow;
  int track = std::max(0, trackEnd - trackStart);
  long long range = static_cast<long long>(max) - min + 1;
  int thumb = 0, thumbPos = trackStart;
  if (range > 0 && track >= 8) {
    thumb = page == 0 ? std::min(thickness, track)
                      : static_cast<int>(std::min<long long>(
                            track, track * static_cast<long long>(page) / range));
    thumb = std::max(thumb, std::min(8, track));
    long long span = range - (page == 0 ? 1 : static_cast<long long>(page));
    if (span > 0) {
      long long off = static_cast<long long>(pos - min) * (track - thumb) / span;
      thumbPos = trackStart + static_cast<int>(std::clamp<long long>(off, 0, track - thumb));
    }
  }
  p.thumbLength = thumb;
  auto make = [&](int a, int b) {
    return vertical ? Rect(rc.left, rc.top + a, rc.right, rc.top + b)
                    : Rect(rc.left + a, rc.top, rc.left + b, rc.bottom);
  };
  p.lineUp = make(0, arrow);
  p.lineDown = make(length - arrow, length);
  p.track = make(trackStart, trackEnd);
  p.thumb = thumb > 0 ? make(thumbPos, thumbPos + thumb) : make(trackStart, trackStart);
  p.pageUp = make(trackStart, thumbPos);
  p.pageDown = make(thumb > 0 ? thumbPos + thumb : trackStart, trackEnd);
  if (thumb == 0) p.pageUp = p.pageDown = make(trackStart, trackStart);
  return p;
}

ScrollHit HitScrollParts(const ScrollParts& p, POINT pt) {
  if (PtInRect(&p.lineUp, pt)) return ScrollHit::LineUp;
  if (PtInRect(&p.lineDown, pt)) return ScrollHit::LineDown;
  if (PtInRect(&p.thumb, pt)) return ScrollHit::Thumb;
  if (PtInRect(&p.pageUp, pt)) return ScrollHit::PageUp;
  if (PtInRect(&p.pageDown, pt)) return ScrollHit::PageDown;
  return ScrollHit::None;
}

int ScrollPosFromOffset(const ScrollParts& p, bool vertical, int min, int max, UINT page,
                        int offset) {
  int track = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  int room = track - p.thumbLength;
  long long span =
      static_cast<long long>(max) - min + 1 - (page == 0 ? 1 : static_cast<long long>(page));
  if (room <= 0 || span <= 0) return min;
  offset = Clamp(offset, 0, room);
  return min + static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room);
}

namespace {

void Arrow(HDC dc, const RECT& r, bool vertical, bool first, bool enabled, bool pressed) {
  RECT b = r;
  FillSys(dc, b, COLOR_BTNFACE);
  if (pressed)
    FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
  else
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
  int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
  int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // A small filled triangle pointing away from the track.
  for (int i = 0; i < 4; ++i) {
    for (int j = -i; j <= i; ++j) {
      int a = (first ? -2 + i : 1 - i);
      if (vertical)
        SetPixel(dc, cx + j, cy + a, c);
      else
        SetPixel(dc, cx + a, cy + j, c);
    }
  }
}

}  // namespace

void PaintScrollBar(HDC dc, const RECT& rc, bool vertical, const ScrollParts& p, bool enabled,
                    ScrollHit pressed) {
  RECT track = p.track;
  FillSys(dc, track, COLOR_SCROLLBAR);
  if (pressed == ScrollHit::PageUp) FillSys(dc, p.pageUp, COLOR_3DDKSHADOW);
  if (pressed == ScrollHit::PageDown) FillSys(dc, p.pageDown, COLOR_3DDKSHADOW);
  Arrow(dc, p.lineUp, vertical, true, enabled, pressed == ScrollHit::LineUp);
  Arrow(dc, p.lineDown, vertical, false, enabled, pressed == ScrollHit::LineDown);
  if (enabled && p.thumbLength > 0) {
    RECT t = p.thumb;
    FillSys(dc, t, COLOR_BTNFACE);
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
  (void)rc;
}

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;

class ScrollBar : public Control {
 public:
  ScrollBar(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT rc;
        GetClientRect(hwnd_, &rc);
        PaintScrollBar(dc, rc, Vertical(), Parts(), IsWindowEnabled(hwnd_) != FALSE && max_ > min_,
                       pressed_ && hovering_ ? hit_ : ScrollHit::None);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (Style() & WS_TABSTOP) SetFocus(hwnd_);
        POINT pt = Point(lParam);
        ScrollParts parts = Parts();
        hit_ = HitScrollParts(parts, pt);
        if (hit_ == ScrollHit::None) return 0;
        pressed_ = true;
        hovering_ = true;
        SetCapture(hwnd_);
        if (hit_ == ScrollHit::Thumb) {
          grab_ = (Vertical() ? pt.y - parts.thumb.top : pt.x - parts.thumb.left);
          trackPos_ = pos_;
        } else {
          Send(CodeOf(hit_), 0);
          if (IsWindow(hwnd_)) SetTimer(hwnd_, kRepeatTimer, kFirstDelay, nullptr);
        }
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      }
      case WM_MOUSEMOVE: {
        if (!pressed_) return 0;
        POINT pt = Point(lParam);
        ScrollParts parts = Parts();
        if (hit_ == ScrollHit::Thumb) {
          int offset = (Vertical() ? pt.y - parts.track.top : pt.x - parts.track.left) - grab_;
          int p = ScrollPosFromOffset(parts, Vertical(), min_, max_, page_, offset);
          if (p != trackPos_) {
            trackPos_ = p;
            Send(SB_THUMBTRACK, p);
          }
        } else {
          bool over = HitScrollParts(parts, pt) == hit_;
          if (over != hovering_) {
            hovering_ = over;
            InvalidateRect(hwnd_, nullptr, TRUE);
          }
        }
        return 0;
      }
      case WM_LBUTTONUP: {
        if (!pressed_) return 0;
        ScrollHit hit = hit_;
        EndPress();
        if (hit == ScrollHit::Thumb) Send(SB_THUMBPOSITION, trackPos_);
        if (IsWindow(hwnd_)) Send(SB_ENDSCROLL, 0);
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (pressed_) EndPress();
        return 0;
      case WM_TIMER:
        if (wParam == kRepeatTimer && pressed_ && hit_ != ScrollHit::Thumb) {
          SetTimer(hwnd_, kRepeatTimer, kRepeatDelay, nullptr);
          ScrollParts parts = Parts();
          POINT pt;
          GetCursorPos(&pt);
          ScreenToClient(hwnd_, &pt);
          // Page repeats stop once the thumb reaches the pointer.
          if (HitScrollParts(parts, pt) == hit_) Send(CodeOf(hit_), 0);
        }
        return 0;
      case WM_KEYDOWN: {
        WORD code = 0xFFFF;
        switch (static_cast<int>(wParam)) {
          case VK_UP:
          case VK_LEFT:
            code = SB_LINEUP;
            break;
          case VK_DOWN:
          case VK_RIGHT:
            code = SB_LINEDOWN;
            break;
          case VK_PRIOR:
            code = SB_PAGEUP;
            break;
          case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
          case VK_HOME:
            code = SB_TOP;
            break;
          case VK_END:
            code = SB_BOTTOM;
            break;
          default:
            break;
        }
        if (code != 0xFFFF) {
          Send(code, 0);
          if (IsWindow(hwnd_)) Send(SB_ENDSCROLL, 0);
        }
        return 0;
      }
      case SBM_SETPOS: {
        int old = pos_;
        SetInfo(SIF_POS, min_, max_, page_, static_cast<int>(wParam), lParam != 0);
        return old;
      }
      case SBM_GETPOS:
        return pos_;
      case SBM_SETRANGE:
      case SBM_SETRANGEREDRAW: {
        int old = pos_;
        SetInfo(SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), page_, pos_,
                msg == SBM_SETRANGEREDRAW);
        return old;
      }
      case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = min_;
        if (lParam) *reinterpret_cast<int*>(lParam) = max_;
        return 0;
      case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (si == nullptr) return pos_;
        SetInfo(si->fMask, si->nMin, si->nMax, si->nPage, si->nPos, wParam != 0);
        return pos_;
      }
      case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (si == nullptr) return FALSE;
        if (si->fMask & SIF_RANGE) {
          si->nMin = min_;
          si->nMax = max_;
        }
        if (si->fMask & SIF_PAGE) si->nPage = page_;
        if (si->fMask & SIF_POS) si->nPos = pos_;
        if (si->fMask & SIF_TRACKPOS)
          si->nTrackPos = pressed_ && hit_ == ScrollHit::Thumb ? trackPos_ : pos_;
        return TRUE;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  bool Vertical() const { return (Style() & SBS_VERT) != 0; }
  static POINT Point(LPARAM lParam) {
    POINT pt;
    pt.x = GET_X_LPARAM(lParam);
    pt.y = GET_Y_LPARAM(lParam);
    return pt;
  }
  ScrollParts Parts() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return ComputeScrollParts(rc, Vertical(), min_, max_, page_, pos_);
  }
  static WORD CodeOf(ScrollHit hit) {
    switch (hit) {
      case ScrollHit::LineUp:
        return SB_LINEUP;
      case ScrollHit::LineDown:
        return SB_LINEDOWN;
      case ScrollHit::PageUp:
        return SB_PAGEUP;
      case ScrollHit::PageDown:
        return SB_PAGEDOWN;
      default:
        return SB_ENDSCROLL;
    }
  }
  void EndPress() {
    pressed_ = false;
    KillTimer(hwnd_, kRepeatTimer);
    if (GetCapture() == hwnd_) ReleaseCapture();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void Send(WORD code, int pos) {
    HWND parent = GetParent(hwnd_);
    if (parent == 0) return;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL,
                MAKEWPARAM(code, static_cast<WORD>(pos)), static_cast<LPARAM>(hwnd_));
  }
  void SetInfo(UINT mask, int min, int max, UINT page, int pos, bool redraw) {
    if (mask & SIF_RANGE) {
      min_ = min;
      max_ = std::max(min, max);
    }
    if (mask & SIF_PAGE) page_ = page;
    long long range = static_cast<long long>(max_) - min_ + 1;
    if (page_ > range) page_ = static_cast<UINT>(range);
    if (mask & SIF_POS) pos_ = pos;
    int top = page_ == 0 ? max_ : static_cast<int>(max_ - static_cast<long long>(page_) + 1);
    pos_ = Clamp(pos_, min_, std::max(min_, top));
    if (redraw) InvalidateRect(hwnd_, nullptr, TRUE);
  }

  int min_ = 0;
  int max_ = 100;
  UINT page_ = 0;
  int pos_ = 0;
  int trackPos_ = 0;
  bool pressed_ = false;
  bool hovering_ = false;
  int grab_ = 0;
  ScrollHit hit_ = ScrollHit::None;
};

}  // namespace

void RegisterScrollBar() {
  RegisterControlClass(WC_SCROLLBAR, &ControlProc<ScrollBar>, CS_DBLCLKS, 0);
}

}  // namespace w32::controls

namespace w32 {

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  if (bar != SB_CTL || si == nullptr) return 0;
  return static_cast<int>(
      SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  if (bar != SB_CTL || si == nullptr) return FALSE;
  return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar != SB_CTL) return 0;
  return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar != SB_CTL) return 0;
  return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (bar != SB_CTL) return FALSE;
  SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos),
              maxPos);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  if (bar != SB_CTL) return FALSE;
  SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos),
              reinterpret_cast<LPARAM>(maxPos));
  return TRUE;
}

}  // namespace w32
