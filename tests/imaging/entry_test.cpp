#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "image_util.h"
#include "imaging/resize.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

struct EntryCase {
  const char* what;
  bool nullSrc = false, nullDst = false;
  ImageSize srcSize{16, 12};
  int srcStep = 48;
  ImageRect roi{0, 0, 16, 12};
  int dstStep = 96;
  ImageSize dstSize{32, 24};
  double xf = 2.0, yf = 2.0;
  int interpolation = InterpolationLinear;
  int expected = ResizeStatusOk;
};

TEST(ResizeEntryTest, StatusesInCheckOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const EntryCase cases[] = {
      {"null source wins over a bad size",
       true,
       false,
       {0, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusNullPointer},
      {"null destination",
       false,
       true,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusNullPointer},
      {"source width 0 wins over a bad step",
       false,
       false,
       {0, 12},
       0,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusBadSize},
      {"source step 0",
       false,
       false,
       {16, 12},
       0,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusBadStep},
      {"negative destination step",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       -3,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusBadStep},
      {"negative region x wins over a bad factor",
       false,
       false,
       {16, 12},
       48,
       {-1, 0, 16, 12},
       96,
       {32, 24},
       0,
       2,
       2,
       ResizeStatusBadSize},
      {"region height 0",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 0},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusBadSize},
      {"region x at the source width",
       false,
       false,
       {16, 12},
       48,
       {16, 0, 4, 4},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusRoiOutside},
      {"region outside wins over destination width 0",
       false,
       false,
       {16, 12},
       48,
       {16, 0, 4, 4},
       96,
       {0, 24},
       2,
       2,
       2,
       ResizeStatusRoiOutside},
      {"region y beyond the source",
       false,
       false,
       {16, 12},
       48,
       {0, 20, 4, 4},
       96,
       {32, 24},
       2,
       2,
       2,
       ResizeStatusRoiOutside},
      {"destination height 0",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 0},
       2,
       2,
       2,
       ResizeStatusBadSize},
      {"factor 0 wins over a bad interpolation",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       0,
       2,
       3,
       ResizeStatusBadFactor},
      {"NaN factor",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       nan,
       2,
       ResizeStatusBadFactor},
      {"negative factor",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       -1,
       2,
       2,
       ResizeStatusBadFactor},
      {"interpolation 3",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       3,
       ResizeStatusBadInterpolation},
      {"supersampling enlarging",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       0.5,
       1.5,
       InterpolationSuperSample,
       ResizeStatusBadInterpolation},
      {"supersampling with factor 0",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       0.0,
       0.5,
       InterpolationSuperSample,
       ResizeStatusBadFactor},
      {"supersampling 0.5 x 1.0",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       0.5,
       1.0,
       InterpolationSuperSample,
       ResizeStatusOk},
      {"cubic 2 x 2",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       InterpolationCubic,
       ResizeStatusOk},
      {"Lanczos 2 x 2",
       false,
       false,
       {16, 12},
       48,
       {0, 0, 16, 12},
       96,
       {32, 24},
       2,
       2,
       InterpolationLanczos,
       ResizeStatusOk},
  };
  const Image<> src = Pattern8uC3(16, 12);
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    Image<> dst(32, 24, 96, 0x5A);
    const int status = ResizeImage_8u_C3R(c.nullSrc ? nullptr : src.data.data(), c.srcSize,
                                          c.srcStep, c.roi, c.nullDst ? nullptr : dst.data.data(),
                                          c.dstStep, c.dstSize, c.xf, c.yf, c.interpolation);
    EXPECT_EQ(status, c.expected);
    if (status != ResizeStatusOk) {
      for (std::uint8_t v : dst.data) ASSERT_EQ(v, 0x5A);  // nothing written
    }
  }
}

TEST(ResizeEntryTest, SupersamplingByOneCopiesTheRegion) {
  const Image<> src = Pattern8uC3(10, 8);
  Image<> dst(6, 5, 18);
  ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {10, 8}, 30, {2, 1, 6, 5}, dst.data.data(), 18,
                               {6, 5}, 1.0, 1.0, InterpolationSuperSample),
            ResizeStatusOk);
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(std::memcmp(dst.row(y), src.row(y + 1) + 6, 18), 0) << y;
  }
}

// Line doubling of a 640 x 240 frame: rows 0 and 479 are source rows 0 and
// 239, and each destination pixel blends the two source rows of its own
// column with the Q14 weight of its row.
TEST(ResizeEntryTest, LineDoublingMapsRowsAndKeepsColumns) {
  const int w = 640, h = 240;
  const Image<> src = Pattern8uC3(w, h, 7);
  Image<> dst(w, 2 * h, 3 * w, 0);
  ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {w, h}, 3 * w, {0, 0, w, h}, dst.data.data(), 3 * w,
                               {w, 2 * h}, 1.0, 2.0, InterpolationLinear),
            ResizeStatusOk);
  EXPECT_EQ(std::memcmp(dst.row(0), src.row(0), 3 * w), 0);
  EXPECT_EQ(std::memcmp(dst.row(2 * h - 1), src.row(h - 1), 3 * w), 0);
  const double step = (h - 1) / (2.0 * h - 1.0);
  double p = 0.0;
  for (int r = 0; r < 2 * h; ++r, p += step) {
    int i = static_cast<int>(p + 1e-7);
    int wq;
    if (i == h - 1) {
      i -= 1;
      wq = 16384;
    } else {
      wq = static_cast<int>((p - i) * 16384.0 + 1e-7);
    }
    for (int e = 0; e < 3 * w; ++e) {
      const int top = src.row(i)[e] << 6, bottom = src.row(i + 1)[e] << 6;
      const int expected = (top * (16384 - wq) + bottom * wq + 524288) >> 20;
      ASSERT_EQ(dst.row(r)[e], expected) << "row " << r << " element " << e;
    }
  }
}

TEST(ResizeEntryTest, IndexWithoutVariantIsReportedNotCalled) {
  const Image<> src = Pattern8uC3(8, 8);
  struct RestoreIndex {
    ~RestoreIndex() { ProcessorTypeIndex = 1; }
  } restore;
  for (int index : {0, -1, kResizeVariantCount}) {
    ProcessorTypeIndex = index;
    Image<> dst(8, 8, 24, 0x11);
    EXPECT_EQ(ResizeImage_8u_C3R(src.data.data(), {8, 8}, 24, {0, 0, 8, 8}, dst.data.data(), 24,
                                 {8, 8}, 1.0, 1.0, InterpolationNearest),
              ResizeStatusNoVariant)
        << index;
    for (std::uint8_t v : dst.data) ASSERT_EQ(v, 0x11);
  }
}

TEST(ResizeEntryTest, EntryIsRegisteredInTheDispatchList) {
  bool found = false;
  for (const ResizeDispatchRecord* r = ResizeDispatchList; r != nullptr; r = r->next) {
    if (std::string(r->name) == "ResizeImage_8u_C3R") {
      found = true;
      EXPECT_STREQ(r->domain, "i");
      EXPECT_EQ(r->table, ResizeVariantTable);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(ResizeVariantTable[0], nullptr);
  EXPECT_EQ(ResizeVariantTable[1], &ResizeVariant1);
  for (int index = 2; index < kResizeVariantCount; ++index)
    EXPECT_NE(ResizeVariantTable[index], nullptr);
  EXPECT_EQ(ProcessorTypeIndex.load(), 1);
}

}  // namespace
}  // namespace imaging
