// Several threads drawing into one window image through contexts of their
// own, as the progress worker and the user interface thread do.
#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
