#include "imaging/work_buffer.h"

#include <cstdlib>
#include <cstring>

namespace imaging {
namespace {

// The block address is kept just before the user area; it is a full
// pointer, so the user area starts at least sizeof(void*) bytes in.
constexpr std::size_t kAlign = 32;
constexpr std::size_t kHeader = sizeof(void*);
constexpr std::size_t kSlack = kHeader + kAlign;

thread_local int t_okAllocations = -1;

}  // namespace

void* AlignedAllocBytes(std::size_t count, std::size_t elemSize) {
  if (count == 0 || elemSize == 0) return nullptr;
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, elemSize, &bytes) ||
      __builtin_add_overflow(bytes, kSlack, &bytes)) {
    return nullptr;
  }
  if (t_okAllocations == 0) return nullptr;
  if (t_okAllocations > 0) --t_okAllocations;
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (block == nullptr) return nullptr;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t user = (base + kHeader + kAlign - 1) & ~(std::uintptr_t{kAlign} - 1);
  unsigned char* area = block + (user - base);
  std::memcpy(area - kHeader, &block, sizeof block);
  return area;
}

void AlignedFree32(void* p) {
  if (p == nullptr) return;
  void* block;
  std::memcpy(&block, static_cast<unsigned char*>(p) - kHeader, sizeof block);
  std::free(block);
}

namespace testing {
void FailAllocationsAfter(int okCount) { t_okAllocations = okCount; }
}  // namespace testing

}  // namespace imaging
