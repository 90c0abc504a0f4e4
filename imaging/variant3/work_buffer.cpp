#include "variant3/work_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ResizeVariant3 {
namespace {

thread_local int t_okAllocations = -1;
thread_local int t_liveBlocks = 0;
thread_local std::size_t t_lastRequest = 0;

void* AllocBlock(int n, std::size_t elementSize) {
  if (n <= 0) return nullptr;
  const std::size_t count = static_cast<std::size_t>(n);
  if (count > (std::numeric_limits<std::size_t>::max() - kAlignedBlockExtra) / elementSize) {
    return nullptr;
  }
  const std::size_t bytes = count * elementSize + kAlignedBlockExtra;
  t_lastRequest = bytes;
  if (t_okAllocations == 0) return nullptr;
  if (t_okAllocations > 0) --t_okAllocations;
  void* raw = std::malloc(bytes);
  if (raw == nullptr) return nullptr;
  // The block starts at the first multiple of 32 that leaves room for the
  // stored address below it.
  const std::uintptr_t start =
      (reinterpret_cast<std::uintptr_t>(raw) + 31 + sizeof(void*)) & ~std::uintptr_t{31};
  std::memcpy(reinterpret_cast<void*>(start - sizeof(void*)), &raw, sizeof(void*));
  ++t_liveBlocks;
  return reinterpret_cast<void*>(start);
}

}  // namespace

template <class T>
T* AlignedAlloc32(int n) {
  static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
  return static_cast<T*>(AllocBlock(n, sizeof(T)));
}

template std::int32_t* AlignedAlloc32<std::int32_t>(int);
template std::uint32_t* AlignedAlloc32<std::uint32_t>(int);
template float* AlignedAlloc32<float>(int);
template std::int16_t* AlignedAlloc32<std::int16_t>(int);
template std::uint16_t* AlignedAlloc32<std::uint16_t>(int);
template std::uint8_t* AlignedAlloc32<std::uint8_t>(int);

void AlignedFree32(void* block) {
  if (block == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  --t_liveBlocks;
  std::free(raw);
}

namespace testing {
void FailAllocationsAfter(int okCount) { t_okAllocations = okCount; }
int LiveBlocks() { return t_liveBlocks; }
std::size_t LastRequestBytes() { return t_lastRequest; }
}  // namespace testing

}  // namespace ResizeVariant3
