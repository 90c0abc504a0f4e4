// Variant 3: the supersampling driver and its kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../image_util.h"
#include "variant3/variant3.h"

namespace {

namespace v3 = ResizeVariant3;
using imaging::test::Image;

int SuperSample(const void* src, int w, int h, int step, imaging::ImageRect roi, void* dst,
                int dstStep, int dw, int dh, double fx, double fy, int stride, int channels,
                int type, int clip = 1) {
  return v3::ResizeSuperSample(src, w, h, step, roi.x, roi.y, roi.width, roi.height, dst,
                               dstStep, dw, dh, fx, fy, stride, channels, type, 0, clip);
}

TEST(Variant3SuperSample, ChecksInOrder) {
  std::vector<std::uint8_t> src(30 * 10, 1), dst(30 * 10, 5);
  struct Case {
    bool nullDst;
    int w, h, step;
    imaging::ImageRect roi;
    int dw, dh;
    int type;
    int status;
  };
  const Case cases[] = {
      {true, -1, -1, -1, {-1, -1, 0, 0}, 0, 0, 0, -8},
      {false, 0, 10, 30, {0, 0, 10, 10}, 5, 5, 0, -6},
      {false, 10, 10, 0, {-1, 0, 10, 10}, 5, 5, 0, -14},
      {false, 10, 10, 30, {0, 0, 10, -1}, 5, 5, 0, -6},
      {false, 10, 10, 30, {10, 0, 10, 10}, 0, 5, 0, 29},
      {false, 10, 10, 30, {0, 0, 10, 10}, 5, 0, 0, -6},
      {false, 10, 10, 30, {0, 0, 10, 10}, 5, 5, 3, 0},  // unknown type: nothing written
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuperSample(src.data(), c.w, c.h, c.step, c.roi, c.nullDst ? nullptr : dst.data(),
                          30, c.dw, c.dh, 0.5, 0.5, 3, 3, c.type),
              c.status);
    EXPECT_EQ(dst, std::vector<std::uint8_t>(dst.size(), 5));
  }
}

TEST(Variant3SuperSample, HalvingAveragesBlocksWithHalvesRoundedUp) {
  // One channel, 4 x 2 -> 2 x 1.
  const std::uint8_t src[8] = {1, 2, 0, 0, 3, 4, 0, 1};
  std::uint8_t dst[2] = {};
  ASSERT_EQ(SuperSample(src, 4, 2, 4, {0, 0, 4, 2}, dst, 2, 2, 1, 0.5, 0.5, 1, 1, 0), 0);
  EXPECT_EQ(dst[0], 3);
  EXPECT_EQ(dst[1], 0);
}

TEST(Variant3SuperSample, FractionalScalesShareTheCutColumnsAndRows) {
  // xFactor 0.4: columns 0..9 of values e, one row, one channel, float.
  std::vector<float> src(10);
  for (int i = 0; i < 10; ++i) src[i] = static_cast<float>(1 << i);
  std::vector<float> dst(4, -1.0f);
  ASSERT_EQ(SuperSample(src.data(), 10, 1, 40, {0, 0, 10, 1}, dst.data(), 16, 4, 1, 0.4, 1.0, 1,
                        1, 2),
            0);
  const double norm = 0.4;
  const double e[10] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
  EXPECT_EQ(dst[0], static_cast<float>(static_cast<float>(e[0] + e[1] + 0.5 * e[2]) * norm));
  EXPECT_EQ(dst[1], static_cast<float>(static_cast<float>(0.5 * e[2] + e[3] + e[4]) * norm));
  EXPECT_EQ(dst[2], static_cast<float>(static_cast<float>(e[5] + e[6] + 0.5 * e[7]) * norm));
  EXPECT_EQ(dst[3], static_cast<float>(static_cast<float>(0.5 * e[7] + e[8] + e[9]) * norm));
}

TEST(Variant3SuperSample, ConstantImagesStayConstant) {
  const double factors[] = {1.0, 0.5, 0.4, 1.0 / 1.5, 1.0 / 3, 0.29, 1.0 / 49, 0.125};
  for (double fx : factors) {
    for (double fy : {1.0, 0.5, 1.0 / 1.5, 0.3}) {
      Image<> src(100, 60, 300, 0);
      for (int i = 0; i < 300 * 60; ++i) src.data[i] = static_cast<std::uint8_t>((i % 3 == 0) ? 255 : (i % 3 == 1 ? 10 : 30));
      Image<> dst(100, 60, 300, 1);
      ASSERT_EQ(SuperSample(src.data.data(), 100, 60, 300, {0, 0, 100, 60}, dst.data.data(), 300,
                            100, 60, fx, fy, 3, 3, 0),
                0);
      const int dw = static_cast<int>(100 * fx + 1e-7), dh = static_cast<int>(60 * fy + 1e-7);
      for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
          const std::uint8_t* p = dst.row(y) + 3 * x;
          if (x < dw && y < dh) {
            ASSERT_EQ(p[0], 255) << fx << " " << fy;
            ASSERT_EQ(p[1], 10);
            ASSERT_EQ(p[2], 30);
          } else {
            ASSERT_EQ(p[0], 1) << fx << " " << fy << " " << x << "," << y;
          }
        }
      }
      std::vector<std::uint16_t> s16(4 * 57 * 11, 65535), d16(4 * 57 * 11, 0);
      ASSERT_EQ(SuperSample(s16.data(), 57, 11, 456, {0, 0, 57, 11}, d16.data(), 456, 57, 11, fx,
                            fy, 4, 4, 1),
                0);
      EXPECT_EQ(d16[0], 65535) << fx;
      EXPECT_EQ(d16[3], 65535) << fx;
    }
  }
}

TEST(Variant3SuperSample, FourChannelsAverageTheFourthAndStrideFourKeepsIt) {
  std::vector<std::uint8_t> src(4 * 8);
  for (int p = 0; p < 8; ++p) {
    src[4 * p] = 10;
    src[4 * p + 1] = 20;
    src[4 * p + 2] = 30;
    src[4 * p + 3] = p % 2 ? 255 : 0;
  }
  std::vector<std::uint8_t> dst(16, 7);
  ASSERT_EQ(SuperSample(src.data(), 8, 1, 32, {0, 0, 8, 1}, dst.data(), 16, 4, 1, 0.5, 1.0, 4, 4, 0), 0);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(dst[4 * p + 3], 128);
    EXPECT_EQ(dst[4 * p], 10);
  }
  dst.assign(16, 7);
  ASSERT_EQ(SuperSample(src.data(), 8, 1, 32, {0, 0, 8, 1}, dst.data(), 16, 4, 1, 0.5, 1.0, 4, 3, 0), 0);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(dst[4 * p + 3], 7);
    EXPECT_EQ(dst[4 * p + 2], 30);
  }
}

TEST(Variant3SuperSample, ClipsTheDestinationAndToleratesFactorRounding) {
  // 100 x 0.29 = 28.999999999999996 still gives 29 columns.
  std::vector<std::uint8_t> src(100, 200), dst(40, 1);
  ASSERT_EQ(SuperSample(src.data(), 100, 1, 100, {0, 0, 100, 1}, dst.data(), 40, 40, 1, 0.29, 1.0, 1, 1, 0), 0);
  EXPECT_EQ(dst[28], 200);
  EXPECT_EQ(dst[29], 1);
  // 10 x 10 by 0.5 into 8 x 8: 5 x 5 written.
  std::vector<std::uint8_t> s2(100, 50), d2(64, 1);
  ASSERT_EQ(SuperSample(s2.data(), 10, 10, 10, {0, 0, 10, 10}, d2.data(), 8, 8, 8, 0.5, 0.5, 1, 1, 0), 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d2[y * 8 + x], (x < 5 && y < 5) ? 50 : 1);
  }
}

TEST(Variant3SuperSample, BlocksLargerThanTheRegionReadOnlyTheRegion) {
  // A 3 x 3 region at the image's bottom-right corner reduced by 0.1: the
  // destination is raised to one pixel whose block reaches past the image.
  Image<> src(3, 3, 9, 90);
  Image<> dst(1, 1, 3, 0);
  ASSERT_EQ(SuperSample(src.data.data(), 3, 3, 9, {0, 0, 3, 3}, dst.data.data(), 3, 1, 1, 0.1, 0.1, 3, 3, 0), 0);
  EXPECT_LE(dst.data[0], 90);
  // Source columns factor-1 rule without clipping: one more column than the
  // region covers; nothing past the region is read (the sanitizer watches).
  std::vector<float> s(5, 2.0f), d(6, -1.0f);
  ASSERT_EQ(v3::ResizeSuperSample(s.data(), 5, 1, 20, 0, 0, 5, 1, d.data(), 24, 6, 1, 1.0, 1.0, 1, 1, 2, 0, 0), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i], 2.0f);
}

TEST(Variant3SuperSample, KernelsIgnoreUnknownModesAndAllocationFailuresAreReported) {
  std::vector<std::uint8_t> src(16, 3), dst(4, 7);
  EXPECT_TRUE(v3::ResizeSuperSampleRowsC1(src.data(), dst.data(), 4, 2, 4, 2, 2, 2.0, 2.0, 0.25, 4, 4));
  EXPECT_EQ(dst, std::vector<std::uint8_t>(4, 7));
  v3::testing::FailAllocationsAfter(0);
  const int status = SuperSample(src.data(), 4, 4, 4, {0, 0, 4, 4}, dst.data(), 2, 2, 2, 0.5, 0.5, 1, 1, 0);
  v3::testing::FailAllocationsAfter(-1);
  EXPECT_EQ(status, -9);
  EXPECT_EQ(v3::testing::LiveBlocks(), 0);
}

TEST(Variant3SuperSample, AccumulatorTailsMatchTheirFullSteps) {
  // 8-bit three channels of 7 pixels (one full group of four and three
  // alone), 16-bit four channels of 3 pixels, floats of 19 columns.
  std::vector<std::uint8_t> s8(3 * 7 * 3);
  for (std::size_t i = 0; i < s8.size(); ++i) s8[i] = static_cast<std::uint8_t>(i * 29);
  std::uint32_t* b = v3::AlignedAlloc32<std::uint32_t>(3 * 7);
  v3::ResizeSuperSampleAccumulateRow(s8.data(), 21, 7, 3, b, 3);
  for (int e = 0; e < 21; ++e) EXPECT_EQ(b[e], s8[e] + s8[21 + e] + s8[42 + e]) << e;
  v3::AlignedFree32(b);

  std::vector<float> sf(2 * 19);
  for (std::size_t i = 0; i < sf.size(); ++i) sf[i] = 0.1f * static_cast<float>(i) + 1e7f * (i % 2);
  float* fb = v3::AlignedAlloc32<float>(19);
  v3::ResizeSuperSampleAccumulateRowC1_32f(sf.data(), 76, 19, 2, fb);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(fb[c], (0.0f + sf[c]) + sf[19 + c]) << c;
  for (int c = 16; c < 19; ++c) EXPECT_EQ(fb[c], static_cast<float>(double(sf[c]) + sf[19 + c])) << c;
  v3::AlignedFree32(fb);
}

}  // namespace
