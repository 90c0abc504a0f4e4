#include "imaging/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image_util.h"
#include "imaging/resize.h"
#include "imaging/resize_core.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

TEST(LinearKernelTest, VerticalBlendExamples) {
  const int count = 21;  // vector body and tail
  std::vector<std::uint16_t> top(count, 0), bottom(count, 255 << 6);
  for (bool vector : {false, true}) {
    const bool previous = SetVectorPaths(vector);
    std::vector<std::uint8_t> out(count);
    ResizeLinearBlendV8u(out.data(), count, 5461, top.data(), bottom.data());
    for (std::uint8_t v : out) EXPECT_EQ(v, 85);  // one third of 255
    ResizeLinearBlendV8u(out.data(), count, 16384, top.data(), bottom.data());
    for (std::uint8_t v : out) EXPECT_EQ(v, 255);
    ResizeLinearBlendV8u(out.data(), count, 0, bottom.data(), top.data());
    for (std::uint8_t v : out) EXPECT_EQ(v, 255);
    SetVectorPaths(previous);
  }
}

// A 1:1 horizontal axis widens each byte a to a << 6 and nothing more, so
// the vertical pass may read the bytes themselves: every pair of bytes
// under every kind of weight (the ends, around a half, and a spread of
// others) gives the bytes of the pass over the widened rows.
TEST(LinearKernelTest, BlendFromBytesIsTheBlendOfWidenedRows) {
  const int count = 65536 + 21;  // every (a, b) pair, then a tail shorter than a vector
  std::vector<std::uint8_t> top(count), bottom(count);
  std::vector<std::uint16_t> top16(count), bottom16(count);
  for (int i = 0; i < count; ++i) {
    top[i] = static_cast<std::uint8_t>(i & 255);
    bottom[i] = static_cast<std::uint8_t>((i >> 8) & 255);
    top16[i] = static_cast<std::uint16_t>(top[i] << 6);
    bottom16[i] = static_cast<std::uint16_t>(bottom[i] << 6);
  }
  std::vector<int> weights = {0, 1, 2, 8191, 8192, 8193, 16382, 16383, 16384};
  for (int w = 3; w < 16384; w += 97) weights.push_back(w);
  for (bool vector : {false, true}) {
    const bool previous = SetVectorPaths(vector);
    std::vector<std::uint8_t> expected(count), got(count);
    for (int w : weights) {
      ResizeLinearBlendV8u(expected.data(), count, w, top16.data(), bottom16.data());
      ResizeLinearBlendV8uBytes(got.data(), count, w, top.data(), bottom.data());
      ASSERT_EQ(got, expected) << "weight " << w << " vector " << vector;
    }
    SetVectorPaths(previous);
  }
}

TEST(CubicKernelTest, WorkedValues) {
  struct Case {
    float a, b, c, d;
    int expected;
  } cases[] = {
      {0, 0, 255, 255, 127},  // 127.5 truncates
      {0, 255, 255, 0, 255},  // 286.875 clamps
      {255, 0, 0, 255, 0},    // -31.875 clamps
      {0, 10, 20, 30, 15},   {200, 200, 200, 200, 200},
  };
  for (const Case& c : cases) {
    std::uint8_t out = 0;
    ResizeCubicBlendV8u(&out, 1, 0.5f, &c.a, &c.b, &c.c, &c.d);
    EXPECT_EQ(out, c.expected) << c.a << " " << c.b << " " << c.c << " " << c.d;
  }
  // Float keeps the overshoot: the polynomial through 0, 1, 1, 0 gives 1.125 at 0.5.
  const float a = 0, b = 1, c = 1, d = 0;
  float out = 0;
  ResizeCubicBlendV32f(&out, 1, 0.5f, &a, &b, &c, &d);
  EXPECT_FLOAT_EQ(out, 1.125f);
  // The taps themselves are reproduced exactly.
  const float taps[4] = {3, 50, 70, 9};
  for (int t = -1; t <= 2; ++t) {
    ResizeCubicBlendV32f(&out, 1, static_cast<float>(t), &taps[0], &taps[1], &taps[2], &taps[3]);
    EXPECT_EQ(out, taps[t + 1]);
  }
}

TEST(LanczosTest, TableAndWeights) {
  const float* t = LanczosKernelTable();
  EXPECT_EQ(t[0], 1.0f);
  EXPECT_EQ(t[100], 0.0f);
  EXPECT_EQ(t[200], 0.0f);
  EXPECT_EQ(t[300], 0.0f);
  EXPECT_NEAR(t[50], 0.6079271, 2e-7);
  EXPECT_NEAR(t[150], -0.1350949, 2e-7);
  EXPECT_NEAR(t[250], 0.0243171, 2e-7);

  const float fractions[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  float w[24];
  LanczosWeights(fractions, 4, w);
  EXPECT_EQ(std::vector<float>(w, w + 6), (std::vector<float>{0, 0, 1, 0, 0, 0}));
  auto sum = [&](int i) {
    double s = 0;
    for (int k = 0; k < 6; ++k) s += w[6 * i + k];
    return s;
  };
  EXPECT_NEAR(sum(1), 0.99697, 1e-5);
  EXPECT_NEAR(sum(2), 0.99430, 1e-5);
  EXPECT_NEAR(sum(3), 0.99697, 1e-5);
}

TEST(LanczosTest, UnnormalisedCoefficientsTruncate) {
  // Width 6 by 11/6 puts every odd column half-way between two pixels.
  Image<> src(6, 6, 18, 200);
  Image<> dst(11, 11, 33);
  ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {6, 6}, 18, {0, 0, 6, 6}, dst.data.data(), 33,
                               {11, 6}, 11.0 / 6.0, 1.0, InterpolationLanczos),
            0);
  EXPECT_EQ(dst.row(0)[0], 200);
  EXPECT_EQ(dst.row(0)[3], 198);
  ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {6, 6}, 18, {0, 0, 6, 6}, dst.data.data(), 33,
                               {11, 11}, 11.0 / 6.0, 11.0 / 6.0, InterpolationLanczos),
            0);
  EXPECT_EQ(dst.row(1)[3], 197);
}

TEST(LanczosTest, StepEdgeOvershootClampsOnlyForIntegers) {
  Image<> src(12, 6, 12);
  Image<std::uint16_t> src16(12, 6, 12);
  Image<float> fsrc(12, 6, 12);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      src.row(y)[x] = x < 6 ? 0 : 255;
      src16.row(y)[x] = x < 6 ? 0 : 65535;
      fsrc.row(y)[x] = x < 6 ? 0.0f : 255.0f;
    }
  }
  Image<> dst(27, 6, 27);
  Image<std::uint16_t> dst16(27, 6, 27);
  Image<float> fdst(27, 6, 27);
  ASSERT_EQ(ResizeCore(src.data.data(), 12, 6, 12, 0, 0, 12, 6, dst.data.data(), 27, 27, 6, 2.3,
                       1.0, 0, 0, 1, 1, DataType8u, 0, InterpolationLanczos, FactorIsMagnification),
            0);
  ASSERT_EQ(
      ResizeCore(src16.data.data(), 12, 6, 24, 0, 0, 12, 6, dst16.data.data(), 54, 27, 6, 2.3, 1.0,
                 0, 0, 1, 1, DataType16u, 0, InterpolationLanczos, FactorIsMagnification),
      0);
  ASSERT_EQ(
      ResizeCore(fsrc.data.data(), 12, 6, 48, 0, 0, 12, 6, fdst.data.data(), 108, 27, 6, 2.3, 1.0,
                 0, 0, 1, 1, DataType32f, 0, InterpolationLanczos, FactorIsMagnification),
      0);
  const auto [lo, hi] = std::minmax_element(fdst.data.begin(), fdst.data.end());
  EXPECT_LT(*lo, 0.0f);
  EXPECT_GT(*hi, 255.0f);
  for (std::size_t i = 0; i < dst.data.size(); ++i) {
    // 16-bit sums past 65535 store 65535, negative sums 0.
    if (fdst.data[i] < 0.0f) {
      EXPECT_EQ(dst.data[i], 0);
      EXPECT_EQ(dst16.data[i], 0);
    }
    if (fdst.data[i] > 255.0f) {
      EXPECT_EQ(dst.data[i], 255);
      EXPECT_EQ(dst16.data[i], 65535);
    }
  }
}

// Lanczos computed from scratch for every destination pixel: the six rows
// and six columns around the mapped position, clamped to the whole image.
Image<> LanczosReference(const Image<>& src, ImageRect roi, int n, int m, double xf, double yf) {
  auto positions = [](int w, double f, int count) {
    const double step = w * f > 1.0 ? (w - 1) / (w * f - 1.0) : 0.0;
    std::vector<int> index(count);
    std::vector<float> frac(count);
    double p = 0.0;
    for (int c = 0; c < count; ++c, p += step) {
      index[c] = static_cast<int>(p + 1e-7);
      frac[c] = static_cast<float>(p - index[c]);
    }
    return std::make_pair(index, frac);
  };
  const auto [cols, cfrac] = positions(roi.width, xf, n);
  const auto [rows, rfrac] = positions(roi.height, yf, m);
  std::vector<float> cw(6 * n), rw(6 * m);
  LanczosWeights(cfrac.data(), n, cw.data());
  LanczosWeights(rfrac.data(), m, rw.data());
  auto clamp = [](int v, int hi) { return std::clamp(v, 0, hi); };
  Image<> out(n, m, 3 * n);
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < n; ++c) {
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0.0;
        for (int k = 0; k < 6; ++k) {
          const int y = clamp(roi.y + rows[r] + k - 2, src.height - 1);
          double h = 0.0;
          for (int l = 0; l < 6; ++l) {
            const int x = clamp(roi.x + cols[c] + l - 2, src.width - 1);
            h += static_cast<double>(cw[6 * c + l]) * src.row(y)[3 * x + ch];
          }
          const float hf = static_cast<float>(h);
          sum += static_cast<double>(rw[6 * r + k]) * hf;
        }
        out.row(r)[3 * c + ch] = static_cast<std::uint8_t>(
            std::clamp(static_cast<int>(std::max(sum + 1e-7, 0.0)), 0, 255));
      }
    }
  }
  return out;
}

TEST(LanczosTest, RowWindowMatchesFilteringFromScratch) {
  const Image<> src = Pattern8uC3(23, 19, 11);
  struct Case {
    ImageRect roi;
    double xf, yf;
  } cases[] = {
      {{0, 0, 23, 19}, 2.3, 2.1},   // enlarging: the window moves a row at a time
      {{0, 0, 23, 19}, 0.7, 0.4},   // reducing: several new rows per step
      {{0, 0, 23, 19}, 0.15, 0.1},  // reducing beyond six rows
      {{3, 1, 9, 7}, 1.6, 0.6},     // inside the image: real pixels around the region
      {{15, 18, 8, 1}, 1.5, 1.0},   // one row at the bottom edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.roi.x << "," << c.roi.y << " " << c.xf << "x" << c.yf);
    const int n = std::max(1, static_cast<int>(c.roi.width * c.xf + 1e-7));
    const int m = std::max(1, static_cast<int>(c.roi.height * c.yf + 1e-7));
    Image<> dst(n, m, 3 * n);
    ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {23, 19}, 69, c.roi, dst.data.data(), 3 * n,
                                 {n, m}, c.xf, c.yf, InterpolationLanczos),
              0);
    EXPECT_EQ(dst.data, LanczosReference(src, c.roi, n, m, c.xf, c.yf).data);
  }
}

TEST(KernelTableTest, SlotsHoldTheirInterpolation) {
  for (int slot = 0; slot < kResizeKernelCount; ++slot) {
    const ResizeKernel& k = ResizeKernelTable[slot];
    EXPECT_EQ(k.lanczos != nullptr, slot < 6) << slot;
    EXPECT_EQ(k.cubic != nullptr, slot >= 6 && slot < 12) << slot;
    EXPECT_EQ(k.linear != nullptr, slot >= 12 && slot < 18) << slot;
    EXPECT_EQ(k.nearest != nullptr, slot >= 18) << slot;
  }
}

}  // namespace
}  // namespace imaging
