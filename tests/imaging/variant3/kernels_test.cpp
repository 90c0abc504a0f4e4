// Variant 3: row kernels and row filters (nearest, linear, cubic, Lanczos).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "variant3/variant3.h"

namespace {

namespace v3 = ResizeVariant3;

// A 32-byte aligned float row, as the core allocates them.
struct Row {
  explicit Row(int n, float fill = 0.0f) : p(v3::AlignedAlloc32<float>(n)), n(n) {
    for (int i = 0; i < n; ++i) p[i] = fill;
  }
  ~Row() { v3::AlignedFree32(p); }
  float* p;
  int n;
};

TEST(Variant3Nearest, CopiesBitPatternsAndLeavesTheFourthSample) {
  const std::uint32_t nan = 0x7fc12345u, negZero = 0x80000000u;
  std::vector<std::uint32_t> src = {nan, negZero, 1, 2, 3, 4, 5, 6};  // two 4-sample pixels
  for (int width = 1; width <= 7; ++width) {
    std::vector<std::uint32_t> dst(4 * width, 0xdeadbeef);
    std::vector<std::int32_t> rows = {0}, cols;
    for (int j = 0; j < width; ++j) cols.push_back(4 * (j % 2));
    v3::ResizeNearestRows_32f(src.data(), dst.data(), 4 * width, width, 1, rows.data(),
                              cols.data(), 4);
    for (int j = 0; j < width; ++j) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(dst[4 * j + c], src[4 * (j % 2) + c]);
      ASSERT_EQ(dst[4 * j + 3], 0xdeadbeefu);
    }
  }
  std::vector<std::uint8_t> dst(4, 9);
  std::vector<std::int32_t> rows = {0}, cols = {0};
  v3::ResizeNearestRowsC1(src.data(), dst.data(), 4, 0, 1, rows.data(), cols.data(), 0);
  v3::ResizeNearestRowsC1(src.data(), dst.data(), 4, 1, 0, rows.data(), cols.data(), 0);
  EXPECT_EQ(dst, std::vector<std::uint8_t>(4, 9));
}

TEST(Variant3Linear, FiltersAndBlendsByTheFixedPointFormulas) {
  // 8u: row of two pixels with weight pairs; the pass keeps six fraction
  // bits, the blend rounds half up.
  const std::uint8_t src8[] = {0, 255, 100, 101, 7, 8, 9, 10, 11, 12, 13};
  std::vector<std::int32_t> cols = {0, 2, 2, 0, 4, 5, 6, 7, 8};
  alignas(32) std::int16_t pairs[18] = {8192, 8192, 16384, 0, 0, 16384, 1, 16383, 4096, 12288,
                                        16384, 0,    16384, 0, 16384, 0, 0, 16384};
  alignas(32) std::int16_t out[16] = {};
  v3::ResizeLinearRowH1(src8, 9, cols.data(), pairs, out);
  for (int j = 0; j < 9; ++j) {
    const int expected = (src8[cols[j]] * pairs[2 * j] + src8[cols[j] + 1] * pairs[2 * j + 1] + 128) >> 8;
    EXPECT_EQ(out[j], expected) << j;
  }
  EXPECT_EQ(out[0], (255 * 8192 + 128) >> 8);
  EXPECT_EQ(out[1], 100 * 64);

  for (int count : {1, 2, 3, 5, 7, 9, 17}) {
    std::vector<std::int16_t> up(count), lo(count);
    for (int i = 0; i < count; ++i) {
      up[i] = static_cast<std::int16_t>(64 * ((i * 53) % 256));
      lo[i] = static_cast<std::int16_t>(64 * ((i * 91 + 7) % 256) + i % 64);
    }
    for (int wy : {0, 1, 8174, 16384}) {
      std::vector<std::uint8_t> d(count);
      v3::ResizeLinearBlendV(d.data(), count, wy, up.data(), lo.data());
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(d[i], (up[i] * (16384 - wy) + lo[i] * wy + 0x80000) >> 20) << count;
      }
    }
  }
}

TEST(Variant3Linear, SixteenBitSamplesKeepTheirFullScale) {
  for (int count : {1, 7, 8, 13}) {
    std::vector<std::uint16_t> up(count, 65535), lo(count), d(count);
    for (int i = 0; i < count; ++i) lo[i] = static_cast<std::uint16_t>(32768 + 2311 * i);
    for (int wy : {0, 5000, 16384}) {
      v3::ResizeLinearBlendV_16u(d.data(), count, wy, up.data(), lo.data());
      for (int i = 0; i < count; ++i) {
        const std::uint32_t s = 65535u * (16384 - wy) + std::uint32_t(lo[i]) * wy + 8192;
        ASSERT_EQ(d[i], s >> 14) << count << " " << wy;
      }
    }
  }
  // Three channels in four-sample pixels keep the fourth sample.
  const std::uint16_t up[6] = {65535, 65535, 65535, 0, 0, 0}, lo[6] = {65535, 0, 1, 2, 3, 4};
  std::uint16_t d[8] = {9, 9, 9, 77, 9, 9, 9, 78};
  v3::ResizeLinearBlendV3in4_16u(d, 2, 16384, up, lo);
  EXPECT_EQ(std::vector<std::uint16_t>(d, d + 8),
            (std::vector<std::uint16_t>{65535, 0, 1, 77, 2, 3, 4, 78}));
}

// Values of the cubic in exact arithmetic for the saturation examples.
TEST(Variant3Cubic, QuadsRoundWhileTheScalarTailTruncates) {
  Row q0(8, 99), q1(8, 100), q2(8, 101), q3(8, 102);
  std::uint8_t d[5];
  v3::ResizeCubicBlendV(d, 5, 0.5f, q0.p, q1.p, q2.p, q3.p);
  EXPECT_EQ(std::vector<std::uint8_t>(d, d + 5), (std::vector<std::uint8_t>{101, 101, 101, 101, 100}));

  struct Case {
    float x[4];
    std::uint8_t quad, tail;
    float exact;
  };
  const Case cases[] = {{{0, 255, 255, 0}, 255, 255, 286.875f}, {{255, 0, 0, 255}, 0, 0, -31.875f}};
  for (const Case& c : cases) {
    Row a(8, c.x[0]), b(8, c.x[1]), e(8, c.x[2]), f(8, c.x[3]);
    std::uint8_t out[5];
    v3::ResizeCubicBlendV(out, 4, 0.5f, a.p, b.p, e.p, f.p);
    EXPECT_EQ(out[0], c.quad);
    v3::ResizeCubicBlendV(out, 1, 0.5f, a.p, b.p, e.p, f.p);
    EXPECT_EQ(out[0], c.tail);
    float fl[5];
    v3::ResizeCubicBlendV_32f(fl, 5, 0.5f, a.p, b.p, e.p, f.p);
    for (float v : fl) EXPECT_EQ(v, c.exact);
  }
}

TEST(Variant3Cubic, ReproducesTheTapsAtTheirPositions) {
  const float x[4] = {13.0f, 200.0f, 77.0f, 41.0f};
  Row a(4, x[0]), b(4, x[1]), c(4, x[2]), e(4, x[3]);
  for (int k = 0; k < 3; ++k) {
    const float t = static_cast<float>(k) - 1.0f;  // -1, 0, 1
    float quad[4], scalar[1];
    v3::ResizeCubicBlendV_32f(quad, 4, t, a.p, b.p, c.p, e.p);
    v3::ResizeCubicBlendV_32f(scalar, 1, t, a.p, b.p, c.p, e.p);
    EXPECT_EQ(scalar[0], x[k]) << t;
    if (t <= 0.0f) {
      EXPECT_EQ(quad[0], x[k]) << t;
    }
    EXPECT_NEAR(quad[0], x[k], 1e-4) << t;
  }
  float scalar[1], quad[4];
  v3::ResizeCubicBlendV_32f(scalar, 1, 2.0f, a.p, b.p, c.p, e.p);
  v3::ResizeCubicBlendV_32f(quad, 4, 2.0f, a.p, b.p, c.p, e.p);
  EXPECT_EQ(scalar[0], x[3]);
  EXPECT_NEAR(quad[0], x[3], 1e-4);
}

TEST(Variant3Cubic, ThreeInFourKeepsTheFourthSampleAndStrideThreeReadsNoFurther) {
  // Source of exactly four pixels (12 samples); the tap at +6 is read as
  // three samples, so the address sanitizer sees no read past the vector.
  std::vector<std::uint8_t> src = {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33};
  const std::int32_t cols[1] = {3};
  alignas(32) float t[4] = {2.0f};
  Row out(16);
  v3::ResizeCubicRowH3(src.data(), 1, 3, cols, t, out.p);
  EXPECT_NEAR(out.p[0], 13.0f, 1e-4);
  EXPECT_NEAR(out.p[2], 33.0f, 1e-4);

  for (int width : {1, 2, 3, 4, 5}) {
    Row q(3 * width + 12, 50.0f);
    std::vector<std::uint8_t> d(4 * width, 7);
    v3::ResizeCubicBlendV3in4(d.data(), width, 0.25f, q.p, q.p, q.p, q.p);
    for (int j = 0; j < width; ++j) {
      EXPECT_EQ(d[4 * j + 3], 7) << width;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(d[4 * j + c], 50) << width;
    }
  }
}

// A column table of six weights per column with weight k at tap `k`.
TEST(Variant3LanczosFilters, EdgePhasesReplaceTapsByTheEdgeColumns) {
  const float w[6] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
  // Samples x0..x9 of value 1..10, with two more pixels to the left (-2, -1
  // hold 0.25 and 0.5).
  const float row[12] = {0.25f, 0.5f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const float* x = row + 2;
  auto value = [&](const int* taps) {
    float s = x[taps[0]] * w[0];
    for (int k = 1; k < 6; ++k) s = s + x[taps[k]] * w[k];
    return s;
  };
  struct Case {
    int margin, width, pixel;
    int taps[6];
  };
  const Case cases[] = {
      {0, 10, 0, {0, 0, 0, 1, 2, 3}},  {0, 10, 1, {0, 0, 1, 2, 3, 4}},
      {1, 10, 0, {-1, -1, 0, 1, 2, 3}}, {1, 10, 1, {-1, 0, 1, 2, 3, 4}},
      {2, 10, 0, {-2, -1, 0, 1, 2, 3}}, {100, 10, 0, {-2, -1, 0, 1, 2, 3}},
      {0, 10, 7, {5, 6, 7, 8, 9, 9}},  {0, 10, 8, {6, 7, 8, 9, 9, 9}},
      {0, 10, 9, {7, 8, 9, 9, 9, 9}},  {0, 6, 3, {1, 2, 3, 4, 5, 5}},
  };
  for (const Case& c : cases) {
    const std::int32_t cols[1] = {c.pixel};
    float out[1];
    v3::ResizeLanczosRowH1_32f(x, cols, w, out, 1, c.margin, c.width);
    EXPECT_EQ(out[0], value(c.taps)) << c.margin << " " << c.pixel;
  }
  // Available width 6: one column in each phase, in order.
  std::vector<std::int32_t> cols = {0, 1, 2, 3, 4, 5};
  std::vector<float> weights;
  for (int j = 0; j < 6; ++j) weights.insert(weights.end(), w, w + 6);
  float out[6];
  v3::ResizeLanczosRowH1_32f(x, cols.data(), weights.data(), out, 6, 0, 6);
  const int expected[6][6] = {{0, 0, 0, 1, 2, 3}, {0, 0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5},
                              {1, 2, 3, 4, 5, 5}, {2, 3, 4, 5, 5, 5}, {3, 4, 5, 5, 5, 5}};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(out[j], value(expected[j])) << j;
}

TEST(Variant3LanczosFilters, IntegerCombinationTruncatesAfterATinyBias) {
  struct Case {
    float sum;
    std::uint8_t out8;
    std::uint16_t out16;
  };
  const Case cases[] = {{-3.2f, 0, 0},       {0.7f, 0, 0},         {254.99f, 254, 254},
                        {255.0f, 255, 255},  {300.0f, 255, 300},   {65535.9f, 255, 65535},
                        {70000.0f, 255, 65535}};
  const float u[6] = {0, 0, 1.0f, 0, 0, 0};
  for (const Case& c : cases) {
    Row r(16, c.sum);
    std::uint8_t d8[13];
    std::uint16_t d16[13];
    v3::ResizeLanczosBlendV(d8, 13, u, r.p, r.p, r.p, r.p, r.p, r.p);
    v3::ResizeLanczosBlendV_16u(d16, 13, u, r.p, r.p, r.p, r.p, r.p, r.p);
    EXPECT_EQ(d8[12], c.out8) << c.sum;
    EXPECT_EQ(d16[0], c.out16) << c.sum;
  }
  // A double sum just below 255 within the bias gives 255.
  const double near255 = 255.0 - 5e-8;
  const float a = static_cast<float>(near255 / 2), b = static_cast<float>(near255 - double(a));
  Row ra(4, a), rb(4, b);
  const float half[6] = {1, 1, 0, 0, 0, 0};
  std::uint8_t d[1];
  v3::ResizeLanczosBlendV(d, 1, half, ra.p, rb.p, ra.p, ra.p, ra.p, ra.p);
  if (double(a) + double(b) < 255.0) {
    EXPECT_EQ(d[0], 255);
  }
  // Rows of 100 with weights 0.1, 0.2, 0.7 sum below 100 in double.
  Row hundred(4, 100.0f);
  const float u2[6] = {0, 0, 0.1f, 0.2f, 0.7f, 0};
  v3::ResizeLanczosBlendV(d, 1, u2, hundred.p, hundred.p, hundred.p, hundred.p, hundred.p,
                          hundred.p);
  EXPECT_EQ(d[0], 99);
}

TEST(Variant3LanczosFilters, FloatVectorPathEqualsTheSingleValues) {
  const int count = 37;
  std::vector<Row*> rows;
  for (int k = 0; k < 6; ++k) {
    rows.push_back(new Row(count + 4));
    for (int i = 0; i < count; ++i) rows[k]->p[i] = std::sin(0.37f * i + k) * 1000.0f;
  }
  const float u[6] = {-0.01f, 0.07f, 0.53f, 0.48f, -0.09f, 0.02f};
  Row vec(count + 8);
  std::vector<float> one(count);
  v3::ResizeLanczosBlendV_32f(vec.p + 1, count, u, rows[0]->p, rows[1]->p, rows[2]->p,
                              rows[3]->p, rows[4]->p, rows[5]->p);
  for (int i = 0; i < count; ++i) {
    v3::ResizeLanczosBlendV_32f(&one[i], 1, u, rows[0]->p + i, rows[1]->p + i, rows[2]->p + i,
                                rows[3]->p + i, rows[4]->p + i, rows[5]->p + i);
    ASSERT_EQ(vec.p[1 + i], one[i]) << i;
  }
  for (Row* r : rows) delete r;
}

// Runs a one-channel float Lanczos kernel over rows that each hold their
// image row number, with one-hot row and column weights, and returns the
// source row that each tap of each destination row combined.
std::vector<std::vector<int>> Windows(int T, int H, const std::vector<int>& centres, int method) {
  const int width = 8, S = 8;
  std::vector<float> image((T + H) * S);
  for (int r = 0; r < T + H; ++r) {
    for (int x = 0; x < S; ++x) image[r * S + x] = static_cast<float>(r - T);
  }
  std::vector<std::int32_t> rowIndex, cols;
  for (int c : centres) rowIndex.push_back(c * S);
  for (int x = 0; x < width; ++x) cols.push_back(x);
  std::vector<float> colW;
  for (int x = 0; x < width; ++x) colW.insert(colW.end(), {0, 0, 1, 0, 0, 0});
  std::vector<std::vector<int>> windows(centres.size());
  for (int tap = 0; tap < 6; ++tap) {
    std::vector<float> rowW;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      for (int k = 0; k < 6; ++k) rowW.push_back(k == tap ? 1.0f : 0.0f);
    }
    Row b1(width + 4), b2(width + 4), b3(width + 4), b4(width + 4), b5(width + 4), b6(width + 4);
    std::vector<float> dst(centres.size() * width);
    v3::ResizeLanczosRowsC1_32f(image.data() + T * S, dst.data(), S, width, width,
                                static_cast<int>(centres.size()), rowIndex.data(), cols.data(),
                                rowW.data(), colW.data(), b1.p, b2.p, b3.p, b4.p, b5.p, b6.p, 0, T,
                                width, H, method, 0, 0);
    for (std::size_t i = 0; i < centres.size(); ++i) {
      windows[i].push_back(static_cast<int>(dst[i * width + 3]));
    }
  }
  return windows;
}

TEST(Variant3LanczosKernel, RingRefillsTheBuffersInTheirFixedOrder) {
  // Method B over the worked sequence (H = 20, T = 1): after each prefix of
  // destination rows, the row that each of the six buffers last received.
  const int S = 8, T = 1, H = 20;
  std::vector<float> image((T + H) * S);
  for (int r = 0; r < T + H; ++r) {
    for (int x = 0; x < S; ++x) image[r * S + x] = static_cast<float>(r - T);
  }
  const std::vector<int> centres = {0, 0, 1, 3, 6, 10, 17, 18, 19};
  const std::vector<std::vector<int>> expected = {
      {3, -1, -1, 0, 1, 2},    {3, -1, -1, 0, 1, 2},    {3, 4, -1, 0, 1, 2},
      {3, 4, 6, 5, 1, 2},      {7, 4, 6, 5, 9, 8},      {10, 13, 11, 12, 9, 8},
      {18, 15, 17, 16, 19, 19}, {18, 19, 17, 16, 19, 19}, {18, 19, 17, 19, 19, 19}};
  const std::int32_t column = 0;
  const float columnWeights[6] = {0, 0, 1, 0, 0, 0};
  for (std::size_t h = 1; h <= centres.size(); ++h) {
    std::vector<std::int32_t> rowIndex;
    std::vector<float> rowWeights;
    for (std::size_t i = 0; i < h; ++i) {
      rowIndex.push_back(centres[i] * S);
      rowWeights.insert(rowWeights.end(), {0, 0, 1, 0, 0, 0});
    }
    Row b[6] = {Row(4, -99), Row(4, -99), Row(4, -99), Row(4, -99), Row(4, -99), Row(4, -99)};
    std::vector<float> dst(h);
    v3::ResizeLanczosRowsC1_32f(image.data() + T * S + 2, dst.data(), S, 1, 1, static_cast<int>(h),
                                rowIndex.data(), &column, rowWeights.data(), columnWeights,
                                b[0].p, b[1].p, b[2].p, b[3].p, b[4].p, b[5].p, 2, T, S - 2, H, 0,
                                0, 0);
    std::vector<int> got;
    for (const Row& r : b) got.push_back(static_cast<int>(r.p[0]));
    EXPECT_EQ(got, expected[h - 1]) << h << " rows";
  }
}

TEST(Variant3LanczosKernel, WindowsRepeatOnlyTheImageEdgeRows) {
  using W = std::vector<std::vector<int>>;
  // Method B, the worked sequence with H = 20, T = 1.
  EXPECT_EQ(Windows(1, 20, {0, 0, 1, 3, 6, 10, 17, 18, 19}, 0),
            (W{{-1, -1, 0, 1, 2, 3},
               {-1, -1, 0, 1, 2, 3},
               {-1, 0, 1, 2, 3, 4},
               {1, 2, 3, 4, 5, 6},
               {4, 5, 6, 7, 8, 9},
               {8, 9, 10, 11, 12, 13},
               {15, 16, 17, 18, 19, 19},
               {16, 17, 18, 19, 19, 19},
               {17, 18, 19, 19, 19, 19}}));
  // Methods A and B agree with H = 4, T = 0.
  const W bottom = {{0, 0, 0, 1, 2, 3}, {0, 0, 1, 2, 3, 3}, {0, 1, 2, 3, 3, 3}, {1, 2, 3, 3, 3, 3}};
  EXPECT_EQ(Windows(0, 4, {0, 1, 2, 3}, 1), bottom);
  EXPECT_EQ(Windows(0, 4, {0, 1, 2, 3}, 0), bottom);
  EXPECT_EQ(Windows(0, 1, {0, 0}, 1), (W{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(Windows(3, 1, {0}, 0), (W{{-2, -1, 0, 0, 0, 0}}));
  EXPECT_EQ(Windows(100, 2, {0, 1}, 1), (W{{-2, -1, 0, 1, 1, 1}, {-1, 0, 1, 1, 1, 1}}));
  EXPECT_EQ(Windows(0, 2, {0, 1}, 0), (W{{0, 0, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 1}}));
  // Method A over an enlargement.
  EXPECT_EQ(Windows(1, 20, {0, 0, 1, 1, 2}, 1),
            (W{{-1, -1, 0, 1, 2, 3},
               {-1, -1, 0, 1, 2, 3},
               {-1, 0, 1, 2, 3, 4},
               {-1, 0, 1, 2, 3, 4},
               {0, 1, 2, 3, 4, 5}}));
}

}  // namespace
