// The device frame header parser. The first byte picks the layout (bit 0:
// new), the model (bits 1-2: 626M, 652M, 830T, 351H) and whether events act
// (bit 3); the rest is the header. Invariants: the header's length is known
// from its flags alone (RequiredHeaderLength); parsing consumes exactly that
// many bytes, never more than the longest header, and reads nothing beyond
// them but the one byte where an extension marker was looked for (the parser
// sees a buffer of exactly that length); a new-layout
// version other than 1 writes neither length nor descriptor; parsing the
// same header in two fresh states gives the same descriptor.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "fuzz_util.h"
#include "liveview/rtph_parser.h"
#include "w32/testkit_cfg.h"

namespace {

const char* const kModels[4] = {"626M", "652M", "830T", "351H"};

struct Parsed {
  int result = -2;
  int length = -7;
  SocketBufferDescriptor d{};
};

Parsed Parse(const std::vector<w32::BYTE>& header, bool newLayout, int model, bool events) {
  auto app = std::make_unique<CAppState>();
  g_lpApp = app.get();
  app->str_ProductID = kModels[model];
  app->f_NewFrameHeader = newLayout;
  app->C_SettingINI.m_bAlarmTriggerRecord = 0;  // no record files from a fuzz run
  app->C_SettingINI.m_bAlarmAutoSwitchVideo = events;
  app->b_MultiChannel = events;
  Parsed p;
  std::memset(static_cast<void*>(&p.d), 0x5A, sizeof p.d);
  // Exactly the header's bytes on the heap: a read past them is reported.
  std::unique_ptr<w32::BYTE[]> exact(new w32::BYTE[header.size()]);
  std::memcpy(exact.get(), header.data(), header.size());
  p.result = app->C_RtphParser.ParseHeader(exact.get(), &p.length, &p.d);
  g_lpApp = nullptr;
  return p;
}

bool Same(const SocketBufferDescriptor& a, const SocketBufferDescriptor& b) {
  return a.dwFrameSize == b.dwFrameSize && a.bUsersOnline == b.bUsersOnline &&
         a.bResolution == b.bResolution && a.bExtra == b.bExtra &&
         std::memcmp(a.szText, b.szText, 16) == 0 && a.dwOldFlags == b.dwOldFlags &&
         a.dwHeaderLength == b.dwHeaderLength && a.dwTimeStamp == b.dwTimeStamp &&
         a.wAlarmInput == b.wAlarmInput && a.wMotionDetect == b.wMotionDetect &&
         a.wThirdEvent == b.wThirdEvent && a.bChannel == b.bChannel && a.bNoImage == b.bNoImage &&
         std::memcmp(&a.stDateTime, &b.stDateTime, sizeof a.stDateTime) == 0;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  const std::string newBare("\x01\x01\x00\x10\x00\x03\x10\x00\x00", 9);
  const std::string newFull(
      "\x05\x01\x00\x20\x00\x05\x30\x00\x66\x21\x02\x00\xc8\x00\x00\x00\x49\x12\x34\x1c"
      "\x32\x00\x13\x00\x00\x01\xc3",
      27);
  const std::string oldFull(
      "\x08\x01\x00\x00\x00\x00\x20\x00\x00\x00\x01\xc8\x00\x00\x00\x02\x06\x00\x04\x00\x03"
      "\x49\x12\x34\x1c",
      25);
  return {{"new_bare", newBare}, {"new_full_830t", newFull}, {"old_full", oldFull}};
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static w32::testkit::TempHome home;  // nothing of a run lands in the real home
  if (size < 1) return 0;
  const bool newLayout = data[0] & 1;
  const int model = (data[0] >> 1) & 3;
  const bool events = data[0] & 8;
  const std::vector<w32::BYTE> bytes(data + 1, data + size);
  const int longest = newLayout ? kMaxNewHeaderLength : kMaxOldHeaderLength;
  const int need = CRtphParser::RequiredHeaderLength(bytes.data(), int(bytes.size()), newLayout);
  FUZZ_CHECK(need >= -1 && need <= longest, "a header length beyond the longest header");
  FUZZ_CHECK(need != 0 || int(bytes.size()) < longest, "whole headers must be measurable");
  if (need == -1) {
    FUZZ_CHECK(newLayout, "only the new layout has a version");
    const Parsed p = Parse(bytes, newLayout, model, events);
    FUZZ_CHECK(p.result == 0 && p.length == -7, "a bad version wrote a header length");
    const auto* raw = reinterpret_cast<const unsigned char*>(&p.d);
    for (size_t i = 0; i < sizeof p.d; ++i)
      FUZZ_CHECK(raw[i] == 0x5A, "a bad version wrote the slot");
    return 0;
  }
  if (need == 0 || need > int(bytes.size())) return 0;
  // The parser may look one byte further: the extension marker that was not there.
  const size_t seen = std::min(bytes.size(), size_t(need) + 1);
  const std::vector<w32::BYTE> header(bytes.begin(), bytes.begin() + seen);
  const Parsed a = Parse(header, newLayout, model, events);
  FUZZ_CHECK(a.result == 1, "a whole header was refused");
  FUZZ_CHECK(a.length == need,
             "parsed " + std::to_string(a.length) + " of " + std::to_string(need));
  FUZZ_CHECK(a.d.dwHeaderLength == w32::DWORD(need), "descriptor's header length");
  const Parsed b = Parse(header, newLayout, model, events);
  FUZZ_CHECK(Same(a.d, b.d), "the same header parsed twice differs");
  return 0;
}
