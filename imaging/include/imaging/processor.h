// Processor classification and the choice of the resize variant, with the
// single processor queries and the floating-point state operations. All of
// it asks the processor through w32::CurrentProcessor(), which tests replace.
#pragma once

#include <cstdint>

namespace imaging {

struct ProcessorFacts {
  std::int32_t family = 0;
  std::int32_t mmx = 0;
  std::int32_t sse = 0;
  std::int32_t sse2 = 0;
  std::int32_t severalLogicalProcessors = 0;
  std::int32_t sse3 = 0;
  std::int32_t extension64 = 0;
};

// Processor codes: 0 unknown, 1-9, 16, 17, 32 (see DetectProcessorType).
std::int32_t DetectProcessorType();
// Classifies the processor and sets ProcessorTypeIndex: 0, or 20 when the
// processor is not recognised (the index becomes 1).
std::int32_t SelectResizeVariant();
// Sets ProcessorTypeIndex for a processor code: 0, or 21 for a code outside
// the table (the index is left alone).
std::int32_t SelectResizeVariantForCode(std::int32_t code);

std::int32_t HasCpuid();
std::int32_t IsGenuineIntel();
void ReadProcessorFacts(ProcessorFacts* facts);

// Single queries; each assumes the processor has CPUID.
std::uint32_t GetMaxCpuidLeaf();
std::int32_t HasTimeStampCounter();
std::int32_t HasMmx();
std::int32_t HasSse();
std::int32_t HasSse2();
std::int32_t HasSeveralLogicalProcessors();
std::int32_t HasSse3();
std::int32_t Has64BitExtension();
std::uint64_t ReadTimeStampCounter();

// Floating-point state: MXCSR and the x87 control and status words.
std::uint32_t ResetMxcsr();
std::uint16_t SetFpuControlBits(std::uint16_t value, std::uint16_t mask);
std::uint16_t GetFpuControlWord();
std::uint16_t GetFpuStatusWord();
std::uint16_t ClearFpuStatus();
std::uint32_t SetMxcsrBits(std::uint32_t value, std::uint32_t mask);
std::uint32_t GetMxcsr();
std::uint16_t UpdateFpuControlBits(std::uint16_t value, std::uint16_t mask);
void LoadFpuControlWord(std::uint16_t controlWord);
std::uint32_t SetMxcsrRounding(std::uint32_t roundingBits);
void LoadMxcsr(std::uint32_t value);
std::int32_t HasDenormalsAreZero();

}  // namespace imaging
