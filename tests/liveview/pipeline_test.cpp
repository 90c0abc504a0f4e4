// The live picture end to end against the emulated device on loopback:
// receive, decode, pool and draw, through the kernel mailbox.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "core/trace_log.h"
#include "emu/device.h"
#include "liveview/channel_bar.h"
#include "liveview/live_threads.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "resources/strings.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"

namespace {

// The main window, counting the frames drawn into it. Hold() stops the
// drawing at the start of the next frame until Release(): the chain of
// single-slot hand-offs then stops behind it.
class CountingDlg : public CVelmoranDlg {
 public:
  CountingDlg()
      : release_(w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr)),
        held_(w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr)) {}
  ~CountingDlg() override {
    Release();
    w32::CloseHandle(release_);
    w32::CloseHandle(held_);
  }
  // Whether a drawing is held (real time).
  bool WaitHeld() { return w32::WaitForSingleObject(held_, 20000) == w32::WAIT_OBJECT_0; }
  void Hold() {
    w32::ResetEvent(release_);
    hold_ = true;
  }
  void Release() {
    hold_ = false;
    w32::SetEvent(release_);
  }
  w32::HDC GetVideoDC() override {
    if (hold_) {
      w32::SetEvent(held_);
      w32::WaitForSingleObject(release_, w32::INFINITE);
    }
    return CVelmoranDlg::GetVideoDC();
  }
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
  std::atomic<bool> hold_{false};
  w32::HANDLE release_, held_;
};

// Polls `done` for up to 20 s of real time.
template <typename F>
bool Eventually(F done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Advances the manual clock in steps of 100 ms until `done` holds and
// answers the milliseconds advanced (more than `expected` + 1000 when it
// never held). After each step the threads get a moment of real time to
// notice it, and from `expected` on as long as they need. (A thread counts
// as waiting from the moment it last waited; one that was just woken may
// reach its next wait a step or two late, so the time a wait took is known
// to within a few steps above the exact one, never below it.)
template <typename F>
std::uint64_t AdvanceUntil(F done, std::uint64_t expected) {
  std::uint64_t advanced = 0;
  while (!done() && advanced <= expected + 1000) {
    w32::clock::Advance(100);
    advanced += 100;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(advanced >= expected ? 10000 : 2);
    while (!done() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return advanced;
}

// Whether "trace.log" at the root of the drive holds the line.
bool TraceHas(const w32::testkit::TempDrive& drive, const std::string& line) {
  return drive.Read("trace.log").find(line + "\r\n") != std::string::npos;
}

class PipelineTest : public ::testing::Test {
 protected:
  // `beforeWindow` runs once the picture threads stand, before the window's
  // start releases them.
  void Start(emu::DeviceConfig cfg, const std::function<void()>& beforeWindow = {}) {
    device_ = std::make_unique<emu::Device>(std::move(cfg));
    device_->Start();
    g_lpApp = &app_;
    RegisterSystemStrings();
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
    if (beforeWindow) beforeWindow();
    dlg_ = std::make_unique<CountingDlg>();
    if (holdDrawing_) dlg_->Hold();
    ASSERT_EQ(dlg_->Create(), 1);
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  void TearDown() override {
    w32::clock::UseReal();  // the stop steps wait real milliseconds
    if (dlg_) dlg_->Release();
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
  bool holdDrawing_ = false;  // the window holds its first drawing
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
  w32::testkit::TempDrive drive;
  TraceLogInit(300, "C:\\");
  w32::clock::UseManual();
  emu::DeviceConfig cfg;
  cfg.model = "351H";
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("stream mode=stall at=3"));
  w32::InterlockedExchange(&g_dwImageError, 0);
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
  // The receive time-out is 20 s of the clock, not less.
  EXPECT_GE(advanced, 20000u);
  EXPECT_LE(advanced, 20200u);
  // A read that failed while looking for a header: no error code.
  EXPECT_EQ(GetImageError(), 0u);
  EXPECT_TRUE(Eventually([&] { return TraceHas(drive, "if (RtpRecvLength == SOCKET_ERROR)"); }));
  // The re-login's own waits run on the same clock.
  for (int i = 0; i < 2000 && device_->Streams().size() < 2; ++i) {
    w32::clock::Advance(100);
    device_->WaitUntil([&] { return device_->Streams().size() >= 2; },
                       std::chrono::milliseconds(2));
  }
  EXPECT_EQ(device_->Streams().size(), 2u);
  TearDown();  // the threads that write the trace end first
  TraceLogClose();
}

// The receiver's ends with their image error and trace line: the connection
// refused (0x1002); the device closing between two frames, or in the middle
// of an image (a read answers -1 for a closed connection: no error code).
TEST_F(PipelineTest, ConnectFailureAndClosedStreamsSayWhy) {
  struct Case {
    const char* fault;  // "" for the refused connection
    w32::DWORD error;
    const char* trace;
  };
  for (const Case& c : {Case{"", IMAGE_ERROR_CONNECT, "sClient.Connect failed"},
                        Case{"stream mode=drop at=3", 0, "if (RtpRecvLength == SOCKET_ERROR)"},
                        Case{"frame mode=cut at=3", 0, "RtpRecvLength == SOCKET_ERROR"}}) {
    SCOPED_TRACE(c.trace);
    w32::testkit::TempDrive drive;
    TraceLogInit(300, "C:\\");
    emu::DeviceConfig cfg;
    cfg.model = "652M";
    cfg.fps = 0;
    if (*c.fault) cfg.faults.push_back(emu::ParseFault(c.fault));
    w32::InterlockedExchange(&g_dwImageError, 0);
    // For the refused connection the window's start sets a stand-in of the
    // receiver's start event, so that the device refuses connections after
    // the start's own requests and before the receiver connects.
    w32::HANDLE receiverStart = 0, standIn = 0;
    Start(cfg, [&] {
      if (*c.fault) return;
      ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_GetJpegImageThreadId));
      receiverStart = app_.h_StartToGetJpegImageEvent;
      standIn = w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr);
      app_.h_StartToGetJpegImageEvent = standIn;
    });
    if (receiverStart) {
      device_->RefuseConnections(true);
      app_.h_StartToGetJpegImageEvent = receiverStart;
      w32::SetEvent(receiverStart);
      w32::CloseHandle(standIn);
    }
    EXPECT_TRUE(Eventually([&] { return TraceHas(drive, c.trace); })) << drive.Read("trace.log");
    EXPECT_EQ(GetImageError(), c.error);
    TearDown();  // the threads that write the trace end first
    TraceLogClose();
    device_.reset();
    app_.~CAppState();
    new (&app_) CAppState;
  }
}

// With the drawing stopped, the decoder keeps its socket slot and the
// receiver waits for a free one: after 10 s it ends with 0x1004 and asks
// for a new login; ended meanwhile by the live view's end, with 0x1003.
TEST_F(PipelineTest, ReceiverWaitingForAFreeSlot) {
  for (const bool timeOut : {true, false}) {
    SCOPED_TRACE(timeOut ? "time-out" : "end of the live view");
    w32::testkit::TempDrive drive;
    TraceLogInit(300, "C:\\");
    w32::clock::UseManual();
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.fps = 0;
    // Two frames reach the client; the drawing holds the first.
    cfg.faults.push_back(emu::ParseFault("frame mode=gate at=2"));
    w32::InterlockedExchange(&g_dwImageError, 0);
    holdDrawing_ = true;
    Start(cfg);
    holdDrawing_ = false;
    ASSERT_TRUE(device_->WaitForFrames(2, std::chrono::seconds(20)));
    ASSERT_TRUE(dlg_->WaitHeld());
    // The decoder has the second frame and waits for the image slot; the
    // receiver, with both frames read, waits for a free socket slot.
    ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_ComposeImageDataThreadId));
    ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_GetJpegImageThreadId));
    if (timeOut) {
      const std::uint64_t advanced = AdvanceUntil([&] { return GetImageError() != 0; }, 10000);
      EXPECT_EQ(GetImageError(), IMAGE_ERROR_NO_BUFFER);
      EXPECT_GE(advanced, 10000u);
      EXPECT_LE(advanced, 10500u);
    } else {
      w32::SetEvent(app_.h_EndofGetJpegImageEvent);
      EXPECT_TRUE(Eventually([&] { return GetImageError() == IMAGE_ERROR_ENDED; }));
    }
    // Its kernel message waits for the drawing to end.
    w32::clock::UseReal();
    dlg_->Release();
    device_->OpenStreamGate();
    EXPECT_TRUE(Eventually([&] {
      return TraceHas(drive, timeOut ? "dwResult == WAIT_TIMEOUT Get_Image_TimeOut_Message"
                                     : "dwResult == (WAIT_OBJECT_0 + 1) Get_Image_TimeOut_Message");
    }));
    TearDown();  // the threads that write the trace end first
    TraceLogClose();
    device_.reset();
    app_.~CAppState();
    new (&app_) CAppState;
  }
}

// A reset request ends the receiver quietly: it answers the request and
// asks for no new login.
TEST_F(PipelineTest, AResetRequestEndsTheReceiverQuietly) {
  w32::testkit::TempDrive drive;
  TraceLogInit(300, "C:\\");
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  w32::InterlockedExchange(&g_dwImageError, 0);
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(3));
  w32::SetEvent(app_.h_NotifyGetJPEGImageThreadResetEvent);
  ASSERT_EQ(w32::WaitForSingleObject(app_.h_FeedBackForNotifyResetEvent, 20000),
            w32::WAIT_OBJECT_0);
  ASSERT_EQ(w32::WaitForSingleObject(app_.h_GetJpegImageThread, 20000), w32::WAIT_OBJECT_0);
  EXPECT_EQ(app_.f_Connected, 0);
  EXPECT_EQ(GetImageError(), 0u);
  ASSERT_TRUE(
      device_->WaitUntil([&] { return !device_->Streams().at(0).open; }, std::chrono::seconds(20)));
  EXPECT_EQ(device_->Streams().size(), 1u);
  EXPECT_EQ(drive.Read("trace.log").find("Get_Image_TimeOut_Message"), std::string::npos);
  EXPECT_EQ(drive.Read("trace.log").find("RtpRecvLength"), std::string::npos);
  TearDown();  // the threads that write the trace end first
  TraceLogClose();
}

// A JPEG that starts FF D8 FF DB and cannot be decoded: its image slot goes
// back unshown, its socket slot is released, and the next frame is drawn.
TEST_F(PipelineTest, ACorruptJpegIsNotDrawnAndTheNextFrameIs) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("frame mode=corrupt at=3"));
  cfg.faults.push_back(emu::ParseFault("frame mode=gate at=6"));
  Start(cfg);
  // Frames 0-5 are in: five of them are drawn once every stage waits.
  ASSERT_TRUE(dlg_->WaitDrawn(5));
  ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_GetJpegImageThreadId));
  ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_ComposeImageDataThreadId));
  ASSERT_TRUE(w32::kernel::WaitUntilBlocked(app_.dw_ShowImageDataThreadId));
  EXPECT_EQ(dlg_->Drawn(), 5);
  EXPECT_EQ(GetMalformedFrameCount(), malformedAtStart_);  // taken as a JPEG
  device_->OpenStreamGate();
  ExpectStreamGoesOn(12);
}

// The interval of a frame is the distance of its time stamp from the one
// before: 1000 then 1040 ms give 40; a clock going back to 900 gives 140.
TEST_F(PipelineTest, FrameIntervalsFromTheTimeStamps) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.firmware = "1078";  // the new header layout
  cfg.fps = 0;
  for (const char* f :
       {"frame mode=stamp at=3 ms=1000", "frame mode=stamp at=4 ms=1040",
        "frame mode=stamp at=5 ms=900", "frame mode=gate at=5", "frame mode=gate at=6"})
    cfg.faults.push_back(emu::ParseFault(f));
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(5));
  EXPECT_EQ(app_.a_FrameIntervals[0], 40u);
  device_->OpenStreamGate();
  ASSERT_TRUE(dlg_->WaitDrawn(6));
  EXPECT_EQ(app_.a_FrameIntervals[0], 140u);
  device_->OpenStreamGate();
  ExpectStreamGoesOn(10);
}

// Motion switching to a channel the device does not switch to (it takes no
// command any more): one request per back-off, not one per frame, and no
// second box while the first is still open.
TEST_F(PipelineTest, AFailingMotionSwitchAsksAgainOnlyAfterABackOff) {
  w32::clock::UseManual();
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 0;
  cfg.faults.push_back(emu::ParseFault("frame mode=gate at=3"));
  cfg.faults.push_back(emu::ParseFault("event mode=motion bits=0x4 at=3 frames=100000000"));
  app_.C_SettingINI.m_bAlarmAutoSwitchVideo = 1;
  w32::testkit::MessageBoxRecorder recorder;
  // The failure boxes are counted here and left open.
  static std::atomic<int> boxes{0};
  boxes = 0;
  const WindowMessagePoster previous = SetWindowMessagePoster(
      [](w32::HWND h, w32::UINT m, w32::WPARAM w, w32::LPARAM l) -> w32::BOOL {
        if (m == WM_CHANNELREQUESTFAILED) return ++boxes, w32::TRUE;
        return w32::PostMessage(h, m, w, l);
      });
  Start(cfg);
  ASSERT_TRUE(dlg_->WaitDrawn(3));
  device_->RefuseConnections(true);
  device_->OpenStreamGate();
  CChannelBar& bar = app_.C_ChannelBar;
  ASSERT_TRUE(Eventually([&] { return bar.RequestsSent() == 1 && boxes == 1; }));
  int drawn = dlg_->Drawn();
  ASSERT_TRUE(dlg_->WaitDrawn(drawn + 60));
  EXPECT_EQ(bar.RequestsSent(), 1u);
  // After the back-off the next motion frame asks again; its failure finds
  // the first box open.
  w32::clock::Advance(CChannelBar::kRetryAfterFailureMs - 100);
  drawn = dlg_->Drawn();
  ASSERT_TRUE(dlg_->WaitDrawn(drawn + 30));
  EXPECT_EQ(bar.RequestsSent(), 1u);
  w32::clock::Advance(100);
  ASSERT_TRUE(Eventually([&] { return bar.RequestsFailed() == 2; }));
  EXPECT_EQ(bar.RequestsSent(), 2u);
  w32::clock::Advance(CChannelBar::kRetryAfterFailureMs);
  ASSERT_TRUE(Eventually([&] { return bar.RequestsFailed() == 3; }));
  EXPECT_EQ(boxes, 1);
  // The window shows the box; once it is closed, a later failure says so again.
  w32::PostMessage(dlg_->m_hWnd, WM_CHANNELREQUESTFAILED, 4064, 0);
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(recorder.Count(), 1);
  EXPECT_EQ(recorder.Boxes().at(0).text, "Send command timeout");
  w32::clock::Advance(CChannelBar::kRetryAfterFailureMs);
  ASSERT_TRUE(Eventually([&] { return bar.RequestsSent() == 4 && boxes == 2; }));
  SetWindowMessagePoster(previous);
  EXPECT_EQ(bar.m_bCurrentChannel, 0);
}

}  // namespace
