// Several threads drawing into one window image through contexts of their
// own, as the progress worker and the user interface thread do.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "w32/gdi.h"
#include "w32/surface.h"

namespace {

using namespace w32;  // NOLINT

TEST(GdiThreads, ContextsOfOneSurfaceDrawConcurrently) {
  auto surface = std::make_shared<gdi::Surface>(64, 32, 0);
  auto worker = [&](COLORREF colour, int left) {
    HDC dc = gdi::CreateSurfaceDC(surface, RECT{0, 0, 64, 32});
    HBRUSH b = CreateSolidBrush(colour);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 16, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int i = 0; i < 200; ++i) {
      RECT rc{0, 0, 16, 16};
      FillRect(mem, &rc, b);
      BitBlt(dc, left, 0, 16, 16, mem, 0, 0, SRCCOPY);
      RECT all{0, 20, 64, 32};
      FillRect(dc, &all, b);  // both threads paint this band
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    DeleteObject(b);
    DeleteDC(dc);
  };
  std::thread a(worker, RGB(255, 0, 0), 0), b(worker, RGB(0, 0, 255), 32);
  a.join();
  b.join();
  EXPECT_EQ(surface->GetColor(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(surface->GetColor(40, 5), RGB(0, 0, 255));
  COLORREF band = surface->GetColor(0, 25);
  EXPECT_TRUE(band == RGB(255, 0, 0) || band == RGB(0, 0, 255));
}

// Memory of the test's own, counted: as a presenter's shared memory would be.
class CountingAllocator : public gdi::PixelAllocator {
 public:
  struct Block : gdi::PixelMemory {
    explicit Block(std::size_t n) : pixels(n) {}
    std::uint32_t* Pixels() override { return pixels.data(); }
    std::vector<std::uint32_t> pixels;
  };
  std::shared_ptr<gdi::PixelMemory> Allocate(std::size_t count) override {
    ++allocations;
    return std::make_shared<Block>(count);
  }
  std::atomic<int> allocations{0};
};

TEST(GdiThreads, SurfacePixelsLiveInTheAllocatorsMemoryAcrossResizes) {
  auto allocator = std::make_shared<CountingAllocator>();
  auto surface = std::make_shared<gdi::Surface>(8, 6, 0x123456, allocator);
  std::shared_ptr<gdi::PixelMemory> first = surface->Memory();
  ASSERT_TRUE(first);
  EXPECT_EQ(surface->Row(0), first->Pixels());
  EXPECT_EQ(surface->Pixel(7, 5), 0x123456u);
  surface->SetPixel(2, 1, 0xABCDEF);
  surface->Resize(12, 4, 0x00FF00);
  EXPECT_EQ(allocator->allocations.load(), 2);
  EXPECT_NE(surface->Memory(), first);
  EXPECT_EQ(surface->Row(0), surface->Memory()->Pixels());
  EXPECT_EQ(surface->Pixel(2, 1), 0xABCDEFu);          // kept at the top left
  EXPECT_EQ(surface->Pixel(11, 3), 0x00FF00u);         // new pixels take the fill
  EXPECT_EQ(gdi::Surface(4, 4, 0).Memory(), nullptr);  // no allocator: the heap
}

// A large 1:1 copy into memory read outside the process goes around the
// cache; every pixel lands as a plain copy would put it, at any alignment
// and with the row ends that do not fill a vector.
TEST(GdiThreads, LargeCopiesIntoOutsideMemoryKeepEveryPixel) {
  auto allocator = std::make_shared<CountingAllocator>();
  auto window = std::make_shared<gdi::Surface>(431, 317, 0x0000FF, allocator);
  HDC dc = gdi::CreateSurfaceDC(window, RECT{0, 0, 431, 317});
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 400, 300);
  HGDIOBJ old = SelectObject(mem, bmp);
  auto picture = gdi::GetBitmapSurface(bmp);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      picture->SetPixel(x, y, static_cast<std::uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF));
  ASSERT_TRUE(BitBlt(dc, 3, 5, 400, 300, mem, 0, 0, SRCCOPY));
  for (int y = 0; y < 317; ++y) {
    for (int x = 0; x < 431; ++x) {
      const bool inside = x >= 3 && x < 403 && y >= 5 && y < 305;
      const std::uint32_t want = inside ? picture->Pixel(x - 3, y - 5) : 0x0000FFu;
      ASSERT_EQ(window->Pixel(x, y), want) << x << "," << y;
    }
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  DeleteDC(dc);
}

// While a reader outside the process reads the surface (a display server),
// drawing into it waits; it goes on when the read ends, and a reader that
// never ends holds it up only for a bounded time (here on one thread).
TEST(GdiThreads, DrawingWaitsForAnOutsideReadOfTheSurface) {
  auto surface = std::make_shared<gdi::Surface>(16, 16, 0);
  HDC dc = gdi::CreateSurfaceDC(surface, RECT{0, 0, 16, 16});
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT rc{0, 0, 16, 16};
  {
    std::lock_guard lock(surface->mutex());
    surface->BeginOutsideRead();
  }
  std::thread drawer([&] { FillRect(dc, &rc, red); });
  {
    std::lock_guard lock(surface->mutex());
    EXPECT_EQ(surface->GetColor(3, 3), RGB(0, 0, 0));  // not drawn over the read
    surface->EndOutsideRead();
  }
  drawer.join();
  EXPECT_EQ(surface->GetColor(3, 3), RGB(255, 0, 0));

  {
    std::lock_guard lock(surface->mutex());
    surface->BeginOutsideRead();
  }
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &rc, blue);  // the read never ends: drawn after the bound
  EXPECT_EQ(surface->GetColor(3, 3), RGB(0, 0, 255));
  DeleteObject(blue);
  DeleteObject(red);
  DeleteDC(dc);
}

}  // namespace
