// The alarm sound's WAV reader. Input: the file. It is loaded from disc as
// the alarm sound is; a load succeeds exactly when the file has a format
// chunk of 16 bytes or more and a non-empty data chunk, the clip is the data
// chunk's bytes (cut to the file's end), and the playback buffers repeat the
// clip without a gap.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive/alarm_wave.h"
#include "fuzz_util.h"
#include "quiet_boxes.h"
#include "w32/fs.h"

using namespace w32;

namespace {
std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string Fmt(unsigned bits, unsigned channels, unsigned rate) {
  const unsigned block = channels * bits / 8;
  return Chunk("fmt ", Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) +
                           Le16(bits));
}
std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}
}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"mono16.wav", Riff(Fmt(16, 1, 8000) + Chunk("data", std::string(300, '\x11')))},
      {"stereo8.wav",
       Riff(Fmt(8, 2, 11025) + Chunk("LIST", "INFOabc") + Chunk("DATA", std::string(9, '\x80')))},
      {"data_first.wav", Riff(Chunk("data", "abcd") + Chunk("JUNK", "x") + Fmt(16, 1, 8000))},
      {"cut.wav", Riff(Fmt(16, 1, 8000)) + "data" + Le32(5000) + "short"},
      {"no_data.wav", Riff(Fmt(16, 1, 8000))},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static bool once = [] {
    fuzz::QuietMessageBoxes();
    std::filesystem::create_directories(home.Root() + "/prog");
    return true;
  }();
  (void)once;
  if (size > 1 << 20) return 0;
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile(home.Root() + "/prog/siren.wav", file);

  WAVEFORMATEX format{};
  DWORD offset = 0, length = 0;
  const bool parsed = CAlarmWave::ParseWave(data, DWORD(size), &format, &offset, &length);
  if (parsed) {
    FUZZ_CHECK(length > 0 && offset >= 20 && size_t(offset) + length <= size, "clip outside");
  }

  CAlarmWave wave;
  const int loaded = wave.LoadWaveFile("C:\\prog\\siren.wav");
  FUZZ_CHECK(loaded == (parsed ? 1 : 0), "load and parse disagree");
  FUZZ_CHECK(wave.m_hFile == 0, "file left open");
  if (!loaded) {
    FUZZ_CHECK(wave.Block() == nullptr, "a failed load kept a clip");
    return 0;
  }
  AlarmWaveBlock* b = wave.Block();
  FUZZ_CHECK(b && b->dwLength == length && b->dwPosition == 0, "clip length");
  FUZZ_CHECK(std::memcmp(b->pClip, data + offset, length) == 0, "clip bytes");
  FUZZ_CHECK(std::memcmp(&b->format, &format, offsetof(WAVEFORMATEX, cbSize)) == 0 &&
                 b->format.cbSize == 0,
             "format");
  size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    CAlarmWave::FillWaveBuffer(b, i);
    FUZZ_CHECK(b->headers[i].dwBufferLength == AlarmWaveBlock::kBufferBytes, "buffer length");
    for (DWORD k = 0; k < AlarmWaveBlock::kBufferBytes; ++k, ++at)
      FUZZ_CHECK(b->buffers[i][k] == data[offset + at % length], "buffers do not loop the clip");
  }
  return 0;
}
