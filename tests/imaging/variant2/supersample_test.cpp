// Supersampling of the processor index 2 resize: the driver's checks and
// clipping, block weights, rounding, shapes, the adding row accumulators,
// and blocks larger than the region.
#include "variant2/supersample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "variant2/resize_variant2.h"
#include "variant2/work_buffer.h"

namespace {

using namespace ResizeVariant2;

std::int32_t Super(const void* src, int sw, int sh, int sstep, int rw, int rh, void* dst, int dstep,
                   int dw, int dh, double fx, double fy, int stride, int channels, int type,
                   int clip = 1, int rx = 0, int ry = 0) {
  return ResizeSuperSample(src, sw, sh, sstep, rx, ry, rw, rh, dst, dstep, dw, dh, fx, fy, stride,
                           channels, type, 0, clip);
}

TEST(Variant2SuperSample, StatusesAndClipping) {
  std::vector<std::uint8_t> s(10 * 10, 0), d(8 * 8, 0xAA);
  EXPECT_EQ(ResizeSuperSample(nullptr, -1, -1, -1, -1, -1, -1, -1, d.data(), -1, -1, -1, 0.5, 0.5,
                              1, 1, 0, 0, 1),
            -8);
  EXPECT_EQ(Super(s.data(), 10, 10, 10, 5, 5, d.data(), 8, 0, 0, 0.5, 0.5, 1, 1, 0, 1, 10), 29);
  EXPECT_EQ(Super(s.data(), 10, 10, 0, 5, 5, d.data(), 8, 4, 4, 0.5, 0.5, 1, 1, 0), -14);
  EXPECT_EQ(Super(s.data(), 10, 10, 10, 10, 10, d.data(), 8, 8, 8, 0.0, 0.5, 1, 1, 0), -23);
  // Four channels in a one-sample pixel would read past every row.
  EXPECT_EQ(Super(s.data(), 10, 10, 10, 10, 10, d.data(), 8, 8, 8, 0.5, 0.5, 1, 4, 0), -6);
  EXPECT_EQ(Super(s.data(), 10, 10, 10, 10, 10, d.data(), 8, 8, 8, 0.5, 0.5, 1, 1, 3), 0);
  EXPECT_EQ(d, std::vector<std::uint8_t>(64, 0xAA));  // sample type 3 writes nothing
  // 10 x 10 at 0.5 into 8 x 8: 5 x 5 written, the rest untouched.
  ASSERT_EQ(Super(s.data(), 10, 10, 10, 10, 10, d.data(), 8, 8, 8, 0.5, 0.5, 1, 1, 0), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d[8 * y + x], x < 5 && y < 5 ? 0 : 0xAA);
  // The 1e-7 tolerance: 100 x 0.29 gives 29 columns.
  std::vector<std::uint8_t> wide(100, 50), out(40, 0);
  ASSERT_EQ(Super(wide.data(), 100, 1, 100, 100, 1, out.data(), 40, 40, 1, 0.29, 1.0, 1, 1, 0), 0);
  EXPECT_EQ(out[28], 50);
  EXPECT_EQ(out[29], 0);
}

TEST(Variant2SuperSample, BlockAveragesAndWeights) {
  // 2 x 2 means, halves rounding upward: (1 2 / 3 4) -> 3, (0 0 / 0 1) -> 0.
  const std::uint8_t a[] = {1, 2, 0, 0, 3, 4, 0, 1};
  std::uint8_t r[2];
  ASSERT_EQ(Super(a, 4, 2, 4, 4, 2, r, 2, 2, 1, 0.5, 0.5, 1, 1, 0), 0);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 0);
  // xScale 2.5 on floats: (e0 + e1 + .5 e2), (.5 e2 + e3 + e4), (e5 + e6 + .5 e7), / 2.5.
  std::vector<float> f(10);
  for (int i = 0; i < 10; ++i) f[i] = static_cast<float>(1 << i);
  float o[4];
  ASSERT_EQ(Super(f.data(), 10, 1, 40, 10, 1, o, 16, 4, 1, 0.4, 1.0, 1, 1, 2), 0);
  EXPECT_FLOAT_EQ(o[0], (1 + 2 + 0.5f * 4) * 0.4f);
  EXPECT_FLOAT_EQ(o[1], (0.5f * 4 + 8 + 16) * 0.4f);
  EXPECT_FLOAT_EQ(o[2], (32 + 64 + 0.5f * 128) * 0.4f);
  // yScale 1.5 down a column: (r0 + .5 r1), (.5 r1 + r2), (r3 + .5 r4).
  float col[3];
  ASSERT_EQ(Super(f.data(), 1, 10, 4, 1, 10, col, 4, 1, 3, 1.0, 1 / 1.5, 1, 1, 2), 0);
  EXPECT_FLOAT_EQ(col[0], (1 + 0.5f * 2) / 1.5f);
  EXPECT_FLOAT_EQ(col[1], (0.5f * 2 + 4) / 1.5f);
  EXPECT_FLOAT_EQ(col[2], (8 + 0.5f * 16) / 1.5f);
}

TEST(Variant2SuperSample, ShapesKeepConstantsAndUntouchedSamples) {
  // Constant pixels survive every kind of scale; stride 4 keeps sample 3
  // for three channels, four channels average it.
  const double factors[][2] = {{0.5, 0.5}, {0.4, 1 / 1.5}, {1 / 3.0, 0.25}, {1.0, 1.0}};
  for (const auto& fc : factors) {
    for (int channels : {3, 4}) {
      std::vector<std::uint8_t> s(30 * 24 * 4);
      for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = i % 4 == 3 ? (i / 4 % 2 ? 255 : 0) : static_cast<std::uint8_t>(10 * (i % 4 + 1));
      std::vector<std::uint8_t> d(30 * 24 * 4, 0x77);
      ASSERT_EQ(
          Super(s.data(), 30, 24, 120, 30, 24, d.data(), 120, 30, 24, fc[0], fc[1], 4, channels, 0),
          0);
      const int dw = static_cast<int>(30 * fc[0] + 1e-7), dh = static_cast<int>(24 * fc[1] + 1e-7);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          const std::uint8_t* p = &d[120 * y + 4 * x];
          EXPECT_EQ(p[0], 10);
          EXPECT_EQ(p[1], 20);
          EXPECT_EQ(p[2], 30);
          if (channels == 3) {
            EXPECT_EQ(p[3], 0x77);
          }
        }
      if (channels == 4 && fc[0] == 0.5 && fc[1] == 0.5) {
        EXPECT_EQ(d[3], 128);  // 127.5 + 0.5
      }
    }
  }
  // 16-bit maxima stay at their maximum.
  std::vector<std::uint16_t> s16(12 * 12, 65535), d16(12 * 12, 0);
  ASSERT_EQ(Super(s16.data(), 12, 12, 24, 12, 12, d16.data(), 24, 12, 12, 0.3, 0.7, 1, 1, 1), 0);
  EXPECT_EQ(d16[0], 65535);
  EXPECT_EQ(d16[12 * 7 + 2], 65535);
}

TEST(Variant2SuperSample, StrideSixSumsEachPixelsOwnSamples) {
  std::vector<std::uint8_t> s(8 * 2 * 6);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::uint8_t>(i % 6 < 3 ? 40 * (i % 6) + 2 * (i / 6 % 8) : 250);
  std::vector<std::uint8_t> d(4 * 6, 9);
  ASSERT_EQ(Super(s.data(), 8, 2, 48, 8, 2, d.data(), 24, 4, 1, 0.5, 0.5, 6, 3, 0), 0);
  for (int j = 0; j < 4; ++j) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d[6 * j + c], 40 * c + 4 * j + 1);  // mean of 4j, 4j+2
    for (int c = 3; c < 6; ++c) EXPECT_EQ(d[6 * j + c], 9);
  }
}

TEST(Variant2SuperSample, AccumulatorsAddInRowOrder) {
  // Float columns: single-precision sums in row order, whatever the split
  // into vectors (30 columns, 5 rows; the buffer 4-byte but not 16-byte
  // aligned as well).
  std::vector<float> rows(30 * 5);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = 1.0f / static_cast<float>(i + 3);
  float* block = AlignedAlloc32<float>(40);
  for (int shift : {0, 1}) {
    float* buf = block + shift;
    std::memset(buf, 0, 30 * sizeof(float));
    ResizeSuperSampleAccumulateRowC1_32f(rows.data(), 120, 30, 5, buf);
    for (int c = 0; c < 30; ++c) {
      float s = 0.0f;
      for (int r = 0; r < 5; ++r) s += rows[30 * r + c];
      ASSERT_EQ(buf[c], s) << c;
    }
    std::vector<float> before(buf, buf + 30);
    ResizeSuperSampleAccumulateRowC4_32f(rows.data(), 120, 7, 0, buf);
    EXPECT_EQ(std::vector<float>(buf, buf + 30), before);
  }
  AlignedFree32(block);
  // Integer accumulators add: called twice they double the sums.
  const std::uint16_t s16[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::uint32_t acc[12] = {};
  ResizeSuperSampleAccumulateRowC4_16u(s16, 8, 1, 3, acc);
  ResizeSuperSampleAccumulateRowC4_16u(s16, 8, 1, 3, acc);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(acc[c], 2u * (s16[c] + s16[4 + c] + s16[8 + c]));
  EXPECT_EQ(ResizeSuperSampleAccumulateRow_16u(s16, 8, 1, 0, acc, 3), 0);
}

TEST(Variant2SuperSample, TinyFactorsReadOnlyTheRegion) {
  // Blocks far larger than the region: the destination is one pixel, no
  // row or column beyond the region is read (the buffers end there).
  for (int type : {0, 2}) {
    std::vector<std::uint8_t> img(10 * 10 * 3 * (type == 2 ? 4 : 1), 0);
    std::uint8_t out[16] = {};
    const int step = 30 * (type == 2 ? 4 : 1);
    EXPECT_EQ(Super(img.data(), 10, 10, step, 10, 10, out, 16, 4, 4, 0.01, 0.013, 3, 3, type), 0);
    EXPECT_EQ(Super(img.data(), 10, 10, step, 10, 10, out, 16, 4, 4, 1.0 / 7, 1.0 / 9, 3, 3, type,
                    1, 5, 5),
              0);
  }
  // Factors of 1 with the source-step rule admit one row and column more
  // than the region: they are converted from zero.
  std::vector<std::uint8_t> s(4 * 4, 100), d(5 * 5, 7);
  ASSERT_EQ(Super(s.data(), 4, 4, 4, 4, 4, d.data(), 5, 5, 5, 1.0, 1.0, 1, 1, 0, 0), 0);
  EXPECT_EQ(d[0], 100);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(d[24], 0);
  EXPECT_EQ(LiveBlockCount(), 0);
}

TEST(Variant2Entry, SuperSamplesThroughTheDriver) {
  std::vector<std::uint8_t> s(8 * 8 * 3, 60), d(4 * 4 * 3, 0);
  ASSERT_EQ(
      ResizeImage_8u_C3R(s.data(), {8, 8}, 24, {0, 0, 8, 8}, d.data(), 12, {4, 4}, 0.5, 0.5, 8), 0);
  EXPECT_EQ(d, std::vector<std::uint8_t>(48, 60));
  // Factors of 0 or below reach the driver, which refuses them.
  EXPECT_EQ(
      ResizeImage_8u_C3R(s.data(), {8, 8}, 24, {0, 0, 8, 8}, d.data(), 12, {4, 4}, 0.0, 0.5, 8),
      -23);
}

}  // namespace
