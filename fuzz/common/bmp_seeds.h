// Small valid bitmaps of every depth and row order, for the seed corpora.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

inline void Put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

// The 40-byte header, the colour table and the rows of a width x height DIB.
inline std::string DibBytes(int width, int height, int bits, bool topDown) {
  std::string s;
  const int colors = bits <= 8 ? 1 << bits : 0;
  const int rowBytes = ((width * bits + 31) / 32) * 4;
  Put32(s, 40);
  Put32(s, uint32_t(width));
  Put32(s, uint32_t(topDown ? -height : height));
  Put16(s, 1);
  Put16(s, uint16_t(bits));
  Put32(s, 0);
  Put32(s, uint32_t(rowBytes * height));
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 0);
  Put32(s, 0);
  for (int i = 0; i < colors; ++i) Put32(s, uint32_t(i * 0x010203 & 0xFFFFFF));
  for (int i = 0; i < rowBytes * height; ++i) s += char((i * 37 + 11) & 0xFF);
  return s;
}

// The same as a ".bmp" file.
inline std::string BmpFileBytes(int width, int height, int bits, bool topDown) {
  const std::string dib = DibBytes(width, height, bits, topDown);
  const int colors = bits <= 8 ? 1 << bits : 0;
  std::string s = "BM";
  Put32(s, uint32_t(14 + dib.size()));
  Put32(s, 0);
  Put32(s, uint32_t(14 + 40 + 4 * colors));
  return s + dib;
}

}  // namespace fuzz
