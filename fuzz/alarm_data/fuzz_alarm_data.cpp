// The local alarm list "AlarmData.dat" in the program folder. Input: a mode
// byte, a mark byte, then the file. Mode even: an entry is appended; a file
// that is not an alarm list is moved aside byte for byte and a new list of
// that entry takes its place, one too short for a header is written over,
// an alarm list gains exactly that entry after the records it really holds
// (the oldest goes when full).
// Mode odd: the list page's copy marks entries deleted and the list is
// rewritten; it then holds exactly the other records, in their order.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/system_config.h"
#include "fuzz_util.h"
#include "quiet_boxes.h"
#include "w32/fs.h"

using namespace w32;

namespace {

constexpr size_t kRecord = sizeof(AlarmDbRecord);

std::string Header(WORD magic, WORD count) {
  AlarmDbHeader h{magic, count};
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

std::string Record(const char* path, DWORD frames, WORD sequence) {
  AlarmDbRecord r{};
  r.wSequence = sequence;
  r.stStart = {2024, 5, 0, 17, 13, 45, 12, 0};
  std::strncpy(r.szPath, path, sizeof r.szPath - 1);
  r.dwFrames = frames;
  std::strncpy(r.szServer, "192.168.1.10", sizeof r.szServer - 1);
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string PathOf(const std::string& record) {
  const char* p = record.data() + offsetof(AlarmDbRecord, szPath);
  return std::string(p, strnlen(p, sizeof(AlarmDbRecord::szPath)));
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"append", std::string("\0\0", 2) + Header(kAlarmDbMagic, 2) +
                     Record("C:\\Desktop\\A0001.dat", 40, 0) +
                     Record("C:\\Desktop\\A0002.dat", 7, 1)},
      {"rewrite",
       std::string("\1\2", 2) + Header(kAlarmDbMagic, 3) + Record("C:\\Desktop\\A0001.dat", 40, 0) +
           Record("C:\\Desktop\\A0002.dat", 7, 1) + Record("C:\\Desktop\\A0003.dat", 9, 2)},
      {"cut", std::string("\0\0", 2) + Header(kAlarmDbMagic, 9) +
                  Record("C:\\Desktop\\A0001.dat", 40, 0).substr(0, 100)},
      {"foreign", std::string("\0\0", 2) + "not an alarm list"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static bool once = [] {
    fuzz::QuietMessageBoxes();
    fs::SetDriveRoot('Z', "");
    std::filesystem::create_directories(home.Root() + "/prog");
    fs::OverrideModuleFileName("C:\\prog\\nvrclient.exe");
    return true;
  }();
  (void)once;
  if (size < 2 || size > 2 + 4 + 1100 * kRecord) return 0;
  const int mode = data[0], marks = data[1];
  const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string path = home.Root() + "/prog/AlarmData.dat";
  fuzz::WriteFile(path, file);

  AlarmDbHeader header{};
  const bool headerRead = file.size() >= sizeof header;
  if (headerRead) std::memcpy(&header, file.data(), sizeof header);
  const size_t present = file.size() < 4 ? 0 : (file.size() - 4) / kRecord;
  const size_t held = std::min<size_t>(header.wCount, present);
  auto record = [&](const std::string& f, size_t i) { return f.substr(4 + i * kRecord, kRecord); };

  SystemConfig list;
  if ((mode & 1) == 0) {
    list.AlarmDB_BeginItem("C:\\Desktop\\A9999.dat");
    const int r = list.AlarmDB_AddItem(123, "dvr.example");
    const std::string after = fuzz::ReadFile(path);
    const std::string aside = home.Root() + "/prog/AlarmData-damaged.dat";
    const bool foreign = headerRead && header.wMagic != kAlarmDbMagic;
    if (foreign) {
      FUZZ_CHECK(fuzz::ReadFile(aside) == file, "a foreign file was not moved aside whole");
      std::filesystem::remove(aside);
    } else {
      FUZZ_CHECK(!std::filesystem::exists(aside), "an alarm list was moved aside");
    }
    FUZZ_CHECK(r == kAlarmDbAdded, "the entry was not listed");
    if (!headerRead || foreign) {
      FUZZ_CHECK(after.size() == 4 + kRecord && after.substr(0, 4) == Header(kAlarmDbMagic, 1),
                 "a new list does not hold the entry alone");
      FUZZ_CHECK(PathOf(after.substr(4)) == "C:\\Desktop\\A9999.dat", "new list's record");
      return 0;
    }
    AlarmDbHeader now{};
    std::memcpy(&now, after.data(), sizeof now);
    const size_t expected = std::min<size_t>(held + 1, kAlarmDbMaxRecords);
    FUZZ_CHECK(now.wMagic == kAlarmDbMagic && now.wCount == expected, "count after append");
    FUZZ_CHECK(after.size() >= 4 + expected * kRecord, "appended record missing");
    const size_t shift = held + 1 > kAlarmDbMaxRecords ? 1 : 0;
    for (size_t i = 0; i + 1 < expected; ++i)
      FUZZ_CHECK(record(after, i) == record(file, i + shift), "an older record changed");
    FUZZ_CHECK(PathOf(record(after, expected - 1)) == "C:\\Desktop\\A9999.dat", "new record");
    return 0;
  }

  // The list page's copy: the first records of the file, some marked deleted.
  const size_t copied = std::min<size_t>(held, 8);
  list.m_lpAlarmDBItem_Struct = new BYTE[copied ? copied * kRecord : 1]();
  list.m_dwAlarmDBItemCount = DWORD(copied);
  std::set<std::string> deleted;
  for (size_t i = 0; i < copied; ++i) {
    std::memcpy(list.m_lpAlarmDBItem_Struct + i * kRecord, file.data() + 4 + i * kRecord, kRecord);
    list.AlarmDB_Items()[i].bFlags = 0;  // the page's own marks, never the file's byte
    if (marks >> i & 1) {
      list.AlarmDB_Items()[i].bFlags = kAlarmItemDeleted;
      deleted.insert(PathOf(record(file, i)));
    }
  }
  list.m_fDirty = 1;
  FUZZ_CHECK(list.AlarmDB_SaveFile() == 1, "rewrite failed");
  const std::string after = fuzz::ReadFile(path);
  std::vector<std::string> kept;
  for (size_t i = 0; i < held; ++i) {
    std::string r = record(file, i);
    if (deleted.count(PathOf(r))) continue;
    r[offsetof(AlarmDbRecord, bFlags)] = 0;
    kept.push_back(r);
  }
  FUZZ_CHECK(
      after == Header(kAlarmDbMagic, WORD(kept.size())) +
                   [&] {
                     std::string all;
                     for (const auto& r : kept) all += r;
                     return all;
                   }(),
      "the rewritten list is not the kept records");
  return 0;
}
