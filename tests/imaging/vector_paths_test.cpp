// The SSE2 forms of the 8-bit three-channel nearest and linear paths must
// give the bytes of the plain code on every size, region and factor.
#include <gtest/gtest.h>

#include "image_util.h"
#include "imaging/resize.h"
#include "imaging/resize_core.h"

namespace imaging {
namespace {

using test::Image;
using test::Pattern8uC3;

class VectorPathsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetVectorPaths(true); }
};

TEST_F(VectorPathsTest, SameBytesAsThePlainCode) {
  if (!SetVectorPaths(true)) GTEST_SKIP() << "no vector paths on this processor";
  struct Case {
    int w, h;
    ImageRect roi;
    double xf, yf;
  } cases[] = {
      {640, 24, {0, 0, 640, 24}, 1.0, 2.0},  // line doubling
      {37, 11, {0, 0, 37, 11}, 1.0, 2.0},
      {704, 16, {0, 0, 704, 16}, 1920.0 / 704, 1080.0 / 480},
      {720, 12, {0, 0, 720, 12}, 2.6666666, 1.875},
      {29, 13, {3, 2, 20, 9}, 1.37, 0.77},  // region inside the image
      {29, 13, {20, 5, 9, 8}, 3.1, 2.2},    // region on the far edges
      {9, 7, {0, 0, 9, 7}, 0.31, 0.5},
      {5, 5, {4, 4, 1, 1}, 7.0, 7.0},  // one source pixel
      {64, 3, {0, 0, 64, 3}, 0.999, 1.001},
      {2, 2, {0, 0, 2, 2}, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    for (int interpolation : {InterpolationNearest, InterpolationLinear}) {
      SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " roi " << c.roi.x << "," << c.roi.y
                                        << " " << c.xf << "x" << c.yf << " mode " << interpolation);
      const Image<> src = Pattern8uC3(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.h));
      const int n = static_cast<int>(c.roi.width * c.xf + 1e-7) + 2;
      const int m = static_cast<int>(c.roi.height * c.yf + 1e-7) + 2;
      Image<> plain(n, m, 3 * n + 5, 0x3C), vector(n, m, 3 * n + 5, 0x3C);
      SetVectorPaths(false);
      ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {c.w, c.h}, 3 * c.w, c.roi, plain.data.data(),
                                   plain.stepBytes(), {n, m}, c.xf, c.yf, interpolation),
                0);
      SetVectorPaths(true);
      ASSERT_EQ(ResizeImage_8u_C3R(src.data.data(), {c.w, c.h}, 3 * c.w, c.roi, vector.data.data(),
                                   vector.stepBytes(), {n, m}, c.xf, c.yf, interpolation),
                0);
      EXPECT_EQ(plain.data, vector.data);
    }
  }
}

}  // namespace
}  // namespace imaging
