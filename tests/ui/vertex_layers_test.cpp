#include "ui/vertex_layers.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Outline = std::vector<std::pair<int, int>>;
using Layers = std::vector<Outline>;

Outline LayerOf(const CVertexLayers& v, int layer) {
  Outline out;
  for (int i = 0; i < v.GetPointCount(layer); ++i) {
    const CVertexPoint* p = v.GetVertex(layer, i);
    out.emplace_back(p->m_nX, p->m_nY);
  }
  return out;
}

Layers AllOf(const CVertexLayers& v) {
  Layers out;
  for (int layer = 0; layer < CVertexLayers::kLayerCount; ++layer) out.push_back(LayerOf(v, layer));
  return out;
}

w32::RECT Client(int w, int h) { return w32::RECT{0, 0, w, h}; }

// Builds `shape` (0 to 3) with the given vertex count for circle and capsule.
void Build(CVertexLayers& v, int shape, const w32::RECT& rc, int count = 0) {
  switch (shape) {
    case 0:
      v.BuildRectangle(rc);
      break;
    case 1:
      v.BuildDiamond(rc);
      break;
    case 2:
      v.BuildCircle(rc, count);
      break;
    case 3:
      v.BuildCapsule(rc, count);
      break;
  }
}

TEST(VertexPointTest, ConstructionComparisonAndPlainPoint) {
  const int x = -7, y = 12;
  const CVertexPoint a(x, y);
  const CVertexPoint fromPoint(w32::POINT{-7, 12});
  const CVertexPoint copy(a);
  EXPECT_EQ(CVertexPoint().m_nX, 0);
  EXPECT_EQ(CVertexPoint().m_nY, 0);
  EXPECT_EQ(a != fromPoint, 0);
  EXPECT_EQ(a != copy, 0);
  EXPECT_EQ(a != CVertexPoint(-7, 13), 1);
  EXPECT_EQ(a != CVertexPoint(-6, 12), 1);
  w32::POINT out{1, 1};
  const w32::POINT back = a.GetPoint(out);
  EXPECT_EQ(out.x, -7);
  EXPECT_EQ(out.y, 12);
  EXPECT_EQ(back.x, -7);
  EXPECT_EQ(back.y, 12);
}

// The generators' worked values, every layer where they were worked out.
TEST(VertexLayersTest, GeneratorsGiveTheOutlinesOfTheirFormulas) {
  struct Case {
    const char* what;
    int shape, w, h;
    int layer;
    Outline expect;
  };
  const Case cases[] = {
      {"rectangle 0", 0, 10, 6, 0, {{0, 0}, {9, 0}, {9, 5}, {0, 5}, {0, 0}}},
      {"rectangle 1", 0, 10, 6, 1, {{1, 1}, {8, 1}, {8, 4}, {1, 4}, {1, 1}}},
      {"rectangle 2", 0, 10, 6, 2, {{2, 2}, {7, 2}, {7, 3}, {2, 3}, {2, 2}}},
      {"rectangle 3", 0, 10, 6, 3, {{4, 4}, {5, 4}, {5, 1}, {4, 1}, {4, 4}}},
      {"diamond 0", 1, 10, 6, 0, {{2, 2}, {4, 0}, {7, 2}, {4, 5}, {2, 2}}},
      {"diamond 1", 1, 10, 6, 1, {{3, 2}, {4, 1}, {6, 2}, {4, 4}, {3, 2}}},
      {"diamond 3", 1, 10, 6, 3, {{6, 2}, {4, 4}, {3, 2}, {4, 1}, {6, 2}}},
      {"tall diamond 0", 1, 6, 10, 0, {{0, 4}, {2, 2}, {5, 4}, {2, 7}, {0, 4}}},
      {"circle 0",
       2,
       21,
       21,
       0,
       {{20, 10},
        {18, 16},
        {13, 20},
        {7, 20},
        {2, 16},
        {0, 10},
        {2, 4},
        {7, 0},
        {13, 0},
        {18, 4},
        {20, 10}}},
      {"circle 3",
       2,
       21,
       21,
       3,
       {{16, 10},
        {15, 14},
        {12, 16},
        {8, 16},
        {5, 14},
        {4, 10},
        {5, 6},
        {8, 4},
        {12, 4},
        {15, 6},
        {16, 10}}},
      {"capsule 0",
       3,
       30,
       11,
       0,
       {{24, 0}, {29, 3}, {27, 9}, {8, 9}, {2, 9}, {0, 3}, {5, 0}, {24, 0}}},
      {"capsule 1",
       3,
       30,
       11,
       1,
       {{24, 1}, {28, 4}, {26, 8}, {7, 8}, {3, 8}, {1, 4}, {5, 1}, {24, 1}}},
      {"capsule 3",
       3,
       30,
       11,
       3,
       {{24, 4}, {25, 5}, {25, 6}, {6, 6}, {4, 6}, {4, 5}, {5, 4}, {24, 4}}},
      {"tall capsule 0",
       3,
       11,
       30,
       0,
       {{10, 24}, {7, 29}, {1, 27}, {1, 8}, {1, 2}, {7, 0}, {10, 5}, {10, 24}}},
  };
  for (const Case& c : cases) {
    CVertexLayers v;
    Build(v, c.shape, Client(c.w, c.h));
    EXPECT_EQ(LayerOf(v, c.layer), c.expect) << c.what;
  }
}

// Points per layer: generated count plus the closing point when needed.
TEST(VertexLayersTest, VertexCountsAndClosedOutlines) {
  struct Case {
    const char* what;
    int shape, w, h, count;
    int points;
  };
  const Case cases[] = {
      {"rectangle", 0, 40, 17, 0, 5},
      {"diamond", 1, 17, 40, 0, 5},
      {"circle, default count r", 2, 21, 21, 0, 11},
      {"wide circle: r from the height", 2, 41, 21, 0, 11},
      {"tall circle: r from the width", 2, 21, 41, 0, 11},
      {"circle, count 7", 2, 21, 21, 7, 8},
      {"circle, count 2", 2, 21, 21, 2, 3},
      {"circle, count 1 asks for the default", 2, 21, 21, 1, 11},
      {"circle of radius 1: one point, already closed", 2, 3, 3, 0, 1},
      {"circle of radius 0", 2, 2, 2, 0, 0},
      {"capsule, default count: n + 3", 3, 30, 11, 0, 8},
      {"capsule, count 8", 3, 30, 11, 8, 11},
      {"capsule, count 1", 3, 30, 11, 1, 4},
      {"tall capsule", 3, 11, 30, 0, 8},
      {"square capsule: one centre, n + 2", 3, 21, 21, 0, 12},
      {"capsule of radius 0", 3, 30, 1, 0, 0},
      {"empty rectangle capsule", 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CVertexLayers v;
    Build(v, c.shape, Client(c.w, c.h), c.count);
    for (int layer = 0; layer < CVertexLayers::kLayerCount; ++layer) {
      const Outline o = LayerOf(v, layer);
      ASSERT_EQ(static_cast<int>(o.size()), c.points) << c.what << " layer " << layer;
      if (!o.empty()) {
        EXPECT_EQ(o.front(), o.back()) << c.what << " layer " << layer;
      }
    }
    EXPECT_EQ(v.IsUniform(), c.points > 0 ? 1 : 0) << c.what;
  }
}

// Generating twice keeps only the last shape; BuildShape picks the generator
// by number and ignores numbers it does not know.
TEST(VertexLayersTest, BuildShapeDispatchesAndEachBuildReplaces) {
  const w32::RECT rc = Client(30, 11);
  for (int shape = 0; shape < 4; ++shape) {
    CVertexLayers direct, byNumber;
    Build(direct, shape, rc);
    byNumber.BuildCircle(Client(50, 50), 0);  // something to replace
    byNumber.BuildShape(rc, shape);
    EXPECT_EQ(AllOf(byNumber), AllOf(direct)) << shape;
  }
  for (int shape : {7, -1, 4}) {
    CVertexLayers v;
    v.BuildDiamond(rc);
    const Layers before = AllOf(v);
    v.BuildShape(rc, shape);
    EXPECT_EQ(AllOf(v), before) << shape;
  }
}

// Regions sample pixel centres with half-open edges, so the outline's right
// and bottom rows fall outside; inner layers lie inside the outer ones.
TEST(VertexLayersTest, RegionFromALayer) {
  struct Probe {
    int x, y;
    bool inside;
  };
  struct Case {
    const char* what;
    int shape, w, h;
    w32::RECT box;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"rectangle",
       0,
       10,
       6,
       {0, 0, 9, 5},
       {{0, 0, true},
        {8, 0, true},
        {8, 4, true},
        {0, 4, true},
        {9, 0, false},
        {0, 5, false},
        {9, 5, false},
        {-1, 0, false}}},
      {"diamond",
       1,
       10,
       6,
       {2, 0, 6, 4},
       {{4, 2, true}, {4, 1, true}, {4, 0, true}, {2, 0, false}, {7, 2, false}, {1, 2, false}}},
      {"circle",
       2,
       21,
       21,
       {0, 0, 20, 20},
       {{10, 10, true},
        {19, 10, true},
        {0, 10, true},
        {10, 0, true},
        {10, 19, true},
        {20, 10, false},
        {10, 20, false},
        {0, 0, false},
        {19, 19, false}}},
      {"capsule",
       3,
       30,
       11,
       {0, 0, 29, 9},
       {{15, 5, true},
        {15, 0, true},
        {15, 8, true},
        {28, 3, true},
        {15, 9, false},
        {29, 3, false},
        {0, 0, false},
        {29, 10, false}}},
  };
  for (const Case& c : cases) {
    CVertexLayers v;
    Build(v, c.shape, Client(c.w, c.h));
    CRgn outline;
    ASSERT_TRUE(v.CreateRegion(&outline, 0)) << c.what;
    w32::RECT box{};
    EXPECT_NE(outline.GetRgnBox(&box), w32::NULLREGION) << c.what;
    EXPECT_EQ(box.left, c.box.left) << c.what;
    EXPECT_EQ(box.top, c.box.top) << c.what;
    EXPECT_EQ(box.right, c.box.right) << c.what;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.what;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(outline.PtInRegion(p.x, p.y) != 0, p.inside) << c.what << " " << p.x << "," << p.y;
    }
  }
}

// Once a shape is large enough for its 4-pixel inset, every layer's region
// lies inside the region of the layer before it.
TEST(VertexLayersTest, InnerLayersLieInsideOuterOnes) {
  for (int shape = 0; shape < 4; ++shape) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{40, 24}, {24, 40}, {41, 41}, {60, 21}}) {
      CVertexLayers v;
      Build(v, shape, Client(w, h));
      for (int layer = 1; layer < CVertexLayers::kLayerCount; ++layer) {
        CRgn inner, outer, diff;
        ASSERT_TRUE(v.CreateRegion(&inner, layer));
        ASSERT_TRUE(v.CreateRegion(&outer, layer - 1));
        ASSERT_TRUE(diff.CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(diff.CombineRgn(&inner, &outer, w32::RGN_DIFF), w32::NULLREGION)
            << shape << " " << w << "x" << h << " layer " << layer;
        w32::RECT box{};
        EXPECT_NE(inner.GetRgnBox(&box), w32::NULLREGION)
            << shape << " " << w << "x" << h << " layer " << layer;
      }
    }
  }
}

// A polygon region takes at most 1024 points: radii up to 1023 (circle) and
// 1021 (capsule) fit; one more point and no region is made.
TEST(VertexLayersTest, RegionPointLimit) {
  struct Case {
    const char* what;
    int shape, w, h;
    int points;
    bool made;
  };
  const Case cases[] = {
      {"circle of radius 1023", 2, 2047, 2047, 1024, true},
      {"circle of radius 1024", 2, 2049, 2049, 1025, false},
      {"capsule of radius 1021", 3, 3000, 2043, 1024, true},
      {"capsule of radius 1022", 3, 3000, 2045, 1025, false},
  };
  for (const Case& c : cases) {
    CVertexLayers v;
    Build(v, c.shape, Client(c.w, c.h));
    ASSERT_EQ(v.GetPointCount(0), c.points) << c.what;
    CRgn rgn;
    EXPECT_EQ(v.CreateRegion(&rgn, 0) != 0, c.made) << c.what;
    EXPECT_EQ(rgn.GetSafeHandle() != 0, c.made) << c.what;
    if (c.made) {
      EXPECT_TRUE(rgn.PtInRegion(c.w / 2, c.h / 2)) << c.what;
    }
  }
}

TEST(VertexLayersTest, RegionRefusals) {
  CVertexLayers v;
  v.BuildRectangle(Client(10, 6));
  CRgn held;
  ASSERT_TRUE(held.CreateRectRgn(0, 0, 3, 3));
  const w32::HGDIOBJ before = held.GetSafeHandle();
  EXPECT_FALSE(v.CreateRegion(&held, 0));  // already holds a region: kept as it was
  EXPECT_EQ(held.GetSafeHandle(), before);
  EXPECT_TRUE(held.PtInRegion(2, 2));
  EXPECT_FALSE(held.PtInRegion(5, 2));
  EXPECT_FALSE(v.CreateRegion(nullptr, 0));
  for (int bad : {-1, 4}) {
    CRgn rgn;
    EXPECT_FALSE(v.CreateRegion(&rgn, bad)) << bad;
    EXPECT_EQ(rgn.GetSafeHandle(), 0u) << bad;
  }
  CVertexLayers empty;
  CRgn rgn;
  EXPECT_FALSE(empty.CreateRegion(&rgn, 0));
  EXPECT_EQ(rgn.GetSafeHandle(), 0u);

  // An open outline is closed before the region is made.
  CVertexLayers open;
  const int layer = 2;
  for (auto [x, y] : Outline{{0, 0}, {8, 0}, {8, 8}, {0, 8}})
    open.AddVertex(layer, CVertexPoint(x, y));
  CRgn square;
  ASSERT_TRUE(open.CreateRegion(&square, layer));
  EXPECT_EQ(open.GetPointCount(layer), 5);
  EXPECT_TRUE(square.PtInRegion(7, 7));
  EXPECT_FALSE(square.PtInRegion(8, 7));
}

// Editing calls on one layer, and what they refuse. Each case starts from
// layer 1 holding (1,1) (2,2) (3,3) and checks layer 1 afterwards; refused
// calls change nothing.
TEST(VertexLayersTest, EditingCallsAndOutOfRangeIndexes) {
  const CVertexPoint p(9, 9);
  struct Case {
    const char* what;
    std::function<w32::BOOL(CVertexLayers&)> edit;
    w32::BOOL result;
    Outline expect;
  };
  const Outline start{{1, 1}, {2, 2}, {3, 3}};
  const Case cases[] = {
      {"add",
       [&](CVertexLayers& v) { return v.AddVertex(1, p); },
       1,
       {{1, 1}, {2, 2}, {3, 3}, {9, 9}}},
      {"insert first",
       [&](CVertexLayers& v) { return v.InsertVertex(1, 0, p); },
       1,
       {{9, 9}, {1, 1}, {2, 2}, {3, 3}}},
      {"insert in the middle",
       [&](CVertexLayers& v) { return v.InsertVertex(1, 2, p); },
       1,
       {{1, 1}, {2, 2}, {9, 9}, {3, 3}}},
      {"insert at the end",
       [&](CVertexLayers& v) { return v.InsertVertex(1, 3, p); },
       1,
       {{1, 1}, {2, 2}, {3, 3}, {9, 9}}},
      {"insert past the end", [&](CVertexLayers& v) { return v.InsertVertex(1, 4, p); }, 0, start},
      {"insert at -1", [&](CVertexLayers& v) { return v.InsertVertex(1, -1, p); }, 0, start},
      {"set", [&](CVertexLayers& v) { return v.SetVertex(1, 1, p); }, 1, {{1, 1}, {9, 9}, {3, 3}}},
      {"set past the end", [&](CVertexLayers& v) { return v.SetVertex(1, 3, p); }, 0, start},
      {"remove", [&](CVertexLayers& v) { return v.RemoveVertex(1, 0); }, 1, {{2, 2}, {3, 3}}},
      {"remove past the end", [&](CVertexLayers& v) { return v.RemoveVertex(1, 3); }, 0, start},
      {"remove at -1", [&](CVertexLayers& v) { return v.RemoveVertex(1, -1); }, 0, start},
      {"add to layer 4", [&](CVertexLayers& v) { return v.AddVertex(4, p); }, 0, start},
      {"insert into layer -1", [&](CVertexLayers& v) { return v.InsertVertex(-1, 0, p); }, 0,
       start},
      {"set in layer 4", [&](CVertexLayers& v) { return v.SetVertex(4, 0, p); }, 0, start},
      {"remove from layer 7", [&](CVertexLayers& v) { return v.RemoveVertex(7, 0); }, 0, start},
  };
  for (const Case& c : cases) {
    CVertexLayers v;
    for (auto [x, y] : start) v.AddVertex(1, CVertexPoint(x, y));
    EXPECT_EQ(c.edit(v), c.result) << c.what;
    EXPECT_EQ(LayerOf(v, 1), c.expect) << c.what;
    for (int other : {0, 2, 3}) EXPECT_EQ(v.GetPointCount(other), 0) << c.what;
  }
  CVertexLayers v;
  v.AddVertex(0, p);
  for (auto [layer, index] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, 1}, {0, -1}}) {
    EXPECT_EQ(v.GetVertex(layer, index), nullptr) << layer << "," << index;
  }
  EXPECT_EQ(v.GetPointCount(-1), 0);
  EXPECT_EQ(v.GetPointCount(4), 0);
}

// The layers keep copies of what they are given and delete them (leaks and
// double deletions show under the address sanitizer).
TEST(VertexLayersTest, OwnershipClearAndCopy) {
  CVertexPoint given(1, 2);
  CVertexLayers src;
  src.AddVertex(0, given);
  given.m_nX = 50;
  EXPECT_EQ(src.GetVertex(0, 0)->m_nX, 1);
  EXPECT_NE(src.GetVertex(0, 0), &given);

  src.BuildCapsule(Client(30, 11), 0);
  CVertexLayers copy;
  copy.BuildRectangle(Client(5, 5));
  copy.CopyFrom(src);
  EXPECT_EQ(AllOf(copy), AllOf(src));
  EXPECT_NE(copy.GetVertex(3, 0), src.GetVertex(3, 0));
  src.GetVertex(3, 0)->m_nX = 99;
  EXPECT_EQ(copy.GetVertex(3, 0)->m_nX, 24);

  const Layers before = AllOf(copy);
  copy.CopyFrom(copy);
  EXPECT_EQ(AllOf(copy), before);

  CVertexLayers empty;
  copy.CopyFrom(empty);
  EXPECT_EQ(AllOf(copy), Layers(4));

  src.Clear();
  EXPECT_EQ(AllOf(src), Layers(4));
  EXPECT_EQ(src.IsUniform(), 0);
  src.Clear();  // clearing empty layers is harmless

  // Destroyed while holding points: the destructor deletes them.
  auto* held = new CVertexLayers;
  held->BuildCircle(Client(21, 21), 0);
  delete held;
}

TEST(VertexLayersTest, CloseOutlinesAndUniformity) {
  CVertexLayers v;
  v.CloseOutlines();
  EXPECT_EQ(AllOf(v), Layers(4));  // empty layers stay empty
  v.AddVertex(0, CVertexPoint(3, 4));
  v.AddVertex(1, CVertexPoint(1, 1));
  v.AddVertex(1, CVertexPoint(2, 1));
  v.CloseOutlines();
  EXPECT_EQ(LayerOf(v, 0), (Outline{{3, 4}}));  // last point equals the first
  EXPECT_EQ(LayerOf(v, 1), (Outline{{1, 1}, {2, 1}, {1, 1}}));
  v.CloseOutlines();
  EXPECT_EQ(v.GetPointCount(1), 3);  // never closed twice
  EXPECT_EQ(v.IsUniform(), 0);

  v.BuildRectangle(Client(10, 6));
  EXPECT_EQ(v.IsUniform(), 1);
  v.RemoveVertex(2, 0);
  EXPECT_EQ(v.IsUniform(), 0);
}

// Rectangles at the ends of the 32-bit range: the arithmetic does not
// overflow and far coordinates stop at the ends of the range.
TEST(VertexLayersTest, FarRectanglesStayInRange) {
  const w32::RECT rects[] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
      {0, 0, INT_MAX, 3},
  };
  for (const w32::RECT& rc : rects) {
    for (int shape = 0; shape < 4; ++shape) {
      CVertexLayers v;
      Build(v, shape, rc, 8);
      EXPECT_GT(v.GetPointCount(0), 0) << shape;
    }
  }
  CVertexLayers v;
  v.BuildRectangle(rects[1]);
  // Four equal corners: the outline is already closed.
  EXPECT_EQ(LayerOf(v, 0), Outline(4, {INT_MIN, INT_MIN}));
  v.BuildRectangle(rects[0]);
  EXPECT_EQ(LayerOf(v, 0)[1], (std::pair<int, int>{INT_MAX - 1, INT_MIN}));
}

}  // namespace
