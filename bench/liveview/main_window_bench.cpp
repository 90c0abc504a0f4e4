// The live picture at the device's pace in the real main window: the
// emulated 652M streams 30 frames per second (704 x 240 fields, drawn line
// doubled as 704 x 480) into the main window run modal as the application
// runs it. Once the window is shown by the headless test-kit screen (the
// pipeline's own window) and once by the X11 presenter on a private Xvfb
// server. Counters: frames sent and shown per second, the status text's FR
// figure, and the process's CPU time per shown frame; the X11 run also
// gives its CPU time per frame against the headless run's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "../../tests/platform/present/xvfb_server.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"
#include "w32/present.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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

// CPU time per frame of the headless run, for the X11 run's ratio.
double g_headlessCpuMsPerFrame = 0;

void BM_MainWindowAt30Fps(benchmark::State& state, bool x11) {
  const int seconds = static_cast<int>(state.range(0));
  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<w32::present::X11Presenter> presenter;
  std::unique_ptr<w32::testkit::Desktop> desktop;
  if (x11) {
    server = std::make_unique<XvfbServer>(std::vector<std::string>{}, 1024, 768);
    if (!server->Running()) return state.SkipWithError(("no Xvfb: " + server->Error()).c_str());
    w32::present::X11Presenter::Options options;
    options.display = server->Display();
    options.verbose = false;
    presenter = w32::present::X11Presenter::Connect(options);
    if (!presenter) return state.SkipWithError("no X11 presenter");
    presenter->Install();
  } else {
    desktop = std::make_unique<w32::testkit::Desktop>(1024, 768);
  }

  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 30;
  cfg.picture_cycle = 16;  // the device does not encode while the client is measured
  emu::Device device(cfg);
  device.Start();
  CAppState app;
  g_lpApp = &app;
  app.C_SettingINI.m_strServerName = "127.0.0.1";
  app.C_SettingINI.m_wWebPort = device.WebPort();
  app.C_SettingINI.m_strUsername = "admin";
  app.C_SettingINI.m_strPassword = "admin";
  app.C_SettingINI.m_nImageResolution = 0;
  LoginExchangeParams login;
  login.flavour = LoginFlavour::kLoginDialog;
  if (!AllocateSystemBuffer() || !InitialSemaphore() || !InitProcessResource() ||
      PerformLoginExchange(login) != LoginOutcome::kSuccess || !InitLoginResource()) {
    g_lpApp = nullptr;
    return state.SkipWithError("the live view did not start");
  }
  CountingDlg* dlg = nullptr;
  std::mutex made;
  std::condition_variable madeCv;
  w32::testkit::UiThread ui([&] {
    CountingDlg window;
    {
      std::lock_guard<std::mutex> guard(made);
      dlg = &window;
    }
    madeCv.notify_all();
    return window.DoModal();
  });
  {
    std::unique_lock<std::mutex> guard(made);
    madeCv.wait(guard, [&] { return dlg != nullptr; });
  }
  dlg->WaitDrawn(60);  // warm up

  double sentFps = 0, shownFps = 0, cpuMsPerFrame = 0;
  for (auto _ : state) {
    const long drawnFrom = dlg->Drawn();
    const std::uint64_t sentFrom = device.FramesSent();
    const double cpuFrom = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long drawn = dlg->Drawn() - drawnFrom;
    sentFps = (device.FramesSent() - sentFrom) / wall;
    shownFps = drawn / wall;
    cpuMsPerFrame = drawn > 0 ? (CpuSeconds() - cpuFrom) * 1000.0 / drawn : 0;
    state.SetIterationTime(wall);
  }
  const CString fr = LastFrameRateText();  // "FR:29.87 fps "
  state.counters["sent_fps"] = sentFps;
  state.counters["shown_fps"] = shownFps;
  state.counters["status_fr"] =
      fr.GetLength() > 3 ? std::atof(static_cast<const char*>(fr) + 3) : 0;
  state.counters["cpu_ms_per_frame"] = cpuMsPerFrame;
  if (x11 && g_headlessCpuMsPerFrame > 0)
    state.counters["cpu_vs_headless"] = cpuMsPerFrame / g_headlessCpuMsPerFrame;
  if (!x11) g_headlessCpuMsPerFrame = cpuMsPerFrame;

  w32::PostMessage(app.h_MainDialogHandle, WM_LIFETIMEEXPIRED, 0, 0);
  ui.Join(30000);
  FreeSemaphore();
  FreeSystemBuffer();
  device.Stop();
  g_lpApp = nullptr;
  if (presenter) presenter->Uninstall();
}

}  // namespace

BENCHMARK_CAPTURE(BM_MainWindowAt30Fps, headless, false)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainWindowAt30Fps, x11_presenter, true)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
