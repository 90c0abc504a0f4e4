// A small set of row buffers that remembers which source row each holds, so
// a driver filters a source row only when it enters its window.
#pragma once

#include <cstdint>
#include <limits>

namespace imaging::detail {

template <class Buf, int N>
class RowWindow {
 public:
  explicit RowWindow(Buf* const* buffers) {
    for (int i = 0; i < N; ++i) {
      buf_[i] = buffers[i];
      tag_[i] = kNone;
    }
  }

  // Points rows[k] at a buffer holding the source row with offset need[k],
  // calling filter(offset, buffer) for each row not held yet. Equal needs
  // share one buffer.
  template <class Filter>
  void Acquire(const std::int64_t* need, Buf** rows, Filter&& filter) {
    bool keep[N] = {};
    for (int j = 0; j < N; ++j) {
      for (int k = 0; k < N; ++k) {
        if (tag_[j] == need[k]) keep[j] = true;
      }
    }
    for (int k = 0; k < N; ++k) {
      int found = -1;
      for (int j = 0; j < N && found < 0; ++j) {
        if (tag_[j] == need[k]) found = j;
      }
      if (found < 0) {
        for (int j = 0; j < N && found < 0; ++j) {
          if (!keep[j]) found = j;
        }
        filter(need[k], buf_[found]);
        tag_[found] = need[k];
        keep[found] = true;
      }
      rows[k] = buf_[found];
    }
  }

 private:
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  Buf* buf_[N];
  std::int64_t tag_[N];
};

}  // namespace imaging::detail
