// Variant 3: work buffers, the Lanczos window and weights, the entry and the
// core (argument checks, clipping, downgrades, allocation failures) and the
// cross-check against the plain variant on the system's own path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../image_util.h"
#include "imaging/resize.h"
#include "variant3/variant3.h"

namespace {

using imaging::ImageRect;
using imaging::ImageSize;
using imaging::test::Image;
using imaging::test::Pattern8uC3;
namespace v3 = ResizeVariant3;

TEST(Variant3WorkBuffer, AlignsBlocksAndKeepsTheAllocatorAddressBelowThem) {
  for (int n : {0, -5}) {
    EXPECT_EQ(v3::AlignedAlloc32<std::uint8_t>(n), nullptr);
    EXPECT_EQ(v3::AlignedAlloc32<float>(n), nullptr);
  }
  std::uint8_t* one = v3::AlignedAlloc32<std::uint8_t>(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(v3::testing::LastRequestBytes(), 1 + v3::kAlignedBlockExtra);
  for (int n : {1, 3, 17, 1000}) {
    float* f = v3::AlignedAlloc32<float>(n);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f) % 32, 0u);
    EXPECT_EQ(v3::testing::LastRequestBytes(), 4u * n + v3::kAlignedBlockExtra);
    void* raw;
    std::memcpy(&raw, reinterpret_cast<char*>(f) - sizeof(void*), sizeof(void*));
    const auto gap = reinterpret_cast<std::uintptr_t>(f) - reinterpret_cast<std::uintptr_t>(raw);
    EXPECT_GE(gap, sizeof(void*));
    EXPECT_LT(gap, sizeof(void*) + 32);
    for (int i = 0; i < n; ++i) f[i] = 1.0f;  // the whole block is usable
    v3::AlignedFree32(f);
  }
  v3::AlignedFree32(one);
  v3::AlignedFree32(nullptr);
  EXPECT_EQ(v3::testing::LiveBlocks(), 0);
}

TEST(Variant3Lanczos, WindowTableSamplesTheThreeLobeWindow) {
  const double pi = std::acos(-1.0);
  auto sinc = [&](double x) { return x == 0 ? 1.0 : std::sin(pi * x) / (pi * x); };
  for (int i = 0; i <= 300; ++i) {
    const double x = i / 100.0;
    EXPECT_NEAR(LanczosWindowTable[i], sinc(x) * sinc(x / 3), 1e-7) << i;
  }
  EXPECT_EQ(LanczosWindowTable[300], 0.0f);
  EXPECT_EQ(LanczosWindowTable[301], 0.0f);
}

// The weights of one fraction by the scalar formula, in single precision.
std::vector<float> ScalarTapWeights(float t) {
  std::vector<float> w(6);
  const float u = -t - 2.0f;
  for (int k = 0; k < 6; ++k) {
    const float x = u + static_cast<float>(k);
    const float a = std::fabs(x) < 3.0f ? std::fabs(x) : 3.0f;
    const float q = a * 100.0f;
    const int j = static_cast<int>(q);
    const float f = q - static_cast<float>(j);
    w[k] = (LanczosWindowTable[j + 1] - LanczosWindowTable[j]) * f + LanczosWindowTable[j];
  }
  return w;
}

TEST(Variant3Lanczos, TapWeightsFollowTheWindowInPairsAndAlone) {
  alignas(16) float out[6 * 5 + 4];
  const float zero = 0.0f;
  v3::LanczosTapWeights(&zero, 1, out, LanczosWindowTable);
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{0, 0, 1, 0, 0, 0}));

  const float half = 0.5f;
  v3::LanczosTapWeights(&half, 1, out, LanczosWindowTable);
  EXPECT_EQ(out[0], out[5]);
  EXPECT_EQ(out[1], out[4]);
  EXPECT_EQ(out[2], out[3]);

  // Five fractions: two paired passes and a last one alone.
  const float fractions[5] = {0.0f, 0.25f, 0.999f, -1e-7f, 0.73f};
  out[30] = 42.0f;
  v3::LanczosTapWeights(fractions, 5, out, LanczosWindowTable);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(std::vector<float>(out + 6 * n, out + 6 * n + 6), ScalarTapWeights(fractions[n]))
        << n;
  }
  EXPECT_EQ(out[30], 42.0f);
  v3::LanczosTapWeights(fractions, 0, out, LanczosWindowTable);
  EXPECT_EQ(out[30], 42.0f);
}

// Calls the core on 8-bit packed three-channel data.
int Core(const Image<>& src, ImageRect roi, Image<>& dst, int dstW, int dstH, double fx,
         double fy, int interpolation, int clip = 1) {
  return v3::ResizeCore(src.data.data(), src.width, src.height, src.stepBytes(), roi.x, roi.y,
                        roi.width, roi.height, dst.data.data(), dst.stepBytes(), dstW, dstH, fx,
                        fy, 0.0, 0.0, 3, 3, 0, 0, interpolation, clip);
}

TEST(Variant3Core, ChecksInOrderAndWritesNothingOnFailure) {
  const Image<> src = Pattern8uC3(8, 8);
  const double nan = std::nan("");
  struct Case {
    const char* what;
    bool nullSrc;
    int srcW, srcH, srcStep, dstStep;
    ImageRect roi;
    int dstW, dstH;
    double fx, fy;
    int interpolation;
    int status;
  };
  const Case cases[] = {
      {"null beats every size", true, 0, 0, 0, 0, {-1, -1, 0, 0}, 0, 0, 0, 0, 3, -8},
      {"source size", false, 0, 8, 24, 24, {0, 0, 8, 8}, 8, 8, 1, 1, 2, -6},
      {"step before region", false, 8, 8, 0, 24, {-1, 0, 8, 8}, 8, 8, 1, 1, 2, -14},
      {"destination step", false, 8, 8, 24, -3, {0, 0, 8, 8}, 8, 8, 1, 1, 2, -14},
      {"negative region y", false, 8, 8, 24, 24, {0, -1, 8, 8}, 8, 8, 1, 1, 2, -6},
      {"empty region", false, 8, 8, 24, 24, {0, 0, 0, 8}, 8, 8, 1, 1, 2, -6},
      {"region at the right edge", false, 8, 8, 24, 24, {8, 0, 8, 8}, 0, 8, 1, 1, 2, 29},
      {"region below the image", false, 8, 8, 24, 24, {0, 8, 8, 8}, 8, 8, 1, 1, 2, 29},
      {"destination size", false, 8, 8, 24, 24, {0, 0, 8, 8}, 8, 0, 1, 1, 2, -6},
      {"zero factor", false, 8, 8, 24, 24, {0, 0, 8, 8}, 8, 8, 0.0, 1, 3, -23},
      {"NaN factor", false, 8, 8, 24, 24, {0, 0, 8, 8}, 8, 8, 1, nan, 3, -23},
      {"interpolation", false, 8, 8, 24, 24, {0, 0, 8, 8}, 8, 8, 1, 1, 3, -22},
      {"supersampling in the core", false, 8, 8, 24, 24, {0, 0, 8, 8}, 8, 8, 1, 1, 8, -22},
  };
  for (const Case& c : cases) {
    Image<> dst(8, 8, 24, 7);
    const int status = v3::ResizeCore(c.nullSrc ? nullptr : src.data.data(), c.srcW, c.srcH,
                                      c.srcStep, c.roi.x, c.roi.y, c.roi.width, c.roi.height,
                                      dst.data.data(), c.dstStep, c.dstW, c.dstH, c.fx, c.fy, 0,
                                      0, 3, 3, 0, 0, c.interpolation, 1);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(dst.data, std::vector<std::uint8_t>(dst.data.size(), 7)) << c.what;
  }
}

TEST(Variant3Core, EntryChoosesSupersamplingOnlyForReductions) {
  const Image<> src = Pattern8uC3(8, 8);
  Image<> dst(8, 8, 24, 0);
  auto entry = [&](double fx, double fy, int interpolation) {
    return v3::ResizeImage_8u_C3R(src.data.data(), {8, 8}, 24, {0, 0, 8, 8}, dst.data.data(), 24,
                                  {8, 8}, fx, fy, interpolation);
  };
  EXPECT_EQ(entry(0.5, 0.5, 8), 0);
  EXPECT_EQ(entry(2.0, 0.5, 8), -22);
  EXPECT_EQ(entry(std::nan(""), 0.5, 8), -23);
  // Supersampling with a factor of 0 is refused, not divided by.
  EXPECT_EQ(entry(0.0, 0.5, 8), -23);
}

TEST(Variant3Core, DispatcherReachesTheVariantAtIndexThree) {
  const Image<> src = Pattern8uC3(13, 9);
  Image<> direct(26, 18, 78), viaTable(26, 18, 78);
  ASSERT_EQ(v3::ResizeImage_8u_C3R(src.data.data(), {13, 9}, 39, {0, 0, 13, 9},
                                   direct.data.data(), 78, {26, 18}, 2.0, 2.0, 4),
            0);
  const int saved = imaging::ProcessorTypeIndex.exchange(3);
  const int status = imaging::ResizeImage_8u_C3R(src.data.data(), {13, 9}, 39, {0, 0, 13, 9},
                                                 viaTable.data.data(), 78, {26, 18}, 2.0, 2.0, 4);
  imaging::ProcessorTypeIndex = saved;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(direct.data, viaTable.data);
}

// Linear 8u three-channel output by the formulas, with the core's tables.
Image<> LinearReference(const Image<>& src, ImageRect roi, int dstW, int dstH, double fx,
                        double fy) {
  auto axis = [](int n, int origin, int imageLen, double f, int len, std::vector<int>& idx,
                 std::vector<int>& w) {
    const double step = n * f > 1.0 ? (n - 1) / (n * f - 1.0) : 0.0;
    double p = 0.0;
    for (int k = 0; k < len; ++k, p += step) {
      int i = static_cast<int>(p + 1e-7);
      if (origin + i == imageLen - 1) {
        idx.push_back(i - 1);
        w.push_back(16384);
      } else {
        idx.push_back(i);
        w.push_back(static_cast<int>((p - i) * 16384 + 1e-7));
      }
    }
  };
  std::vector<int> xi, xw, yi, yw;
  axis(roi.width, roi.x, src.width, fx, dstW, xi, xw);
  axis(roi.height, roi.y, src.height, fy, dstH, yi, yw);
  Image<> out(dstW, dstH, 3 * dstW);
  for (int r = 0; r < dstH; ++r) {
    for (int j = 0; j < dstW; ++j) {
      for (int c = 0; c < 3; ++c) {
        int h[2];
        for (int q = 0; q < 2; ++q) {
          const std::uint8_t* row = src.row(roi.y + yi[r] + q) + 3 * (roi.x + xi[j]) + c;
          h[q] = (row[0] * (16384 - xw[j]) + row[3] * xw[j] + 128) >> 8;
        }
        out.row(r)[3 * j + c] =
            static_cast<std::uint8_t>((h[0] * (16384 - yw[r]) + h[1] * yw[r] + 0x80000) >> 20);
      }
    }
  }
  return out;
}

TEST(Variant3Core, LinearLineDoublingFollowsTheFormulaAtTheImageEdges) {
  const Image<> src = Pattern8uC3(640, 240, 5);
  Image<> dst(640, 480, 1920);
  ASSERT_EQ(Core(src, {0, 0, 640, 240}, dst, 640, 480, 1.0, 2.0, 2), 0);
  EXPECT_EQ(dst.data, LinearReference(src, {0, 0, 640, 240}, 640, 480, 1.0, 2.0).data);
  // Factor 1.0 across: the first and last rows are the source's own.
  EXPECT_TRUE(std::equal(dst.row(0), dst.row(0) + 1920, src.row(0)));
  EXPECT_TRUE(std::equal(dst.row(479), dst.row(479) + 1920, src.row(239)));
}

TEST(Variant3Core, ClipsRegionsAndDestinationsAndKeepsTheStep) {
  const Image<> src = Pattern8uC3(20, 10, 3);
  struct Case {
    ImageRect roi;
    int dstW, dstH;
    double fx, fy;
    int usedW, usedH;  // what the reference covers
  };
  const Case cases[] = {
      {{4, 2, 100, 100}, 40, 20, 1.0, 1.0, 16, 8},    // region cut to the image
      {{0, 0, 20, 10}, 50, 30, 2.0, 2.0, 40, 20},     // destination cut to 2x
      {{0, 0, 20, 10}, 7, 5, 2.0, 2.0, 7, 5},         // smaller destination kept
      {{19, 0, 1, 10}, 4, 10, 2.0, 1.0, 2, 10},       // last column, one wide
      {{5, 9, 8, 1}, 8, 4, 1.0, 3.0, 8, 3},           // last row, one high
      {{5, 3, 1, 4}, 4, 4, 0.5, 1.0, 1, 4},           // one column, reduced
  };
  for (const Case& c : cases) {
    Image<> dst(c.dstW, c.dstH, 3 * c.dstW, 0xAB);
    ASSERT_EQ(Core(src, c.roi, dst, c.dstW, c.dstH, c.fx, c.fy, 2), 0);
    const int w = std::min(c.roi.width, src.width - c.roi.x);
    const int h = std::min(c.roi.height, src.height - c.roi.y);
    const Image<> ref = LinearReference(src, {c.roi.x, c.roi.y, w, h}, c.usedW, c.usedH, c.fx, c.fy);
    for (int r = 0; r < c.dstH; ++r) {
      for (int x = 0; x < 3 * c.dstW; ++x) {
        const int expected = (r < c.usedH && x < 3 * c.usedW) ? ref.row(r)[x] : 0xAB;
        ASSERT_EQ(dst.row(r)[x], expected) << c.roi.x << "," << c.roi.y << " r" << r << " x" << x;
      }
    }
  }
}

TEST(Variant3Core, DowngradesInterpolationBySourceImageSize) {
  // One channel; the asked mode must give exactly what the downgraded mode
  // gives.
  struct Case {
    int w, h, asked, used;
  };
  const Case cases[] = {{5, 100, 16, 4}, {3, 100, 16, 2}, {3, 100, 4, 2}, {1, 30, 4, 1},
                        {30, 1, 2, 1},   {6, 6, 16, 16}};
  for (const Case& c : cases) {
    Image<> src(c.w, c.h, c.w);
    for (std::size_t i = 0; i < src.data.size(); ++i) src.data[i] = (i * 37 + 11) & 0xff;
    auto run = [&](int interpolation) {
      Image<> dst(3 * c.w, 2 * c.h, 3 * c.w);
      EXPECT_EQ(v3::ResizeCore(src.data.data(), c.w, c.h, c.w, 0, 0, c.w, c.h, dst.data.data(),
                               3 * c.w, 3 * c.w, 2 * c.h, 3.0, 2.0, 0, 0, 1, 1, 0, 0,
                               interpolation, 1),
                0);
      return dst.data;
    };
    EXPECT_EQ(run(c.asked), run(c.used)) << c.w << "x" << c.h << " " << c.asked;
  }
}

TEST(Variant3Core, EveryFailedAllocationReturnsNoMemoryAndReleasesAll) {
  const Image<> src = Pattern8uC3(12, 12);
  for (int interpolation : {1, 2, 4, 16}) {
    int failures = 0;
    for (int ok = 0;; ++ok) {
      Image<> dst(24, 24, 72, 9);
      v3::testing::FailAllocationsAfter(ok);
      const int status = Core(src, {0, 0, 12, 12}, dst, 24, 24, 2.0, 2.0, interpolation);
      v3::testing::FailAllocationsAfter(-1);
      EXPECT_EQ(v3::testing::LiveBlocks(), 0);
      if (status == 0) break;
      ASSERT_EQ(status, -9);
      EXPECT_EQ(dst.data, std::vector<std::uint8_t>(dst.data.size(), 9));
      ++failures;
    }
    const int expected = interpolation == 1 ? 2 : interpolation == 2 ? 6
                         : interpolation == 4 ? 8 : 12;
    EXPECT_EQ(failures, expected) << interpolation;
  }
}

TEST(Variant3Core, MatchesThePlainVariantOnTheSystemPath) {
  struct Case {
    int w, h;
    ImageRect roi;
    int dstW, dstH;
    double fx, fy;
  };
  const Case cases[] = {
      {640, 240, {0, 0, 640, 240}, 640, 480, 1.0, 2.0},
      {352, 288, {0, 0, 352, 288}, 704, 576, 2.0, 2.0},
      {37, 23, {3, 4, 30, 15}, 200, 200, 1.7, 2.3},
      {50, 40, {0, 0, 50, 40}, 21, 13, 0.42, 0.33},
      {9, 7, {8, 6, 5, 5}, 10, 10, 3.0, 3.0},
      {16, 16, {0, 0, 16, 16}, 16, 16, 1.0, 1.0},
      {11, 5, {2, 0, 9, 5}, 1, 1, 0.05, 0.05},
  };
  for (int interpolation : {1, 2}) {
    for (const Case& c : cases) {
      const Image<> src = Pattern8uC3(c.w, c.h, c.w + c.h);
      Image<> a(c.dstW, c.dstH, 3 * c.dstW, 1), b(c.dstW, c.dstH, 3 * c.dstW, 1);
      const int sa = v3::ResizeImage_8u_C3R(src.data.data(), {c.w, c.h}, src.stepBytes(), c.roi,
                                            a.data.data(), a.stepBytes(), {c.dstW, c.dstH}, c.fx,
                                            c.fy, interpolation);
      const int sb = imaging::ResizeVariant1(src.data.data(), {c.w, c.h}, src.stepBytes(), c.roi,
                                             b.data.data(), b.stepBytes(), {c.dstW, c.dstH}, c.fx,
                                             c.fy, interpolation);
      EXPECT_EQ(sa, sb);
      EXPECT_EQ(a.data, b.data) << c.w << "x" << c.h << " mode " << interpolation;
    }
  }
}

TEST(Variant3Core, NearestRepeatsColumnsInBothFactorModes) {
  Image<> src(10, 1, 10);
  for (int i = 0; i < 10; ++i) src.data[i] = static_cast<std::uint8_t>(10 * i);
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {std::uint8_t(10 * i), std::uint8_t(10 * i)});
  for (int clip : {1, 0}) {
    Image<> dst(20, 1, 20);
    ASSERT_EQ(v3::ResizeCore(src.data.data(), 10, 1, 10, 0, 0, 10, 1, dst.data.data(), 20, 20, 1,
                             clip ? 2.0 : 0.5, 1.0, 0, 0, 1, 1, 0, 0, 1, clip),
              0);
    EXPECT_EQ(dst.data, expected) << clip;
  }
}

TEST(Variant3Core, NearestOnARegionTooSmallForOnePixelSamplesTheRegion) {
  // The bottom-right pixel of a tightly sized image reduced by half: the
  // destination is raised to one pixel, whose sampling position (1.0) lies
  // past the region; the region's pixel serves, nothing beyond the image is
  // read.
  for (int clip : {1, 0}) {
    std::vector<std::uint8_t> src(4 * 3 * 2);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i + 1);
    std::vector<std::uint8_t> dst(3, 0);
    ASSERT_EQ(v3::ResizeCore(src.data(), 4, 2, 12, 3, 1, 1, 1, dst.data(), 3, 1, 1,
                             clip ? 0.5 : 2.0, clip ? 0.5 : 2.0, 0, 0, 3, 3, 0, 0, 1, clip),
              0);
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{22, 23, 24})) << clip;
  }
}

TEST(Variant3Core, PlanarDataOfOneChannelIsFourPlanesAndSixteenBitStepsHalve) {
  // Four 16-bit planes with an odd byte step of 1001 (500 elements).
  std::vector<std::uint16_t> planes[4], outs[4];
  const void* src[4];
  void* dst[4];
  for (int p = 0; p < 4; ++p) {
    planes[p].assign(500 * 6, 0);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) planes[p][y * 500 + x] = static_cast<std::uint16_t>(1000 * p + 10 * y + x);
    }
    outs[p].assign(6 * 6, 0);
    src[p] = planes[p].data();
    dst[p] = outs[p].data();
  }
  ASSERT_EQ(v3::ResizeCore(src, 6, 6, 1001, 0, 0, 6, 6, dst, 12, 6, 6, 1.0, 1.0, 0, 0, 0, 1, 1,
                           1, 2, 1),
            0);
  for (int p = 0; p < 4; ++p) {
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) ASSERT_EQ(outs[p][y * 6 + x], planes[p][y * 500 + x]) << p;
    }
  }
}

}  // namespace
