// A small set of damaged rectangles that coalesces what piles up while the
// display is busy: covered rectangles are dropped, and past a few rectangles
// the set collapses into their bounding box.
#pragma once

#include <vector>

#include "w32/base.h"

namespace w32::present {

class DamageSet {
 public:
  static constexpr size_t kMaxRects = 16;

  void Add(const RECT& rc);
  void Add(const DamageSet& other);
  bool Empty() const { return rects_.empty(); }
  void Clear() { rects_.clear(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  // Clips every rectangle to (0, 0, width, height), dropping empty ones.
  void Clip(int width, int height);

 private:
  std::vector<RECT> rects_;
};

}  // namespace w32::present
