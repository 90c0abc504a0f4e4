// The recorders behind the real live picture: the emulator streams frames
// with an alarm event on loopback, the receive thread's frame header parser
// starts and stops the alarm recorder, the decode thread pools every frame,
// and the files are read back with a reader of the record format's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/alarm_record.h"
#include "archive/system_config.h"
#include "archive/user_record.h"
#include "archive_test_util.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "emu/faults.h"
#include "recording_reader.h"
#include "w32/clock.h"
#include "w32/kernel.h"

namespace {
using archive_test::ReadRecording;
using archive_test::Recording;
using archive_test::U16;
using archive_test::U32;

class RecorderLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::clock::UseReal();  // the device streams in real time
    emu::DeviceConfig config;
    config.model = "652M";
    config.fps = 0;  // as fast as the client reads
    config.check_cookies = false;
    // An alarm on frames 60 to 99 of the stream.
    if (MotionAndVideoLoss()) {
      // Motion on frames 60 to 99, no picture on frames 70 to 79 of them.
      config.faults.push_back(emu::ParseFault("event mode=motion bits=0x2 at=60 frames=40"));
      config.faults.push_back(emu::ParseFault("event mode=video-loss bits=0x1 at=70 frames=10"));
    } else {
      config.faults.push_back(emu::ParseFault("event mode=alarm bits=0x1 at=60 frames=40"));
    }
    if (DropsTheFirstStream()) config.faults.push_back(emu::ParseFault("stream mode=drop at=150"));
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();

    CAppState& a = app();
    a.str_ProductID = "652M";
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_strUsername = "admin";
    a.C_SettingINI.m_strPassword = "admin";
    a.C_SettingINI.m_wWebPort = device_->WebPort();
    a.C_SettingINI.m_strRecordPath = "C:\\rec";
    a.C_SettingINI.m_bAlarmTriggerRecord = 1;
    SetSessionCookie("live1234", 8);
    ASSERT_EQ(AllocateSystemBuffer(), 1);
    ASSERT_EQ(InitialSemaphore(), 1);
    ASSERT_EQ(InitProcessResource(), 1);
    ASSERT_EQ(InitLoginResource(), 1);
    w32::SetEvent(a.h_StartToGetJpegImageEvent);
  }
  void TearDown() override {
    device_->Stop();
    // The process threads first, so that no time-out or re-login tears the
    // live view down beside us.
    ExitProcessResource();
    ExitLoginResource();
    FreeSemaphore();
    FreeSystemBuffer();
    g_SystemConfig.AlarmDB_CloseFile();
    ClearSessionCookie();
    device_->Stop();
  }
  std::vector<std::string> Files(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(env_.Drive().Path("rec")))
      if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The device goes away and the live view is torn down as on an image
  // time-out: every recorder thread sees the end of the stream. The second
  // message waits for the mailbox, which the first one frees once done.
  void EndStream() {
    device_->Stop();
    PostKernelMessage(Get_Image_TimeOut_Message);
    PostKernelMessage(0);
  }
  CAppState& app() { return env_.App(); }
  virtual bool DropsTheFirstStream() const { return false; }
  virtual bool MotionAndVideoLoss() const { return false; }

  archive_test::AppOnTempDrive env_;
  std::unique_ptr<emu::Device> device_;
};

TEST_F(RecorderLiveTest, AnAlarmInTheStreamIsRecordedWithItsPreAlarmFramesAndListed) {
  // Long after the alarm's last frame (the device runs at most a few socket
  // buffers ahead of the client).
  ASSERT_TRUE(device_->WaitForFrames(400, std::chrono::seconds(60)));
  EndStream();

  const auto files = Files("ALARM_MJPEG_");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("_live.qmk"), std::string::npos);  // the cookie's first characters
  const Recording r = ReadRecording(files[0]);
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.trailerCount, r.headerCount);
  EXPECT_TRUE(r.indexMatches);
  // 20 pre-alarm frames and the alarm's 40, give or take the frame or two
  // that the receiver runs ahead of the decoder.
  EXPECT_GE(r.headerCount, 57u);
  EXPECT_LE(r.headerCount, 63u);
  ASSERT_EQ(r.frames.size(), r.headerCount);
  for (std::size_t k = 0; k < r.frames.size(); ++k) {
    EXPECT_EQ(r.frames[k].number, k + 1);
    EXPECT_TRUE(r.frames[k].jpeg) << k;
    if (k) {
      EXPECT_GE(r.frames[k].timeStamp, r.frames[k - 1].timeStamp) << k;  // in stream order
    }
  }
  EXPECT_EQ(r.firstStamp, r.frames.front().timeStamp);
  EXPECT_EQ(r.lastStamp, r.frames.back().timeStamp);

  std::ifstream in(env_.Drive().Path("prog/AlarmData.dat"), std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(list.size(), 4 + sizeof(AlarmDbRecord));
  EXPECT_EQ(U16(list, 0), 0x9987u);
  EXPECT_EQ(U16(list, 2), 1u);
  EXPECT_EQ(U32(list, 4 + 280), r.headerCount);
  EXPECT_EQ(std::string(list.c_str() + 4 + 284), "127.0.0.1");
  EXPECT_NE(U16(list, 4 + 4), 0u);  // start time stamped from the first pooled frame
  EXPECT_TRUE(Files("USER_MJPEG_").empty());
}

TEST_F(RecorderLiveTest, AManualRecordingHoldsEveryFrameFromItsStartAndStaysOpenOverTheEnd) {
  ASSERT_TRUE(device_->WaitForFrames(5, std::chrono::seconds(30)));
  CString folder = app().C_SettingINI.RecordPath();
  ASSERT_EQ(app().C_UserRecord.StartRecord(folder, 0), 1);
  const std::uint64_t sent = device_->FramesSent();
  ASSERT_TRUE(device_->WaitForFrames(sent + 30, std::chrono::seconds(30)));
  // The stream ends: the recording is suspended with its file open.
  EndStream();
  EXPECT_EQ(w32::InterlockedCompareExchange(&app().C_UserRecord.m_fRecording, 0, 0), 1);
  ASSERT_NE(app().C_UserRecord.m_hRecordFile, 0u);
  // A stop while suspended completes the file at once.
  EXPECT_EQ(app().C_UserRecord.StopRecord(), 1);
  EXPECT_EQ(app().C_UserRecord.m_hRecordFile, 0u);
  const auto files = Files("USER_MJPEG_");
  ASSERT_EQ(files.size(), 1u);
  const Recording r = ReadRecording(files[0]);
  EXPECT_EQ(r.kind, 0u);
  EXPECT_GE(r.headerCount, 1u);
  EXPECT_EQ(r.trailerCount, r.headerCount);
  EXPECT_TRUE(r.indexMatches);
  for (std::size_t k = 0; k < r.frames.size(); ++k) {
    EXPECT_EQ(r.frames[k].number, k + 1);
    EXPECT_TRUE(r.frames[k].jpeg) << k;
  }
}

class RecorderMotionTest : public RecorderLiveTest {
 protected:
  bool MotionAndVideoLoss() const override { return true; }
};

TEST_F(RecorderMotionTest, MotionIsRecordedAndFramesWithoutPictureKeepTheirMark) {
  ASSERT_TRUE(device_->WaitForFrames(400, std::chrono::seconds(60)));
  EndStream();
  const auto files = Files("ALARM_MJPEG_");
  ASSERT_EQ(files.size(), 1u);
  const Recording r = ReadRecording(files[0]);
  EXPECT_EQ(r.trailerCount, r.headerCount);
  EXPECT_TRUE(r.indexMatches);
  EXPECT_GE(r.headerCount, 57u);
  EXPECT_LE(r.headerCount, 63u);
  // The ten frames without picture, in one run, each still a (black) JPEG.
  std::size_t first = r.frames.size(), count = 0;
  for (std::size_t k = 0; k < r.frames.size(); ++k) {
    EXPECT_TRUE(r.frames[k].jpeg) << k;
    if (!r.frames[k].noImage) continue;
    first = std::min(first, k);
    ++count;
  }
  EXPECT_EQ(count, 10u);
  for (std::size_t k = first; k < first + count && k < r.frames.size(); ++k)
    EXPECT_TRUE(r.frames[k].noImage) << k;
}

// The device drops the first stream at its frame 150: the image time-out
// tears the live view down, the re-login logs in again and builds it anew,
// and the manual recording resumes in its file.
class RecorderReloginTest : public RecorderLiveTest {
 protected:
  bool DropsTheFirstStream() const override { return true; }
};

TEST_F(RecorderReloginTest, AManualRecordingGoesOnInTheSameFileAfterTheReLogin) {
  ASSERT_TRUE(device_->WaitForFrames(100, std::chrono::seconds(30)));
  CString folder = app().C_SettingINI.RecordPath();
  ASSERT_EQ(app().C_UserRecord.StartRecord(folder, 0), 1);
  // The second stream, after the re-login, runs on.
  ASSERT_TRUE(
      device_->WaitUntil([&] { return device_->Streams().size() >= 2; }, std::chrono::seconds(60)));
  ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 60, std::chrono::seconds(30)));
  EXPECT_EQ(w32::InterlockedCompareExchange(&app().C_UserRecord.m_fRecording, 0, 0), 1);
  EXPECT_EQ(app().C_UserRecord.StopRecord(), 1);
  EXPECT_EQ(app().C_UserRecord.m_hRecordFile, 0u);

  const auto files = Files("USER_MJPEG_");
  ASSERT_EQ(files.size(), 1u);
  const Recording r = ReadRecording(files[0]);
  EXPECT_EQ(r.trailerCount, r.headerCount);
  EXPECT_TRUE(r.indexMatches);
  // Frames of both streams, numbered on across the gap: the second stream's
  // time stamps start again from its own beginning.
  ASSERT_GE(r.frames.size(), 40u);
  std::size_t restarts = 0;
  for (std::size_t k = 0; k < r.frames.size(); ++k) {
    EXPECT_EQ(r.frames[k].number, k + 1);
    EXPECT_TRUE(r.frames[k].jpeg) << k;
    if (k && r.frames[k].timeStamp < r.frames[k - 1].timeStamp) ++restarts;
  }
  EXPECT_EQ(restarts, 1u);
  // The alarm of the first stream was finished by the time-out and listed.
  EXPECT_FALSE(Files("ALARM_MJPEG_").empty());
}

}  // namespace
