// Surfaces and PNG output.
#include "w32/surface.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace w32::gdi {

Surface::Surface(int width, int height, std::uint32_t fill,
                 std::shared_ptr<PixelAllocator> allocator)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      owned_(true),
      allocator_(std::move(allocator)) {
  Allocate(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
  stride_ = width_;
}

// Points first_ at fresh memory of `count` pixels set to `fill`: the
// allocator's when it has some, else the heap's.
void Surface::Allocate(std::size_t count, std::uint32_t fill) {
  memory_ = allocator_ && count > 0 ? allocator_->Allocate(count) : nullptr;
  if (memory_) {
    own_ = {};
    first_ = memory_->Pixels();
    std::fill_n(first_, count, fill);
  } else {
    own_.assign(count, fill);
    first_ = own_.data();
  }
}

void Surface::EndOutsideRead() {
  if (outsideReaders_ > 0 && --outsideReaders_ == 0) outsideDone_.notify_all();
}

bool Surface::WaitOutsideReaders(std::unique_lock<std::mutex>& lock,
                                 std::chrono::steady_clock::time_point deadline) const {
  return outsideDone_.wait_until(lock, deadline, [this] { return outsideReaders_ == 0; });
}

Surface::Surface(int width, int height, std::uint32_t* first, std::ptrdiff_t rowStep)
    : width_(std::max(0, width)), height_(std::max(0, height)), stride_(rowStep), first_(first) {}

COLORREF Surface::GetColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  return ColorFromPixel(Pixel(x, y));
}

void Surface::Resize(int width, int height, std::uint32_t fill) {
  if (!owned_) return;
  width = std::max(0, width);
  height = std::max(0, height);
  // The old pixels stay where they are until copied: an outside reader may
  // still read them (it holds the memory), and nothing writes them.
  std::vector<std::uint32_t> oldOwn = std::move(own_);
  std::shared_ptr<PixelMemory> oldMemory = std::move(memory_);
  const std::uint32_t* old = first_;
  const int oldWidth = width_, oldHeight = height_;
  const std::ptrdiff_t oldStride = stride_;
  Allocate(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  const int cw = std::min(width, oldWidth), ch = std::min(height, oldHeight);
  for (int y = 0; y < ch; ++y)
    std::copy_n(old + oldStride * y, cw,
                first_ + static_cast<size_t>(y) * static_cast<size_t>(width));
  stride_ = width;
  width_ = width;
  height_ = height;
}

void Surface::Fill(std::uint32_t value) {
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, value);
}

bool WritePng(const Surface& surface, const RECT& area, const std::string& path) {
  RECT a{std::max<LONG>(0, area.left), std::max<LONG>(0, area.top),
         std::min<LONG>(surface.width(), area.right),
         std::min<LONG>(surface.height(), area.bottom)};
  if (a.right <= a.left || a.bottom <= a.top) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  const int w = a.right - a.left;
  std::vector<png_byte> row(static_cast<size_t>(w) * 3);
  std::lock_guard lock(surface.mutex());
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(a.bottom - a.top),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = a.top; y < a.bottom; ++y) {
    const std::uint32_t* src = surface.Row(y) + a.left;
    for (int x = 0; x < w; ++x) {
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool WritePng(const Surface& surface, const std::string& path) {
  return WritePng(surface, RECT{0, 0, surface.width(), surface.height()}, path);
}

}  // namespace w32::gdi
