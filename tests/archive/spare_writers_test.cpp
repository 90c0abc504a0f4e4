// The ADPCM decoder and the frame record writer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/adpcm.h"
#include "archive/avi_writers.h"
#include "archive/record_file_writer.h"
#include "archive_test_util.h"
#include "w32/gdi.h"
#include "w32/testkit_msgbox.h"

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

// ---- AVI writers, read back by the RIFF layout alone ----

namespace {

struct AviFacts {
  std::string riff, form;
  std::uint32_t totalFrames = 0, width = 0, height = 0;
  std::string type, handler;
  std::uint32_t scale = 0, rate = 0, length = 0;
  std::uint32_t bits = 0;
  std::vector<std::string> frames;        // the "00db" payloads, in order
  std::vector<std::uint32_t> indexFlags;  // per idx1 entry
  bool indexPointsAtFrames = true;
};

std::string Tag(const std::string& b, std::size_t at) { return b.substr(at, 4); }

AviFacts ReadAvi(const std::string& b) {
  AviFacts f;
  f.riff = Tag(b, 0);
  f.form = Tag(b, 8);
  EXPECT_EQ(U32(b, 4), b.size() - 8);
  std::size_t movi = 0;
  std::vector<std::size_t> chunkAt;
  // Walks the chunks, entering lists.
  std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t at, std::size_t end) {
    while (at + 8 <= end) {
      const std::string id = Tag(b, at);
      const std::uint32_t size = U32(b, at + 4);
      if (id == "LIST") {
        if (Tag(b, at + 8) == "movi") movi = at + 8;
        walk(at + 12, at + 8 + size);
      } else if (id == "avih") {
        f.totalFrames = U32(b, at + 8 + 16);
        f.width = U32(b, at + 8 + 32);
        f.height = U32(b, at + 8 + 36);
      } else if (id == "strh") {
        f.type = Tag(b, at + 8);
        f.handler = Tag(b, at + 12);
        f.scale = U32(b, at + 8 + 20);
        f.rate = U32(b, at + 8 + 24);
        f.length = U32(b, at + 8 + 32);
      } else if (id == "strf") {
        f.bits = archive_test::U16(b, at + 8 + 14);
      } else if (id == "00db") {
        chunkAt.push_back(at);
        f.frames.push_back(b.substr(at + 8, size));
      } else if (id == "idx1") {
        for (std::uint32_t k = 0; k < size / 16; ++k) {
          const std::size_t e = at + 8 + 16 * k;
          f.indexFlags.push_back(U32(b, e + 4));
          f.indexPointsAtFrames &=
              k < chunkAt.size() && movi + U32(b, e + 8) == chunkAt[k] && Tag(b, e) == "00db";
        }
      }
      at += 8 + size + (size & 1);
    }
  };
  walk(12, b.size());
  return f;
}

w32::HBITMAP Picture(int w, int h, w32::COLORREF colour) {
  w32::HBITMAP bmp = w32::CreateBitmap(w, h, 1, 32, nullptr);
  w32::HDC dc = w32::CreateCompatibleDC(0);
  w32::HGDIOBJ old = w32::SelectObject(dc, bmp);
  w32::HBRUSH brush = w32::CreateSolidBrush(colour);
  w32::RECT r{0, 0, w, h};
  w32::FillRect(dc, &r, brush);
  w32::SelectObject(dc, old);
  w32::DeleteObject(brush);
  w32::DeleteDC(dc);
  return bmp;
}

}  // namespace

TEST(AviWriters, FileWriterFramesAtTheRate) {
  archive_test::AppOnTempDrive env;
  w32::HBITMAP red = Picture(8, 6, w32::RGB(255, 0, 0)), tiny = Picture(4, 4, 0);
  {
    CAviFileWriter w("C:\\rec\\movie.avi", -1, -1);
    ASSERT_TRUE(w.IsOK());
    EXPECT_TRUE(w.IsKindOf(RUNTIME_CLASS(CAviFileWriter)));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.AddFrame(red, 25));
    EXPECT_FALSE(w.AddFrame(tiny, 25));  // the size is the first frame's
  }
  const AviFacts f = ReadAvi(env.Drive().Read("rec/movie.avi"));
  EXPECT_EQ(f.riff, "RIFF");
  EXPECT_EQ(f.form, "AVI ");
  EXPECT_EQ(f.type, "vids");
  EXPECT_EQ(f.scale, 100u);
  EXPECT_EQ(f.rate, 2500u);
  EXPECT_EQ(f.totalFrames, 3u);
  EXPECT_EQ(f.length, 3u);
  EXPECT_EQ(f.width, 8u);
  EXPECT_EQ(f.height, 6u);
  EXPECT_EQ(f.bits, 32u);
  ASSERT_EQ(f.frames.size(), 3u);
  EXPECT_EQ(f.frames[0].size(), 8u * 6 * 4);
  EXPECT_EQ(f.frames[0].substr(0, 4), std::string("\0\0\xff\0", 4));  // blue, green, red
  EXPECT_EQ(f.indexFlags, std::vector<std::uint32_t>(3, 0x10));
  EXPECT_TRUE(f.indexPointsAtFrames);
  EXPECT_GT(w32::VideoForWindowsVersion(), 0x109FFFFu);
  w32::DeleteObject(red);
  w32::DeleteObject(tiny);
}

TEST(AviWriters, MovieWriterRawAndBitmapFrames) {
  archive_test::AppOnTempDrive env;
  const std::string pixels(5 * 3 * 3, '\x7f');
  {
    CAviMovieWriter w("C:\\rec\\raw.avi");
    EXPECT_EQ(w.AppendFrame(5, 3, pixels.data(), 24), w32::AVIERR_OK);
    EXPECT_EQ(w.AppendFrame(5, 3, pixels.data(), 24), w32::AVIERR_OK);
    // Another size than the first frame's is refused.
    EXPECT_EQ(w.AppendFrame(6, 3, pixels.data(), 24), w32::E_FAIL);
  }
  AviFacts f = ReadAvi(env.Drive().Read("rec/raw.avi"));
  EXPECT_EQ(f.scale, 1u);
  EXPECT_EQ(f.rate, 1u);
  EXPECT_EQ(f.bits, 24u);
  ASSERT_EQ(f.frames.size(), 2u);
  EXPECT_EQ(f.frames[1], pixels);

  w32::HBITMAP green = Picture(4, 2, w32::RGB(0, 255, 0));
  {
    CAviMovieWriter w("C:\\rec\\bitmaps.avi");
    EXPECT_EQ(w.AppendFrame(green), w32::AVIERR_OK);
    EXPECT_EQ(w.AppendFrame(green), w32::AVIERR_OK);
  }
  f = ReadAvi(env.Drive().Read("rec/bitmaps.avi"));
  EXPECT_EQ(f.totalFrames, 2u);
  EXPECT_EQ(f.frames[0].substr(0, 4), std::string("\0\xff\0\0", 4));
  w32::DeleteObject(green);

  // A movie that cannot be made says so once and refuses every frame after.
  w32::testkit::MessageBoxRecorder boxes;
  CAviMovieWriter bad("Q:\\nowhere\\x.avi");
  EXPECT_EQ(bad.AppendFrame(5, 3, pixels.data(), 24), w32::E_FAIL);
  EXPECT_EQ(bad.AppendFrame(5, 3, pixels.data(), 24), w32::E_FAIL);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "Error Occured While Rendering the Movie");
}
