// 24-bit DIB rows to 32-bit pixels, the conversion every drawn video frame
// goes through: byte shuffles of sixteen pixels at a time where the
// processor has SSSE3, else four pixels from three 32-bit words.
#include <cstring>

#include "internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NVR_GDI_X86 1
#endif

namespace w32::gdi::detail {

namespace {

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Four pixels B G R | B G R | B G R | B G R from three little-endian words.
void BgrToPixelsWords(const std::uint8_t* p, int count, std::uint32_t* out) {
  int i = 0;
  for (; i + 4 <= count; i += 4, p += 12) {
    const std::uint32_t w0 = Load32(p), w1 = Load32(p + 4), w2 = Load32(p + 8);
    out[i] = w0 & 0xFFFFFFu;
    out[i + 1] = (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
    out[i + 2] = (w1 >> 16) | ((w2 & 0xFFu) << 16);
    out[i + 3] = w2 >> 8;
  }
  for (; i < count; ++i, p += 3)
    out[i] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}

#if NVR_GDI_X86
// Sixteen pixels (48 bytes, read exactly) per step: each group of four is
// moved to the front of a register and spread into four 32-bit pixels with
// a zero top byte.
__attribute__((target("ssse3"))) void BgrToPixelsSsse3(const std::uint8_t* p, int count,
                                                       std::uint32_t* out) {
  const __m128i spread =
      _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  int i = 0;
  for (; i + 16 <= count; i += 16, p += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_shuffle_epi8(a, spread));
    _mm_storeu_si128(o + 1, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread));
    _mm_storeu_si128(o + 2, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread));
    _mm_storeu_si128(o + 3, _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread));
  }
  BgrToPixelsWords(p, count - i, out + i);
}

bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

}  // namespace

void BgrRowToPixels(const std::uint8_t* row, int count, std::uint32_t* out) {
#if NVR_GDI_X86
  if (HaveSsse3()) {
    BgrToPixelsSsse3(row, count, out);
    return;
  }
#endif
  BgrToPixelsWords(row, count, out);
}

void CopyRowStreaming(std::uint32_t* dst, const std::uint32_t* src, int count) {
#if NVR_GDI_X86
  // Up to the first 16-byte boundary of the destination plainly, then four
  // vectors at a time, then the rest plainly.
  int i = 0;
  while (i < count && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0) {
    dst[i] = src[i];
    ++i;
  }
  for (; i + 16 <= count; i += 16) {
    const auto* s = reinterpret_cast<const __m128i*>(src + i);
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
    const __m128i c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
    _mm_stream_si128(d, a);
    _mm_stream_si128(d + 1, b);
    _mm_stream_si128(d + 2, c);
    _mm_stream_si128(d + 3, e);
  }
  for (; i < count; ++i) dst[i] = src[i];
#else
  std::memcpy(dst, src, 4 * static_cast<size_t>(count));
#endif
}

void StreamedRowsDone() {
#if NVR_GDI_X86
  _mm_sfence();
#endif
}

}  // namespace w32::gdi::detail
