// The whole live picture against decoding alone: the emulated device streams
// unpaced over loopback at the devices' own frame sizes, through the receive,
// decode and display threads and the frame drawing (line doubling included)
// into a test-kit window; the same JPEG frames are then decoded in a loop
// with libjpeg-turbo alone. Counters: frames per second of both, their
// ratio, and the peak resident size after the frames (it must not grow).
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "w32/kernel.h"
#include "w32/testkit_user.h"

namespace {

long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

class CountingDlg : public CVelmoranDlg {
 public:
  void ReleaseVideoDC(w32::HDC hdc) override {
    CVelmoranDlg::ReleaseVideoDC(hdc);
    std::lock_guard<std::mutex> guard(lock_);
    ++drawn_;
    changed_.notify_all();
  }
  bool WaitDrawn(long n) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return drawn_ >= n; });
  }
  long Drawn() {
    std::lock_guard<std::mutex> guard(lock_);
    return drawn_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  long drawn_ = 0;
};

struct Live {
  std::unique_ptr<w32::testkit::Desktop> desktop;
  std::unique_ptr<emu::Device> device;
  CAppState app;
  std::unique_ptr<CountingDlg> dlg;

  bool Start(const char* model, int videoMode) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.video_mode = videoMode;
    cfg.fps = 0;
    cfg.picture_cycle = 16;  // the device does not encode while the client is measured
    device = std::make_unique<emu::Device>(cfg);
    device->Start();
    g_lpApp = &app;
    app.C_SettingINI.m_strServerName = "127.0.0.1";
    app.C_SettingINI.m_wWebPort = device->WebPort();
    app.C_SettingINI.m_strUsername = "admin";
    app.C_SettingINI.m_strPassword = "admin";
    if (!AllocateSystemBuffer()) return false;
    InitialSemaphore();
    if (!InitProcessResource()) return false;
    if (PerformLoginExchange({}) != LoginOutcome::kSuccess) return false;
    desktop = std::make_unique<w32::testkit::Desktop>();
    if (!InitLoginResource()) return false;
    dlg = std::make_unique<CountingDlg>();
    if (!dlg->Create() || !desktop->WaitIdle()) return false;
    return true;
  }
  void Stop() {
    ExitLoginResource();
    ExitProcessResource();
    FreeSemaphore();
    dlg.reset();
    desktop.reset();
    FreeSystemBuffer();
    device->Stop();
    g_lpApp = nullptr;
  }
};

// Decodes each frame as the decode thread does, but with the library alone.
double DecodeOnlyFps(const std::vector<std::vector<unsigned char>>& frames, long count) {
  tjhandle tj = tjInitDecompress();
  std::vector<unsigned char> out(IMAGE_BUFFER_SIZE);
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    const auto& f = frames[i % frames.size()];
    int w = 0, h = 0, sub = 0, cs = 0;
    tjDecompressHeader3(tj, const_cast<unsigned char*>(f.data()), f.size(), &w, &h, &sub, &cs);
    tjDecompress2(tj, const_cast<unsigned char*>(f.data()), f.size(), out.data(), w, w * 3, h,
                  TJPF_BGR, TJFLAG_BOTTOMUP);
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  tjDestroy(tj);
  return count / seconds;
}

void BM_LivePipeline(benchmark::State& state, const char* model, int videoMode) {
  const long frames = state.range(0);
  Live live;
  if (!live.Start(model, videoMode)) {
    state.SkipWithError("the live view did not start");
    return;
  }
  live.dlg->WaitDrawn(50);  // warm up: buffers touched, caches of the drawing filled
  const long rssWarm = PeakRssKb();
  double pipelineFps = 0;
  for (auto _ : state) {
    const long from = live.dlg->Drawn();
    const auto start = std::chrono::steady_clock::now();
    if (!live.dlg->WaitDrawn(from + frames)) {
      state.SkipWithError("frames stopped");
      break;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pipelineFps = frames / seconds;
    state.SetIterationTime(seconds);
  }
  const long rssAfter = PeakRssKb();
  const int width = live.app.w_FrameWidth, height = live.app.w_FrameHeight;
  // The same compressed frames, taken from the recorders' pool.
  std::vector<std::vector<unsigned char>> jpegs;
  const CPreAlarmBuffer& pool = live.app.C_PreAlarmBuffer;
  for (int i = 0; i < CPreAlarmBuffer::kFrameCount; ++i) {
    const PreAlarmFrameDescriptor& d = pool.m_pDescriptors[i];
    jpegs.emplace_back(pool.Slot(i), pool.Slot(i) + d.dwLength);
  }
  live.Stop();
  const double decodeFps = DecodeOnlyFps(jpegs, frames);
  state.counters["width"] = width;
  state.counters["height"] = height;
  state.counters["pipeline_fps"] = pipelineFps;
  state.counters["decode_only_fps"] = decodeFps;
  state.counters["ratio"] = pipelineFps / decodeFps;
  state.counters["peak_rss_warm_kb"] = double(rssWarm);
  state.counters["peak_rss_after_kb"] = double(rssAfter);
}

}  // namespace

BENCHMARK_CAPTURE(BM_LivePipeline, 652M_704x240_ntsc, "652M", 0)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LivePipeline, 652M_704x288_pal, "652M", 1)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LivePipeline, 830T_640x480, "830T", 0)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
