// A memory context with a white 32-bit bitmap, for pixel tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "w32/gdi.h"
#include "w32/surface.h"

namespace gdi_test {

class Canvas {
 public:
  Canvas(int w, int h, w32::COLORREF fill = w32::RGB(255, 255, 255)) : w_(w), h_(h) {
    dc_ = w32::CreateCompatibleDC(0);
    bmp_ = w32::CreateCompatibleBitmap(dc_, w, h);
    old_ = w32::SelectObject(dc_, bmp_);
    Clear(fill);
  }
  ~Canvas() {
    w32::SelectObject(dc_, old_);
    w32::DeleteObject(bmp_);
    w32::DeleteDC(dc_);
  }
  void Clear(w32::COLORREF c) {
    w32::gdi::GetBitmapSurface(bmp_)->Fill(w32::gdi::PixelFromColor(c));
  }
  w32::HDC dc() const { return dc_; }
  w32::HBITMAP bitmap() const { return bmp_; }
  w32::COLORREF At(int x, int y) const { return w32::gdi::GetBitmapSurface(bmp_)->GetColor(x, y); }
  // Rows of the image as text: '#' where the pixel has colour c, '.' elsewhere.
  std::vector<std::string> Mask(w32::COLORREF c) const {
    std::vector<std::string> rows;
    for (int y = 0; y < h_; ++y) {
      std::string r;
      for (int x = 0; x < w_; ++x) r += At(x, y) == c ? '#' : '.';
      rows.push_back(r);
    }
    return rows;
  }
  int Count(w32::COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += At(x, y) == c;
    return n;
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  w32::HDC dc_ = 0;
  w32::HBITMAP bmp_ = 0;
  w32::HGDIOBJ old_ = 0;
};

}  // namespace gdi_test
