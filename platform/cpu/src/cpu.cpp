// The real processor: x86 instructions through compiler intrinsics and a few
// lines of inline assembly; elsewhere a processor without CPUID whose
// floating-point words live in memory.
#include "w32/cpu.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define W32_CPU_X86 1
#endif

namespace w32 {
namespace {

constexpr std::uint32_t kIdFlag = 1u << 21;

class NativeProcessor final : public Processor {
 public:
#if W32_CPU_X86
  bool IdFlagToggles() override {
#if defined(__x86_64__)
    const unsigned long long before = __readeflags();
    __writeeflags(before ^ kIdFlag);
    const unsigned long long after = __readeflags();
    __writeeflags(before);
#else
    const unsigned int before = __readeflags();
    __writeeflags(before ^ kIdFlag);
    const unsigned int after = __readeflags();
    __writeeflags(before);
#endif
    return ((before ^ after) & kIdFlag) != 0;
  }
  CpuidRegs Cpuid(std::uint32_t leaf) override {
    CpuidRegs r;
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
    return r;
  }
  std::uint64_t ReadTimeStamp() override { return __rdtsc(); }
  void SaveFxImage(std::uint8_t* image512) override {
    asm volatile("fxsave %0" : "=m"(*reinterpret_cast<std::uint8_t(*)[512]>(image512)));
  }
  std::uint32_t ReadMxcsr() override { return _mm_getcsr(); }
  void WriteMxcsr(std::uint32_t value) override { _mm_setcsr(value); }
  std::uint16_t ReadFpuControlWord() override {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
  }
  void WriteFpuControlWord(std::uint16_t value) override {
    asm volatile("fldcw %0" : : "m"(value));
  }
  std::uint16_t ReadFpuStatusWord() override {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw));
    return sw;
  }
  void ClearFpuExceptions() override { asm volatile("fnclex"); }
#else
  bool IdFlagToggles() override { return false; }
  CpuidRegs Cpuid(std::uint32_t) override { return {}; }
  std::uint64_t ReadTimeStamp() override { return 0; }
  void SaveFxImage(std::uint8_t* image512) override { std::memset(image512, 0, 512); }
  std::uint32_t ReadMxcsr() override { return mxcsr_; }
  void WriteMxcsr(std::uint32_t value) override { mxcsr_ = value; }
  std::uint16_t ReadFpuControlWord() override { return control_; }
  void WriteFpuControlWord(std::uint16_t value) override { control_ = value; }
  std::uint16_t ReadFpuStatusWord() override { return status_; }
  void ClearFpuExceptions() override { status_ &= 0x7F00; }

 private:
  std::uint32_t mxcsr_ = 0x1F80;
  std::uint16_t control_ = 0x037F;
  std::uint16_t status_ = 0;
#endif
};

std::atomic<Processor*> g_replacement{nullptr};

}  // namespace

Processor& RealProcessor() {
  static NativeProcessor native;
  return native;
}

Processor& CurrentProcessor() {
  Processor* p = g_replacement.load(std::memory_order_acquire);
  return p != nullptr ? *p : RealProcessor();
}

Processor* InstallProcessor(Processor* replacement) {
  return g_replacement.exchange(replacement, std::memory_order_acq_rel);
}

}  // namespace w32
