#include "liveview/field_filters.h"

#include <algorithm>
#include <cstring>

#include "core/app_state.h"

using w32::BYTE;
using w32::DWORD;

void WriteUInt32BigEndian(DWORD v, BYTE* out) {
  if (!out) return;
  out[0] = BYTE(v >> 24);
  out[1] = BYTE(v >> 16);
  out[2] = BYTE(v >> 8);
  out[3] = BYTE(v);
}

void SwapUInt32(DWORD* v) {
  if (!v) return;
  const DWORD x = *v;
  *v = (x >> 24) | ((x >> 8) & 0xFF00) | ((x << 8) & 0xFF0000) | (x << 24);
}

int PatchJpegFrameSize(int width, int height) {
  if (!g_lpApp || !g_lpApp->p_ImageBuffer) return 0;
  BYTE* p = g_lpApp->p_ImageBuffer;
  for (int i = 0; i + 1 < 100; ++i) {
    if (p[i] == 0xFF && p[i + 1] == 0xC0) {
      p[i + 5] = BYTE(height >> 8);
      p[i + 6] = BYTE(height);
      p[i + 7] = BYTE(width >> 8);
      p[i + 8] = BYTE(width);
      return 1;
    }
  }
  return 0;
}

w32::WORD ComputeIpChecksum(const w32::WORD* words, int bytes) {
  const BYTE* b = reinterpret_cast<const BYTE*>(words);
  unsigned long sum = 0;
  for (int i = 0; i + 1 < bytes; i += 2) sum += (b[i] << 8) | b[i + 1];
  if (bytes & 1) sum += b[bytes - 1] << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  const w32::WORD host = static_cast<w32::WORD>(~sum);
  // Network byte order in memory.
  return static_cast<w32::WORD>((host >> 8) | (host << 8));
}

namespace {

// Doubles the lines of a 24-bit field: even rows and the last ones copy
// their field line, odd rows near the edges average the two lines around
// them, the others take `sixTap` of the six field lines e - 2 .. e + 3, one
// byte at a time.
template <typename SixTap>
int DoubleFieldLines(const BYTE* field, BYTE* frame, int height, int dstWidth, int rows,
                     SixTap sixTap) {
  const int n = dstWidth * 3;
  auto row = [&](int r) { return field + std::size_t(r) * n; };
  for (int i = 0; i < rows; ++i) {
    const int e = i / 2;
    BYTE* out = frame + std::size_t(i) * n;
    if (i % 2 == 0 || e >= height - 1) {
      std::memcpy(out, row(e), n);
    } else if (e < 2 || (e >= height - 3 && e < height - 1)) {
      for (int k = 0; k < n; ++k) out[k] = BYTE((row(e)[k] + row(e + 1)[k]) / 2);
    } else {
      const BYTE* const lines[6] = {row(e - 2), row(e - 1), row(e),
                                    row(e + 1), row(e + 2), row(e + 3)};
      for (int k = 0; k < n; ++k) out[k] = sixTap(lines, k);
    }
  }
  return 1;
}

}  // namespace

int FieldToFrame6Tap(const BYTE* field, BYTE* frame, int, int height, int dstWidth, int rows) {
  return DoubleFieldLines(field, frame, height, dstWidth, rows, [](const BYTE* const* l, int k) {
    const float v = 0.08f * l[0][k] - 0.22f * l[1][k] + 0.64f * l[2][k] + 0.64f * l[3][k] -
                    0.22f * l[4][k] + 0.08f * l[5][k];
    return v >= 255.0f ? BYTE(255) : v <= 0.0f ? BYTE(0) : BYTE(v);
  });
}

int FieldToFrame6TapMmx(const BYTE* field, BYTE* frame, int, int height, int dstWidth, int rows) {
  return DoubleFieldLines(field, frame, height, dstWidth, rows, [](const BYTE* const* l, int k) {
    // Unsigned 16-bit lanes: each subtraction stops at 0.
    int sum = 8 * l[0][k] + 64 * l[2][k] + 64 * l[3][k] + 8 * l[5][k];
    sum = std::max(0, sum - 22 * l[1][k]);
    sum = std::max(0, sum - 22 * l[4][k]);
    return BYTE(std::min(255, sum / 100));
  });
}

int DeinterlaceMmx(BYTE* frame, int width, int height) {
  const std::size_t step = std::size_t(width) * 2;
  for (int k = 0; k <= height / 2 - 2; ++k) {
    BYTE* A = frame + step * (2 * k);
    BYTE* M = A + step;
    BYTE* B = M + step;
    for (int x = 0; x < width; ++x) {
      const short a = A[2 * x] >> 1, m = M[2 * x] >> 1, b = B[2 * x] >> 1;
      const short comb = static_cast<short>(static_cast<short>((a - m) * (b - m)) -
                                            static_cast<short>(((a - b) * (a - b) >> 12) * 625));
      if (comb > 73) {
        M[2 * x] = BYTE((A[2 * x] >> 1) + (B[2 * x] >> 1));
        M[2 * x + 1] = BYTE((A[2 * x + 1] >> 1) + (B[2 * x + 1] >> 1));
      }
    }
  }
  return 1;
}

namespace {
DWORD ReadStamp(const BYTE* p) {
  // 33-bit stamp in five bytes with marker bits; the 32 low bits.
  const unsigned long long v =
      ((unsigned long long)(p[0] >> 1) & 7) << 30 | (unsigned long long)p[1] << 22 |
      (unsigned long long)(p[2] >> 1) << 15 | (unsigned long long)p[3] << 7 | (p[4] >> 1);
  return static_cast<DWORD>(v);
}
}  // namespace

int ScanPesStream(const BYTE* bytes, int length, DWORD* stamp, DWORD* o1, DWORD* o2, DWORD* o3,
                  int* pictureType) {
  if (o1) *o1 = 0;
  if (o2) *o2 = 0;
  if (o3) *o3 = 0;
  int flags = 0;
  for (int i = 3; i < length; ++i) {
    if (bytes[i - 3] != 0 || bytes[i - 2] != 0 || bytes[i - 1] != 1) continue;
    const BYTE id = bytes[i];
    if (id == 0xB6) {
      if (i + 1 < length && pictureType) *pictureType = (bytes[i + 1] >> 6) + 1;
      return flags + 8;
    }
    if (id >= 0xC0 && id <= 0xEF && i + 4 < length) {
      const int pts = bytes[i + 4] >> 6;
      if (pts == 2 && i + 10 < length) {
        if (stamp) *stamp = ReadStamp(bytes + i + 6);
        flags |= 1;
      } else if (pts == 3 && i + 15 < length) {
        if (stamp) *stamp = ReadStamp(bytes + i + 11);
        flags |= 1;
      }
      i += 4;
    }
  }
  return flags;
}

CPsStreamHelper::CPsStreamHelper() = default;
CPsStreamHelper::~CPsStreamHelper() {
  for (BYTE*& b : m_pBlocks) {
    delete[] b;
    b = nullptr;
  }
}

DWORD CPsStreamHelper::ReadPesTimeStamp(const BYTE* p) {
  if (!p || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] < 0xE0 || p[3] > 0xEF) return 0;
  if ((p[6] & 0xC0) != 0x80) return 0;
  const int flags = p[7] >> 6;
  if (flags == 2) return ReadStamp(p + 9);
  if (flags == 3) return ReadStamp(p + 14);
  return 0;
}

short CPsStreamHelper::DecodeMuLaw(BYTE code) {
  const int u = ~code & 0xFF;
  int t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return static_cast<short>((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

void WaveOutDoneCallback(w32::HANDLE, w32::UINT, w32::DWORD_PTR, w32::DWORD_PTR, w32::DWORD_PTR) {}
