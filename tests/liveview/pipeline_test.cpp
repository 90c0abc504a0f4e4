// The live picture end to end against the emulated device on loopback:
// receive, decode, pool and draw, through the kernel mailbox.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/live_threads.h"
#include "liveview/velmoran_dlg.h"
#include "w32/kernel.h"
#include "w32/testkit_user.h"

namespace {

// The main window, counting the frames drawn into it.
class CountingDlg : public CVelmoranDlg {
 public:
  void ReleaseVideoDC(w32::HDC hdc) override {
    CVelmoranDlg::ReleaseVideoDC(hdc);
    std::lock_guard<std::mutex> guard(lock_);
    ++drawn_;
    changed_.notify_all();
  }
  bool WaitDrawn(int n, int seconds = 30) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(seconds), [&] { return drawn_ >= n; });
  }
  int Drawn() {
    std::lock_guard<std::mutex> guard(lock_);
    return drawn_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int drawn_ = 0;
};

class PipelineTest : public ::testing::Test {
 protected:
  void Start(emu::DeviceConfig cfg) {
    device_ = std::make_unique<emu::Device>(std::move(cfg));
    device_->Start();
    g_lpApp = &app_;
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = "admin";
    ASSERT_EQ(AllocateSystemBuffer(), 1);
    InitialSemaphore();
    ASSERT_EQ(InitProcessResource(), 1);
    ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
    if (!desktop_) desktop_ = std::make_unique<w32::testkit::Desktop>();
    // The picture threads stand before the window's start releases them.
    ASSERT_EQ(InitLoginResource(), 1);
    malformedAtStart_ = GetMalformedFrameCount();  // the window's start releases the stream
    dlg_ = std::make_unique<CountingDlg>();
    ASSERT_EQ(dlg_->Create(), 1);
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  void TearDown() override {
    w32::clock::UseReal();  // the stop steps wait real milliseconds
    if (g_lpApp) {
      if (app_.h_KernelMailboxSemaphore) {
        ExitLoginResource();
        ExitProcessResource();
      }
      FreeSemaphore();
      dlg_.reset();
      desktop_.reset();
      FreeSystemBuffer();
    }
    if (device_) device_->Stop();
    g_lpApp = nullptr;
    w32::clock::UseReal();
  }
  // Frames drawn after the first `n` keep arriving on the same stream.
  void ExpectStreamGoesOn(int n) {
    ASSERT_TRUE(dlg_->WaitDrawn(n));
    EXPECT_EQ(device_->Streams().size(), 1u);
  }
  // Whether any pixel of the picture area differs from the empty window.
  bool PictureDrawn(int width, int height) {
    for (int y = 96; y < 96 + height && y < 608; y += 7)
      for (int x = 42; x < 42 + width && x < 682; x += 5)  // inside the picture's frame
        if (desktop_->Pixel(dlg_->m_hWnd, x, y) != 0) return true;
    return false;
  }
  std::unique_ptr<w32::testkit::Desktop> desktop_;
  std::unique_ptr<emu::Device> device_;
  CAppState app_;
  std::unique_ptr<CountingDlg> dlg_;
  w32::DWORD malformedAtStart_ = 0;
};

struct FamilyCase {
  const char* model;
  const char* firmware;
  bool newLayout;
  int width, height;
};

class FamilyTest : public PipelineTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(FamilyTest, FramesArriveDecodePoolAndDraw) {
  const FamilyCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.firmware = c.firmware;
  cfg.fps = 0;
  cfg.frame_text = "CAM TEXT";
  Start(cfg);
  EXPECT_EQ(app_.f_NewFrameHeader != 0, c.newLayout);
  ASSERT_TRUE(dlg_->WaitDrawn(25));
  ExitLoginResource();  // the threads are joined: what they wrote can be read
  EXPECT_EQ(device_->Streams().at(0).new_header, c.newLayout);
  EXPECT_EQ(app_.w_FrameWidth, c.width);
  EXPECT_EQ(app_.w_FrameHeight, c.height);
  EXPECT_TRUE(PictureDrawn(c.width, c.height));
  EXPECT_EQ(GetMalformedFrameCount(), malformedAtStart_);
  const CPreAlarmBuffer& pool = app_.C_PreAlarmBuffer;
  const PreAlarmFrameDescriptor& d = pool.m_pDescriptors[pool.NewestIndex()];
  EXPECT_EQ(d.dwMarker, kPreAlarmMarker);
  EXPECT_EQ(d.wWidth, c.width);
  EXPECT_GT(d.dwLength, 100u);
  const w32::BYTE* slot = pool.Slot(pool.NewestIndex());
  EXPECT_EQ(IsJpegFrame(slot, d.dwLength), 1);
  EXPECT_EQ(app_.C_RtphParser.FrameText(), "CAM TEXT");
  // The stream request as the device received it.
  bool found = false;
  for (const emu::Request& r : device_->RequestLog()) {
    if (r.path != "/Getvideo.cgi") continue;
    found = true;
    EXPECT_EQ(r.raw.find("GET /Getvideo.cgi?Cookie=" + std::string(g_szSessionCookie) +
                         " HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding:"),
              0u);
    EXPECT_NE(r.raw.find("\r\nConnection: Keep-Alive\r\n\r\n"), std::string::npos);
  }
  EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyTest,
                         ::testing::Values(FamilyCase{"626M", "1078", true, 640, 228},
                                           FamilyCase{"618M", "1040", false, 640, 228},
                                           FamilyCase{"652M", "1013", true, 704, 240},
                                           FamilyCase{"652M", "1005", false, 704, 240},
                                           FamilyCase{"830T", "", true, 640, 480},
                                           FamilyCase{"351H", "", false, 704, 240}),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                           return std::string(info.param.model) +
                                  (info.param.newLayout ? "_new" : "_old");
                         });

// Every cut point of the header and the image's start reaches the client as
// a separate read; no frame is lost or taken for malformed.
TEST_F(PipelineTest, FramesCutAtEveryReadBoundaryAllArrive) {
  for (const char* model : {"626M", "351H"}) {
    SCOPED_TRACE(model);
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.fps = 0;
    cfg.frame_text = "T";
    cfg.faults.push_back(emu::ParseFault("stream mode=fragment at=0 frames=60 ms=2"));
    Start(cfg);
    ASSERT_TRUE(dlg_->WaitDrawn(60));
    EXPECT_EQ(GetMalformedFrameCount(), malformedAtStart_);
    EXPECT_EQ(device_->Streams().size(), 1u);
    TearDown();
    device_.reset();
    app_.~CAppState();
    new (&app_) CAppState;
  }
}

// Malformed frames are dropped and the stream resynchronises on the next
// frame; none ends the stream.
TEST_F(PipelineTest, MalformedFramesAreDroppedAndTheStreamGoesOn) {
  struct Case {
    const char* model;
    const char* fault;
    bool malformed;
  };
  for (const Case& c : {Case{"626M", "app0", true}, Case{"652M", "bad-start", true},
                        Case{"652M", "zero-size", false}, Case{"626M", "bad-version", true},
                        Case{"351H", "oversize", true}, Case{"351H", "mid-start", true},
                        Case{"830T", "short-size", true}, Case{"351H", "short-size", true}}) {
    SCOPED_TRACE(std::string(c.model) + " " + c.fault);
    emu::DeviceConfig cfg;
    cfg.model = c.model;
    cfg.fps = 0;
    cfg.faults.push_back(emu::ParseFault(std::string("frame mode=") + c.fault + " at=3"));
    Start(cfg);
    ExpectStreamGoesOn(12);
    if (c.malformed)
      EXPECT_GT(GetMalformedFrameCount(), malformedAtStart_);
    else
      EXPECT_EQ(GetMalformedFrameCount(), malformedAtStart_);
    TearDown();
    device_.reset();
    app_.~CAppState();
    new (&app_) CAppState;
  }
}

// A no-image frame is drawn black at the device's no-image size and pooled
// with its own bytes and the no-image flag.
TEST_F(PipelineTest, NoImageFramesArePooledWithTheirOwnBytes) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.firmware = "1078";
  cfg.video_mode = 1;
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("event mode=video-loss at=0 frames=1000000"));
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(5));
  ExitLoginResource();
  EXPECT_EQ(app_.dw_VideoLossFlag, 1);
  EXPECT_EQ(app_.w_FrameWidth, 640);
  EXPECT_EQ(app_.w_FrameHeight, 276);
  const CPreAlarmBuffer& pool = app_.C_PreAlarmBuffer;
  const PreAlarmFrameDescriptor& d = pool.m_pDescriptors[pool.NewestIndex()];
  EXPECT_EQ(d.dwFrameFlags, kFrameFlagNoImage);
  EXPECT_LT(d.dwLength, 1000u);  // the 16 x 16 black image, not an earlier picture
  EXPECT_EQ(IsJpegFrame(pool.Slot(pool.NewestIndex()), d.dwLength), 1);
}

// Motion on a multi-channel recorder switches to the channel with motion:
// the receive thread hands the request on, one "/SetChannel.cgi" per switch
// however many frames carry the motion, and the bar follows the stream.
TEST_F(PipelineTest, MotionSwitchesTheChannelOnceWithoutBlockingTheStream) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("event mode=motion bits=0x4 at=3 frames=200"));
  app_.C_SettingINI.m_bAlarmAutoSwitchVideo = 1;
  Start(cfg);
  ASSERT_TRUE(device_->WaitUntil(
      [&] {
        const auto streams = device_->Streams();
        return !streams.empty() && streams.back().channel == 3;
      },
      std::chrono::seconds(30)));
  const int drawn = dlg_->Drawn();
  ASSERT_TRUE(dlg_->WaitDrawn(drawn + 40));
  ExitLoginResource();
  app_.C_ChannelBar.StopRequests();
  int requests = 0;
  for (const emu::Request& r : device_->RequestLog()) {
    if (r.path != "/SetChannel.cgi") continue;
    ++requests;
    EXPECT_EQ(r.Param("CH"), "3");
  }
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(app_.C_ChannelBar.m_bCurrentChannel, 3);
  EXPECT_EQ(app_.C_SettingINI.m_bSelectedChannel, 3);
}

// A stream that ends makes the receiver ask for a new login (kernel message
// 1); the re-login builds the live view again and frames flow on a new stream.
TEST_F(PipelineTest, DroppedStreamLeadsToReloginAndNewStream) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("stream mode=drop at=5"));
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(5));
  ASSERT_TRUE(
      device_->WaitUntil([&] { return device_->Streams().size() >= 2; }, std::chrono::seconds(30)));
  const int before = dlg_->Drawn();
  EXPECT_TRUE(dlg_->WaitDrawn(before + 5));
}

// A stalled stream: the receive time-out of 20 s (on the manual clock)
// ends it with kernel message 1, and the re-login opens a new stream.
TEST_F(PipelineTest, StalledStreamTimesOutAfterTwentySeconds) {
  w32::clock::UseManual();
  emu::DeviceConfig cfg;
  cfg.model = "351H";
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("stream mode=stall at=3"));
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(3));
  // The receiver first waits for the stalled stream's next bytes once the
  // drawing side has given back its buffers (until then it waits for a free
  // buffer, with a time-out of its own): the clock stands still till then.
  const w32::DWORD receiver = app_.dw_GetJpegImageThreadId;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  std::uint64_t due = 0;
  while ((due = w32::kernel::BlockedDeadline(receiver, 180000)) != w32::clock::NowMs() + 20000) {
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the receiver never read the stream";
    std::this_thread::yield();
  }
  // Then one step at a time, each once the receiver waits again, so the
  // clock never runs ahead of it, until it has left that wait.
  std::uint64_t advanced = 0;
  while (advanced < 40000 && w32::kernel::BlockedDeadline(receiver, 180000) == due) {
    w32::clock::Advance(100);
    advanced += 100;
  }
  ASSERT_TRUE(device_->WaitUntil([&] { return !device_->Streams().at(0).open; },
                                 std::chrono::seconds(180)));
  EXPECT_GE(advanced, 10000u);
  EXPECT_LE(advanced, 20200u);
  // The re-login's own waits run on the same clock.
  for (int i = 0; i < 2000 && device_->Streams().size() < 2; ++i) {
    w32::clock::Advance(100);
    device_->WaitUntil([&] { return device_->Streams().size() >= 2; },
                       std::chrono::milliseconds(2));
  }
  EXPECT_EQ(device_->Streams().size(), 2u);
}

}  // namespace
