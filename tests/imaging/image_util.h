// Small image helpers for the resize tests. Images are held in vectors of
// exactly step x height elements, so a read past the image is caught by the
// address sanitizer.
#pragma once

#include <cstdint>
#include <vector>

namespace imaging::test {

template <class T = std::uint8_t>
struct Image {
  int width = 0, height = 0, step = 0;  // step in elements
  std::vector<T> data;
  Image(int w, int h, int stepElements, T fill = T{})
      : width(w),
        height(h),
        step(stepElements),
        data(static_cast<std::size_t>(stepElements) * h, fill) {}
  T* row(int y) { return data.data() + static_cast<std::size_t>(y) * step; }
  const T* row(int y) const { return data.data() + static_cast<std::size_t>(y) * step; }
  int stepBytes() const { return step * static_cast<int>(sizeof(T)); }
};

// An 8-bit three-channel image with a reproducible, varied pattern.
inline Image<> Pattern8uC3(int w, int h, unsigned seed = 1) {
  Image<> img(w, h, 3 * w);
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (auto& v : img.data) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<std::uint8_t>(x >> 24);
  }
  return img;
}

}  // namespace imaging::test
