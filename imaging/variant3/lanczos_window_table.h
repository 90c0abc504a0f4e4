// The three-lobe Lanczos window L(x) = sinc(x) * sinc(x / 3), with
// sinc(x) = sin(pi x) / (pi x) and sinc(0) = 1, sampled at x = i / 100 for
// i = 0 ... 300 (entry 300, L(3), is 0). Entry 301 is 0 as well, so a lookup
// that interpolates between entries j and j + 1 may use j = 300.
// The processor variants 3 and 2 both read this one constant table.
#pragma once

inline constexpr int kLanczosWindowTableSize = 302;

extern const float LanczosWindowTable[kLanczosWindowTableSize];
