// ".bmp" files through the drawing layer's loader. Input: a size byte pair
// (requested width and height, 0 for the file's own), a flags byte, then the
// file. A file that loads gives the same picture on every load, in a plain
// bitmap and in a DIB section alike, and copies 1:1 into a memory context.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_seeds.h"
#include "fuzz_util.h"
#include "w32/gdi.h"

using namespace w32;

namespace {

// The pixels of a bitmap, read through a memory context.
std::vector<COLORREF> Pixels(HBITMAP bmp, int w, int h) {
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bmp);
  std::vector<COLORREF> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  SeedList seeds;
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (bool top : {false, true})
      seeds.push_back({"bmp" + std::to_string(bits) + (top ? "_top" : "_bottom"),
                       std::string(3, '\0') + BmpFileBytes(5, 3, bits, top)});
  seeds.push_back({"bmp8_resized", std::string("\x07\x02\x01", 3) + BmpFileBytes(4, 4, 8, false)});
  return seeds;
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  if (size < 3) return 0;
  const int cx = data[0] % 64, cy = data[1] % 64;
  const UINT flags = LR_LOADFROMFILE | ((data[2] & 1) ? LR_CREATEDIBSECTION : 0);
  fuzz::WriteFile(home.Root() + "/image.bmp",
                  std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
  // C: is the home folder.
  auto load = [&](UINT f) {
    return static_cast<HBITMAP>(LoadImageA(0, "C:\\image.bmp", IMAGE_BITMAP, cx, cy, f));
  };
  const HBITMAP first = load(flags);
  const HBITMAP other = load(flags ^ LR_CREATEDIBSECTION);
  FUZZ_CHECK((first == 0) == (other == 0), "a file loads only as one kind of bitmap");
  if (!first) return 0;
  BITMAP a{}, b{};
  FUZZ_CHECK(GetObject(first, sizeof a, &a) > 0 && GetObject(other, sizeof b, &b) > 0, "no size");
  FUZZ_CHECK(a.bmWidth == b.bmWidth && a.bmHeight == b.bmHeight, "two sizes for one file");
  FUZZ_CHECK((cx == 0 || a.bmWidth == cx) && (cy == 0 || a.bmHeight == cy), "size not as asked");
  // Pictures are compared on a corner at most 64 x 64.
  const int w = std::min<int>(a.bmWidth, 64), h = std::min<int>(a.bmHeight, 64);
  const auto pixels = Pixels(first, w, h);
  // A DIB section keeps the file's colour table: a pixel whose index lies
  // beyond a short table (black in a plain bitmap) has no entry there, so
  // the two are compared only for files with full tables.
  const std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);
  const int bitCount = file[28] | file[29] << 8;
  uint32_t used = 0;
  std::memcpy(&used, file.data() + 46, 4);
  const bool fullTable = bitCount > 8 || used == 0 || used == (1u << bitCount);
  const auto otherPixels = fullTable ? Pixels(other, w, h) : pixels;
  for (size_t i = 0; i < pixels.size(); ++i)
    FUZZ_CHECK(pixels[i] == otherPixels[i],
               "a plain bitmap and a DIB section differ at " + std::to_string(i % size_t(w)) + "," +
                   std::to_string(i / size_t(w)) + ": " + std::to_string(pixels[i]) + " / " +
                   std::to_string(otherPixels[i]));

  HDC src = CreateCompatibleDC(0), dst = CreateCompatibleDC(0);
  HBITMAP canvas = CreateCompatibleBitmap(src, w, h);
  HGDIOBJ oldSrc = SelectObject(src, first), oldDst = SelectObject(dst, canvas);
  BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
  std::vector<COLORREF> copied;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) copied.push_back(GetPixel(dst, x, y));
  FUZZ_CHECK(copied == pixels, "a 1:1 copy differs from the bitmap");
  // A stretch in each mode only has to stay inside its target.
  for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
    SetStretchBltMode(dst, mode);
    StretchBlt(dst, 0, 0, w, h, src, 0, 0, a.bmWidth, a.bmHeight, SRCCOPY);
    StretchBlt(dst, w - 1, h - 1, -w, -h, src, 1, 1, a.bmWidth - 2, a.bmHeight, SRCCOPY);
  }
  SelectObject(src, oldSrc);
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(canvas);
  DeleteObject(first);
  DeleteObject(other);
  return 0;
}
