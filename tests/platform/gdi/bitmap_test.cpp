// Bitmaps: files of every depth and row order, descriptions, DIB sections,
// broken files, PNG output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "gdi_fixture.h"
#include "w32/fs.h"

namespace {

using namespace w32;  // NOLINT
using gdi_test::Canvas;

// An image of the given depth: palette and indices for indexed depths, or
// direct colours, with the colour of each pixel for checking.
struct TestImage {
  int w, h, bpp;
  bool topDown;
  std::vector<RGBQUAD> palette;
  std::vector<std::uint8_t> bits;  // DIB rows as stored
  COLORREF Expected(int x, int y) const {
    if (bpp <= 8) {
      const RGBQUAD& q = palette[static_cast<size_t>(Index(x, y))];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    return RGB(static_cast<BYTE>(17 * x + 3), static_cast<BYTE>(29 * y + 5),
               static_cast<BYTE>(x * y + 7));
  }
  int Index(int x, int y) const { return (x + 2 * y) % (1 << bpp); }
  std::vector<std::uint8_t> Info() const {
    BITMAPINFOHEADER hd;
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = topDown ? -h : h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<WORD>(bpp);
    hd.biClrUsed = static_cast<DWORD>(palette.size());
    std::vector<std::uint8_t> info(40 + 4 * palette.size() + 4);
    std::memcpy(info.data(), &hd, 40);
    if (!palette.empty()) std::memcpy(info.data() + 40, palette.data(), 4 * palette.size());
    return info;
  }
  std::vector<std::uint8_t> File() const {
    auto info = Info();
    info.resize(40 + 4 * palette.size());
    std::vector<std::uint8_t> f;
    f.reserve(14 + info.size() + bits.size());
    f.resize(14);
    f[0] = 'B';
    f[1] = 'M';
    auto put32 = [&](size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(2, static_cast<std::uint32_t>(14 + info.size() + bits.size()));
    put32(10, static_cast<std::uint32_t>(14 + info.size()));
    f.insert(f.end(), info.begin(), info.end());
    f.insert(f.end(), bits.begin(), bits.end());
    return f;
  }
};

TestImage MakeImage(int w, int h, int bpp, bool topDown) {
  TestImage img{w, h, bpp, topDown, {}, {}};
  if (bpp <= 8)
    for (int i = 0; i < (1 << bpp); ++i)
      img.palette.push_back(
          {static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3 + 1), 0});
  const LONG rowBytes = DibRowBytes(w, bpp);
  img.bits.assign(static_cast<size_t>(rowBytes * h), 0xAB);  // padding holds junk on purpose
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = img.bits.data() + static_cast<size_t>((topDown ? y : h - 1 - y) * rowBytes);
    for (int x = 0; x < w; ++x) {
      COLORREF c = img.Expected(x, y);
      int idx = bpp <= 8 ? img.Index(x, y) : 0;
      switch (bpp) {
        case 32:
          row[4 * x + 3] = 0xFF;
          [[fallthrough]];
        case 24: {
          int s = bpp / 8;
          row[s * x] = GetBValue(c);
          row[s * x + 1] = GetGValue(c);
          row[s * x + 2] = GetRValue(c);
          break;
        }
        case 8:
          row[x] = static_cast<std::uint8_t>(idx);
          break;
        case 4: {
          std::uint8_t& b = row[x / 2];
          b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | idx)
                      : static_cast<std::uint8_t>((b & 0x0F) | (idx << 4));
          break;
        }
        case 1: {
          std::uint8_t& b = row[x / 8];
          std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x % 8));
          b = idx ? static_cast<std::uint8_t>(b | m) : static_cast<std::uint8_t>(b & ~m);
          break;
        }
      }
    }
  }
  return img;
}

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("gdi_bmp_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "Skin");
    ASSERT_TRUE(SetCurrentDirectory(("Z:" + dir_.string()).c_str()));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir_ / "Skin" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static HBITMAP Load(const char* winPath, UINT flags = 0) {
    return LoadImageA(0, winPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flags);
  }
  std::filesystem::path dir_;
};

void ExpectPixels(HBITMAP bmp, const TestImage& img) {
  auto s = gdi::GetBitmapSurface(bmp);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->width(), img.w);
  ASSERT_EQ(s->height(), img.h);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      ASSERT_EQ(s->GetColor(x, y), img.Expected(x, y)) << "pixel " << x << "," << y;
}

TEST_F(BitmapFiles, EveryDepthAndRowOrderLoadsThroughAWindowsPath) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << topDown);
      TestImage img = MakeImage(7, 5, bpp, topDown);  // 7 wide: every depth needs padding
      Write("Img.BMP", img.File());
      HBITMAP bmp = Load("skin\\img.bmp");  // other case, backslash
      ASSERT_NE(bmp, 0u);
      ExpectPixels(bmp, img);
      BITMAP bm;
      ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
      EXPECT_EQ(bm.bmType, 0);
      EXPECT_EQ(bm.bmWidth, 7);
      EXPECT_EQ(bm.bmHeight, 5);
      EXPECT_EQ(bm.bmWidthBytes, 28);
      EXPECT_EQ(bm.bmPlanes, 1);
      EXPECT_EQ(bm.bmBitsPixel, 32);
      EXPECT_EQ(bm.bmBits, nullptr);
      EXPECT_TRUE(DeleteObject(bmp));

      // As a DIB section the bitmap keeps the file's format.
      HBITMAP dib = Load("Skin\\IMG.bmp", LR_CREATEDIBSECTION);
      ASSERT_NE(dib, 0u);
      ASSERT_EQ(GetObject(dib, sizeof bm, &bm), static_cast<int>(sizeof bm));
      EXPECT_EQ(bm.bmBitsPixel, bpp);
      EXPECT_EQ(bm.bmWidthBytes, DibRowBytes(7, bpp));
      ASSERT_NE(bm.bmBits, nullptr);
      ExpectPixels(dib, img);
      DeleteObject(dib);
    }
  }
}

TEST_F(BitmapFiles, MissingAndMalformedFilesGiveNoBitmap) {
  EXPECT_EQ(Load("Skin\\none.bmp"), 0u);
  EXPECT_EQ(Load("Skin"), 0u);  // a folder
  EXPECT_EQ(Load(""), 0u);
  EXPECT_EQ(LoadImageA(0, "Skin\\none.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), 0u);
  TestImage img = MakeImage(5, 4, 8, false);
  auto good = img.File();
  // A good file asked for at a size no image may have.
  Write("good.bmp", good);
  EXPECT_EQ(LoadImageA(0, "Skin\\good.bmp", IMAGE_BITMAP, 1 << 20, 1 << 20, LR_LOADFROMFILE), 0u);
  struct Case {
    const char* what;
    size_t at;
    std::uint8_t value;
  } cases[] = {{"signature", 0, 'X'},
               {"header size", 14, 12},
               {"zero width", 18, 0},
               {"planes", 26, 2},
               {"depth", 28, 7},
               {"compression", 30, 1},
               {"too many colours", 46, 0xFF},
               {"offset past end", 13, 0x7F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = good;
    if (c.at == 18)
      std::memset(bad.data() + 18, 0, 4);
    else
      bad[c.at] = c.value;
    if (c.at == 46) bad[47] = 0x01;
    Write("bad.bmp", bad);
    EXPECT_EQ(Load("Skin\\bad.bmp"), 0u);
  }
  // Truncated anywhere: no bitmap unless only the last row's padding is missing.
  for (size_t n = 0; n < good.size(); ++n) {
    Write("cut.bmp", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    HBITMAP b = Load("Skin\\cut.bmp");
    if (n < good.size() - 3) {
      EXPECT_EQ(b, 0u) << n;
    } else {
      EXPECT_NE(b, 0u) << n;
      DeleteObject(b);
    }
  }
}

TEST_F(BitmapFiles, MutatedFilesNeverCrashTheLoader) {
  std::mt19937 rng(1234);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int bpp : {1, 4, 8, 24, 32}) seeds.push_back(MakeImage(9, 6, bpp, bpp % 2 == 0).File());
  int loaded = 0;
  for (int i = 0; i < 1500; ++i) {
    auto f = seeds[static_cast<size_t>(i) % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // Mostly the headers, where the lengths and counts live.
      size_t at = rng() % 3 ? rng() % std::min<size_t>(f.size(), 80) : rng() % f.size();
      f[at] = static_cast<std::uint8_t>(rng());
    }
    if (rng() % 5 == 0) f.resize(rng() % f.size());
    Write("m.bmp", f);
    HBITMAP b = Load("Skin\\m.bmp");
    if (b) {
      ++loaded;
      BITMAP bm;
      ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
      ASSERT_GT(bm.bmWidth, 0);
      DeleteObject(b);
    }
  }
  EXPECT_GT(loaded, 0);  // some mutations hit only pixels
}

TEST_F(BitmapFiles, LoadedBitmapDrawsThroughAMemoryContext) {
  TestImage img = MakeImage(6, 4, 24, false);
  Write("a.bmp", img.File());
  HBITMAP bmp = Load("Skin\\a.bmp");
  ASSERT_NE(bmp, 0u);
  HDC mem = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(mem, bmp);
  ASSERT_NE(old, 0u);
  // Selected bitmaps are not deleted.
  EXPECT_FALSE(DeleteObject(bmp));
  Canvas c(10, 10);
  ASSERT_TRUE(StretchBlt(c.dc(), 2, 3, 6, 4, mem, 0, 0, 6, 4, SRCCOPY));
  EXPECT_EQ(c.At(2, 3), img.Expected(0, 0));
  EXPECT_EQ(c.At(7, 6), img.Expected(5, 3));
  EXPECT_EQ(c.At(1, 3), RGB(255, 255, 255));
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_EQ(GetObjectType(bmp), 0u);
}

TEST(DibSection, ThirtyTwoBitBitsAreTheImage) {
  for (bool topDown : {false, true}) {
    std::vector<std::uint8_t> info = MakeImage(3, 2, 32, topDown).Info();
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(0, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                 &bits, 0, 0);
    ASSERT_NE(b, 0u);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    SetPixel(dc, 2, 0, RGB(10, 20, 30));  // top row, last column
    auto* px = static_cast<std::uint32_t*>(bits);
    // Bottom-up: the top row is the last row in memory.
    EXPECT_EQ(px[topDown ? 2 : 5], 0x000A141Eu);
    px[topDown ? 3 : 0] = 0x00010203;  // bottom-left pixel in memory terms of each order
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(1, 2, 3));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
  }
}

TEST(DibSection, TwentyFourBitBitsFollowDrawingAfterFlush) {
  std::vector<std::uint8_t> info = MakeImage(5, 3, 24, false).Info();
  void* bits = nullptr;
  HBITMAP b =
      CreateDIBSection(0, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, 0, 0);
  ASSERT_NE(b, 0u);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, b);
  RECT rc{0, 0, 5, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &rc, red);
  GdiFlush();
  auto* p = static_cast<std::uint8_t*>(bits);
  const int rowBytes = DibRowBytes(5, 24);  // 16
  // Top row of a bottom-up image is the last stored row: blue, green, red.
  EXPECT_EQ(p[2 * rowBytes + 0], 0);
  EXPECT_EQ(p[2 * rowBytes + 2], 255);
  EXPECT_EQ(p[0 + 2], 0);
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteDC(dc);
  DeleteObject(b);
}

TEST(Png, WritesTheImage) {
  Canvas c(4, 3, RGB(1, 2, 3));
  SetPixel(c.dc(), 3, 2, RGB(200, 100, 50));
  auto path =
      std::filesystem::temp_directory_path() / ("gdi_png_" + std::to_string(getpid()) + ".png");
  ASSERT_TRUE(gdi::WritePng(*gdi::GetBitmapSurface(c.bitmap()), path.string()));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[19], 4);  // width in IHDR
  EXPECT_EQ(head[23], 3);  // height
  std::filesystem::remove(path);
  EXPECT_FALSE(gdi::WritePng(*gdi::GetBitmapSurface(c.bitmap()), "/nonexistent/dir/x.png"));
}

}  // namespace
