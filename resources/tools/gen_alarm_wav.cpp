// Writes "alarm.wav", the alarm sound played in a loop while the device
// reports an alarm: one second of a two-tone signal (960 Hz and 770 Hz,
// a quarter of a second each), 8000 samples per second, 16-bit mono PCM.
//
//   nvr_gen_alarm_wav <output.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutId(std::vector<unsigned char>& out, const char* id) { out.insert(out.end(), id, id + 4); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
    return 2;
  }
  constexpr unsigned kRate = 8000;
  constexpr unsigned kToneSamples = kRate / 4;
  constexpr unsigned kRamp = 80;  // 10 ms fades keep the tone changes free of clicks
  const double kPi = std::acos(-1.0);
  const double tones[2] = {960.0, 770.0};

  std::vector<unsigned char> samples;
  for (int t = 0; t < 4; ++t) {
    for (unsigned i = 0; i < kToneSamples; ++i) {
      double gain = 0.5;
      if (i < kRamp) gain *= double(i) / kRamp;
      if (kToneSamples - i <= kRamp) gain *= double(kToneSamples - i - 1) / kRamp;
      const double v = gain * std::sin(2.0 * kPi * tones[t % 2] * i / kRate);
      Put16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
  }

  std::vector<unsigned char> out;
  PutId(out, "RIFF");
  Put32(out, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + samples.size()));
  PutId(out, "WAVE");
  PutId(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);          // PCM
  Put16(out, 1);          // mono
  Put32(out, kRate);      // samples per second
  Put32(out, kRate * 2);  // bytes per second
  Put16(out, 2);          // block alignment
  Put16(out, 16);         // bits per sample
  PutId(out, "data");
  Put32(out, static_cast<std::uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
