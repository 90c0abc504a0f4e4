#include "archive/system_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "w32/kernel.h"
#include "w32/testkit_fs.h"

using archive_test::U16;
using archive_test::U32;

namespace {

constexpr std::size_t kRec = sizeof(AlarmDbRecord);
const char kFile[] = "prog/AlarmData.dat";

AlarmDbRecord Record(w32::WORD sequence, const std::string& path) {
  AlarmDbRecord r = {};
  r.wSequence = sequence;
  std::strncpy(r.szPath, path.c_str(), sizeof r.szPath - 1);
  r.dwFrames = sequence;
  return r;
}
std::string ListBytes(w32::WORD magic, w32::WORD count, const std::vector<AlarmDbRecord>& recs) {
  AlarmDbHeader h = {magic, count};
  std::string b(reinterpret_cast<const char*>(&h), sizeof h);
  for (const AlarmDbRecord& r : recs) b.append(reinterpret_cast<const char*>(&r), kRec);
  return b;
}
std::string PathAt(const std::string& b, std::size_t i) {
  return std::string(b.c_str() + 4 + i * kRec + 20);
}

class AlarmListTest : public ::testing::Test {
 protected:
  std::string File() { return env_.Drive().Read(kFile); }
  archive_test::AppOnTempDrive env_;
  SystemConfig list_;
};

TEST_F(AlarmListTest, FirstAppendCreatesTheListWithOneEntry) {
  const std::string longPath = "C:\\rec\\" + std::string(300, 'p');
  ASSERT_EQ(list_.AlarmDB_BeginItem(longPath.c_str()), 1);
  w32::SYSTEMTIME t = {2026, 3, 4, 5, 6, 7, 8, 900};
  list_.AlarmDB_StampStartTime(t);
  const std::string server(40, 's');
  ASSERT_EQ(list_.AlarmDB_AddItem(123, server.c_str()), 1);

  const std::string b = File();
  ASSERT_EQ(b.size(), 4 + kRec);
  EXPECT_EQ(U16(b, 0), 0x9987u);
  EXPECT_EQ(U16(b, 2), 1u);
  EXPECT_EQ(U16(b, 4), 0u);  // sequence
  EXPECT_EQ(b.substr(6, 2), std::string(2, '\0'));
  const std::vector<std::uint32_t> time = {2026, 3, 0, 5, 6, 7, 8, 0};  // day of week, ms 0
  for (std::size_t i = 0; i < time.size(); ++i) EXPECT_EQ(U16(b, 8 + 2 * i), time[i]) << i;
  EXPECT_EQ(PathAt(b, 0), longPath.substr(0, 259));
  EXPECT_EQ(U32(b, 4 + 280), 123u);
  EXPECT_EQ(std::string(b.c_str() + 4 + 284), server.substr(0, 31));
  EXPECT_EQ(list_.m_Header.wCount, 1);
}

TEST_F(AlarmListTest, FullListDropsTheOldestEntry) {
  std::vector<AlarmDbRecord> recs;
  for (int i = 0; i < 1023; ++i) recs.push_back(Record(w32::WORD(i), "old" + std::to_string(i)));
  env_.Drive().Write(kFile, ListBytes(0x9987, 1023, recs));
  list_.m_Header = {0x9987, 1023};  // as the list page read it
  list_.AlarmDB_BeginItem("new1");
  ASSERT_EQ(list_.AlarmDB_AddItem(1, "10.0.0.1"), 1);
  std::string b = File();
  ASSERT_EQ(b.size(), 4 + 1024 * kRec);
  EXPECT_EQ(U16(b, 2), 1024u);
  EXPECT_EQ(PathAt(b, 1023), "new1");
  EXPECT_EQ(U16(b, 4 + 1023 * kRec), 1023u);

  list_.AlarmDB_BeginItem("new2");
  ASSERT_EQ(list_.AlarmDB_AddItem(2, "10.0.0.1"), 1);
  b = File();
  ASSERT_EQ(b.size(), 4 + 1024 * kRec);
  EXPECT_EQ(U16(b, 2), 1024u);
  EXPECT_EQ(PathAt(b, 0), "old1");
  EXPECT_EQ(PathAt(b, 1022), "new1");
  EXPECT_EQ(PathAt(b, 1023), "new2");
  EXPECT_EQ(U16(b, 4 + 1023 * kRec), 1024u);  // the header image kept counting
  EXPECT_EQ(list_.m_Header.wCount, 1025);
}

// An entry is never dropped for what stands at the list's path: a file that
// is not an alarm list is moved aside whole and a new list starts with the
// entry; one too short to hold an entry is written over; a list that cannot
// take the entry (here a full disk) is left as it was and the result says so.
TEST_F(AlarmListTest, DamagedOrForeignListsAreHandledSafely) {
  struct Case {
    const char* name;
    std::string content;
    int result;
    std::size_t records;  // records in the file afterwards (when appended)
    bool movedAside;
    std::int64_t room = -1;  // bytes the disk has left, -1 plenty
  };
  const std::vector<AlarmDbRecord> three = {Record(0, "a"), Record(1, "b"), Record(2, "c")};
  std::string cut = ListBytes(0x9987, 3, three);
  cut.resize(cut.size() - 100);  // the last record is cut short
  const Case cases[] = {
      {"wrong magic", ListBytes(0x1234, 3, three), kAlarmDbAdded, 1, true},
      {"two bytes", std::string("\x87\x99", 2), kAlarmDbAdded, 1, false},
      {"empty", "", kAlarmDbAdded, 1, false},
      {"count beyond the records", ListBytes(0x9987, 500, three), kAlarmDbAdded, 4, false},
      {"cut record", cut, kAlarmDbAdded, 3, false},
      {"full disk", ListBytes(0x9987, 3, three), kAlarmDbNotWritten, 0, false, 0},
  };
  const std::string aside = "prog/AlarmData-damaged.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.Drive().Write(kFile, c.content);
    list_.AlarmDB_BeginItem("new");
    {
      w32::testkit::DiskFull disk(c.room);
      EXPECT_EQ(list_.AlarmDB_AddItem(1, "srv"), c.result);
    }
    if (c.movedAside)
      EXPECT_EQ(env_.Drive().Read(aside), c.content);
    else
      EXPECT_FALSE(env_.Drive().Exists(aside));
    std::filesystem::remove(env_.Drive().Path(aside));
    const std::string b = File();
    if (c.result != kAlarmDbAdded) {
      EXPECT_EQ(b, c.content);  // left untouched
      continue;
    }
    // Bytes behind the last counted record stay as they were.
    ASSERT_EQ(b.size(), std::max(4 + c.records * kRec, c.movedAside ? 0 : c.content.size()));
    EXPECT_EQ(U16(b, 0), 0x9987u);
    EXPECT_EQ(U16(b, 2), c.records);
    EXPECT_EQ(PathAt(b, c.records - 1), "new");
    EXPECT_EQ(PathAt(b, 0), c.records > 1 ? "a" : "new");
  }
}

TEST_F(AlarmListTest, SaveDropsDeletedEntriesAndKeepsLaterAppends) {
  env_.Drive().Write(
      kFile,
      ListBytes(0x9987, 4, {Record(0, "A"), Record(1, "B"), Record(2, "A"), Record(3, "C")}));
  // Not dirty: nothing happens.
  const std::string before = File();
  EXPECT_EQ(list_.AlarmDB_SaveFile(), 1);
  EXPECT_EQ(File(), before);

  // The page loads its copy of four entries and deletes "A" ...
  list_.m_Header = {0x9987, 4};
  ASSERT_EQ(list_.AlarmDB_AllocateBuffer(), 1);
  ASSERT_EQ(list_.m_dwAlarmDBItemCount, 4u);
  std::memcpy(list_.m_lpAlarmDBItem_Struct, before.data() + 4, 4 * kRec);
  list_.AlarmDB_Items()[0].bFlags = kAlarmItemDeleted;
  list_.AlarmDB_Items()[3].bFlags = kAlarmItemFileMissing;
  list_.m_fDirty = 1;
  // ... while an alarm recording ends and appends "D".
  list_.AlarmDB_BeginItem("D");
  ASSERT_EQ(list_.AlarmDB_AddItem(9, "srv"), 1);
  EXPECT_EQ(list_.m_dwAlarmDBItemCount, 4u);

  EXPECT_EQ(list_.AlarmDB_SaveFile(), 1);
  const std::string b = File();
  ASSERT_EQ(b.size(), 4 + 3 * kRec);
  EXPECT_EQ(U16(b, 0), 0x9987u);
  EXPECT_EQ(U16(b, 2), 3u);
  EXPECT_EQ(PathAt(b, 0), "B");
  EXPECT_EQ(PathAt(b, 1), "C");
  EXPECT_EQ(PathAt(b, 2), "D");
  EXPECT_EQ(list_.m_fDirty, 0);
  EXPECT_EQ(list_.m_lpAlarmDBItem_Struct, nullptr);
}

TEST_F(AlarmListTest, SaveWithoutAFileWritesTheKeptCopy) {
  list_.m_Header = {0x9987, 3};
  ASSERT_EQ(list_.AlarmDB_AllocateBuffer(), 1);
  AlarmDbRecord* items = list_.AlarmDB_Items();
  items[0] = Record(0, "A");
  items[1] = Record(1, "B");
  items[1].bFlags = kAlarmItemDeleted;
  items[2] = Record(2, "C");
  items[2].bFlags = kAlarmItemFileMissing;
  list_.m_fDirty = 1;
  ASSERT_EQ(list_.AlarmDB_SaveFile(), 1);
  const std::string b = File();
  ASSERT_EQ(b.size(), 4 + 2 * kRec);
  EXPECT_EQ(U16(b, 0), 0x9987u);
  EXPECT_EQ(U16(b, 2), 2u);
  EXPECT_EQ(PathAt(b, 0), "A");
  EXPECT_EQ(PathAt(b, 1), "C");
  EXPECT_EQ(b[4 + kRec + 3], 0);  // the page's marks stay in memory
}

TEST_F(AlarmListTest, SemaphoreKeepsConcurrentAppendsAndRewritesWhole) {
  constexpr int kThreads = 4, kAppends = 40;
  struct Shared {
    SystemConfig* list;
  } shared{&list_};
  std::vector<w32::HANDLE> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.push_back(w32::CreateThread(
        nullptr, 0,
        [](void* p) -> w32::DWORD {
          SystemConfig* list = static_cast<Shared*>(p)->list;
          for (int i = 0; i < kAppends; ++i) list->AlarmDB_AddItem(1, "srv");
          return 0;
        },
        &shared, 0, nullptr));
  }
  // Meanwhile the page side keeps taking and dropping its copy and saving.
  for (int i = 0; i < 50; ++i) {
    list_.AlarmDB_AllocateBuffer();
    list_.m_fDirty = 1;
    list_.AlarmDB_SaveFile();
    list_.AlarmDB_FreeBuffer();
  }
  for (w32::HANDLE h : threads) {
    ASSERT_EQ(w32::WaitForSingleObject(h, w32::INFINITE), w32::WAIT_OBJECT_0);
    w32::CloseHandle(h);
  }
  const std::string b = File();
  ASSERT_EQ(U16(b, 2), std::size_t(kThreads * kAppends));
  ASSERT_EQ(b.size(), 4 + kThreads * kAppends * kRec);
  // Every append got its own sequence number.
  std::vector<bool> seen(kThreads * kAppends, false);
  for (int i = 0; i < kThreads * kAppends; ++i) {
    const std::uint32_t seq = U16(b, 4 + i * kRec);
    ASSERT_LT(seq, seen.size());
    EXPECT_FALSE(seen[seq]) << seq;
    seen[seq] = true;
  }
}

}  // namespace
