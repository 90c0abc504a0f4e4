// Row filters and kernels of the processor index 2 resize: cubic rounding
// of the four-wide and trailing samples, the multi-channel passes, the
// Lanczos phases, single-precision vertical sums and their x87 conversion,
// and the Lanczos row ring.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "variant2/kernels.h"
#include "variant2/resize_variant2.h"
#include "variant2/work_buffer.h"
#include "variant2/x87.h"

namespace {

using namespace ResizeVariant2;

template <class T>
std::vector<T> Rows(std::initializer_list<float> v, int n) {
  std::vector<T> r;
  for (float x : v) r.insert(r.end(), n, static_cast<T>(x));
  return r;
}

TEST(Variant2Cubic, FourWideSamplesRoundTrailingSamplesTruncate) {
  // 100.5 everywhere: samples 0-3 come from the four-wide pass (101), sample
  // 4 from the scalar loop (100).
  const auto q = Rows<float>({99, 100, 101, 102}, 8);
  std::uint8_t d8[5];
  ResizeCubicBlendV(d8, 5, 0.5f, &q[0], &q[8], &q[16], &q[24]);
  EXPECT_EQ(std::vector<int>(d8, d8 + 5), (std::vector<int>{101, 101, 101, 101, 100}));
  std::uint16_t d16[3];
  ResizeCubicBlendV_16u(d16, 3, 0.5f, &q[0], &q[8], &q[16], &q[24]);  // all scalar
  EXPECT_EQ(d16[0], 100);

  struct Case {
    float x[4];
    int u8, u16;
    float f;
  } cases[] = {
      {{0, 255, 255, 0}, 255, 287, 286.875f},
      {{255, 0, 0, 255}, 0, 0, -31.875f},
      {{0, 65535, 65535, 0}, 255, 65535, 73726.875f},
  };
  for (const Case& c : cases) {
    const auto r = Rows<float>({c.x[0], c.x[1], c.x[2], c.x[3]}, 8);
    std::uint8_t o8[5];
    std::uint16_t o16[5];
    float of[5];
    ResizeCubicBlendV(o8, 5, 0.5f, &r[0], &r[8], &r[16], &r[24]);
    ResizeCubicBlendV_16u(o16, 5, 0.5f, &r[0], &r[8], &r[16], &r[24]);
    ResizeCubicBlendV_32f(of, 5, 0.5f, &r[0], &r[8], &r[16], &r[24]);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(o8[i], c.u8);
      EXPECT_EQ(o16[i], c.u16 == 287 && i == 4 ? 286 : c.u16);  // 286.875: rounds, then truncates
      EXPECT_EQ(of[i], c.f);
    }
  }
}

TEST(Variant2Cubic, ThreeOfFourBlendKeepsTheFourthSample) {
  for (int width : {1, 3, 4, 5}) {
    const int n = 3 * width;
    std::vector<float> q(4 * n);
    for (int i = 0; i < 4 * n; ++i) q[i] = static_cast<float>((i * 37) % 200);
    std::vector<std::uint8_t> d8(4 * width, 0xEE);
    std::vector<std::uint16_t> d16(4 * width, 0xEEEE);
    std::vector<float> df(4 * width, -7.0f);
    ResizeCubicBlendV3in4(d8.data(), width, 0.25f, &q[0], &q[n], &q[2 * n], &q[3 * n]);
    ResizeCubicBlendV3in4_16u(d16.data(), width, 0.25f, &q[0], &q[n], &q[2 * n], &q[3 * n]);
    ResizeCubicBlendV3in4_32f(df.data(), width, 0.25f, &q[0], &q[n], &q[2 * n], &q[3 * n]);
    // The contiguous blend gives the same samples in the same order.
    std::vector<std::uint8_t> c8(n);
    std::vector<std::uint16_t> c16(n);
    ResizeCubicBlendV(c8.data(), n, 0.25f, &q[0], &q[n], &q[2 * n], &q[3 * n]);
    ResizeCubicBlendV_16u(c16.data(), n, 0.25f, &q[0], &q[n], &q[2 * n], &q[3 * n]);
    for (int j = 0; j < width; ++j) {
      EXPECT_EQ(d8[4 * j + 3], 0xEE);
      EXPECT_EQ(d16[4 * j + 3], 0xEEEE);
      EXPECT_EQ(df[4 * j + 3], -7.0f);
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d8[4 * j + c], c8[3 * j + c]) << width;
        EXPECT_EQ(d16[4 * j + c], c16[3 * j + c]) << width;
        EXPECT_NEAR(df[4 * j + c], q[n + 3 * j + c] * 0.75f + q[2 * n + 3 * j + c] * 0.25f, 60);
      }
    }
  }
}

TEST(Variant2Cubic, MultiChannelPassNeverReadsTheFourthSample) {
  // Stride 4, three channels, float samples with NaN in every fourth place:
  // a read of it would poison the result. Widths 3 (scalar), 4 (four-wide)
  // and 6 (both).
  for (int width : {3, 4, 6}) {
    std::vector<float> src(4 * 12, std::numeric_limits<float>::quiet_NaN());
    for (int p = 0; p < 12; ++p)
      for (int c = 0; c < 3; ++c) src[4 * p + c] = static_cast<float>(10 * p + c);
    std::vector<std::int32_t> idx(width);
    std::vector<float> t(width + 4, 0.0f);
    for (int j = 0; j < width; ++j) idx[j] = 4 * (j + 1);
    std::vector<float> out(3 * width);
    ResizeCubicRowH3_32f(src.data(), width, 4, idx.data(), t.data(), out.data());
    for (int j = 0; j < width; ++j)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * j + c], 10.0f * (j + 1) + c) << width;
  }
}

TEST(Variant2Lanczos, VerticalSumIsSinglePrecisionThenTruncated) {
  const float r = 100.0f;
  const float* rows[6] = {&r, &r, &r, &r, &r, &r};
  const float u[6] = {0.0f, 0.0f, 0.1f, 0.2f, 0.7f, 0.0f};
  std::uint8_t d8 = 0;
  ResizeLanczosBlendV(&d8, 1, u, rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]);
  EXPECT_EQ(d8, 100);  // a double-precision sum would stay below 100

  struct Case {
    float sum;
    int u8, u16;
  } cases[] = {{-3.2f, 0, 0},          {0.7f, 0, 0},       {254.99f, 254, 254},
               {255.0f, 255, 255},     {300.0f, 255, 300}, {65535.9f, 255, 65535},
               {70000.0f, 255, 65535}, {1e20f, 0, 0}};  // beyond 32 bits: the integer indefinite
  const float one[6] = {1, 0, 0, 0, 0, 0};
  const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD};
  for (const Case& c : cases) {
    for (int mode : modes) {
      ASSERT_EQ(std::fesetround(mode), 0);
      std::uint8_t o8 = 1;
      std::uint16_t o16 = 1;
      ResizeLanczosBlendV(&o8, 1, one, &c.sum, &r, &r, &r, &r, &r);
      ResizeLanczosBlendV_16u(&o16, 1, one, &c.sum, &r, &r, &r, &r, &r);
      EXPECT_EQ(std::fegetround(), mode);
      std::fesetround(FE_TONEAREST);
      EXPECT_EQ(o8, c.u8) << c.sum;
      EXPECT_EQ(o16, c.u16) << c.sum;
    }
  }
  EXPECT_EQ(TruncateBiasedX87(std::nextafter(3.0f, 0.0f)), 2);
  EXPECT_EQ(TruncateBiasedX87(-0.9f), 0);
}

TEST(Variant2Lanczos, HorizontalPhasesAtTheEdges) {
  // Samples x_i = 1 << i (exact in float), one distinct weight per tap, so
  // each tap's pixel shows in the sum.
  std::vector<float> img(12);
  for (int i = 0; i < 12; ++i) img[i] = static_cast<float>(1 << i);
  const float w[6] = {1, 3, 5, 7, 11, 13};
  auto value = [&](std::initializer_list<int> taps) {
    float s = 0;
    int k = 0;
    for (int a : taps) s += img[a] * w[k++];
    return s;
  };
  auto run = [&](int margin, int avail, int k) {
    const float* row = img.data() + margin;
    const std::int32_t idx = k;
    float out = -1;
    ResizeLanczosRowH1_32f(row, &idx, w, &out, 1, margin, avail);
    return out;
  };
  EXPECT_EQ(run(0, 6, 0), value({0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(run(0, 6, 1), value({0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(run(0, 6, 2), value({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(run(0, 6, 3), value({1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(run(0, 6, 4), value({2, 3, 4, 5, 5, 5}));
  EXPECT_EQ(run(0, 6, 5), value({3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(run(1, 8, 0), value({0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(run(1, 8, 1), value({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(run(2, 8, 0), value({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(run(2, 8, 0), run(2, 8, 0));
}

// Lanczos kernel on a one-column 32f image whose row r holds r: with the
// column weights of fraction 0 a filtered row holds its row number, and a
// one-hot row weight shows the window's tap.
struct RingProbe {
  std::vector<float> img;
  int T, H;
  explicit RingProbe(int top, int avail) : img(6 * (top + avail)), T(top), H(avail) {
    for (int r = 0; r < top + avail; ++r)
      for (int c = 0; c < 6; ++c) img[6 * r + c] = static_cast<float>(r - top);
  }
  // The six tap rows of every destination row, and the final buffer rows.
  std::vector<std::vector<int>> Windows(const std::vector<int>& centres, int method,
                                        std::vector<int>* buffers = nullptr) {
    const int n = static_cast<int>(centres.size());
    std::vector<std::vector<int>> win(n, std::vector<int>(6));
    for (int tap = 0; tap < 6; ++tap) {
      std::vector<float> rowW(6 * n, 0.0f), dst(n, -99.0f);
      for (int i = 0; i < n; ++i) rowW[6 * i + tap] = 1.0f;
      const float colW[6] = {0, 0, 1, 0, 0, 0};
      const std::int32_t colIdx = 0;
      std::vector<std::int32_t> rowIdx;
      for (int c : centres) rowIdx.push_back(6 * c);
      std::vector<float> b(6 * 4, -50.0f);
      ResizeLanczosRowsC1_32f(img.data() + 6 * T, dst.data(), 6, 1, 1, n, rowIdx.data(), &colIdx,
                              rowW.data(), colW, &b[0], &b[4], &b[8], &b[12], &b[16], &b[20], 0, T,
                              6, H, method, 0, 0);
      for (int i = 0; i < n; ++i) win[i][tap] = static_cast<int>(dst[i]);
      if (buffers != nullptr) {
        buffers->clear();
        for (int k = 0; k < 6; ++k) buffers->push_back(static_cast<int>(b[4 * k]));
      }
    }
    return win;
  }
};

TEST(Variant2Lanczos, WorkedSequenceOfMethodB) {
  RingProbe p(1, 20);
  std::vector<int> bufs;
  const auto w = p.Windows({0, 0, 1, 3, 6, 10, 17, 18, 19}, 0, &bufs);
  const std::vector<std::vector<int>> expect = {
      {-1, -1, 0, 1, 2, 3},     {-1, -1, 0, 1, 2, 3},     {-1, 0, 1, 2, 3, 4},
      {1, 2, 3, 4, 5, 6},       {4, 5, 6, 7, 8, 9},       {8, 9, 10, 11, 12, 13},
      {15, 16, 17, 18, 19, 19}, {16, 17, 18, 19, 19, 19}, {17, 18, 19, 19, 19, 19}};
  EXPECT_EQ(w, expect);
  // Buffers 1 to 6 at the end: the last rows each received (row 19 went to
  // buffer 4 last, buffer 2 before it).
  EXPECT_EQ(bufs, (std::vector<int>{18, 19, 17, 19, 19, 19}));
}

TEST(Variant2Lanczos, MethodsAAndBGiveTheSameWindowsAtTheEdges) {
  struct Case {
    int T, H;
    std::vector<int> centres;
    std::vector<std::vector<int>> windows;
  } cases[] = {
      {0,
       4,
       {0, 1, 2, 3},
       {{0, 0, 0, 1, 2, 3}, {0, 0, 1, 2, 3, 3}, {0, 1, 2, 3, 3, 3}, {1, 2, 3, 3, 3, 3}}},
      {0, 1, {0, 0}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}},
      {3, 1, {0}, {{-2, -1, 0, 0, 0, 0}}},
      {0, 2, {0, 1}, {{0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1}}},
      {2, 9, {0, 1}, {{-2, -1, 0, 1, 2, 3}, {-1, 0, 1, 2, 3, 4}}},
  };
  for (auto& c : cases) {
    RingProbe p(c.T, c.H);
    EXPECT_EQ(p.Windows(c.centres, 1), c.windows) << c.T << " " << c.H;
    EXPECT_EQ(p.Windows(c.centres, 0), c.windows) << c.T << " " << c.H;
  }
}

TEST(Variant2Kernels, StrideFourWithThreeChannelsLeavesTheFourthSample) {
  // Every interpolation through the core, 8u/16u/32f: sample 3 of every
  // destination pixel keeps its value.
  for (int interp : {1, 2, 4, 16}) {
    for (int type : {0, 1, 2}) {
      const int size = type == 0 ? 1 : type == 1 ? 2 : 4;
      std::vector<std::uint8_t> src(12 * 10 * 4 * size), dst(17 * 13 * 4 * size, 0xC3);
      for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 7 % 61);
      ASSERT_EQ(ResizeCore(src.data(), 12, 10, 48 * size, 0, 0, 12, 10, dst.data(), 68 * size, 17,
                           13, 1.5, 1.4, 0, 0, 4, 3, type, 0, interp, 1),
                0);
      for (int p = 0; p < 17 * 13; ++p)
        for (int b = 0; b < size; ++b) ASSERT_EQ(dst[(4 * p + 3) * size + b], 0xC3);
    }
  }
  EXPECT_EQ(LiveBlockCount(), 0);
}

TEST(Variant2Kernels, NearestCopiesFloatBitPatterns) {
  const float src[4] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 1.5f,
                        std::numeric_limits<float>::infinity()};
  float dst[16];
  ASSERT_EQ(ResizeCore(src, 4, 1, 16, 0, 0, 4, 1, dst, 64, 16, 1, 4.0, 1.0, 0, 0, 1, 1, 2, 0, 1, 1),
            0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::memcmp(&dst[i], &src[i / 4], 4), 0);
}

}  // namespace
