// The kernel mailbox, the life-time count and the re-login thread, on the
// manual clock and against the emulator.
#include "core/process_threads.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/trace_log.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "resources/strings.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {

using w32::kernel::WaitUntilBlocked;

// Every message the threads post to windows, in order.
struct Posted {
  w32::HWND hwnd;
  w32::UINT message;
  w32::WPARAM wParam;
  w32::LPARAM lParam;
};
std::mutex g_postLock;
std::condition_variable g_postCv;
std::vector<Posted> g_posted;

w32::BOOL RecordPost(w32::HWND hwnd, w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) {
  std::lock_guard<std::mutex> guard(g_postLock);
  g_posted.push_back({hwnd, message, wParam, lParam});
  g_postCv.notify_all();
  return w32::TRUE;
}

// The status codes posted so far, as "code" or "0:seconds".
std::vector<std::string> Statuses() {
  std::lock_guard<std::mutex> guard(g_postLock);
  std::vector<std::string> out;
  for (const Posted& p : g_posted) {
    if (p.message != WM_SHOWSTATUS) continue;
    out.push_back(p.lParam == 0 ? "0:" + std::to_string(p.wParam) : std::to_string(p.lParam));
  }
  return out;
}

bool WaitForStatuses(std::size_t n, int realMs = 20000) {
  std::unique_lock<std::mutex> guard(g_postLock);
  return g_postCv.wait_for(guard, std::chrono::milliseconds(realMs), [&] {
    std::size_t count = 0;
    for (const Posted& p : g_posted) count += p.message == WM_SHOWSTATUS;
    return count >= n;
  });
}

std::size_t CountPosts(w32::UINT message) {
  std::lock_guard<std::mutex> guard(g_postLock);
  std::size_t n = 0;
  for (const Posted& p : g_posted) n += p.message == message;
  return n;
}

bool WaitForPosts(std::size_t n) {
  std::unique_lock<std::mutex> guard(g_postLock);
  return g_postCv.wait_for(guard, std::chrono::seconds(20), [&] { return g_posted.size() >= n; });
}

class ProcessThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::clock::UseManual();
    g_lpApp = &app_;
    {
      std::lock_guard<std::mutex> guard(g_postLock);
      g_posted.clear();
    }
    previousPoster_ = SetWindowMessagePoster(RecordPost);
    RegisterSystemStrings();
    drive_.Write("prog/trace.log", "");
    app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
    TraceLogInit(300, "C:\\prog\\");
  }
  void TearDown() override {
    // The stop steps wait their fixed times on the real clock.
    w32::clock::UseReal();
    if (app_.h_Process_KernelMessageThread || app_.h_Process_Init_Thread) {
      ExitLoginResource();
      ExitProcessResource();
    }
    FreeSemaphore();
    FreeSystemBuffer();
    if (device_) device_->Stop();
    TraceLogClose();
    SetWindowMessagePoster(previousPoster_);
    g_lpApp = nullptr;
  }
  void StartDevice(const std::string& password = "admin") {
    emu::DeviceConfig cfg;
    cfg.max_users = 50;
    device_ = std::make_unique<emu::Device>(cfg);
    device_->Start();
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = password.c_str();
  }
  // Advances the manual clock once the thread waits.
  void AdvanceWhenBlocked(w32::DWORD threadId, w32::DWORD ms) {
    ASSERT_TRUE(WaitUntilBlocked(threadId));
    w32::clock::Advance(ms);
  }
  // Lets a tear-down or build on `threadId` run its course: whenever the
  // thread sits in a timed wait, the clock moves to that wait's end, and no
  // further, so the stream's own time-outs never run out on the way (however
  // slowly the machine runs the other threads), until `done` holds.
  template <class Done>
  void RunTimedWaitsOf(w32::DWORD threadId, Done done, const char* what) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << what;
      const std::uint64_t deadline = w32::kernel::BlockedDeadline(threadId, 50);
      const std::uint64_t now = w32::clock::NowMs();
      if (deadline != 0 && deadline != UINT64_MAX && deadline > now)
        w32::clock::Advance(deadline - now);
    }
  }

  w32::testkit::TempDrive drive_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  WindowMessagePoster previousPoster_ = nullptr;
};

// ---- the mailbox ----

TEST_F(ProcessThreadsTest, CodesWithoutActionOnlyFreeTheSlot) {
  ASSERT_EQ(InitProcessResource(), 1);
  // Each post waits for the slot, so the second of two posts returns only
  // after the dispatcher has finished the first.
  for (w32::DWORD code : {0u, 3u, 8u, 0xFFFFFFFFu, 3u}) PostKernelMessage(code);
  PostKernelMessage(KERNEL_DRAW_FRAME);  // no window, no frame event: nothing to draw
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_KernelMailboxSemaphore, 10000), w32::WAIT_OBJECT_0);
  w32::ReleaseSemaphore(app_.h_KernelMailboxSemaphore, 1, nullptr);
}

TEST_F(ProcessThreadsTest, ShutDownDeletesTheFrameDrawingsContextAndBitmap) {
  ASSERT_EQ(InitProcessResource(), 1);
  // Made on the first frame, as the frame drawing makes them.
  app_.h_DrawDC = w32::CreateCompatibleDC(0);
  app_.h_DrawBitmap = w32::CreateCompatibleBitmap(app_.h_DrawDC, 720, 576);
  w32::SelectObject(app_.h_DrawDC, app_.h_DrawBitmap);
  const w32::HDC dc = app_.h_DrawDC;
  const w32::HBITMAP bitmap = app_.h_DrawBitmap;
  w32::clock::UseReal();  // the stop steps wait their fixed times
  EXPECT_EQ(ExitProcessResource(), 1);
  EXPECT_EQ(app_.h_DrawDC, 0u);
  EXPECT_EQ(app_.h_DrawBitmap, 0u);
  EXPECT_EQ(w32::GetObjectType(dc), 0u);
  EXPECT_EQ(w32::GetObjectType(bitmap), 0u);
  EXPECT_EQ(ExitProcessResource(), 1);  // a second run finds nothing to delete
}

TEST_F(ProcessThreadsTest, UnpackDeviceInfoRecordTakesThePackedFieldsInOrder) {
  w32::BYTE record[kPackedDeviceInfoSize];
  for (std::size_t i = 0; i < sizeof(record); ++i) record[i] = static_cast<w32::BYTE>(i + 1);
  EXPECT_EQ(UnpackDeviceInfoRecord(record), 1);
  const DeviceInfo& info = app_.DeviceInfoRecord;
  EXPECT_EQ(info.dwWord[0], 0x04030201u);
  EXPECT_EQ(info.dwWord[4], 0x14131211u);
  EXPECT_EQ(info.bField6[0], 21);
  EXPECT_EQ(info.bField6[5], 26);
  EXPECT_EQ(info.bByte1, 27);
  EXPECT_EQ(info.dwWord6, 0x1F1E1D1Cu);
  EXPECT_EQ(info.dwWord7, 0x23222120u);
  EXPECT_EQ(info.wWord1, 0x2524);
  EXPECT_EQ(info.wWord2, 0x2726);
  EXPECT_EQ(info.wWord3, 0x2928);
  EXPECT_EQ(info.bByte2, 0x2A);
  EXPECT_EQ(info.wWord4, 0x2C2B);
  EXPECT_EQ(info.bByte3, 0x2D);  // the 45th byte
}

TEST_F(ProcessThreadsTest, DectectSocketConnectionProbesTheServer) {
  w32::testkit::MessageBoxRecorder boxes;
  w32::clock::UseReal();
  StartDevice();
  CSettingINI& s = app_.C_SettingINI;
  EXPECT_EQ(DectectSocketConnection(), 1);
  s.m_strServerName = "localhost";  // a name is looked up, and kept as it is
  EXPECT_EQ(DectectSocketConnection(), 1);
  EXPECT_EQ(s.m_strServerName, "localhost");
  s.m_strServerName = "";
  EXPECT_EQ(DectectSocketConnection(), 0);
  s.m_strServerName = "127.0.0.1";
  device_->Stop();  // nobody listens any more
  EXPECT_EQ(DectectSocketConnection(), 0);
  device_.reset();
  EXPECT_EQ(boxes.Count(), 0u);
}

// A minimal PCM WAV clip.
std::string WaveFile() {
  std::string data(800, '\x40');
  auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<char*>(&v), 2); };
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
         u32(8000) + u16(1) + u16(8) + "data" + u32(data.size()) + data;
}

TEST_F(ProcessThreadsTest, AlarmSoundReloadAndStop) {
  w32::testkit::MessageBoxRecorder boxes;
  ASSERT_EQ(InitProcessResource(), 1);
  // Code 4 without a clip anywhere: the message, the old events stay.
  app_.C_SettingINI.m_strTriggerWavPath = "C:\\sounds\\missing.wav";
  app_.h_AudioStopEvent = w32::CreateEvent(nullptr, 0, 0, nullptr);
  const w32::HANDLE oldStop = app_.h_AudioStopEvent;
  PostKernelMessage(KERNEL_RELOAD_ALARM_SOUND);
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Load alarm audio file is failed");
  PostKernelMessage(3);  // the slot is free again once code 4 is done
  EXPECT_EQ(app_.h_AudioStopEvent, oldStop);
  EXPECT_EQ(app_.h_AudioBufferDoneEvent, 0u);

  // With a clip: both events are made anew and the clip takes the new one.
  drive_.Write("sounds/bell.wav", WaveFile());
  app_.C_SettingINI.m_strTriggerWavPath = "C:\\sounds\\bell.wav";
  PostKernelMessage(KERNEL_RELOAD_ALARM_SOUND);
  PostKernelMessage(3);
  EXPECT_EQ(boxes.Count(), 1u);
  ASSERT_NE(app_.h_AudioBufferDoneEvent, 0u);
  EXPECT_NE(app_.h_AudioStopEvent, oldStop);
  ASSERT_NE(app_.C_AlarmWave.Block(), nullptr);
  EXPECT_EQ(app_.C_AlarmWave.Block()->hBufferDoneEvent, app_.h_AudioBufferDoneEvent);

  // Code 5 sets the stop event only while the sound plays.
  PostKernelMessage(KERNEL_STOP_ALARM_SOUND);
  PostKernelMessage(3);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_AudioStopEvent, 0),
            static_cast<w32::DWORD>(w32::WAIT_TIMEOUT));
  app_.f_AlarmAudioPlaying = 1;
  PostKernelMessage(KERNEL_STOP_ALARM_SOUND);
  PostKernelMessage(3);
  EXPECT_EQ(app_.f_AlarmAudioPlaying, 0);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_AudioStopEvent, 0), w32::WAIT_OBJECT_0);
}

// Reads everything a writer puts into the FIFO (real time, on poll).
std::string ReadFifo(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  std::string out;
  bool opened = false;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      opened = true;
    } else if (n == 0 && opened) {
      break;
    }
  }
  ::close(fd);
  return out;
}

TEST_F(ProcessThreadsTest, PlayerStartsWithTheFileAsOneArgument) {
  w32::testkit::MessageBoxRecorder boxes;
  ASSERT_EQ(InitProcessResource(), 1);
  // No player in the program folder.
  static char file[] = "C:\\backup\\CH 01 ALARM.QMK";
  PostKernelMessage(KERNEL_START_PLAYER, reinterpret_cast<w32::DWORD_PTR>(file));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Execuate player is failed");

  const std::string fifo = drive_.Path("args.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  drive_.Write("prog/VideoPlayer",
               "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + fifo + "'\n");
  ::chmod(drive_.Path("prog/VideoPlayer").c_str(), 0755);
  PostKernelMessage(KERNEL_START_PLAYER, reinterpret_cast<w32::DWORD_PTR>(file));
  EXPECT_EQ(ReadFifo(fifo), "[" + drive_.Path("backup/CH 01 ALARM.QMK") + "][CONVERT=0]");

  // A name longer than any path the platform takes is a failed start.
  static std::string longName = "C:\\" + std::string(5000, 'a') + ".qmk";
  PostKernelMessage(KERNEL_START_PLAYER, reinterpret_cast<w32::DWORD_PTR>(longName.c_str()));
  ASSERT_TRUE(boxes.WaitForCount(2));
  EXPECT_EQ(boxes.At(1).text, "Execuate player is failed");
}

TEST_F(ProcessThreadsTest, ImageTimeOutWithoutAReLoginThreadKeepsTheMailboxWorking) {
  w32::clock::UseReal();  // the tear-down's fixed waits
  ASSERT_EQ(InitProcessResource(), 1);
  // No live view is built, so the tear-down frees no handle: with the
  // handle table full, the re-login thread cannot be created.
  std::vector<w32::HANDLE> filler;
  for (w32::HANDLE h; (h = w32::CreateEvent(nullptr, 0, 0, nullptr)) != 0;) filler.push_back(h);
  ASSERT_GT(filler.size(), 1000u);
  PostKernelMessage(Get_Image_TimeOut_Message);
  // The dispatcher frees the slot as after every other code.
  const w32::DWORD slot = w32::WaitForSingleObject(app_.h_KernelMailboxSemaphore, 30000);
  const bool created = app_.h_ReLoginThread != 0;
  for (w32::HANDLE h : filler) w32::CloseHandle(h);
  ASSERT_EQ(slot, w32::WAIT_OBJECT_0);
  EXPECT_FALSE(created);
  w32::ReleaseSemaphore(app_.h_KernelMailboxSemaphore, 1, nullptr);
  // And the next request is carried out.
  PostKernelMessage(3);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_KernelMailboxSemaphore, 10000), w32::WAIT_OBJECT_0);
  w32::ReleaseSemaphore(app_.h_KernelMailboxSemaphore, 1, nullptr);
}

TEST_F(ProcessThreadsTest, ImageTimeOutEndsAReLoginThreadStillRunning) {
  w32::clock::UseReal();  // the dispatcher's 30 ms before it ends the thread
  StartDevice("wrong");   // refused: the first re-login thread keeps trying
  ASSERT_EQ(InitProcessResource(), 1);
  app_.h_ReLoginThread =
      w32::CreateThread(nullptr, 200, ReLoginThread, nullptr, 0, &app_.dw_ReLoginThreadId);
  ASSERT_NE(app_.h_ReLoginThread, 0u);
  const w32::DWORD first = app_.dw_ReLoginThreadId;
  ASSERT_TRUE(WaitForStatuses(1));  // it has started: "1"
  ASSERT_TRUE(WaitUntilBlocked(first));
  PostKernelMessage(Get_Image_TimeOut_Message);
  ASSERT_EQ(w32::WaitForSingleObject(app_.h_KernelMailboxSemaphore, 30000), w32::WAIT_OBJECT_0);
  w32::ReleaseSemaphore(app_.h_KernelMailboxSemaphore, 1, nullptr);
  // A new thread in its place; the first one has ended.
  EXPECT_NE(app_.h_ReLoginThread, 0u);
  EXPECT_NE(app_.dw_ReLoginThreadId, first);
  EXPECT_FALSE(WaitUntilBlocked(first, 500));
  ASSERT_TRUE(WaitForStatuses(2));  // the new one starts with "1" too
  EXPECT_EQ(Statuses()[1], "1");
}

// ---- the life-time count ----

struct LifeTimeCase {
  long lifeTime;
  int ticksBeforeExpiry;  // -1: never expires
};

class LifeTimeTest : public ProcessThreadsTest,
                     public ::testing::WithParamInterface<LifeTimeCase> {};

TEST_P(LifeTimeTest, ExpiresAfterItsMinutes) {
  const LifeTimeCase c = GetParam();
  CVelmoranDlg window;
  window.m_hWnd = 0x1234;
  app_.p_MainDialog = &window;
  app_.h_MainDialogHandle = window.m_hWnd;
  app_.dw_LifeTime = c.lifeTime;
  for (w32::HANDLE* e :
       {&app_.h_StartConnectionTimerEvent, &app_.h_EndConnectionTimerEvent,
        &app_.h_NotifyGetJPEGImageThreadResetEvent, &app_.h_FeedBackForNotifyResetEvent})
    *e = w32::CreateEvent(nullptr, 0, 0, nullptr);
  // Started before the thread waits for it, so the next wait is its first second.
  w32::SetEvent(app_.h_StartConnectionTimerEvent);
  app_.h_ConnectionThread =
      w32::CreateThread(nullptr, 1000, Connection_Thread, nullptr, 0, &app_.dw_ConnectionThreadId);
  const w32::DWORD tid = app_.dw_ConnectionThreadId;
  AdvanceWhenBlocked(tid, 1000);  // the first second
  if (c.lifeTime == -1) {
    EXPECT_EQ(w32::WaitForSingleObject(app_.h_ConnectionThread, 10000), w32::WAIT_OBJECT_0);
    EXPECT_EQ(app_.dw_ConnectionSeconds, 0u);
    return;
  }
  const int ticks = c.ticksBeforeExpiry < 0 ? 200 : c.ticksBeforeExpiry;
  for (int i = 0; i < ticks; ++i) {
    EXPECT_EQ(w32::WaitForSingleObject(app_.h_NotifyGetJPEGImageThreadResetEvent, 0),
              static_cast<w32::DWORD>(w32::WAIT_TIMEOUT))
        << i;
    AdvanceWhenBlocked(tid, 1000);
  }
  if (c.ticksBeforeExpiry < 0) {
    w32::SetEvent(app_.h_EndConnectionTimerEvent);
    EXPECT_EQ(w32::WaitForSingleObject(app_.h_ConnectionThread, 10000), w32::WAIT_OBJECT_0);
    EXPECT_TRUE(Statuses().empty());
    return;
  }
  // Expired: the receive thread is asked to drop its stream and answers.
  ASSERT_EQ(w32::WaitForSingleObject(app_.h_NotifyGetJPEGImageThreadResetEvent, 10000),
            w32::WAIT_OBJECT_0);
  // No answer from a receive thread: the wait for it runs out after 5 s.
  AdvanceWhenBlocked(tid, 5000);
  ASSERT_TRUE(WaitUntilBlocked(tid));
  EXPECT_EQ(std::string(window.m_strStatusText), "Life time is Up.Application shutdown later");
  {
    std::lock_guard<std::mutex> guard(g_postLock);
    EXPECT_TRUE(g_posted.empty());  // the window message follows a second later
  }
  w32::clock::Advance(1000);
  ASSERT_TRUE(WaitForPosts(1));
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_ConnectionThread, 10000), w32::WAIT_OBJECT_0);
  std::lock_guard<std::mutex> guard(g_postLock);
  EXPECT_EQ(g_posted[0].hwnd, window.m_hWnd);
  EXPECT_EQ(g_posted[0].message, WM_LIFETIMEEXPIRED);
  EXPECT_EQ(g_posted[0].message, 0x400u + 12);
  app_.p_MainDialog = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Minutes, LifeTimeTest,
                         ::testing::Values(LifeTimeCase{1, 59}, LifeTimeCase{0, 1},
                                           LifeTimeCase{-1, -1}, LifeTimeCase{-2, -1}));

// ---- the re-login ----

TEST(ReLoginBackOff, GrowsEveryTwoThousandFailuresUpToThirtySeconds) {
  const struct {
    unsigned long long failed;
    w32::DWORD ms;
  } table[] = {{0, 3000},      {1999, 3000},   {2000, 6000},   {3999, 6000},  {4000, 9000},
               {17999, 27000}, {18000, 30000}, {50000, 30000}, {~0ull, 30000}};
  for (const auto& row : table) EXPECT_EQ(ReLoginBackOffMs(row.failed), row.ms) << row.failed;
}

class ReLoginTest : public ProcessThreadsTest {
 protected:
  // Waits until `n` attempts have finished talking to the device (their
  // last trace line is written) and the thread waits again: it then sits in
  // one of its own timed waits, never in a socket wait.
  void WaitForAttemptEnd(int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::string trace = drive_.Read("prog/trace.log");
      int ends = 0;
      for (const char* line : {"login failed\r\n", "Command failed\r\n", "Command success\r\n"})
        for (std::size_t at = trace.find(line); at != std::string::npos;
             at = trace.find(line, at + 1))
          ++ends;
      if (ends >= n) break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << trace;
      WaitUntilBlocked(app_.dw_ReLoginThreadId, 50);
      std::this_thread::yield();
    }
    ASSERT_TRUE(WaitUntilBlocked(app_.dw_ReLoginThreadId));
  }
  void StartReLogin() {
    app_.h_ReLoginThread =
        w32::CreateThread(nullptr, 200, ReLoginThread, nullptr, 0, &app_.dw_ReLoginThreadId);
    ASSERT_NE(app_.h_ReLoginThread, 0u);
  }
  // Runs one failed attempt's waits and checks its statuses.
  // `beforeNext` runs before the pause that ends in the next attempt.
  void FailedAttempt(std::vector<std::string>& expected, int elapsed, w32::DWORD backOff,
                     bool busy = false, bool newAttempt = true,
                     const std::function<void()>& beforeNext = nullptr) {
    const w32::DWORD tid = app_.dw_ReLoginThreadId;
    if (newAttempt) WaitForAttemptEnd(++attempts_);
    if (busy) {
      expected.push_back("7");
      AdvanceWhenBlocked(tid, 0);
      EXPECT_EQ(Statuses(), expected);
      w32::clock::Advance(20000);
    }
    AdvanceWhenBlocked(tid, 0);
    EXPECT_EQ(Statuses(), expected);
    w32::clock::Advance(3000);
    expected.push_back("3");
    ASSERT_TRUE(WaitForStatuses(expected.size()));
    AdvanceWhenBlocked(tid, 0);
    EXPECT_EQ(Statuses(), expected);
    w32::clock::Advance(backOff - 1);
    AdvanceWhenBlocked(tid, 0);
    EXPECT_EQ(Statuses(), expected);  // not a millisecond early
    w32::clock::Advance(1);
    expected.push_back("0:" + std::to_string(elapsed));
    expected.push_back("6");
    ASSERT_TRUE(WaitForStatuses(expected.size()));
    AdvanceWhenBlocked(tid, 0);
    EXPECT_EQ(Statuses(), expected);
    if (beforeNext) beforeNext();
    w32::clock::Advance(2000);
    expected.push_back("1");
    ASSERT_TRUE(WaitForStatuses(expected.size()));
  }
  CVelmoranDlg window_;
  int attempts_ = 0;
};

TEST_F(ReLoginTest, RefusedThenBusyThenAcceptedAndRebuilt) {
  StartDevice("wrong");
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  ASSERT_EQ(InitialSemaphore(), 1);
  ASSERT_EQ(InitProcessResource(), 1);
  window_.m_hWnd = 0x77;
  app_.h_MainDialogHandle = window_.m_hWnd;
  app_.p_MainDialog = &window_;
  app_.f_Connected = 0;
  device_->AddFault("login-busy count=1");
  StartReLogin();
  std::vector<std::string> expected{"1"};
  FailedAttempt(expected, 23, 3000, /*busy=*/true);
  // The device takes the password for the third attempt.
  FailedAttempt(expected, 20 + 3 + 3 + 2 + 3, 3000, false, true,
                [&] { app_.C_SettingINI.m_strPassword = "admin"; });
  EXPECT_EQ(app_.f_Connected, 1);
  EXPECT_EQ(CountPosts(WM_RELOGINDONE), 0u);

  // Accepted: the window is asked to refresh its buttons and layout, the
  // rebuild, status 5, and two seconds later the start events.
  WaitForAttemptEnd(++attempts_);
  expected.push_back("5");
  ASSERT_TRUE(WaitForStatuses(expected.size()));
  EXPECT_EQ(Statuses(), expected);
  EXPECT_EQ(CountPosts(WM_RELOGINDONE), 1u);
  EXPECT_NE(app_.h_ConnectionThread, 0u);  // rebuilt by the init thread
  EXPECT_NE(app_.h_GetJpegImageThread, 0u);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_SUCCESS);
  // Status 5 is posted before the thread's last pause begins.
  AdvanceWhenBlocked(app_.dw_ReLoginThreadId, 2000);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_ReLoginThread, 10000), w32::WAIT_OBJECT_0);
  app_.p_MainDialog = nullptr;
}

TEST_F(ReLoginTest, RebuildWithoutAnswerIsAFailedAttempt) {
  StartDevice();
  // The mailbox and events, but no init thread to answer the rebuild.
  for (w32::HANDLE* e :
       {&app_.h_Process_Notify_InitEvent, &app_.h_Process_Reply_InitEvent,
        &app_.h_Process_Notify_TerminateEvent, &app_.h_Process_Reply_TerminateEvent})
    *e = w32::CreateEvent(nullptr, 0, 0, nullptr);
  StartReLogin();
  const w32::DWORD tid = app_.dw_ReLoginThreadId;
  WaitForAttemptEnd(++attempts_);
  w32::clock::Advance(5000);  // the rebuild's wait runs out
  ASSERT_TRUE(WaitUntilBlocked(tid));
  // It asks for the tear-down of whatever was built; nobody answers either.
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_Process_Notify_TerminateEvent, 0), w32::WAIT_OBJECT_0);
  w32::clock::Advance(10000);
  std::vector<std::string> expected{"1"};
  FailedAttempt(expected, 18, 3000, false, /*newAttempt=*/false);
  EXPECT_EQ(Statuses(), expected);  // never "5"
  w32::TerminateThread(app_.h_ReLoginThread, 31);
  w32::CloseHandle(app_.h_ReLoginThread);
  app_.h_ReLoginThread = 0;
  for (w32::HANDLE* e :
       {&app_.h_Process_Notify_InitEvent, &app_.h_Process_Reply_InitEvent,
        &app_.h_Process_Notify_TerminateEvent, &app_.h_Process_Reply_TerminateEvent}) {
    w32::CloseHandle(*e);
    *e = 0;
  }
}

// A main window whose start failed never released the live threads: its
// orderly end tears them down without waiting out their stop times (the
// receiver's answer, the display thread's join), on the manual clock.
TEST_F(ProcessThreadsTest, TearDownOfAStartNeverReleasedWaitsOutNoStopTime) {
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  ASSERT_EQ(InitialSemaphore(), 1);
  ASSERT_EQ(InitProcessResource(), 1);
  ASSERT_EQ(InitLoginResource(), 1);
  ASSERT_TRUE(WaitUntilBlocked(app_.dw_GetJpegImageThreadId));
  ASSERT_TRUE(WaitUntilBlocked(app_.dw_ShowImageDataThreadId));
  w32::DWORD helperId = 0;
  const w32::HANDLE helper = w32::CreateThread(
      nullptr, 0,
      [](w32::LPVOID) -> w32::DWORD { return static_cast<w32::DWORD>(ExitLoginResource()); },
      nullptr, 0, &helperId);
  ASSERT_NE(helper, 0u);
  // The clock runs out the tear-down's short waits (its own pause of 100 ms
  // and the short joins of the threads that never wait for an end of their
  // own), never a long one: a thread it waits for longer must end by itself,
  // however slowly the machine runs it.
  std::uint64_t advanced = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (w32::WaitForSingleObject(helper, 0) != w32::WAIT_OBJECT_0) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the tear-down waits out a long wait";
    const std::uint64_t deadline = w32::kernel::BlockedDeadline(helperId, 50);
    const std::uint64_t now = w32::clock::NowMs();
    if (deadline != 0 && deadline != UINT64_MAX && deadline > now && deadline - now <= 100) {
      w32::clock::Advance(deadline - now);
      advanced += deadline - now;
    }
  }
  w32::CloseHandle(helper);
  EXPECT_LT(advanced, 500u);
  EXPECT_EQ(app_.h_GetJpegImageThread, 0u);
  EXPECT_EQ(app_.h_ShowImageDataThread, 0u);
}

TEST_F(ProcessThreadsTest, RebuildEndsTheThreadsOfABuildNeverTornDown) {
  StartDevice();
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  ASSERT_EQ(InitialSemaphore(), 1);
  ASSERT_EQ(InitProcessResource(), 1);
  ASSERT_EQ(InitLoginResource(), 1);
  const w32::DWORD oldReceiver = app_.dw_GetJpegImageThreadId;
  const w32::DWORD oldRecorder = app_.C_UserRecord.m_dwThreadId;
  ASSERT_TRUE(WaitUntilBlocked(oldRecorder));  // waiting for a recording to start
  // A rebuild as after a rebuild whose answer came too late.
  // Its tear-down's pauses and thread waits run on the manual clock.
  w32::SetEvent(app_.h_Process_Notify_InitEvent);
  RunTimedWaitsOf(
      app_.dw_Process_Init_ThreadId,
      [&] {
        return w32::WaitForSingleObject(app_.h_Process_Reply_InitEvent, 0) == w32::WAIT_OBJECT_0;
      },
      "no answer to the rebuild");
  EXPECT_NE(app_.C_UserRecord.m_dwThreadId, oldRecorder);
  EXPECT_NE(app_.dw_GetJpegImageThreadId, oldReceiver);
  // A thread still alive would sit in its wait; ended ones are unknown.
  EXPECT_FALSE(WaitUntilBlocked(oldRecorder, 500));
  EXPECT_FALSE(WaitUntilBlocked(oldReceiver, 500));
  EXPECT_TRUE(WaitUntilBlocked(app_.C_UserRecord.m_dwThreadId));
}

TEST_F(ReLoginTest, ImageTimeOutTearsDownAndLogsInAgain) {
  StartDevice();
  ASSERT_EQ(AllocateSystemBuffer(), 1);
  ASSERT_EQ(InitialSemaphore(), 1);
  ASSERT_EQ(InitProcessResource(), 1);
  ASSERT_EQ(InitLoginResource(), 1);
  const w32::HANDLE oldReceiver = app_.h_GetJpegImageThread;
  PostKernelMessage(Get_Image_TimeOut_Message);
  // The tear-down's pause and thread waits run on the manual clock.
  RunTimedWaitsOf(
      app_.dw_Process_Terminate_ThreadId, [&] { return WaitForStatuses(1, 0); },
      "no re-login after the tear-down");
  ASSERT_TRUE(WaitForStatuses(2));  // "Start login", then "5" after the rebuild
  EXPECT_EQ(Statuses(), (std::vector<std::string>{"1", "5"}));
  AdvanceWhenBlocked(app_.dw_ReLoginThreadId, 2000);
  EXPECT_EQ(w32::WaitForSingleObject(app_.h_ReLoginThread, 10000), w32::WAIT_OBJECT_0);
  EXPECT_NE(app_.h_GetJpegImageThread, 0u);
  EXPECT_NE(app_.h_GetJpegImageThread, oldReceiver);
  EXPECT_EQ(app_.C_FunctionButtonGroup.ButtonImage(CFunctionButtonGroup::kLinkButton), 1);
}

}  // namespace
