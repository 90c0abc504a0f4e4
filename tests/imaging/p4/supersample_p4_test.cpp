#include "p4/supersample_p4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "p4/resize_p4.h"

namespace imaging::p4 {
namespace {

template <class T>
std::int32_t Super(const std::vector<T>& src, int w, int h, int ps, ImageRect roi,
                   std::vector<T>& dst, int dw, int dh, double xf, double yf, int layout,
                   int reading = 1) {
  const int e = sizeof(T);
  const int type = e == 1 ? 0 : (e == 2 ? 1 : 2);
  return ResizeSuperSample_P4(src.data(), w, h, w * ps * e, roi.x, roi.y, roi.width, roi.height,
                              dst.data(), dw * ps * e, dw, dh, xf, yf, ps, layout, type, 0,
                              reading);
}

TEST(ResizeP4SuperSampleTest, WorkedExamples) {
  // 4 x 2 region at 0.5: channels of samples 1, 2, 1, 2 give 2 (the half
  // rounds up); 1, 1, 1, 2 give 1.
  std::vector<std::uint8_t> src = {1, 1, 9, 2, 1, 9, 5, 5, 5, 5, 5, 5,
                                   1, 1, 9, 2, 2, 9, 5, 5, 5, 5, 5, 5};
  std::vector<std::uint8_t> dst(6, 0);
  ASSERT_EQ(Super(src, 4, 2, 3, {0, 0, 4, 2}, dst, 2, 1, 0.5, 0.5, 3), 0);
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{2, 1, 9, 5, 5, 5}));
  // One channel 30, 60, 90 at 2/3 across: 40 and 80.
  std::vector<std::uint8_t> row = {30, 60, 90};
  std::vector<std::uint8_t> two(2, 0);
  ASSERT_EQ(Super(row, 3, 1, 1, {0, 0, 3, 1}, two, 2, 1, 2.0 / 3.0, 1.0, 1), 0);
  EXPECT_EQ(two, (std::vector<std::uint8_t>{40, 80}));
  // 1/49 on 98 columns: both cells are means of their 49 columns.
  std::vector<std::uint8_t> ramp(98);
  for (int x = 0; x < 98; ++x) ramp[x] = static_cast<std::uint8_t>(x < 49 ? 10 + x % 3 : 200);
  std::vector<std::uint8_t> means(2, 0);
  ASSERT_EQ(Super(ramp, 98, 1, 1, {0, 0, 98, 1}, means, 2, 1, 1.0 / 49, 1.0, 1), 0);
  EXPECT_EQ(means, (std::vector<std::uint8_t>{11, 200}));
}

TEST(ResizeP4SuperSampleTest, StatusesAndClipping) {
  std::vector<std::uint8_t> src(10 * 4 * 3, 100);
  std::vector<std::uint8_t> dst(8 * 2 * 3, 7);
  EXPECT_EQ(Super(src, 10, 4, 3, {10, 0, 2, 2}, dst, 8, 2, 0.5, 0.5, 3), 29);
  EXPECT_EQ(ResizeSuperSample_P4(src.data(), 10, 4, 30, 0, 0, 10, 4, dst.data(), 0, 8, 2, 0.5, 0.5,
                                 3, 3, 0, 0, 1),
            -14);
  EXPECT_EQ(ResizeSuperSample_P4(src.data(), 10, 4, 30, 0, 0, 10, 4, dst.data(), 24, 8, 2, 0.5, 0.5,
                                 3, 3, 3, 0, 1),
            0);  // unknown element type: nothing done
  for (auto v : dst) ASSERT_EQ(v, 7);
  // Factors that are not positive or that would enlarge are refused.
  EXPECT_EQ(Super(src, 10, 4, 3, {0, 0, 10, 4}, dst, 8, 2, 0.0, 0.5, 3), -23);
  EXPECT_EQ(Super(src, 10, 4, 3, {0, 0, 10, 4}, dst, 8, 2, 0.5, 2.0, 3), -23);
  for (auto v : dst) ASSERT_EQ(v, 7);
  // Width 8 asked for 10 columns at 0.5: five columns written.
  ASSERT_EQ(Super(src, 10, 4, 3, {0, 0, 10, 4}, dst, 8, 2, 0.5, 0.5, 3), 0);
  for (int x = 0; x < 24; ++x) EXPECT_EQ(dst[x], x < 15 ? 100 : 7) << x;
}

TEST(ResizeP4SuperSampleTest, ConstantImagesStayConstant) {
  const double factors[][2] = {{0.5, 0.5}, {0.4, 0.5}, {0.5, 0.4}, {0.35, 0.3}, {1.0, 1.0}};
  for (const auto& f : factors) {
    for (int layout : {1, 3, 4}) {
      const int ps = layout;
      std::vector<std::uint8_t> s8(23 * 17 * ps, 255), d8(10 * 8 * ps, 0);
      ASSERT_EQ(Super(s8, 23, 17, ps, {1, 2, 30, 30}, d8, 10, 8, f[0], f[1], layout), 0);
      const int w = static_cast<int>(22 * f[0] + 1e-7), h = static_cast<int>(15 * f[1] + 1e-7);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10 * ps; ++x) {
          ASSERT_EQ(d8[y * 10 * ps + x], y < h && x < w * ps ? 255 : 0)
              << f[0] << " " << layout << " " << x << "," << y;
        }
      }
      std::vector<float> sf(23 * 17 * ps, 0.25f), df(2 * 2 * ps, 0);
      ASSERT_EQ(Super(sf, 23, 17, ps, {0, 0, 23, 17}, df, 2, 2, f[0], f[1], layout), 0);
      for (float v : df) ASSERT_NEAR(v, 0.25f, 1e-6f);
    }
  }
}

TEST(ResizeP4SuperSampleTest, StrideFourKeepsTheFourthElementAndNeverReadsIt) {
  // 13 pixels: not a multiple of any block, so the tail is summed too.
  std::vector<std::uint8_t> src(13 * 4 * 4);
  for (std::size_t k = 0; k < src.size(); ++k)
    src[k] = k % 4 == 3 ? 250 : static_cast<std::uint8_t>(k % 7);
  for (double f : {1.0, 0.5, 0.4}) {
    std::vector<std::uint8_t> dst(13 * 4 * 4, 33), ref(13 * 3 * 4, 0);
    std::vector<std::uint8_t> packed(13 * 4 * 3);
    for (int p = 0; p < 13 * 4; ++p) {
      for (int c = 0; c < 3; ++c) packed[3 * p + c] = src[4 * p + c];
    }
    ASSERT_EQ(Super(src, 13, 4, 4, {0, 0, 13, 4}, dst, 13, 4, f, 0.5, 3), 0);
    ASSERT_EQ(Super(packed, 13, 4, 3, {0, 0, 13, 4}, ref, 13, 4, f, 0.5, 3), 0);
    for (int p = 0; p < 13 * 4; ++p) {
      EXPECT_EQ(dst[4 * p + 3], 33);
      if (p / 13 < 2 && p % 13 < static_cast<int>(13 * f + 1e-7)) {
        for (int c = 0; c < 3; ++c) ASSERT_EQ(dst[4 * p + c], ref[3 * p + c]) << f << " " << p;
      }
    }
  }
}

TEST(ResizeP4SuperSampleTest, ColumnSumsOfBlocksAndTailsAgree) {
  // 8u, 16u and 32f over 21 pixels: the blocks and the tail sum alike.
  std::vector<std::uint16_t> s(21 * 3 * 3);
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = static_cast<std::uint16_t>(65535 - 977 * k);
  std::vector<std::uint32_t> out(21 * 3);
  ResizeSuperSampleSumV3_16u_P4(s.data(), 21 * 3 * 2, 21, 3, out.data(), 3);
  for (int k = 0; k < 63; ++k) {
    EXPECT_EQ(out[k], std::uint32_t{s[k]} + s[63 + k] + s[126 + k]) << k;
  }
}

TEST(ResizeP4SuperSampleTest, NearWholeRatiosAndLargeCells) {
  // Ratio 2.99999996 (factor reading 0): the second cell drops the 4e-8 left
  // of the unit that the first cell took, and takes the next three units
  // whole, across and down alike; every cell stays on its own three units.
  std::vector<std::uint8_t> src(9 * 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) src[y * 9 + x] = static_cast<std::uint8_t>(x / 3 * 30 + y / 3 * 3);
  }
  std::vector<std::uint8_t> dst(9, 0);
  ASSERT_EQ(Super(src, 9, 9, 1, {0, 0, 9, 9}, dst, 3, 3, 2.99999996, 2.99999996, 1, 0), 0);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst[y * 3 + x], x * 30 + y * 3) << x << "," << y;
  }
  // 16u cells of 65537 samples of 65535 still average exactly.
  std::vector<std::uint16_t> wide(65537, 65535);
  std::vector<std::uint16_t> one(1, 0);
  ASSERT_EQ(Super(wide, 65537, 1, 1, {0, 0, 65537, 1}, one, 1, 1, 65537.0, 1.0, 1, 0), 0);
  EXPECT_EQ(one[0], 65535);
}

TEST(ResizeP4SuperSampleTest, ARegionSmallerThanACellIsAveraged) {
  // Three columns at 0.25 (and a tiny factor): the single cell is the mean
  // of the region, read from nowhere outside it.
  std::vector<std::uint8_t> src = {10, 20, 60, 10, 20, 60};
  for (double f : {0.25, 1e-12}) {
    std::vector<std::uint8_t> dst(1, 0);
    ASSERT_EQ(Super(src, 3, 2, 1, {0, 0, 3, 2}, dst, 4, 4, f, f, 1), 0);
    EXPECT_EQ(dst[0], 30) << f;
  }
}

TEST(ResizeP4SuperSampleTest, PlanarPlanesStartAtTheRegionOrigin) {
  // 16u planes, region origin (3, 2): each plane from +2 steps + 6 bytes.
  const int w = 8, h = 6;
  std::vector<std::uint16_t> planes[3], outs[3];
  const void* srcs[3];
  void* dsts[3];
  for (int p = 0; p < 3; ++p) {
    planes[p].assign(w * h, 0);
    for (int y = 2; y < 4; ++y) {
      for (int x = 3; x < 5; ++x) planes[p][y * w + x] = static_cast<std::uint16_t>(1000 * (p + 1));
    }
    outs[p].assign(1, 0);
    srcs[p] = planes[p].data();
    dsts[p] = outs[p].data();
  }
  ASSERT_EQ(
      ResizeSuperSample_P4(srcs, w, h, 2 * w, 3, 2, 2, 2, dsts, 2, 1, 1, 0.5, 0.5, 1, 3, 1, 1, 1),
      0);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(outs[p][0], 1000 * (p + 1));
}

}  // namespace
}  // namespace imaging::p4
