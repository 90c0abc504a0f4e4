// Regions as bands of spans, their combination, and the shape builders
// (round rectangles, ellipses, polygons) that regions and drawing share.
#include <algorithm>
#include <climits>
#include <cmath>

#include "internal.h"

namespace w32::gdi::detail {

RegionData RegionData::FromRect(int left, int top, int right, int bottom) {
  RegionData r;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) r.bands_.push_back({top, bottom, {{left, right}}});
  return r;
}

RegionData RegionData::FromRows(int top, const std::vector<std::vector<Span>>& rows) {
  RegionData r;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    int y = top + static_cast<int>(i);
    r.AppendBand(y, y + 1, rows[i]);
  }
  return r;
}

void RegionData::AppendBand(int y0, int y1, std::vector<Span> spans) {
  if (spans.empty() || y0 >= y1) return;
  if (!bands_.empty()) {
    Band& last = bands_.back();
    if (last.y1 == y0 && last.spans == spans) {
      last.y1 = y1;
      return;
    }
  }
  bands_.push_back({y0, y1, std::move(spans)});
}

RECT RegionData::Box() const {
  RECT rc;
  if (bands_.empty()) return rc;
  rc.left = INT_MAX;
  rc.right = INT_MIN;
  for (const Band& b : bands_) {
    rc.left = std::min<LONG>(rc.left, b.spans.front().x0);
    rc.right = std::max<LONG>(rc.right, b.spans.back().x1);
  }
  rc.top = bands_.front().y0;
  rc.bottom = bands_.back().y1;
  return rc;
}

int RegionData::Complexity() const {
  if (bands_.empty()) return NULLREGION;
  if (bands_.size() == 1 && bands_[0].spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

const std::vector<Span>* RegionData::RowSpans(int y) const {
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int v, const Band& b) { return v < b.y1; });
  if (it == bands_.end() || y < it->y0) return nullptr;
  return &it->spans;
}

bool RegionData::Contains(int x, int y) const {
  const auto* spans = RowSpans(y);
  if (!spans) return false;
  auto it = std::upper_bound(spans->begin(), spans->end(), x,
                             [](int v, const Span& s) { return v < s.x1; });
  return it != spans->end() && x >= it->x0;
}

bool RegionData::CanOffset(int dx, int dy) const {
  if (bands_.empty()) return true;
  const RECT box = Box();
  auto fits = [](std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
  return fits(std::int64_t{box.left} + dx) && fits(std::int64_t{box.right} + dx) &&
         fits(std::int64_t{box.top} + dy) && fits(std::int64_t{box.bottom} + dy);
}

void RegionData::Offset(std::int64_t dx, std::int64_t dy) {
  // Held to the integer range: parts carried beyond it lie off every image.
  auto add = [](int v, std::int64_t d) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{v} + d, INT_MIN, INT_MAX));
  };
  for (Band& b : bands_) {
    b.y0 = add(b.y0, dy);
    b.y1 = add(b.y1, dy);
    for (Span& s : b.spans) {
      s.x0 = add(s.x0, dx);
      s.x1 = add(s.x1, dx);
    }
  }
}

bool RegionData::operator==(const RegionData& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    if (bands_[i].y0 != o.bands_[i].y0 || bands_[i].y1 != o.bands_[i].y1 ||
        bands_[i].spans != o.bands_[i].spans)
      return false;
  }
  return true;
}

namespace {

bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      return a;
  }
}

// Combines two span lists by sweeping over every span boundary.
std::vector<Span> CombineSpans(const std::vector<Span>* a, const std::vector<Span>* b, int mode) {
  static const std::vector<Span> kNone;
  const auto& sa = a ? *a : kNone;
  const auto& sb = b ? *b : kNone;
  std::vector<int> xs;
  xs.reserve(2 * (sa.size() + sb.size()));
  for (const Span& s : sa) xs.insert(xs.end(), {s.x0, s.x1});
  for (const Span& s : sb) xs.insert(xs.end(), {s.x0, s.x1});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < sa.size() && sa[ia].x1 <= x) ++ia;
    while (ib < sb.size() && sb[ib].x1 <= x) ++ib;
    bool inA = ia < sa.size() && sa[ia].x0 <= x;
    bool inB = ib < sb.size() && sb[ib].x0 <= x;
    if (!Apply(mode, inA, inB)) continue;
    if (!out.empty() && out.back().x1 == x) {
      out.back().x1 = xs[i + 1];
    } else {
      out.push_back({x, xs[i + 1]});
    }
  }
  return out;
}

}  // namespace

RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<int> ys;
  for (const Band& band : a.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  for (const Band& band : b.bands_) ys.insert(ys.end(), {band.y0, band.y1});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionData out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < a.bands_.size() && a.bands_[ia].y1 <= y) ++ia;
    while (ib < b.bands_.size() && b.bands_[ib].y1 <= y) ++ib;
    const std::vector<Span>* sa =
        ia < a.bands_.size() && a.bands_[ia].y0 <= y ? &a.bands_[ia].spans : nullptr;
    const std::vector<Span>* sb =
        ib < b.bands_.size() && b.bands_[ib].y0 <= y ? &b.bands_[ib].spans : nullptr;
    if (!sa && !sb) continue;
    out.AppendBand(y, ys[i + 1], CombineSpans(sa, sb, mode));
  }
  return out;
}

namespace {

// Corner ellipses up to this size (either axis) are traced pixel by pixel;
// larger ones, which no window has, are sampled row by row.
constexpr std::int64_t kMaxTracedCorner = 1 << 16;

// Left insets of the rows of an ellipse that fills a box of ew x eh pixels
// (2 <= ew, eh <= kMaxTracedCorner), from the top row to the middle one. The
// ellipse runs through the centres of the box's outermost pixels and is
// traced with an integer error term from the middle rows outward, one pixel
// step at a time, the way the platform builds its rounded corners; a row's
// inset is its leftmost traced pixel.
std::vector<int> TracedInsets(std::int64_t ew, std::int64_t eh) {
  const std::int64_t a = ew - 1, b = eh - 1, odd = b & 1;
  const std::int64_t a8 = 8 * a * a, b8 = 8 * b * b;
  std::int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  std::int64_t err = dx + dy + odd * a * a;
  // Leftmost pixel of each row of the lower half (rows (b + 1) / 2 .. b).
  std::vector<std::int64_t> left(static_cast<size_t>(b + 1), a);
  auto mark = [&](std::int64_t x, std::int64_t y) {
    if (y >= 0 && y <= b) left[static_cast<size_t>(y)] = std::min(left[static_cast<size_t>(y)], x);
  };
  std::int64_t x0 = 0, x1 = a, yDown = (b + 1) / 2, yUp = yDown - odd;
  do {
    mark(x0, yDown);
    mark(x0, b - yUp);  // the upper half's pixel, mirrored into the lower half
    const std::int64_t e2 = 2 * err;
    if (e2 <= dy) {
      ++yDown;
      --yUp;
      dy += a8;
      err += dy;
    }
    if (e2 >= dx || 2 * err > dy) {
      ++x0;
      --x1;
      dx += b8;
      err += dx;
    }
  } while (x0 <= x1);
  // A very flat ellipse stops before its tips: finish them one column in.
  while (yDown - yUp <= b) {
    mark(x0 - 1, yDown++);
    mark(x0 - 1, b - yUp--);
  }
  // Row k from the top mirrors row b - k of the lower half.
  std::vector<int> insets(static_cast<size_t>(b / 2 + 1));
  for (std::int64_t k = 0; k <= b / 2; ++k)
    insets[static_cast<size_t>(k)] =
        static_cast<int>(std::max<std::int64_t>(0, left[static_cast<size_t>(b - k)]));
  return insets;
}

// Inset of row k of a corner ellipse too large to trace: the first pixel
// whose centre lies inside the ellipse that fills the ew x eh box.
int SampledInset(std::int64_t ew, std::int64_t eh, std::int64_t k) {
  const double a = static_cast<double>(ew) / 2.0, b = static_cast<double>(eh) / 2.0;
  const double dy = b - (static_cast<double>(k) + 0.5);
  const double t = 1.0 - (dy * dy) / (b * b);
  const double dx = t > 0 ? a * std::sqrt(t) : 0.0;
  return std::max(0, static_cast<int>(std::ceil(a - dx - 0.5 - 1e-9)));
}

}  // namespace

// Rows of the rectangle [left, right) x [top, bottom) with an ew x eh corner
// ellipse in each corner (taken no larger than the rectangle; under 2 pixels
// in either axis, no rounding). The shape is symmetric top/bottom and
// left/right.
std::vector<std::vector<Span>> RoundRectRows(int left, int top, int right, int bottom, int ew,
                                             int eh, int firstRow, int endRow) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const std::int64_t w = std::int64_t{right} - left, h = std::int64_t{bottom} - top;
  std::vector<std::vector<Span>> rows;
  if (w <= 0 || h <= 0) return rows;
  const std::int64_t cw = std::min<std::int64_t>(std::abs(std::int64_t{ew}), w);
  const std::int64_t ch = std::min<std::int64_t>(std::abs(std::int64_t{eh}), h);
  const std::int64_t j0 = std::clamp<std::int64_t>(std::int64_t{firstRow} - top, 0, h);
  const std::int64_t j1 = std::clamp<std::int64_t>(std::int64_t{endRow} - top, j0, h);
  rows.resize(static_cast<size_t>(j1 - j0));
  const bool round = cw >= 2 && ch >= 2;
  const bool traced = round && cw <= kMaxTracedCorner && ch <= kMaxTracedCorner;
  const std::vector<int> insets = traced ? TracedInsets(cw, ch) : std::vector<int>();
  const std::int64_t cornerRows = round ? (ch + 1) / 2 : 0;
  for (std::int64_t j = j0; j < j1; ++j) {
    const std::int64_t k = std::min(j, h - 1 - j);  // distance from the nearer edge row
    int inset = 0;
    if (k < cornerRows) inset = traced ? insets[static_cast<size_t>(k)] : SampledInset(cw, ch, k);
    if (std::int64_t{left} + inset < std::int64_t{right} - inset)
      rows[static_cast<size_t>(j - j0)].push_back({left + inset, right - inset});
  }
  return rows;
}

std::optional<RegionData> RoundRectRegion(int left, int top, int right, int bottom, int ew,
                                          int eh) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The region leaves out the rectangle's last column and row.
  if (left < right) --right;
  if (top < bottom) --bottom;
  const std::int64_t w = std::int64_t{right} - left, h = std::int64_t{bottom} - top;
  if (w <= 0 || h <= 0) return RegionData();
  const std::int64_t cw = std::min<std::int64_t>(std::abs(std::int64_t{ew}), w);
  const std::int64_t ch = std::min<std::int64_t>(std::abs(std::int64_t{eh}), h);
  if (cw < 2 || ch < 2) return RegionData::FromRect(left, top, right, bottom);
  if (cw > kMaxTracedCorner || ch > kMaxTracedCorner) return std::nullopt;
  // Corner rows one by one, the straight sides between them as one band.
  const int c = static_cast<int>((ch + 1) / 2);
  RegionData r =
      RegionData::FromRows(top, RoundRectRows(left, top, right, bottom, ew, eh, top, top + c));
  r.AppendBand(top + c, bottom - c, {{left, right}});
  const RegionData low = RegionData::FromRows(
      std::max(top + c, bottom - c),
      RoundRectRows(left, top, right, bottom, ew, eh, std::max(top + c, bottom - c), bottom));
  for (const Band& b : low.bands()) r.AppendBand(b.y0, b.y1, b.spans);
  return r;
}

namespace {

__extension__ typedef __int128 i128;

i128 FloorDiv(i128 a, i128 b) {
  if (b < 0) {
    a = -a;
    b = -b;
  }
  i128 q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

}  // namespace

// Polygon fill by pixel centres: a pixel (x, y) is inside when (x + 0.5,
// y + 0.5) is, by the even-odd or the winding rule; edges are half-open in y.
std::optional<RegionData> PolygonRegion(const POINT* pts, int count, int fillMode, int firstRow,
                                        int endRow, std::int64_t maxRows) {
  RegionData out;
  if (!pts || count < 3) return out;
  int ymin = INT_MAX, ymax = INT_MIN;
  for (int i = 0; i < count; ++i) {
    ymin = std::min<int>(ymin, pts[i].y);
    ymax = std::max<int>(ymax, pts[i].y);
  }
  ymin = std::max(ymin, firstRow);
  ymax = std::min(ymax, endRow);
  if (ymin >= ymax) return out;
  if (std::int64_t{ymax} - ymin > maxRows) return std::nullopt;
  struct Cross {
    std::int64_t x;  // first pixel column at or right of the crossing
    int dir;
  };
  std::vector<Cross> xs;
  std::vector<std::vector<Span>> rows(static_cast<size_t>(std::int64_t{ymax} - ymin));
  for (int y = ymin; y < ymax; ++y) {
    xs.clear();
    const std::int64_t yc2 = 2 * static_cast<std::int64_t>(y) + 1;  // 2 * (y + 0.5)
    for (int i = 0; i < count; ++i) {
      const POINT& p = pts[i];
      const POINT& q = pts[(i + 1) % count];
      if (p.y == q.y) continue;
      std::int64_t y0 = p.y, y1 = q.y, x0 = p.x, x1 = q.x;
      int dir = 1;
      if (y0 > y1) {
        std::swap(y0, y1);
        std::swap(x0, x1);
        dir = -1;
      }
      if (yc2 < 2 * y0 || yc2 >= 2 * y1) continue;
      // Crossing x = x0 + (yc - y0) * (x1 - x0) / (y1 - y0), as num / den;
      // 128-bit, as edges may span the whole coordinate range both ways.
      const i128 den = 2 * (y1 - y0);
      const i128 num = i128{yc2 - 2 * y0} * (x1 - x0) + i128{2 * x0} * (y1 - y0);
      // Smallest pixel x with x + 0.5 >= num / den: ceil((2num - den) / (2den)).
      const i128 first = -FloorDiv(-(2 * num - den), 2 * den);
      // The crossing lies between the edge's ends, so it fits in 64 bits.
      xs.push_back({static_cast<std::int64_t>(first), dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    auto& row = rows[static_cast<size_t>(y - ymin)];
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      bool inside;
      if (fillMode == WINDING) {
        wind += xs[i].dir;
        inside = wind != 0;
      } else {
        inside = (i % 2) == 0;
      }
      int x0 = static_cast<int>(xs[i].x), x1 = static_cast<int>(xs[i + 1].x);
      if (!inside || x0 >= x1) continue;
      if (!row.empty() && row.back().x1 >= x0) {
        row.back().x1 = std::max(row.back().x1, x1);
      } else {
        row.push_back({x0, x1});
      }
    }
  }
  return RegionData::FromRows(ymin, rows);
}

}  // namespace w32::gdi::detail

// ---- the region calls ----
namespace w32 {

using gdi::detail::Find;
using gdi::detail::Kind;
using gdi::detail::RegionData;
using gdi::detail::RegionObj;

namespace {

HRGN NewRegion(RegionData r) {
  auto obj = std::make_shared<RegionObj>();
  obj->rgn = std::move(r);
  return gdi::detail::AddObject(obj);
}

std::shared_ptr<RegionObj> Rgn(HRGN h) { return Find<RegionObj>(h, Kind::Region); }

// Rows a polygon region may span (far more than any screen has).
constexpr std::int64_t kMaxPolygonRows = 1 << 18;

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(RegionData::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return 0;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  auto r = gdi::detail::RoundRectRegion(left, top, right, bottom, width, height);
  if (!r) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return NewRegion(std::move(*r));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  // The corner ellipse is the whole rectangle (taken no larger than it).
  return CreateRoundRectRgn(left, top, right, bottom, INT_MAX, INT_MAX);
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return 0;
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 0 || count > kMaxPolygonPoints ||
      (fillMode != ALTERNATE && fillMode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto r = gdi::detail::PolygonRegion(pts, count, fillMode, INT_MIN, INT_MAX, kMaxPolygonRows);
  if (!r) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return NewRegion(std::move(*r));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  auto r = Rgn(rgn);
  if (!r) return FALSE;
  r->rgn = RegionData::FromRect(left, top, right, bottom);
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  auto d = Rgn(dst), a = Rgn(src1);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    RegionData copy = a->rgn;
    d->rgn = std::move(copy);
    return d->rgn.Complexity();
  }
  auto b = Rgn(src2);
  if (!b) return ERROR;
  d->rgn = RegionData::Combine(a->rgn, b->rgn, mode);
  return d->rgn.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto r = Rgn(rgn);
  if (!r || !r->rgn.CanOffset(dx, dy)) return ERROR;
  r->rgn.Offset(dx, dy);
  return r->rgn.Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto r = Rgn(rgn);
  return r && r->rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  auto r = Rgn(rgn);
  if (!r || !rc) return FALSE;
  RegionData box = RegionData::FromRect(rc->left, rc->top, rc->right, rc->bottom);
  return RegionData::Combine(r->rgn, box, RGN_AND).empty() ? FALSE : TRUE;
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  auto r = Rgn(rgn);
  if (!r || !rc) return ERROR;
  *rc = r->rgn.Box();
  return r->rgn.Complexity();
}

std::vector<RECT> gdi::GetRegionRects(HRGN rgn) {
  std::vector<RECT> out;
  auto r = Rgn(rgn);
  if (!r) return out;
  for (const auto& band : r->rgn.bands())
    for (const auto& span : band.spans) out.push_back(RECT{span.x0, band.y0, span.x1, band.y1});
  return out;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Rgn(a), rb = Rgn(b);
  if (!ra || !rb) return ERROR;
  return ra->rgn == rb->rgn ? TRUE : FALSE;
}

}  // namespace w32
