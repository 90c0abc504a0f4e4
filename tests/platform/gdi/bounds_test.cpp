// Coordinates far outside the image, clipped stretches and lines, and copies
// within one image: every primitive works only on what shows, never reads or
// writes outside its images, and draws the same pixels whatever the clip.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "afx/gdi.h"
#include "gdi_fixture.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

HBRUSH Black() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

// Fills the canvas with a pattern of distinct colours.
void Pattern(Canvas& c, int salt) {
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      SetPixel(c.dc(), x, y,
               RGB(static_cast<BYTE>(x * 37 + salt), static_cast<BYTE>(y * 53 + salt),
                   static_cast<BYTE>(x * y + 7 * salt)));
}

TEST(Bounds, HugeCoordinatesDrawOnlyWhatShows) {
  Canvas src(9, 3, RGB(1, 2, 3));
  struct Case {
    const char* what;
    std::function<void(HDC)> draw;
    int expectBlack;  // pixels of the 7 x 5 canvas turned black
  };
  const Case cases[] = {
      {"FillRect to INT_MAX",
       [](HDC dc) {
         RECT r{0, 0, 5, INT_MAX};
         FillRect(dc, &r, Black());
       },
       25},
      {"FillRect over all coordinates",
       [](HDC dc) {
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         FillRect(dc, &r, Black());
       },
       35},
      {"FrameRect around everything",
       [](HDC dc) {
         RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         FrameRect(dc, &r, Black());
       },
       0},
      {"InvertRect to INT_MAX",
       [](HDC dc) {
         RECT r{2, 1, INT_MAX, INT_MAX};
         InvertRect(dc, &r);
       },
       20},
      {"Rectangle of a billion pixels",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Rectangle(dc, -1000000000, -1000000000, 1000000000, 1000000000);
       },
       35},
      {"Ellipse of a billion pixels",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Ellipse(dc, -1000000000, -1000000000, 1000000000, 1000000000);
       },
       35},
      {"line across two billion pixels",
       [](HDC dc) {
         MoveToEx(dc, -1000000000, 2, nullptr);
         LineTo(dc, 1000000000, 2);
       },
       7},
      {"line from INT_MIN to INT_MAX",
       [](HDC dc) {
         MoveToEx(dc, INT_MIN, INT_MIN, nullptr);
         LineTo(dc, INT_MAX, INT_MAX);
       },
       5},
      {"polygon with corners at the ends of the range",
       [](HDC dc) {
         // No pen: the pixels left of the diagonal y = x, 0 + 1 + 2 + 3 + 4.
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         const POINT pts[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
         Polygon(dc, pts, 3);
       },
       10},
      {"Rectangle in a pen of INT_MAX pixels",
       [](HDC dc) {
         HPEN wide = CreatePen(PS_SOLID, INT_MAX, RGB(0, 0, 0));
         SelectObject(dc, wide);
         Rectangle(dc, 0, 0, 5, 5);
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(wide);
       },
       25},
      {"text, focus and 3-D frames at the ends of the range",
       [](HDC dc) {
         SetBkColor(dc, RGB(0, 0, 0));
         for (int x : {INT_MIN, INT_MAX}) {
           for (UINT align : {TA_LEFT, TA_CENTER | TA_BOTTOM, TA_RIGHT | TA_BASELINE}) {
             SetTextAlign(dc, align);
             TextOutA(dc, x, x, "Wide", 4);
           }
         }
         SetTextAlign(dc, TA_LEFT);
         RECT all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
         RECT far{INT_MAX - 9, INT_MAX - 9, INT_MAX, INT_MAX};
         DrawTextA(dc, "Wide", 4, &far, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
         DrawFocusRect(dc, &all);
         CDC::FromHandle(dc)->Draw3dRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0);
         CDC::FromHandle(dc)->Draw3dRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0);
         CDC::DeleteTempMap();
       },
       0},
      {"origins at the ends of the range",
       [](HDC dc) {
         SetViewportOrgEx(dc, INT_MAX, INT_MAX, nullptr);
         SetWindowOrgEx(dc, INT_MIN, INT_MIN, nullptr);
         RECT r{0, 0, 3, 3};
         FillRect(dc, &r, Black());
         SetPixel(dc, 1, 1, RGB(0, 0, 0));
         EXPECT_FALSE(OffsetViewportOrgEx(dc, 1, 0, nullptr));
         // Logical INT_MIN + 1 is device 0 once the origins are 1 apart.
         SetViewportOrgEx(dc, 0, 0, nullptr);
         SetWindowOrgEx(dc, INT_MIN + 1, 0, nullptr);
         r = {INT_MIN + 1, 0, INT_MIN + 3, 1};
         FillRect(dc, &r, Black());
       },
       2},
      {"PatBlt of INT_MAX extents",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         PatBlt(dc, 3, 0, INT_MAX, INT_MAX, PATCOPY);
       },
       20},
      {"PatBlt of INT_MIN extents",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         PatBlt(dc, 3, 1, INT_MIN, INT_MIN, PATCOPY);
       },
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(7, 5);
    c.draw(canvas.dc());
    EXPECT_EQ(canvas.Count(kBlack), c.expectBlack);
  }
  // Blits whose positions or extents sit at the ends of the integer range
  // copy nothing from outside the source and never overflow.
  const int far[] = {INT_MIN, INT_MIN + 1, -1000000000, -5, 5, 1000000000, INT_MAX - 3, INT_MAX};
  const int extents[] = {1, 3, 1 << 28, INT_MAX, -1, -3, -(1 << 28), INT_MIN + 1, INT_MIN};
  for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
    Canvas canvas(7, 5);
    SetStretchBltMode(canvas.dc(), mode);
    for (int x : far)
      for (int cx : extents) {
        BitBlt(canvas.dc(), x, x, cx, cx, src.dc(), x, x == INT_MIN ? 0 : -x, SRCCOPY);
        BitBlt(canvas.dc(), 1, 1, cx, 2, src.dc(), x, 0, SRCCOPY);
        StretchBlt(canvas.dc(), x, 0, cx, 3, src.dc(), 0, 0, 9, 3, SRCCOPY);
        StretchBlt(canvas.dc(), 0, 0, 3, 3, src.dc(), x, 0, cx, 3, SRCCOPY);
      }
  }
  // A stretch to 2^28 columns shows its first seven.
  Canvas canvas(7, 5);
  Pattern(src, 3);
  SetStretchBltMode(canvas.dc(), COLORONCOLOR);
  StretchBlt(canvas.dc(), 0, 0, 1 << 28, 1 << 28, src.dc(), 0, 0, 9, 3, SRCCOPY);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(canvas.At(x, 4), src.At(0, 0)) << x;
}

// Reference line stepping: one pixel per step of the major axis, the minor
// step taken when the error is positive (or zero, going down or right).
std::vector<POINT> Stepped(int x0, int y0, int x1, int y1) {
  std::vector<POINT> out;
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int x = x0, y = y0;
  if (dx >= dy) {
    for (int i = 0, err = 2 * dy - dx; i < dx; ++i, err += 2 * dy, x += sx) {
      out.push_back({x, y});
      if (err > 0 || (err == 0 && sy > 0)) y += sy, err -= 2 * dx;
    }
  } else {
    for (int i = 0, err = 2 * dx - dy; i < dy; ++i, err += 2 * dx, y += sy) {
      out.push_back({x, y});
      if (err > 0 || (err == 0 && sx > 0)) x += sx, err -= 2 * dy;
    }
  }
  return out;
}

TEST(Bounds, ClippedLinesKeepTheirPixels) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-60, 90);
  Canvas canvas(40, 30);
  // A clip box away from the image's edges and a shifted origin.
  IntersectClipRect(canvas.dc(), 5, 4, 33, 25);
  SetViewportOrgEx(canvas.dc(), 3, -2, nullptr);
  for (int n = 0; n < 400; ++n) {
    int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1);
    canvas.Clear(kWhite);
    MoveToEx(canvas.dc(), x0, y0, nullptr);
    LineTo(canvas.dc(), x1, y1);
    std::vector<std::string> want(30, std::string(40, '.'));
    for (POINT p : Stepped(x0, y0, x1, y1)) {
      int x = p.x + 3, y = p.y - 2;
      if (x >= 5 && x < 33 && y >= 4 && y < 25)
        want[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
    ASSERT_EQ(canvas.Mask(kBlack), want);
  }
}

TEST(Bounds, StretchesDrawTheSamePixelsWhateverTheClip) {
  Canvas src(11, 7);
  Pattern(src, 5);
  struct Case {
    int x, y, cx, cy, xs, ys, cxs, cys;
  };
  const Case cases[] = {
      {1, 2, 25, 17, 0, 0, 11, 7},     // grow
      {0, 0, 5, 3, 0, 0, 11, 7},       // shrink
      {-4, -3, 30, 20, -2, -1, 9, 6},  // partly outside both images
      {29, 19, -27, -18, 1, 1, 9, 5},  // mirrored both ways
      {2, 1, 21, 13, 10, 6, -7, -5},   // mirrored source
      {3, 3, 7, 4, 2, 2, 7, 4},        // one to one
  };
  for (int mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << c.x << "," << c.y);
      Canvas whole(30, 20), clipped(30, 20);
      SetStretchBltMode(whole.dc(), mode);
      SetStretchBltMode(clipped.dc(), mode);
      IntersectClipRect(clipped.dc(), 7, 5, 19, 13);
      ExcludeClipRect(clipped.dc(), 10, 7, 12, 9);
      StretchBlt(whole.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs, c.cys, SRCCOPY);
      StretchBlt(clipped.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.xs, c.ys, c.cxs, c.cys, SRCCOPY);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
          bool in = x >= 7 && x < 19 && y >= 5 && y < 13 && !(x >= 10 && x < 12 && y >= 7 && y < 9);
          ASSERT_EQ(clipped.At(x, y), in ? whole.At(x, y) : kWhite) << x << "," << y;
        }
    }
  }
}

TEST(Bounds, OddWidthBottomUpFramesStretchInsideTheirRows) {
  // 24-bit rows of odd widths carry padding; every source rectangle, also
  // partly outside the frame, reads only the frame's own bytes.
  for (int w : {1, 3, 5, 7}) {
    for (int h : {1, 2, 5}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      const int rowBytes = DibRowBytes(w, 24);
      std::vector<std::uint8_t> bits(static_cast<size_t>(rowBytes * h));
      for (int y = 0; y < h; ++y)  // stored bottom row first
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = bits.data() + y * rowBytes + 3 * x;
          p[0] = static_cast<std::uint8_t>(10 + x);
          p[1] = static_cast<std::uint8_t>(20 + y);
          p[2] = 200;
        }
      BITMAPINFO bmi{};
      bmi.bmiHeader.biSize = 40;
      bmi.bmiHeader.biWidth = w;
      bmi.bmiHeader.biHeight = h;
      bmi.bmiHeader.biPlanes = 1;
      bmi.bmiHeader.biBitCount = 24;
      Canvas c(16, 12);
      for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
        SetStretchBltMode(c.dc(), mode);
        StretchDIBits(c.dc(), 0, 0, 16, 12, -2, -1, w + 4, h + 3, bits.data(), &bmi, DIB_RGB_COLORS,
                      SRCCOPY);
        StretchDIBits(c.dc(), 0, 0, 3, 2, 0, 0, w, h, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
      }
      // 1:1: the top-left pixel is the stored last row's first pixel.
      c.Clear(kWhite);
      StretchDIBits(c.dc(), 0, 0, w, h, 0, 0, w, h, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
      EXPECT_EQ(c.At(0, 0), RGB(200, 20 + h - 1, 10));
      EXPECT_EQ(c.At(w - 1, h - 1), RGB(200, 20, 10 + w - 1));
      EXPECT_EQ(c.At(w, h), kWhite);
    }
  }
}

TEST(Bounds, CopyAlongOneRowOfAnImageReadsBeforeItWrites) {
  // A copy two pixels to the right within one image, with a clip that splits
  // each row into two spans: the right span must get the original pixels.
  Canvas c(12, 2);
  Pattern(c, 9);
  std::vector<COLORREF> before;
  for (int x = 0; x < 12; ++x) before.push_back(c.At(x, 0));
  ExcludeClipRect(c.dc(), 5, 0, 6, 2);
  BitBlt(c.dc(), 2, 0, 10, 2, c.dc(), 0, 0, SRCCOPY);
  for (int x = 2; x < 12; ++x)
    EXPECT_EQ(c.At(x, 0), x == 5 ? before[5] : before[static_cast<size_t>(x - 2)]) << x;
  // And to the left.
  Pattern(c, 9);
  BitBlt(c.dc(), 0, 0, 10, 2, c.dc(), 2, 0, SRCCOPY);
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(c.At(x, 0), x == 5 ? before[5] : before[static_cast<size_t>(x + 2)]) << x;
}

}  // namespace
