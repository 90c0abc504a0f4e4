// Work buffers of the image scaling library: heap blocks whose user area
// starts on a 32-byte boundary. Every table and row buffer of a resize call
// lives in one; each call allocates its own and frees them before returning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace imaging {

// Allocates count elements of elemSize bytes with a 32-byte aligned user
// area; null when count is 0, when the size does not fit in size_t, or when
// the heap refuses. The memory is not cleared.
void* AlignedAllocBytes(std::size_t count, std::size_t elemSize);

// Element-typed form for the four element types the library uses (32-bit
// integers, 32-bit floats, 16-bit values, bytes); null when n < 1.
template <class T>
T* AlignedAlloc32(std::int32_t n) {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int16_t> ||
                    std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint32_t>,
                "work buffers hold 32-bit integers or floats, 16-bit values or bytes");
  if (n < 1) return nullptr;
  return static_cast<T*>(AlignedAllocBytes(static_cast<std::size_t>(n), sizeof(T)));
}

// Gives back a block from AlignedAlloc32 / AlignedAllocBytes; null is ignored.
void AlignedFree32(void* p);

namespace testing {
// Fault injection for tests: the next `okCount` allocations on the calling
// thread succeed and every one after them fails, until reset with -1.
void FailAllocationsAfter(int okCount);
}  // namespace testing

}  // namespace imaging
