// IMA ADPCM decoding: one 4-bit code at a time against a decoder state, and
// whole blocks (two codes a byte, low nibble first) with the process-wide
// state.
#pragma once

#include <cstdint>

struct ADPCMState {
  std::int32_t index;   // step index 0..88
  std::int32_t sample;  // predicted sample -32768..32767
};

// The process-wide decoder state: step index 50, sample 0 at start.
extern ADPCMState g_ADPCMState;

// One sample from a code 0..15; the state moves on to it (step index and
// predicted sample). 0 for a code out of range or no state.
int DecodeADPCMC(int code, ADPCMState* state);

// Decodes `count` bytes into 2 × count samples with the process-wide state;
// the state as it was before the first sample goes to `stateOut` (when
// given). Returns 0.
int DecodeADPCMBlock(int count, const std::uint8_t* bytes, std::int16_t* samples,
                     ADPCMState* stateOut);
