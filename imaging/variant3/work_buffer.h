// Aligned work buffers of variant 3: blocks start on a 32-byte boundary and
// keep the address that the allocator returned just below their start.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ResizeVariant3 {

// A block of n elements of T (4-, 2- or 1-byte elements), 32-byte aligned,
// or null when n <= 0 or the memory cannot be had. Nothing is zeroed.
template <class T>
T* AlignedAlloc32(int n);

// Releases a block of AlignedAlloc32; null is ignored.
void AlignedFree32(void* block);

// Bytes that AlignedAlloc32 asks of the allocator for n elements of the
// given size: the elements, 32 bytes of alignment slack and the stored
// address.
inline constexpr std::size_t kAlignedBlockExtra = 32 + sizeof(void*);

namespace testing {
// The next okCount allocations of this thread succeed and the ones after
// them fail; -1 lifts the limit.
void FailAllocationsAfter(int okCount);
// Blocks of this thread allocated and not yet released.
int LiveBlocks();
// The size of the last request this thread made of the allocator.
std::size_t LastRequestBytes();
}  // namespace testing

}  // namespace ResizeVariant3
