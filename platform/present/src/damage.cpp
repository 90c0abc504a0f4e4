#include "damage.h"

#include <algorithm>

namespace w32::present {

namespace {

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

void DamageSet::Add(const RECT& rc) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  for (const RECT& r : rects_) {
    if (Contains(r, rc)) return;
  }
  std::erase_if(rects_, [&](const RECT& r) { return Contains(rc, r); });
  rects_.push_back(rc);
  if (rects_.size() > kMaxRects) {
    RECT box = rects_[0];
    for (const RECT& r : rects_) {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
    rects_.assign(1, box);
  }
}

void DamageSet::Add(const DamageSet& other) {
  for (const RECT& r : other.rects_) Add(r);
}

void DamageSet::Clip(int width, int height) {
  for (RECT& r : rects_) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, width);
    r.bottom = std::min<LONG>(r.bottom, height);
  }
  std::erase_if(rects_, [](const RECT& r) { return r.right <= r.left || r.bottom <= r.top; });
}

}  // namespace w32::present
