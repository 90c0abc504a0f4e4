#include "archive/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_util.h"

using archive_test::U16;
using archive_test::U32;
using archive_test::U8;

namespace {

PreAlarmFrameDescriptor Descriptor(w32::DWORD timeStamp, w32::DWORD flags = 0) {
  PreAlarmFrameDescriptor d = {};
  d.dwMarker = kPreAlarmMarker;
  d.bChannel = 3;
  d.bByte17 = 0x5A;
  d.dwFrameFlags = flags;
  d.dwTimeStamp = timeStamp;
  d.wWidth = 640;
  d.wHeight = 480;
  return d;
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.App().C_SettingINI.m_strServerName = "192.168.1.10";
    env_.App().C_SettingINI.m_strUsername = "operator";
    env_.App().C_SettingINI.m_strRecordPath = "C:\\rec";  // where a roll-over goes
    SetSessionCookie("abcdef", 6);
  }
  void TearDown() override { ClearSessionCookie(); }
  std::string Bytes(const CString& winPath) {
    return env_.Drive().Read(
        w32::fs::ResolvePath(winPath.GetString()).substr(env_.Drive().Root().size() + 1));
  }
  archive_test::AppOnTempDrive env_;
};

TEST(RecordFileNameTest, NamesCarryTheLocalTimeAndKind) {
  w32::SYSTEMTIME t = {};
  t.wYear = 2026, t.wMonth = 1, t.wDay = 2, t.wHour = 3, t.wMinute = 4, t.wSecond = 5;
  EXPECT_EQ(CRecordFile::MakeFileName(1, t, "abcdef"), "ALARM_MJPEG_260102T030405_abcd.qmk");
  EXPECT_EQ(CRecordFile::MakeFileName(1, t, "ab"), "ALARM_MJPEG_260102T030405_ab.qmk");
  EXPECT_EQ(CRecordFile::MakeFileName(1, t, ""), "ALARM_MJPEG_260102T030405_.qmk");
  // Characters of the device's cookie that cannot stand in a file name.
  EXPECT_EQ(CRecordFile::MakeFileName(1, t, "\\..\\x"), "ALARM_MJPEG_260102T030405__.._.qmk");
  EXPECT_EQ(CRecordFile::MakeFileName(1, t, "a/:*b"), "ALARM_MJPEG_260102T030405_a___.qmk");
  t.wYear = 2105, t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 58;
  EXPECT_EQ(CRecordFile::MakeFileName(0, t, "abcdef"), "USER_MJPEG_051231T235958_UR.qmk");
  EXPECT_EQ(CRecordFile::WithBackslash("C:\\rec"), "C:\\rec\\");
  EXPECT_EQ(CRecordFile::WithBackslash("C:\\rec\\"), "C:\\rec\\");
}

TEST_F(RecordFileTest, FileLayoutByteForByte) {
  CRecordFile w(CRecordFile::kKindAlarm);
  ASSERT_EQ(w.OpenFile("C:\\rec"), 1);
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  EXPECT_EQ(w.m_strFilePath, "C:\\rec\\" + CRecordFile::MakeFileName(1, now, "abcd"));
  const w32::BYTE jpeg1[5] = {1, 2, 3, 4, 5};
  const w32::BYTE jpeg2[3] = {7, 8, 9};
  EXPECT_EQ(w.AppendFrame(Descriptor(1000), jpeg1, 5), 31u + 5);
  // While open, the header carries the first time stamp but no count.
  std::string open = Bytes(w.m_strFilePath);
  EXPECT_EQ(U32(open, 40), 1000u);
  EXPECT_EQ(U32(open, 48), 0u);
  EXPECT_EQ(w.AppendFrame(Descriptor(1040, kFrameFlagNoImage), jpeg2, 3), 32u + 3);
  const CString path = w.m_strFilePath;
  w.CloseFile();

  const std::string b = Bytes(path);
  ASSERT_EQ(b.size(), 90u + (31 + 5) + (32 + 3) + 8 * 2 + 4);
  // File header.
  EXPECT_EQ(U16(b, 0), 0x4B51u);
  EXPECT_EQ(U16(b, 2), 88u);
  EXPECT_EQ(b.substr(4, 4), "652M");
  EXPECT_EQ(b.substr(8, 16), std::string(16, '\0'));
  EXPECT_EQ(U16(b, 24), now.wYear);
  EXPECT_EQ(U16(b, 26), now.wMonth);
  EXPECT_EQ(U16(b, 28), now.wDayOfWeek);
  EXPECT_EQ(U16(b, 30), now.wDay);
  EXPECT_EQ(U16(b, 32), now.wHour);
  EXPECT_EQ(U16(b, 36), now.wSecond);
  EXPECT_EQ(U16(b, 38), 0u);
  EXPECT_EQ(U32(b, 40), 1000u);
  EXPECT_EQ(U32(b, 44), 1040u);
  EXPECT_EQ(U32(b, 48), 2u);
  EXPECT_EQ(b.substr(52, 4), std::string("\xC0\xA8\x01\x0A", 4));
  EXPECT_EQ(U16(b, 56), 23u);
  EXPECT_EQ(U8(b, 58), 0u);
  EXPECT_EQ(U8(b, 59), 1u);
  EXPECT_EQ(b.substr(60, 16), std::string("operator") + std::string(8, '\0'));
  EXPECT_EQ(U32(b, 76), 2u);
  EXPECT_EQ(U32(b, 80), 0xFFFFFFFFu);
  EXPECT_EQ(U32(b, 84), 0u);
  EXPECT_EQ(U16(b, 88), 0xFFFFu);

  struct Frame {
    std::size_t at, headerLength;
    std::uint32_t mask, number, length, timeStamp;
    std::string data;
  };
  for (const Frame& f : {Frame{90, 31, 0xE00000FF, 1, 5, 1000, std::string("\1\2\3\4\5")},
                         Frame{126, 32, 0xE00008FF, 2, 3, 1040, std::string("\7\10\11")}}) {
    SCOPED_TRACE(f.number);
    const std::size_t n = f.headerLength - 8;  // offset of the magic
    EXPECT_EQ(U32(b, f.at), f.mask);
    EXPECT_EQ(U32(b, f.at + 4), f.number);
    EXPECT_EQ(U32(b, f.at + 8), f.length);
    EXPECT_EQ(U16(b, f.at + 12), 640u);
    EXPECT_EQ(U16(b, f.at + 14), 480u);
    EXPECT_EQ(U32(b, f.at + 16), f.timeStamp);
    EXPECT_EQ(U8(b, f.at + 20), 3u);
    EXPECT_EQ(U8(b, f.at + 21), 0x5Au);
    EXPECT_EQ(U8(b, f.at + 22), 5u);
    if (f.headerLength == 32) {
      EXPECT_EQ(U8(b, f.at + 23), 1u);
    }
    EXPECT_EQ(U16(b, f.at + n), 0x4B51u);
    EXPECT_EQ(U16(b, f.at + n + 2), n + 6);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n + 4; ++i) sum += U8(b, f.at + i);
    EXPECT_EQ(U16(b, f.at + n + 4), sum & 0xFFFF);
    EXPECT_EQ(U16(b, f.at + n + 6), 0xFFFFu);
    EXPECT_EQ(b.substr(f.at + f.headerLength, f.length), f.data);
  }
  // Index trailer.
  const std::size_t trailer = 126 + 35;
  EXPECT_EQ(U32(b, trailer), 90u);
  EXPECT_EQ(U32(b, trailer + 4), 0u);
  EXPECT_EQ(U32(b, trailer + 8), 126u);
  EXPECT_EQ(U32(b, trailer + 12), 0u);
  EXPECT_EQ(U32(b, trailer + 16), 2u);
}

TEST_F(RecordFileTest, HeaderAddressAndUserName) {
  struct Case {
    const char* server;
    const char* user;
    std::string address, userField;
  };
  const Case cases[] = {
      {"10.0.0.1", "sixteen-chars-ab", std::string("\x0A\0\0\x01", 4), "sixteen-chars-ab"},
      {"nvr.example.com", "a-name-that-is-too-long", std::string(4, '\0'), "a-name-that-is-t"},
      {"172.16", "", std::string("\xAC\x10\0\0", 4), std::string(16, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    env_.App().C_SettingINI.m_strServerName = c.server;
    env_.App().C_SettingINI.m_strUsername = c.user;
    CRecordFile w(CRecordFile::kKindManual);
    ASSERT_EQ(w.OpenFile("C:\\rec\\"), 1);
    const CString path = w.m_strFilePath;
    w.CloseFile();
    const std::string b = Bytes(path);
    ASSERT_EQ(b.size(), 94u);  // no frames: header and a trailer of just the count 0
    EXPECT_EQ(b.substr(52, 4), c.address);
    EXPECT_EQ(U8(b, 59), 0u);
    EXPECT_EQ(b.substr(60, 16), c.userField);
    EXPECT_EQ(U32(b, 90), 0u);
    w32::clock::Advance(1000);
  }
}

TEST_F(RecordFileTest, RollsOverAfter6000FramesKeepingEveryFile) {
  CRecordFile w(CRecordFile::kKindAlarm);
  ASSERT_EQ(w.OpenFile("C:\\rec"), 1);
  const CString first = w.m_strFilePath;
  const w32::BYTE jpeg = 0xAB;
  for (w32::DWORD i = 1; i <= 6000; ++i) ASSERT_EQ(w.AppendFrame(Descriptor(i), &jpeg, 1), 32u);
  EXPECT_EQ(w.m_strFilePath, first);
  // Frame 6001 opens the next file within the same second: the full file
  // must not be replaced by it.
  ASSERT_EQ(w.AppendFrame(Descriptor(6001), &jpeg, 1), 32u);
  const CString second = w.m_strFilePath;
  EXPECT_NE(second, first);
  EXPECT_EQ(second.Right(6), "_2.qmk");
  w.CloseFile();

  const std::string a = Bytes(first);
  ASSERT_EQ(a.size(), 90u + 6000 * 32 + 6000 * 8 + 4);
  EXPECT_EQ(U32(a, 48), 6000u);
  EXPECT_EQ(U32(a, 44), 6000u);
  EXPECT_EQ(U32(a, a.size() - 4), 6000u);
  EXPECT_EQ(U32(a, a.size() - 12), 90u + 5999 * 32);  // index entry of frame 6000
  const std::string b = Bytes(second);
  ASSERT_EQ(b.size(), 90u + 32 + 8 + 4);
  EXPECT_EQ(U8(b, 59), 1u);
  EXPECT_EQ(U32(b, 40), 6001u);
  EXPECT_EQ(U32(b, 90 + 4), 1u);  // frame 1 of the new file
}

TEST_F(RecordFileTest, ManualRecordingNeverReplacesAFile) {
  const w32::BYTE jpeg[4] = {1, 2, 3, 4};
  CRecordFile w(CRecordFile::kKindManual);
  ASSERT_EQ(w.OpenFile("C:\\rec"), 1);
  const CString first = w.m_strFilePath;
  EXPECT_EQ(first.Right(7), "_UR.qmk");
  w.AppendFrame(Descriptor(1), jpeg, 4);
  w.AppendFrame(Descriptor(2), jpeg, 4);
  w.CloseFile();
  CRecordFile other(CRecordFile::kKindManual);
  ASSERT_EQ(other.OpenFile("C:\\rec"), 1);  // same second
  EXPECT_EQ(other.m_strFilePath.Right(9), "_UR_2.qmk");
  other.CloseFile();
  EXPECT_EQ(U32(Bytes(first), 48), 2u);

  // Alarm recordings restarting within one second keep every file too.
  CRecordFile alarm(CRecordFile::kKindAlarm);
  std::vector<CString> paths;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(alarm.OpenFile("C:\\rec"), 1);
    for (int f = 0; f <= i; ++f) alarm.AppendFrame(Descriptor(f + 1), jpeg, 4);
    paths.push_back(alarm.m_strFilePath);
    alarm.CloseFile();
  }
  EXPECT_EQ(paths[1].Right(6), "_2.qmk");
  EXPECT_EQ(paths[2].Right(6), "_3.qmk");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(U32(Bytes(paths[i]), 48), w32::DWORD(i + 1)) << i;
}

TEST_F(RecordFileTest, RefusesWhatDoesNotFitAndMissingFolders) {
  CRecordFile w(CRecordFile::kKindAlarm);
  EXPECT_EQ(w.OpenFile("C:\\no such folder"), 0);
  EXPECT_FALSE(w.IsOpen());
  ASSERT_EQ(w.OpenFile("C:\\rec"), 1);
  // Header and frame must fit the 102400-byte frame buffer together.
  std::vector<w32::BYTE> big(CRecordFile::kFrameBufferSize - 30);
  EXPECT_EQ(w.AppendFrame(Descriptor(1), big.data(), w32::DWORD(big.size())), 0u);
  EXPECT_EQ(w.AppendFrame(Descriptor(1, kFrameFlagNoImage), big.data(), w32::DWORD(big.size() - 1)),
            0u);
  EXPECT_EQ(w.AppendFrame(Descriptor(1), big.data(), w32::DWORD(big.size() - 1)),
            CRecordFile::kFrameBufferSize);
  EXPECT_EQ(w.m_dwFrameNumber, 1u);
  EXPECT_FALSE(w.WriteFailed());
  const CString path = w.m_strFilePath;
  w.CloseFile();
  EXPECT_EQ(Bytes(path).size(), 90u + CRecordFile::kFrameBufferSize + 8 + 4);
}

}  // namespace
