// Window geometry and state: rectangles, coordinate mapping, SetWindowPos,
// ShowWindow, enabling, window regions, visible regions, metrics.
#include <algorithm>

#include "internal.h"
#include "w32/kernel.h"

namespace w32 {

using namespace user::detail;

namespace user::detail {

constexpr int kCaption = 19;

RECT DefaultInsets(DWORD style, DWORD exStyle, bool child) {
  int f = 0;
  if (style & WS_THICKFRAME)
    f = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    f = 3;
  else if (style & WS_BORDER)
    f = 1;
  if (exStyle & WS_EX_CLIENTEDGE) f += 2;
  if (exStyle & WS_EX_STATICEDGE) f += 1;
  RECT r{f, f, f, f};
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += kCaption;
  (void)child;
  return r;
}

RECT ClientRectOf(const Window* w) {
  int cw =
      std::max(0, static_cast<int>(w->rect.right - w->rect.left - w->inset.left - w->inset.right));
  int ch =
      std::max(0, static_cast<int>(w->rect.bottom - w->rect.top - w->inset.top - w->inset.bottom));
  return RECT{0, 0, cw, ch};
}

POINT WindowSurfaceOrigin(const Window* w) {
  if (!w->parent) return POINT{0, 0};
  POINT p = ClientSurfaceOrigin(w->parent);
  return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientSurfaceOrigin(const Window* w) {
  POINT p = WindowSurfaceOrigin(w);
  return POINT{p.x + w->inset.left, p.y + w->inset.top};
}

POINT WindowScreenOrigin(const Window* w) {
  if (!w->parent) return POINT{w->rect.left, w->rect.top};
  POINT p = ClientScreenOrigin(w->parent);
  return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientScreenOrigin(const Window* w) {
  POINT p = WindowScreenOrigin(w);
  return POINT{p.x + w->inset.left, p.y + w->inset.top};
}

namespace {

void Intersect(HRGN dst, HRGN other) { CombineRgn(dst, dst, other, RGN_AND); }

// Whether two rectangles of one coordinate space share a pixel.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The window's shape in surface coordinates (rectangle or region).
HRGN ShapeInSurface(const Window* w) {
  POINT o = WindowSurfaceOrigin(w);
  RECT r{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  HRGN rgn = NewRectRgn(r);
  if (w->region) {
    HRGN shape = CopyRgn(w->region);
    OffsetRgn(shape, o.x, o.y);
    Intersect(rgn, shape);
    DeleteObject(shape);
  }
  return rgn;
}

void SubtractShape(HRGN dst, const Window* w) {
  HRGN s = ShapeInSurface(w);
  CombineRgn(dst, dst, s, RGN_DIFF);
  DeleteObject(s);
}

}  // namespace

HRGN VisibleRegion(const Window* w, bool client, bool clipChildren) {
  HRGN vis;
  if (client) {
    POINT o = ClientSurfaceOrigin(w);
    RECT c = ClientRectOf(w);
    vis = NewRectRgn(RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
    HRGN shape = ShapeInSurface(w);
    Intersect(vis, shape);
    DeleteObject(shape);
  } else {
    vis = ShapeInSurface(w);
  }
  if (clipChildren)
    for (auto* c : w->children)
      if ((c->style & WS_VISIBLE) && c->rect.right > c->rect.left && c->rect.bottom > c->rect.top)
        SubtractShape(vis, c);
  for (const Window* cur = w; cur->parent; cur = cur->parent) {
    // A hidden child (or one inside a hidden child) shows nothing, whoever
    // draws into it.
    if (!(cur->style & WS_VISIBLE)) {
      SetRectRgn(vis, 0, 0, 0, 0);
      return vis;
    }
    const Window* p = cur->parent;
    POINT o = ClientSurfaceOrigin(p);
    RECT pc = ClientRectOf(p);
    HRGN clip = NewRectRgn(RECT{o.x, o.y, o.x + pc.right, o.y + pc.bottom});
    HRGN shape = ShapeInSurface(p);
    Intersect(clip, shape);
    Intersect(vis, clip);
    DeleteObject(clip);
    DeleteObject(shape);
    // Siblings above cover it.
    for (auto* sib : p->children) {
      if (sib == cur) break;
      if ((sib->style & WS_VISIBLE) && Overlap(sib->rect, cur->rect)) SubtractShape(vis, sib);
    }
  }
  return vis;
}

bool PointInWindow(const Window* w, POINT pt) {
  POINT o = WindowScreenOrigin(w);
  int x = pt.x - o.x, y = pt.y - o.y;
  if (x < 0 || y < 0 || x >= w->rect.right - w->rect.left || y >= w->rect.bottom - w->rect.top)
    return false;
  return !w->region || PtInRegion(w->region, x, y);
}

void InvalidateParentArea(Window* w, const RECT& rectInParent) {
  if (!w->parent) return;
  HRGN c = NewRectRgn(rectInParent);  // already the parent's client coordinates
  InvalidateLocked(w->parent, c, true, false, false, false);
  DeleteObject(c);
}

}  // namespace user::detail

// ---- rectangles and mapping ----

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !rc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT o = WindowScreenOrigin(w);
  *rc = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !rc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rc = ClientRectOf(w);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientScreenOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientScreenOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  std::lock_guard lk(S().lock);
  POINT a{0, 0}, b{0, 0};
  if (from) {
    auto* w = Find(from);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    a = ClientScreenOrigin(w);
  }
  if (to) {
    auto* w = Find(to);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    b = ClientScreenOrigin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  SetLastError(0);
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL, DWORD exStyle) {
  if (!rc) return FALSE;
  RECT in = DefaultInsets(style, exStyle, (style & WS_CHILD) != 0);
  rc->left -= in.left;
  rc->top -= in.top;
  rc->right += in.right;
  rc->bottom += in.bottom;
  return TRUE;
}

// ---- SetWindowPos ----

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto& s = S();
  bool moved = false, sized = false, shown = false, hidden = false, activate = false;
  bool isTop = false, sameThread = false;
  RECT newInset{};
  WindowPtr w;
  bool frame = (flags & SWP_FRAMECHANGED) != 0;
  {
    std::lock_guard lk(s.lock);
    w = FindShared(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    sameThread = w->threadId == GetCurrentThreadId();
    newInset = DefaultInsets(w->style, w->exStyle, w->parent != nullptr);
  }
  // A frame change asks the owner for the new client area; from another
  // thread the layer's own layout is used.
  if (frame && sameThread) {
    RECT rc;
    {
      std::lock_guard lk(s.lock);
      rc = w->rect;
      if (!(flags & SWP_NOMOVE)) {
        rc.right += x - rc.left;
        rc.bottom += y - rc.top;
        rc.left = x;
        rc.top = y;
      }
      if (!(flags & SWP_NOSIZE)) {
        rc.right = rc.left + std::max(cx, 0);
        rc.bottom = rc.top + std::max(cy, 0);
      }
    }
    RECT wr = rc;
    CallProc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    newInset = RECT{std::max(0, static_cast<int>(rc.left - wr.left)),
                    std::max(0, static_cast<int>(rc.top - wr.top)),
                    std::max(0, static_cast<int>(wr.right - rc.right)),
                    std::max(0, static_cast<int>(wr.bottom - rc.bottom))};
  }
  RECT oldRect, client;
  POINT clientOrigin;
  {
    std::lock_guard lk(s.lock);
    if (w->dead) return FALSE;
    isTop = !w->parent;
    oldRect = w->rect;
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      r.right += x - r.left;
      r.bottom += y - r.top;
      r.left = x;
      r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      r.right = r.left + std::max(cx, 0);
      r.bottom = r.top + std::max(cy, 0);
    }
    moved = r.left != oldRect.left || r.top != oldRect.top;
    sized = (r.right - r.left) != (oldRect.right - oldRect.left) ||
            (r.bottom - r.top) != (oldRect.bottom - oldRect.top);
    RECT oldInset = w->inset;
    if (frame) w->inset = newInset;
    bool insetChanged = oldInset.left != w->inset.left || oldInset.top != w->inset.top ||
                        oldInset.right != w->inset.right || oldInset.bottom != w->inset.bottom;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // The area the window covered is exposed in its parent.
    if ((moved || sized || (flags & SWP_HIDEWINDOW)) && wasVisible && !(flags & SWP_NOREDRAW))
      InvalidateParentArea(w.get(), oldRect);
    w->rect = r;
    if (isTop && sized) {
      std::lock_guard sl(w->surface->mutex());
      w->surface->Resize(std::max(1, static_cast<int>(r.right - r.left)),
                         std::max(1, static_cast<int>(r.bottom - r.top)),
                         gdi::PixelFromColor(GetSysColor(COLOR_WINDOW)));
    }
    // z-order
    if (!(flags & SWP_NOZORDER)) {
      auto& sib = w->parent ? w->parent->children : s.topLevels;
      auto it = std::find(sib.begin(), sib.end(), w.get());
      if (it != sib.end()) {
        sib.erase(it);
        if (insertAfter == HWND_TOPMOST && isTop) w->exStyle |= WS_EX_TOPMOST;
        if (insertAfter == HWND_NOTOPMOST && isTop) w->exStyle &= ~WS_EX_TOPMOST;
        auto pos = sib.begin();
        if (insertAfter == HWND_BOTTOM) {
          pos = sib.end();
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
                   insertAfter == HWND_NOTOPMOST) {
          pos = sib.begin();
        } else if (auto* a = Find(insertAfter); a) {
          auto ai = std::find(sib.begin(), sib.end(), a);
          pos = ai == sib.end() ? sib.begin() : ai + 1;
        }
        if (isTop) {
          // Topmost windows stay above the others.
          bool topmost = w->exStyle & WS_EX_TOPMOST;
          auto firstNormal = std::find_if(sib.begin(), sib.end(),
                                          [](Window* t) { return !(t->exStyle & WS_EX_TOPMOST); });
          if (topmost && pos > firstNormal) pos = firstNormal;
          if (!topmost && pos < firstNormal) pos = firstNormal;
        }
        sib.insert(pos, w.get());
      }
    }
    if ((flags & SWP_SHOWWINDOW) && !wasVisible) {
      w->style |= WS_VISIBLE;
      shown = true;
    }
    if ((flags & SWP_HIDEWINDOW) && wasVisible) {
      w->style &= ~WS_VISIBLE;
      hidden = true;
      if (s.capture && IsDescendant(w.get(), Find(s.capture))) s.capture = 0;
    }
    bool visibleNow = (w->style & WS_VISIBLE) != 0;
    if (!(flags & SWP_NOREDRAW) && visibleNow &&
        (sized || shown || frame || insetChanged || (moved && !isTop) || !(flags & SWP_NOZORDER))) {
      if (sized || shown || frame || insetChanged || (moved && !isTop))
        InvalidateWhole(w.get());
      else if (!isTop)
        InvalidateWhole(w.get());
    }
    activate = isTop && visibleNow && !(flags & SWP_NOACTIVATE) && !w->messageOnly &&
               s.active != hwnd && !(w->style & WS_DISABLED);
    client = ClientRectOf(w.get());
    clientOrigin = isTop ? ClientScreenOrigin(w.get())
                         : POINT{w->rect.left + w->inset.left, w->rect.top + w->inset.top};
    if (isTop) {
      NotifyPresenter(w.get());
      if (!(flags & SWP_NOZORDER)) NotifyZOrder();
    }
  }
  if (moved) Notify(hwnd, WM_MOVE, 0, MAKELPARAM(clientOrigin.x, clientOrigin.y));
  if (sized || (frame && !(flags & SWP_NOSIZE)))
    Notify(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (hidden && isTop) ActivateNextAfter(hwnd);
  if (hidden && !isTop) {
    // The focus inside a hidden child goes to its parent.
    HWND parent = 0;
    {
      std::lock_guard lk(s.lock);
      auto* f = Find(s.focus);
      if (f && IsDescendant(w.get(), f) && w->parent) parent = w->parent->h;
    }
    if (parent) SetFocus(parent);
  }
  if (activate) Activate(hwnd, WA_ACTIVE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- visibility ----

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto& s = S();
  bool wasVisible, isTop, wasMin;
  {
    std::lock_guard lk(s.lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    isTop = !w->parent;
    wasMin = w->minimized;
  }
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      Notify(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      if (!wasVisible) Notify(hwnd, WM_SHOWWINDOW, TRUE, 0);
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (!w) return wasVisible;
        w->minimized = true;
        w->style |= WS_VISIBLE | WS_MINIMIZE;
        if (isTop) NotifyPresenter(w);
      }
      if (!wasMin) Notify(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (isTop) {
        bool wasActive;
        {
          std::lock_guard lk(s.lock);
          wasActive = s.active == hwnd;
        }
        if (wasActive) ActivateNextAfter(hwnd);
      }
      return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
      if (!wasVisible) Notify(hwnd, WM_SHOWWINDOW, TRUE, 0);
      bool restore = wasMin && cmd != SW_SHOW && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE;
      if (restore) {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (!w) return wasVisible;
        w->minimized = false;
        w->style &= ~WS_MINIMIZE;
        InvalidateWhole(w);
      }
      UINT f = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
      if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) f |= SWP_NOACTIVATE;
      SetWindowPos(hwnd, 0, 0, 0, 0, 0, f);
      if (restore) {
        RECT c;
        GetClientRect(hwnd, &c);
        Notify(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        std::lock_guard lk(s.lock);
        if (auto* w = Find(hwnd); w && isTop) NotifyPresenter(w);
      }
      return wasVisible;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  return w && IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND) { return FALSE; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto& s = S();
  bool wasDisabled;
  bool loseFocus = false;
  {
    std::lock_guard lk(s.lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
      auto* f = Find(s.focus);
      loseFocus = f && IsDescendant(w, f);
      if (s.capture == hwnd) s.capture = 0;
    }
  }
  if (loseFocus) SetFocus(0);
  Notify(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- regions ----

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  RECT box;
  if (rgn && GetRgnBox(rgn, &box) == ERROR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool visible = (w->style & WS_VISIBLE) != 0;
  if (w->region) DeleteObject(w->region);
  w->region = rgn;
  if (visible && redraw) {
    if (w->parent) InvalidateParentArea(w, w->rect);
    InvalidateWhole(w);
  }
  if (!w->parent) NotifyPresenter(w);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !w->region || !rgn) return ERROR;
  return CombineRgn(rgn, w->region, 0, RGN_COPY);
}

// ---- points ----

namespace {
Window* DeepestAt(Window* w, POINT pt) {
  for (auto* c : w->children)
    if ((c->style & WS_VISIBLE) && PointInWindow(c, pt)) return DeepestAt(c, pt);
  return w;
}
}  // namespace

HWND WindowFromPoint(POINT pt) {
  std::lock_guard lk(S().lock);
  for (auto* t : S().topLevels)
    if ((t->style & WS_VISIBLE) && !t->minimized && !t->messageOnly && PointInWindow(t, pt))
      return DeepestAt(t, pt)->h;
  return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
  std::lock_guard lk(S().lock);
  auto* p = Find(parent);
  if (!p) return 0;
  POINT o = ClientScreenOrigin(p);
  POINT scr{client.x + o.x, client.y + o.y};
  RECT c = ClientRectOf(p);
  if (client.x < c.left || client.y < c.top || client.x >= c.right || client.y >= c.bottom)
    return 0;
  for (auto* ch : p->children)
    if (PointInWindow(ch, scr)) return ch->h;
  return parent;
}

// ---- metrics ----

int GetSystemMetrics(int index) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  switch (index) {
    case SM_CXSCREEN:
      return s.screenW;
    case SM_CYSCREEN:
      return s.screenH;
    case SM_CXFULLSCREEN:
      return s.workArea.right - s.workArea.left;
    case SM_CYFULLSCREEN:
      return s.workArea.bottom - s.workArea.top - kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_MOUSEWHEELPRESENT:
      return 1;
  }
  return 0;
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID pvParam, UINT) {
  if (action == SPI_GETWORKAREA && pvParam) {
    std::lock_guard lk(S().lock);
    *static_cast<RECT*>(pvParam) = S().workArea;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace w32
