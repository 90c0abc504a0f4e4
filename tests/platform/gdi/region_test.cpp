// Regions: membership at edges and corners, polygons under both fill rules,
// combination, and clipping of drawing by a region.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "gdi_fixture.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;

int CountIn(HRGN r, const RECT& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += PtInRegion(r, x, y) != 0;
  return n;
}

TEST(Regions, RectangleExcludesRightAndBottom) {
  HRGN r = CreateRectRgn(2, 3, 6, 5);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 5, 4));
  EXPECT_FALSE(PtInRegion(r, 6, 4));
  EXPECT_FALSE(PtInRegion(r, 5, 5));
  EXPECT_FALSE(PtInRegion(r, 1, 3));
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 6);
  EXPECT_EQ(OffsetRgn(r, -2, -3), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  // An offset that would carry the region past the coordinate range fails
  // and leaves it where it was.
  EXPECT_EQ(OffsetRgn(r, INT_MAX, 0), ERROR);
  EXPECT_EQ(OffsetRgn(r, 0, INT_MAX - 1), ERROR);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 4);
  HRGN empty = CreateRectRgn(4, 4, 4, 9);
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  DeleteObject(r);
  DeleteObject(empty);
}

// Window shapes: a round-rectangle region leaves out the rectangle's last
// column and row, and its corners are traced ellipses of the given size.
TEST(Regions, RoundRectangleWindowShapes) {
  struct Case {
    int w, h, corner;
    std::vector<int> insets;  // first pixel of each corner row, from the top
  } cases[] = {
      {304, 341, 15, {5, 3, 2, 1, 1, 0}},        // login dialog
      {800, 600, 20, {7, 5, 4, 3, 2, 1, 1, 0}},  // main window
      {45, 300, 10, {3, 2, 1, 0}},               // sensor toolbar
      {304, 196, 5, {1, 0}},                     // colour dialog
      {12, 9, 2, {0}},                           // the smallest rounding cuts nothing
      {10, 10, 1, {0}},                          // no rounding: a rectangle
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " corner " << k.corner);
    HRGN r = CreateRoundRectRgn(0, 0, k.w, k.h, k.corner, k.corner);
    ASSERT_NE(r, 0u);
    RECT box;
    EXPECT_NE(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, k.w - 1);
    EXPECT_EQ(box.bottom, k.h - 1);
    const int right = k.w - 2, bottom = k.h - 2;  // last column and row inside
    for (size_t i = 0; i < k.insets.size(); ++i) {
      const int y = static_cast<int>(i), in = k.insets[i];
      // Each corner row starts at its inset, in all four corners alike.
      for (int row : {y, bottom - y}) {
        EXPECT_TRUE(PtInRegion(r, in, row)) << "row " << row;
        EXPECT_TRUE(PtInRegion(r, right - in, row)) << "row " << row;
        if (in > 0) {
          EXPECT_FALSE(PtInRegion(r, in - 1, row)) << "row " << row;
          EXPECT_FALSE(PtInRegion(r, right - in + 1, row)) << "row " << row;
        }
        EXPECT_FALSE(PtInRegion(r, right + 1, row));
      }
    }
    EXPECT_TRUE(PtInRegion(r, 0, k.h / 2));
    EXPECT_TRUE(PtInRegion(r, right, k.h / 2));
    EXPECT_FALSE(PtInRegion(r, right + 1, k.h / 2));
    EXPECT_TRUE(PtInRegion(r, k.w / 2, bottom));
    EXPECT_FALSE(PtInRegion(r, k.w / 2, bottom + 1));
    DeleteObject(r);
  }
  // An elliptic region is a round rectangle whose corner is all of it.
  HRGN e = CreateEllipticRgn(0, 0, 11, 11);
  HRGN rr = CreateRoundRectRgn(0, 0, 11, 11, 10, 10);
  EXPECT_TRUE(EqualRgn(e, rr));
  // Corners far larger than any window are refused, not built.
  EXPECT_EQ(CreateEllipticRgn(-1000000000, -1000000000, 1000000000, 1000000000), 0u);
  HRGN tall = CreateRoundRectRgn(0, INT_MIN, 10, INT_MAX, 4, 4);  // huge but cheap
  ASSERT_NE(tall, 0u);
  EXPECT_TRUE(PtInRegion(tall, 0, 0));
  for (HRGN h : {e, rr, tall}) DeleteObject(h);
}

TEST(Regions, PolygonFillRules) {
  // A square by its corners covers the same pixels as the rectangle.
  POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN p = CreatePolygonRgn(square, 4, ALTERNATE);
  HRGN rect = CreateRectRgn(0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(p, rect));
  // Pixel centres decide: a right triangle of legs 4.
  POINT tri[] = {{0, 0}, {4, 0}, {0, 4}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_EQ(CountIn(t, {0, 0, 6, 6}), 3 + 2 + 1);
  // A five-pointed star: the centre is outside under the even-odd rule only.
  POINT star[5];
  for (int i = 0; i < 5; ++i) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star[i] = {static_cast<LONG>(std::lround(50 + 40 * std::cos(a))),
               static_cast<LONG>(std::lround(50 + 40 * std::sin(a)))};
  }
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
  HRGN wind = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 50, 50));
  EXPECT_TRUE(PtInRegion(wind, 50, 50));
  EXPECT_TRUE(PtInRegion(alt, 50, 14));  // a tip
  EXPECT_TRUE(PtInRegion(wind, 50, 14));
  // The outline of a circle generated for a skinned button (21 x 21).
  POINT circle[] = {{20, 10}, {18, 16}, {13, 20}, {7, 20}, {2, 16}, {0, 10},
                    {2, 4},   {7, 0},   {13, 0},  {18, 4}, {20, 10}};
  HRGN c = CreatePolygonRgn(circle, 11, ALTERNATE);
  EXPECT_TRUE(PtInRegion(c, 10, 10));
  EXPECT_TRUE(PtInRegion(c, 19, 10));
  EXPECT_FALSE(PtInRegion(c, 20, 10));
  EXPECT_FALSE(PtInRegion(c, 0, 0));
  for (HRGN h : {p, rect, t, alt, wind, c}) DeleteObject(h);
}

TEST(Regions, PolygonPointLimit) {
  std::vector<POINT> pts(1025);
  for (size_t i = 0; i < pts.size(); ++i) {
    double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(pts.size());
    pts[i] = {static_cast<LONG>(std::lround(500 + 400 * std::cos(a))),
              static_cast<LONG>(std::lround(500 + 400 * std::sin(a)))};
  }
  EXPECT_EQ(CreatePolygonRgn(pts.data(), 1025, ALTERNATE), 0u);
  HRGN r = CreatePolygonRgn(pts.data(), 1024, ALTERNATE);
  ASSERT_NE(r, 0u);
  EXPECT_TRUE(PtInRegion(r, 500, 500));
  EXPECT_EQ(CreatePolygonRgn(pts.data(), 4, 7), 0u);
  DeleteObject(r);
}

TEST(Regions, Combination) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, result, count;
  } cases[] = {{RGN_AND, SIMPLEREGION, 4},
               {RGN_OR, COMPLEXREGION, 28},
               {RGN_XOR, COMPLEXREGION, 24},
               {RGN_DIFF, COMPLEXREGION, 12},
               {RGN_COPY, SIMPLEREGION, 16}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.result) << c.mode;
    EXPECT_EQ(CountIn(d, {-1, -1, 8, 8}), c.count) << c.mode;
  }
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_OR), ERROR);
  // Two touching rectangles merge into one.
  HRGN e = CreateRectRgn(4, 0, 8, 4);
  EXPECT_EQ(CombineRgn(d, a, e, RGN_OR), SIMPLEREGION);
  for (HRGN h : {a, b, d, e}) DeleteObject(h);
}

TEST(Regions, ClipRegionLimitsEveryPrimitive) {
  Canvas c(20, 12);
  HRGN ell = CreateEllipticRgn(2, 1, 18, 11);
  SelectClipRgn(c.dc(), ell);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 20, 12};
  FillRect(c.dc(), &all, red);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(c.At(x, y) == RGB(255, 0, 0), PtInRegion(ell, x, y) != 0) << x << "," << y;
  // Excluding a rectangle keeps lines out of it.
  ExcludeClipRect(c.dc(), 0, 0, 10, 12);
  MoveToEx(c.dc(), 0, 6, nullptr);
  LineTo(c.dc(), 20, 6);
  EXPECT_EQ(c.At(9, 6), RGB(255, 0, 0));
  EXPECT_EQ(c.At(10, 6), RGB(0, 0, 0));
  EXPECT_EQ(c.At(18, 6), RGB(255, 255, 255));  // outside the ellipse
  SelectClipRgn(c.dc(), 0);
  SetPixel(c.dc(), 0, 0, RGB(0, 0, 255));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  // Painting a region and framing it.
  Canvas f(8, 8);
  HRGN sq = CreateRectRgn(1, 1, 7, 7);
  FrameRgn(f.dc(), sq, red, 1, 1);
  EXPECT_EQ(f.Count(RGB(255, 0, 0)), 20);
  FillRgn(f.dc(), sq, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(f.Count(RGB(0, 0, 0)), 36);
  for (HGDIOBJ h : {ell, sq}) DeleteObject(h);
  DeleteObject(red);
}

}  // namespace
