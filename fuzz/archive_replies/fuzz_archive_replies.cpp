// The device's archive replies read without a device. Input: a mode byte,
// then the bytes. Mode even: a search-list reply; the entries taken are
// never more than the bytes that arrived hold, and each is the 16 bytes at
// its place. Mode odd: event-log records; every record's name is one of
// the viewers' texts, with a login's text at most 16 characters long.
#include <cstring>
#include <string>

#include "archive/search_list.h"
#include "archive/server_log.h"
#include "fuzz_util.h"

namespace fuzz {
SeedList Seeds() {
  std::string search("\0\0\0\x50\x00", 5);
  for (int i = 0; i < 5; ++i) search += std::string(7, '\0') + char(i * 16) + "\x1a\x02\x03\x04\x05\x06\0\0";
  std::string oversize("\0\0\0\xff\xff", 5);
  oversize += std::string(16, '\x30');
  std::string log("\1", 1);
  const unsigned char login[32] = {0x10, 0, 0, 0, 26, 1, 2, 3, 4, 5, 0, 'a', 'd', 'm', 'i', 'n'};
  log.append(reinterpret_cast<const char*>(login), 32);
  const unsigned char alarm[32] = {0x04, 0, 0, 0, 26, 1, 2, 3, 4, 5, 0x06};
  log.append(reinterpret_cast<const char*>(alarm), 32);
  return {{"search", search}, {"oversize", oversize}, {"log", log}};
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const uint8_t* bytes = data + 1;
  const long length = long(size - 1);
  if ((data[0] & 1) == 0) {
    const auto entries = ParseSearchReply(bytes, length);
    FUZZ_CHECK(entries.size() * 16 + 4 <= size_t(length) || entries.empty(),
               "more entries than the reply holds");
    for (size_t i = 0; i < entries.size(); ++i)
      FUZZ_CHECK(std::memcmp(entries[i].data(), bytes + 4 + i * 16, 16) == 0, "entry moved");
    return 0;
  }
  for (long at = 0; at + 32 <= length; at += 32) {
    DvrLogRecord r;
    std::memcpy(&r, bytes + at, 32);
    for (const CString& name : {DvrLogEventName(r), ServerLogEventName(r)}) {
      // "REMOTE LOGOUT ( " + 16 characters + " )" is the longest text.
      FUZZ_CHECK(name.GetLength() <= 16 + 19, "name longer than its parts");
      FUZZ_CHECK(!name.IsEmpty(), "empty name");
    }
  }
  return 0;
}
