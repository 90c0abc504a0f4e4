#include "icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace w32::present {

namespace {

// Coverage of a pixel by a disc, from a 4x4 grid of samples.
double DiscCoverage(int x, int y, double cx, double cy, double r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4.0 - cx;
      const double py = y + (sy + 0.5) / 4.0 - cy;
      if (px * px + py * py <= r * r) ++inside;
    }
  }
  return inside / 16.0;
}

// Coverage of a pixel by a rounded square inset by `inset` with corner radius `r`.
double RoundedSquareCoverage(int x, int y, int size, double inset, double r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4.0;
      const double py = y + (sy + 0.5) / 4.0;
      const double lo = inset + r, hi = size - inset - r;
      const double dx = px < lo ? lo - px : (px > hi ? px - hi : 0);
      const double dy = py < lo ? lo - py : (py > hi ? py - hi : 0);
      if (px >= inset && px <= size - inset && py >= inset && py <= size - inset &&
          dx * dx + dy * dy <= r * r) {
        ++inside;
      }
    }
  }
  return inside / 16.0;
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t rgb, double a) {
  auto ch = [&](int shift) {
    const double u = (under >> shift) & 0xFF, c = (rgb >> shift) & 0xFF;
    return static_cast<std::uint32_t>(std::lround(u + (c - u) * a)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

void DrawIcon(int size, std::vector<long>* out) {
  out->push_back(size);
  out->push_back(size);
  const double c = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double body = RoundedSquareCoverage(x, y, size, size / 16.0, size / 5.0);
      std::uint32_t rgb = 0x1E2A38;
      rgb = Blend(rgb, 0xB8C4D0, DiscCoverage(x, y, c, c, size * 0.34));
      rgb = Blend(rgb, 0x24496E, DiscCoverage(x, y, c, c, size * 0.26));
      rgb = Blend(rgb, 0x0B1620, DiscCoverage(x, y, c, c, size * 0.14));
      rgb = Blend(rgb, 0xFFFFFF, DiscCoverage(x, y, c - size * 0.07, c - size * 0.07, size * 0.05));
      rgb = Blend(rgb, 0xE03030, DiscCoverage(x, y, size * 0.80, size * 0.20, size * 0.07));
      const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(body, 0.0, 1.0) * 255));
      out->push_back(static_cast<long>((alpha << 24) | rgb));
    }
  }
}

}  // namespace

std::vector<long> ProgramIcon() {
  std::vector<long> data;
  DrawIcon(16, &data);
  DrawIcon(32, &data);
  DrawIcon(48, &data);
  return data;
}

}  // namespace w32::present
