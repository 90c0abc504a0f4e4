// The ADPCM decoder and the frame record writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/adpcm.h"
#include "archive/record_file_writer.h"
#include "archive_test_util.h"

using archive_test::U32;

TEST(Adpcm, StepsClampAndTheStateMovesOn) {
  struct Case {
    ADPCMState from;
    int code;
    int sample, index;
  };
  const Case cases[] = {
      {{0, 0}, 0, 0, 0},        // 7 / 8 rounds down; the index stays at 0
      {{0, 100}, 8, 100, 0},    // minus nothing
      {{88, 0}, 7, 32767, 88},  // 15 × 32767 / 8, clamped; index stays at 88
      {{88, 0}, 15, -32768, 88},
      {{50, 32760}, 4, 32767, 52},  // 9 × 876 / 8 added, clamped
      {{10, 1000}, 3, 1000 + 7 * 19 / 8, 9},
      {{10, 1000}, 16, 1000, 10},  // out of range: 0, nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ADPCMState s = c.from;
    const int got = DecodeADPCMC(c.code, &s);
    EXPECT_EQ(got, c.code > 15 ? 0 : c.sample);
    EXPECT_EQ(s.sample, c.sample);
    EXPECT_EQ(s.index, c.index);
  }
  EXPECT_EQ(DecodeADPCMC(3, nullptr), 0);
}

TEST(Adpcm, BlockDecodesLowNibbleFirstWithTheProcessState) {
  g_ADPCMState = {50, 0};
  const std::uint8_t bytes[2] = {0x84, 0x07};
  std::int16_t samples[4];
  ADPCMState before{};
  EXPECT_EQ(DecodeADPCMBlock(2, bytes, samples, &before), 0);
  EXPECT_EQ(before.index, 50);
  ADPCMState s{50, 0};
  const int expected[4] = {DecodeADPCMC(4, &s), DecodeADPCMC(8, &s), DecodeADPCMC(7, &s),
                           DecodeADPCMC(0, &s)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(samples[i], expected[i]) << i;
  EXPECT_EQ(g_ADPCMState.sample, s.sample);
  EXPECT_EQ(g_ADPCMState.index, s.index);
}

TEST(RecordFileWriter, RecordsAroundEachFrameAndTheHeaderAtTheEnd) {
  archive_test::AppOnTempDrive env;
  {
    CRecordFileWriter w(1, 2, "C:\\rec\\frames.dat", 3);
    EXPECT_FALSE(env.Drive().Exists("rec/frames.dat"));  // made at the first frame
    const std::uint8_t extra[3] = {1, 2, 3};
    const std::uint32_t values[4] = {10, 20, 30, 40};
    for (int i = 0; i < 12; ++i)
      ASSERT_TRUE(w.WriteFrame("abcd", 4, extra, 5000 + i * 100, values));
  }
  const std::string f = env.Drive().Read("rec/frames.dat");
  ASSERT_EQ(f.size(), 80u + 12 * (40 + 4 + 40));
  EXPECT_EQ(U32(f, 0), 12u);
  EXPECT_EQ(U32(f, 8), 6u);  // 6100 ms
  for (int i = 0; i < 12; ++i) {
    const size_t at = 80 + i * 84;
    EXPECT_EQ(U32(f, at), unsigned(i));
    EXPECT_EQ(U32(f, at + 4), 5000u + i * 100);
    EXPECT_EQ(U32(f, at + 8), 4u);
    EXPECT_EQ(U32(f, at + 12), 0xADFBCE23u);
    EXPECT_EQ(f.substr(at + 16, 8), std::string("\1\2\3\0\0\0\0\0", 8));
    EXPECT_EQ(U32(f, at + 36), 40u);
    EXPECT_EQ(f.substr(at + 40, 4), "abcd");
    EXPECT_EQ(f.substr(at + 44, 40), f.substr(at, 40));
  }
}
