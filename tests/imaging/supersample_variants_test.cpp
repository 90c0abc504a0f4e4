// Supersampling in every processor variant where its walks meet their
// edges: ratios within 1e-7 of a whole number (the unit shared by two cells
// is nearly all taken by the first), regions that end exactly on a cell
// boundary, and the conversion of sums to 8 and 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "image_util.h"
#include "imaging/kernels.h"
#include "imaging/resize_core.h"
#include "p4/resize_p4.h"
#include "p4/supersample_p4.h"
#include "variant2/resize_variant2.h"
#include "variant2/supersample.h"
#include "variant3/variant3.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

// The four supersampling drivers share one argument list.
using Driver = std::int32_t (*)(const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t, void*, std::int32_t,
                                std::int32_t, std::int32_t, double, double, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t, std::int32_t);
struct Variant {
  const char* name;
  Driver run;
};
const Variant kVariants[] = {
    {"index 1", ResizeSuperSample},
    {"index 2", ResizeVariant2::ResizeSuperSample},
    {"index 3", ResizeVariant3::ResizeSuperSample},
    {"index 4", p4::ResizeSuperSample_P4},
};

struct Layout {
  int stride, channels;
};
const Layout kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

// The single-precision number nearest 1/3: its ratio is 3 - 0.9e-7.
const double kFloatThird = static_cast<double>(1.0f / 3.0f);

// A line of source pixels along one axis (the other axis is one pixel
// long) and the means that the destination must hold.
struct LineCase {
  const char* name;
  bool across;
  double factor;
  std::vector<int> line;
  std::vector<int> means;
};

std::vector<int> Runs(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> v;
  for (const auto& [count, value] : runs) v.insert(v.end(), count, value);
  return v;
}

const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"float 1/3 across", true, kFloatThird, Runs({{3, 30}, {3, 90}, {3, 150}}), {30, 90, 150}},
      {"float 1/3 down", false, kFloatThird, Runs({{3, 30}, {3, 90}, {3, 150}}), {30, 90, 150}},
      {"bright float 1/3 across", true, kFloatThird, Runs({{9, 255}}), {255, 255, 255}},
      {"bright float 1/3 down", false, kFloatThird, Runs({{9, 255}}), {255, 255, 255}},
      {"1/49 on 98 across", true, 1.0 / 49, Runs({{49, 37}, {49, 201}}), {37, 201}},
      {"1/49 on 98 down", false, 1.0 / 49, Runs({{49, 37}, {49, 201}}), {37, 201}},
  };
  return cases;
}

// Sample of channel c for a line value v: 16-bit samples spread 0..255
// over 0..65535; channels step down by 2 so that each is checked apart.
template <class T>
T SampleOf(int v, int c) {
  const int s = v - 2 * c;
  if constexpr (std::is_same_v<T, std::uint16_t>) return static_cast<T>(s * 257);
  return static_cast<T>(s);
}

template <class T>
void RunLineCase(const Variant& variant, const LineCase& lc, const Layout& layout) {
  SCOPED_TRACE(::testing::Message()
               << variant.name << ", " << lc.name << ", stride " << layout.stride << ", "
               << layout.channels << " channels, " << sizeof(T) << "-byte samples");
  const int len = static_cast<int>(lc.line.size());
  const int w = lc.across ? len : 1, h = lc.across ? 1 : len;
  const int out = static_cast<int>(lc.means.size());
  const int dw = lc.across ? out : 1, dh = lc.across ? 1 : out;
  const int e = layout.stride;
  Image<T> src(w, h, w * e);
  for (int i = 0; i < len; ++i) {
    T* p = lc.across ? src.row(0) + i * e : src.row(i);
    for (int c = 0; c < e; ++c) p[c] = SampleOf<T>(lc.line[i], c);
  }
  const T sentinel = static_cast<T>(7);
  Image<T> dst(dw, dh, dw * e, sentinel);
  const int type = std::is_same_v<T, std::uint8_t> ? 0 : (std::is_same_v<T, float> ? 2 : 1);
  ASSERT_EQ(variant.run(src.data.data(), w, h, src.stepBytes(), 0, 0, w, h, dst.data.data(),
                        dst.stepBytes(), dw, dh, lc.across ? lc.factor : 1.0,
                        lc.across ? 1.0 : lc.factor, e, layout.channels, type, 0, 1),
            0);
  for (int j = 0; j < out; ++j) {
    const T* p = lc.across ? dst.row(0) + j * e : dst.row(j);
    for (int c = 0; c < layout.channels; ++c) {
      const T want = SampleOf<T>(lc.means[j], c);
      if constexpr (std::is_same_v<T, float>) {
        EXPECT_NEAR(p[c], want, 1e-4 * want) << "pixel " << j << " channel " << c;
      } else {
        EXPECT_EQ(p[c], want) << "pixel " << j << " channel " << c;
      }
    }
    for (int c = layout.channels; c < e; ++c) EXPECT_EQ(p[c], sentinel) << "pixel " << j;
  }
}

// Every unit (column or row) of the source counts once, with the share of
// it that lies in the cell; every destination column is formed from its
// own cell, also when the region ends exactly where the last cell ends.
TEST(SuperSampleVariantsTest, SharedUnitsCountOnceAndEveryCellIsFormed) {
  for (const Variant& variant : kVariants) {
    for (const LineCase& lc : LineCases()) {
      for (const Layout& layout : kLayouts) {
        RunLineCase<std::uint8_t>(variant, lc, layout);
        RunLineCase<std::uint16_t>(variant, lc, layout);
        RunLineCase<float>(variant, lc, layout);
      }
    }
  }
}

// The area each destination pixel covers, weighted by overlap, in double
// precision, times the library's normalisation (the product of the factors).
double AreaMean(const Image<>& src, ImageRect roi, int e, int c, int j, int r, double xf,
                double yf) {
  const double sx = 1.0 / xf, sy = 1.0 / yf;
  auto overlap = [](double lo, double hi, int k) {
    return std::max(0.0, std::min(hi, k + 1.0) - std::max(lo, static_cast<double>(k)));
  };
  const int x0 = static_cast<int>(j * sx), x1 = std::min<int>(roi.width, std::ceil((j + 1) * sx));
  const int y0 = static_cast<int>(r * sy), y1 = std::min<int>(roi.height, std::ceil((r + 1) * sy));
  double sum = 0.0;
  for (int y = y0; y < y1; ++y) {
    const double wy = overlap(r * sy, (r + 1) * sy, y);
    for (int x = x0; x < x1; ++x) {
      sum += wy * overlap(j * sx, (j + 1) * sx, x) * src.row(roi.y + y)[(roi.x + x) * e + c];
    }
  }
  return sum * xf * yf;
}

// Factors n / (n k ± 1): ratios k ± 1/n, from halfway between two whole
// numbers down to well inside the 1e-7 tolerance on either side.
std::vector<double> NearWholeFactors() {
  std::vector<double> f;
  for (int k : {1, 2, 3, 4, 5, 7}) {
    for (double n : {1.0, 2.0, 3.0, 10.0, 1e3, 1e6, 1e7, 2e7, 1e8, 1e9}) {
      f.push_back(n / (n * k + 1));
      if (k > 1) f.push_back(n / (n * k - 1));
    }
  }
  f.push_back(kFloatThird);
  return f;
}

TEST(SuperSampleVariantsTest, NearWholeRatiosGiveAreaMeans) {
  const std::vector<double> factors = NearWholeFactors();
  const int sw = 61, sh = 47;
  struct Shape {
    Layout layout;
    ImageRect roi;
  };
  // The region ends on the image's edge in both shapes; the second starts
  // inside and is cut to 60 x 45 (divisible by 2, 3, 4 and 5).
  const Shape shapes[] = {{{3, 3}, {0, 0, sw, sh}}, {{1, 1}, {1, 2, 80, 80}}};
  for (const Shape& shape : shapes) {
    const int e = shape.layout.stride;
    Image<> src(sw, sh, sw * e);
    const Image<> pattern = Pattern8uC3(sw * e, sh, 7);
    for (int y = 0; y < sh; ++y) std::copy_n(pattern.row(y), sw * e, src.row(y));
    const ImageRect roi{shape.roi.x, shape.roi.y, std::min(shape.roi.width, sw - shape.roi.x),
                        std::min(shape.roi.height, sh - shape.roi.y)};
    for (const Variant& variant : kVariants) {
      for (std::size_t i = 0; i < factors.size(); ++i) {
        const double xf = factors[i], yf = factors[(i * 7 + 3) % factors.size()];
        SCOPED_TRACE(::testing::Message()
                     << variant.name << ", stride " << e << ", factors " << xf << " x " << yf);
        const int n = static_cast<int>(roi.width * xf + 1e-7);
        const int m = static_cast<int>(roi.height * yf + 1e-7);
        Image<> dst(n, m, n * e, 0xEE);
        ASSERT_EQ(variant.run(src.data.data(), sw, sh, src.stepBytes(), shape.roi.x, shape.roi.y,
                              shape.roi.width, shape.roi.height, dst.data.data(), dst.stepBytes(),
                              n, m, xf, yf, e, shape.layout.channels, DataType8u, 0, 1),
                  0);
        for (int r = 0; r < m; ++r) {
          for (int j = 0; j < n; ++j) {
            for (int c = 0; c < shape.layout.channels; ++c) {
              ASSERT_NEAR(dst.row(r)[j * e + c], AreaMean(src, roi, e, c, j, r, xf, yf), 1.0)
                  << "pixel " << j << " row " << r << " channel " << c;
            }
          }
        }
      }
    }
  }
}

// A sum whose mean lies above the sample range (here through a kernel
// given twice the normalisation) is held at the top of the range instead of
// wrapping through the low bits; in the integer and in the float
// accumulation of every variant.
TEST(SuperSampleVariantsTest, ConversionsSaturate) {
  const std::uint8_t s8[2] = {200, 200};
  const std::uint16_t s16[2] = {60000, 60000};
  for (int mode : {0, 3}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    std::uint8_t d8[4][1] = {};
    std::uint16_t d16[4][1] = {};
    // Two columns and one row into one pixel: spans 2 and 1, norm 1 (twice 1/2).
    ASSERT_TRUE(detail::SuperSampleRows8uC1(s8, d8[0], 2, 1, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1));
    ASSERT_TRUE(detail::SuperSampleRows16uC1(reinterpret_cast<const std::uint8_t*>(s16),
                                             reinterpret_cast<std::uint8_t*>(d16[0]), 4, 2, 2, 1, 1,
                                             2.0, 1.0, 1.0, mode, 1));
    ResizeVariant2::ResizeSuperSampleRowsC1(s8, d8[1], 2, 1, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1);
    ResizeVariant2::ResizeSuperSampleRowsC1_16u(s16, d16[1], 4, 2, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1);
    ASSERT_TRUE(
        ResizeVariant3::ResizeSuperSampleRowsC1(s8, d8[2], 2, 1, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1));
    ASSERT_TRUE(ResizeVariant3::ResizeSuperSampleRowsC1_16u(s16, d16[2], 4, 2, 2, 1, 1, 2.0, 1.0,
                                                            1.0, mode, 1));
    ASSERT_TRUE(p4::ResizeSuperSampleRowsC1_P4(s8, d8[3], 2, 1, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1));
    ASSERT_TRUE(
        p4::ResizeSuperSampleRowsC1_16u_P4(s16, d16[3], 4, 2, 2, 1, 1, 2.0, 1.0, 1.0, mode, 1));
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(d8[v][0], 255) << kVariants[v].name;
      EXPECT_EQ(d16[v][0], 65535) << kVariants[v].name;
    }
  }
}

}  // namespace
}  // namespace imaging
