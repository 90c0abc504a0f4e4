// A processor made of given facts, for tests.
#include <cstring>

#include "w32/cpu.h"

namespace w32 {

void FakeCpu::SetVendor(const char* vendor12, std::uint32_t maxLeaf) {
  CpuidRegs r;
  r.eax = maxLeaf;
  std::memcpy(&r.ebx, vendor12, 4);
  std::memcpy(&r.edx, vendor12 + 4, 4);
  std::memcpy(&r.ecx, vendor12 + 8, 4);
  leaves[0] = r;
}

bool FakeCpu::IdFlagToggles() { return idFlagToggles; }

CpuidRegs FakeCpu::Cpuid(std::uint32_t leaf) {
  if (!idFlagToggles) return {};
  auto it = leaves.find(leaf);
  return it == leaves.end() ? CpuidRegs{} : it->second;
}

std::uint64_t FakeCpu::ReadTimeStamp() { return timeStamp; }

void FakeCpu::SaveFxImage(std::uint8_t* image512) {
  std::memcpy(image512, fxImage.data(), fxImage.size());
}

std::uint32_t FakeCpu::ReadMxcsr() { return mxcsr; }
void FakeCpu::WriteMxcsr(std::uint32_t value) { mxcsr = value; }
std::uint16_t FakeCpu::ReadFpuControlWord() { return fpuControl; }
void FakeCpu::WriteFpuControlWord(std::uint16_t value) { fpuControl = value; }
std::uint16_t FakeCpu::ReadFpuStatusWord() { return fpuStatus; }
// FNCLEX clears the exception flags (bits 0-5), the stack fault flag
// (bit 6), the error summary (bit 7) and the busy bit (bit 15).
void FakeCpu::ClearFpuExceptions() { fpuStatus &= 0x7F00; }

}  // namespace w32
