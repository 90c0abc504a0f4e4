// Helpers shared by the resize core and the supersampling resize.
#pragma once

#include <cstdint>
#include <limits>

#include "imaging/resize.h"
#include "imaging/work_buffer.h"

namespace imaging::detail {

// The argument checks both routines make first, in this order.
inline std::int32_t CheckImageArguments(const void* src, std::int32_t srcWidth,
                                        std::int32_t srcHeight, std::int32_t srcStep,
                                        std::int32_t roiX, std::int32_t roiY, std::int32_t roiWidth,
                                        std::int32_t roiHeight, const void* dst,
                                        std::int32_t dstStep, std::int32_t dstWidth,
                                        std::int32_t dstHeight) {
  if (src == nullptr || dst == nullptr) return ResizeStatusNullPointer;
  if (srcWidth < 1 || srcHeight < 1) return ResizeStatusBadSize;
  if (srcStep < 1 || dstStep < 1) return ResizeStatusBadStep;
  if (roiX < 0 || roiY < 0 || roiWidth < 1 || roiHeight < 1) return ResizeStatusBadSize;
  if (roiX >= srcWidth || roiY >= srcHeight) return ResizeStatusRoiOutside;
  if (dstWidth < 1 || dstHeight < 1) return ResizeStatusBadSize;
  return ResizeStatusOk;
}

// Conversion of a position or size to an integer: add 1e-7 and truncate
// toward zero; values beyond the 32-bit range saturate.
inline std::int32_t ToInt(double x) {
  const double v = x + 1e-7;
  if (!(v > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

inline std::int32_t ElementSize(std::int32_t dataType) {
  return dataType == 1 ? 2 : (dataType == 2 ? 4 : 1);
}

// The work buffers of one call, all freed when it ends.
class WorkBuffers {
 public:
  WorkBuffers() = default;
  WorkBuffers(const WorkBuffers&) = delete;
  WorkBuffers& operator=(const WorkBuffers&) = delete;
  ~WorkBuffers() {
    for (int i = 0; i < count_; ++i) AlignedFree32(blocks_[i]);
  }
  // count elements of T; null (and nothing held) when the count does not
  // fit the allocator's 32-bit count or the heap refuses.
  template <class T>
  T* Get(std::int64_t count) {
    if (count < 1 || count > std::numeric_limits<std::int32_t>::max() || count_ == kMax) {
      return nullptr;
    }
    T* p = AlignedAlloc32<T>(static_cast<std::int32_t>(count));
    if (p != nullptr) blocks_[count_++] = p;
    return p;
  }

 private:
  static constexpr int kMax = 16;
  void* blocks_[kMax] = {};
  int count_ = 0;
};

}  // namespace imaging::detail
