// Lines, rectangles, round rectangles, ellipses, edges and the framework's
// rectangle helpers, pixel by pixel.
#include <gtest/gtest.h>

#include "afx/gdi.h"
#include "gdi_fixture.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;
using Rows = std::vector<std::string>;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(Lines, EndPointIsExcluded) {
  Canvas c(7, 6);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 5, 1);
  LineTo(c.dc(), 5, 4);
  LineTo(c.dc(), 2, 4);
  POINT cur;
  GetCurrentPositionEx(c.dc(), &cur);
  EXPECT_EQ(cur.x, 2);
  EXPECT_EQ(cur.y, 4);
  EXPECT_EQ(c.Mask(kBlack),
            (Rows{".......", ".#####.", ".....#.", ".....#.", "...###.", "......."}));
  Canvas d(5, 5);
  POINT diag[] = {{0, 0}, {4, 4}};
  Polyline(d.dc(), diag, 2);
  EXPECT_EQ(d.Mask(kBlack), (Rows{"#....", ".#...", "..#..", "...#.", "....."}));
}

// A pen or brush deleted while still selected keeps drawing in its context
// until another one replaces it (the framework's objects may be destroyed
// before the old ones are selected back).
TEST(Lines, ObjectsDeletedWhileSelectedStillDraw) {
  Canvas c(6, 3);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ oldPen = SelectObject(c.dc(), red);
  HGDIOBJ oldBrush = SelectObject(c.dc(), blue);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_EQ(GetObjectType(red), 0u);
  MoveToEx(c.dc(), 0, 0, nullptr);
  LineTo(c.dc(), 6, 0);
  PatBlt(c.dc(), 0, 1, 6, 1, PATCOPY);
  EXPECT_EQ(c.Count(kRed), 6);
  EXPECT_EQ(c.Count(RGB(0, 0, 255)), 6);
  SelectObject(c.dc(), oldPen);
  SelectObject(c.dc(), oldBrush);
  MoveToEx(c.dc(), 0, 2, nullptr);
  LineTo(c.dc(), 6, 2);
  EXPECT_EQ(c.Count(kBlack), 6);
}

// The sunken frame around a picture drawn with eight one-pixel lines.
TEST(Lines, PictureFrameOfEightLines) {
  Canvas c(8, 7);
  const int L = 2, T = 2, R = 5, B = 4;
  auto pen = [&](COLORREF col) { return CreatePen(PS_SOLID, 1, col); };
  HPEN black = pen(kBlack), dark = pen(RGB(51, 51, 51)), grey = pen(RGB(102, 102, 102)),
       white = pen(RGB(254, 254, 254));
  auto line = [&](HPEN p, int x0, int y0, int x1, int y1) {
    SelectObject(c.dc(), p);
    MoveToEx(c.dc(), x0, y0, nullptr);
    LineTo(c.dc(), x1, y1);
  };
  line(black, L - 2, T - 2, R + 2, T - 2);
  line(black, L - 2, T - 2, L - 2, B + 2);
  line(dark, L - 1, T - 1, R + 1, T - 1);
  line(dark, L - 1, T - 1, L - 1, B + 1);
  line(grey, R, B, R, T - 1);
  line(grey, R, B, L - 1, B);
  line(white, R + 1, B + 1, R + 1, T - 2);
  line(white, R + 1, B + 1, L - 2, B + 1);
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  EXPECT_EQ(c.Mask(kBlack), (Rows{"#######.", "#.......", "#.......", "#.......", "#.......",
                                  "#.......", "........"}));
  EXPECT_EQ(c.Mask(RGB(102, 102, 102)), (Rows{"........", "........", ".....#..", ".....#..",
                                              "..####..", "........", "........"}));
  EXPECT_EQ(c.Mask(RGB(254, 254, 254)), (Rows{"........", "......#.", "......#.", "......#.",
                                              "......#.", ".######.", "........"}));
  for (HPEN p : {black, dark, grey, white}) DeleteObject(p);
}

TEST(Shapes, RectangleOutlineAndFill) {
  Canvas c(7, 6);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(c.dc(), red);
  Rectangle(c.dc(), 1, 1, 6, 5);
  EXPECT_EQ(c.Mask(kBlack),
            (Rows{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
  EXPECT_EQ(c.Count(kRed), 6);
  // Without a pen the filled area loses its right column and bottom row.
  Canvas d(7, 6);
  SelectObject(d.dc(), red);
  SelectObject(d.dc(), GetStockObject(NULL_PEN));
  Rectangle(d.dc(), 1, 1, 6, 5);
  EXPECT_EQ(d.Mask(kRed), (Rows{".......", ".####..", ".####..", ".####..", ".......", "......."}));
  // A hollow brush leaves the inside.
  Canvas e(4, 4);
  SelectObject(e.dc(), GetStockObject(HOLLOW_BRUSH));
  Rectangle(e.dc(), 0, 0, 4, 4);
  EXPECT_EQ(e.Count(kBlack), 12);
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(Shapes, RoundRectAndEllipseMatchTheirRegionsAndAreSymmetric) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{20, 12, 6, 6}, {21, 13, 15, 15}, {9, 9, 9, 9}, {30, 11, 40, 3}, {8, 6, 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " corner " << k.ew << "x" << k.eh);
    Canvas c(k.w + 2, k.h + 2);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc(), red);
    RoundRect(c.dc(), 1, 1, 1 + k.w, 1 + k.h, k.ew, k.eh);
    // The region of a rectangle one larger: regions leave out the last column and row.
    HRGN rgn = CreateRoundRectRgn(1, 1, 2 + k.w, 2 + k.h, k.ew, k.eh);
    int outline = 0;
    for (int y = 0; y < k.h + 2; ++y) {
      for (int x = 0; x < k.w + 2; ++x) {
        bool inShape = c.At(x, y) != RGB(255, 255, 255);
        ASSERT_EQ(inShape, PtInRegion(rgn, x, y) != 0) << x << "," << y;
        // Left-right and top-bottom mirror images.
        ASSERT_EQ(c.At(x, y), c.At(k.w + 1 - x, y)) << x << "," << y;
        ASSERT_EQ(c.At(x, y), c.At(x, k.h + 1 - y)) << x << "," << y;
        outline += c.At(x, y) == kBlack;
      }
    }
    // The outline is one pixel thick around a filled inside.
    EXPECT_GT(outline, 2 * (k.w + k.h) - 8 - 2 * (k.ew + k.eh));
    EXPECT_GT(c.Count(kRed), 0);
    EXPECT_EQ(c.At(1 + k.w / 2, 1), kBlack);  // middle of the top edge
    EXPECT_EQ(c.At(1, 1 + k.h / 2), kBlack);  // middle of the left edge
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(rgn);
  }
  // Small corners cut off single pixels.
  Canvas c(10, 6);
  RoundRect(c.dc(), 0, 0, 10, 6, 4, 4);
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.At(9, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.At(1, 0), kBlack);
  EXPECT_EQ(c.At(0, 1), kBlack);
}

TEST(Rects, FillAndFrameExcludeRightAndBottom) {
  Canvas c(6, 5);
  RECT rc{1, 1, 5, 4};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(c.dc(), &rc, red);
  EXPECT_EQ(c.Mask(kRed), (Rows{"......", ".####.", ".####.", ".####.", "......"}));
  FrameRect(c.dc(), &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.Mask(kRed), (Rows{"......", "......", "..##..", "......", "......"}));
  // A system colour index + 1 stands for that colour's brush.
  RECT one{0, 0, 1, 1};
  FillRect(c.dc(), &one, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNFACE));
  // Focus rectangles invert, so drawing twice leaves nothing.
  Canvas f(5, 4);
  RECT fr{0, 0, 5, 4};
  DrawFocusRect(f.dc(), &fr);
  EXPECT_EQ(f.Mask(kBlack), (Rows{"#.#.#", ".....", "#...#", ".#.#."}));
  DrawFocusRect(f.dc(), &fr);
  EXPECT_EQ(f.Count(kBlack), 0);
  DeleteObject(red);
}

TEST(Rects, FrameworkSolidAnd3dRectangles) {
  Canvas c(6, 5);
  CDC dc;
  dc.Attach(c.dc());
  const COLORREF tl = RGB(0xFF, 0x64, 0x00), br = RGB(0x40, 0x19, 0x00);
  dc.Draw3dRect(0, 0, 5, 4, tl, br);
  EXPECT_EQ(c.Mask(tl), (Rows{"####..", "#.....", "#.....", "......", "......"}));
  EXPECT_EQ(c.Mask(br), (Rows{"....#.", "....#.", "....#.", "#####.", "......"}));
  EXPECT_EQ(dc.GetBkColor(), br);  // solid fills go through the background colour
  CRect r(1, 1, 3, 3);
  dc.FillSolidRect(&r, kRed);
  EXPECT_EQ(c.Count(kRed), 4);
  dc.Detach();
}

TEST(Rects, SunkenEdge) {
  Canvas c(6, 6);
  RECT rc{0, 0, 6, 6};
  DrawEdge(c.dc(), &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  EXPECT_EQ(rc.left, 2);
  EXPECT_EQ(rc.bottom, 4);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.At(4, 4), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(c.At(2, 2), RGB(255, 255, 255));
}

TEST(Framework, RectHelpersAndObjectWrappers) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 8), r;
  EXPECT_TRUE(r.IntersectRect(&a, &b));
  EXPECT_EQ(r, CRect(5, 5, 10, 8));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 6)));
  r.UnionRect(&a, &b);
  EXPECT_EQ(r.Width(), 20);
  r.DeflateRect(1, 2);
  EXPECT_EQ(r, CRect(1, 2, 19, 8));

  Canvas c(4, 4);
  CDC* dc = CDC::FromHandle(c.dc());
  CPen pen(PS_SOLID, 1, kRed);
  CPen* old = dc->SelectObject(&pen);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
  dc->MoveTo(0, 0);
  dc->LineTo(3, 0);
  EXPECT_EQ(dc->SelectObject(old), &pen);  // the permanent wrapper comes back
  EXPECT_EQ(c.Count(kRed), 3);
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  EXPECT_EQ(GetObjectType(pen.m_hObject), static_cast<DWORD>(OBJ_PEN));
}

}  // namespace
