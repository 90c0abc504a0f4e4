#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image_util.h"
#include "imaging/resize.h"
#include "imaging/resize_core.h"
#include "imaging/work_buffer.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

int Entry(const Image<>& src, ImageRect roi, Image<>& dst, int dw, int dh, double xf, double yf) {
  return ResizeImage_8u_C3R(src.data.data(), {src.width, src.height}, src.stepBytes(), roi,
                            dst.data.data(), dst.stepBytes(), {dw, dh}, xf, yf,
                            InterpolationSuperSample);
}

TEST(SuperSampleTest, TwoByTwoMeansRoundHalfUp) {
  Image<> src(4, 2, 12);
  const int blocks[2][4] = {{1, 1, 2, 2}, {1, 2, 2, 2}};
  for (int b = 0; b < 2; ++b) {
    for (int i = 0; i < 4; ++i) {
      const int x = 2 * b + i % 2, y = i / 2;
      for (int c = 0; c < 3; ++c) src.row(y)[3 * x + c] = static_cast<std::uint8_t>(blocks[b][i]);
    }
  }
  Image<> dst(2, 1, 6);
  ASSERT_EQ(Entry(src, {0, 0, 4, 2}, dst, 2, 1, 0.5, 0.5), 0);
  EXPECT_EQ(dst.data, (std::vector<std::uint8_t>{2, 2, 2, 2, 2, 2}));
  src.row(0)[9] = 1;  // second block now 1, 1, 1, 2 in channel 0
  src.row(1)[6] = 1;
  ASSERT_EQ(Entry(src, {0, 0, 4, 2}, dst, 2, 1, 0.5, 0.5), 0);
  EXPECT_EQ(dst.data[3], 1);
}

TEST(SuperSampleTest, FractionalColumnSpans) {
  Image<> src(10, 1, 30);
  for (int i = 0; i < 10; ++i) {
    for (int c = 0; c < 3; ++c) src.row(0)[3 * i + c] = static_cast<std::uint8_t>(10 * i + c);
  }
  Image<> dst(4, 1, 12);
  ASSERT_EQ(Entry(src, {0, 0, 10, 1}, dst, 4, 1, 0.4, 1.0), 0);
  EXPECT_EQ(dst.data, (std::vector<std::uint8_t>{8, 9, 10, 32, 33, 34, 58, 59, 60, 82, 83, 84}));
}

TEST(SuperSampleTest, FractionalRowSpansCarryTheSharedRow) {
  // sy = 2.5: row 0 takes rows 0, 1 and half of 2; row 1 the other half of
  // 2 and rows 3, 4.
  Image<float> src(1, 5, 1);
  const float rows[5] = {1, 10, 100, 1000, 10000};
  for (int y = 0; y < 5; ++y) src.row(y)[0] = rows[y];
  Image<float> dst(1, 2, 1);
  ASSERT_EQ(ResizeSuperSample(src.data.data(), 1, 5, 4, 0, 0, 1, 5, dst.data.data(), 4, 1, 2, 1.0,
                              0.4, 1, 1, DataType32f, 0, FactorIsMagnification),
            0);
  EXPECT_FLOAT_EQ(dst.data[0], (1 + 10 + 50) * 0.4f);
  EXPECT_FLOAT_EQ(dst.data[1], (50 + 1000 + 10000) * 0.4f);
}

TEST(SuperSampleTest, ClippedSizesLeaveTheRestUntouched) {
  // 23 x 17 at 0.35: 8 columns (8.05), 5 rows (5.95) of an 8 x 6 destination.
  Image<> src(23, 17, 69, 90);
  Image<> dst(8, 6, 24, 0xAB);
  ASSERT_EQ(Entry(src, {0, 0, 23, 17}, dst, 8, 6, 0.35, 0.35), 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 24; ++x) ASSERT_EQ(dst.row(y)[x], y < 5 ? 90 : 0xAB) << x << "," << y;
  }
  // Region (18, 3, 27, 6) in a 22 x 21 source is cut to width 4.
  const Image<> pattern = Pattern8uC3(22, 21);
  Image<> a(2, 3, 6), b(2, 3, 6);
  ASSERT_EQ(Entry(pattern, {18, 3, 27, 6}, a, 2, 3, 0.5, 0.5), 0);
  ASSERT_EQ(Entry(pattern, {18, 3, 4, 6}, b, 2, 3, 0.5, 0.5), 0);
  EXPECT_EQ(a.data, b.data);
}

// Every destination pixel is the mean of the source area it covers, each
// source pixel weighted by its overlap with that area, rounded to the
// nearest step (the kernels add in floats, so a mean on a half step may
// round either way).
TEST(SuperSampleTest, FractionalSpansGiveAreaWeightedMeans) {
  const Image<> src = Pattern8uC3(23, 17, 4);
  struct Case {
    ImageRect roi;
    double xf, yf;
  } cases[] = {
      {{0, 0, 23, 17}, 0.35, 0.35},  // both spans fractional
      {{2, 1, 20, 15}, 0.4, 0.3},    // inside the image
      {{5, 3, 18, 14}, 0.5, 0.4},    // whole columns, fractional rows, clipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xf << " x " << c.yf);
    const int w = std::min(c.roi.width, 23 - c.roi.x), h = std::min(c.roi.height, 17 - c.roi.y);
    const int n = static_cast<int>(w * c.xf + 1e-7), m = static_cast<int>(h * c.yf + 1e-7);
    Image<> dst(n, m, 3 * n);
    ASSERT_EQ(Entry(src, c.roi, dst, n, m, c.xf, c.yf), 0);
    const double sx = 1.0 / c.xf, sy = 1.0 / c.yf;
    auto overlap = [](double lo, double hi, int x) {
      return std::max(0.0, std::min(hi, x + 1.0) - std::max(lo, static_cast<double>(x)));
    };
    for (int r = 0; r < m; ++r) {
      for (int j = 0; j < n; ++j) {
        for (int k = 0; k < 3; ++k) {
          double sum = 0.0;
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              sum += overlap(j * sx, (j + 1) * sx, x) * overlap(r * sy, (r + 1) * sy, y) *
                     src.row(c.roi.y + y)[3 * (c.roi.x + x) + k];
            }
          }
          ASSERT_NEAR(dst.row(r)[3 * j + k], sum * c.xf * c.yf, 0.5 + 1e-3)
              << "pixel " << j << " row " << r << " channel " << k;
        }
      }
    }
  }
}

// Constant images stay exactly constant in every span kind and layout.
TEST(SuperSampleTest, ConstantImagesStayConstant) {
  const double factors[4][2] = {{0.5, 0.25}, {0.5, 0.4}, {0.4, 1.0 / 3.0}, {0.35, 0.3}};
  for (const auto& f : factors) {
    SCOPED_TRACE(::testing::Message() << f[0] << " x " << f[1]);
    // 8-bit, one, three (stride 3 and 4) and four channels.
    for (int layout = 0; layout < 4; ++layout) {
      const int stride = layout == 0 ? 1 : (layout == 1 ? 3 : 4);
      const int channels = layout == 0 ? 1 : (layout == 3 ? 4 : 3);
      Image<> src(23, 17, 23 * stride, 173);
      Image<> dst(10, 10, 10 * stride, 0x0F);
      ASSERT_EQ(ResizeSuperSample(src.data.data(), 23, 17, src.stepBytes(), 0, 0, 23, 17,
                                  dst.data.data(), dst.stepBytes(), 10, 10, f[0], f[1], stride,
                                  channels, DataType8u, 0, FactorIsMagnification),
                0);
      const int n = std::min(10, static_cast<int>(23 * f[0] + 1e-7));
      const int m = std::min(10, static_cast<int>(17 * f[1] + 1e-7));
      for (int y = 0; y < m; ++y) {
        for (int x = 0; x < n * stride; ++x) {
          const bool fourth = stride == 4 && channels == 3 && x % 4 == 3;
          ASSERT_EQ(dst.row(y)[x], fourth ? 0x0F : 173) << layout << ": " << x << "," << y;
        }
      }
    }
    Image<std::uint16_t> src16(23, 17, 69, 54321);
    Image<std::uint16_t> dst16(10, 10, 30, 0);
    ASSERT_EQ(ResizeSuperSample(src16.data.data(), 23, 17, 138, 0, 0, 23, 17, dst16.data.data(), 60,
                                10, 10, f[0], f[1], 3, 3, DataType16u, 0, FactorIsMagnification),
              0);
    EXPECT_EQ(dst16.row(0)[0], 54321);
    EXPECT_EQ(dst16.row(std::min(10, static_cast<int>(17 * f[1] + 1e-7)) - 1)[2], 54321);
  }
}

TEST(SuperSampleTest, SixteenBitWholeSpansDoNotOverflow) {
  Image<std::uint16_t> src(256, 256, 256, 65535);
  std::uint16_t out = 0;
  ASSERT_EQ(ResizeSuperSample(src.data.data(), 256, 256, 512, 0, 0, 256, 256, &out, 2, 1, 1,
                              1.0 / 256, 1.0 / 256, 1, 1, DataType16u, 0, FactorIsMagnification),
            0);
  EXPECT_EQ(out, 65535);
}

TEST(SuperSampleTest, PlanarSixteenBitReadsFromTheRegionOrigin) {
  Image<std::uint16_t> packed(9, 7, 27);
  std::vector<Image<std::uint16_t>> planes(3, Image<std::uint16_t>(9, 7, 9));
  for (int i = 0; i < 63; ++i) {
    for (int k = 0; k < 3; ++k) {
      const auto v = static_cast<std::uint16_t>((i * 977 + k * 31337) % 65536);
      packed.data[3 * i + k] = v;
      planes[k].data[i] = v;
    }
  }
  Image<std::uint16_t> dstPacked(3, 3, 9);
  ASSERT_EQ(ResizeSuperSample(packed.data.data(), 9, 7, 54, 1, 1, 8, 6, dstPacked.data.data(), 18,
                              3, 3, 0.4, 0.5, 3, 3, DataType16u, 0, FactorIsMagnification),
            0);
  std::vector<Image<std::uint16_t>> dstPlanes(3, Image<std::uint16_t>(3, 3, 3));
  const void* s[3] = {planes[0].data.data(), planes[1].data.data(), planes[2].data.data()};
  void* d[3] = {dstPlanes[0].data.data(), dstPlanes[1].data.data(), dstPlanes[2].data.data()};
  ASSERT_EQ(ResizeSuperSample(s, 9, 7, 18, 1, 1, 8, 6, d, 6, 3, 3, 0.4, 0.5, 1, 3, DataType16u, 1,
                              FactorIsMagnification),
            0);
  for (int i = 0; i < 9; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(dstPlanes[k].data[i], dstPacked.data[3 * i + k]);
  }
}

TEST(SuperSampleTest, DegenerateRegionsReadOnlyInside) {
  // A one-pixel region at the far corner shrunk by 4: one destination pixel
  // whose span reaches past the region; it repeats the region's edge.
  Image<> src(6, 5, 18, 0);
  for (int c = 0; c < 3; ++c) src.row(4)[15 + c] = static_cast<std::uint8_t>(100 + c);
  Image<> dst(3, 3, 9, 0xEE);
  ASSERT_EQ(Entry(src, {5, 4, 1, 1}, dst, 3, 3, 0.25, 0.25), 0);
  EXPECT_EQ(dst.row(0)[0], 100);
  EXPECT_EQ(dst.row(0)[2], 102);
  EXPECT_EQ(dst.row(0)[3], 0xEE);
  EXPECT_EQ(dst.row(1)[0], 0xEE);
  // A region far below one destination pixel (tiny factors) gives the mean
  // of the region at once: the span is not walked past the region, and the
  // whole sums do not wrap.
  Image<> flat77(64, 48, 192, 77);
  for (double f : {1e-7, 1e-12, 1e-300}) {
    Image<> one(2, 2, 6, 0xEE);
    ASSERT_EQ(Entry(flat77, {0, 0, 64, 48}, one, 2, 2, f, f), 0) << f;
    EXPECT_EQ(one.data, (std::vector<std::uint8_t>{77, 77, 77, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                                   0xEE, 0xEE, 0xEE}))
        << f;
  }
  Image<> ramp(4, 1, 12);
  for (int x = 0; x < 4; ++x) ramp.row(0)[3 * x] = static_cast<std::uint8_t>(10 * (x + 1));
  Image<> mean(1, 1, 3, 0xEE);
  ASSERT_EQ(Entry(ramp, {0, 0, 4, 1}, mean, 1, 1, 0.1, 1.0), 0);
  EXPECT_EQ(mean.data[0], 25);
  // Factor mode 0 with spans of 1: the destination keeps a column and a row
  // past the region.
  Image<> flat(5, 4, 15, 61);
  Image<> wide(8, 6, 24, 0xEE);
  ASSERT_EQ(ResizeSuperSample(flat.data.data(), 5, 4, 15, 0, 0, 5, 4, wide.data.data(), 24, 8, 6,
                              1.0, 1.0, 3, 3, DataType8u, 0, FactorIsStep),
            0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(wide.row(y)[3 * x], (x < 6 && y < 5) ? 61 : 0xEE) << x << "," << y;
    }
  }
}

TEST(SuperSampleTest, RefusedAccumulatorIsReported) {
  const Image<> src = Pattern8uC3(8, 8);
  Image<> dst(4, 4, 12, 0x21);
  testing::FailAllocationsAfter(0);
  const int status = Entry(src, {0, 0, 8, 8}, dst, 4, 4, 0.5, 0.5);
  testing::FailAllocationsAfter(-1);
  EXPECT_EQ(status, ResizeStatusNoMemory);
  for (std::uint8_t v : dst.data) ASSERT_EQ(v, 0x21);
}

}  // namespace
}  // namespace imaging
