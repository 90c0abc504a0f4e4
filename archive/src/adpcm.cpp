#include "archive/adpcm.h"

#include <algorithm>

ADPCMState g_ADPCMState = {50, 0};

namespace {

constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int DecodeADPCMC(int code, ADPCMState* state) {
  if (!state || code < 0 || code > 15) return 0;
  const int step = kSteps[std::clamp(int(state->index), 0, 88)];
  state->index = std::clamp(int(state->index) + kIndexShift[code], 0, 88);
  const int m = code & 7;
  const int diff = (2 * m + 1) * step / 8;
  const int sample = int(state->sample) + ((code & 8) ? -diff : diff);
  // The state keeps the new sample: the next code predicts from it.
  state->sample = std::clamp(sample, -32768, 32767);
  return state->sample;
}

int DecodeADPCMBlock(int count, const std::uint8_t* bytes, std::int16_t* samples,
                     ADPCMState* stateOut) {
  if (stateOut) *stateOut = g_ADPCMState;
  for (int i = 0; i < count; ++i) {
    samples[2 * i] = std::int16_t(DecodeADPCMC(bytes[i] & 0x0F, &g_ADPCMState));
    samples[2 * i + 1] = std::int16_t(DecodeADPCMC(bytes[i] >> 4, &g_ADPCMState));
  }
  return 0;
}
