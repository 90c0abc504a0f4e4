// Surfaces: the 32-bit memory images that every drawing lands in.
//
// A Surface is width x height pixels of 0x00RRGGBB (bytes blue, green, red,
// unused: the layout of a 32-bit DIB), rows `stride` pixels apart. Memory
// bitmaps own one; a 32-bit DIB section wraps its own bits (a bottom-up one
// with a negative stride); the window module gives each top-level window one
// and draws child windows into it through surface device contexts.
//
// Every primitive of the layer holds the surface's lock while it reads or
// writes pixels, so several threads may draw into one window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/base.h"

namespace w32::gdi {

// Memory for the pixels of an owned surface from somewhere other than the
// heap: a presenter's memory that its display server reads as it is.
class PixelMemory {
 public:
  virtual ~PixelMemory() = default;
  virtual std::uint32_t* Pixels() = 0;
};
class PixelAllocator {
 public:
  virtual ~PixelAllocator() = default;
  // Memory for `count` pixels; null when none can be had (the heap serves).
  virtual std::shared_ptr<PixelMemory> Allocate(std::size_t count) = 0;
};

class Surface {
 public:
  // An owned image, every pixel set to `fill` (0x00RRGGBB); its memory (now
  // and after each resize) comes from `allocator` when one is given.
  Surface(int width, int height, std::uint32_t fill = 0,
          std::shared_ptr<PixelAllocator> allocator = nullptr);
  // Wraps memory owned elsewhere; rowStep is in pixels and may be negative
  // (first points at row 0, the top row).
  Surface(int width, int height, std::uint32_t* first, std::ptrdiff_t rowStep);
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::ptrdiff_t stride() const { return stride_; }
  std::uint32_t* Row(int y) { return first_ + stride_ * y; }
  const std::uint32_t* Row(int y) const { return first_ + stride_ * y; }
  std::uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, std::uint32_t v) { Row(y)[x] = v; }
  // The pixel as a COLORREF (0x00BBGGRR); CLR_INVALID outside.
  COLORREF GetColor(int x, int y) const;

  // Only owned surfaces resize; contents are kept at the top left and new
  // pixels take `fill`.
  void Resize(int width, int height, std::uint32_t fill = 0);
  void Fill(std::uint32_t value);

  std::mutex& mutex() const { return mutex_; }

  // The allocator's memory that holds the pixels now (null: the heap or
  // wrapped memory). A new one comes with each resize. Under the lock.
  std::shared_ptr<PixelMemory> Memory() const { return memory_; }

  // Readers outside the process (a display server reading the memory
  // itself): while one reads, the layer's drawing waits before it writes,
  // so what is read is what the surface held between two drawing calls.
  // All three are called with the lock held; the wait releases it and gives
  // up after a bounded time (a reader that never answers cannot stop the
  // drawing for longer).
  void BeginOutsideRead() { ++outsideReaders_; }
  void EndOutsideRead();
  bool ReadOutside() const { return outsideReaders_ > 0; }
  // True when no outside reader was left by the deadline.
  bool WaitOutsideReaders(std::unique_lock<std::mutex>& lock,
                          std::chrono::steady_clock::time_point deadline) const;

 private:
  void Allocate(std::size_t count, std::uint32_t fill);

  int width_ = 0;
  int height_ = 0;
  std::ptrdiff_t stride_ = 0;
  std::uint32_t* first_ = nullptr;
  bool owned_ = false;
  std::vector<std::uint32_t> own_;
  std::shared_ptr<PixelAllocator> allocator_;
  std::shared_ptr<PixelMemory> memory_;
  int outsideReaders_ = 0;
  mutable std::condition_variable outsideDone_;
  mutable std::mutex mutex_;
};

// Conversions between COLORREF (0x00BBGGRR) and surface pixels (0x00RRGGBB).
constexpr std::uint32_t PixelFromColor(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorFromPixel(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// A window device context: draws into `surface`, with logical (0, 0) at the
// top left of `bounds` (surface coordinates) and nothing drawn outside
// bounds. The window module makes one per GetDC/BeginPaint and deletes it
// with DeleteDC.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, const RECT& bounds);
// Limits a surface context further to a region in surface coordinates (the
// window's visible region or update region); 0 removes the limit. The region
// is copied.
BOOL SetSurfaceDCVisibleRegion(HDC hdc, HRGN visible);

// The image a context draws into (window or memory context; null for an
// information context or a bad handle), and the image of a bitmap.
std::shared_ptr<Surface> GetDCSurface(HDC hdc);
std::shared_ptr<Surface> GetBitmapSurface(HBITMAP bmp);

// The rectangles of a region, top to bottom and left to right (empty for
// an empty region or a bad handle).
std::vector<RECT> GetRegionRects(HRGN rgn);

// Size of the screen reported by GetDeviceCaps (HORZRES, VERTRES); the window
// module sets it from the display. Default 1920 x 1080.
void SetScreenSize(int width, int height);
// Dots per inch reported by GetDeviceCaps (LOGPIXELSX, LOGPIXELSY); default 96.
void SetScreenDpi(int dpi);

// Writes the image as an 8-bit RGB PNG file (a POSIX path). false on failure.
bool WritePng(const Surface& surface, const std::string& path);
// Writes a sub-rectangle of the image (clipped to it).
bool WritePng(const Surface& surface, const RECT& area, const std::string& path);

}  // namespace w32::gdi
