// The reader of the recorder's "KEY=value;" replies (clock and record
// settings). Input: a key byte choosing one of the replies' keys, then the
// reply text, copied into a buffer of exactly its length plus the
// terminator, so AddressSanitizer sees any read past the text. The value
// found is checked against a plain reading of the same rules.
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "config/dvr_date_page.h"
#include "fuzz_util.h"

namespace {

const char* const kKeys[] = {"YEAR",       "MONTH",          "DAY",    "HOUR",
                             "MINUTE",     "SECOND",         "FORMAT", "DAYLIGHTSAVING",
                             "STARTMONTH", "ADJUSTMINUTE",   "MANUAL", "MANUALRATETYPE",
                             "VIDEOTYPE",  "SUPPORTIPSSHARE"};
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// The same rules, read the slow way: the value's characters as a string.
bool Expected(const std::string& text, const std::string& key, long* value) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return false;
  *value = 0;
  const size_t start = at + key.size() + 1;
  if (start > text.size()) return true;  // the key ends the text
  const size_t semi = text.find(';', at);
  const size_t stop = semi == std::string::npos ? text.size() : semi;
  if (stop < start) return true;
  std::string v = text.substr(start, std::min<size_t>(stop - start, 255));
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
    n = n > (LONG_MAX - (v[i] - '0')) / 10 ? LONG_MAX : n * 10 + (v[i] - '0');
  *value = negative ? -n : n;
  return true;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  auto seed = [](int key, const std::string& text) { return std::string(1, char(key)) + text; };
  return {
      {"date", seed(0,
                    "YEAR=2024;MONTH=6;DAY=1;HOUR=13;MINUTE=5;SECOND=0;FORMAT=0;"
                    "DAYLIGHTSAVING=1;STARTWEEKINDEX=0;STARTDAYOFWEEK=0;STARTMONTH=2;")},
      {"record", seed(10, "MANUAL=1;EVENT=1;TIMER=0;VIDEOTYPE=0;RECMODE=0;MANUALRATETYPE=0;")},
      {"separator_first", seed(0, "YEAR;2024;")},
      {"key_at_end", seed(0, "MONTH=6;YEAR")},
      {"no_semicolon", seed(1, "MONTH=12")},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* key = kKeys[data[0] % kKeyCount];
  // The reply as the page reads it: up to its first zero byte.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.substr(0, text.find('\0'));
  auto buffer = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  long got = -7, want = -7;
  const bool found = ReadDvrReplyValue(buffer.get(), key, &got);
  FUZZ_CHECK(found == Expected(text, key, &want), text);
  FUZZ_CHECK(got == want, text);
  return 0;
}
