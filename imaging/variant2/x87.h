// The x87 conversion of a single-precision filter result to an integer
// sample: the value is loaded onto the x87 stack, 1e-7 (double) is added in
// the unit's own precision, and the sum is stored as a 32-bit integer with
// the rounding control set to truncation for that one store; the caller's
// control word is restored afterwards. A sum outside the 32-bit range (or
// NaN) stores the integer indefinite, the most negative 32-bit value.
#pragma once

#include <cstdint>
#include <limits>

namespace ResizeVariant2 {

inline std::int32_t TruncateBiasedX87(float v) {
  static constexpr double kBias = 1e-7;
#if defined(__x86_64__) || defined(__i386__)
  std::uint16_t saved;
  std::uint16_t truncating;
  std::int32_t n;
  __asm__ volatile(
      "fnstcw %[saved]\n\t"
      "movzwl %[saved], %%eax\n\t"
      "orl $0x0C00, %%eax\n\t"
      "movw %%ax, %[trunc]\n\t"
      "flds %[v]\n\t"
      "faddl %[bias]\n\t"
      "fldcw %[trunc]\n\t"
      "fistpl %[n]\n\t"
      "fldcw %[saved]\n\t"
      : [n] "=m"(n), [saved] "=m"(saved), [trunc] "=m"(truncating)
      : [v] "m"(v), [bias] "m"(kBias)
      : "eax", "st", "cc", "memory");
  return n;
#else
  // Extended precision where the platform has it; the truncation is explicit.
  const long double s = static_cast<long double>(v) + static_cast<long double>(kBias);
  if (!(s > -2147483649.0L && s < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(s);
#endif
}

// The same conversion clamped to 0 ... maxValue.
inline std::int32_t ToSampleX87(float v, std::int32_t maxValue) {
  const std::int32_t n = TruncateBiasedX87(v);
  return n <= 0 ? 0 : (n >= maxValue ? maxValue : n);
}

}  // namespace ResizeVariant2
