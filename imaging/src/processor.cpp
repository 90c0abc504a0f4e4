// Processor classification from CPUID facts and the choice of the resize
// variant index; single queries; floating-point control and status words.
#include "imaging/processor.h"

#include <cstring>

#include "imaging/resize.h"
#include "w32/cpu.h"

namespace imaging {
namespace {

w32::Processor& Cpu() { return w32::CurrentProcessor(); }

inline std::int32_t Bit(std::uint32_t v, int bit) {
  return static_cast<std::int32_t>((v >> bit) & 1u);
}

// Variant index of a processor code; -1 for a code outside the table.
std::int32_t IndexForCode(std::int32_t code) {
  switch (code) {
    case 5:
    case 16:
    case 17:
      return 2;
    case 6:
    case 7:
    case 9:
      return 3;
    case 8:
    case 32:
      return 4;
    case -1:
      return 0;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return 1;
    default:
      return -1;
  }
}

}  // namespace

std::int32_t HasCpuid() { return Cpu().IdFlagToggles() ? 1 : 0; }

std::int32_t IsGenuineIntel() {
  const w32::CpuidRegs r = Cpu().Cpuid(0);
  char vendor[12];
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}

std::uint32_t GetMaxCpuidLeaf() { return Cpu().Cpuid(0).eax; }
std::int32_t HasTimeStampCounter() { return Bit(Cpu().Cpuid(1).edx, 4); }
std::int32_t HasMmx() { return Bit(Cpu().Cpuid(1).edx, 23); }
std::int32_t HasSse() { return Bit(Cpu().Cpuid(1).edx, 25); }
std::int32_t HasSse2() { return Bit(Cpu().Cpuid(1).edx, 26); }
std::int32_t HasSeveralLogicalProcessors() {
  const w32::CpuidRegs r = Cpu().Cpuid(1);
  return Bit(r.edx, 28) != 0 && ((r.ebx >> 16) & 0xFFu) > 1 ? 1 : 0;
}
std::int32_t HasSse3() { return Bit(Cpu().Cpuid(1).ecx, 0); }
std::int32_t Has64BitExtension() {
  if (Cpu().Cpuid(0x80000000u).eax < 0x80000001u) return 0;
  return Bit(Cpu().Cpuid(0x80000001u).edx, 29);
}
std::uint64_t ReadTimeStampCounter() { return Cpu().ReadTimeStamp(); }

void ReadProcessorFacts(ProcessorFacts* facts) {
  const w32::CpuidRegs r = Cpu().Cpuid(1);
  facts->family = static_cast<std::int32_t>((r.eax >> 8) & 0xFu);
  facts->mmx = Bit(r.edx, 23);
  facts->sse = Bit(r.edx, 25);
  facts->sse2 = Bit(r.edx, 26);
  facts->severalLogicalProcessors = Bit(r.edx, 28) != 0 && ((r.ebx >> 16) & 0xFFu) > 1 ? 1 : 0;
  facts->sse3 = Bit(r.ecx, 0);
  facts->extension64 = Has64BitExtension();
}

std::int32_t DetectProcessorType() {
  if (HasCpuid() == 0 || IsGenuineIntel() == 0) return 0;
  ProcessorFacts f;
  ReadProcessorFacts(&f);
  switch (f.family) {
    case 7:
      return 16;
    case 15:
      if (f.sse2 == 0) return 17;
      if (f.sse3 != 0) return f.extension64 != 0 ? 32 : 8;
      return f.severalLogicalProcessors != 0 ? 7 : 6;
    case 5:
      return f.mmx != 0 ? 2 : 1;
    case 6:
      if (f.sse2 != 0) return 9;
      if (f.sse != 0) return 5;
      return f.mmx != 0 ? 4 : 3;
    default:
      return 0;
  }
}

std::int32_t SelectResizeVariant() {
  ProcessorTypeIndex.store(IndexForCode(DetectProcessorType()));
  if (HasCpuid() == 1 && IsGenuineIntel() == 1) return ResizeStatusOk;
  ProcessorTypeIndex.store(1);
  return ResizeStatusCpuNotSupported;
}

std::int32_t SelectResizeVariantForCode(std::int32_t code) {
  const std::int32_t index = IndexForCode(code);
  if (index < 0) return ResizeStatusUnknownCpuCode;
  ProcessorTypeIndex.store(index);
  return ResizeStatusOk;
}

std::uint32_t ResetMxcsr() {
  const std::uint32_t previous = Cpu().ReadMxcsr();
  Cpu().WriteMxcsr(0x1F80);
  return previous;
}

std::uint16_t SetFpuControlBits(std::uint16_t value, std::uint16_t mask) {
  const std::uint16_t previous = Cpu().ReadFpuControlWord();
  Cpu().WriteFpuControlWord(static_cast<std::uint16_t>((previous & ~mask) | (value & mask)));
  return previous;
}

std::uint16_t GetFpuControlWord() { return Cpu().ReadFpuControlWord(); }
std::uint16_t GetFpuStatusWord() { return Cpu().ReadFpuStatusWord(); }

std::uint16_t ClearFpuStatus() {
  const std::uint16_t previous = Cpu().ReadFpuStatusWord();
  Cpu().ClearFpuExceptions();
  return previous;
}

std::uint32_t SetMxcsrBits(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t previous = Cpu().ReadMxcsr();
  Cpu().WriteMxcsr((previous & ~mask) | (value & mask));
  return previous;
}

std::uint32_t GetMxcsr() { return Cpu().ReadMxcsr(); }

std::uint16_t UpdateFpuControlBits(std::uint16_t value, std::uint16_t mask) {
  const std::uint16_t previous = Cpu().ReadFpuControlWord();
  if ((previous & mask) != value) {
    Cpu().WriteFpuControlWord(static_cast<std::uint16_t>((previous & ~mask) | value));
  }
  return previous;
}

void LoadFpuControlWord(std::uint16_t controlWord) { Cpu().WriteFpuControlWord(controlWord); }

std::uint32_t SetMxcsrRounding(std::uint32_t roundingBits) {
  const std::uint32_t previous = Cpu().ReadMxcsr();
  if ((previous & 0x6000u) != roundingBits) {
    Cpu().WriteMxcsr((previous & ~0x6000u) | roundingBits);
  }
  return previous;
}

void LoadMxcsr(std::uint32_t value) { Cpu().WriteMxcsr(value); }

std::int32_t HasDenormalsAreZero() {
  alignas(16) std::uint8_t image[512] = {};
  Cpu().SaveFxImage(image);
  std::uint32_t mask;
  std::memcpy(&mask, image + 28, 4);
  return mask != 0 && (mask & 0x40u) != 0 ? 1 : 0;
}

}  // namespace imaging
