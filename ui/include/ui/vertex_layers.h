// Outlines of non-rectangular button shapes.
//
// A shape is kept as four outline layers: layer 0 is the outline itself,
// layers 1 to 3 the same outline 1, 2 and 4 pixels further in. Generators
// make a rectangle, a diamond, a circle and a capsule (a rectangle with
// half-circle ends) from a client rectangle; CreateRegion turns one layer
// into a polygon region for the button's window.
#pragma once

#include "afx/cobject.h"
#include "afx/gdi.h"
#include "w32/base.h"

// One integer vertex in window client coordinates.
class CVertexPoint : public CObject {
 public:
  CVertexPoint();
  CVertexPoint(const w32::POINT& point);  // NOLINT: converts like the platform's point
  CVertexPoint(const int& x, const int& y);
  CVertexPoint(const CVertexPoint& other);
  ~CVertexPoint() override;

  // 1 when x or y differ, else 0.
  w32::BOOL operator!=(const CVertexPoint& other) const;
  // Writes the vertex into `point` and answers it.
  w32::POINT GetPoint(w32::POINT& point) const;

  int m_nX;
  int m_nY;
};

// The four outline layers of a shape. Each layer owns its points: every
// entry is a heap copy made here, deleted by Clear, by the destructor and
// when SetVertex or RemoveVertex replaces or takes it out.
//
// Layer indexes run from 0 to 3; a layer or point index out of range is
// refused: counts answer 0, GetVertex null and the editing calls FALSE.
class CVertexLayers : public CObject {
 public:
  static constexpr int kLayerCount = 4;
  // Most points a region is built from (the platform's polygon limit).
  static constexpr int kMaxRegionPoints = w32::kMaxPolygonPoints;

  enum Shape { kRectangle = 0, kDiamond = 1, kCircle = 2, kCapsule = 3 };

  CVertexLayers();
  ~CVertexLayers() override;

  // Deletes every point of the four layers and empties them.
  void Clear();

  int GetPointCount(const int& layer) const;
  // The point at `index` of `layer` (still owned by the layers), or null.
  CVertexPoint* GetVertex(const int& layer, const int& index) const;
  // Appends a copy of `point`.
  w32::BOOL AddVertex(const int& layer, const CVertexPoint& point);
  // Inserts a copy at `index` (0 to the point count); later points move up.
  w32::BOOL InsertVertex(const int& layer, const int& index, const CVertexPoint& point);
  // Replaces the point at `index` by a copy of `point`, deleting the old one.
  w32::BOOL SetVertex(const int& layer, const int& index, const CVertexPoint& point);
  // Takes the point at `index` out of the layer and deletes it.
  w32::BOOL RemoveVertex(const int& layer, const int& index);

  // 1 when layer 0 holds a point and layers 1 to 3 hold as many as layer 0.
  w32::BOOL IsUniform() const;
  // Appends to each non-empty layer a copy of its first point when its last
  // point differs from it.
  void CloseOutlines();

  // Shape 0 rectangle, 1 diamond, 2 circle, 3 capsule (both with the default
  // vertex count); any other value leaves the layers as they are.
  void BuildShape(const w32::RECT& rect, int shape);
  void BuildRectangle(const w32::RECT& rect);
  void BuildDiamond(const w32::RECT& rect);
  // A vertex count below 2 (circle) or 1 (capsule) asks for the default:
  // the radius. A shape whose count comes out below 1 leaves the layers empty.
  void BuildCircle(const w32::RECT& rect, int vertexCount);
  void BuildCapsule(const w32::RECT& rect, int vertexCount);

  // Closes the outlines, then builds a polygon region (alternate fill) from
  // the points of `layer` into `region`, which must not hold a region yet.
  // FALSE, with `region` untouched, when the layer is empty or holds more
  // than kMaxRegionPoints points.
  w32::BOOL CreateRegion(CRgn* region, const int& layer);

  // Clear, then copies of all points of `other`, layer by layer. Copying
  // from itself keeps the layers as they are.
  void CopyFrom(const CVertexLayers& other);

 protected:
  CObArray m_Layers[kLayerCount];

 private:
  static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
  void ClearLayer(int layer);
  void Append(int layer, long long x, long long y);
  void AppendPolar(int layer, double cx, double cy, double radius, double angle);
};
