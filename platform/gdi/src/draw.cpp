// Lines, shapes, rectangles, edges and region painting.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "internal.h"

namespace w32::gdi::detail {

namespace {

using Rows = std::vector<std::vector<Span>>;

// Pixels of `rows` whose four neighbours are all in `rows` too.
Rows Erode(const Rows& rows) {
  Rows out(rows.size());
  static const std::vector<Span> kNone;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& up = i > 0 ? rows[i - 1] : kNone;
    const auto& down = i + 1 < rows.size() ? rows[i + 1] : kNone;
    for (const Span& s : rows[i]) {
      Span in{s.x0 + 1, s.x1 - 1};
      if (in.x0 >= in.x1) continue;
      // Keep the parts also covered above and below.
      for (const Span& a : up) {
        for (const Span& b : down) {
          int x0 = std::max({in.x0, a.x0, b.x0}), x1 = std::min({in.x1, a.x1, b.x1});
          if (x0 < x1) out[i].push_back({x0, x1});
        }
      }
    }
    std::sort(out[i].begin(), out[i].end(),
              [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  }
  return out;
}

// Draws a shape given as rows from `top` (logical coordinates): interior in
// the brush, an outline of the pen's width in the pen.
void DrawShape(Target& t, int top, const Rows& rows) {
  int width = 1;
  auto pen = PenPixel(*t.dc(), &width);
  auto brush = SelectedBrushPixel(*t.dc());
  Rows inner = rows;
  if (pen)
    for (int i = 0; i < width; ++i) {
      inner = Erode(inner);
      if (std::all_of(inner.begin(), inner.end(), [](const auto& r) { return r.empty(); })) break;
    }
  for (size_t i = 0; i < rows.size(); ++i) {
    int y = t.Y(top + static_cast<int>(i));
    if (brush)
      for (const Span& s : inner[i]) t.FillSpan(y, t.X(s.x0), t.X(s.x1), *brush);
    if (!pen) continue;
    // Outline: the row minus its interior.
    for (const Span& s : rows[i]) {
      int x = s.x0;
      for (const Span& in : inner[i]) {
        if (in.x1 <= s.x0 || in.x0 >= s.x1) continue;
        if (in.x0 > x) t.FillSpan(y, t.X(x), t.X(in.x0), *pen);
        x = std::max(x, in.x1);
      }
      if (x < s.x1) t.FillSpan(y, t.X(x), t.X(s.x1), *pen);
    }
  }
}

// A line from (x0, y0) to (x1, y1), logical coordinates, end point excluded.
// Step k along the major axis puts the minor coordinate at the exact one
// rounded, halves going toward the line's minor direction when that is
// positive; only the steps that can reach the clip box are visited, so a
// line of any length costs no more than the part that shows.
void DrawLine(Target& t, int x0, int y0, int x1, int y1, std::uint32_t v, int width) {
  using i64 = std::int64_t;
  __extension__ typedef __int128 i128;
  if (t.clip().empty()) return;
  const RECT box = t.clip().Box();
  const i64 dx = std::abs(i64{x1} - x0), dy = std::abs(i64{y1} - y0);
  const bool xMajor = dx >= dy;
  const i64 n = xMajor ? dx : dy, m = xMajor ? dy : dx;
  const int sMaj = (xMajor ? x0 < x1 : y0 < y1) ? 1 : -1;
  const int sMin = (xMajor ? y0 < y1 : x0 < x1) ? 1 : -1;
  const i64 maj0 = xMajor ? x0 : y0, min0 = xMajor ? y0 : x0;
  const int half = width / 2;
  auto plot = [&](i64 px, i64 py) {
    const i64 ax = px + t.dx() - half, ay = py + t.dy() - half;
    for (i64 yy = std::max<i64>(ay, box.top); yy < std::min<i64>(ay + width, box.bottom); ++yy)
      for (i64 xx = std::max<i64>(ax, box.left); xx < std::min<i64>(ax + width, box.right); ++xx)
        t.Plot(static_cast<int>(xx), static_cast<int>(yy), v);
  };
  // Major coordinates (logical) whose pixels can touch the clip box.
  const i64 lo = (xMajor ? i64{box.left} - t.dx() : i64{box.top} - t.dy()) - width - 1;
  const i64 hi = (xMajor ? i64{box.right} - t.dx() : i64{box.bottom} - t.dy()) + width + 1;
  i64 k0 = sMaj > 0 ? lo - maj0 : maj0 - hi + 1, k1 = sMaj > 0 ? hi - maj0 : maj0 - lo + 1;
  k0 = std::max<i64>(k0, 0);
  k1 = std::min<i64>(k1, n);
  for (i64 k = k0; k < k1; ++k) {
    const i128 num = i128{2} * m * k + n - (sMin > 0 ? 0 : 1);
    const i64 q = static_cast<i64>(num / (i128{2} * n));
    const i64 major = maj0 + sMaj * k, minor = min0 + sMin * q;
    if (xMajor)
      plot(major, minor);
    else
      plot(minor, major);
  }
}

void Normalize(int& l, int& t, int& r, int& b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
}

Rows RectRows(int l, int t, int r, int b) {
  Rows rows(static_cast<size_t>(std::max(0, b - t)));
  if (l < r)
    for (auto& row : rows) row.push_back({l, r});
  return rows;
}

// Logical rows [top, bottom) of a shape that can show through the clip: the
// clip box's rows widened by the pen's width (the outline of a cut shape is
// drawn at the cut, which then lies outside the box). Empty when none.
std::pair<int, int> VisibleRows(Target& t, int top, int bottom) {
  if (t.clip().empty()) return {top, top};
  int width = 1;
  PenPixel(*t.dc(), &width);
  const RECT box = t.clip().Box();
  const std::int64_t a = std::int64_t{box.top} - t.dy() - width - 1;
  const std::int64_t b = std::int64_t{box.bottom} - t.dy() + width + 1;
  const int r0 = static_cast<int>(std::clamp<std::int64_t>(a, top, bottom));
  const int r1 = static_cast<int>(std::clamp<std::int64_t>(b, r0, bottom));
  return {r0, r1};
}

// A brush handle, or a system colour index + 1 as the window classes use.
std::optional<std::uint32_t> BrushOrSysColor(const DCObj& dc, HBRUSH brush) {
  if (brush > 0 && brush <= 31) return PixelFromColor(GetSysColor(static_cast<int>(brush) - 1));
  return BrushPixel(dc, brush);
}

// Surface rectangle of a logical one, cut to the clip box (empty when nothing
// of it shows), so huge rectangles cost only their visible rows.
RECT VisibleRect(const Target& t, int l, int tp, int r, int b) {
  const RECT box = t.clip().Box();
  auto cut = [](std::int64_t v, LONG lo, LONG hi) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, lo, std::max(lo, hi)));
  };
  RECT out;
  out.left = cut(std::int64_t{l} + t.dx(), box.left, box.right);
  out.top = cut(std::int64_t{tp} + t.dy(), box.top, box.bottom);
  out.right = cut(std::int64_t{r} + t.dx(), box.left, box.right);
  out.bottom = cut(std::int64_t{b} + t.dy(), box.top, box.bottom);
  if (out.left >= out.right || out.top >= out.bottom) out = RECT{};
  return out;
}

void FillLogicalRect(Target& t, int l, int tp, int r, int b, std::uint32_t v) {
  const RECT rc = VisibleRect(t, l, tp, r, b);
  for (int y = rc.top; y < rc.bottom; ++y) t.FillSpan(y, rc.left, rc.right, v);
}

}  // namespace

}  // namespace w32::gdi::detail

namespace w32 {

using namespace gdi::detail;  // NOLINT

BOOL LineTo(HDC hdc, int x, int y) {
  Target t(hdc);
  if (!t.dc()) return FALSE;
  POINT from = t.dc()->st.cur;
  t.dc()->st.cur = {x, y};
  if (!t.ok()) return TRUE;
  int width = 1;
  if (auto pen = PenPixel(*t.dc(), &width)) DrawLine(t, from.x, from.y, x, y, *pen, width);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  if (!pts || count < 2) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  int width = 1;
  auto pen = PenPixel(*t.dc(), &width);
  if (!pen) return TRUE;
  for (int i = 0; i + 1 < count; ++i)
    DrawLine(t, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, *pen, width);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  if (!pts || count < 2) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  if (auto brush = SelectedBrushPixel(*t.dc()); brush && !t.clip().empty()) {
    // Only the rows that can show are built.
    const RECT box = t.clip().Box();
    const auto rowOf = [](std::int64_t y) {
      return static_cast<int>(std::clamp<std::int64_t>(y, INT_MIN, INT_MAX));
    };
    auto r = PolygonRegion(pts, count, ALTERNATE, rowOf(std::int64_t{box.top} - t.dy()),
                           rowOf(std::int64_t{box.bottom} - t.dy()));
    r->Offset(t.dx(), t.dy());
    FillRegion(t, *r, *brush);
  }
  int width = 1;
  if (auto pen = PenPixel(*t.dc(), &width)) {
    for (int i = 0; i < count; ++i) {
      const POINT& a = pts[i];
      const POINT& b = pts[(i + 1) % count];
      DrawLine(t, a.x, a.y, b.x, b.y, *pen, width);
    }
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Normalize(left, top, right, bottom);
  Target t(hdc);
  if (!t.ok()) return FALSE;
  // Without a pen the filled area is one pixel smaller on the right and bottom.
  if (!PenPixel(*t.dc(), nullptr)) {
    --right;
    --bottom;
  }
  const auto [r0, r1] = VisibleRows(t, top, bottom);
  DrawShape(t, r0, RectRows(left, r0, right, r1));
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  Normalize(left, top, right, bottom);
  Target t(hdc);
  if (!t.ok()) return FALSE;
  if (!PenPixel(*t.dc(), nullptr)) {
    --right;
    --bottom;
  }
  const auto [r0, r1] = VisibleRows(t, top, bottom);
  DrawShape(t, r0, RoundRectRows(left, top, right, bottom, width, height, r0, r1));
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Normalize(left, top, right, bottom);
  return RoundRect(hdc, left, top, right, bottom, right - left, bottom - top);
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  if (!rc) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  auto v = BrushOrSysColor(*t.dc(), brush);
  if (!v) return FALSE;
  FillLogicalRect(t, rc->left, rc->top, rc->right, rc->bottom, *v);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  if (!rc) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  auto v = BrushOrSysColor(*t.dc(), brush);
  if (!v) return FALSE;
  int l = rc->left, tp = rc->top, r = rc->right, b = rc->bottom;
  if (l >= r || tp >= b) return TRUE;
  FillLogicalRect(t, l, tp, r, tp + 1, *v);
  FillLogicalRect(t, l, b - 1, r, b, *v);
  FillLogicalRect(t, l, tp, l + 1, b, *v);
  FillLogicalRect(t, r - 1, tp, r, b, *v);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  if (!rc) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  const RECT v = VisibleRect(t, rc->left, rc->top, rc->right, rc->bottom);
  for (int y = v.top; y < v.bottom; ++y) t.XorSpan(y, v.left, v.right, 0xFFFFFF);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  if (!rc) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  using i64 = std::int64_t;
  const i64 l = rc->left, tp = rc->top, r = rc->right, b = rc->bottom;
  if (l >= r || tp >= b) return TRUE;
  // Every other pixel of the border is inverted (so drawing twice removes
  // it); only the pixels inside the clip box are visited.
  const RECT box = t.clip().Box();
  if (t.clip().empty()) return TRUE;
  const i64 bx0 = i64{box.left} - t.dx(), bx1 = i64{box.right} - t.dx();
  const i64 by0 = i64{box.top} - t.dy(), by1 = i64{box.bottom} - t.dy();
  auto dot = [&](i64 x, i64 y) {
    if (((x + y) & 1) == 0) t.XorSpan(t.Y(y), t.X(x), t.X(x) + 1, 0xFFFFFF);
  };
  auto row = [&](i64 y) {
    if (y < by0 || y >= by1) return;
    for (i64 x = std::max(l, bx0); x < std::min(r, bx1); ++x) dot(x, y);
  };
  auto column = [&](i64 x) {
    if (x < bx0 || x >= bx1) return;
    for (i64 y = std::max(tp + 1, by0); y < std::min(b - 1, by1); ++y) dot(x, y);
  };
  row(tp);
  if (b - 1 > tp) row(b - 1);
  column(l);
  if (r - 1 > l) column(r - 1);
  return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags) {
  if (!rc) return FALSE;
  Target t(hdc);
  if (!t.ok()) return FALSE;
  RECT r = *rc;
  auto px = [](int index) { return gdi::PixelFromColor(GetSysColor(index)); };
  // One ring of the edge: top-left colour along the top and left sides,
  // bottom-right colour along the bottom and right sides.
  auto ring = [&](std::uint32_t tl, std::uint32_t br) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (flags & BF_TOP) FillLogicalRect(t, r.left, r.top, r.right, r.top + 1, tl);
    if (flags & BF_LEFT) FillLogicalRect(t, r.left, r.top, r.left + 1, r.bottom, tl);
    if (flags & BF_BOTTOM) FillLogicalRect(t, r.left, r.bottom - 1, r.right, r.bottom, br);
    if (flags & BF_RIGHT) FillLogicalRect(t, r.right - 1, r.top, r.right, r.bottom, br);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  const bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (mono)
      ring(px(COLOR_WINDOWFRAME), px(COLOR_WINDOWFRAME));
    else if (flat)
      ring(px(COLOR_BTNSHADOW), px(COLOR_BTNSHADOW));
    else if (edge & BDR_RAISEDOUTER)
      ring(px(COLOR_3DLIGHT), px(COLOR_3DDKSHADOW));
    else
      ring(px(COLOR_BTNSHADOW), px(COLOR_BTNHIGHLIGHT));
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (mono || flat)
      ring(px(COLOR_WINDOW), px(COLOR_WINDOW));
    else if (edge & BDR_RAISEDINNER)
      ring(px(COLOR_BTNHIGHLIGHT), px(COLOR_BTNSHADOW));
    else
      ring(px(COLOR_3DDKSHADOW), px(COLOR_3DLIGHT));
  }
  if (flags & BF_MIDDLE)
    FillLogicalRect(t, r.left, r.top, r.right, r.bottom, px(mono ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

namespace {

// Paints a region (logical coordinates) with a brush, or inverts it.
BOOL PaintRegion(HDC hdc, RegionData data, std::optional<HBRUSH> brush) {
  Target t(hdc);
  if (!t.ok()) return FALSE;
  data.Offset(t.dx(), t.dy());
  if (!brush) {
    for (const Band& b : data.bands())
      for (int y = b.y0; y < b.y1; ++y)
        for (const Span& s : b.spans) t.XorSpan(y, s.x0, s.x1, 0xFFFFFF);
    return TRUE;
  }
  auto v = BrushOrSysColor(*t.dc(), *brush);
  if (!v) return FALSE;
  FillRegion(t, data, *v);
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  auto r = Find<RegionObj>(rgn, Kind::Region);
  return r ? PaintRegion(hdc, r->rgn, brush) : FALSE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH));
  return FillRgn(hdc, rgn, brush);
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  auto r = Find<RegionObj>(rgn, Kind::Region);
  if (!r || w < 0 || h < 0) return FALSE;
  // A frame as wide as the region is all of it.
  const RECT box = r->rgn.Box();
  w = static_cast<int>(std::min<std::int64_t>(w, std::int64_t{box.right} - box.left));
  h = static_cast<int>(std::min<std::int64_t>(h, std::int64_t{box.bottom} - box.top));
  // The frame is what the region loses when shifted w across and h down.
  RegionData inner = r->rgn;
  auto keepShifted = [&](int dx, int dy) {
    RegionData m = r->rgn;
    m.Offset(dx, dy);
    inner = RegionData::Combine(inner, m, RGN_AND);
  };
  for (int i = 1; i <= w; ++i) keepShifted(-i, 0), keepShifted(i, 0);
  for (int i = 1; i <= h; ++i) keepShifted(0, -i), keepShifted(0, i);
  return PaintRegion(hdc, RegionData::Combine(r->rgn, inner, RGN_DIFF), brush);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  auto r = Find<RegionObj>(rgn, Kind::Region);
  return r ? PaintRegion(hdc, r->rgn, std::nullopt) : FALSE;
}

}  // namespace w32
