// Update regions, WM_PAINT and window device contexts.
#include <algorithm>

#include "internal.h"
#include "w32/kernel.h"

namespace w32 {

using namespace user::detail;

namespace user::detail {

namespace {

void WakeOwner(Window* w) {
  if (w->queue) Wake(*w->queue);
}

}  // namespace

void InvalidateLocked(Window* w, HRGN rgn, bool erase, bool frame, bool allChildren,
                      bool noChildren) {
  RECT c = ClientRectOf(w);
  HRGN area = NewRectRgn(c);
  if (rgn) CombineRgn(area, area, rgn, RGN_AND);
  if (!RgnEmpty(area)) {
    if (!w->update) w->update = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(w->update, w->update, area, RGN_OR);
    if (erase) w->erase = true;
    WakeOwner(w);
  }
  if (frame && (w->inset.left || w->inset.top || w->inset.right || w->inset.bottom)) {
    w->ncPaint = true;
    WakeOwner(w);
  }
  if (allChildren || (!noChildren && !(w->style & WS_CLIPCHILDREN))) {
    for (auto* ch : w->children) {
      if (!(ch->style & WS_VISIBLE)) continue;
      RECT cr = ch->rect;
      HRGN part = NewRectRgn(cr);
      CombineRgn(part, part, area, RGN_AND);
      if (!RgnEmpty(part)) {
        // Into the child's client coordinates; its frame is touched too.
        OffsetRgn(part, -(cr.left + ch->inset.left), -(cr.top + ch->inset.top));
        InvalidateLocked(ch, part, erase, true, allChildren, noChildren);
      }
      DeleteObject(part);
    }
  }
  DeleteObject(area);
}

void ValidateLocked(Window* w, HRGN rgn, bool children) {
  if (w->update) {
    if (rgn) {
      CombineRgn(w->update, w->update, rgn, RGN_DIFF);
    } else {
      DeleteObject(w->update);
      w->update = 0;
    }
    if (RgnEmpty(w->update)) {
      if (w->update) DeleteObject(w->update);
      w->update = 0;
      w->erase = false;
    }
  }
  if (!rgn) w->internalPaint = false;
  if (children)
    for (auto* ch : w->children) {
      if (rgn) {
        HRGN part = CopyRgn(rgn);
        OffsetRgn(part, -(ch->rect.left + ch->inset.left), -(ch->rect.top + ch->inset.top));
        ValidateLocked(ch, part, true);
        DeleteObject(part);
      } else {
        ValidateLocked(ch, 0, true);
      }
    }
}

void InvalidateWhole(Window* w) { InvalidateLocked(w, 0, true, true, true, false); }

namespace {

// A context for the window's client area (or whole window), clipped to what
// shows, further limited by `extra` (surface coordinates) when given.
HDC MakeDC(Window* w, bool whole, HRGN extra, RECT* damage) {
  Window* top = TopOf(w);
  if (!top->surface) return 0;
  RECT bounds;
  if (whole) {
    POINT o = WindowSurfaceOrigin(w);
    bounds =
        RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  } else {
    POINT o = ClientSurfaceOrigin(w);
    RECT c = ClientRectOf(w);
    bounds = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
  }
  HRGN vis = VisibleRegion(w, !whole, (w->style & WS_CLIPCHILDREN) != 0);
  if (extra) CombineRgn(vis, vis, extra, RGN_AND);
  HDC hdc = gdi::CreateSurfaceDC(top->surface, bounds);
  if (hdc) gdi::SetSurfaceDCVisibleRegion(hdc, vis);
  RECT box{};
  GetRgnBox(vis, &box);
  DeleteObject(vis);
  if (damage) *damage = box;
  if (hdc) S().dcs[hdc] = DcRecord{w->h, top->h, box};
  return hdc;
}

}  // namespace

}  // namespace user::detail

// ---- contexts ----

HDC GetDC(HWND hwnd) {
  std::lock_guard lk(S().lock);
  if (!hwnd) {
    // The screen: an information-only context; nothing of it shows.
    return CreateCompatibleDC(0);
  }
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return MakeDC(w, false, 0, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return MakeDC(w, true, 0, nullptr);
}

int ReleaseDC(HWND, HDC hdc) {
  auto& s = S();
  DcRecord rec;
  {
    std::lock_guard lk(s.lock);
    auto it = s.dcs.find(hdc);
    if (it == s.dcs.end()) {
      // Not a window context (the screen's): just delete it.
      return DeleteDC(hdc) ? 1 : 0;
    }
    rec = it->second;
    s.dcs.erase(it);
  }
  DeleteDC(hdc);
  std::lock_guard lk(s.lock);
  if (s.presenter && rec.damage.right > rec.damage.left && rec.damage.bottom > rec.damage.top &&
      Find(rec.top))
    s.presenter->SurfaceDamaged(rec.top, rec.damage);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  std::lock_guard lk(S().lock);
  auto it = S().dcs.find(hdc);
  return it == S().dcs.end() ? 0 : it->second.hwnd;
}

// ---- painting ----

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps) return 0;
  auto& s = S();
  bool nc, erase;
  HRGN update;
  WindowPtr w;
  {
    std::lock_guard lk(s.lock);
    w = FindShared(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    nc = w->ncPaint;
    erase = w->erase;
    update = w->update ? w->update : CreateRectRgn(0, 0, 0, 0);
    w->update = 0;
    w->erase = false;
    w->ncPaint = false;
    w->internalPaint = false;
  }
  if (nc) CallProc(w, WM_NCPAINT, 1, 0);
  HDC hdc;
  RECT box{};
  {
    std::lock_guard lk(s.lock);
    if (w->dead) {
      DeleteObject(update);
      return 0;
    }
    GetRgnBox(update, &box);
    HRGN surf = CopyRgn(update);
    POINT o = ClientSurfaceOrigin(w.get());
    OffsetRgn(surf, o.x, o.y);
    hdc = MakeDC(w.get(), false, surf, nullptr);
    DeleteObject(surf);
  }
  DeleteObject(update);
  ps->hdc = hdc;
  ps->rcPaint = box;
  ps->fErase = TRUE;
  if (erase && hdc && CallProc(w, WM_ERASEBKGND, hdc, 0)) ps->fErase = FALSE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

// ---- invalidation ----

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
  auto& s = S();
  {
    std::lock_guard lk(s.lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    HRGN area = 0;
    if (rgn)
      area = CopyRgn(rgn);
    else if (rc)
      area = NewRectRgn(*rc);
    if (flags & RDW_INVALIDATE)
      InvalidateLocked(w, area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0,
                       (flags & RDW_ALLCHILDREN) != 0, (flags & RDW_NOCHILDREN) != 0);
    if (flags & RDW_INTERNALPAINT) {
      w->internalPaint = true;
      if (w->queue) Wake(*w->queue);
    }
    if (flags & RDW_VALIDATE) {
      ValidateLocked(w, area, (flags & RDW_ALLCHILDREN) != 0);
      if (flags & RDW_NOFRAME) w->ncPaint = false;
      if (flags & RDW_NOERASE) w->erase = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (area) DeleteObject(area);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // Paints now what belongs to this thread, parents first.
    std::vector<HWND> order{hwnd};
    {
      std::lock_guard lk(s.lock);
      std::vector<Window*> stack;
      if (auto* w = Find(hwnd)) {
        std::vector<Window*> all;
        std::function<void(Window*)> walk = [&](Window* x) {
          for (auto* c : x->children) {
            order.push_back(c->h);
            walk(c);
          }
        };
        if (!(flags & RDW_NOCHILDREN)) walk(w);
      }
    }
    DWORD self = GetCurrentThreadId();
    for (HWND h : order) {
      bool paint = false;
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(h);
        paint = w && w->threadId == self && IsVisibleChain(w) &&
                (!RgnEmpty(w->update) || w->ncPaint || w->internalPaint);
      }
      if (paint) SendMessage(h, WM_PAINT, 0, 0);
    }
  }
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  return RedrawWindow(hwnd, rc, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  return RedrawWindow(hwnd, rc, 0, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, 0, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
  bool sendErase = false;
  BOOL result;
  {
    std::lock_guard lk(S().lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    RECT box{};
    if (w->update) GetRgnBox(w->update, &box);
    if (rc) *rc = box;
    result = RgnEmpty(w->update) ? FALSE : TRUE;
    sendErase = erase && result && w->erase;
  }
  if (sendErase) {
    // The platform erases the update region here when asked.
    HDC hdc = GetDC(hwnd);
    if (hdc) {
      if (SendMessage(hwnd, WM_ERASEBKGND, hdc, 0)) {
        std::lock_guard lk(S().lock);
        if (auto* w = Find(hwnd)) w->erase = false;
      }
      ReleaseDC(hwnd, hdc);
    }
  }
  return result;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !rgn) return ERROR;
  if (!w->update) {
    SetRectRgn(rgn, 0, 0, 0, 0);
    return NULLREGION;
  }
  return CombineRgn(rgn, w->update, 0, RGN_COPY);
}

}  // namespace w32
