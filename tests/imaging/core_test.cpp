#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "image_util.h"
#include "imaging/resize.h"
#include "imaging/resize_core.h"
#include "imaging/work_buffer.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

// Packed 8-bit resize through the core, factor mode 1.
int Core8u(const Image<>& src, ImageRect roi, Image<>& dst, int dstW, int dstH, double xf,
           double yf, int interpolation, int stride = 3, int channels = 3) {
  return ResizeCore(src.data.data(), src.width, src.height, src.stepBytes(), roi.x, roi.y,
                    roi.width, roi.height, dst.data.data(), dst.stepBytes(), dstW, dstH, xf, yf,
                    0.0, 0.0, stride, channels, DataType8u, 0, interpolation,
                    FactorIsMagnification);
}

TEST(ResizeCoreTest, SmallSourcesLowerTheInterpolation) {
  struct Case {
    int w, h, asked, used;
  } cases[] = {
      {1, 20, InterpolationLanczos, InterpolationNearest},
      {1, 20, InterpolationLinear, InterpolationNearest},
      {20, 1, InterpolationCubic, InterpolationNearest},
      {3, 100, InterpolationCubic, InterpolationLinear},
      {3, 100, InterpolationLanczos, InterpolationLinear},
      {5, 100, InterpolationLanczos, InterpolationCubic},
      {100, 5, InterpolationLanczos, InterpolationCubic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " asked " << c.asked);
    const Image<> src = Pattern8uC3(c.w, c.h, 3);
    const int dw = static_cast<int>(c.w * 1.7), dh = static_cast<int>(c.h * 1.3);
    Image<> asked(dw, dh, 3 * dw), used(dw, dh, 3 * dw);
    ASSERT_EQ(Core8u(src, {0, 0, c.w, c.h}, asked, dw, dh, 1.7, 1.3, c.asked), ResizeStatusOk);
    ASSERT_EQ(Core8u(src, {0, 0, c.w, c.h}, used, dw, dh, 1.7, 1.3, c.used), ResizeStatusOk);
    EXPECT_EQ(asked.data, used.data);
  }
}

TEST(ResizeCoreTest, DestinationLargerThanTheScaledRegionKeepsTheRest) {
  const Image<> src = Pattern8uC3(100, 100);
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    SCOPED_TRACE(interpolation);
    Image<> big(300, 300, 900, 0xEE);
    Image<> exact(200, 200, 600);
    ASSERT_EQ(Core8u(src, {0, 0, 100, 100}, big, 300, 300, 2.0, 2.0, interpolation), 0);
    ASSERT_EQ(Core8u(src, {0, 0, 100, 100}, exact, 200, 200, 2.0, 2.0, interpolation), 0);
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 900; ++x) {
        const std::uint8_t v = big.row(y)[x];
        if (y < 200 && x < 600) {
          ASSERT_EQ(v, exact.row(y)[x]) << x << "," << y;
        } else {
          ASSERT_EQ(v, 0xEE) << x << "," << y;
        }
      }
    }
  }
}

TEST(ResizeCoreTest, RegionIsClippedToTheSource) {
  const Image<> src = Pattern8uC3(100, 10);
  Image<> a(40, 20, 120), b(40, 20, 120);
  ASSERT_EQ(Core8u(src, {90, 0, 50, 10}, a, 40, 20, 2.0, 2.0, InterpolationLinear), 0);
  ASSERT_EQ(Core8u(src, {90, 0, 10, 10}, b, 40, 20, 2.0, 2.0, InterpolationLinear), 0);
  EXPECT_EQ(a.data, b.data);
}

// A one-channel row whose pixel i holds i shows which source column each
// destination column reads.
std::vector<int> NearestColumns(double xf, int dstW) {
  Image<> src(12, 2, 12);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 12; ++x) src.row(y)[x] = static_cast<std::uint8_t>(x);
  }
  Image<> dst(dstW, 1, dstW, 0xFF);
  EXPECT_EQ(ResizeCore(src.data.data(), 12, 2, 12, 0, 0, 12, 2, dst.data.data(), dstW, dstW, 1, xf,
                       1.0, 0, 0, 1, 1, DataType8u, 0, InterpolationNearest, FactorIsMagnification),
            0);
  return std::vector<int>(dst.data.begin(), dst.data.end());
}

TEST(ResizeCoreTest, NearestColumnMapping) {
  EXPECT_EQ(NearestColumns(3.0, 6), (std::vector<int>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(NearestColumns(0.5, 6), (std::vector<int>{1, 3, 5, 7, 9, 11}));
}

TEST(ResizeCoreTest, NearestOnARegionBelowHalfAPixelStaysInside) {
  // Region (8, 8, 2, 2) at the far corner, x factor 0.1: one destination
  // pixel whose position lies beyond the image; the region's last pixel serves.
  const Image<> src = Pattern8uC3(10, 10);
  Image<> dst(4, 4, 12, 0x33);
  ASSERT_EQ(Core8u(src, {8, 8, 2, 2}, dst, 4, 4, 0.1, 0.1, InterpolationNearest), 0);
  EXPECT_EQ(std::memcmp(dst.row(0), src.row(9) + 27, 3), 0);
  EXPECT_EQ(dst.row(0)[3], 0x33);
  EXPECT_EQ(dst.row(1)[0], 0x33);
}

TEST(ResizeCoreTest, FactorOneReproducesTheSource) {
  // Linear puts full weight on the second member of the last pair, cubic
  // shifts its taps at both borders; either way every pixel is exact.
  const Image<> src = Pattern8uC3(13, 9);
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    Image<> dst(13, 9, 39);
    ASSERT_EQ(Core8u(src, {0, 0, 13, 9}, dst, 13, 9, 1.0, 1.0, interpolation), 0);
    EXPECT_EQ(dst.data, src.data) << interpolation;
  }
}

TEST(ResizeCoreTest, LinearLastColumnTakesTheLastSourceColumn) {
  const Image<> src = Pattern8uC3(10, 6);
  Image<> dst(15, 6, 45);
  ASSERT_EQ(Core8u(src, {0, 0, 10, 6}, dst, 15, 6, 1.5, 1.0, InterpolationLinear), 0);
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(std::memcmp(dst.row(y) + 42, src.row(y) + 27, 3), 0) << y;
    EXPECT_EQ(std::memcmp(dst.row(y), src.row(y), 3), 0) << y;
  }
  // Region width 1, x factor 1.0: one column at position 0.
  Image<> one(5, 6, 15, 0x44);
  ASSERT_EQ(Core8u(src, {4, 0, 1, 6}, one, 5, 6, 1.0, 1.0, InterpolationLinear), 0);
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(std::memcmp(one.row(y), src.row(y) + 12, 3), 0);
    EXPECT_EQ(one.row(y)[3], 0x44);
  }
}

TEST(ResizeCoreTest, FourthElementKeptWithStrideFour) {
  Image<> src4(9, 7, 36);
  const Image<> src3 = Pattern8uC3(9, 7, 5);
  for (int i = 0; i < 63; ++i) {
    for (int k = 0; k < 3; ++k) src4.data[4 * i + k] = src3.data[3 * i + k];
    src4.data[4 * i + 3] = 0x77;
  }
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    SCOPED_TRACE(interpolation);
    Image<> dst4(16, 12, 64, 0xC4), dst3(16, 12, 48);
    ASSERT_EQ(Core8u(src4, {0, 0, 9, 7}, dst4, 16, 12, 1.8, 1.7, interpolation, 4, 3), 0);
    ASSERT_EQ(Core8u(src3, {0, 0, 9, 7}, dst3, 16, 12, 1.8, 1.7, interpolation), 0);
    const int n = static_cast<int>(9 * 1.8 + 1e-7), m = static_cast<int>(7 * 1.7 + 1e-7);
    for (int y = 0; y < m; ++y) {
      for (int x = 0; x < n; ++x) {
        for (int k = 0; k < 3; ++k) ASSERT_EQ(dst4.row(y)[4 * x + k], dst3.row(y)[3 * x + k]);
        ASSERT_EQ(dst4.row(y)[4 * x + 3], 0xC4);
      }
    }
  }
}

TEST(ResizeCoreTest, SixteenBitExtremesAndFloatBitPatterns) {
  Image<std::uint16_t> src(6, 6, 18, 65535);
  for (int interpolation : {InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    Image<std::uint16_t> dst(11, 11, 33, 0);
    ASSERT_EQ(ResizeCore(src.data.data(), 6, 6, src.stepBytes(), 0, 0, 6, 6, dst.data.data(),
                         dst.stepBytes(), 11, 11, 1.9, 1.9, 0, 0, 3, 3, DataType16u, 0,
                         interpolation, FactorIsMagnification),
              0);
    // Lanczos coefficients do not sum to one: its values may fall short.
    const std::uint16_t low = interpolation == InterpolationLanczos ? 64700 : 65535;
    for (std::uint16_t v : dst.data) ASSERT_GE(v, low) << interpolation;
  }
  // Nearest copies float bit patterns, NaN payloads included.
  Image<float> fsrc(3, 3, 3, 1.5f);
  const std::uint32_t nanBits = 0x7FA00001u;  // a signalling NaN with a payload
  std::memcpy(&fsrc.data[4], &nanBits, 4);
  Image<float> fdst(6, 6, 6, 0.0f);
  ASSERT_EQ(ResizeCore(fsrc.data.data(), 3, 3, 12, 0, 0, 3, 3, fdst.data.data(), 24, 6, 6, 2.0, 2.0,
                       0, 0, 1, 1, DataType32f, 0, InterpolationNearest, FactorIsMagnification),
            0);
  std::uint32_t bits;
  std::memcpy(&bits, &fdst.data[2 * 6 + 2], 4);
  EXPECT_EQ(bits, nanBits);
}

// 16-bit and float data through every packed layout: a plane
// f = 1000 x + 2000 y + 100 channel is reproduced at each destination
// position by nearest, linear and cubic (both interpolate planes exactly),
// up to the rounding of 16-bit results; a fourth element that is not a
// channel keeps its value.
template <class T>
void CheckPlaneReproduced(int interpolation, int stride, int channels, double tolerance) {
  const int w = 9, h = 7, n = 15, m = 15;
  const double xf = 1.7, yf = 2.2;
  test::Image<T> src(w, h, w * stride);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int k = 0; k < stride; ++k) {
        src.row(y)[x * stride + k] = static_cast<T>(1000 * x + 2000 * y + 100 * k);
      }
    }
  }
  test::Image<T> dst(n, m, n * stride, static_cast<T>(7));
  ASSERT_EQ(ResizeCore(src.data.data(), w, h, src.stepBytes(), 0, 0, w, h, dst.data.data(),
                       dst.stepBytes(), n, m, xf, yf, 0, 0, stride, channels,
                       std::is_same_v<T, float> ? DataType32f : DataType16u, 0, interpolation,
                       FactorIsMagnification),
            0);
  const bool nearest = interpolation == InterpolationNearest;
  auto positions = [&](int size, double f, int count) {
    std::vector<double> p(count);
    const double step = nearest ? 1.0 / f : (size - 1) / (size * f - 1.0);
    double at = nearest ? 0.5 / f : 0.0;
    for (int c = 0; c < count; ++c, at += step) {
      p[c] = nearest ? static_cast<int>(at + 1e-7) : at;
    }
    return p;
  };
  const std::vector<double> xs = positions(w, xf, n), ys = positions(h, yf, m);
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < n; ++c) {
      for (int k = 0; k < stride; ++k) {
        const double v = dst.row(r)[c * stride + k];
        if (k >= channels) {
          ASSERT_EQ(v, 7.0) << c << "," << r;
        } else {
          ASSERT_NEAR(v, 1000 * xs[c] + 2000 * ys[r] + 100 * k, tolerance)
              << "column " << c << " row " << r << " channel " << k;
        }
      }
    }
  }
}

TEST(ResizeCoreTest, SixteenBitAndFloatReproduceAPlaneInEveryLayout) {
  const int layouts[4][2] = {{1, 1}, {3, 3}, {4, 4}, {4, 3}};
  for (int interpolation : {InterpolationNearest, InterpolationLinear, InterpolationCubic}) {
    for (const auto& l : layouts) {
      SCOPED_TRACE(::testing::Message() << "interpolation " << interpolation << " stride " << l[0]
                                        << " channels " << l[1]);
      const bool nearest = interpolation == InterpolationNearest;
      CheckPlaneReproduced<std::uint16_t>(interpolation, l[0], l[1], nearest ? 0.0 : 1.5);
      CheckPlaneReproduced<float>(interpolation, l[0], l[1], nearest ? 0.0 : 0.01);
    }
  }
}

// A byte step shorter than one 16-bit or float element leaves the kernels no
// row step at all; it is refused before anything is written.
TEST(ResizeCoreTest, StepShorterThanAnElementIsRefused) {
  std::vector<std::uint16_t> src(64, 100);
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    std::vector<std::uint16_t> dst(64, 9);
    EXPECT_EQ(ResizeCore(src.data(), 8, 8, 1, 0, 0, 8, 8, dst.data(), 16, 8, 8, 1.5, 1.5, 0, 0, 1,
                         1, DataType16u, 0, interpolation, FactorIsMagnification),
              ResizeStatusBadStep)
        << interpolation;
    EXPECT_EQ(ResizeCore(src.data(), 8, 8, 16, 0, 0, 8, 8, dst.data(), 1, 8, 8, 1.5, 1.5, 0, 0, 1,
                         1, DataType16u, 0, interpolation, FactorIsMagnification),
              ResizeStatusBadStep)
        << interpolation;
    for (std::uint16_t v : dst) ASSERT_EQ(v, 9);
  }
}

TEST(ResizeCoreTest, PlanarGivesThePackedResultPerChannel) {
  const Image<> packed = Pattern8uC3(11, 8, 9);
  std::vector<Image<>> planes(3, Image<>(11, 8, 11));
  for (int i = 0; i < 88; ++i) {
    for (int k = 0; k < 3; ++k) planes[k].data[i] = packed.data[3 * i + k];
  }
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    SCOPED_TRACE(interpolation);
    Image<> dstPacked(15, 10, 45);
    ASSERT_EQ(Core8u(packed, {1, 1, 9, 6}, dstPacked, 15, 10, 1.6, 1.5, interpolation), 0);
    std::vector<Image<>> dstPlanes(3, Image<>(15, 10, 15));
    const void* srcAddr[3] = {planes[0].data.data(), planes[1].data.data(), planes[2].data.data()};
    void* dstAddr[3] = {dstPlanes[0].data.data(), dstPlanes[1].data.data(),
                        dstPlanes[2].data.data()};
    ASSERT_EQ(ResizeCore(srcAddr, 11, 8, 11, 1, 1, 9, 6, dstAddr, 15, 15, 10, 1.6, 1.5, 0, 0, 0, 3,
                         DataType8u, 1, interpolation, FactorIsMagnification),
              0);
    for (int i = 0; i < 150; ++i) {
      for (int k = 0; k < 3; ++k) ASSERT_EQ(dstPlanes[k].data[i], dstPacked.data[3 * i + k]);
    }
  }
}

TEST(ResizeCoreTest, FailedAllocationsLeaveTheDestinationAndFreeEverything) {
  const Image<> src = Pattern8uC3(20, 20);
  for (int interpolation :
       {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
    SCOPED_TRACE(interpolation);
    int status = ResizeStatusNoMemory;
    int okCount = 0;
    for (; status == ResizeStatusNoMemory && okCount < 32; ++okCount) {
      Image<> dst(30, 30, 90, 0x21);
      testing::FailAllocationsAfter(okCount);
      status = Core8u(src, {0, 0, 20, 20}, dst, 30, 30, 1.5, 1.5, interpolation);
      testing::FailAllocationsAfter(-1);
      if (status == ResizeStatusNoMemory) {
        for (std::uint8_t v : dst.data) ASSERT_EQ(v, 0x21);
      }
    }
    EXPECT_EQ(status, ResizeStatusOk);
    EXPECT_GT(okCount, 2);  // several allocations were each refused once
  }
}

}  // namespace
}  // namespace imaging
