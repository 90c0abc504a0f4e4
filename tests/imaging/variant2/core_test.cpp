// The processor index 2 resize: work blocks, argument checks, set-up, the
// Lanczos tap weights, dispatch, and agreement with the index 1 variant on
// the system's own paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "../image_util.h"
#include "imaging/resize.h"
#include "variant2/resize_variant2.h"
#include "variant2/work_buffer.h"
#include "variant3/lanczos_window_table.h"

namespace {

using imaging::ImageRect;
using imaging::ImageSize;
using imaging::test::Image;
using imaging::test::Pattern8uC3;

TEST(Variant2WorkBuffer, CountsAlignmentAndStoredAddress) {
  EXPECT_EQ(ResizeVariant2::AlignedAlloc32<float>(0), nullptr);
  EXPECT_EQ(ResizeVariant2::AlignedAlloc32<std::int32_t>(-5), nullptr);
  ResizeVariant2::AlignedFree32(nullptr);
  for (int n : {1, 3, 17, 1000}) {
    auto* b = ResizeVariant2::AlignedAlloc32<std::uint8_t>(n);
    auto* s = ResizeVariant2::AlignedAlloc32<std::int16_t>(n);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s) % 32, 0u);
    void* heap;
    std::memcpy(&heap, b - sizeof(void*), sizeof(void*));
    const auto gap = reinterpret_cast<std::uintptr_t>(b) - reinterpret_cast<std::uintptr_t>(heap);
    EXPECT_GE(gap, sizeof(void*));
    EXPECT_LT(gap, 32 + sizeof(void*));
    std::memset(b, 0xAB, n);  // the whole block is usable
    ResizeVariant2::AlignedFree32(b);
    ResizeVariant2::AlignedFree32(s);
  }
  EXPECT_EQ(ResizeVariant2::LiveBlockCount(), 0);
}

std::int32_t Core(const void* src, int sw, int sh, int sstep, ImageRect r, void* dst, int dstep,
                  int dw, int dh, double fx, double fy, int interp, int dataType = 0) {
  return ResizeVariant2::ResizeCore(src, sw, sh, sstep, r.x, r.y, r.width, r.height, dst, dstep, dw,
                                    dh, fx, fy, 0.0, 0.0, 3, 3, dataType, 0, interp, 1);
}

TEST(Variant2Core, StatusesInCheckOrder) {
  std::vector<std::uint8_t> s(300, 7), d(300, 9);
  const ImageRect ok{0, 0, 10, 10};
  struct Case {
    const void* src;
    int sw, sh, sstep;
    ImageRect roi;
    int dstep, dw, dh;
    double fx, fy;
    int interp;
    std::int32_t status;
  } cases[] = {
      {nullptr, -1, -1, -1, ok, -1, -1, -1, 0, 0, 3, -8},  // null before everything
      {s.data(), 0, 10, 30, ok, 30, 5, 5, 1, 1, 2, -6},
      {s.data(), 10, 10, 0, ok, 30, 5, 5, 1, 1, 2, -14},
      {s.data(), 10, 10, 30, {-1, 0, 5, 5}, 30, 5, 5, 1, 1, 2, -6},
      {s.data(), 10, 10, 30, {10, 0, 5, 5}, 30, 0, 0, 1, 1, 2, 29},  // before the destination
      {s.data(), 10, 10, 30, ok, 30, 0, 5, 1, 1, 2, -6},
      {s.data(), 10, 10, 30, ok, 30, 5, 5, 0.0, 1, 2, -23},
      {s.data(), 10, 10, 30, ok, 30, 5, 5, NAN, 1, 2, -23},
      {s.data(), 10, 10, 30, ok, 30, 5, 5, 1, 1, 3, -22},
      {s.data(), 10, 10, 30, ok, 30, 5, 5, 2.0, 0.5, 8, -22},  // supersampling needs <= 1
  };
  for (const Case& c : cases) {
    const ImageSize ss{c.sw, c.sh}, ds{c.dw, c.dh};
    EXPECT_EQ(
        ResizeVariant2::ResizeImage_8u_C3R(static_cast<const std::uint8_t*>(c.src), ss, c.sstep,
                                           c.roi, d.data(), c.dstep, ds, c.fx, c.fy, c.interp),
        c.status);
  }
  EXPECT_EQ(d, std::vector<std::uint8_t>(300, 9));
}

TEST(Variant2Core, EveryAllocationFailingInTurnReleasesAll) {
  const Image<> src = Pattern8uC3(20, 20);
  std::vector<std::uint8_t> dst(40 * 40 * 3);
  for (int interp : {1, 2, 4, 16}) {
    int failures = 0;
    for (int k = 1; k < 20; ++k) {
      ResizeVariant2::FailAllocationAfter(k);
      const std::int32_t st = Core(src.data.data(), 20, 20, 60, {0, 0, 20, 20}, dst.data(), 120, 40,
                                   40, 2.0, 2.0, interp);
      ResizeVariant2::FailAllocationAfter(0);
      EXPECT_EQ(ResizeVariant2::LiveBlockCount(), 0);
      if (st == 0) break;
      EXPECT_EQ(st, -9);
      ++failures;
    }
    // Two index tables, plus coefficient tables, row buffers and weights.
    EXPECT_EQ(failures, interp == 1 ? 2 : interp == 2 ? 6 : interp == 4 ? 8 : 12) << interp;
  }
}

// Variant 3's way of forming the same weights: the distance clamped to 3
// and looked up (entries 300 and 301 are 0).
void ReferenceTapWeights(float t, float* w) {
  const float u = -t - 2.0f;
  for (int k = 0; k < 6; ++k) {
    const float x = u + static_cast<float>(k);
    const float a = std::fabs(x) < 3.0f ? std::fabs(x) : 3.0f;
    const float q = a * 100.0f;
    const int j = static_cast<int>(q);
    const float f = q - static_cast<float>(j);
    const float d = LanczosWindowTable[j + 1] - LanczosWindowTable[j];
    const float df = d * f;
    w[k] = df + LanczosWindowTable[j];
  }
}

TEST(Variant2Core, LanczosTapWeightsMatchTheTableLookup) {
  std::vector<float> fr;
  for (int i = -1000; i <= 2000; ++i) fr.push_back(static_cast<float>(i) / 1000.0f);
  fr.push_back(1.0f);   // a tap exactly at distance 3
  fr.push_back(-1.0f);  // and at -3
  fr.push_back(std::nextafter(1.0f, 0.0f));
  // Output only 4-byte aligned.
  std::vector<float> out(6 * fr.size() + 1);
  ResizeVariant2::LanczosTapWeights(fr.data(), static_cast<int>(fr.size()), out.data() + 1,
                                    nullptr);
  for (std::size_t i = 0; i < fr.size(); ++i) {
    float ref[6];
    ReferenceTapWeights(fr[i], ref);
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(std::memcmp(&ref[k], &out[1 + 6 * i + k], 4), 0) << fr[i] << " tap " << k;
    }
  }
  float w[6];
  const float zero = 0.0f, half = 0.5f;
  ResizeVariant2::LanczosTapWeights(&zero, 1, w, nullptr);
  EXPECT_EQ(std::vector<float>(w, w + 6), (std::vector<float>{0, 0, 1, 0, 0, 0}));
  ResizeVariant2::LanczosTapWeights(&half, 1, w, nullptr);
  EXPECT_EQ(w[0], w[5]);
  EXPECT_EQ(w[1], w[4]);
  EXPECT_EQ(w[2], w[3]);
  ResizeVariant2::LanczosTapWeights(&half, 0, nullptr, nullptr);  // writes nothing
  // A NaN fraction (a NaN shift) weighs nothing instead of indexing the table.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ResizeVariant2::LanczosTapWeights(&nan, 1, w, nullptr);
  EXPECT_EQ(std::vector<float>(w, w + 6), std::vector<float>(6, 0.0f));
}

// The system's own paths (8-bit packed three channels, nearest and linear)
// give the same bytes as the index 1 variant, through the dispatcher.
TEST(Variant2Entry, AgreesWithVariant1OnNearestAndLinear) {
  struct Case {
    int sw, sh;
    ImageRect roi;
    int dw, dh;
    double fx, fy;
  } cases[] = {
      {640, 240, {0, 0, 640, 240}, 640, 480, 1.0, 2.0},  // line doubling
      {37, 23, {0, 0, 37, 23}, 80, 60, 2.1, 2.6},
      {50, 40, {5, 7, 30, 20}, 13, 9, 0.45, 0.5},
      {50, 40, {45, 35, 30, 20}, 64, 64, 3.0, 3.0},  // region clipped at the far edges
      {30, 30, {29, 0, 1, 30}, 4, 30, 2.0, 1.0},     // one column at the image's last
      {3, 1, {0, 0, 3, 1}, 9, 5, 3.0, 5.0},          // one row: nearest
  };
  const std::int32_t saved = imaging::ProcessorTypeIndex.load();
  for (const Case& c : cases) {
    for (int interp : {1, 2}) {
      const Image<> src = Pattern8uC3(c.sw, c.sh, 7);
      Image<> a(c.dw, c.dh, 3 * c.dw, 0x5A), b(c.dw, c.dh, 3 * c.dw, 0x5A);
      imaging::ProcessorTypeIndex = 2;
      const std::int32_t sa = imaging::ResizeImage_8u_C3R(
          src.data.data(), {c.sw, c.sh}, src.stepBytes(), c.roi, a.data.data(), a.stepBytes(),
          {c.dw, c.dh}, c.fx, c.fy, interp);
      const std::int32_t sb =
          imaging::ResizeVariant1(src.data.data(), {c.sw, c.sh}, src.stepBytes(), c.roi,
                                  b.data.data(), b.stepBytes(), {c.dw, c.dh}, c.fx, c.fy, interp);
      EXPECT_EQ(sa, 0);
      EXPECT_EQ(sa, sb);
      EXPECT_EQ(a.data, b.data) << c.sw << "x" << c.sh << " interp " << interp;
    }
  }
  imaging::ProcessorTypeIndex = saved;
}

TEST(Variant2Entry, LineDoublingKeepsTheFirstAndLastRows) {
  const Image<> src = Pattern8uC3(64, 24, 3);
  Image<> dst(64, 48, 192);
  ASSERT_EQ(ResizeVariant2::ResizeImage_8u_C3R(src.data.data(), {64, 24}, 192, {0, 0, 64, 24},
                                               dst.data.data(), 192, {64, 48}, 1.0, 2.0, 2),
            0);
  EXPECT_EQ(std::memcmp(dst.row(0), src.row(0), 192), 0);
  EXPECT_EQ(std::memcmp(dst.row(47), src.row(23), 192), 0);
}

TEST(Variant2Core, NearestOfARegionBelowOnePixelStaysInTheRegion) {
  // 1 x 1 region at 0.1: the destination is one pixel, sampled from the
  // region's own pixel rather than five pixels beyond it.
  Image<> src(10, 10, 30, 1);
  src.row(0)[0] = 200;
  std::uint8_t out[3] = {};
  ASSERT_EQ(ResizeVariant2::ResizeImage_8u_C3R(src.data.data(), {10, 10}, 30, {0, 0, 1, 1}, out, 3,
                                               {5, 5}, 0.1, 0.1, 1),
            0);
  EXPECT_EQ(out[0], 200);
}

TEST(Variant2Core, PlanarAndDowngrades) {
  // Planar with one channel runs four planes; a 5 x 100 Lanczos source is
  // served by cubic, a 3 x 100 one by linear (same results as asking so).
  std::vector<std::uint16_t> planes[4], outs[4];
  const void* sp[4];
  void* dp[4];
  for (int p = 0; p < 4; ++p) {
    planes[p].assign(16, static_cast<std::uint16_t>(1000 * (p + 1)));
    outs[p].assign(64, 0);
    sp[p] = planes[p].data();
    dp[p] = outs[p].data();
  }
  ASSERT_EQ(ResizeVariant2::ResizeCore(sp, 4, 4, 8, 0, 0, 4, 4, dp, 16, 8, 8, 2.0, 2.0, 0, 0, 0, 1,
                                       1, 1, 2, 1),
            0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(outs[p], std::vector<std::uint16_t>(64, 1000 * (p + 1)));

  for (int w : {5, 3}) {
    const Image<> src = Pattern8uC3(w, 100, 5);
    Image<> a(2 * w, 50, 6 * w), b(2 * w, 50, 6 * w);
    const ImageRect r{0, 0, w, 100};
    ASSERT_EQ(
        Core(src.data.data(), w, 100, 3 * w, r, a.data.data(), 6 * w, 2 * w, 50, 2.0, 0.5, 16), 0);
    ASSERT_EQ(Core(src.data.data(), w, 100, 3 * w, r, b.data.data(), 6 * w, 2 * w, 50, 2.0, 0.5,
                   w == 5 ? 4 : 2),
              0);
    EXPECT_EQ(a.data, b.data) << w;
  }
}

}  // namespace
