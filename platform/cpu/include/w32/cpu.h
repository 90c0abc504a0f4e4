// The processor's own facilities: identification (CPUID and the EFLAGS ID
// bit), the time-stamp counter, the FXSAVE image and the floating-point
// control and status registers (MXCSR, x87 control and status words).
//
// Everything goes through an interface so that tests can replace the real
// processor with one made of given facts (FakeCpu) and exercise every
// classification whatever processor runs them.
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace w32 {

struct CpuidRegs {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

class Processor {
 public:
  virtual ~Processor() = default;
  // True when bit 21 (ID) of the flags register can be inverted, i.e. the
  // processor has the CPUID instruction.
  virtual bool IdFlagToggles() = 0;
  // CPUID with the given leaf (sub-leaf 0). Zeros when there is no CPUID.
  virtual CpuidRegs Cpuid(std::uint32_t leaf) = 0;
  // RDTSC.
  virtual std::uint64_t ReadTimeStamp() = 0;
  // FXSAVE into a 512-byte area aligned to 16 bytes.
  virtual void SaveFxImage(std::uint8_t* image512) = 0;
  virtual std::uint32_t ReadMxcsr() = 0;
  virtual void WriteMxcsr(std::uint32_t value) = 0;
  virtual std::uint16_t ReadFpuControlWord() = 0;
  virtual void WriteFpuControlWord(std::uint16_t value) = 0;
  virtual std::uint16_t ReadFpuStatusWord() = 0;
  // FNCLEX: clears the x87 exception flags (and the busy/summary bits).
  virtual void ClearFpuExceptions() = 0;
};

// The processor the code runs on. On processors other than x86 it reports
// no CPUID instruction and keeps the floating-point words in memory.
Processor& RealProcessor();

// The processor the rest of the system asks: the real one unless a test has
// installed another.
Processor& CurrentProcessor();

// Installs a replacement (nullptr restores the real processor) and returns
// the previous replacement (nullptr when it was the real one). The
// replacement must outlive its installation.
Processor* InstallProcessor(Processor* replacement);

// A processor made of given facts, for tests. CPUID leaves that were not set
// read as zeros; the floating-point words are plain fields.
class FakeCpu : public Processor {
 public:
  bool idFlagToggles = true;
  std::map<std::uint32_t, CpuidRegs> leaves;
  std::uint64_t timeStamp = 0;
  std::array<std::uint8_t, 512> fxImage{};
  std::uint32_t mxcsr = 0x1F80;
  std::uint16_t fpuControl = 0x037F;
  std::uint16_t fpuStatus = 0;

  // Sets leaf 0 to the given highest leaf and the twelve-character vendor
  // text (EBX, EDX, ECX in that order).
  void SetVendor(const char* vendor12, std::uint32_t maxLeaf = 1);

  bool IdFlagToggles() override;
  CpuidRegs Cpuid(std::uint32_t leaf) override;
  std::uint64_t ReadTimeStamp() override;
  void SaveFxImage(std::uint8_t* image512) override;
  std::uint32_t ReadMxcsr() override;
  void WriteMxcsr(std::uint32_t value) override;
  std::uint16_t ReadFpuControlWord() override;
  void WriteFpuControlWord(std::uint16_t value) override;
  std::uint16_t ReadFpuStatusWord() override;
  void ClearFpuExceptions() override;
};

// Installs a processor for the life of a scope.
class ScopedProcessor {
 public:
  explicit ScopedProcessor(Processor* p) : previous_(InstallProcessor(p)) {}
  ~ScopedProcessor() { InstallProcessor(previous_); }
  ScopedProcessor(const ScopedProcessor&) = delete;
  ScopedProcessor& operator=(const ScopedProcessor&) = delete;

 private:
  Processor* previous_;
};

}  // namespace w32
