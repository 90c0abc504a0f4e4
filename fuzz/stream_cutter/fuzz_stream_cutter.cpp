// The live stream cutter. The first byte picks the layout (bit 0: new) and
// the model (bit 1: the single-camera unit, whose size counts its header);
// the second seeds the read sizes; the rest is the stream. Invariants: no
// frame is written past its slot (a slot of exactly the slot size on the
// heap); every frame handed on fits the slot and starts FF D8 FF DB; and the
// frames do not depend on where the reads cut the stream: the same bytes
// read in whole packets and in reads of varying size (1 byte and up) give
// the same frames, descriptors and malformed count.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "fuzz_util.h"
#include "liveview/live_threads.h"
#include "liveview/stream_cutter.h"
#include "w32/testkit_cfg.h"

namespace {

constexpr w32::DWORD kSlot = 4096;  // small slots: oversize frames are cheap to reach

class BytesSource : public StreamSource {
 public:
  BytesSource(const std::string& bytes, unsigned seed) : bytes_(bytes), seed_(seed) {}
  int Read(w32::BYTE* into, int max) override {
    if (pos_ >= bytes_.size()) return 0;
    int n = max;
    if (seed_) {  // a small generator of read sizes from 1 up
      state_ = state_ * 1103515245u + 12345u + seed_;
      n = 1 + int((state_ >> 16) % 61u);
      if (n > max) n = max;
    }
    if (size_t(n) > bytes_.size() - pos_) n = int(bytes_.size() - pos_);
    std::memcpy(into, bytes_.data() + pos_, size_t(n));
    pos_ += size_t(n);
    return n;
  }

 private:
  const std::string& bytes_;
  size_t pos_ = 0;
  unsigned seed_;
  unsigned state_ = 1;
};

struct Frame {
  int headerLength;
  w32::DWORD size, stamp;
  w32::BYTE channel, noImage;
  std::string image;
  bool operator==(const Frame& o) const {
    return headerLength == o.headerLength && size == o.size && stamp == o.stamp &&
           channel == o.channel && noImage == o.noImage && image == o.image;
  }
};

std::vector<Frame> Cut(const std::string& stream, bool newLayout, unsigned seed,
                       w32::DWORD* malformed) {
  CRtphParser parser;
  BytesSource source(stream, seed);
  CStreamCutter cutter(source, newLayout, parser, kSlot);
  std::unique_ptr<w32::BYTE[]> slot(new w32::BYTE[kSlot]);
  std::vector<Frame> frames;
  for (;;) {
    SocketBufferDescriptor d{};
    int h = 0;
    if (cutter.NextFrame(slot.get(), &d, &h) != CStreamCutter::Result::kFrame) break;
    FUZZ_CHECK(d.dwFrameSize >= 4 && d.dwFrameSize <= kSlot, "a frame beyond its slot");
    FUZZ_CHECK(IsJpegFrame(slot.get(), d.dwFrameSize), "a frame that is not a JPEG start");
    frames.push_back({h, d.dwFrameSize, d.dwTimeStamp, d.bChannel, d.bNoImage,
                      std::string(reinterpret_cast<char*>(slot.get()), d.dwFrameSize)});
  }
  *malformed = cutter.Malformed();
  return frames;
}

std::string Jpeg(int body) {
  std::string j("\xff\xd8\xff\xdb", 4);
  j += std::string(size_t(body), '\x11');
  j += "\xff\xd9";
  return j;
}

std::string NewHeader(int size) {
  std::string h("\x01\x00", 2);
  h += char(size & 0xFF);
  h += char(size >> 8);
  h += std::string("\x01\x10\x20\x00", 4);  // users, channel 1, flags: time stamp
  h += std::string("\x10\x00\x00\x00", 4);
  return h;
}

std::string OldHeader(int size) {
  std::string h("\x21\x00\x00\x00", 4);  // size and time stamp
  for (int i = 0; i < 4; ++i) h += char((size >> (8 * i)) & 0xFF);
  h += std::string("\x10\x00\x00\x00", 4);
  return h;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  const std::string a = Jpeg(40), b = Jpeg(300);
  return {
      {"new_two_frames", "\x01\x05" + NewHeader(int(a.size())) + a + NewHeader(int(b.size())) + b},
      {"old_two_frames",
       std::string("\x00\x07", 2) + OldHeader(int(a.size())) + a + OldHeader(int(b.size())) + b},
      {"new_sensor_unit", "\x03\x09" + NewHeader(int(a.size()) + 12) + a},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static w32::testkit::TempHome home;
  static CAppState* app = [] {
    auto* state = new CAppState;
    state->C_SettingINI.m_bAlarmTriggerRecord = 0;  // no record files from a fuzz run
    return state;
  }();
  if (size < 2) return 0;
  g_lpApp = app;
  const bool newLayout = data[0] & 1;
  app->str_ProductID = (data[0] & 2) ? "830T" : "652M";
  app->f_NewFrameHeader = newLayout;
  const unsigned seed = data[1] | 1u;
  const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);
  w32::DWORD malformedWhole = 0, malformedPieces = 0;
  const std::vector<Frame> whole = Cut(stream, newLayout, 0, &malformedWhole);
  const std::vector<Frame> pieces = Cut(stream, newLayout, seed, &malformedPieces);
  FUZZ_CHECK(whole.size() == pieces.size(), std::to_string(whole.size()) + " frames in packets, " +
                                                std::to_string(pieces.size()) + " in pieces");
  for (size_t i = 0; i < whole.size(); ++i)
    FUZZ_CHECK(whole[i] == pieces[i], "frame " + std::to_string(i) + " depends on the reads");
  FUZZ_CHECK(malformedWhole == malformedPieces, "malformed frames depend on the reads");
  g_lpApp = nullptr;
  return 0;
}
