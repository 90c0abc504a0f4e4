#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "../image_util.h"
#include "imaging/resize.h"
#include "p4/resize_p4.h"
#include "p4/work_buffer_p4.h"

namespace imaging::p4 {
namespace {

using test::Image;
using test::Pattern8uC3;

struct Call {
  ImageSize srcSize;
  ImageRect roi;
  ImageSize dstSize;
  double xf, yf;
  std::int32_t interp;
};

// Runs the entry (or another variant) into a destination pre-filled with 77.
Image<> Resize(ResizeFn fn, const Image<>& src, const Call& c, std::int32_t* status = nullptr) {
  Image<> dst(c.dstSize.width, c.dstSize.height, 3 * c.dstSize.width, 77);
  const std::int32_t s = fn(src.data.data(), c.srcSize, src.stepBytes(), c.roi, dst.data.data(),
                            dst.stepBytes(), c.dstSize, c.xf, c.yf, c.interp);
  if (status != nullptr) *status = s;
  return dst;
}

TEST(ResizeP4EntryTest, ChecksComeInOrder) {
  Image<> src = Pattern8uC3(8, 8);
  std::vector<std::uint8_t> dst(3 * 16 * 16, 9);
  struct Case {
    const char* what;
    bool nullSrc, nullDst;
    ImageSize srcSize;
    std::int32_t srcStep, dstStep;
    ImageRect roi;
    ImageSize dstSize;
    double xf, yf;
    std::int32_t interp;
    std::int32_t status;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"null source before sizes",
       true,
       false,
       {0, 0},
       24,
       48,
       {0, 0, 8, 8},
       {16, 16},
       2,
       2,
       2,
       -8},
      {"null destination", false, true, {8, 8}, 24, 48, {0, 0, 8, 8}, {16, 16}, 2, 2, 2, -8},
      {"source width", false, false, {0, 8}, 24, 48, {0, 0, 8, 8}, {16, 16}, 2, 2, 2, -6},
      {"step before region", false, false, {8, 8}, 0, 48, {-1, 0, 8, 8}, {16, 16}, 2, 2, 2, -14},
      {"region x = -1", false, false, {8, 8}, 24, 48, {-1, 0, 8, 8}, {16, 16}, 2, 2, 2, -6},
      {"region x = width", false, false, {8, 8}, 24, 48, {8, 0, 8, 8}, {0, 16}, 2, 2, 2, 29},
      {"destination height", false, false, {8, 8}, 24, 48, {0, 0, 8, 8}, {16, 0}, 2, 2, 2, -6},
      {"zero factor", false, false, {8, 8}, 24, 48, {0, 0, 8, 8}, {16, 16}, 0, 2, 99, -23},
      {"NaN factor", false, false, {8, 8}, 24, 48, {0, 0, 8, 8}, {16, 16}, 2, nan, 2, -23},
      {"interpolation 3", false, false, {8, 8}, 24, 48, {0, 0, 8, 8}, {16, 16}, 2, 2, 3, -22},
      {"supersampling enlarging",
       false,
       false,
       {8, 8},
       24,
       48,
       {0, 0, 8, 8},
       {16, 16},
       0.5,
       1.5,
       8,
       -22},
      {"supersampling, NaN counts as above 1",
       false,
       false,
       {8, 8},
       24,
       48,
       {0, 0, 8, 8},
       {16, 16},
       nan,
       0.5,
       8,
       -23},
  };
  for (const Case& c : cases) {
    const std::int32_t s = ResizeImage_8u_C3R_P4(c.nullSrc ? nullptr : src.data.data(), c.srcSize,
                                                 c.srcStep, c.roi, c.nullDst ? nullptr : dst.data(),
                                                 c.dstStep, c.dstSize, c.xf, c.yf, c.interp);
    EXPECT_EQ(s, c.status) << c.what;
  }
  for (auto v : dst) ASSERT_EQ(v, 9) << "a refused call wrote";
}

TEST(ResizeP4EntryTest, DispatcherReachesTheVariantAtIndex4) {
  Image<> src = Pattern8uC3(12, 10);
  const Call c{{12, 10}, {0, 0, 12, 10}, {24, 20}, 2.0, 2.0, InterpolationLinear};
  const std::int32_t saved = ProcessorTypeIndex.load();
  ProcessorTypeIndex = 4;
  std::int32_t s1 = -1, s2 = -1;
  Image<> viaTable = Resize(&ResizeImage_8u_C3R, src, c, &s1);
  ProcessorTypeIndex = saved;
  Image<> direct = Resize(&ResizeImage_8u_C3R_P4, src, c, &s2);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0);
  EXPECT_EQ(viaTable.data, direct.data);
}

TEST(ResizeP4EntryTest, SmallSourcesLowerTheInterpolation) {
  struct Case {
    ImageSize size;
    std::int32_t asked, used;
  };
  const Case cases[] = {
      {{9, 1}, InterpolationLinear, InterpolationNearest},
      {{9, 1}, InterpolationCubic, InterpolationNearest},
      {{9, 1}, InterpolationLanczos, InterpolationNearest},
      {{3, 3}, InterpolationLanczos, InterpolationLinear},
      {{3, 9}, InterpolationCubic, InterpolationLinear},
      {{5, 5}, InterpolationLanczos, InterpolationCubic},
  };
  for (const Case& k : cases) {
    Image<> src = Pattern8uC3(k.size.width, k.size.height, 3);
    Call c{k.size,
           {0, 0, k.size.width, k.size.height},
           {2 * k.size.width, 2 * k.size.height},
           2.0,
           2.0,
           k.asked};
    Image<> asked = Resize(&ResizeImage_8u_C3R_P4, src, c);
    c.interp = k.used;
    Image<> used = Resize(&ResizeImage_8u_C3R_P4, src, c);
    EXPECT_EQ(asked.data, used.data) << k.size.width << "x" << k.size.height << " " << k.asked;
  }
}

TEST(ResizeP4EntryTest, DestinationIsClippedToRegionTimesFactor) {
  Image<> src = Pattern8uC3(10, 10);
  Image<> dst = Resize(&ResizeImage_8u_C3R_P4, src,
                       {{10, 10}, {0, 0, 10, 10}, {100, 100}, 2.0, 2.0, InterpolationLinear});
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (y >= 20 || x >= 60) {
        ASSERT_EQ(dst.row(y)[x], 77) << x << "," << y;
      }
    }
  }
  // 11 x (15 / 11) is 14.999999999999998: the bias keeps the 15th column.
  Image<> wide(11, 2, 33, 10);
  Image<> d15 = Resize(&ResizeImage_8u_C3R_P4, wide,
                       {{11, 2}, {0, 0, 11, 2}, {16, 2}, 15.0 / 11.0, 1.0, InterpolationNearest});
  EXPECT_EQ(d15.row(0)[42], 10) << "column 15 not written";
  EXPECT_EQ(d15.row(0)[45], 77) << "column 16 written";
}

TEST(ResizeP4EntryTest, LinearEdgesOfTheRegion) {
  Image<> src = Pattern8uC3(8, 4, 5);
  // Region ending at the source's last column: the last destination column
  // is that column exactly.
  Image<> atEdge = Resize(&ResizeImage_8u_C3R_P4, src,
                          {{8, 4}, {4, 0, 4, 4}, {12, 4}, 3.0, 1.0, InterpolationLinear});
  for (int y = 0; y < 4; ++y) {
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(atEdge.row(y)[33 + ch], src.row(y)[21 + ch]);
  }
  // Region ending inside the source: weights (16384, 0), column 3 exactly.
  Image<> inside = Resize(&ResizeImage_8u_C3R_P4, src,
                          {{8, 4}, {0, 0, 4, 4}, {12, 4}, 3.0, 1.0, InterpolationLinear});
  for (int y = 0; y < 4; ++y) {
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(inside.row(y)[33 + ch], src.row(y)[9 + ch]);
  }
  // Four columns at 0.2: one column, the region's first.
  Image<> one = Resize(&ResizeImage_8u_C3R_P4, src,
                       {{8, 4}, {2, 0, 4, 4}, {3, 4}, 0.2, 1.0, InterpolationLinear});
  for (int y = 0; y < 4; ++y) {
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(one.row(y)[ch], src.row(y)[6 + ch]);
    EXPECT_EQ(one.row(y)[3], 77);
  }
}

TEST(ResizeP4EntryTest, NearestOnARegionBelowHalfAPixelStaysInside) {
  // Region of 1 x 1 at the image's far corner, factors 0.3: the one
  // destination pixel is the region's pixel.
  Image<> src = Pattern8uC3(6, 6, 2);
  Image<> dst = Resize(&ResizeImage_8u_C3R_P4, src,
                       {{6, 6}, {5, 5, 1, 1}, {2, 2}, 0.3, 0.3, InterpolationNearest});
  for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(dst.row(0)[ch], src.row(5)[15 + ch]);
  EXPECT_EQ(dst.row(0)[3], 77);
}

// A heap that fails after a number of requests.
int g_okAllocations = 0;
void* FailingAlloc(std::size_t bytes) {
  return g_okAllocations-- > 0 ? std::malloc(bytes) : nullptr;
}

TEST(ResizeP4EntryTest, AFailedAllocationReturnsNoMemoryAndWritesNothing) {
  Image<> src = Pattern8uC3(16, 16);
  for (std::int32_t interp : {InterpolationNearest, InterpolationLinear, InterpolationCubic,
                              InterpolationLanczos, InterpolationSuperSample}) {
    for (int ok = 0; ok < 12; ++ok) {
      g_okAllocations = ok;
      testing::SetHeap_P4(&FailingAlloc, &std::free);
      std::int32_t status = 0;
      const double f = interp == InterpolationSuperSample ? 0.5 : 1.5;
      Image<> dst = Resize(&ResizeImage_8u_C3R_P4, src,
                           {{16, 16}, {0, 0, 16, 16}, {24, 24}, f, f, interp}, &status);
      const bool failed = g_okAllocations < 0;
      testing::SetHeap_P4(nullptr, nullptr);
      if (!failed) break;
      EXPECT_EQ(status, -9) << interp << " after " << ok;
      for (auto v : dst.data) ASSERT_EQ(v, 77);
    }
  }
}

// Nearest, linear and supersampling follow the same formulas as the first
// variant, so both give the same bytes.
TEST(ResizeP4EntryTest, MatchesTheFirstVariantWhereTheFormulasAgree) {
  Image<> src = Pattern8uC3(37, 23, 11);
  const ImageRect rois[] = {{0, 0, 37, 23}, {5, 3, 20, 17}, {30, 18, 40, 40}, {36, 22, 1, 1}};
  const double enlarge[][2] = {{1.0, 2.0}, {2.0, 1.0}, {1.7, 0.6}, {0.5, 0.75}, {3.0, 3.0}};
  const double reduce[][2] = {{0.5, 0.5},   {0.25, 1.0 / 3}, {0.4, 0.5},
                              {0.35, 0.35}, {0.7, 0.9},      {1.0, 1.0}};
  for (const ImageRect& roi : rois) {
    for (const auto& f : enlarge) {
      for (std::int32_t interp : {InterpolationNearest, InterpolationLinear}) {
        const Call c{{37, 23}, roi, {80, 50}, f[0], f[1], interp};
        std::int32_t s4 = 1, s1 = 2;
        EXPECT_EQ(Resize(&ResizeImage_8u_C3R_P4, src, c, &s4).data,
                  Resize(&ResizeVariant1, src, c, &s1).data)
            << roi.x << "," << roi.y << " " << f[0] << "x" << f[1] << " interp " << interp;
        EXPECT_EQ(s4, s1);
      }
    }
    for (const auto& f : reduce) {
      const Call c{{37, 23}, roi, {40, 30}, f[0], f[1], InterpolationSuperSample};
      EXPECT_EQ(Resize(&ResizeImage_8u_C3R_P4, src, c).data, Resize(&ResizeVariant1, src, c).data)
          << roi.x << "," << roi.y << " " << f[0] << "x" << f[1];
    }
  }
}

TEST(LanczosWeightsP4Test, TableAndWeights) {
  const auto& t = LanczosWeightTable;
  for (int n = 1; n < 300; ++n) {
    const double x = n / 100.0, pi = std::numbers::pi;
    EXPECT_NEAR(t[n], 3 * std::sin(pi * x) * std::sin(pi * x / 3) / (pi * pi * x * x), 1e-7);
  }
  EXPECT_EQ(t[0], 1.0f);
  EXPECT_TRUE(std::signbit(t[100]) && t[100] == 0.0f);
  for (int n : {200, 300, 301, 302, 303, 304}) EXPECT_EQ(t[n], 0.0f) << n;

  // Three fractions: two in the vector pass, one after it.
  alignas(16) float out[18];
  const float fractions[3] = {0.0f, 0.5f, 0.25f};
  ResizeLanczosWeights_P4(fractions, 3, out, t.data());
  const float atZero[6] = {0, 0, 1, 0, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], atZero[k]) << k;
  const float atHalf[6] = {0.0243171f, -0.1350949f, 0.6079271f,
                           0.6079271f, -0.1350949f, 0.0243171f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[6 + k], atHalf[k], 2e-7) << k;
  float sum = 0;
  for (int k = 0; k < 6; ++k) sum += out[12 + k];
  EXPECT_NEAR(sum, 0.99697f, 1e-5f);
}

}  // namespace
}  // namespace imaging::p4
