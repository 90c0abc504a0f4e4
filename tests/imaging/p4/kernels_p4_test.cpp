#include "p4/kernels_p4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "p4/resize_p4.h"

namespace imaging::p4 {
namespace {

template <class T>
std::int32_t TypeOf() {
  return std::is_same_v<T, std::uint8_t> ? 0 : (std::is_same_v<T, std::uint16_t> ? 1 : 2);
}

// A varied image of T with `ps` elements a pixel.
template <class T>
std::vector<T> Pattern(int w, int h, int ps, unsigned seed) {
  std::vector<T> v(static_cast<std::size_t>(w) * h * ps);
  std::uint32_t x = seed * 2654435761u + 7u;
  for (auto& e : v) {
    x = x * 1664525u + 1013904223u;
    if constexpr (std::is_same_v<T, float>) {
      e = static_cast<float>(x >> 16) / 256.0f - 40.0f;
    } else {
      e = static_cast<T>(x >> (std::is_same_v<T, std::uint8_t> ? 24 : 16));
    }
  }
  return v;
}

template <class T>
void FourthElementKept() {
  const int w = 9, h = 7;
  const std::vector<T> src = Pattern<T>(w, h, 4, 3);
  for (std::int32_t interp :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    for (double f : {0.6, 1.8}) {
      const int dw = 20, dh = 16;
      std::vector<T> dst(dw * dh * 4, static_cast<T>(42));
      ASSERT_EQ(ResizeCore_P4(src.data(), w, h, w * 4 * sizeof(T), 0, 0, w, h, dst.data(),
                              dw * 4 * sizeof(T), dw, dh, f, f, 0, 0, 4, 3, TypeOf<T>(), 0, interp),
                0);
      for (std::size_t k = 3; k < dst.size(); k += 4) {
        ASSERT_EQ(dst[k], static_cast<T>(42)) << interp << " " << f << " at " << k;
      }
    }
  }
}

TEST(ResizeP4KernelsTest, ThreeChannelsAtStrideFourKeepTheFourthElement) {
  FourthElementKept<std::uint8_t>();
  FourthElementKept<std::uint16_t>();
  FourthElementKept<float>();
}

TEST(ResizeP4KernelsTest, NearestCopiesElementsBitForBit) {
  // Four channels of floats, including -0, infinities and a NaN payload.
  const float nan = std::bit_cast<float>(0x7fa12345u);
  const float inf = std::numeric_limits<float>::infinity();
  const float src[2 * 4] = {-0.0f, inf, -inf, nan, 1.5f, 2.5f, 3.5f, 4.5f};
  float dst[4 * 4];
  ASSERT_EQ(ResizeCore_P4(src, 2, 1, 32, 0, 0, 2, 1, dst, 64, 4, 1, 2.0, 1.0, 0, 0, 4, 4, 2, 0,
                          InterpolationNearest),
            0);
  for (int j = 0; j < 4; ++j) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(dst[4 * j + c]),
                std::bit_cast<std::uint32_t>(src[4 * (j / 2) + c]))
          << j << "," << c;
    }
  }
  // One 8u channel: columns 0, 0, 1, 1, ... (slot 21 reads single elements).
  const std::uint8_t row[7] = {1, 2, 3, 4, 5, 6, 7};
  std::uint8_t out[14];
  ASSERT_EQ(ResizeCore_P4(row, 7, 1, 7, 0, 0, 7, 1, out, 14, 14, 1, 2.0, 1.0, 0, 0, 1, 1, 0, 0,
                          InterpolationNearest),
            0);
  for (int j = 0; j < 14; ++j) EXPECT_EQ(out[j], row[j / 2]) << j;
}

TEST(ResizeP4KernelsTest, LinearExamples) {
  // One 8u channel 0, 255 on two equal rows, to 4 x 4.
  const std::uint8_t src[4] = {0, 255, 0, 255};
  std::uint8_t dst[16];
  ASSERT_EQ(ResizeCore_P4(src, 2, 2, 2, 0, 0, 2, 2, dst, 4, 4, 4, 2.0, 2.0, 0, 0, 1, 1, 0, 0,
                          InterpolationLinear),
            0);
  for (int y = 0; y < 4; ++y) {
    const std::uint8_t want[4] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst[4 * y + x], want[x]) << x << "," << y;
  }
  // 16u above 32767 stays exact through both passes, in the 8-wide blocks
  // and the tails.
  std::vector<std::uint16_t> wide(2 * 11);
  for (int x = 0; x < 11; ++x) wide[x] = wide[11 + x] = x % 2 ? 65535 : 40000;
  std::vector<std::uint16_t> out(11 * 3);
  ASSERT_EQ(ResizeCore_P4(wide.data(), 11, 2, 22, 0, 0, 11, 2, out.data(), 22, 11, 3, 1.0, 1.5, 0,
                          0, 1, 1, 1, 0, InterpolationLinear),
            0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 11; ++x) EXPECT_EQ(out[11 * y + x], wide[x]) << x << "," << y;
  }
  // The last destination column of a region ending at the image edge is 64
  // times that sample after the horizontal pass.
  const std::uint8_t pair[6] = {10, 20, 30, 200, 201, 202};
  const std::int32_t ofs[1] = {0};
  alignas(16) const std::int16_t weights[2] = {0, 16384};
  alignas(16) std::int16_t buf[16];
  ResizeLinearRowH3_P4(pair, 1, 3, ofs, weights, buf);
  EXPECT_EQ(buf[0], 64 * 200);
  EXPECT_EQ(buf[2], 64 * 202);
}

TEST(ResizeP4KernelsTest, CubicBlocksRoundAndTailsTruncate) {
  alignas(16) float q[8];
  std::fill_n(q, 8, 100.6f);
  std::uint8_t d8[7];
  ResizeCubicBlendV_P4(d8, 7, 0.3f, q, q, q, q);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(d8[k], k < 4 ? 101 : 100) << k;
  std::uint8_t shortRow[3];
  ResizeCubicBlendV_P4(shortRow, 3, 0.3f, q, q, q, q);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(shortRow[k], 100);
  float df[7];
  ResizeCubicBlendV_32f_P4(df, 7, 0.0f, q, q, q, q);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(df[k], k < 4 ? 100.6f + 9.99999975e-06f : 100.6f) << k;
  // Overshoot saturates in the block and in the tail: samples 0, 255, 255, 0
  // at t = 0.5 give 286.875; 255, 0, 0, 255 give -31.875.
  alignas(16) float lo[8], hi[8];
  std::fill_n(lo, 8, 0.0f);
  std::fill_n(hi, 8, 255.0f);
  ResizeCubicBlendV_P4(d8, 7, 0.5f, lo, hi, hi, lo);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(d8[k], 255) << k;
  ResizeCubicBlendV_P4(d8, 7, 0.5f, hi, lo, lo, hi);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(d8[k], 0) << k;
  std::uint16_t d16[7];
  alignas(16) float big[8];
  std::fill_n(big, 8, 65535.0f);
  ResizeCubicBlendV_16u_P4(d16, 7, 0.5f, lo, big, big, lo);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(d16[k], 65535) << k;
}

TEST(ResizeP4KernelsTest, CubicLastRowAndColumnAreExact) {
  const int w = 9, h = 7;
  const std::vector<std::uint8_t> src = Pattern<std::uint8_t>(w, h, 3, 9);
  const int dw = 3 * w, dh = 3 * h;
  std::vector<std::uint8_t> dst(dw * dh * 3);
  ASSERT_EQ(ResizeCore_P4(src.data(), w, h, 3 * w, 0, 0, w, h, dst.data(), 3 * dw, dw, dh, 3.0, 3.0,
                          0, 0, 3, 3, 0, 0, InterpolationCubic),
            0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(dst[((dh - 1) * dw + dw - 1) * 3 + c], src[((h - 1) * w + w - 1) * 3 + c]);
    EXPECT_EQ(dst[c], src[c]);
  }
}

// The row ring gives each destination row what a fresh window gives it.
template <class T, bool kMulti>
void CubicRingMatchesFreshWindows() {
  const int w = 12, h = 40, ps = kMulti ? 3 : 1;
  const std::vector<T> src = Pattern<T>(w, h, ps, 5);
  const int dw = 9;
  std::vector<std::int32_t> colOfs(dw);
  alignas(16) float colFrac[12];
  for (int j = 0; j < dw; ++j) {
    colOfs[j] = std::min(1 + j, w - 3) * ps;
    colFrac[j] = 0.1f * j - 0.3f;
  }
  const std::vector<int> taps = {1, 1, 2, 3, 5, 8, 8, 9, 14, 20, 21, 23, 27, 30, 36, 37};
  const int dh = static_cast<int>(taps.size());
  std::vector<std::int32_t> rowOfs(dh);
  std::vector<float> rowFrac(dh);
  for (int i = 0; i < dh; ++i) {
    rowOfs[i] = taps[i] * w * ps;
    rowFrac[i] = 0.25f * (i % 5) - 0.5f;
  }
  const int n = (dw + 4) * ps;
  std::vector<float, std::allocator<float>> storage(4 * n + 16);
  float* base = reinterpret_cast<float*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 15) &
                                         ~std::uintptr_t{15});
  const int stride = (n + 3) / 4 * 4;
  float* b[4] = {base, base + stride, base + 2 * stride, base + 3 * stride};
  std::vector<T> all(dw * ps * dh), one(dw * ps);
  CubicRows_P4<T, kMulti>(src.data(), all.data(), w * ps, dw * ps, dw, dh, rowOfs.data(),
                          colOfs.data(), rowFrac.data(), colFrac, b[0], b[1], b[2], b[3], ps, ps);
  for (int i = 0; i < dh; ++i) {
    CubicRows_P4<T, kMulti>(src.data(), one.data(), w * ps, dw * ps, dw, 1, &rowOfs[i],
                            colOfs.data(), &rowFrac[i], colFrac, b[0], b[1], b[2], b[3], ps, ps);
    for (int k = 0; k < dw * ps; ++k) {
      ASSERT_EQ(std::memcmp(&all[i * dw * ps + k], &one[k], sizeof(T)), 0)
          << "row " << i << " value " << k;
    }
  }
}

TEST(ResizeP4KernelsTest, CubicRingFiltersTheRowsOfEachWindow) {
  CubicRingMatchesFreshWindows<std::uint8_t, false>();
  CubicRingMatchesFreshWindows<std::uint8_t, true>();
  CubicRingMatchesFreshWindows<std::uint16_t, true>();
  CubicRingMatchesFreshWindows<float, false>();
}

TEST(ResizeP4KernelsTest, LanczosExamples) {
  alignas(16) float weights[18];
  const float fractions[3] = {0.0f, 0.5f, 0.25f};
  ResizeLanczosWeights_P4(fractions, 3, weights, LanczosWeightTable.data());
  const float* w0 = weights;
  const float* wHalf = weights + 6;
  const float* wQuarter = weights + 12;
  // Uniform 200: 198 with the column fraction 0.5, 197 with both 0.5.
  const std::uint8_t flat[8] = {200, 200, 200, 200, 200, 200, 200, 200};
  const std::int32_t ofs[1] = {3};
  float h[1];
  ResizeLanczosRowH1_P4(flat, ofs, wHalf, h, 1, 3, 5);
  std::uint8_t out[1];
  ResizeLanczosBlendV_P4(out, 1, w0, h, h, h, h, h, h);
  EXPECT_EQ(out[0], 198);
  ResizeLanczosBlendV_P4(out, 1, wHalf, h, h, h, h, h, h);
  EXPECT_EQ(out[0], 197);
  // A step edge at fraction 0.25: 280.45447 (8u 255) and -26.22673 (8u 0).
  const float up[6] = {0, 0, 255, 255, 255, 255};
  const float down[6] = {255, 255, 0, 0, 0, 0};
  const std::int32_t mid[1] = {2};
  for (int k = 0; k < 2; ++k) {
    ResizeLanczosRowH1_32f_P4(k == 0 ? up : down, mid, wQuarter, h, 1, 2, 4);
    float f[1];
    ResizeLanczosBlendV_32f_P4(f, 1, w0, h, h, h, h, h, h);
    EXPECT_NEAR(f[0], k == 0 ? 280.45447f : -26.22673f, 2e-4f);
    ResizeLanczosBlendV_P4(out, 1, w0, h, h, h, h, h, h);
    EXPECT_EQ(out[0], k == 0 ? 255 : 0);
  }
  // The 1e-7 bias: 128 - 5e-8 stores 128, 128 - 1e-4 stores 127.
  const float r0[1] = {128.0f}, r1[1] = {1.0f};
  const float nearly[6] = {1.0f, -5e-8f, 0, 0, 0, 0};
  const float below[6] = {1.0f, -1e-4f, 0, 0, 0, 0};
  ResizeLanczosBlendV_P4(out, 1, nearly, r0, r1, r1, r1, r1, r1);
  EXPECT_EQ(out[0], 128);
  ResizeLanczosBlendV_P4(out, 1, below, r0, r1, r1, r1, r1, r1);
  EXPECT_EQ(out[0], 127);
}

// The straightforward sum of one destination value, from scratch.
template <class T>
double LanczosReference(const std::vector<T>& src, int srcW, int ps, int ch, int rx, int ry,
                        int roomX, int roomY, int iy, int ix, const float* rw, const float* cw) {
  double a = 0.0;
  float fa = 0.0f;
  for (int k = 0; k < 6; ++k) {
    const int y = std::clamp(iy - 2 + k, -ry, roomY - 1) + ry;
    float sum = 0.0f;
    for (int m = 0; m < 6; ++m) {
      const int x = std::clamp(ix - 2 + m, -rx, roomX - 1) + rx;
      const float prod = cw[m] * static_cast<float>(src[(y * srcW + x) * ps + ch]);
      sum = m == 0 ? prod : sum + prod;
    }
    a += static_cast<double>(sum) * static_cast<double>(rw[k]);
    const float p = sum * rw[k];
    fa = k == 0 ? p : fa + p;
  }
  return std::is_same_v<T, float> ? fa : a;
}

template <class T>
void LanczosWindowMatchesReference(int ry, int regionH, const std::vector<int>& rows,
                                   bool enlarging) {
  const int srcW = 14, srcH = ry + regionH, ps = 3, rx = 2;
  const std::vector<T> src = Pattern<T>(srcW, srcH, ps, 17);
  const int dw = 7, dh = static_cast<int>(rows.size());
  const int roomX = srcW - rx, roomY = srcH - ry;
  std::vector<std::int32_t> colOfs(dw), rowOfs(dh);
  std::vector<float> colFrac(dw), rowFrac(dh);
  const int ix[dw] = {0, 0, 1, 4, 9, 10, 11};
  for (int j = 0; j < dw; ++j) {
    colOfs[j] = ix[j] * ps;
    colFrac[j] = 0.13f * j;
  }
  for (int i = 0; i < dh; ++i) {
    rowOfs[i] = rows[i] * srcW * ps;
    rowFrac[i] = 0.11f * (i % 7);
  }
  alignas(16) float cw[6 * 8], rw[6 * 64];
  ResizeLanczosWeights_P4(colFrac.data(), dw, cw, LanczosWeightTable.data());
  ResizeLanczosWeights_P4(rowFrac.data(), dh, rw, LanczosWeightTable.data());
  std::vector<float> buffers(6 * dw * 3);
  float* b = buffers.data();
  std::vector<T> dst(dw * 3 * dh);
  const T* s = src.data() + (ry * srcW + rx) * ps;
  LanczosRows_P4<T, true>(s, dst.data(), srcW * ps, dw * 3, dw, dh, rowOfs.data(), colOfs.data(),
                          rw, cw, b, b + 3 * dw, b + 6 * dw, b + 9 * dw, b + 12 * dw, b + 15 * dw,
                          rx, ry, roomX, roomY, enlarging ? 1 : 0, ps, 3);
  for (int i = 0; i < dh; ++i) {
    for (int j = 0; j < dw; ++j) {
      for (int c = 0; c < 3; ++c) {
        const double ref = LanczosReference(src, srcW, ps, c, rx, ry, roomX, roomY, rows[i], ix[j],
                                            rw + 6 * i, cw + 6 * j);
        const T got = dst[(i * dw + j) * 3 + c];
        if constexpr (std::is_same_v<T, float>) {
          ASSERT_EQ(got, static_cast<float>(ref)) << i << "," << j << "," << c;
        } else {
          const double v = std::trunc(ref + 1e-7);
          ASSERT_EQ(got, static_cast<T>(std::clamp(v, 0.0, 255.0))) << i << "," << j << "," << c;
        }
      }
    }
  }
}

TEST(ResizeP4KernelsTest, LanczosWindowHoldsTheClampedRowsAroundEachSourceRow) {
  // Reductions (any step) and enlargements (steps of at most one row), with
  // 0, 1 and 3 rows above the region and regions ending 1 to many rows
  // before the image's bottom.
  const std::vector<int> jumps = {0, 1, 2, 2, 5, 11, 12, 18, 19};
  const std::vector<int> crawl = {0, 0, 1, 1, 2, 3, 3, 4, 5, 6};
  for (int ry : {0, 1, 3}) {
    LanczosWindowMatchesReference<std::uint8_t>(ry, 20, jumps, false);
    LanczosWindowMatchesReference<float>(ry, 20, jumps, false);
    LanczosWindowMatchesReference<std::uint8_t>(ry, 7, crawl, true);
    LanczosWindowMatchesReference<float>(ry, 7, crawl, false);
  }
  LanczosWindowMatchesReference<std::uint8_t>(2, 1, {0, 0, 0}, true);
  LanczosWindowMatchesReference<std::uint8_t>(2, 2, {0, 1, 1}, false);
  LanczosWindowMatchesReference<std::uint8_t>(2, 2, {0, 1, 1}, true);
}

}  // namespace
}  // namespace imaging::p4
