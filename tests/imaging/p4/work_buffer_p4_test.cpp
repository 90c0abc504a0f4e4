#include "p4/work_buffer_p4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace imaging::p4 {
namespace {

// A heap that hands out a chosen address inside an arena and records what
// it is asked for and given back.
struct FakeHeap {
  static inline unsigned char arena[4096 + 64];
  static inline std::size_t offset = 0;
  static inline std::size_t lastBytes = 0;
  static inline int calls = 0;
  static inline void* freed = nullptr;
  static void* Alloc(std::size_t bytes) {
    ++calls;
    lastBytes = bytes;
    return arena + offset;
  }
  static void Free(void* p) { freed = p; }
};

class WorkBufferP4Test : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeHeap::calls = 0;
    testing::SetHeap_P4(&FakeHeap::Alloc, &FakeHeap::Free);
  }
  void TearDown() override { testing::SetHeap_P4(nullptr, nullptr); }
};

TEST_F(WorkBufferP4Test, RefusedCountsNeverReachTheHeap) {
  EXPECT_EQ(AlignedAlloc32_P4<std::int32_t>(0), nullptr);
  EXPECT_EQ(AlignedAlloc32_P4<float>(-5), nullptr);
  // n x size + 36 beyond a signed 32-bit count.
  EXPECT_EQ(AlignedAlloc32_P4<float>(std::numeric_limits<std::int32_t>::max() / 4), nullptr);
  EXPECT_EQ(AlignedAlloc32_P4<std::uint8_t>(std::numeric_limits<std::int32_t>::max() - 35),
            nullptr);
  EXPECT_EQ(FakeHeap::calls, 0);
  AlignedFree32_P4(nullptr);
  EXPECT_EQ(FakeHeap::freed, nullptr);
}

TEST_F(WorkBufferP4Test, AreaIsAlignedInsideTheBlockAndReleaseGivesBackTheBlock) {
  for (std::size_t start = 0; start < 64; ++start) {
    FakeHeap::offset = start;
    for (std::int32_t n : {1, 3, 100}) {
      auto check = [&](void* p, std::size_t size) {
        ASSERT_NE(p, nullptr);
        const auto block = reinterpret_cast<std::uintptr_t>(FakeHeap::arena + start);
        const auto area = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(area % 32, 0u);
        EXPECT_GE(area - block, 4u);
        EXPECT_LE(area - block, 35u);
        EXPECT_EQ(FakeHeap::lastBytes, n * size + 36);
        EXPECT_LE(area + n * size, block + FakeHeap::lastBytes);
        AlignedFree32_P4(p);
        EXPECT_EQ(FakeHeap::freed, FakeHeap::arena + start);
      };
      check(AlignedAlloc32_P4<std::int32_t>(n), 4);
      check(AlignedAlloc32_P4<float>(n), 4);
      check(AlignedAlloc32_P4<std::int16_t>(n), 2);
      check(AlignedAlloc32_P4<std::uint8_t>(n), 1);
    }
  }
}

TEST(WorkBufferP4RealHeapTest, BlocksAreUsable) {
  for (std::int32_t n = 1; n <= 64; ++n) {
    auto* p = AlignedAlloc32_P4<std::uint8_t>(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    std::memset(p, 0x5a, n);  // the address sanitizer checks the bounds
    AlignedFree32_P4(p);
  }
}

}  // namespace
}  // namespace imaging::p4
