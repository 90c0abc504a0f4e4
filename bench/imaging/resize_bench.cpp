// Resize throughput at the sizes the live view uses, in destination pixels
// per second. Cases marked "plain" run the same resize with the vector paths
// off, so the vector/plain ratio comes from one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "imaging/resize.h"
#include "imaging/resize_core.h"

namespace {

using imaging::ImageRect;
using imaging::ImageSize;

void Resize(benchmark::State& state, int sw, int sh, int dw, int dh, int interpolation,
            bool vector) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(sw) * sh * 3);
  std::uint32_t x = 12345;
  for (auto& v : src) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::uint8_t>(x >> 24);
  }
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(dw) * dh * 3);
  const double xf = static_cast<double>(dw) / sw;
  const double yf = static_cast<double>(dh) / sh;
  const bool previous = imaging::SetVectorPaths(vector);
  for (auto _ : state) {
    const int status =
        imaging::ResizeImage_8u_C3R(src.data(), ImageSize{sw, sh}, 3 * sw, ImageRect{0, 0, sw, sh},
                                    dst.data(), 3 * dw, ImageSize{dw, dh}, xf, yf, interpolation);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(dst.data());
  }
  imaging::SetVectorPaths(previous);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dw) * dh);
}

using imaging::InterpolationCubic;
using imaging::InterpolationLanczos;
using imaging::InterpolationLinear;
using imaging::InterpolationNearest;
using imaging::InterpolationSuperSample;

#define CASE(name, sw, sh, dw, dh, mode)                       \
  BENCHMARK_CAPTURE(Resize, name, sw, sh, dw, dh, mode, true); \
  BENCHMARK_CAPTURE(Resize, name##_plain, sw, sh, dw, dh, mode, false)

CASE(linear_640x240_to_640x480, 640, 240, 640, 480, InterpolationLinear);
CASE(linear_704x240_to_704x480, 704, 240, 704, 480, InterpolationLinear);
CASE(nearest_704x480_to_1920x1080, 704, 480, 1920, 1080, InterpolationNearest);
CASE(linear_704x480_to_1920x1080, 704, 480, 1920, 1080, InterpolationLinear);
CASE(nearest_720x576_to_1920x1080, 720, 576, 1920, 1080, InterpolationNearest);
CASE(linear_720x576_to_1920x1080, 720, 576, 1920, 1080, InterpolationLinear);
BENCHMARK_CAPTURE(Resize, supersample_1408x960_to_704x480, 1408, 960, 704, 480,
                  InterpolationSuperSample, true);
BENCHMARK_CAPTURE(Resize, cubic_704x480_to_1280x960, 704, 480, 1280, 960, InterpolationCubic, true);
BENCHMARK_CAPTURE(Resize, lanczos_704x480_to_1280x960, 704, 480, 1280, 960, InterpolationLanczos,
                  true);

}  // namespace
