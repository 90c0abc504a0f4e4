#include "liveview/rtph_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app_state.h"
#include "liveview/stream_cutter.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/testkit_cfg.h"

namespace {

using Bytes = std::vector<w32::BYTE>;

struct Builder {
  Bytes b;
  Builder& U8(unsigned v) {
    b.push_back(static_cast<w32::BYTE>(v));
    return *this;
  }
  Builder& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8); }
  Builder& U32(unsigned v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Builder& Text(const char* t) {
    for (int i = 0; i < 16; ++i) U8(i < int(std::strlen(t)) ? t[i] : 0);
    return *this;
  }
};

struct Posted {
  w32::HWND hwnd;
  w32::UINT msg;
  w32::WPARAM w;
  w32::LPARAM l;
};
std::vector<Posted> g_posted;
w32::BOOL Record(w32::HWND h, w32::UINT m, w32::WPARAM w, w32::LPARAM l) {
  g_posted.push_back({h, m, w, l});
  return w32::TRUE;
}

class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lpApp = &app_;
    app_.h_MainDialogHandle = 77;
    g_posted.clear();
    previous_ = SetWindowMessagePoster(Record);
  }
  void TearDown() override {
    SetWindowMessagePoster(previous_);
    g_lpApp = nullptr;
  }
  SocketBufferDescriptor Parse(const Bytes& header, int* length, bool newLayout) {
    app_.f_NewFrameHeader = newLayout;
    SocketBufferDescriptor d{};
    std::memset(static_cast<void*>(&d), 0xAB, sizeof d);
    EXPECT_EQ(app_.C_RtphParser.ParseHeader(header.data(), length, &d), 1);
    EXPECT_EQ(CRtphParser::RequiredHeaderLength(header.data(), int(header.size()), newLayout),
              *length);
    return d;
  }
  int Count(w32::UINT msg, w32::LPARAM l) {
    int n = 0;
    for (const Posted& p : g_posted) n += p.msg == msg && p.l == l;
    return n;
  }
  w32::testkit::TempHome home_;  // an alarm recording would land under C:
  CAppState app_;
  WindowMessagePoster previous_ = nullptr;
};

TEST_F(ParserTest, NewLayoutFields) {
  struct Case {
    const char* name;
    Bytes header;
    int length;
    w32::DWORD size, stamp;
    int channel, users, noImage, resolution;
  };
  const std::vector<Case> cases = {
      // Flag word 0: eight bytes; only size, users and channel.
      {"bare", Builder().U16(1).U16(1234).U8(0xF3).U8(0x5A).U16(0).b, 8, 1234, 0, 5, 3, 0, 0},
      // The extension marker must be 50; otherwise nothing is read for it.
      {"no marker", Builder().U16(1).U16(10).U8(1).U8(0x20).U16(0x2000).U8(49).b, 8, 10, 0, 2, 1, 0,
       0},
      // Extension: resolution, no image, channel 16 over the nibble.
      {"extension",
       Builder()
           .U16(1)
           .U16(10)
           .U8(1)
           .U8(0x20)
           .U16(0x2020)
           .U32(200)
           .U8(50)
           .U8(0)
           .U16(0x0025)
           .U8(1)
           .b,
       8 + 4 + 4 + 1, 10, 1000, 16, 1, 1, 1},
      // 5 ms units; from 0x33333333 on the product no longer fits: 0.
      {"stamp limit", Builder().U16(1).U16(10).U8(0).U8(0).U16(0x0020).U32(0x33333333).b, 12, 10, 0,
       0, 0, 0, 0},
      {"stamp below", Builder().U16(1).U16(10).U8(0).U8(0).U16(0x0020).U32(0x33333332).b, 12, 10,
       0x33333332u * 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int length = -1;
    const SocketBufferDescriptor d = Parse(c.header, &length, true);
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(d.dwHeaderLength, w32::DWORD(c.length)) << c.name;
    EXPECT_EQ(d.dwFrameSize, c.size) << c.name;
    EXPECT_EQ(d.dwTimeStamp, c.stamp) << c.name;
    EXPECT_EQ(d.bChannel, c.channel) << c.name;
    EXPECT_EQ(d.bUsersOnline, c.users) << c.name;
    EXPECT_EQ(d.bNoImage, c.noImage) << c.name;
    EXPECT_EQ(d.bResolution, c.resolution) << c.name;
    EXPECT_EQ(d.dwOldFlags, 0u) << c.name;
  }
}

TEST_F(ParserTest, OldLayoutFieldsDateAndWrappingStamp) {
  const w32::DWORD date = (7u << 26) | (3u << 22) | (5u << 17) | (14u << 12) | (7u << 6) | 9u;
  const Bytes h = Builder()
                      .U32(0x0001 | 0x0002 | 0x0010 | 0x0020 | 0x0040 | 0x0800 | 0x2000 | 0x1000)
                      .U32(4321)
                      .Text("0123456789ABCDEF")
                      .U8(9)
                      .U32(0x40000000)
                      .U8(4)
                      .U8(12)
                      .U32(date)
                      .b;
  int length = 0;
  const SocketBufferDescriptor d = Parse(h, &length, false);
  EXPECT_EQ(length, 4 + 4 + 16 + 1 + 4 + 1 + 1 + 4);
  EXPECT_EQ(d.dwFrameSize, 4321u);
  EXPECT_EQ(std::string(d.szText, 16), "0123456789ABCDEF");  // all 16 bytes, no terminator
  EXPECT_EQ(d.bExtra, 9);
  EXPECT_EQ(d.dwTimeStamp, 0x40000000u * 5u);  // wraps modulo 2^32 in the old layout
  EXPECT_EQ(d.bUsersOnline, 4);
  EXPECT_EQ(d.bChannel, 12);
  EXPECT_EQ(d.bNoImage, 1);
  EXPECT_EQ(d.stDateTime.wYear, 2007);
  EXPECT_EQ(d.stDateTime.wMonth, 3);
  EXPECT_EQ(d.stDateTime.wDay, 5);
  EXPECT_EQ(d.stDateTime.wHour, 14);
  EXPECT_EQ(d.stDateTime.wSecond, 9);
  EXPECT_EQ(app_.st_DvrTime.wYear, 2007);
  const w32::SYSTEMTIME zero = UnpackFrameDate(0);
  EXPECT_EQ(zero.wYear, 2000);
  EXPECT_EQ(zero.wMonth + zero.wDay + zero.wHour + zero.wMinute + zero.wSecond, 0);
}

TEST_F(ParserTest, BadVersionWritesNothingAndWholeHeadersAreMeasured) {
  const Bytes h = Builder().U16(2).U16(10).U8(0).U8(0).U16(0).b;
  app_.f_NewFrameHeader = 1;
  int length = 55;
  SocketBufferDescriptor d{};
  d.dwFrameSize = 99;
  EXPECT_EQ(app_.C_RtphParser.ParseHeader(h.data(), &length, &d), 0);
  EXPECT_EQ(length, 55);
  EXPECT_EQ(d.dwFrameSize, 99u);
  EXPECT_EQ(CRtphParser::RequiredHeaderLength(h.data(), 8, true), -1);
  // The length is known only once the flags (and the extension word) are there.
  const Bytes full = Builder()
                         .U16(1)
                         .U16(10)
                         .U8(0)
                         .U8(0)
                         .U16(0x2002)
                         .U16(1)
                         .U8(50)
                         .U8(0)
                         .U16(0x0013)
                         .U8(0)
                         .U8(1)
                         .U8(0x83)
                         .b;
  for (int have = 0; have < int(full.size()); ++have) {
    const int n = CRtphParser::RequiredHeaderLength(full.data(), have, true);
    EXPECT_TRUE(n == 0 || n == int(full.size())) << have;
    if (have < 14) {
      EXPECT_EQ(n, 0) << have;
    }
  }
  EXPECT_EQ(CRtphParser::RequiredHeaderLength(full.data(), int(full.size()), true),
            int(full.size()));
}

TEST_F(ParserTest, SensorUnitSizeExcludesItsHeaderAndSensorByteIsPosted) {
  app_.str_ProductID = "830T";
  app_.C_CmosToolBar.m_hWnd = 55;
  const Bytes h = Builder()
                      .U16(1)
                      .U16(5000)
                      .U8(1)
                      .U8(0)
                      .U16(0x2000)
                      .U8(50)
                      .U8(0)
                      .U16(0x0011)
                      .U8(0)
                      .U8(0xC3)
                      .U8(0)
                      .U8(0)
                      .U8(0)
                      .U8(0)
                      .U8(0)
                      .U8(0)
                      .b;
  int length = 0;
  const SocketBufferDescriptor d = Parse(Bytes(h.begin(), h.begin() + 14), &length, true);
  EXPECT_EQ(length, 14);
  EXPECT_EQ(d.dwFrameSize, 5000u - 14u);
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].hwnd, 55u);
  EXPECT_EQ(g_posted[0].msg, WM_SENSORSTATE);
  EXPECT_EQ(g_posted[0].w, 0xC3u);
}

// Event words: present while an event runs; the alarm word keeps the last
// present one; the sound starts on presence and stops when the word goes.
TEST_F(ParserTest, EventWordsDriveAlarmSoundAndAlarmData) {
  app_.str_ProductID = "652M";
  app_.C_SettingINI.m_bAlarmTriggerRecord = 1;
  app_.C_SettingINI.m_strRecordPath = "";  // no recording can be created here
  int length = 0;
  auto frame = [&](bool motion, unsigned bits) {
    Builder b;
    b.U16(1).U16(100).U8(0).U8(0).U16(motion ? 0x0002 : 0);
    if (motion) b.U16(bits);
    return Parse(b.b, &length, true);
  };
  // Present but zero: the sound starts, the alarm word is 0.
  SocketBufferDescriptor d = frame(true, 0);
  EXPECT_EQ(Count(WM_POSTALARMAUDIO, 0), 1);
  EXPECT_EQ(app_.C_RtphParser.AlarmData(), 0);
  d = frame(true, 0x0006);
  EXPECT_EQ(d.wMotionDetect, 6);
  EXPECT_EQ(app_.C_RtphParser.AlarmData(), 6);
  EXPECT_EQ(app_.C_RtphParser.m_dwActiveEvent, kEventMotion);
  // The word goes: the event has ended.
  frame(false, 0);
  EXPECT_EQ(Count(WM_POSTALARMAUDIO, 2), 1);
  EXPECT_EQ(app_.C_RtphParser.m_dwActiveEvent, 0u);
  EXPECT_EQ(app_.C_RtphParser.ResetAlarmState(), 1);
  EXPECT_EQ(app_.C_RtphParser.ResetAlarmState(), 0);
  // A 626M family recorder without linked ZMX units: state only, no sound.
  g_posted.clear();
  app_.str_ProductID = "626M";
  frame(true, 0x0004);
  EXPECT_EQ(app_.C_RtphParser.AlarmData(), 4);
  EXPECT_TRUE(g_posted.empty());
}

TEST_F(ParserTest, BackupBitShowsTheBackupStatusInBothLayouts) {
  CVelmoranDlg dlg;  // the window object only: its status text
  app_.p_MainDialog = &dlg;
  int length = 0;
  Parse(Builder().U32(0x0400).b, &length, false);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(dlg.m_strStatusText, "Network backup,stop video!!");
  dlg.m_strStatusText.Empty();
  Parse(Builder().U16(1).U16(10).U8(0).U8(0).U16(0x2000).U8(50).U8(0).U16(0x0008).b, &length, true);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(dlg.m_strStatusText, "Network backup,stop video!!");
  dlg.m_strStatusText.Empty();
  Parse(Builder().U16(1).U16(10).U8(0).U8(0).U16(0).b, &length, true);
  EXPECT_TRUE(dlg.m_strStatusText.IsEmpty());
  app_.p_MainDialog = nullptr;
}

TEST_F(ParserTest, StepSelectorAndSyncPattern) {
  struct Case {
    w32::DWORD state;
    int enable;
    w32::BYTE bits;
    w32::DWORD after;
    int result;
  };
  for (const Case& c :
       {Case{15, 0, 0, 0, 1}, Case{3, 0, 0, 3, 0}, Case{0, 1, 1, 1, 1}, Case{0, 1, 2, 2, 1},
        Case{0, 1, 0, 0, 1}, Case{1, 1, 2, 2, 1}, Case{1, 1, 3, 1, 0}, Case{2, 1, 1, 1, 1},
        Case{2, 1, 2, 2, 0}, Case{7, 1, 1, 7, 0}}) {
    w32::DWORD s = c.state;
    EXPECT_EQ(CRtphParser::StepSelector(&s, c.enable, c.bits), c.result) << c.state;
    EXPECT_EQ(s, c.after) << c.state;
  }
  const w32::BYTE data[] = {0x11, 0x00, 0x80, 0x00, 0x00, 0xE0, 0x01, 0x55, 0x66, 0x77, 0x88};
  int pos = -1;
  EXPECT_EQ(app_.C_RtphParser.FindSyncPattern(data, sizeof data, &pos), 1);
  EXPECT_EQ(pos, 1);
  const w32::BYTE none[] = {0x00, 0x00, 0xE0, 0x02, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(app_.C_RtphParser.FindSyncPattern(none, sizeof none, &pos), 0);
}

// ---- the stream cutter's ends ----

// A source that hands out its bytes in the given pieces, then answers `end`
// (0: the peer closed; -1: an error or time-out).
class PieceSource : public StreamSource {
 public:
  PieceSource(std::vector<Bytes> pieces, int end) : pieces_(std::move(pieces)), end_(end) {}
  int Read(w32::BYTE* into, int max) override {
    if (next_ == pieces_.size()) return end_;
    const Bytes& p = pieces_[next_++];
    const int n = std::min(max, int(p.size()));
    std::memcpy(into, p.data(), std::size_t(n));
    return n;
  }

 private:
  std::vector<Bytes> pieces_;
  std::size_t next_ = 0;
  int end_;
};

// Where the stream ends decides the receiver's error code and trace line:
// while looking for a header, or inside an accepted frame's image.
TEST_F(ParserTest, CutterTellsAnEndInAHeaderFromOneInAnImage) {
  app_.f_NewFrameHeader = 0;
  // Old layout: flag word with a size field, then a 20-byte image.
  const Bytes header = Builder().U32(0x0001).U32(20).b;
  Bytes image = {0xFF, 0xD8, 0xFF, 0xDB};
  image.resize(20, 0x11);
  struct Case {
    std::vector<Bytes> pieces;
    int end;
    CStreamCutter::Result result;
    bool inImage;
  };
  const Bytes half(image.begin(), image.begin() + 10);
  const Bytes firstHeaderBytes(header.begin(), header.begin() + 3);
  for (const Case& c : {Case{{}, 0, CStreamCutter::Result::kClosed, false},
                        Case{{firstHeaderBytes}, -1, CStreamCutter::Result::kReadFailed, false},
                        Case{{header, half}, 0, CStreamCutter::Result::kClosed, true},
                        Case{{header, half}, -1, CStreamCutter::Result::kReadFailed, true}}) {
    PieceSource source(c.pieces, c.end);
    CStreamCutter cutter(source, false, app_.C_RtphParser, SOCKET_BUFFER_SIZE);
    std::vector<w32::BYTE> slot(SOCKET_BUFFER_SIZE);
    SocketBufferDescriptor d{};
    int length = 0;
    EXPECT_EQ(cutter.NextFrame(slot.data(), &d, &length), c.result);
    EXPECT_EQ(cutter.FailedInImage(), c.inImage) << c.pieces.size() << " " << c.end;
  }
}

}  // namespace
