// The object table, stock objects, pens, brushes, system colours, object
// descriptions and the rectangle helpers.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace w32::gdi::detail {

namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<HGDIOBJ, std::shared_ptr<Object>> objects;
  HGDIOBJ next = 0x00010000;
};

Table& table() {
  static Table* t = new Table;  // outlives every static destructor that might delete objects
  return *t;
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<Object> obj) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  HGDIOBJ h;
  do {
    h = t.next++;
    if (t.next == 0) t.next = 0x00010000;
  } while (h == 0 || t.objects.count(h));
  t.objects.emplace(h, std::move(obj));
  return h;
}

std::shared_ptr<Object> FindObject(HGDIOBJ h) {
  if (h == 0) return nullptr;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(h);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveObject(HGDIOBJ h) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.objects.erase(h) > 0;
}

namespace {

// Classic ("Windows Standard") scheme.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // app workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3D dark shadow
    RGB(223, 223, 223),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(192, 192, 192),  // (unused index 25)
    RGB(0, 0, 255),      // hot light
    RGB(16, 132, 208),   // gradient active caption
    RGB(181, 181, 181),  // gradient inactive caption
    RGB(0, 0, 128),      // menu highlight
    RGB(192, 192, 192),  // menu bar
};

struct Stock {
  std::array<HGDIOBJ, 20> objects{};
  std::array<HBRUSH, kSysColors.size()> sysBrushes{};
  HBITMAP bitmap1x1 = 0;
};

HGDIOBJ AddStock(std::shared_ptr<Object> o) {
  o->stock = true;
  return AddObject(std::move(o));
}

HBRUSH StockBrush(UINT style, COLORREF c, bool dc = false) {
  auto b = std::make_shared<BrushObj>();
  b->lb.lbStyle = style;
  b->lb.lbColor = c;
  b->dcBrush = dc;
  return AddStock(b);
}

HPEN StockPen(UINT style, COLORREF c, bool dc = false) {
  auto p = std::make_shared<PenObj>();
  p->lp.lopnStyle = style;
  p->lp.lopnWidth.x = 1;
  p->lp.lopnColor = c;
  p->dcPen = dc;
  return AddStock(p);
}

HFONT StockFont(int height, int weight, BYTE pitch, const char* face) {
  auto f = std::make_shared<FontObj>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfPitchAndFamily = pitch;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return AddStock(f);
}

const Stock& stock() {
  static const Stock* s = [] {
    auto* st = new Stock;
    st->objects[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
    st->objects[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
    st->objects[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
    st->objects[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
    st->objects[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_BRUSH] = StockBrush(BS_NULL, 0);
    st->objects[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    st->objects[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_PEN] = StockPen(PS_NULL, 0);
    st->objects[OEM_FIXED_FONT] = StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    st->objects[ANSI_FIXED_FONT] = StockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    st->objects[ANSI_VAR_FONT] =
        StockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    // The system font: one fixed choice, a bold sans face of 16-pixel cells.
    st->objects[SYSTEM_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    st->objects[DEVICE_DEFAULT_FONT] = st->objects[SYSTEM_FONT];
    st->objects[SYSTEM_FIXED_FONT] = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    // The dialog font: 8 points at 96 dpi.
    st->objects[DEFAULT_GUI_FONT] =
        StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    st->objects[DC_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255), true);
    st->objects[DC_PEN] = StockPen(PS_SOLID, 0, true);
    for (size_t i = 0; i < kSysColors.size(); ++i)
      st->sysBrushes[i] = StockBrush(BS_SOLID, kSysColors[i]);
    auto bmp = std::make_shared<BitmapObj>();
    bmp->surface = std::make_shared<Surface>(1, 1, 0);
    bmp->bitsPixel = 1;
    st->bitmap1x1 = AddStock(bmp);
    return st;
  }();
  return *s;
}

}  // namespace

HBITMAP StockBitmap() { return stock().bitmap1x1; }

std::optional<std::uint32_t> PenPixel(const DCObj& dc, int* width) {
  auto pen = std::static_pointer_cast<PenObj>(dc.st.penObj);
  if (!pen || pen->lp.lopnStyle == PS_NULL) return std::nullopt;
  // Wider pens draw at the widest width, so that a shape's outline never
  // needs more than a bounded number of rows beyond what shows.
  if (width) *width = std::clamp<int>(pen->lp.lopnWidth.x, 1, kMaxPenWidth);
  return PixelFromColor(pen->dcPen ? dc.st.dcPenColor : pen->lp.lopnColor);
}

namespace {
std::optional<std::uint32_t> SolidPixel(const DCObj& dc, const BrushObj* b) {
  if (!b || b->lb.lbStyle != BS_SOLID) return std::nullopt;
  return PixelFromColor(b->dcBrush ? dc.st.dcBrushColor : b->lb.lbColor);
}
}  // namespace

std::optional<std::uint32_t> BrushPixel(const DCObj& dc, HBRUSH brush) {
  if (brush == dc.st.brush) return SelectedBrushPixel(dc);
  return SolidPixel(dc, Find<BrushObj>(brush, Kind::Brush).get());
}

std::optional<std::uint32_t> SelectedBrushPixel(const DCObj& dc) {
  return SolidPixel(dc, static_cast<const BrushObj*>(dc.st.brushObj.get()));
}

HBITMAP NewBitmap(std::shared_ptr<Surface> s, int bitsPixel) {
  auto b = std::make_shared<BitmapObj>();
  b->surface = std::move(s);
  b->bitsPixel = bitsPixel;
  return AddObject(b);
}

}  // namespace w32::gdi::detail

namespace w32 {

using namespace gdi::detail;  // NOLINT

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(stock().objects.size())) return 0;
  return stock().objects[static_cast<size_t>(index)];
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return kSysColors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return stock().sysBrushes[static_cast<size_t>(index)];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto p = std::make_shared<PenObj>();
  p->lp.lopnStyle = static_cast<UINT>(style);
  p->lp.lopnWidth.x = width < 0 ? 0 : width;
  p->lp.lopnColor = color & 0xFFFFFF;
  return AddObject(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return 0;
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObj>();
  b->lb.lbStyle = BS_SOLID;
  b->lb.lbColor = color & 0xFFFFFF;
  return AddObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  if (lb->lbStyle == BS_SOLID) return CreateSolidBrush(lb->lbColor);
  if (lb->lbStyle != BS_NULL) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  auto b = std::make_shared<BrushObj>();
  b->lb.lbStyle = BS_NULL;
  return AddObject(b);
}

BOOL DeleteObject(HGDIOBJ obj) {
  auto o = FindObject(obj);
  if (!o || o->kind == Kind::DC) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::Bitmap) {
    auto b = std::static_pointer_cast<BitmapObj>(o);
    if (b->selectedIn) return FALSE;
  }
  // Pens, brushes and fonts still selected into a context stay usable there:
  // the context holds the object itself, not only its handle.
  return RemoveObject(obj) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  auto o = FindObject(obj);
  if (!o) return 0;
  if (o->kind == Kind::DC)
    return static_cast<DCObj&>(*o).type == DCObj::Type::Memory ? OBJ_MEMDC : OBJ_DC;
  return static_cast<DWORD>(o->kind);
}

namespace {

template <class T>
int CopyOut(const T& v, int size, LPVOID buf) {
  if (!buf) return static_cast<int>(sizeof(T));
  int n = std::min<int>(size, static_cast<int>(sizeof(T)));
  if (n <= 0) return 0;
  std::memcpy(buf, &v, static_cast<size_t>(n));
  return n;
}

}  // namespace

int GetObjectA(HGDIOBJ obj, int size, LPVOID buf) {
  auto o = FindObject(obj);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return CopyOut(static_cast<PenObj&>(*o).lp, size, buf);
    case Kind::Brush:
      return CopyOut(static_cast<BrushObj&>(*o).lb, size, buf);
    case Kind::Font:
      return CopyOut(static_cast<FontObj&>(*o).lf, size, buf);
    case Kind::Bitmap: {
      auto& b = static_cast<BitmapObj&>(*o);
      DIBSECTION ds;
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b.surface->width();
      ds.dsBm.bmHeight = b.surface->height();
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(b.bitsPixel);
      if (b.dib) {
        ds.dsBm.bmWidthBytes = DibRowBytes(ds.dsBm.bmWidth, b.bitsPixel);
        ds.dsBm.bmBits = b.bits;
        ds.dsBmih = b.dibHeader;
        if (buf && size >= static_cast<int>(sizeof(DIBSECTION))) return CopyOut(ds, size, buf);
      } else {
        // Device bitmaps: rows of whole 16-bit words, no bits pointer.
        ds.dsBm.bmWidthBytes = static_cast<LONG>(
            ((static_cast<std::int64_t>(ds.dsBm.bmWidth) * b.bitsPixel + 15) / 16) * 2);
      }
      return CopyOut(ds.dsBm, size, buf);
    }
    default:
      return 0;
  }
}

// ---- rectangles ----
BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = {left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rc) {
  return !rc || rc->right <= rc->left || rc->bottom <= rc->top ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom ? TRUE
                                                                                            : FALSE;
}

BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(dst);
      return FALSE;
    }
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
                 a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

}  // namespace w32
