// Blits: DIBs of every depth in both row orders, stretch modes, mirroring,
// raster operations, origins and clipping.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_fixture.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A DIB with a 256-entry palette slot; pixel (x, y) of the image (top row
// y = 0) gets colour Color(x, y) or, for indexed depths, the palette entry
// (x + y) % colours.
struct Dib {
  std::vector<std::uint8_t> info = std::vector<std::uint8_t>(40 + 256 * 4);
  std::vector<std::uint8_t> bits;
  int w, h, bpp;
  bool topDown;
  Dib(int w_, int h_, int bpp_, bool topDown_) : w(w_), h(h_), bpp(bpp_), topDown(topDown_) {
    BITMAPINFOHEADER hd;
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = topDown ? -h : h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bpp);
    std::memcpy(info.data(), &hd, 40);
    int colours = bpp <= 8 ? 1 << bpp : 0;
    for (int i = 0; i < colours; ++i) {
      info[40 + 4 * i] = static_cast<std::uint8_t>(i * 9);        // blue
      info[40 + 4 * i + 1] = static_cast<std::uint8_t>(200 - i);  // green
      info[40 + 4 * i + 2] = static_cast<std::uint8_t>(i * 5);    // red
    }
    const int rowBytes = DibRowBytes(w, bpp);
    bits.assign(static_cast<size_t>(rowBytes * h), 0x5A);
    for (int y = 0; y < h; ++y) {
      std::uint8_t* row = bits.data() + (topDown ? y : h - 1 - y) * rowBytes;
      for (int x = 0; x < w; ++x) {
        int idx = Index(x, y);
        COLORREF c = Color(x, y);
        if (bpp == 24 || bpp == 32) {
          int s = bpp / 8;
          row[s * x] = GetBValue(c);
          row[s * x + 1] = GetGValue(c);
          row[s * x + 2] = GetRValue(c);
        } else if (bpp == 8) {
          row[x] = static_cast<std::uint8_t>(idx);
        } else if (bpp == 4) {
          row[x / 2] = (x & 1) ? static_cast<std::uint8_t>((row[x / 2] & 0xF0) | idx)
                               : static_cast<std::uint8_t>((row[x / 2] & 0x0F) | (idx << 4));
        } else {
          std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x % 8));
          row[x / 8] = idx ? static_cast<std::uint8_t>(row[x / 8] | m)
                           : static_cast<std::uint8_t>(row[x / 8] & ~m);
        }
      }
    }
  }
  int Index(int x, int y) const { return (x + y) % (1 << std::min(bpp, 8)); }
  COLORREF Color(int x, int y) const {
    if (bpp <= 8) {
      int i = Index(x, y);
      return RGB(static_cast<BYTE>(i * 5), static_cast<BYTE>(200 - i), static_cast<BYTE>(i * 9));
    }
    return RGB(static_cast<BYTE>(40 * x + 1), static_cast<BYTE>(50 * y + 2),
               static_cast<BYTE>(x + y + 3));
  }
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// 24-bit rows are converted sixteen, then four, then one pixel at a time:
// every width and start column around those steps gives each pixel its own
// three bytes, and never the row's padding.
TEST(DibBlit, TwentyFourBitRowsOfEveryWidthAndStart) {
  for (int width = 1; width <= 70; ++width) {
    const int rowBytes = DibRowBytes(width, 24);
    std::vector<std::uint8_t> info(40);
    BITMAPINFOHEADER hd;
    hd.biSize = 40;
    hd.biWidth = width;
    hd.biHeight = -1;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    std::memcpy(info.data(), &hd, 40);
    std::vector<std::uint8_t> row(static_cast<size_t>(rowBytes) + 64, 0xEE);
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<std::uint8_t>(i * 37 + 11 + width);
    for (int start = 0; start < std::min(width, 20); ++start) {
      const int n = width - start;
      Canvas c(72, 1, RGB(1, 2, 3));
      StretchDIBits(c.dc(), 0, 0, n, 1, start, 0, n, 1, row.data(),
                    reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
      for (int x = 0; x < n; ++x) {
        const std::uint8_t* p = row.data() + 3 * (start + x);
        ASSERT_EQ(c.At(x, 0), RGB(p[2], p[1], p[0]))
            << width << " wide from " << start << ", " << x;
      }
      ASSERT_EQ(c.At(n, 0), RGB(1, 2, 3));
    }
  }
}

TEST(DibBlit, EveryDepthAndOrderCopiesOneToOne) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << topDown);
      Dib d(5, 3, bpp, topDown);
      Canvas c(8, 6);
      ASSERT_EQ(StretchDIBits(c.dc(), 1, 2, 5, 3, 0, 0, 5, 3, d.bits.data(), d.bmi(),
                              DIB_RGB_COLORS, SRCCOPY),
                3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(c.At(1 + x, 2 + y), d.Color(x, y)) << x << "," << y;
      EXPECT_EQ(c.At(0, 2), kWhite);
      EXPECT_EQ(c.At(6, 2), kWhite);
      EXPECT_EQ(c.At(1, 5), kWhite);

      Canvas s(8, 6);
      ASSERT_EQ(
          SetDIBitsToDevice(s.dc(), 1, 2, 5, 3, 0, 0, 0, 3, d.bits.data(), d.bmi(), DIB_RGB_COLORS),
          3);
      EXPECT_EQ(s.Mask(d.Color(0, 0)), c.Mask(d.Color(0, 0)));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(s.At(1 + x, 2 + y), d.Color(x, y));
    }
  }
}

TEST(DibBlit, BottomUpSourceRectangleStartsAtTheLowerLeft) {
  Dib up(4, 4, 24, false), down(4, 4, 24, true);
  Canvas a(2, 2), b(2, 2);
  // Source (1, 0) 2x2: for bottom-up images that is the bottom two rows.
  StretchDIBits(a.dc(), 0, 0, 2, 2, 1, 0, 2, 2, up.bits.data(), up.bmi(), DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(b.dc(), 0, 0, 2, 2, 1, 0, 2, 2, down.bits.data(), down.bmi(), DIB_RGB_COLORS,
                SRCCOPY);
  EXPECT_EQ(a.At(0, 0), up.Color(1, 2));
  EXPECT_EQ(a.At(1, 1), up.Color(2, 3));
  EXPECT_EQ(b.At(0, 0), down.Color(1, 0));
  EXPECT_EQ(b.At(1, 1), down.Color(2, 1));
}

TEST(DibBlit, SetDIBitsToDeviceTakesABandOfScanLines) {
  Dib d(3, 4, 24, false);
  Canvas c(3, 4);
  // The buffer holds scan lines 1 and 2 (counted from the bottom) only.
  const int rowBytes = DibRowBytes(3, 24);
  std::vector<std::uint8_t> band(d.bits.begin() + rowBytes, d.bits.begin() + 3 * rowBytes);
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 3, 4, 0, 0, 1, 2, band.data(), d.bmi(), DIB_RGB_COLORS),
            2);
  EXPECT_EQ(c.At(0, 0), kWhite);  // top row: scan line 3, not supplied
  EXPECT_EQ(c.At(0, 1), d.Color(0, 1));
  EXPECT_EQ(c.At(2, 2), d.Color(2, 2));
  EXPECT_EQ(c.At(0, 3), kWhite);
}

TEST(DibBlit, BadArgumentsFail) {
  Dib d(2, 2, 24, false);
  Canvas c(2, 2);
  EXPECT_EQ(
      StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, nullptr, d.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(
      StretchDIBits(0, 0, 0, 2, 2, 0, 0, 2, 2, d.bits.data(), d.bmi(), DIB_RGB_COLORS, SRCCOPY), 0);
  Dib bad(2, 2, 24, false);
  bad.info[14] = 7;  // 7 bits per pixel
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bad.bits.data(), bad.bmi(),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(c.Count(kWhite), 4);
}

// A 4x4 source of black and white columns, pixel-exact stretch rules.
TEST(StretchBlt, ModesFoldPixelsAsTheyShrinkAndRepeatAsTheyGrow) {
  Canvas src(4, 2);
  for (int y = 0; y < 2; ++y) {
    SetPixel(src.dc(), 0, y, RGB(0, 0, 0));
    SetPixel(src.dc(), 2, y, RGB(255, 0, 0));
  }
  // Row: black, white, red, white.
  struct Case {
    int mode;
    COLORREF left, right;  // the two destination pixels of a 4 -> 2 shrink
  } cases[] = {{BLACKONWHITE, RGB(0, 0, 0), RGB(255, 0, 0)},         // AND
               {WHITEONBLACK, kWhite, kWhite},                       // OR
               {COLORONCOLOR, RGB(0, 0, 0), RGB(255, 0, 0)},         // first of each pair
               {HALFTONE, RGB(128, 128, 128), RGB(255, 128, 128)}};  // average
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Canvas dst(2, 1);
    SetStretchBltMode(dst.dc(), c.mode);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), c.left);
    EXPECT_EQ(dst.At(1, 0), c.right);
  }
  Canvas big(8, 2);
  StretchBlt(big.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(big.Mask(RGB(255, 0, 0)), (std::vector<std::string>{"....##..", "....##.."}));
  EXPECT_EQ(big.Mask(RGB(0, 0, 0)), (std::vector<std::string>{"##......", "##......"}));
  // A negative destination width mirrors.
  Canvas mir(4, 1);
  StretchBlt(mir.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(mir.Mask(RGB(0, 0, 0)), (std::vector<std::string>{"...#"}));
  EXPECT_EQ(mir.Mask(RGB(255, 0, 0)), (std::vector<std::string>{".#.."}));
}

TEST(BitBlt, HonoursOriginsClippingAndSourceEdges) {
  Canvas src(3, 3, RGB(0, 0, 255));
  Canvas dst(6, 6);
  HRGN clip = CreateRectRgn(0, 0, 6, 2);
  SelectClipRgn(dst.dc(), clip);
  DeleteObject(clip);  // the context keeps its own copy
  SetViewportOrgEx(dst.dc(), 1, 0, nullptr);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 5, 5, src.dc(), 1, 0, SRCCOPY));
  // Only the source's columns 1..2 exist, only rows 0..1 pass the clip.
  EXPECT_EQ(dst.Mask(RGB(0, 0, 255)),
            (std::vector<std::string>{".##...", ".##...", "......", "......", "......", "......"}));
  RECT box;
  EXPECT_EQ(GetClipBox(dst.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, -1);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 2);
}

TEST(BitBlt, OverlappingCopyWithinOneImage) {
  Canvas c(1, 5);
  for (int y = 0; y < 5; ++y) SetPixel(c.dc(), 0, y, RGB(static_cast<BYTE>(y), 0, 0));
  BitBlt(c.dc(), 0, 1, 1, 4, c.dc(), 0, 0, SRCCOPY);  // scroll down by one
  for (int y = 1; y < 5; ++y) EXPECT_EQ(c.At(0, y), RGB(static_cast<BYTE>(y - 1), 0, 0));
}

TEST(PatBlt, RasterOperations) {
  Canvas c(4, 1, RGB(0x0F, 0xF0, 0x33));
  HBRUSH b = CreateSolidBrush(RGB(0xFF, 0x00, 0x0F));
  SelectObject(c.dc(), b);
  PatBlt(c.dc(), 0, 0, 1, 1, PATCOPY);
  PatBlt(c.dc(), 1, 0, 1, 1, PATINVERT);
  PatBlt(c.dc(), 2, 0, 1, 1, DSTINVERT);
  PatBlt(c.dc(), 3, 0, 1, 1, BLACKNESS);
  EXPECT_EQ(c.At(0, 0), RGB(0xFF, 0x00, 0x0F));
  EXPECT_EQ(c.At(1, 0), RGB(0xF0, 0xF0, 0x3C));
  EXPECT_EQ(c.At(2, 0), RGB(0xF0, 0x0F, 0xCC));
  EXPECT_EQ(c.At(3, 0), RGB(0, 0, 0));
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 1, 1, SRCCOPY));  // needs a source
  Canvas s(1, 1, RGB(0x0F, 0x0F, 0x0F));
  BitBlt(c.dc(), 0, 0, 1, 1, s.dc(), 0, 0, SRCAND);
  EXPECT_EQ(c.At(0, 0), RGB(0x0F, 0x00, 0x0F));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(b);
}

TEST(Bitmaps, DescriptionsAndSelection) {
  HDC mem = CreateCompatibleDC(0);
  HBITMAP b = CreateCompatibleBitmap(mem, 5, 3);
  BITMAP bm;
  ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmWidthBytes, 20);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(GetObject(b, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  // A fresh memory context holds a 1x1 monochrome bitmap.
  HGDIOBJ first = SelectObject(mem, b);
  ASSERT_EQ(GetObject(first, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // One bitmap goes into one memory context at a time.
  HDC other = CreateCompatibleDC(mem);
  EXPECT_EQ(SelectObject(other, b), 0u);
  EXPECT_EQ(GetObjectType(mem), static_cast<DWORD>(OBJ_MEMDC));
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BITMAP));
  SelectObject(mem, first);
  EXPECT_NE(SelectObject(other, b), 0u);
  DeleteDC(other);  // deleting the context releases the bitmap
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(mem);
  EXPECT_EQ(CreateCompatibleBitmap(0xDEAD, 2, 2), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(CreateCompatibleDC(0), -1, 2), 0u);
}

TEST(SurfaceDC, DrawsInsideItsBoundsAndVisibleRegion) {
  auto surface = std::make_shared<gdi::Surface>(10, 6, 0);
  HDC dc = gdi::CreateSurfaceDC(surface, RECT{2, 1, 8, 5});
  HRGN vis = CreateRectRgn(0, 0, 5, 10);  // surface coordinates
  ASSERT_TRUE(gdi::SetSurfaceDCVisibleRegion(dc, vis));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{-5, -5, 50, 50};
  FillRect(dc, &all, red);
  int n = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) n += surface->GetColor(x, y) == RGB(255, 0, 0);
  EXPECT_EQ(n, 3 * 4);  // x 2..4, y 1..4
  EXPECT_EQ(surface->GetColor(2, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));  // logical (0, 0) is the bounds' corner
  EXPECT_EQ(GetPixel(dc, 4, 0), CLR_INVALID);     // outside the visible region
  EXPECT_EQ(gdi::GetDCSurface(dc), surface);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  DeleteObject(red);
  DeleteObject(vis);
  DeleteDC(dc);
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(ic, 0u);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
  EXPECT_EQ(GetPixel(ic, 0, 0), CLR_INVALID);
  DeleteDC(ic);
}

}  // namespace
