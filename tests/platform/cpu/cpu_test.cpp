#include "w32/cpu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CpuTest, ReplacementIsInstalledAndRestored) {
  w32::FakeCpu fake;
  fake.SetVendor("AuthenticAMD", 7);
  {
    w32::ScopedProcessor scoped(&fake);
    EXPECT_EQ(&w32::CurrentProcessor(), &fake);
    const w32::CpuidRegs r = w32::CurrentProcessor().Cpuid(0);
    EXPECT_EQ(r.eax, 7u);
    char vendor[13] = {};
    std::memcpy(vendor, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    EXPECT_STREQ(vendor, "AuthenticAMD");
    // Leaves that were not given read as zeros.
    EXPECT_EQ(w32::CurrentProcessor().Cpuid(1).edx, 0u);
  }
  EXPECT_EQ(&w32::CurrentProcessor(), &w32::RealProcessor());
}

TEST(CpuTest, FakeWithoutIdFlagHasNoCpuid) {
  w32::FakeCpu fake;
  fake.SetVendor("GenuineIntel");
  fake.idFlagToggles = false;
  EXPECT_FALSE(fake.IdFlagToggles());
  EXPECT_EQ(fake.Cpuid(0).ebx, 0u);
}

TEST(CpuTest, FakeClearsOnlyExceptionBits) {
  w32::FakeCpu fake;
  fake.fpuStatus = 0xFFFF;
  fake.ClearFpuExceptions();
  EXPECT_EQ(fake.fpuStatus, 0x7F00);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(CpuTest, RealProcessorAnswers) {
  w32::Processor& cpu = w32::RealProcessor();
  EXPECT_TRUE(cpu.IdFlagToggles());  // every x86-64 processor has CPUID
  EXPECT_GE(cpu.Cpuid(0).eax, 1u);
  // SSE2 is part of x86-64.
  EXPECT_NE(cpu.Cpuid(1).edx & (1u << 26), 0u);
  const std::uint64_t t0 = cpu.ReadTimeStamp();
  const std::uint64_t t1 = cpu.ReadTimeStamp();
  EXPECT_GE(t1, t0);
}

TEST(CpuTest, RealFloatingPointWordsRoundTrip) {
  w32::Processor& cpu = w32::RealProcessor();
  const std::uint32_t mxcsr = cpu.ReadMxcsr();
  cpu.WriteMxcsr((mxcsr & ~0x6000u) | 0x6000u);  // round toward zero
  EXPECT_EQ(cpu.ReadMxcsr() & 0x6000u, 0x6000u);
  alignas(16) std::uint8_t image[512] = {};
  cpu.SaveFxImage(image);
  std::uint32_t saved;
  std::memcpy(&saved, image + 24, 4);  // MXCSR lives at bytes 24-27 of the image
  EXPECT_EQ(saved, cpu.ReadMxcsr());
  cpu.WriteMxcsr(mxcsr);
  EXPECT_EQ(cpu.ReadMxcsr(), mxcsr);

  const std::uint16_t cw = cpu.ReadFpuControlWord();
  cpu.WriteFpuControlWord(static_cast<std::uint16_t>(cw ^ 0x0C00));  // flip rounding control
  EXPECT_EQ(cpu.ReadFpuControlWord(), static_cast<std::uint16_t>(cw ^ 0x0C00));
  cpu.WriteFpuControlWord(cw);
  EXPECT_EQ(cpu.ReadFpuControlWord(), cw);
  cpu.ClearFpuExceptions();
  EXPECT_EQ(cpu.ReadFpuStatusWord() & 0x00FF, 0);
}
#endif

}  // namespace
