// The schedule recorder against the real pool on the manual clock, its
// ".qm4" files read back byte by byte; the test thread is the decode thread.
#include "archive/sch_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {
using archive_test::U16;
using archive_test::U32;
using archive_test::U8;

struct Qm4 {
  std::uint32_t count = 0, start = 0, end = 0, marker = 0, trailerCount = 0;
  std::string address;
  int kind = 0, byte16 = -1;
  w32::SYSTEMTIME first{};
  std::vector<std::uint32_t> numbers, offsets, indexOffsets, marks;
  std::vector<int> values;
};

// Reads a ".qm4" file by its layout alone.
Qm4 Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Qm4 q;
  q.count = U32(b, 0);
  q.start = U32(b, 4);
  q.end = U32(b, 8);
  q.address = std::to_string(U8(b, 12)) + "." + std::to_string(U8(b, 13)) + "." +
              std::to_string(U8(b, 14)) + "." + std::to_string(U8(b, 15));
  q.byte16 = int(U8(b, 16));
  q.kind = int(U8(b, 17));
  q.first.wYear = w32::WORD(U16(b, 48));
  q.first.wMonth = w32::WORD(U16(b, 50));
  q.first.wHour = w32::WORD(U16(b, 56));
  q.first.wSecond = w32::WORD(U16(b, 60));
  q.marker = U32(b, 68);
  std::size_t at = 96;
  for (std::uint32_t k = 0; k < q.count; ++k) {
    q.offsets.push_back(std::uint32_t(at));
    q.numbers.push_back(U32(b, at));
    q.marks.push_back(U32(b, at + 8));
    const std::uint32_t length = U32(b, at + 4);
    q.values.push_back(int(U8(b, at + 56)));
    at += 56 + length;
  }
  for (std::uint32_t k = 0; k < q.count; ++k) q.indexOffsets.push_back(U32(b, at + 8 * k));
  EXPECT_EQ(b.size(), at + 8 * q.count + 4);
  q.trailerCount = U32(b, b.size() - 4);
  return q;
}

// The frames a ".qm4" file holds whole, found by their descriptors alone
// (numbered from 1), its block's count, and where the frames end.
struct HeldFrames {
  std::uint32_t blockCount = 0;
  std::vector<std::uint32_t> offsets;
  std::size_t end = 96, size = 0;
};

HeldFrames ReadHeld(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HeldFrames h;
  h.size = b.size();
  if (b.size() < 96) return h;
  h.blockCount = U32(b, 0);
  while (h.end + 56 <= b.size() && U32(b, h.end) == h.offsets.size() + 1) {
    const std::size_t next = h.end + 56 + U32(b, h.end + 4);
    if (next > b.size()) break;
    h.offsets.push_back(std::uint32_t(h.end));
    h.end = next;
  }
  return h;
}

class SchRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app().C_PreAlarmBuffer.AllocateBuffer(), 1);
    app().C_SettingINI.m_strRecordPath = "C:\\rec";
    app().C_SettingINI.m_strServerName = "10.1.2.3";
    app().f_VideoActive = 1;
    app().h_EndofGetJpegImageEvent = w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr);
    ASSERT_EQ(sch().AllocateBuffer(), 1);
    ASSERT_EQ(sch().CreateResource(), 1);
    ASSERT_EQ(sch().CreateThread(), 1);
  }
  void TearDown() override {
    w32::SetEvent(app().h_EndofGetJpegImageEvent);
    if (sch().m_hThread) w32::WaitForSingleObject(sch().m_hThread, w32::INFINITE);
    sch().ExitThread();
    w32::CloseHandle(app().h_EndofGetJpegImageEvent);
  }
  CAppState& app() { return env_.App(); }
  CSchRecord& sch() { return app().C_SchRecord; }
  // A range from `from` to `to` seconds after now, in slot 0.
  void Schedule(int from, int to) {
    const CTime now = CTime::GetCurrentTime();
    sch().m_TimeRange[0].m_tStart = now + CTimeSpan(0, 0, 0, from);
    sch().m_TimeRange[0].m_tEnd = now + CTimeSpan(0, 0, 0, to);
    sch().m_TimeRange[0].m_bEnabled = 1;
    sch().m_nRangeCount = 1;
  }
  // Moves the clock a second at a time, each once the idle thread waits,
  // until it records.
  void AdvanceUntilRecording(int maxSeconds = 30) {
    for (int s = 0; s < maxSeconds && !Recording(); ++s) {
      ASSERT_TRUE(w32::kernel::WaitUntilBlocked(sch().m_dwThreadId));
      w32::clock::Advance(1000);
      ASSERT_TRUE(w32::kernel::WaitUntilBlocked(sch().m_dwThreadId));
    }
    ASSERT_TRUE(Recording());
  }
  bool Recording() { return w32::InterlockedCompareExchange(&sch().m_fRecording, 0, 0) != 0; }
  // Frame n: n % 200 + 1 bytes (or `bytes`) of value n % 256; each waits
  // for the recorder's pass over the one before.
  void Put(int from, int to, std::size_t bytes = 0) {
    for (int n = from; n < to; ++n) {
      std::vector<w32::BYTE> frame(bytes ? bytes : std::size_t(n % 200) + 1, w32::BYTE(n));
      ASSERT_EQ(app().C_PreAlarmBuffer.PutFrame(frame.data(), w32::DWORD(frame.size()), 1000u + n,
                                                0, {1, 320, 240}),
                1);
    }
    Settle();
  }
  void Settle() {
    ASSERT_EQ(w32::WaitForSingleObject(sch().m_hPoolFreeSemaphore, w32::INFINITE),
              w32::WAIT_OBJECT_0);
    w32::ReleaseSemaphore(sch().m_hPoolFreeSemaphore, 1, nullptr);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(env_.Drive().Path("rec")))
      if (e.path().extension() == ".qm4") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  archive_test::AppOnTempDrive env_;
};

}  // namespace

TEST_F(SchRecordTest, RecordsInsideItsRangeAndEndsAfterIt) {
  Schedule(3, 60);
  Put(0, 5);  // before the range: not recorded
  AdvanceUntilRecording();
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(std::filesystem::path(Files()[0]).filename().string().rfind("SCH_MJPEG_26", 0), 0u);
  Put(5, 45);
  // Past the end: the recording ends within 31 frames.
  w32::clock::Advance(60000);
  int extra = 0;
  while (Recording() && extra < 31) Put(45 + extra, 46 + extra), ++extra;
  ASSERT_FALSE(Recording());
  const Qm4 q = Read(Files()[0]);
  // The pass that finds the range over writes no frame.
  EXPECT_EQ(q.count, std::uint32_t(40 + extra - 1));
  EXPECT_EQ(q.trailerCount, q.count);
  EXPECT_EQ(q.address, "10.1.2.3");
  EXPECT_EQ(q.byte16, 0);
  EXPECT_EQ(q.kind, 3);
  EXPECT_EQ(q.marker, 0x01234567u);
  EXPECT_EQ(q.first.wYear, 2026);
  EXPECT_GE(q.end, q.start);
  for (std::uint32_t k = 0; k < q.count; ++k) {
    EXPECT_EQ(q.numbers[k], k + 1);
    EXPECT_EQ(q.values[k], int(5 + k));
    EXPECT_EQ(q.indexOffsets[k], q.offsets[k]);
    EXPECT_EQ(q.marks[k], k == 0 ? 0xFFFFu : 0u);
  }
  EXPECT_EQ(q.offsets[0], 96u);
}

TEST_F(SchRecordTest, StopAndEndOfStreamLeaveCompleteFiles) {
  Schedule(1, 3600);
  AdvanceUntilRecording();
  Put(0, 3);
  EXPECT_EQ(sch().StopRecord(), 1);
  EXPECT_FALSE(Recording());
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Read(Files()[0]).count, 3u);
  // The range still holds: a new recording starts a second later, and the
  // end of the stream finishes it.
  w32::clock::Advance(1000);
  AdvanceUntilRecording();
  Put(3, 5);
  w32::SetEvent(app().h_EndofGetJpegImageEvent);
  ASSERT_EQ(w32::WaitForSingleObject(sch().m_hThread, w32::INFINITE), w32::WAIT_OBJECT_0);
  ASSERT_EQ(Files().size(), 2u);
  const Qm4 q = Read(Files()[1]);
  EXPECT_EQ(q.count, 2u);
  EXPECT_EQ(q.trailerCount, 2u);
  EXPECT_EQ(sch().StopRecord(), 1);  // no file open: at once
}

TEST_F(SchRecordTest, AFullIndexTableStartsTheNextFile) {
  Schedule(1, 36000);
  AdvanceUntilRecording();
  Put(0, int(CSchRecord::kIndexEntries) + 2);
  EXPECT_EQ(sch().StopRecord(), 1);
  // Within the same second: the second file takes the name with "_2".
  const auto files = Files();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[1].find("_2.qm4"), std::string::npos);
  std::uint32_t total = 0;
  for (const auto& f : files) {
    const Qm4 q = Read(f);
    EXPECT_LE(q.count, CSchRecord::kIndexEntries);
    total += q.count;
  }
  EXPECT_EQ(total, CSchRecord::kIndexEntries + 2);
}

TEST_F(SchRecordTest, AFileThatCannotBeCreatedEndsTheThread) {
  w32::testkit::MessageBoxRecorder boxes;
  app().C_SettingINI.m_strRecordPath = "C:\\missing\\folder";
  Schedule(1, 60);
  for (int s = 0; s < 5 && w32::WaitForSingleObject(sch().m_hThread, 0) != w32::WAIT_OBJECT_0;
       ++s) {
    ASSERT_TRUE(w32::kernel::WaitUntilBlocked(sch().m_dwThreadId));
    w32::clock::Advance(1000);
    w32::WaitForSingleObject(sch().m_hThread, 1000);
  }
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Create schedule record file is failed");
  EXPECT_FALSE(Recording());
  Put(0, 2);  // the pool writer is not held up
}

// A roll-over whose next file cannot be made says so and ends the recording
// and the thread, as a first file that cannot be made does; the full file
// is complete.
TEST_F(SchRecordTest, ARollOverThatCannotMakeItsFileEndsTheThread) {
  w32::testkit::MessageBoxRecorder boxes;
  Schedule(1, 36000);
  AdvanceUntilRecording();
  Put(0, int(CSchRecord::kIndexEntries));
  app().C_SettingINI.SetRecordPath("C:\\missing\\folder");
  Put(int(CSchRecord::kIndexEntries), int(CSchRecord::kIndexEntries) + 1);
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Create schedule record file is failed");
  ASSERT_EQ(w32::WaitForSingleObject(sch().m_hThread, w32::INFINITE), w32::WAIT_OBJECT_0);
  EXPECT_FALSE(Recording());
  const auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  const Qm4 q = Read(files[0]);
  EXPECT_EQ(q.count, CSchRecord::kIndexEntries);
  EXPECT_EQ(q.trailerCount, CSchRecord::kIndexEntries);
  Put(int(CSchRecord::kIndexEntries) + 1, int(CSchRecord::kIndexEntries) + 3);  // not held up
}

// A disk that fills during a schedule recording, at any byte: the recording
// ends with its file completed (the frames written whole, the info block
// counting them and the index giving each; where the index does not fit,
// the last frames are given up until it does), says so and ends the thread.
// Where giving up frames frees nothing, it stops once it has given up more
// than the index and a block of the disk, and the frames left stay behind
// a count of 0. Each row records ten frames of 1056 bytes with their
// descriptors (an index of 84 bytes), leaves `room` bytes and puts frames
// until the recording stops.
TEST_F(SchRecordTest, AFullDiskEndsTheRecordingWithTheFramesItHoldsCountedAndIndexed) {
  w32::testkit::MessageBoxRecorder boxes;
  constexpr std::size_t kBytes = 1000, kFrame = 56 + kBytes;
  struct Row {
    const char* what;
    std::int64_t room;
    w32::testkit::DiskFull::Mode mode;
    std::uint32_t held;
    bool counted;  // the block counts the frames held and the index follows
  };
  const Row rows[] = {
      {"no room: a frame given up", 0, {}, 9, true},
      {"the index: the next frame's descriptor cut off", 84, {}, 10, true},
      {"a frame and its index", std::int64_t(kFrame) + 92, {}, 11, true},
      {"no room, cutting frees nothing", 0, {.cutsFree = false}, 6, false},
      {"no room by quota", 0, {.error = EDQUOT}, 9, true},
  };
  Schedule(1, 36000);
  int n = 0;
  std::size_t said = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (said) {  // the last row's failure ended the thread
      ASSERT_EQ(sch().CreateThread(), 1);
    }
    const auto before = Files();
    AdvanceUntilRecording();
    std::string path;
    for (const std::string& f : Files())
      if (std::find(before.begin(), before.end(), f) == before.end()) path = f;
    ASSERT_FALSE(path.empty());
    Put(n, n + 10, kBytes);
    n += 10;
    {
      w32::testkit::DiskFull full(row.room, row.mode);
      for (int more = 0; more < 3 && Recording(); ++more) Put(n, n + 1, kBytes), ++n;
      ASSERT_FALSE(Recording());
      ASSERT_EQ(w32::WaitForSingleObject(sch().m_hThread, w32::INFINITE), w32::WAIT_OBJECT_0);
    }
    ASSERT_TRUE(boxes.WaitForCount(++said));
    EXPECT_EQ(boxes.At(said - 1).text, "Write record file is failed.Recording is stopped");
    const HeldFrames h = ReadHeld(path);
    EXPECT_EQ(h.offsets.size(), row.held);
    if (!row.counted) {
      EXPECT_EQ(h.blockCount, 0u);
      EXPECT_EQ(h.size, h.end);
      continue;
    }
    ASSERT_EQ(h.blockCount, h.offsets.size());
    ASSERT_EQ(h.size, h.end + 8 * h.offsets.size() + 4);
    const Qm4 q = Read(path);
    EXPECT_EQ(q.trailerCount, q.count);
    EXPECT_EQ(q.indexOffsets, h.offsets);
  }
  EXPECT_EQ(boxes.Count(), said);
}
