// Work memory of the processor index 4 resize: blocks whose usable area
// starts on a 32-byte boundary, taken from the C heap and given back through
// AlignedFree32_P4. Every table and row buffer of one call comes from here
// and is released before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace imaging::p4 {

// n elements of elemSize bytes, 32-byte aligned; null when n <= 0, when
// n * elemSize + 36 does not fit a signed 32-bit count, or when the heap
// refuses. The memory is not cleared.
void* AlignedAllocBytes32_P4(std::int32_t n, std::int32_t elemSize);

// The four element forms: 32-bit integers, floats, 16-bit integers, bytes.
template <class T>
T* AlignedAlloc32_P4(std::int32_t n) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 2 || sizeof(T) == 1);
  static_assert(std::is_arithmetic_v<T>);
  return static_cast<T*>(AlignedAllocBytes32_P4(n, static_cast<std::int32_t>(sizeof(T))));
}

// Gives back a block of AlignedAlloc32_P4; null does nothing.
void AlignedFree32_P4(void* p);

namespace testing {
// Replaces the heap of the calling thread (null restores malloc/free), so
// tests can see the addresses handed out and refuse requests.
using HeapAlloc_P4 = void* (*)(std::size_t bytes);
using HeapFree_P4 = void (*)(void* block);
void SetHeap_P4(HeapAlloc_P4 alloc, HeapFree_P4 release);
}  // namespace testing

}  // namespace imaging::p4
