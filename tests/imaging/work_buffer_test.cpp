#include "imaging/work_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace imaging {
namespace {

TEST(WorkBufferTest, NonPositiveCountsGiveNull) {
  EXPECT_EQ(AlignedAlloc32<std::int32_t>(0), nullptr);
  EXPECT_EQ(AlignedAlloc32<float>(-5), nullptr);
  EXPECT_EQ(AlignedAlloc32<std::uint8_t>(std::numeric_limits<std::int32_t>::min()), nullptr);
  AlignedFree32(nullptr);  // harmless
}

template <class T>
void CheckAlignedAndUsable() {
  for (std::int32_t n = 1; n <= 100; ++n) {
    T* p = AlignedAlloc32<T>(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u) << n;
    // Every requested byte is usable (the address sanitizer checks the bounds).
    std::memset(p, 0xA5, sizeof(T) * n);
    AlignedFree32(p);
  }
}

TEST(WorkBufferTest, EveryCountIsAlignedAndUsable) {
  CheckAlignedAndUsable<std::int32_t>();
  CheckAlignedAndUsable<float>();
  CheckAlignedAndUsable<std::uint16_t>();
  CheckAlignedAndUsable<std::uint8_t>();
}

TEST(WorkBufferTest, SizesThatOverflowGiveNull) {
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(AlignedAllocBytes(max / 2, 4), nullptr);  // count x size overflows
  EXPECT_EQ(AlignedAllocBytes(max - 8, 1), nullptr);  // the slack overflows
}

TEST(WorkBufferTest, InjectedFailures) {
  testing::FailAllocationsAfter(1);
  void* a = AlignedAlloc32<float>(10);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(AlignedAlloc32<float>(10), nullptr);
  testing::FailAllocationsAfter(-1);
  void* b = AlignedAlloc32<float>(10);
  EXPECT_NE(b, nullptr);
  AlignedFree32(a);
  AlignedFree32(b);
}

}  // namespace
}  // namespace imaging
