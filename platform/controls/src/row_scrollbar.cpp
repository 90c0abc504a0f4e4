// The vertical scroll bar the list controls draw over their own client area.

#include <algorithm>

#include "internal.h"

namespace w32::controls {

namespace {
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;
}  // namespace

RECT RowScrollBar::Place(const RECT& client) {
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  return Rect(std::max(client.left, client.right - w), client.top, client.right, client.bottom);
}

ScrollParts RowScrollBar::Parts(const RECT& bar, const Rows& r) {
  return ComputeScrollParts(bar, true, 0, std::max(0, r.count - 1),
                            static_cast<UINT>(std::max(1, r.page)), r.top);
}

int RowScrollBar::Step(ScrollHit hit, const Rows& r) const {
  const int page = std::max(1, r.page);
  switch (hit) {
    case ScrollHit::LineUp:
      return r.top - 1;
    case ScrollHit::LineDown:
      return r.top + 1;
    case ScrollHit::PageUp:
      return r.top - page;
    case ScrollHit::PageDown:
      return r.top + page;
    default:
      return r.top;
  }
}

bool RowScrollBar::ButtonDown(HWND hwnd, const RECT& bar, const Rows& r, POINT pt, int* top) {
  if (!PtInRect(&bar, pt)) return false;
  *top = r.top;
  if (!Needed(r)) return true;  // a bar shown disabled takes the click and does nothing
  const ScrollParts parts = Parts(bar, r);
  pressed_ = HitScrollParts(parts, pt);
  if (pressed_ == ScrollHit::None) return true;
  last_ = pt;
  over_ = true;
  SetCapture(hwnd);
  if (pressed_ == ScrollHit::Thumb) {
    grab_ = pt.y - parts.thumb.top;
    return true;
  }
  *top = Step(pressed_, r);
  SetTimer(hwnd, kTimer, kFirstDelay, nullptr);
  InvalidateRect(hwnd, &bar, FALSE);
  return true;
}

bool RowScrollBar::MouseMove(const RECT& bar, const Rows& r, POINT pt, int* top) {
  if (pressed_ == ScrollHit::None) return false;
  last_ = pt;
  *top = r.top;
  const ScrollParts parts = Parts(bar, r);
  if (pressed_ == ScrollHit::Thumb) {
    *top =
        ScrollPosFromOffset(parts, true, 0, std::max(0, r.count - 1),
                            static_cast<UINT>(std::max(1, r.page)), pt.y - grab_ - parts.track.top);
  } else {
    over_ = HitScrollParts(parts, pt) == pressed_;
  }
  return true;
}

bool RowScrollBar::Timer(HWND hwnd, UINT_PTR id, const RECT& bar, const Rows& r, int* top) {
  if (id != kTimer) return false;
  *top = r.top;
  if (pressed_ == ScrollHit::None || pressed_ == ScrollHit::Thumb) {
    KillTimer(hwnd, kTimer);
    return true;
  }
  SetTimer(hwnd, kTimer, kRepeatDelay, nullptr);
  // A page area repeats until the thumb reaches the pointer.
  if (over_ && HitScrollParts(Parts(bar, r), last_) == pressed_) *top = Step(pressed_, r);
  return true;
}

bool RowScrollBar::ButtonUp(HWND hwnd) {
  if (pressed_ == ScrollHit::None) return false;
  pressed_ = ScrollHit::None;
  KillTimer(hwnd, kTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

void RowScrollBar::CaptureLost(HWND hwnd) {
  if (pressed_ == ScrollHit::None) return;
  pressed_ = ScrollHit::None;
  KillTimer(hwnd, kTimer);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void RowScrollBar::Paint(HDC dc, const RECT& bar, const Rows& r, bool enabled) const {
  const bool active = enabled && Needed(r);
  PaintScrollBar(dc, bar, true, Parts(bar, r), active,
                 pressed_ == ScrollHit::Thumb || !over_ ? ScrollHit::None : pressed_);
}

}  // namespace w32::controls
