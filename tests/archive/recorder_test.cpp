// The alarm and manual recorders against the real pool, record files on a
// temporary drive and the alarm list; the test thread is the decode thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "archive/alarm_record.h"
#include "archive/system_config.h"
#include "archive/user_record.h"
#include "archive_test_util.h"
#include "w32/clock.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"

namespace {

using archive_test::RecordedFile;

// The file's frames, checked to be the ones its header counts and its index lists.
RecordedFile ReadRecordFile(const std::string& path) {
  const RecordedFile f = archive_test::ReadRecordFile(path);
  EXPECT_TRUE(f.indexed) << path;
  EXPECT_EQ(f.headerCount, f.numbers.size()) << path;
  return f;
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app().C_PreAlarmBuffer.AllocateBuffer(), 1);
    app().C_SettingINI.m_strRecordPath = "C:\\rec";
    app().C_SettingINI.m_strServerName = "10.1.2.3";
    app().h_EndofGetJpegImageEvent = w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr);
    Login();
  }
  void TearDown() override {
    w32::SetEvent(app().h_EndofGetJpegImageEvent);
    WaitThreads();
    alarm().ExitThread();
    user().ExitThread();
    g_SystemConfig.AlarmDB_CloseFile();
    w32::CloseHandle(app().h_EndofGetJpegImageEvent);
  }
  // What a login builds for the recorders: new semaphores and events, new threads.
  void Login() {
    ASSERT_EQ(alarm().CreateResource(), 1);
    ASSERT_EQ(user().CreateResource(), 1);
    ASSERT_EQ(alarm().CreateThread(0), 1);
    ASSERT_EQ(user().CreateThread(0), 1);
  }
  void WaitThreads() {
    for (w32::HANDLE h : {alarm().m_hThread, user().m_hThread}) {
      if (h) {
        ASSERT_EQ(w32::WaitForSingleObject(h, w32::INFINITE), w32::WAIT_OBJECT_0);
      }
    }
  }
  // The end of the live stream, the teardown and a new login.
  void Relogin() {
    w32::SetEvent(app().h_EndofGetJpegImageEvent);
    WaitThreads();
    alarm().ExitThread();
    user().ExitThread();
    w32::ResetEvent(app().h_EndofGetJpegImageEvent);
    Login();
  }
  // Frame n: n % 200 + 1 bytes of value n % 256.
  void Put(int from, int to) {
    for (int n = from; n < to; ++n) {
      std::vector<w32::BYTE> frame(std::size_t(n % 200) + 1, w32::BYTE(n));
      ASSERT_EQ(app().C_PreAlarmBuffer.PutFrame(frame.data(), w32::DWORD(frame.size()), 1000u + n,
                                                0, {1, 320, 240}),
                1);
    }
  }
  // Waits until the recorder has finished its pass over the last pooled frame
  // (it gives the pool back at the end of each pass), so that a stop sent
  // next cannot overtake that frame.
  static void Settle(const CRecorderResources& recorder) {
    ASSERT_EQ(w32::WaitForSingleObject(recorder.m_hPoolFreeSemaphore, w32::INFINITE),
              w32::WAIT_OBJECT_0);
    w32::ReleaseSemaphore(recorder.m_hPoolFreeSemaphore, 1, nullptr);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(env_.Drive().Path("rec"))) {
      if (e.path().extension() == ".qmk") names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<AlarmDbRecord> AlarmList() {
    std::ifstream in(env_.Drive().Path("prog/AlarmData.dat"), std::ios::binary);
    AlarmDbHeader h{};
    std::vector<AlarmDbRecord> items;
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return items;
    items.resize(h.wCount);
    in.read(reinterpret_cast<char*>(items.data()),
            std::streamsize(h.wCount * sizeof(AlarmDbRecord)));
    return items;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int n = from; n < to; ++n) v.push_back(n % 256);
    return v;
  }
  int StartAlarm() {
    CString folder = app().C_SettingINI.RecordPath();
    return alarm().StartRecord(folder, 0);
  }
  int StartUser() {
    CString folder = app().C_SettingINI.RecordPath();
    return user().StartRecord(folder, 0);
  }
  CAppState& app() { return env_.App(); }
  CAlarmRecord& alarm() { return app().C_AlarmRecord; }
  CUserRecord& user() { return app().C_UserRecord; }

  archive_test::AppOnTempDrive env_;
};

TEST_F(RecorderTest, AlarmWritesThePreAlarmFramesThenEveryNewOneAndListsTheFile) {
  struct Case {
    int pooledBefore, firstValue;
  } cases[] = {
      {5, 0},    // the pool from slot 0 up to the waking frame
      {19, 20},  // the waking frame fills the ring exactly: no pre-alarm part
      {25, 6},   // a full ring: 20 frames, oldest first, the waking frame last
  };
  int listed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pooledBefore);
    for (const std::string& f : Files()) std::filesystem::remove(f);
    Relogin();
    app().C_PreAlarmBuffer.m_wWriteIndex = 0;
    Put(0, c.pooledBefore);
    ASSERT_EQ(StartAlarm(), 1);
    EXPECT_EQ(alarm().m_fTriggered, 1);
    Put(c.pooledBefore, c.pooledBefore + 3);
    Settle(alarm());
    EXPECT_EQ(alarm().StopRecord(), 1);
    EXPECT_EQ(alarm().m_hRecordFile, 0u);
    EXPECT_EQ(alarm().m_fTriggered, 0);
    EXPECT_EQ(alarm().m_bInfoPending, 0xFF);

    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const RecordedFile f = ReadRecordFile(files[0]);
    const std::vector<int> expected = Range(c.firstValue, c.pooledBefore + 3);
    EXPECT_EQ(f.values, expected);
    EXPECT_EQ(f.headerCount, expected.size());
    EXPECT_EQ(f.trailerCount, expected.size());
    for (std::size_t k = 0; k < f.numbers.size(); ++k) EXPECT_EQ(f.numbers[k], k + 1);

    const auto list = AlarmList();
    ASSERT_EQ(list.size(), std::size_t(++listed));
    EXPECT_EQ(list.back().dwFrames, expected.size());
    EXPECT_STREQ(list.back().szServer, "10.1.2.3");
    EXPECT_EQ(std::filesystem::path(files[0]).filename().string(),
              std::string(list.back().szPath).substr(std::string("C:\\rec\\").size()));
    EXPECT_NE(list.back().stStart.wYear, 0);
  }
}

TEST_F(RecorderTest, AlarmFinishesOnTheEndOfTheStreamAndOnExitRecord) {
  for (bool endOfStream : {true, false}) {
    SCOPED_TRACE(endOfStream);
    Relogin();
    app().C_PreAlarmBuffer.m_wWriteIndex = 0;  // no frames from before the login
    ASSERT_EQ(StartAlarm(), 1);
    Put(0, 4);
    Settle(alarm());
    if (endOfStream)
      w32::SetEvent(app().h_EndofGetJpegImageEvent);
    else
      alarm().ExitRecord();
    ASSERT_EQ(w32::WaitForSingleObject(alarm().m_hThread, w32::INFINITE), w32::WAIT_OBJECT_0);
    EXPECT_EQ(alarm().m_hRecordFile, 0u);
    EXPECT_EQ(alarm().m_fRecording, 0);
    EXPECT_FALSE(alarm().m_File.IsOpen());
    ASSERT_FALSE(AlarmList().empty());
    EXPECT_EQ(AlarmList().back().dwFrames, 4u);
    if (!endOfStream) {
      CString folder = "C:\\rec";
      EXPECT_EQ(alarm().StartRecord(folder, 0), 0);  // refused after ExitRecord
    }
  }
}

TEST_F(RecorderTest, AlarmWithoutAFileIsReadyForTheNextAlarm) {
  CString missing = "C:\\nowhere";
  EXPECT_EQ(alarm().StartRecord(missing, 0), 0);
  EXPECT_EQ(missing, CString("C:\\nowhere\\"));  // the caller's copy is completed
  EXPECT_EQ(alarm().m_hRecordFile, 0u);
  // The alarm counts as triggered, so the parser does not retry it on every
  // frame; its end makes the recorder ready again without any wait.
  EXPECT_EQ(alarm().m_fTriggered, 1);
  Put(0, 2);  // the idle recorder does not hold the pool
  EXPECT_EQ(alarm().StopRecord(), 1);
  EXPECT_EQ(alarm().m_fTriggered, 0);
  EXPECT_TRUE(AlarmList().empty());
  EXPECT_EQ(StartAlarm(), 1);
  Put(2, 3);
  Settle(alarm());
  alarm().StopRecord();
  ASSERT_EQ(AlarmList().size(), 1u);
  EXPECT_EQ(AlarmList()[0].dwFrames, 3u);  // two pre-alarm frames and the waking one
}

TEST_F(RecorderTest, RecordingsStoppedBeforeAnyFrameAreValidEmptyFiles) {
  ASSERT_EQ(StartAlarm(), 1);
  alarm().StopRecord();
  ASSERT_EQ(StartUser(), 1);
  user().StopRecord();
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& path : files) {
    const RecordedFile f = ReadRecordFile(path);
    EXPECT_EQ(f.headerCount, 0u) << path;
    EXPECT_EQ(f.trailerCount, 0u) << path;
  }
  const auto list = AlarmList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dwFrames, 0u);
  EXPECT_NE(list[0].stStart.wYear, 0);  // the time the file was made
  Put(0, 3);                            // the writer is not held by the finished recordings
  EXPECT_EQ(alarm().m_fRecording, 0);
  EXPECT_EQ(user().m_fRecording, 0);
}

// (The main window's report of such a stop is tested through the window.)
TEST_F(RecorderTest, AFullDiskStopsTheRecordingWithACompleteFile) {
  for (bool alarmRecording : {true, false}) {
    SCOPED_TRACE(alarmRecording);
    for (const std::string& f : Files()) std::filesystem::remove(f);
    CRecorderResources& recorder = alarmRecording ? static_cast<CRecorderResources&>(alarm())
                                                  : static_cast<CRecorderResources&>(user());
    app().C_PreAlarmBuffer.m_wWriteIndex = 0;
    Relogin();
    ASSERT_EQ(alarmRecording ? StartAlarm() : StartUser(), 1);
    Put(0, 3);
    Settle(recorder);
    {
      // Room for the index trailer and an alarm-list entry, not for a frame
      // of 5000 bytes.
      w32::testkit::DiskFull full(500);
      const std::vector<w32::BYTE> big(5000, 0xEE);
      ASSERT_EQ(app().C_PreAlarmBuffer.PutFrame(big.data(), 5000, 0, 0, {1, 320, 240}), 1);
      Settle(recorder);
      EXPECT_EQ(recorder.m_fRecording, 0);
      Put(101, 103);  // the stopped recording holds nothing
    }
    const auto files = Files();
    ASSERT_EQ(files.size(), 1u);
    const RecordedFile f = ReadRecordFile(files[0]);  // checks the size against the trailer
    EXPECT_EQ(f.headerCount, 3u);
    EXPECT_EQ(f.trailerCount, 3u);
    EXPECT_EQ(f.values, Range(0, 3));
    if (alarmRecording) {
      // The alarm stays triggered until it ends: it starts no new file.
      EXPECT_EQ(alarm().m_fTriggered, 1);
      EXPECT_EQ(alarm().StopRecord(), 1);
      EXPECT_EQ(alarm().m_fTriggered, 0);
      ASSERT_EQ(AlarmList().size(), 1u);
      EXPECT_EQ(AlarmList()[0].dwFrames, 3u);
    }
  }
  // No room for the trailer either: the last frame is given up for it.
  for (const std::string& f : Files()) std::filesystem::remove(f);
  ASSERT_EQ(StartUser(), 1);
  Put(10, 12);
  Settle(user());
  {
    w32::testkit::DiskFull full(0);
    Put(12, 13);
    Settle(user());
  }
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  const RecordedFile f = ReadRecordFile(files[0]);
  EXPECT_EQ(f.headerCount, 1u);
  EXPECT_EQ(f.values, Range(10, 11));
  EXPECT_EQ(f.lastStamp, f.stamps.back());
}

TEST_F(RecorderTest, LongAlarmRollsOverAndListsEveryFile) {
  Put(0, 21);
  ASSERT_EQ(StartAlarm(), 1);
  Put(21, 6007);  // 20 pre-alarm frames (the last one woke the thread) + 5985 new
  Settle(alarm());
  alarm().StopRecord();
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::uint32_t> counts;
  for (const auto& path : files) {
    const RecordedFile f = ReadRecordFile(path);
    EXPECT_EQ(f.trailerCount, f.headerCount);
    counts.push_back(f.headerCount);
  }
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{5, 6000}));
  const auto list = AlarmList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].dwFrames, 6000u);
  EXPECT_EQ(list[1].dwFrames, 5u);
  EXPECT_STRNE(list[0].szPath, list[1].szPath);
}

// A roll-over whose new file cannot be made lists the full file once, with
// the frames it holds, and ends the recording. (The list is full, so its
// appends rewrite it in place and need no room on the full disk.)
TEST_F(RecorderTest, AlarmRollOverWithoutANewFileListsTheFullFileOnce) {
  std::string list(4, '\0');
  list[0] = char(0x87), list[1] = char(0x99), list[2] = 0, list[3] = 4;  // 1024 records
  for (int i = 0; i < 1024; ++i) {
    AlarmDbRecord r{};
    std::snprintf(r.szPath, sizeof r.szPath, "C:\\old\\%d.qmk", i);
    r.dwFrames = 1;
    list.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  env_.Drive().Write("prog/AlarmData.dat", list);
  Put(0, 21);
  ASSERT_EQ(StartAlarm(), 1);
  Put(21, 6002);  // 20 pre-alarm frames (the last one woke the thread) and 5980 new: full
  Settle(alarm());
  {
    // Room for the full file's index trailer, not for the next file's header.
    w32::testkit::DiskFull full(6000 * 8 + 4 + 10);
    Put(6002, 6003);
    Settle(alarm());
    EXPECT_EQ(alarm().m_fRecording, 0);
    EXPECT_EQ(alarm().m_hRecordFile, 0u);
  }
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  const RecordedFile f = ReadRecordFile(files[0]);
  EXPECT_EQ(f.headerCount, 6000u);
  EXPECT_EQ(f.trailerCount, 6000u);
  const auto entries = AlarmList();
  ASSERT_EQ(entries.size(), 1024u);
  EXPECT_STREQ(entries[1022].szPath, "C:\\old\\1023.qmk");  // one entry was added
  EXPECT_EQ(entries[1023].dwFrames, 6000u);
  EXPECT_EQ(std::string(entries[1023].szPath),
            "C:\\rec\\" + std::filesystem::path(files[0]).filename().string());
  Put(6003, 6005);  // the ended recording holds nothing
}

// A roll-over's file goes into the folder "Record Path" names at that
// moment: a folder changed during a long recording takes effect there.
TEST_F(RecorderTest, RollOverFollowsTheCurrentRecordPath) {
  env_.Drive().Write("rec2/.keep", "");
  ASSERT_EQ(StartUser(), 1);
  Put(0, 6000);
  Settle(user());
  app().C_SettingINI.SetRecordPath("C:\\rec2");
  Put(6000, 6003);
  Settle(user());
  user().StopRecord();
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(ReadRecordFile(Files()[0]).headerCount, 6000u);
  std::vector<std::string> moved;
  for (const auto& e : std::filesystem::directory_iterator(env_.Drive().Path("rec2")))
    if (e.path().extension() == ".qmk") moved.push_back(e.path().string());
  ASSERT_EQ(moved.size(), 1u);
  const RecordedFile f = ReadRecordFile(moved[0]);
  EXPECT_EQ(f.values, Range(6000, 6003));
  EXPECT_EQ(f.numbers, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(app().C_SettingINI.RecordPath(), CString("C:\\rec2\\"));  // completed
}

TEST_F(RecorderTest, ManualRecordingRollsOverIntoFilesNamedByTheirOwnTime) {
  auto name = [](const std::string& path) {
    return std::filesystem::path(path).filename().string();
  };
  w32::SYSTEMTIME start;
  w32::GetLocalTime(&start);
  ASSERT_EQ(StartUser(), 1);
  Put(0, 6000);
  Settle(user());
  w32::clock::Advance(61 * 1000);  // the roll-overs come a minute and two minutes later
  Put(6000, 12000);
  Settle(user());
  w32::clock::Advance(61 * 1000);
  Put(12000, 12005);
  Settle(user());
  user().StopRecord();
  const auto files = Files();
  ASSERT_EQ(files.size(), 3u);
  std::vector<std::uint32_t> counts;
  for (const auto& path : files) {
    const RecordedFile f = ReadRecordFile(path);
    EXPECT_EQ(f.trailerCount, f.headerCount);
    EXPECT_EQ(f.numbers.front(), 1u);
    counts.push_back(f.headerCount);
  }
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{6000, 6000, 5}));  // names sort by time
  EXPECT_EQ(name(files[0]), CRecordFile::MakeFileName(0, start, ""));
  w32::SYSTEMTIME t = start;
  for (int i = 1; i < 3; ++i) {
    t.wMinute = w32::WORD((start.wMinute + i) % 60);  // the manual clock starts at a full hour
    t.wSecond = w32::WORD((start.wSecond + i) % 60);
    EXPECT_EQ(name(files[i]), CRecordFile::MakeFileName(0, t, "")) << i;
  }
  EXPECT_EQ(ReadRecordFile(files[2]).values, Range(12000, 12005));
}

TEST_F(RecorderTest, ManualRecordingHoldsEveryFrameAfterTheStart) {
  Put(0, 7);  // pooled before the start: not recorded
  ASSERT_EQ(StartUser(), 1);
  EXPECT_EQ(user().m_fNeedHeader, 1);
  Put(7, 19);
  Settle(user());
  EXPECT_EQ(user().StopRecord(), 1);
  EXPECT_EQ(user().m_hRecordFile, 0u);
  EXPECT_EQ(user().m_fRecording, 0);
  EXPECT_EQ(user().StopRecord(), 1);  // nothing open any more
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  const RecordedFile f = ReadRecordFile(files[0]);
  EXPECT_EQ(f.values, Range(7, 19));
  EXPECT_EQ(f.headerCount, 12u);
  EXPECT_EQ(f.trailerCount, 12u);
  EXPECT_EQ(f.numbers.back(), 12u);
  EXPECT_TRUE(AlarmList().empty());

  // A second recording in the same second keeps the first file.
  ASSERT_EQ(StartUser(), 1);
  Put(19, 21);
  Settle(user());
  user().StopRecord();
  ASSERT_EQ(Files().size(), 2u);
  EXPECT_EQ(ReadRecordFile(Files()[0]).headerCount, 12u);
}

TEST_F(RecorderTest, ManualRecordingSurvivesALossOfTheStreamInOneFile) {
  ASSERT_EQ(StartUser(), 1);
  Put(0, 3);
  // Image time-out: the live view and the recorder threads end, the file stays.
  w32::SetEvent(app().h_EndofGetJpegImageEvent);
  WaitThreads();
  EXPECT_EQ(user().m_fRecording, 1);
  EXPECT_NE(user().m_hRecordFile, 0u);
  // Re-login: new kernel objects and threads, then the resume.
  Relogin();
  EXPECT_EQ(user().ResumeRecord(), 1);
  Put(3, 8);
  Settle(user());
  user().StopRecord();
  EXPECT_EQ(user().ResumeRecord(), 0);
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  const RecordedFile f = ReadRecordFile(files[0]);
  EXPECT_EQ(f.values, Range(0, 8));
  EXPECT_EQ(f.numbers, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(RecorderTest, ASuspendedRecordingNeverHoldsTheLivePicture) {
  ASSERT_EQ(StartUser(), 1);
  Put(0, 3);
  Settle(user());
  w32::SetEvent(app().h_EndofGetJpegImageEvent);
  WaitThreads();
  // New kernel objects, frames pooled before the recorder's thread exists:
  // the writer neither waits for it nor hands it a frame.
  w32::ResetEvent(app().h_EndofGetJpegImageEvent);
  alarm().ExitThread();
  user().ExitThread();
  ASSERT_EQ(alarm().CreateResource(), 1);
  ASSERT_EQ(user().CreateResource(), 1);
  Put(3, 10);
  EXPECT_EQ(user().ResumeRecord(), 1);  // before the thread: it takes over when it starts
  ASSERT_EQ(alarm().CreateThread(0), 1);
  ASSERT_EQ(user().CreateThread(0), 1);
  Put(10, 12);
  Settle(user());
  user().StopRecord();
  const RecordedFile f = ReadRecordFile(Files().at(0));
  std::vector<int> expected = Range(0, 3);
  for (int v : Range(10, 12)) expected.push_back(v);
  EXPECT_EQ(f.values, expected);
  EXPECT_EQ(f.numbers, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(RecorderTest, ManualStopDuringTheOutageCompletesTheFile) {
  ASSERT_EQ(StartUser(), 1);
  Put(0, 3);
  w32::SetEvent(app().h_EndofGetJpegImageEvent);
  WaitThreads();
  Put(3, 4);  // the pool writer hands this frame to the suspended recorder
  EXPECT_EQ(user().StopRecord(), 1);
  EXPECT_EQ(user().m_hRecordFile, 0u);
  EXPECT_EQ(user().m_fRecording, 0);
  Put(4, 6);  // and is not held by it any more
  const RecordedFile f = ReadRecordFile(Files().at(0));
  EXPECT_EQ(f.headerCount, 3u);
  EXPECT_EQ(f.trailerCount, 3u);
  // The next login does not resume it.
  Relogin();
  Put(6, 8);
  EXPECT_EQ(user().m_fRecording, 0);
}

// Runs `body` on a thread of the layer; the destructor joins it.
class LayerThread {
 public:
  explicit LayerThread(std::function<void()> body) : body_(std::move(body)) {
    handle_ = w32::CreateThread(nullptr, 0, &Run, this, 0, &id_);
  }
  ~LayerThread() {
    w32::WaitForSingleObject(handle_, w32::INFINITE);
    w32::CloseHandle(handle_);
  }
  LayerThread(const LayerThread&) = delete;
  LayerThread& operator=(const LayerThread&) = delete;
  w32::DWORD Id() const { return id_; }

 private:
  static w32::DWORD Run(w32::LPVOID self) {
    static_cast<LayerThread*>(self)->body_();
    return 0;
  }
  std::function<void()> body_;
  w32::HANDLE handle_ = 0;
  w32::DWORD id_ = 0;
};

// The end of the session waits for a finish that a stop (a tear-down's, the
// operator's) waits for too: both learn of it as it happens. Neither waits
// out its time-out, which the manual clock would never let run out.
TEST_F(RecorderTest, EveryWaiterLearnsOfTheFinishAtOnce) {
  ASSERT_EQ(StartUser(), 1);
  Put(0, 3);
  Settle(user());
  // The test holds the pool: asked to stop, the recorder waits for it before
  // it finishes, until both waiters wait.
  ASSERT_EQ(w32::WaitForSingleObject(user().m_hPoolFreeSemaphore, w32::INFINITE),
            w32::WAIT_OBJECT_0);
  const std::uint64_t deadline = w32::clock::NowMs() + CRecorderResources::kEndWaitMs;
  CString left = "not returned";
  {
    // (No assertion returns early here: the threads would wait for ever.)
    LayerThread stop([&] { user().StopRecord(); });
    EXPECT_TRUE(w32::kernel::WaitUntilBlocked(stop.Id()));
    LayerThread end([&] {
      user().StopForEnd();
      left = user().FinishForEnd(deadline);
    });
    EXPECT_TRUE(w32::kernel::WaitUntilBlocked(end.Id()));
    EXPECT_TRUE(w32::kernel::WaitUntilBlocked(user().m_dwThreadId));  // for the pool
    w32::ReleaseSemaphore(user().m_hPoolFreeSemaphore, 1, nullptr);
    EXPECT_TRUE(w32::kernel::WaitUntilBlocked(user().m_dwThreadId));  // finished: idle
    bool waitingStill = false;
    for (const LayerThread* waiter : {&stop, &end}) {
      const bool blocked = w32::kernel::WaitUntilBlocked(waiter->Id());
      EXPECT_FALSE(blocked) << (waiter == &stop ? "the stop" : "the end") << " still waits";
      waitingStill = waitingStill || blocked;
    }
    if (waitingStill) w32::clock::AdvanceTo(deadline);  // lets it go
  }
  EXPECT_TRUE(left.IsEmpty()) << left.GetString();
  const RecordedFile f = ReadRecordFile(Files().at(0));
  EXPECT_EQ(f.values, Range(0, 3));
}

TEST_F(RecorderTest, ThreadsEndOnTheEndOfTheStreamAndOnExitThread) {
  Relogin();  // the threads ended on the end of the stream

  // Idle threads do not end by themselves: ExitThread terminates them after 10 ms.
  w32::clock::UseReal();
  alarm().ExitThread();
  user().ExitThread();
  EXPECT_EQ(alarm().m_hThread, 0u);
  EXPECT_EQ(user().m_hThread, 0u);
}

}  // namespace
