#include "ui/vertex_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inset of each layer from the outline, in pixels.
constexpr int kInset[CVertexLayers::kLayerCount] = {0, 1, 2, 4};

constexpr long long kMinCoord = std::numeric_limits<int>::min();
constexpr long long kMaxCoord = std::numeric_limits<int>::max();

int ClampCoord(long long v) { return static_cast<int>(std::clamp(v, kMinCoord, kMaxCoord)); }

// A computed coordinate becomes an integer by adding 0.5 and truncating
// toward zero; far values stop at the ends of the 32-bit range.
int RoundCoord(double v) {
  double r = std::trunc(v + 0.5);
  if (!(r >= static_cast<double>(kMinCoord))) return static_cast<int>(kMinCoord);
  if (r > static_cast<double>(kMaxCoord)) return static_cast<int>(kMaxCoord);
  return static_cast<int>(r);
}

// The generators' rectangle: right and bottom moved in by one so they
// address the last pixel column and row. 64-bit, so no edge overflows.
struct Box {
  long long left, top, right, bottom;
  explicit Box(const w32::RECT& rc)
      : left(rc.left), top(rc.top), right(rc.right - 1LL), bottom(rc.bottom - 1LL) {}
  long long W() const { return right - left; }
  long long H() const { return bottom - top; }
};

}  // namespace

// ---- CVertexPoint ----

CVertexPoint::CVertexPoint() : m_nX(0), m_nY(0) {}
CVertexPoint::CVertexPoint(const w32::POINT& point) : m_nX(point.x), m_nY(point.y) {}
CVertexPoint::CVertexPoint(const int& x, const int& y) : m_nX(x), m_nY(y) {}
CVertexPoint::CVertexPoint(const CVertexPoint& other)
    : CObject(), m_nX(other.m_nX), m_nY(other.m_nY) {}
CVertexPoint::~CVertexPoint() = default;

w32::BOOL CVertexPoint::operator!=(const CVertexPoint& other) const {
  return (m_nX != other.m_nX || m_nY != other.m_nY) ? w32::TRUE : w32::FALSE;
}

w32::POINT CVertexPoint::GetPoint(w32::POINT& point) const {
  point.x = m_nX;
  point.y = m_nY;
  return point;
}

// ---- CVertexLayers ----

CVertexLayers::CVertexLayers() = default;

CVertexLayers::~CVertexLayers() { Clear(); }

void CVertexLayers::ClearLayer(int layer) {
  CObArray& a = m_Layers[layer];
  for (int i = 0; i < a.GetSize(); ++i) delete static_cast<CVertexPoint*>(a.GetAt(i));
  a.RemoveAll();
}

void CVertexLayers::Clear() {
  for (int layer = 0; layer < kLayerCount; ++layer) ClearLayer(layer);
}

int CVertexLayers::GetPointCount(const int& layer) const {
  return ValidLayer(layer) ? m_Layers[layer].GetSize() : 0;
}

CVertexPoint* CVertexLayers::GetVertex(const int& layer, const int& index) const {
  if (!ValidLayer(layer)) return nullptr;
  return static_cast<CVertexPoint*>(m_Layers[layer].GetAt(index));
}

w32::BOOL CVertexLayers::AddVertex(const int& layer, const CVertexPoint& point) {
  if (!ValidLayer(layer)) return w32::FALSE;
  m_Layers[layer].Add(new CVertexPoint(point));
  return w32::TRUE;
}

w32::BOOL CVertexLayers::InsertVertex(const int& layer, const int& index,
                                      const CVertexPoint& point) {
  // Only up to the end: the array would otherwise pad the layer with nulls.
  if (!ValidLayer(layer) || index < 0 || index > m_Layers[layer].GetSize()) return w32::FALSE;
  m_Layers[layer].InsertAt(index, new CVertexPoint(point));
  return w32::TRUE;
}

w32::BOOL CVertexLayers::SetVertex(const int& layer, const int& index, const CVertexPoint& point) {
  CVertexPoint* old = GetVertex(layer, index);
  if (!old) return w32::FALSE;
  m_Layers[layer].SetAt(index, new CVertexPoint(point));
  delete old;
  return w32::TRUE;
}

w32::BOOL CVertexLayers::RemoveVertex(const int& layer, const int& index) {
  CVertexPoint* old = GetVertex(layer, index);
  if (!old) return w32::FALSE;
  m_Layers[layer].RemoveAt(index);
  delete old;
  return w32::TRUE;
}

w32::BOOL CVertexLayers::IsUniform() const {
  const int count = m_Layers[0].GetSize();
  if (count < 1) return w32::FALSE;
  for (int layer = 1; layer < kLayerCount; ++layer) {
    if (m_Layers[layer].GetSize() != count) return w32::FALSE;
  }
  return w32::TRUE;
}

void CVertexLayers::CloseOutlines() {
  for (int layer = 0; layer < kLayerCount; ++layer) {
    const int count = m_Layers[layer].GetSize();
    if (count == 0) continue;
    const CVertexPoint* first = GetVertex(layer, 0);
    if (*GetVertex(layer, count - 1) != *first) AddVertex(layer, *first);
  }
}

void CVertexLayers::Append(int layer, long long x, long long y) {
  m_Layers[layer].Add(new CVertexPoint(ClampCoord(x), ClampCoord(y)));
}

void CVertexLayers::AppendPolar(int layer, double cx, double cy, double radius, double angle) {
  const int x = RoundCoord(cx + radius * std::cos(angle));
  const int y = RoundCoord(cy + radius * std::sin(angle));
  m_Layers[layer].Add(new CVertexPoint(x, y));
}

void CVertexLayers::BuildShape(const w32::RECT& rect, int shape) {
  switch (shape) {
    case kRectangle:
      BuildRectangle(rect);
      break;
    case kDiamond:
      BuildDiamond(rect);
      break;
    case kCircle:
      BuildCircle(rect, 0);
      break;
    case kCapsule:
      BuildCapsule(rect, 0);
      break;
    default:
      break;
  }
}

void CVertexLayers::BuildRectangle(const w32::RECT& rect) {
  Clear();
  const Box b(rect);
  // Clockwise on screen from the top-left corner.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    const int in = kInset[layer];
    Append(layer, b.left + in, b.top + in);
    Append(layer, b.right - in, b.top + in);
    Append(layer, b.right - in, b.bottom - in);
    Append(layer, b.left + in, b.bottom - in);
  }
  CloseOutlines();
}

void CVertexLayers::BuildDiamond(const w32::RECT& rect) {
  Clear();
  Box b(rect);
  // A square by the shorter side, centred along the longer one. The client
  // rectangle starts at (0, 0), so its right and bottom are its extents.
  if (b.right > b.bottom) {
    b.left = (b.right - b.bottom) / 2;
    b.right = b.left + b.bottom;
  } else {
    b.top = (b.bottom - b.right) / 2;
    b.bottom = b.top + b.right;
  }
  const long long midX = b.left + b.W() / 2;
  const long long midY = b.top + b.H() / 2;
  // Left, top, right and bottom corners.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    const int in = kInset[layer];
    Append(layer, b.left + in, midY);
    Append(layer, midX, b.top + in);
    Append(layer, b.right - in, midY);
    Append(layer, midX, b.bottom - in);
  }
  CloseOutlines();
}

void CVertexLayers::BuildCircle(const w32::RECT& rect, int vertexCount) {
  Clear();
  const Box b(rect);
  const long long cx = b.left + b.W() / 2;
  const long long cy = b.top + b.H() / 2;
  // Half the shorter side (the client rectangle starts at (0, 0)).
  const long long r = b.right > b.bottom ? cy : cx;
  const long long n = vertexCount >= 2 ? vertexCount : r;
  // A radius of 0 gives no vertex count: the layers stay empty.
  if (n < 1) return;
  // Clockwise on screen (y grows downward) from the rightmost point.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    ClearLayer(layer);
    const double rk = static_cast<double>(r - kInset[layer]);
    for (long long j = 0; j < n; ++j) {
      AppendPolar(layer, static_cast<double>(cx), static_cast<double>(cy), rk,
                  2 * kPi * static_cast<double>(j) / static_cast<double>(n));
    }
  }
  CloseOutlines();
}

void CVertexLayers::BuildCapsule(const w32::RECT& rect, int vertexCount) {
  Clear();
  const Box b(rect);
  long long r, x1, y1, x2, y2;
  double start;
  if (b.right > b.bottom) {
    // Wide: half circles at the right and left ends, from the top of the
    // right end clockwise.
    r = b.top + b.H() / 2;
    x1 = b.right - r, y1 = r;
    x2 = r, y2 = r;
    start = 3 * kPi / 2;
  } else {
    // Tall: half circles at the bottom and top ends, from the right side of
    // the bottom end clockwise.
    r = b.left + b.W() / 2;
    x1 = r, y1 = b.bottom - r;
    x2 = r, y2 = r;
    start = 0;
  }
  const long long n = vertexCount >= 1 ? vertexCount : r;
  if (n < 1) return;
  for (int layer = 0; layer < kLayerCount; ++layer) {
    ClearLayer(layer);
    const double rk = static_cast<double>(r - kInset[layer]);
    auto angle = [&](long long j) {
      return start + 2 * kPi * static_cast<double>(j) / static_cast<double>(n);
    };
    for (long long j = 0; j <= n / 2; ++j) {
      AppendPolar(layer, static_cast<double>(x1), static_cast<double>(y1), rk, angle(j));
    }
    for (long long j = n / 2; j <= n; ++j) {
      AppendPolar(layer, static_cast<double>(x2), static_cast<double>(y2), rk, angle(j));
    }
  }
  CloseOutlines();
}

w32::BOOL CVertexLayers::CreateRegion(CRgn* region, const int& layer) {
  CloseOutlines();
  // A region object that already holds a region would refuse the new one
  // and leave it unowned.
  if (!region || region->GetSafeHandle() != 0 || !ValidLayer(layer)) return w32::FALSE;
  const int count = m_Layers[layer].GetSize();
  // More points than a polygon region takes: a cut-off outline would give
  // a wrong shape, so no region is made.
  if (count < 1 || count > kMaxRegionPoints) return w32::FALSE;
  std::vector<w32::POINT> points(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) GetVertex(layer, i)->GetPoint(points[static_cast<size_t>(i)]);
  return region->CreatePolygonRgn(points.data(), count, w32::ALTERNATE);
}

void CVertexLayers::CopyFrom(const CVertexLayers& other) {
  if (&other == this) return;
  Clear();
  for (int layer = 0; layer < kLayerCount; ++layer) {
    for (int i = 0; i < other.GetPointCount(layer); ++i)
      AddVertex(layer, *other.GetVertex(layer, i));
  }
}
