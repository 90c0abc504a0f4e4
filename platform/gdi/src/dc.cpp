// Device contexts: creation, state, object selection and clipping.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "internal.h"

namespace w32::gdi::detail {

namespace {
std::atomic<int> g_screenW{1920};
std::atomic<int> g_screenH{1080};
std::atomic<int> g_screenDpi{96};
}  // namespace

POINT DeviceOrigin(const DCObj& dc) {
  if (dc.type == DCObj::Type::Window) return {dc.bounds.left, dc.bounds.top};
  return {0, 0};
}

std::int64_t ShiftX(const DCObj& dc) {
  return std::int64_t{DeviceOrigin(dc).x} + dc.st.viewportOrg.x - dc.st.windowOrg.x;
}

std::int64_t ShiftY(const DCObj& dc) {
  return std::int64_t{DeviceOrigin(dc).y} + dc.st.viewportOrg.y - dc.st.windowOrg.y;
}

void RefreshClip(DCObj& dc) {
  if (!dc.surface) {
    if (!dc.clipStale) return;
    dc.clipStale = false;
    dc.effClip = RegionData();
    return;
  }
  // A window's resize changes the size under the surface's lock, from
  // whichever thread moves the window.
  std::lock_guard size(dc.surface->mutex());
  RefreshClipFor(dc, dc.surface->width(), dc.surface->height());
}

void RefreshClipFor(DCObj& dc, int width, int height) {
  if (!dc.clipStale && dc.clipWidth == width && dc.clipHeight == height) return;
  dc.clipStale = false;
  dc.clipWidth = width;
  dc.clipHeight = height;
  RECT b{0, 0, width, height};
  if (dc.type == DCObj::Type::Window) {
    b.left = std::max(b.left, dc.bounds.left);
    b.top = std::max(b.top, dc.bounds.top);
    b.right = std::min(b.right, dc.bounds.right);
    b.bottom = std::min(b.bottom, dc.bounds.bottom);
  }
  RegionData r =
      RegionData::FromRect(b.left, b.top, std::max(b.left, b.right), std::max(b.top, b.bottom));
  if (dc.visible) r = RegionData::Combine(r, *dc.visible, RGN_AND);
  if (dc.st.clip) {
    RegionData c = *dc.st.clip;
    POINT o = DeviceOrigin(dc);
    c.Offset(o.x, o.y);
    r = RegionData::Combine(r, c, RGN_AND);
  }
  dc.effClip = std::move(r);
}

Target::Target(HDC hdc, const Surface* other) {
  dc_ = Find<DCObj>(hdc, Kind::DC);
  if (!dc_) return;
  dcLock_ = std::unique_lock(dc_->mutex);
  RefreshClip(*dc_);
  surface_ = dc_->surface;
  if (!surface_) return;
  if (other && other != surface_.get()) {
    lock_ = std::unique_lock(surface_->mutex(), std::defer_lock);
    otherLock_ = std::unique_lock(other->mutex(), std::defer_lock);
    std::lock(lock_, otherLock_);
  } else {
    lock_ = std::unique_lock(surface_->mutex());
  }
  if (surface_->ReadOutside()) {
    // A display server reads the surface's memory: the pixels change once
    // it has read them. The source's lock is not held meanwhile, so the
    // reader's owner is free to lock any surface; a reader that does not
    // finish in time is not waited for longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (surface_->ReadOutside()) {
      if (otherLock_.owns_lock()) otherLock_.unlock();
      const bool done = surface_->WaitOutsideReaders(lock_, deadline);
      if (otherLock_.mutex()) {
        lock_.unlock();
        std::lock(lock_, otherLock_);
      }
      if (!done) break;
    }
  }
  // The surface may have been resized since the clip was made (between the
  // refresh above and this lock too): never draw past its pixels.
  RefreshClipFor(*dc_, surface_->width(), surface_->height());
  dx_ = ShiftX(*dc_);
  dy_ = ShiftY(*dc_);
}

void Target::FillSpan(int y, int x0, int x1, std::uint32_t v) {
  ForClipped(y, x0, x1,
             [&](int a, int b) { std::fill(surface_->Row(y) + a, surface_->Row(y) + b, v); });
}

void Target::XorSpan(int y, int x0, int x1, std::uint32_t v) {
  ForClipped(y, x0, x1, [&](int a, int b) {
    std::uint32_t* p = surface_->Row(y);
    for (int x = a; x < b; ++x) p[x] = (p[x] ^ v) & 0xFFFFFF;
  });
}

void Target::Plot(int x, int y, std::uint32_t v) {
  if (!dc_->effClip.Contains(x, y)) return;
  std::uint32_t& p = surface_->Row(y)[x];
  switch (dc_->st.rop2) {
    case R2_BLACK:
      p = 0;
      break;
    case R2_WHITE:
      p = 0xFFFFFF;
      break;
    case R2_NOT:
      p = ~p & 0xFFFFFF;
      break;
    case R2_XORPEN:
      p = (p ^ v) & 0xFFFFFF;
      break;
    case R2_NOP:
      break;
    default:
      p = v;
      break;
  }
}

void FillRegion(Target& t, const RegionData& r, std::uint32_t v) {
  for (const Band& b : r.bands())
    for (int y = b.y0; y < b.y1; ++y)
      for (const Span& s : b.spans) t.FillSpan(y, s.x0, s.x1, v);
}

}  // namespace w32::gdi::detail

namespace w32 {

using namespace gdi::detail;  // NOLINT

namespace {

std::shared_ptr<DCObj> Dc(HDC h) { return Find<DCObj>(h, Kind::DC); }

HDC NewDC(DCObj::Type type, std::shared_ptr<gdi::Surface> surface, const RECT& bounds) {
  auto dc = std::make_shared<DCObj>();
  dc->type = type;
  dc->surface = std::move(surface);
  dc->bounds = bounds;
  dc->st.pen = GetStockObject(BLACK_PEN);
  dc->st.brush = GetStockObject(WHITE_BRUSH);
  dc->st.font = GetStockObject(SYSTEM_FONT);
  dc->st.penObj = FindObject(dc->st.pen);
  dc->st.brushObj = FindObject(dc->st.brush);
  dc->st.fontObj = FindObject(dc->st.font);
  HDC h = AddObject(dc);
  if (type == DCObj::Type::Memory) {
    dc->st.bitmap = StockBitmap();
    dc->surface = gdi::GetBitmapSurface(dc->st.bitmap);
  }
  return h;
}

// Runs f(dc) under the context's lock; answers fail for a bad handle.
template <class R, class F>
R WithDc(HDC h, R fail, F&& f) {
  auto dc = Dc(h);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fail;
  }
  std::lock_guard lock(dc->mutex);
  return f(*dc);
}

}  // namespace

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc != 0 && !Dc(hdc)) return 0;
  return NewDC(DCObj::Type::Memory, nullptr, RECT{});
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
  const char* name = driver ? driver : device;
  if (!name || strcasecmp(name, "DISPLAY") != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return NewDC(DCObj::Type::Info, nullptr, RECT{});
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  return CreateDCA(driver, device, output, init);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  {
    std::lock_guard lock(dc->mutex);
    if (auto b = Find<BitmapObj>(dc->st.bitmap, Kind::Bitmap)) {
      if (b->selectedIn == hdc) {
        b->SyncSurfaceToBits();
        b->selectedIn = 0;
        NoteSelected(b, false);
      }
    }
    for (auto& s : dc->saved) s.bitmap = 0;
  }
  return RemoveObject(hdc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
  return WithDc(hdc, 0, [&](DCObj& dc) {
    switch (index) {
      case HORZRES:
        return g_screenW.load();
      case VERTRES:
        return g_screenH.load();
      case BITSPIXEL: {
        if (dc.type == DCObj::Type::Memory) {
          auto b = Find<BitmapObj>(dc.st.bitmap, Kind::Bitmap);
          return b ? b->bitsPixel : 32;
        }
        return 32;
      }
      case PLANES:
        return 1;
      case NUMCOLORS:
        return -1;
      case LOGPIXELSX:
      case LOGPIXELSY:
        return g_screenDpi.load();
      case RASTERCAPS:
        return 0x0001 | 0x0008 | 0x0800 | 0x0200;  // BITBLT, BITMAP64, STRETCHBLT, DI_BITMAP
      default:
        return 0;
    }
  });
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  auto o = FindObject(obj);
  auto dc = Dc(hdc);
  if (!o || !dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (o->kind == Kind::Region) {
    return static_cast<HGDIOBJ>(SelectClipRgn(hdc, obj));
  }
  std::lock_guard lock(dc->mutex);
  switch (o->kind) {
    case Kind::Pen:
      dc->st.penObj = o;
      return std::exchange(dc->st.pen, obj);
    case Kind::Brush:
      dc->st.brushObj = o;
      return std::exchange(dc->st.brush, obj);
    case Kind::Font:
      dc->st.fontObj = o;
      return std::exchange(dc->st.font, obj);
    case Kind::Bitmap: {
      if (dc->type != DCObj::Type::Memory) return 0;
      auto b = std::static_pointer_cast<BitmapObj>(o);
      if (dc->st.bitmap == obj) return obj;
      if (!b->stock && b->selectedIn != 0) return 0;  // selected into another context
      if (auto old = Find<BitmapObj>(dc->st.bitmap, Kind::Bitmap)) {
        if (!old->stock) {
          old->SyncSurfaceToBits();
          old->selectedIn = 0;
          NoteSelected(old, false);
        }
      }
      if (!b->stock) {
        b->selectedIn = hdc;
        b->SyncBitsToSurface();
        NoteSelected(b, true);
      }
      dc->surface = b->surface;
      dc->clipStale = true;
      return std::exchange(dc->st.bitmap, obj);
    }
    default:
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  return WithDc(hdc, HGDIOBJ{0}, [&](DCObj& dc) -> HGDIOBJ {
    switch (type) {
      case OBJ_PEN:
        return dc.st.pen;
      case OBJ_BRUSH:
        return dc.st.brush;
      case OBJ_FONT:
        return dc.st.font;
      case OBJ_BITMAP:
        return dc.st.bitmap;
      default:
        return 0;
    }
  });
}

int SaveDC(HDC hdc) {
  return WithDc(hdc, 0, [](DCObj& dc) {
    dc.saved.push_back(dc.st);
    return static_cast<int>(dc.saved.size());
  });
}

BOOL RestoreDC(HDC hdc, int saved) {
  auto dc = Dc(hdc);
  if (!dc) return FALSE;
  DCState st;
  {
    std::lock_guard lock(dc->mutex);
    int n = static_cast<int>(dc->saved.size());
    int index = saved < 0 ? n + saved : saved - 1;  // -1: the last saved
    if (index < 0 || index >= n) return FALSE;
    st = dc->saved[static_cast<size_t>(index)];
    dc->saved.resize(static_cast<size_t>(index));
  }
  // The bitmap goes through SelectObject so the bitmap's ownership follows.
  HBITMAP bmp = st.bitmap;
  {
    std::lock_guard lock(dc->mutex);
    st.bitmap = dc->st.bitmap;
    dc->st = st;
    dc->clipStale = true;
  }
  if (bmp && dc->type == DCObj::Type::Memory) SelectObject(hdc, bmp);
  return TRUE;
}

#define DC_SETTER(Name, Type, field, fail)                                   \
  Type Name(HDC hdc, Type v) {                                               \
    return WithDc(hdc, static_cast<Type>(fail),                              \
                  [&](DCObj& dc) { return std::exchange(dc.st.field, v); }); \
  }
#define DC_GETTER(Name, Type, field, fail)                                              \
  Type Name(HDC hdc) {                                                                  \
    return WithDc(hdc, static_cast<Type>(fail), [](DCObj& dc) { return dc.st.field; }); \
  }

DC_SETTER(SetTextColor, COLORREF, textColor, CLR_INVALID)
DC_GETTER(GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_SETTER(SetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_GETTER(GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_SETTER(SetDCBrushColor, COLORREF, dcBrushColor, CLR_INVALID)
DC_SETTER(SetDCPenColor, COLORREF, dcPenColor, CLR_INVALID)
DC_GETTER(GetBkMode, int, bkMode, 0)
DC_GETTER(GetStretchBltMode, int, stretchMode, 0)
DC_GETTER(GetROP2, int, rop2, 0)
DC_SETTER(SetTextAlign, UINT, textAlign, GDI_ERROR)
DC_GETTER(GetTextAlign, UINT, textAlign, GDI_ERROR)

int SetBkMode(HDC hdc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc(hdc, 0, [&](DCObj& dc) { return std::exchange(dc.st.bkMode, mode); });
}

int SetStretchBltMode(HDC hdc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc(hdc, 0, [&](DCObj& dc) { return std::exchange(dc.st.stretchMode, mode); });
}

int SetROP2(HDC hdc, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return WithDc(hdc, 0, [&](DCObj& dc) { return std::exchange(dc.st.rop2, mode); });
}

namespace {

BOOL SetOrg(HDC hdc, POINT DCState::*field, int x, int y, POINT* old, bool offset) {
  return WithDc(hdc, FALSE, [&](DCObj& dc) {
    POINT& p = dc.st.*field;
    if (old) *old = p;
    if (offset) {
      // An origin moved beyond the integer range is refused.
      const std::int64_t nx = std::int64_t{p.x} + x, ny = std::int64_t{p.y} + y;
      if (nx < INT_MIN || nx > INT_MAX || ny < INT_MIN || ny > INT_MAX) return FALSE;
      p = {static_cast<LONG>(nx), static_cast<LONG>(ny)};
    } else {
      p = {x, y};
    }
    return TRUE;
  });
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  return SetOrg(hdc, &DCState::viewportOrg, x, y, old, false);
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  return SetOrg(hdc, &DCState::viewportOrg, dx, dy, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  return SetOrg(hdc, &DCState::windowOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* org) {
  return WithDc(hdc, FALSE, [&](DCObj& dc) {
    if (org) *org = dc.st.viewportOrg;
    return TRUE;
  });
}
BOOL GetWindowOrgEx(HDC hdc, POINT* org) {
  return WithDc(hdc, FALSE, [&](DCObj& dc) {
    if (org) *org = dc.st.windowOrg;
    return TRUE;
  });
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  return WithDc(hdc, FALSE, [&](DCObj& dc) {
    if (old) *old = dc.st.cur;
    dc.st.cur = {x, y};
    return TRUE;
  });
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pt) {
  return WithDc(hdc, FALSE, [&](DCObj& dc) {
    if (pt) *pt = dc.st.cur;
    return TRUE;
  });
}

// ---- clipping ----
namespace {

// Logical rectangle -> device region of the context.
RegionData DeviceRect(const DCObj& dc, int l, int t, int r, int b) {
  const std::int64_t dx = std::int64_t{dc.st.viewportOrg.x} - dc.st.windowOrg.x;
  const std::int64_t dy = std::int64_t{dc.st.viewportOrg.y} - dc.st.windowOrg.y;
  auto at = [](std::int64_t v, std::int64_t d) { return gdi::detail::Target::Saturate(v + d); };
  return RegionData::FromRect(at(l, dx), at(t, dy), at(r, dx), at(b, dy));
}

// The whole drawable area in device coordinates (the clip when none is set).
RegionData DeviceArea(DCObj& dc) {
  RefreshClip(dc);
  RegionData r = dc.effClip;
  POINT o = DeviceOrigin(dc);
  r.Offset(-o.x, -o.y);
  return r;
}

int ClipResult(DCObj& dc) {
  dc.clipStale = true;
  RefreshClip(dc);
  return dc.effClip.Complexity();
}

}  // namespace

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  auto r = Find<RegionObj>(rgn, Kind::Region);
  if (rgn != 0 && !r) return ERROR;
  return WithDc(hdc, ERROR, [&](DCObj& dc) {
    if (!r) {
      if (mode != RGN_COPY) return ERROR;
      dc.st.clip.reset();
    } else if (mode == RGN_COPY) {
      dc.st.clip = r->rgn;
    } else {
      RegionData cur = dc.st.clip ? *dc.st.clip : DeviceArea(dc);
      dc.st.clip = RegionData::Combine(cur, r->rgn, mode);
    }
    return ClipResult(dc);
  });
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](DCObj& dc) {
    RegionData cur = dc.st.clip ? *dc.st.clip : DeviceArea(dc);
    dc.st.clip = RegionData::Combine(cur, DeviceRect(dc, left, top, right, bottom), RGN_AND);
    return ClipResult(dc);
  });
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return WithDc(hdc, ERROR, [&](DCObj& dc) {
    RegionData cur = dc.st.clip ? *dc.st.clip : DeviceArea(dc);
    dc.st.clip = RegionData::Combine(cur, DeviceRect(dc, left, top, right, bottom), RGN_DIFF);
    return ClipResult(dc);
  });
}

int GetClipBox(HDC hdc, RECT* rc) {
  return WithDc(hdc, ERROR, [&](DCObj& dc) {
    RefreshClip(dc);
    const RECT b = dc.effClip.Box();
    if (rc) {
      *rc = b;
      if (!dc.effClip.empty()) {
        auto at = [](std::int64_t v, std::int64_t d) { return Target::Saturate(v - d); };
        const std::int64_t dx = ShiftX(dc), dy = ShiftY(dc);
        *rc = RECT{at(b.left, dx), at(b.top, dy), at(b.right, dx), at(b.bottom, dy)};
      }
    }
    return dc.effClip.Complexity();
  });
}

int GetClipRgn(HDC hdc, HRGN rgn) {
  auto r = Find<RegionObj>(rgn, Kind::Region);
  if (!r) return -1;
  return WithDc(hdc, -1, [&](DCObj& dc) {
    if (!dc.st.clip) return 0;
    r->rgn = *dc.st.clip;
    return 1;
  });
}

BOOL PtVisible(HDC hdc, int x, int y) {
  gdi::detail::Target t(hdc);
  if (!t.ok()) return FALSE;
  return t.clip().Contains(t.X(x), t.Y(y)) ? TRUE : FALSE;
}

}  // namespace w32

namespace w32::gdi {

using namespace detail;  // NOLINT

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, const RECT& bounds) {
  if (!surface) return 0;
  return w32::NewDC(DCObj::Type::Window, std::move(surface), bounds);
}

BOOL SetSurfaceDCVisibleRegion(HDC hdc, HRGN visible) {
  auto r = Find<RegionObj>(visible, Kind::Region);
  if (visible != 0 && !r) return FALSE;
  return w32::WithDc(hdc, FALSE, [&](DCObj& dc) {
    if (dc.type != DCObj::Type::Window) return FALSE;
    if (r) {
      dc.visible = r->rgn;
    } else {
      dc.visible.reset();
    }
    dc.clipStale = true;
    return TRUE;
  });
}

std::shared_ptr<Surface> GetDCSurface(HDC hdc) {
  auto dc = Find<DCObj>(hdc, Kind::DC);
  if (!dc) return nullptr;
  std::lock_guard lock(dc->mutex);
  return dc->surface;
}

std::shared_ptr<Surface> GetBitmapSurface(HBITMAP bmp) {
  auto b = Find<BitmapObj>(bmp, Kind::Bitmap);
  return b ? b->surface : nullptr;
}

void SetScreenDpi(int dpi) { g_screenDpi = dpi > 0 ? dpi : 96; }

void SetScreenSize(int width, int height) {
  g_screenW = width;
  g_screenH = height;
}

}  // namespace w32::gdi
