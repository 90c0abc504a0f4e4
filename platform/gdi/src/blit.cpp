// Bitmaps, DIBs and the blits: BitBlt, StretchBlt, PatBlt, StretchDIBits,
// SetDIBitsToDevice, SetPixel and GetPixel.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "internal.h"

namespace w32::gdi::detail {

// ---- DIB rows ----
int DibColorCount(const BITMAPINFOHEADER& h) {
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8: {
      DWORD max = 1u << h.biBitCount;
      if (h.biClrUsed > max) return -1;
      return static_cast<int>(h.biClrUsed ? h.biClrUsed : max);
    }
    case 16:
    case 24:
    case 32:
      return 0;
    default:
      return -1;
  }
}

std::vector<std::uint32_t> DibPalette(const BITMAPINFO* bmi) {
  const int n = DibColorCount(bmi->bmiHeader);
  const auto* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(bmi) +
                                                   bmi->bmiHeader.biSize);
  return PalettePixels(std::vector<RGBQUAD>(q, q + std::max(n, 0)), bmi->bmiHeader.biBitCount);
}

std::vector<std::uint32_t> PalettePixels(const std::vector<RGBQUAD>& palette, int bitCount) {
  std::vector<std::uint32_t> pal;
  for (const RGBQUAD& q : palette)
    pal.push_back((std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue);
  if (bitCount >= 1 && bitCount <= 8) pal.resize(size_t{1} << bitCount, 0);
  return pal;
}

void DibRowToPixels(const std::uint8_t* row, int bitCount, const std::vector<std::uint32_t>& pal,
                    int x0, int count, std::uint32_t* out) {
  switch (bitCount) {
    case 32:
      std::memcpy(out, row + 4 * static_cast<size_t>(x0), 4 * static_cast<size_t>(count));
      break;
    case 24:
      BgrRowToPixels(row + 3 * static_cast<size_t>(x0), count, out);
      break;
    case 16: {  // 5-5-5
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 2 * static_cast<size_t>(x0 + i);
        unsigned v = p[0] | (p[1] << 8);
        unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[i] =
            (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
      }
      break;
    }
    case 8:
      for (int i = 0; i < count; ++i) out[i] = pal[row[x0 + i]];
      break;
    case 4:
      for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        std::uint8_t b = row[x >> 1];
        out[i] = pal[(x & 1) ? (b & 15) : (b >> 4)];
      }
      break;
    case 1:
      for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        out[i] = pal[(row[x >> 3] >> (7 - (x & 7))) & 1];
      }
      break;
    default:
      std::fill_n(out, count, 0u);
      break;
  }
}

namespace {

int NearestIndex(const std::vector<std::uint32_t>& pal, std::uint32_t v) {
  int best = 0;
  long bestD = -1;
  for (size_t i = 0; i < pal.size(); ++i) {
    long dr = long((pal[i] >> 16) & 255) - long((v >> 16) & 255);
    long dg = long((pal[i] >> 8) & 255) - long((v >> 8) & 255);
    long db = long(pal[i] & 255) - long(v & 255);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

void BitmapObj::SyncBitsToSurface() {
  if (!dib || bitsPixel == 32) return;
  std::lock_guard lock(surface->mutex());
  const int w = surface->width(), h = surface->height();
  const LONG rowBytes = DibRowBytes(w, bitsPixel);
  const std::vector<std::uint32_t> pal = PalettePixels(palette, bitsPixel);
  const bool bottomUp = dibHeader.biHeight > 0;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row =
        dibStore.data() + static_cast<size_t>(bottomUp ? h - 1 - y : y) * rowBytes;
    DibRowToPixels(row, bitsPixel, pal, 0, w, surface->Row(y));
  }
}

void BitmapObj::SyncSurfaceToBits() {
  if (!dib || bitsPixel == 32) return;
  std::lock_guard lock(surface->mutex());
  const int w = surface->width(), h = surface->height();
  const LONG rowBytes = DibRowBytes(w, bitsPixel);
  const std::vector<std::uint32_t> pal = PalettePixels(palette, 0);
  std::unordered_map<std::uint32_t, int> nearest;
  const bool bottomUp = dibHeader.biHeight > 0;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = dibStore.data() + static_cast<size_t>(bottomUp ? h - 1 - y : y) * rowBytes;
    const std::uint32_t* src = surface->Row(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = src[x] & 0xFFFFFF;
      if (bitsPixel == 24) {
        row[3 * x] = std::uint8_t(v);
        row[3 * x + 1] = std::uint8_t(v >> 8);
        row[3 * x + 2] = std::uint8_t(v >> 16);
        continue;
      }
      if (bitsPixel == 16) {
        unsigned p = (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
        row[2 * x] = std::uint8_t(p);
        row[2 * x + 1] = std::uint8_t(p >> 8);
        continue;
      }
      auto it = nearest.find(v);
      int idx = it != nearest.end() ? it->second : (nearest[v] = NearestIndex(pal, v));
      if (bitsPixel == 8) {
        row[x] = std::uint8_t(idx);
      } else if (bitsPixel == 4) {
        std::uint8_t& b = row[x >> 1];
        b = (x & 1) ? std::uint8_t((b & 0xF0) | idx) : std::uint8_t((b & 0x0F) | (idx << 4));
      } else {
        std::uint8_t& b = row[x >> 3];
        std::uint8_t m = std::uint8_t(0x80 >> (x & 7));
        b = idx ? std::uint8_t(b | m) : std::uint8_t(b & ~m);
      }
    }
  }
}

namespace {
std::mutex g_sectionsMutex;
std::vector<std::weak_ptr<BitmapObj>> g_sections;
}  // namespace

void NoteSelected(const std::shared_ptr<BitmapObj>& b, bool selected) {
  if (!b->dib || b->bitsPixel == 32) return;
  std::lock_guard lock(g_sectionsMutex);
  std::erase_if(g_sections, [&](const std::weak_ptr<BitmapObj>& w) {
    auto p = w.lock();
    return !p || p == b;
  });
  if (selected) g_sections.push_back(b);
}

std::vector<std::shared_ptr<BitmapObj>> SelectedSections() {
  std::lock_guard lock(g_sectionsMutex);
  std::vector<std::shared_ptr<BitmapObj>> out;
  for (const auto& w : g_sections)
    if (auto p = w.lock()) out.push_back(p);
  return out;
}

namespace {

// ---- the blit engine ----

// Ternary raster operation on 24-bit values: bit i of `code` is the result
// for pattern bit (i & 4), source bit (i & 2) and destination bit (i & 1).
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

inline bool RopUsesSource(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
inline bool RopUsesPattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// A source image read row by row: Read(y, x0, n, out) writes pixels x0 ..
// x0 + n - 1 of row y (top-down) into out.
struct Source {
  int width = 0;
  int height = 0;
  std::function<void(int y, int x0, int n, std::uint32_t* out)> read;
  // Set for another surface read 1:1 (at the shift ox, oy): its rows can be
  // copied as they are.
  const Surface* surface = nullptr;
  int ox = 0, oy = 0;
};

// A copy this large into memory that another process reads (a window's
// surface in a display server's shared memory) goes around the cache: it
// would only push out what this thread reads next, and the server fetches
// it from memory either way.
constexpr std::int64_t kStreamPixels = 64 * 1024;

struct Mapping {
  // For each destination index of the visible range: first source index and
  // how many source indices fold into it (> 1 only when shrinking).
  std::vector<std::int64_t> first;
  std::vector<std::int64_t> count;
};

// Destination extent d from source extent s (both > 0), mirrored when asked;
// only destination indices from .. to - 1 are mapped (index i at i - from).
Mapping MapAxis(std::int64_t d, std::int64_t s, bool mirror, std::int64_t from, std::int64_t to) {
  Mapping m;
  m.first.resize(static_cast<size_t>(to - from));
  m.count.resize(static_cast<size_t>(to - from));
  for (std::int64_t i = from; i < to; ++i) {
    std::int64_t a = i * s / d, b = (i + 1) * s / d;
    std::int64_t n = std::max<std::int64_t>(1, b - a);
    std::int64_t f = a;
    if (mirror) f = s - f - n;
    m.first[static_cast<size_t>(i - from)] = f;
    m.count[static_cast<size_t>(i - from)] = n;
  }
  return m;
}

// Positions and extents are 64-bit so that callers' huge coordinates never
// overflow; only the part inside the destination's clip box is worked on.
struct Blit {
  std::int64_t dx, dy, dw, dh;  // destination, surface coordinates (may be negative extents)
  std::int64_t sx, sy, sw, sh;  // source rectangle, top-down source coordinates
  DWORD rop;
  int mode;
  bool bottomFirst = false;  // overlapping copy down within one image
  bool sameImage = false;    // source and destination are one image
};

inline std::uint32_t Fold(int mode, std::uint32_t acc, std::uint32_t v, bool firstOne) {
  if (firstOne) return v;
  if (mode == BLACKONWHITE) return acc & v;
  if (mode == WHITEONBLACK) return acc | v;
  return acc;  // COLORONCOLOR keeps the first
}

// Runs one blit into t. The source may be null for pattern-only operations.
void RunBlit(Target& t, const Source* src, Blit b, std::optional<std::uint32_t> pattern) {
  using i64 = std::int64_t;
  const std::uint8_t code = static_cast<std::uint8_t>((b.rop >> 16) & 0xFF);
  const bool useSrc = RopUsesSource(code);
  if (useSrc && !src) return;
  if (RopUsesPattern(code) && !pattern) return;
  const std::uint32_t pat = pattern.value_or(0);
  bool mirrorX = false, mirrorY = false;
  // A negative extent runs from the given edge pixel backwards and mirrors:
  // (x, -w) covers x - w + 1 .. x.
  auto unflip = [](i64& pos, i64& ext, bool& mirror) {
    if (ext >= 0) return;
    pos += ext + 1;
    ext = -ext;
    mirror = !mirror;
  };
  unflip(b.dx, b.dw, mirrorX);
  unflip(b.dy, b.dh, mirrorY);
  if (!useSrc) {
    b.sw = b.dw;
    b.sh = b.dh;
  }
  unflip(b.sx, b.sw, mirrorX);
  unflip(b.sy, b.sh, mirrorY);
  if (b.dw == 0 || b.dh == 0 || b.sw == 0 || b.sh == 0) return;
  if (t.clip().empty()) return;
  // Destination indices (columns i, rows j) that can land inside the clip.
  const RECT box = t.clip().Box();
  const i64 i0 = std::max<i64>(0, box.left - b.dx), i1 = std::min<i64>(b.dw, box.right - b.dx);
  const i64 j0 = std::max<i64>(0, box.top - b.dy), j1 = std::min<i64>(b.dh, box.bottom - b.dy);
  if (i0 >= i1 || j0 >= j1) return;
  // From here every destination coordinate lies inside the clip box.
  const int xa = static_cast<int>(b.dx + i0), xb = static_cast<int>(b.dx + i1);
  Surface& s = t.surface();

  if (!useSrc) {
    for (i64 j = j0; j < j1; ++j) {
      int y = static_cast<int>(b.dy + j);
      t.ForClipped(y, xa, xb, [&](int x0, int x1) {
        std::uint32_t* p = s.Row(y);
        if (code == 0xF0)
          std::fill(p + x0, p + x1, pat);
        else if (code == 0x00)
          std::fill(p + x0, p + x1, 0u);
        else if (code == 0xFF)
          std::fill(p + x0, p + x1, 0xFFFFFFu);
        else
          for (int x = x0; x < x1; ++x) p[x] = Rop3(code, pat, 0, p[x]);
      });
    }
    return;
  }

  const bool oneToOne = b.sw == b.dw && b.sh == b.dh && !mirrorX && !mirrorY;
  if (oneToOne) {
    // Straight row copies: the source row is read straight into place.
    const i64 lo64 = std::max<i64>(xa, b.dx - b.sx),
              hi64 = std::min<i64>(xb, b.dx - b.sx + src->width);
    if (lo64 >= hi64) return;
    const int lo = static_cast<int>(lo64), hi = static_cast<int>(hi64);
    const bool stream = code == 0xCC && src->surface && !b.sameImage && s.Memory() &&
                        (j1 - j0) * (hi64 - lo64) >= kStreamPixels;
    struct Fence {
      bool on;
      ~Fence() {
        if (on) StreamedRowsDone();
      }
    } fence{stream};
    std::vector<std::uint32_t> scratch;
    std::vector<std::uint32_t> line;
    for (i64 k = j0; k < j1; ++k) {
      i64 j = b.bottomFirst ? j1 - 1 - (k - j0) : k;
      int y = static_cast<int>(b.dy + j);
      i64 sy64 = b.sy + j;
      if (sy64 < 0 || sy64 >= src->height) continue;
      const int sy = static_cast<int>(sy64);
      // Within one image, a row copied onto itself is read whole before any
      // span of it is written, so clipped spans never read copied pixels.
      const bool keep =
          b.sameImage && sy == y && t.clip().RowSpans(y) && t.clip().RowSpans(y)->size() > 1;
      if (keep) {
        line.resize(static_cast<size_t>(hi - lo));
        src->read(sy, static_cast<int>(b.sx + (lo - b.dx)), hi - lo, line.data());
      }
      t.ForClipped(y, lo, hi, [&](int x0, int x1) {
        std::uint32_t* p = s.Row(y) + x0;
        int sx = static_cast<int>(b.sx + (x0 - b.dx)), n = x1 - x0;
        const std::uint32_t* from = nullptr;
        if (keep) {
          from = line.data() + (x0 - lo);
        } else if (stream) {
          CopyRowStreaming(p, src->surface->Row(sy + src->oy) + sx + src->ox, n);
          return;
        } else if (code == 0xCC) {
          src->read(sy, sx, n, p);
          return;
        } else {
          scratch.resize(static_cast<size_t>(n));
          src->read(sy, sx, n, scratch.data());
          from = scratch.data();
        }
        if (code == 0xCC)
          std::memmove(p, from, 4 * static_cast<size_t>(n));
        else
          for (int i = 0; i < n; ++i) p[i] = Rop3(code, pat, from[i], p[i]);
      });
    }
    return;
  }

  const Mapping mx = MapAxis(b.dw, b.sw, mirrorX, i0, i1);
  const Mapping my = MapAxis(b.dh, b.sh, mirrorY, j0, j1);
  // Source columns (relative to the source rectangle) that the visible
  // destination reads and that exist in the source: [lo, hi).
  i64 need0 = b.sw, need1 = 0;
  for (size_t i = 0; i < mx.first.size(); ++i) {
    need0 = std::min(need0, mx.first[i]);
    need1 = std::max(need1, mx.first[i] + mx.count[i]);
  }
  const i64 lo = std::max<i64>(need0, -b.sx), hi = std::min<i64>(need1, src->width - b.sx);
  if (lo >= hi) return;
  const size_t cols = static_cast<size_t>(hi - lo);
  std::vector<std::uint32_t> row(cols), acc(cols);
  std::vector<std::uint64_t> sumR, sumG, sumB;
  const bool half = b.mode == HALFTONE;
  for (i64 j = j0; j < j1; ++j) {
    int y = static_cast<int>(b.dy + j);
    if (!t.clip().RowSpans(y)) continue;
    // Fold the source rows of this destination row into acc (needed columns only).
    const i64 r0 = b.sy + my.first[static_cast<size_t>(j - j0)];
    const i64 rn = my.count[static_cast<size_t>(j - j0)];
    const i64 k0 = std::max<i64>(0, -r0), k1 = std::min<i64>(rn, src->height - r0);
    int rows = 0;
    if (half) {
      sumR.assign(cols, 0);
      sumG.assign(cols, 0);
      sumB.assign(cols, 0);
    }
    for (i64 k = k0; k < k1; ++k) {
      const int sy = static_cast<int>(r0 + k);
      src->read(sy, static_cast<int>(b.sx + lo), static_cast<int>(cols), row.data());
      if (half) {
        for (size_t i = 0; i < cols; ++i) {
          sumR[i] += (row[i] >> 16) & 255;
          sumG[i] += (row[i] >> 8) & 255;
          sumB[i] += row[i] & 255;
        }
      } else {
        for (size_t i = 0; i < cols; ++i) acc[i] = Fold(b.mode, acc[i], row[i], rows == 0);
      }
      ++rows;
      if (!half && b.mode == COLORONCOLOR) break;
    }
    if (rows == 0) continue;
    t.ForClipped(y, xa, xb, [&](int x0, int x1) {
      std::uint32_t* p = s.Row(y);
      for (int x = x0; x < x1; ++x) {
        const size_t m = static_cast<size_t>(x - b.dx - i0);
        const i64 c0 = std::max(mx.first[m], lo), c1 = std::min(mx.first[m] + mx.count[m], hi);
        std::uint32_t v = 0;
        std::uint64_t used = 0;
        std::uint64_t tr = 0, tg = 0, tb = 0;
        for (i64 c = c0; c < c1; ++c) {
          const size_t ci = static_cast<size_t>(c - lo);
          if (half) {
            tr += sumR[ci];
            tg += sumG[ci];
            tb += sumB[ci];
          } else {
            v = Fold(b.mode, v, acc[ci], used == 0);
          }
          ++used;
          if (!half && b.mode == COLORONCOLOR) break;
        }
        if (used == 0) continue;
        if (half) {
          const std::uint64_t n = used * static_cast<std::uint64_t>(rows);
          v = static_cast<std::uint32_t>((((tr + n / 2) / n) << 16) | (((tg + n / 2) / n) << 8) |
                                         ((tb + n / 2) / n));
        }
        p[x] = code == 0xCC ? (v & 0xFFFFFF) : Rop3(code, pat, v, p[x]);
      }
    });
  }
}

Source SurfaceSource(const Surface& s, int ox, int oy) {
  // Source coordinates are surface coordinates shifted by (ox, oy).
  Source src;
  src.width = s.width() - ox;
  src.height = s.height() - oy;
  src.read = [&s, ox, oy](int y, int x0, int n, std::uint32_t* out) {
    const std::uint32_t* p = s.Row(y + oy) + x0 + ox;
    if (p != out) std::memmove(out, p, 4 * static_cast<size_t>(n));
  };
  src.surface = &s;
  src.ox = ox;
  src.oy = oy;
  return src;
}

// A source context's surface and the logical->surface shift of its coordinates.
struct SourceDc {
  std::shared_ptr<Surface> surface;
  std::int64_t dx = 0, dy = 0;
};

std::optional<SourceDc> ReadSourceDc(HDC hdc) {
  auto dc = Find<DCObj>(hdc, Kind::DC);
  if (!dc) return std::nullopt;
  std::lock_guard lock(dc->mutex);
  if (!dc->surface) return std::nullopt;
  SourceDc s;
  s.surface = dc->surface;
  s.dx = ShiftX(*dc);
  s.dy = ShiftY(*dc);
  return s;
}

BOOL StretchFromDc(HDC dst, int x, int y, int cx, int cy, HDC srcDc, int xs, int ys, int cxs,
                   int cys, DWORD rop) {
  const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  std::optional<SourceDc> sd;
  if (RopUsesSource(code)) {
    sd = ReadSourceDc(srcDc);
    if (!sd) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  Target t(dst, sd ? sd->surface.get() : nullptr);
  if (!t.ok()) return FALSE;
  Blit b{std::int64_t{x} + t.dx(), std::int64_t{y} + t.dy(), cx, cy, 0, 0, cxs, cys, rop,
         t.dc()->st.stretchMode};
  std::optional<Source> src;
  if (sd) {
    // Shift the source so its coordinates start at 0 at the surface origin;
    // parts outside the source surface are not drawn.
    std::int64_t sx = std::int64_t{xs} + sd->dx, sy = std::int64_t{ys} + sd->dy;
    src = SurfaceSource(*sd->surface, 0, 0);
    b.sx = sx;
    b.sy = sy;
    b.sameImage = sd->surface.get() == &t.surface();
    b.bottomFirst = b.sameImage && sy < b.dy;
  }
  RunBlit(t, src ? &*src : nullptr, b, SelectedBrushPixel(*t.dc()));
  return TRUE;
}

// Validates a caller's BITMAPINFO; answers false when it cannot be read.
bool CheckInfo(const BITMAPINFO* bmi, UINT usage) {
  if (!bmi || usage != DIB_RGB_COLORS) return false;
  const auto& h = bmi->bmiHeader;
  // Rows longer than the integer range cannot be addressed.
  return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0 &&
         h.biHeight != INT_MIN && h.biPlanes == 1 && h.biCompression == BI_RGB &&
         DibColorCount(h) >= 0 && (std::int64_t{h.biWidth} * h.biBitCount + 31) / 32 * 4 <= INT_MAX;
}

// The rows of a DIB as a source reads them.
struct DibRows {
  const std::uint8_t* base;
  LONG rowBytes;
  bool bottomUp;
  int height;
  int bpp;
  const std::vector<std::uint32_t>* pal;
};

// A DIB as a top-down source; `rows` describes it and must outlive the
// source (the reader holds only its address, so making one allocates
// nothing).
Source DibSource(const BITMAPINFO* bmi, const void* bits, const std::vector<std::uint32_t>& pal,
                 DibRows& rows) {
  const auto& h = bmi->bmiHeader;
  Source src;
  src.width = h.biWidth;
  src.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  rows = DibRows{static_cast<const std::uint8_t*>(bits),
                 DibRowBytes(h.biWidth, h.biBitCount),
                 h.biHeight > 0,
                 src.height,
                 h.biBitCount,
                 &pal};
  const DibRows* r = &rows;
  src.read = [r](int y, int x0, int n, std::uint32_t* out) {
    const std::uint8_t* row =
        r->base + static_cast<size_t>(r->bottomUp ? r->height - 1 - y : y) * r->rowBytes;
    DibRowToPixels(row, r->bpp, *r->pal, x0, n, out);
  };
  return src;
}

}  // namespace
}  // namespace w32::gdi::detail

namespace w32 {

using namespace gdi::detail;  // NOLINT

namespace {
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

bool SizeOk(int w, int h) {
  if (w <= 0 || h <= 0 || std::int64_t(w) * h > kMaxPixels) {
    SetLastError(w < 0 || h < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}
}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width == 0 || height == 0) return NewBitmap(std::make_shared<gdi::Surface>(1, 1, 0), 1);
  if (planes != 1 || !SizeOk(width, height) ||
      (bitCount != 1 && bitCount != 24 && bitCount != 32)) {
    if (planes != 1 || (bitCount != 1 && bitCount != 24 && bitCount != 32))
      SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto s = std::make_shared<gdi::Surface>(width, height, 0);
  if (bits) {
    // Device bitmap rows are whole 16-bit words.
    const size_t rowBytes = ((size_t(width) * bitCount + 15) / 16) * 2;
    const auto* p = static_cast<const std::uint8_t*>(bits);
    static const std::vector<std::uint32_t> mono = {0x000000, 0xFFFFFF};
    for (int y = 0; y < height; ++y)
      DibRowToPixels(p + rowBytes * static_cast<size_t>(y), static_cast<int>(bitCount), mono, 0,
                     width, s->Row(y));
  } else if (bitCount == 1) {
    s->Fill(0);
  }
  return NewBitmap(std::move(s), static_cast<int>(bitCount));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (!FindObject(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (width == 0 || height == 0) return NewBitmap(std::make_shared<gdi::Surface>(1, 1, 0), 1);
  if (!SizeOk(width, height)) return 0;
  return NewBitmap(std::make_shared<gdi::Surface>(width, height, 0), 32);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits) *bits = nullptr;
  if (section != 0 || !CheckInfo(bmi, usage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto& h = bmi->bmiHeader;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (!SizeOk(width, height)) return 0;
  auto b = std::make_shared<BitmapObj>();
  b->dib = true;
  b->bitsPixel = h.biBitCount;
  b->dibHeader = h;
  b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
  b->dibHeader.biSizeImage = static_cast<DWORD>(DibRowBytes(width, h.biBitCount) * height);
  const int colors = DibColorCount(h);
  const auto* q =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(bmi) + h.biSize);
  b->palette.assign(q, q + colors);
  if (h.biBitCount == 32) {
    // The surface is the bits: a bottom-up section is read with a negative stride.
    b->dib32.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    b->bits = b->dib32.data();
    std::uint32_t* first = h.biHeight > 0
                               ? b->dib32.data() + static_cast<size_t>(width) * (height - 1)
                               : b->dib32.data();
    b->surface =
        std::make_shared<gdi::Surface>(width, height, first, h.biHeight > 0 ? -width : width);
  } else {
    b->dibStore.assign(static_cast<size_t>(b->dibHeader.biSizeImage), 0);
    b->bits = b->dibStore.data();
    b->surface = std::make_shared<gdi::Surface>(width, height, 0);
    b->SyncBitsToSurface();
  }
  if (bits) *bits = b->bits;
  return AddObject(b);
}

BOOL GdiFlush() {
  for (const auto& b : SelectedSections()) b->SyncSurfaceToBits();
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  return StretchFromDc(dst, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int xs, int ys, int cxs, int cys,
                DWORD rop) {
  return StretchFromDc(dst, x, y, cx, cy, src, xs, ys, cxs, cys, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
  const std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  if (RopUsesSource(code)) return FALSE;
  return StretchFromDc(hdc, x, y, cx, cy, 0, 0, 0, cx, cy, rop);
}

int StretchDIBits(HDC hdc, int xDst, int yDst, int cxDst, int cyDst, int xSrc, int ySrc, int cxSrc,
                  int cySrc, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!bits || !CheckInfo(bmi, usage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto pal = DibPalette(bmi);
  DibRows rows;
  const Source src = DibSource(bmi, bits, pal, rows);
  Target t(hdc);
  if (!t.ok()) return 0;
  // Bottom-up images measure the source rectangle from their lower-left corner.
  std::int64_t sy =
      bmi->bmiHeader.biHeight > 0 ? src.height - (std::int64_t{ySrc} + cySrc) : std::int64_t{ySrc};
  Blit b{std::int64_t{xDst} + t.dx(),
         std::int64_t{yDst} + t.dy(),
         cxDst,
         cyDst,
         xSrc,
         sy,
         cxSrc,
         cySrc,
         rop,
         t.dc()->st.stretchMode};
  RunBlit(t, &src, b, SelectedBrushPixel(*t.dc()));
  return cySrc == INT_MIN ? INT_MAX : std::abs(cySrc);
}

int SetDIBitsToDevice(HDC hdc, int xDst, int yDst, DWORD cx, DWORD cy, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage) {
  if (!bits || !CheckInfo(bmi, usage)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto& h = bmi->bmiHeader;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool bottomUp = h.biHeight > 0;
  if (startScan >= static_cast<UINT>(height)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(height) - startScan);
  const auto pal = DibPalette(bmi);
  // `bits` holds only scan lines startScan .. startScan + lines - 1 (counted
  // from the bottom for bottom-up images, from the top otherwise).
  const LONG rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  const auto* base = static_cast<const std::uint8_t*>(bits);
  const int bpp = h.biBitCount;
  Source src;
  src.width = h.biWidth;
  src.height = height;
  src.read = [&](int y, int x0, int n, std::uint32_t* out) {
    int scan = bottomUp ? height - 1 - y : y;
    if (scan < static_cast<int>(startScan) || scan >= static_cast<int>(startScan + lines)) return;
    DibRowToPixels(base + static_cast<size_t>(scan - static_cast<int>(startScan)) * rowBytes, bpp,
                   pal, x0, n, out);
  };
  Target t(hdc);
  if (!t.ok()) return 0;
  // Limit the copy to the rows the caller supplied.
  using i64 = std::int64_t;
  const i64 top = bottomUp ? i64{height} - (i64{startScan} + lines) : i64{startScan};
  const i64 sy = bottomUp ? i64{height} - (i64{ySrc} + i64{cy}) : i64{ySrc};
  const i64 y0 = std::max(sy, top), y1 = std::min(sy + i64{cy}, top + i64{lines});
  if (y0 >= y1) return static_cast<int>(lines);
  Blit b{i64{xDst} + t.dx(),
         i64{yDst} + t.dy() + (y0 - sy),
         i64{cx},
         y1 - y0,
         xSrc,
         y0,
         i64{cx},
         y1 - y0,
         SRCCOPY,
         COLORONCOLOR};
  RunBlit(t, &src, b, std::nullopt);
  return static_cast<int>(lines);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Target t(hdc);
  if (!t.ok()) return CLR_INVALID;
  int sx = t.X(x), sy = t.Y(y);
  if (!t.clip().Contains(sx, sy)) return CLR_INVALID;
  t.surface().Row(sy)[sx] = gdi::PixelFromColor(color);
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Target t(hdc);
  if (!t.ok()) return CLR_INVALID;
  int sx = t.X(x), sy = t.Y(y);
  if (!t.clip().Contains(sx, sy)) return CLR_INVALID;
  return t.surface().GetColor(sx, sy);
}

}  // namespace w32
