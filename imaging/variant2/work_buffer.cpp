#include "variant2/work_buffer.h"

#include <cstdlib>
#include <cstring>

namespace ResizeVariant2 {
namespace {

thread_local int t_failCountdown = 0;
thread_local int t_liveBlocks = 0;

// The heap's address is kept in the pointer-sized word just below the
// aligned block, so the request carries 32 bytes of slack plus that word.
constexpr std::size_t kSlack = 32 + sizeof(void*);

void* Allocate(std::int32_t n, std::size_t size) {
  if (n <= 0) return nullptr;
  if (t_failCountdown > 0 && --t_failCountdown == 0) return nullptr;
  void* p = std::malloc(static_cast<std::size_t>(n) * size + kSlack);
  if (p == nullptr) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(p);
  const auto a = (base + kSlack - 1) & ~std::uintptr_t{31};
  std::memcpy(reinterpret_cast<void*>(a - sizeof(void*)), &p, sizeof(void*));
  ++t_liveBlocks;
  return reinterpret_cast<void*>(a);
}

}  // namespace

std::int32_t* AlignedAlloc32(std::int32_t n, std::int32_t*) {
  return static_cast<std::int32_t*>(Allocate(n, sizeof(std::int32_t)));
}
float* AlignedAlloc32(std::int32_t n, float*) { return static_cast<float*>(Allocate(n, 4)); }
std::int16_t* AlignedAlloc32(std::int32_t n, std::int16_t*) {
  return static_cast<std::int16_t*>(Allocate(n, 2));
}
std::uint8_t* AlignedAlloc32(std::int32_t n, std::uint8_t*) {
  return static_cast<std::uint8_t*>(Allocate(n, 1));
}

void AlignedFree32(void* block) {
  if (block == nullptr) return;
  void* p;
  std::memcpy(&p, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  --t_liveBlocks;
  std::free(p);
}

void FailAllocationAfter(int countdown) { t_failCountdown = countdown; }
int LiveBlockCount() { return t_liveBlocks; }

}  // namespace ResizeVariant2
