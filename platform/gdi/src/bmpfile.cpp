// Bitmap files: LoadImageA for ".bmp" files (BI_RGB, 1/4/8/16/24/32 bits,
// either row order), reached through the Windows path view of the files.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "internal.h"
#include "w32/fs.h"

namespace w32::gdi::detail {

namespace {

std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;  // 64 M pixels
constexpr size_t kMaxFile = size_t{1} << 30;

}  // namespace

// The parsed file: header, palette and the offset of the pixel rows.
struct BmpFile {
  BITMAPINFOHEADER h;
  std::vector<RGBQUAD> palette;
  size_t offBits = 0;
};

// Checks the file and answers its layout; false for anything malformed.
bool ParseBmp(const std::vector<std::uint8_t>& f, BmpFile& out) {
  if (f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') return false;
  const size_t offBits = U32(f, 10);
  const std::uint32_t infoSize = U32(f, 14);
  if (infoSize < 40 || infoSize > f.size() - 14) return false;
  BITMAPINFOHEADER& h = out.h;
  h.biSize = infoSize;
  h.biWidth = static_cast<LONG>(U32(f, 18));
  h.biHeight = static_cast<LONG>(U32(f, 22));
  h.biPlanes = U16(f, 26);
  h.biBitCount = U16(f, 28);
  h.biCompression = U32(f, 30);
  h.biSizeImage = U32(f, 34);
  h.biClrUsed = U32(f, 46);
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN || h.biPlanes != 1 ||
      h.biCompression != BI_RGB)
    return false;
  const int colors = DibColorCount(h);
  if (colors < 0) return false;
  const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
  if (std::int64_t(h.biWidth) * height > kMaxPixels) return false;
  const size_t palAt = 14 + infoSize;
  if (palAt + size_t(colors) * 4 > f.size()) return false;
  out.palette.resize(static_cast<size_t>(colors));
  for (int i = 0; i < colors; ++i) {
    const size_t at = palAt + size_t(i) * 4;
    out.palette[static_cast<size_t>(i)] = {f[at], f[at + 1], f[at + 2], 0};
  }
  if (offBits < palAt + size_t(colors) * 4 || offBits > f.size()) return false;
  // Every row must be there; the last one may lack its padding.
  const std::int64_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  const std::int64_t lastRow = (std::int64_t(h.biWidth) * h.biBitCount + 7) / 8;
  if (std::int64_t(offBits) + rowBytes * (height - 1) + lastRow > std::int64_t(f.size()))
    return false;
  out.offBits = offBits;
  return true;
}

namespace {

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<size_t>(size) > kMaxFile) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Decodes the rows into a top-down image.
std::shared_ptr<Surface> Decode(const std::vector<std::uint8_t>& f, const BmpFile& b) {
  const int w = b.h.biWidth, h = b.h.biHeight < 0 ? -b.h.biHeight : b.h.biHeight;
  const bool bottomUp = b.h.biHeight > 0;
  const size_t rowBytes = static_cast<size_t>(DibRowBytes(w, b.h.biBitCount));
  const std::vector<std::uint32_t> pal = PalettePixels(b.palette, b.h.biBitCount);
  auto s = std::make_shared<Surface>(w, h, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row =
        f.data() + b.offBits + rowBytes * static_cast<size_t>(bottomUp ? h - 1 - y : y);
    DibRowToPixels(row, b.h.biBitCount, pal, 0, w, s->Row(y));
    if (b.h.biBitCount == 32)
      for (int x = 0; x < w; ++x) s->Row(y)[x] &= 0xFFFFFF;
  }
  return s;
}

std::shared_ptr<Surface> Resample(const Surface& s, int cx, int cy) {
  auto out = std::make_shared<Surface>(cx, cy, 0);
  for (int y = 0; y < cy; ++y) {
    const std::uint32_t* src = s.Row(static_cast<int>(std::int64_t(y) * s.height() / cy));
    for (int x = 0; x < cx; ++x) out->Row(y)[x] = src[std::int64_t(x) * s.width() / cx];
  }
  return out;
}

std::atomic<bool> g_sayUnreadable{false};
std::atomic<bool> g_saidUnreadable{false};

// Names the first unreadable bitmap file (or its missing folder) once.
void SayUnreadable(const std::string& path, const char* why) {
  if (!g_sayUnreadable.load() || g_saidUnreadable.exchange(true)) return;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    // The outermost folder that is missing.
    while (folder.has_parent_path() && folder.parent_path() != folder &&
           !std::filesystem::is_directory(folder.parent_path(), ec))
      folder = folder.parent_path();
    std::fprintf(stderr, "bitmaps: cannot read the folder \"%s\": it is missing\n", folder.c_str());
  } else {
    std::fprintf(stderr, "bitmaps: cannot read \"%s\": %s\n", path.c_str(), why);
  }
}

}  // namespace

HBITMAP LoadBitmapFile(const std::string& path, int cx, int cy, bool dibSection) {
  std::vector<std::uint8_t> file;
  if (!ReadFile(path, file)) {
    std::error_code ec;
    SayUnreadable(path, std::filesystem::exists(path, ec) ? "it cannot be read" : "no such file");
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  BmpFile b;
  if (!ParseBmp(file, b)) {
    SayUnreadable(path, "not a bitmap file (damaged or cut short)");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A size asked for beyond what an image may hold is refused.
  if (std::int64_t{cx > 0 ? cx : b.h.biWidth} * (cy > 0 ? cy : std::abs(b.h.biHeight)) >
      kMaxPixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto image = Decode(file, b);
  if ((cx > 0 && cx != image->width()) || (cy > 0 && cy != image->height()))
    image = Resample(*image, cx > 0 ? cx : image->width(), cy > 0 ? cy : image->height());
  if (!dibSection) return NewBitmap(std::move(image), 32);
  // A section in the file's own format.
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * b.palette.size() + 4);
  BITMAPINFOHEADER h = b.h;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = image->width();
  h.biHeight = h.biHeight < 0 ? -image->height() : image->height();
  h.biClrUsed = static_cast<DWORD>(b.palette.size());
  std::memcpy(info.data(), &h, sizeof h);
  if (!b.palette.empty())
    std::memcpy(info.data() + sizeof h, b.palette.data(), 4 * b.palette.size());
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                 DIB_RGB_COLORS, &bits, 0, 0);
  auto obj = Find<BitmapObj>(bmp, Kind::Bitmap);
  if (!obj) return 0;
  {
    std::lock_guard lock(obj->surface->mutex());
    for (int y = 0; y < image->height(); ++y)
      std::copy_n(image->Row(y), image->width(), obj->surface->Row(y));
  }
  obj->SyncSurfaceToBits();
  return bmp;
}

}  // namespace w32::gdi::detail

namespace w32 {

void gdi::SayUnreadableBitmapFiles() { gdi::detail::g_sayUnreadable = true; }

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return gdi::detail::LoadBitmapFile(fs::ResolvePath(name), cx, cy,
                                     (flags & LR_CREATEDIBSECTION) != 0);
}

}  // namespace w32
