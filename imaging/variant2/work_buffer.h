// Aligned work blocks of the processor index 2 resize: every table and row
// buffer starts on a 32-byte boundary and is released from that address
// alone (the heap's own address is kept just below the block).
#pragma once

#include <cstdint>

namespace ResizeVariant2 {

// n elements, 32-byte aligned; null when n <= 0 or the heap refuses.
std::int32_t* AlignedAlloc32(std::int32_t n, std::int32_t* /*type tag*/);
float* AlignedAlloc32(std::int32_t n, float* /*type tag*/);
std::int16_t* AlignedAlloc32(std::int32_t n, std::int16_t* /*type tag*/);
std::uint8_t* AlignedAlloc32(std::int32_t n, std::uint8_t* /*type tag*/);

// Typed front: AlignedAlloc32<float>(n).
template <class T>
T* AlignedAlloc32(std::int32_t n) {
  return AlignedAlloc32(n, static_cast<T*>(nullptr));
}

// Releases a block of the family; null is ignored.
void AlignedFree32(void* block);

// Test support: the next `countdown`-th request of this thread (1 = the
// next one) fails as if the heap refused it; 0 disables. The live count is
// the number of blocks this thread holds.
void FailAllocationAfter(int countdown);
int LiveBlockCount();

}  // namespace ResizeVariant2
