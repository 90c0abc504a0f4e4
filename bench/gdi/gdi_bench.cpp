// The live picture's drawing path: a 24-bit bottom-up frame goes into a
// memory bitmap by StretchDIBits and onto the window by a 1:1 StretchBlt.
// Compared with a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "w32/gdi.h"
#include "w32/surface.h"

namespace {

using namespace w32;  // NOLINT

struct Frame {
  int w, h;
  std::vector<std::uint8_t> bits;
  BITMAPINFO bmi{};
  Frame(int width, int height)
      : w(width), h(height), bits(static_cast<size_t>(DibRowBytes(width, 24) * height)) {
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 31);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;  // bottom-up
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
  }
};

void BM_FrameToWindow(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame f(w, h);
  auto window = std::make_shared<gdi::Surface>(w + 40, h + 80, 0);
  HDC win = gdi::CreateSurfaceDC(window, RECT{0, 0, w + 40, h + 80});
  HDC mem = CreateCompatibleDC(win);
  HBITMAP bmp = CreateCompatibleBitmap(win, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  SetStretchBltMode(win, BLACKONWHITE);
  for (auto _ : state) {
    StretchDIBits(mem, 0, 0, w, h, 0, 0, w, h, f.bits.data(), &f.bmi, DIB_RGB_COLORS, SRCCOPY);
    StretchBlt(win, 20, 40, w, h, mem, 0, 0, w, h, SRCCOPY);
  }
  benchmark::DoNotOptimize(window->Pixel(20, 40));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Bytes read from the frame plus bytes written twice (memory bitmap, window).
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          (static_cast<int64_t>(f.bits.size()) + 2LL * 4 * w * h));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  DeleteDC(win);
}
BENCHMARK(BM_FrameToWindow)->Args({720, 576})->Args({1920, 1080});

// The same bytes moved by memcpy: the frame once and the 32-bit image twice.
void BM_MemcpySameBytes(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Frame f(w, h);
  std::vector<std::uint8_t> a(f.bits.size()), b(static_cast<size_t>(4 * w * h)), c(b.size());
  for (auto _ : state) {
    std::memcpy(a.data(), f.bits.data(), f.bits.size());
    std::memcpy(c.data(), b.data(), b.size());
    std::memcpy(b.data(), c.data(), b.size());
    benchmark::ClobberMemory();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          (static_cast<int64_t>(f.bits.size()) + 2LL * 4 * w * h));
}
BENCHMARK(BM_MemcpySameBytes)->Args({720, 576})->Args({1920, 1080});

}  // namespace
