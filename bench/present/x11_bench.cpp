// Presenting to an Xvfb server: a damaged 720x576 rectangle (a live picture)
// and a whole 1920x1080 surface, each frame on the server before the next,
// against a bare XShmPutImage loop of the same size in the same run; the
// window's surface in the presenter's shared memory (as the window system
// makes it) and, for comparison, on the heap (copied to a staging image).
// Counters: frames per second, the client's CPU per frame (every thread of
// this process) and the server's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>

#include "../../tests/platform/present/xvfb_server.h"
#include "bare_put.h"
#include "w32/present.h"
#include "w32/surface.h"
#include "w32/window.h"

namespace {

using namespace w32;  // NOLINT
using present::X11Presenter;

XvfbServer& Server() {
  static XvfbServer server({}, 1920, 1080);
  return server;
}

double ProcessCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// utime + stime of the server, in seconds.
double ServerCpuSeconds() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(Server().Pid()));
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  unsigned long utime = 0, stime = 0;
  // Fields 14 and 15; the command name (field 2) has no spaces here.
  const int n =
      std::fscanf(f, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
  std::fclose(f);
  return n == 2 ? static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK) : 0;
}

struct Meter {
  double cpu0 = ProcessCpuSeconds(), server0 = ServerCpuSeconds();
  void Report(benchmark::State& state) {
    const double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["client_cpu_us"] = (ProcessCpuSeconds() - cpu0) * 1e6 / n;
    state.counters["server_cpu_us"] = (ServerCpuSeconds() - server0) * 1e6 / n;
  }
};

void BM_BareShmPut(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!Server().Running()) return state.SkipWithError(Server().Error().c_str());
  BarePut bare(Server().Display(), 1920, 1080);
  if (!bare.Ok()) return state.SkipWithError("no MIT-SHM");
  Meter meter;
  for (auto _ : state) bare.Frame(w, h);
  meter.Report(state);
}

// A presenter with one top-level window as the window system describes it
// (the presenter is driven through its interface alone).
// Its surface lives where the window system would keep it: in the
// presenter's shared memory when it offers some (put with no copy), else on
// the heap (copied into a staging image).
struct Shown {
  std::unique_ptr<X11Presenter> presenter;
  std::shared_ptr<gdi::Surface> surface;
  user::TopLevelState top;

  bool Start(bool heapSurface) {
    if (!Server().Running()) return false;
    X11Presenter::Options options;
    options.display = Server().Display();
    presenter = X11Presenter::Connect(options);
    if (!presenter || !presenter->SharedMemory()) return false;
    surface = std::make_shared<gdi::Surface>(1920, 1080, 0x336699,
                                             heapSurface ? nullptr : presenter->SurfaceAllocator());
    top.hwnd = 0x7001;
    top.rect = RECT{0, 0, 1920, 1080};
    top.visible = true;
    top.style = WS_POPUP;
    top.surface = surface;
    presenter->WindowChanged(top);
    return presenter->Flush() && presenter->Flush();
  }
  // A new frame: the live picture writes pixels, then reports the damage.
  void Draw(int w, int h, std::uint32_t value) {
    {
      std::lock_guard lock(surface->mutex());
      surface->SetPixel(0, 0, value);
    }
    presenter->SurfaceDamaged(top.hwnd, RECT{0, 0, w, h});
  }
};

// Latency: each frame is on the server (Flush) before the next is drawn.
void BM_PresenterLatency(benchmark::State& state, bool heapSurface) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Shown shown;
  if (!shown.Start(heapSurface)) return state.SkipWithError("no presenter with MIT-SHM");
  Meter meter;
  std::uint32_t value = 0;
  for (auto _ : state) {
    shown.Draw(w, h, ++value);
    shown.presenter->Flush();
  }
  meter.Report(state);
}

// Throughput: the next frame is drawn as soon as one more frame is shown,
// so copying a frame overlaps the server reading the one before.
// "shown_fps" counts the frames that reached the server (frames drawn while
// two are still being read are joined to the next).
void BM_PresenterStream(benchmark::State& state, bool heapSurface) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Shown shown;
  if (!shown.Start(heapSurface)) return state.SkipWithError("no presenter with MIT-SHM");
  Meter meter;
  const std::uint64_t first = shown.presenter->FramesShown();
  std::uint32_t value = 0;
  for (auto _ : state) {
    const std::uint64_t before = shown.presenter->FramesShown();
    shown.Draw(w, h, ++value);
    shown.presenter->WaitFramesShown(before + 1);
  }
  shown.presenter->Flush();
  state.counters["shown_fps"] = benchmark::Counter(
      static_cast<double>(shown.presenter->FramesShown() - first), benchmark::Counter::kIsRate);
  meter.Report(state);
}

}  // namespace

BENCHMARK(BM_BareShmPut)->Args({720, 576})->Args({1920, 1080})->UseRealTime();
BENCHMARK_CAPTURE(BM_PresenterLatency, shared, false)
    ->Args({720, 576})
    ->Args({1920, 1080})
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PresenterStream, shared, false)
    ->Args({720, 576})
    ->Args({1920, 1080})
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PresenterLatency, heap, true)
    ->Args({720, 576})
    ->Args({1920, 1080})
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PresenterStream, heap, true)
    ->Args({720, 576})
    ->Args({1920, 1080})
    ->UseRealTime();
