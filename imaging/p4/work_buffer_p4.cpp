#include "p4/work_buffer_p4.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace imaging::p4 {
namespace {

thread_local testing::HeapAlloc_P4 t_alloc = nullptr;
thread_local testing::HeapFree_P4 t_free = nullptr;

}  // namespace

void* AlignedAllocBytes32_P4(std::int32_t n, std::int32_t elemSize) {
  if (n <= 0 || elemSize <= 0) return nullptr;
  const std::int64_t bytes = std::int64_t{n} * elemSize + 36;
  if (bytes > std::numeric_limits<std::int32_t>::max()) return nullptr;
  void* block = t_alloc != nullptr ? t_alloc(static_cast<std::size_t>(bytes))
                                   : std::malloc(static_cast<std::size_t>(bytes));
  if (block == nullptr) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t area = (start + 35) & ~std::uintptr_t{31};
  // A heap address is eight bytes wide here, so the four bytes before the
  // area keep its distance from the block start (4 to 35), which leads back
  // to exactly the address the heap gave.
  const std::uint32_t distance = static_cast<std::uint32_t>(area - start);
  auto* p = static_cast<unsigned char*>(block) + distance;
  std::memcpy(p - 4, &distance, 4);
  return p;
}

void AlignedFree32_P4(void* p) {
  if (p == nullptr) return;
  std::uint32_t distance;
  std::memcpy(&distance, static_cast<unsigned char*>(p) - 4, 4);
  void* block = static_cast<unsigned char*>(p) - distance;
  if (t_free != nullptr) {
    t_free(block);
  } else {
    std::free(block);
  }
}

namespace testing {
void SetHeap_P4(HeapAlloc_P4 alloc, HeapFree_P4 release) {
  t_alloc = alloc;
  t_free = release;
}
}  // namespace testing

}  // namespace imaging::p4
