// The public entry against a plain model of the resize, written straight from
// the arithmetic the library promises: positions as running sums, integers by
// adding 1e-7 and truncating, Q14 linear weights with the integer blends, the
// cubic through four samples and the six-tap Lanczos sum. Every byte must
// agree, with the vector paths on and off, and in the optimised build too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "image_util.h"
#include "imaging/kernels.h"
#include "imaging/resize.h"
#include "imaging/resize_core.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

int Int(double x) { return static_cast<int>(x + 1e-7); }

// One axis of the mapping: destination count, and per destination column
// (row) the source index relative to the region and the weight.
struct Axis {
  int count = 0;
  std::vector<int> index;
  std::vector<int> q14;  // linear
  std::vector<float> t;  // cubic, Lanczos
};

Axis MapAxis(int w, int dstSize, double f, int origin, int last, int interpolation) {
  Axis a;
  a.count = dstSize;
  const double wf = w * f;
  const int k = Int(wf);
  if (k < a.count) a.count = k < 1 ? 1 : k;
  double start = 0.0, step = 0.0;
  if (interpolation == InterpolationNearest) {
    step = 1.0 / f;
    start = 0.5 / f;
  } else if (wf > 1.0) {
    step = (w - 1) / (wf - 1.0);
  }
  double p = start;
  for (int c = 0; c < a.count; ++c, p += step) {
    int i = Int(p);
    int q = 0;
    float t = 0.0f;
    switch (interpolation) {
      case InterpolationNearest:
        if (i > w - 1) i = w - 1;
        break;
      case InterpolationLinear:
        if (origin + i == last) {
          i -= 1;
          q = 16384;
        } else {
          q = Int((p - i) * 16384);
        }
        break;
      case InterpolationCubic: {
        const int s = origin + i;
        if (s == last) {
          i -= 2;
          t = 2.0f;
        } else {
          if (s == 0) i += 1;
          if (s == last - 1) i -= 1;
          t = static_cast<float>(p - i);
        }
        break;
      }
      default:
        t = static_cast<float>(p - i);
        break;
    }
    a.index.push_back(i);
    a.q14.push_back(q);
    a.t.push_back(t);
  }
  return a;
}

double CubicValue(double a, double b, double c, double d, double t) {
  const double d1 = b - a;
  const double d2 = (c - b) - d1;
  const double d3 = (b - 2 * c + d) - d2;
  return a + (t + 1) * d1 + (t + 1) * t / 2 * d2 + (t + 1) * t * (t - 1) / 6 * d3;
}

std::uint8_t TruncClamp8(double v) {
  const double x = v + 1e-7;
  if (x <= 0) return 0;
  if (x >= 255) return 255;
  return static_cast<std::uint8_t>(x);
}

std::vector<float> LanczosCoefficients(float f) {
  const float* table = LanczosKernelTable();
  std::vector<float> w(6);
  double x = -2.0 - f;
  for (int k = 0; k < 6; ++k, x += 1.0) {
    if (x <= -3.0 || x >= 3.0) continue;
    const double a = 100.0 * std::fabs(x);
    const int u = static_cast<int>(a);
    w[k] = static_cast<float>(table[u] + (static_cast<double>(table[u + 1]) - table[u]) * (a - u));
  }
  return w;
}

// The model: the destination the entry should produce, starting from `dst`.
Image<> Model(const Image<>& src, ImageRect roi, Image<> dst, int dw, int dh, double xf, double yf,
              int interpolation) {
  const int w = roi.x + roi.width > src.width ? src.width - roi.x : roi.width;
  const int h = roi.y + roi.height > src.height ? src.height - roi.y : roi.height;
  const Axis xs = MapAxis(w, dw, xf, roi.x, src.width - 1, interpolation);
  const Axis ys = MapAxis(h, dh, yf, roi.y, src.height - 1, interpolation);
  auto at = [&](int x, int y, int k) { return src.row(roi.y + y)[3 * (roi.x + x) + k]; };
  auto clampedAt = [&](int x, int y, int k) {
    const int ax = std::min(std::max(roi.x + x, 0), src.width - 1);
    const int ay = std::min(std::max(roi.y + y, 0), src.height - 1);
    return src.row(ay)[3 * ax + k];
  };
  for (int r = 0; r < ys.count; ++r) {
    for (int c = 0; c < xs.count; ++c) {
      const int i = ys.index[r], j = xs.index[c];
      for (int k = 0; k < 3; ++k) {
        std::uint8_t& out = dst.row(r)[3 * c + k];
        if (interpolation == InterpolationNearest) {
          out = at(j, i, k);
        } else if (interpolation == InterpolationLinear) {
          const int w1 = xs.q14[c], w0 = 16384 - w1, v = ys.q14[r];
          const int top = (at(j, i, k) * w0 + at(j + 1, i, k) * w1 + 128) >> 8;
          const int bottom = (at(j, i + 1, k) * w0 + at(j + 1, i + 1, k) * w1 + 128) >> 8;
          out = static_cast<std::uint8_t>((top * (16384 - v) + bottom * v + 524288) >> 20);
        } else if (interpolation == InterpolationCubic) {
          float rows[4];
          for (int y = 0; y < 4; ++y) {
            rows[y] = static_cast<float>(CubicValue(at(j - 1, i - 1 + y, k), at(j, i - 1 + y, k),
                                                    at(j + 1, i - 1 + y, k),
                                                    at(j + 2, i - 1 + y, k), xs.t[c]));
          }
          out = TruncClamp8(CubicValue(rows[0], rows[1], rows[2], rows[3], ys.t[r]));
        } else {
          const std::vector<float> wx = LanczosCoefficients(xs.t[c]);
          const std::vector<float> wy = LanczosCoefficients(ys.t[r]);
          double sum = 0.0;
          for (int y = 0; y < 6; ++y) {
            double row = 0.0;
            for (int x = 0; x < 6; ++x) {
              row += static_cast<double>(wx[x]) * clampedAt(j + x - 2, i + y - 2, k);
            }
            sum += static_cast<double>(wy[y]) * static_cast<float>(row);
          }
          out = TruncClamp8(sum);
        }
      }
    }
  }
  return dst;
}

TEST(ResizeReferenceTest, EntryMatchesThePlainModel) {
  struct Case {
    int w, h;
    ImageRect roi;
    int dw, dh;
    double xf, yf;
  } cases[] = {
      {640, 12, {0, 0, 640, 12}, 640, 24, 1.0, 2.0},  // line doubling
      {704, 9, {0, 0, 704, 9}, 1920, 20, 1920.0 / 704, 1080.0 / 480},
      {720, 7, {0, 0, 720, 7}, 1920, 13, 1920.0 / 720, 1080.0 / 576},
      {23, 17, {0, 0, 23, 17}, 40, 40, 1.37, 0.77},
      {23, 17, {5, 3, 11, 9}, 40, 40, 2.9, 3.3},     // region inside the image
      {23, 17, {15, 10, 20, 20}, 40, 40, 1.9, 2.1},  // region clipped at the far edges
      {23, 17, {0, 0, 23, 17}, 9, 7, 0.4, 0.31},
      {31, 19, {2, 1, 29, 18}, 31, 19, 1.0, 1.0},
      {12, 8, {0, 0, 12, 8}, 35, 30, 3.0, 3.5},
  };
  for (const Case& c : cases) {
    for (int interpolation :
         {InterpolationNearest, InterpolationLinear, InterpolationCubic, InterpolationLanczos}) {
      for (bool vector : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << c.w << "x" << c.h << " roi " << c.roi.x << "," << c.roi.y << " " << c.xf
                     << "x" << c.yf << " mode " << interpolation << " vector " << vector);
        const Image<> src = Pattern8uC3(c.w, c.h, static_cast<unsigned>(c.w + 7 * c.h));
        const Image<> blank(c.dw, c.dh, 3 * c.dw + 2, 0x5A);
        const Image<> expected = Model(src, c.roi, blank, c.dw, c.dh, c.xf, c.yf, interpolation);
        Image<> dst = blank;
        const bool previous = SetVectorPaths(vector);
        const int status =
            ResizeImage_8u_C3R(src.data.data(), {c.w, c.h}, src.stepBytes(), c.roi, dst.data.data(),
                               dst.stepBytes(), {c.dw, c.dh}, c.xf, c.yf, interpolation);
        SetVectorPaths(previous);
        ASSERT_EQ(status, ResizeStatusOk);
        for (int y = 0; y < c.dh; ++y) {
          for (int x = 0; x < 3 * c.dw; ++x) {
            ASSERT_EQ(dst.row(y)[x], expected.row(y)[x]) << "at element " << x << ", row " << y;
          }
        }
      }
    }
  }
}

// A shifted position that is not a number weighs nothing in the Lanczos
// coefficients instead of indexing the table with it.
TEST(ResizeReferenceTest, LanczosFractionNotANumberWeighsNothing) {
  const float fractions[] = {std::nanf(""), 0.0f};
  float coefficients[12];
  LanczosWeights(fractions, 2, coefficients);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(coefficients[k], 0.0f) << k;
  EXPECT_EQ(coefficients[6 + 2], 1.0f);

  const Image<> src = Pattern8uC3(10, 10);
  Image<> dst(20, 20, 60, 0x11);
  EXPECT_EQ(ResizeCore(src.data.data(), 10, 10, 30, 0, 0, 10, 10, dst.data.data(), 60, 20, 20, 2.0,
                       2.0, std::nan(""), std::nan(""), 3, 3, DataType8u, 0, InterpolationLanczos,
                       FactorIsMagnification),
            ResizeStatusOk);
}

}  // namespace
}  // namespace imaging
