#include "imaging/processor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "imaging/resize.h"
#include "w32/cpu.h"

namespace imaging {
namespace {

struct Facts {
  const char* vendor = "GenuineIntel";
  bool cpuid = true;
  int family = 6;
  bool mmx = false, sse = false, sse2 = false, htt = false;
  int logical = 1;
  bool sse3 = false;
  std::uint32_t maxExtended = 0x80000008u;
  bool lm = false;
};

w32::FakeCpu MakeCpu(const Facts& f) {
  w32::FakeCpu cpu;
  cpu.idFlagToggles = f.cpuid;
  cpu.SetVendor(f.vendor, 2);
  w32::CpuidRegs leaf1;
  leaf1.eax = static_cast<std::uint32_t>(f.family) << 8 | 0x0F0000u;  // extended bits ignored
  leaf1.ebx = static_cast<std::uint32_t>(f.logical) << 16;
  leaf1.edx = (f.mmx ? 1u << 23 : 0) | (f.sse ? 1u << 25 : 0) | (f.sse2 ? 1u << 26 : 0) |
              (f.htt ? 1u << 28 : 0) | (1u << 4);
  leaf1.ecx = f.sse3 ? 1u : 0u;
  cpu.leaves[1] = leaf1;
  cpu.leaves[0x80000000u] = {f.maxExtended, 0, 0, 0};
  cpu.leaves[0x80000001u] = {0, 0, 0, f.lm ? 1u << 29 : 0u};
  return cpu;
}

class ProcessorTest : public ::testing::Test {
 protected:
  void TearDown() override { ProcessorTypeIndex = 1; }
};

TEST_F(ProcessorTest, ClassificationTable) {
  struct Row {
    const char* what;
    Facts facts;
    int code, index, status;
  };
  Facts noCpuid;
  noCpuid.cpuid = false;
  Facts other;
  other.vendor = "AuthenticAMD";
  other.sse2 = true;
  auto fam = [](int family) {
    Facts f;
    f.family = family;
    return f;
  };
  Facts f5mmx = fam(5), f6mmx = fam(6), f6sse = fam(6), f6sse2 = fam(6), f15 = fam(15);
  f5mmx.mmx = f6mmx.mmx = true;
  f6sse.mmx = f6sse.sse = true;
  f6sse2.mmx = f6sse2.sse = f6sse2.sse2 = true;
  Facts f15sse2 = f15, f15htt = f15, f15htt1 = f15, f15sse3 = f15, f15lm = f15, f15lmOld = f15;
  f15sse2.sse2 = f15htt.sse2 = f15htt1.sse2 = f15sse3.sse2 = f15lm.sse2 = f15lmOld.sse2 = true;
  f15htt.htt = true;
  f15htt.logical = 2;
  f15htt1.htt = true;  // one logical processor only
  f15sse3.sse3 = f15lm.sse3 = f15lmOld.sse3 = true;
  f15lm.lm = f15lmOld.lm = true;
  f15lmOld.maxExtended = 0x80000000u;  // the extension leaf is not there to read
  const Row rows[] = {
      {"no CPUID", noCpuid, 0, 1, 20},
      {"other vendor", other, 0, 1, 20},
      {"family 4", fam(4), 0, 1, 0},
      {"family 5", fam(5), 1, 1, 0},
      {"family 5 MMX", f5mmx, 2, 1, 0},
      {"family 6", fam(6), 3, 1, 0},
      {"family 6 MMX", f6mmx, 4, 1, 0},
      {"family 6 SSE", f6sse, 5, 2, 0},
      {"family 6 SSE2", f6sse2, 9, 3, 0},
      {"family 7", fam(7), 16, 2, 0},
      {"family 15", f15, 17, 2, 0},
      {"family 15 SSE2", f15sse2, 6, 3, 0},
      {"family 15 SSE2 one logical", f15htt1, 6, 3, 0},
      {"family 15 SSE2 several logical", f15htt, 7, 3, 0},
      {"family 15 SSE3", f15sse3, 8, 4, 0},
      {"family 15 SSE3 64-bit", f15lm, 32, 4, 0},
      {"family 15 SSE3 64-bit unreadable", f15lmOld, 8, 4, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    w32::FakeCpu cpu = MakeCpu(r.facts);
    w32::ScopedProcessor scoped(&cpu);
    EXPECT_EQ(DetectProcessorType(), r.code);
    ProcessorTypeIndex = 7;
    EXPECT_EQ(SelectResizeVariant(), r.status);
    EXPECT_EQ(ProcessorTypeIndex.load(), r.index);
  }
}

TEST_F(ProcessorTest, SelectionByCode) {
  EXPECT_EQ(SelectResizeVariantForCode(32), 0);
  EXPECT_EQ(ProcessorTypeIndex.load(), 4);
  for (int bad : {12, 10, 15, 18, 33, -2}) {
    EXPECT_EQ(SelectResizeVariantForCode(bad), ResizeStatusUnknownCpuCode) << bad;
    EXPECT_EQ(ProcessorTypeIndex.load(), 4);
  }
  EXPECT_EQ(SelectResizeVariantForCode(-1), 0);
  EXPECT_EQ(ProcessorTypeIndex.load(), 0);
  EXPECT_EQ(SelectResizeVariantForCode(3), 0);
  EXPECT_EQ(ProcessorTypeIndex.load(), 1);
}

TEST_F(ProcessorTest, SingleQueries) {
  Facts f = {};
  f.family = 15;
  f.mmx = f.sse = f.sse2 = f.sse3 = f.htt = f.lm = true;
  f.logical = 4;
  w32::FakeCpu cpu = MakeCpu(f);
  cpu.timeStamp = 123456789012345ull;
  w32::ScopedProcessor scoped(&cpu);
  EXPECT_EQ(HasCpuid(), 1);
  EXPECT_EQ(IsGenuineIntel(), 1);
  EXPECT_EQ(GetMaxCpuidLeaf(), 2u);
  EXPECT_EQ(HasTimeStampCounter(), 1);
  EXPECT_EQ(HasMmx() + HasSse() + HasSse2() + HasSse3(), 4);
  EXPECT_EQ(HasSeveralLogicalProcessors(), 1);
  EXPECT_EQ(Has64BitExtension(), 1);
  EXPECT_EQ(ReadTimeStampCounter(), 123456789012345ull);
  cpu.leaves[0x80000000u].eax = 0x80000000u;
  EXPECT_EQ(Has64BitExtension(), 0);
}

TEST_F(ProcessorTest, FloatingPointStateOperations) {
  w32::FakeCpu cpu;
  w32::ScopedProcessor scoped(&cpu);
  cpu.mxcsr = 0x1FBF;
  EXPECT_EQ(ResetMxcsr(), 0x1FBFu);
  EXPECT_EQ(cpu.mxcsr, 0x1F80u);
  EXPECT_EQ(SetMxcsrBits(0x6040, 0x6000), 0x1F80u);
  EXPECT_EQ(cpu.mxcsr, 0x7F80u);
  EXPECT_EQ(GetMxcsr(), 0x7F80u);
  EXPECT_EQ(SetMxcsrRounding(0x2000), 0x7F80u);
  EXPECT_EQ(cpu.mxcsr, 0x3F80u);
  cpu.mxcsr = 0x3F81;
  SetMxcsrRounding(0x2000);  // already so: untouched
  EXPECT_EQ(cpu.mxcsr, 0x3F81u);
  LoadMxcsr(0x1F80);
  EXPECT_EQ(cpu.mxcsr, 0x1F80u);

  cpu.fpuControl = 0x037F;
  EXPECT_EQ(SetFpuControlBits(0x0C00, 0x0C00), 0x037F);
  EXPECT_EQ(cpu.fpuControl, 0x0F7F);
  EXPECT_EQ(GetFpuControlWord(), 0x0F7F);
  EXPECT_EQ(UpdateFpuControlBits(0x0C00, 0x0C00), 0x0F7F);  // already so: untouched
  EXPECT_EQ(cpu.fpuControl, 0x0F7F);
  EXPECT_EQ(UpdateFpuControlBits(0x0400, 0x0C00), 0x0F7F);
  EXPECT_EQ(cpu.fpuControl, 0x077F);
  LoadFpuControlWord(0x027F);
  EXPECT_EQ(cpu.fpuControl, 0x027F);
  cpu.fpuStatus = 0x3825;
  EXPECT_EQ(GetFpuStatusWord(), 0x3825);
  EXPECT_EQ(ClearFpuStatus(), 0x3825);
  EXPECT_EQ(cpu.fpuStatus, 0x3800);
}

TEST_F(ProcessorTest, DenormalsAreZeroFromTheSavedMask) {
  w32::FakeCpu cpu;
  w32::ScopedProcessor scoped(&cpu);
  const struct {
    std::uint32_t mask;
    int expected;
  } cases[] = {{0, 0}, {0xFFBF, 0}, {0xFFFF, 1}, {0x40, 1}};
  for (const auto& c : cases) {
    cpu.fxImage.fill(0);
    std::memcpy(cpu.fxImage.data() + 28, &c.mask, 4);
    EXPECT_EQ(HasDenormalsAreZero(), c.expected) << c.mask;
  }
}

TEST_F(ProcessorTest, RealProcessorClassifies) {
  // Whatever runs the tests: a valid code and a matching status.
  const int code = DetectProcessorType();
  const int status = SelectResizeVariant();
  EXPECT_TRUE(status == 0 || status == 20);
  if (status == 20) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ProcessorTypeIndex.load(), 1);
  }
}

}  // namespace
}  // namespace imaging
