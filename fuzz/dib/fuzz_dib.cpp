// DIBs (header, colour table, rows) handed to the drawing layer, as the
// live picture and the recorders hand decoded frames to it. Input: eight
// placement bytes, then the header (its own size, at most 256 bytes), the
// colour table and the rows. Every buffer is exactly what the header says
// it holds. A source rectangle inside the image draws the same pixels
// through StretchDIBits, SetDIBitsToDevice and a DIB section's BitBlt; a
// band of scan lines reads only the lines it was given.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_seeds.h"
#include "fuzz_util.h"
#include "w32/gdi.h"

using namespace w32;

namespace {

constexpr int kCanvas = 24;

struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas() {
    dc = CreateCompatibleDC(0);
    bmp = CreateCompatibleBitmap(dc, kCanvas, kCanvas);
    old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, kCanvas, kCanvas, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> px;
    for (int y = 0; y < kCanvas; ++y)
      for (int x = 0; x < kCanvas; ++x) px.push_back(GetPixel(dc, x, y));
    return px;
  }
};

int ColorEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8) {
    const DWORD max = 1u << h.biBitCount;
    return int(h.biClrUsed && h.biClrUsed <= max ? h.biClrUsed : max);
  }
  return 0;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  SeedList seeds;
  const std::string place("\x02\x03\x05\x04\x01\x01\x00\x00", 8);
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (bool top : {false, true})
      seeds.push_back({"dib" + std::to_string(bits) + (top ? "_top" : "_bottom"),
                       place + DibBytes(7, 6, bits, top)});
  return seeds;
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 + sizeof(BITMAPINFOHEADER)) return 0;
  const int xDst = int8_t(data[0]) % 30, yDst = int8_t(data[1]) % 30;
  const int cx = int8_t(data[2]) % 30, cy = int8_t(data[3]) % 30;
  const int xSrc = int8_t(data[4]) % 30, ySrc = int8_t(data[5]) % 30;
  const UINT startScan = data[6] % 16, lines = data[7] % 16;
  const uint8_t* p = data + 8;
  size_t left = size - 8;

  BITMAPINFOHEADER h;
  std::memcpy(&h, p, sizeof h);
  if (h.biSize < sizeof h || h.biSize > 256 || h.biSize > left) return 0;
  const int colors = ColorEntries(h);
  const int64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  const int64_t height = h.biHeight == INT_MIN ? 0
                         : h.biHeight < 0      ? -int64_t(h.biHeight)
                                               : h.biHeight;
  if (h.biWidth <= 0 || rowBytes <= 0 || height <= 0 || rowBytes * height > (1 << 18)) return 0;

  // The info block: the header as given, then the colour table.
  std::vector<uint8_t> info(h.biSize + 4 * size_t(colors), 0);
  std::memcpy(info.data(), p, std::min<size_t>(info.size(), left));
  const size_t used = std::min<size_t>(info.size(), left);
  p += used;
  left -= used;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  std::vector<uint8_t> bits(size_t(rowBytes * height), 0);
  std::memcpy(bits.data(), p, std::min(bits.size(), left));

  Canvas a, b, c, d;
  const int copied = StretchDIBits(a.dc, xDst, yDst, cx, cy, xSrc, ySrc, cx, cy, bits.data(), bmi,
                                   DIB_RGB_COLORS, SRCCOPY);
  const int all = SetDIBitsToDevice(b.dc, xDst, yDst, DWORD(cx), DWORD(cy), xSrc, ySrc, 0,
                                    UINT(height), bits.data(), bmi, DIB_RGB_COLORS);
  // StretchDIBits answers the source rows, none for a height of 0.
  FUZZ_CHECK((copied == 0) == (all == 0) || cy == 0, "one call refused what the other drew");
  if (!all) return 0;

  // A band of scan lines in a buffer of exactly those lines.
  if (lines > 0 && startScan < height) {
    const UINT n = std::min<UINT>(lines, UINT(height) - startScan);
    std::vector<uint8_t> band(bits.begin() + int64_t(startScan) * rowBytes,
                              bits.begin() + int64_t(startScan + n) * rowBytes);
    SetDIBitsToDevice(d.dc, xDst, yDst, DWORD(cx), DWORD(cy), xSrc, ySrc, startScan, lines,
                      band.data(), bmi, DIB_RGB_COLORS);
  }
  // Other stretches only have to stay inside the image and the target.
  for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
    SetStretchBltMode(d.dc, mode);
    StretchDIBits(d.dc, xDst, yDst, cx * 2 - 3, cy + 5, xSrc, ySrc, cx, cy, bits.data(), bmi,
                  DIB_RGB_COLORS, SRCCOPY);
  }

  const bool inside =
      cx > 0 && cy > 0 && xSrc >= 0 && ySrc >= 0 && xSrc + cx <= h.biWidth && ySrc + cy <= height;
  if (!inside) return 0;
  FUZZ_CHECK(a.Pixels() == b.Pixels(), "StretchDIBits and SetDIBitsToDevice differ");

  // The same image as a DIB section: rows top-down in device terms.
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(0, bmi, DIB_RGB_COLORS, &sectionBits, 0, 0);
  if (!section) return 0;
  std::memcpy(sectionBits, bits.data(), bits.size());
  HDC src = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(src, section);
  const int64_t top = h.biHeight > 0 ? height - (ySrc + cy) : ySrc;
  BitBlt(c.dc, xDst, yDst, cx, cy, src, xSrc, int(top), SRCCOPY);
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(section);
  FUZZ_CHECK(a.Pixels() == c.Pixels(), "StretchDIBits and a DIB section's BitBlt differ");
  return 0;
}
