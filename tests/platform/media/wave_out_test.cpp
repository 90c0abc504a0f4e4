// waveOut on the capture sink and on the machine's sound card (none in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "w32/clock.h"
#include "w32/kernel.h"
#include "w32/media.h"
#include "w32/testkit_media.h"

namespace {
using namespace w32;

WAVEFORMATEX Mono16(DWORD rate = 8000) {
  return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

// Collects the callback's messages.
struct Calls {
  std::mutex lock;
  std::vector<std::pair<UINT, WAVEHDR*>> messages;
  HANDLE done = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ~Calls() { CloseHandle(done); }
  static void Proc(HWAVEOUT, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
    auto* self = reinterpret_cast<Calls*>(instance);
    {
      std::lock_guard<std::mutex> g(self->lock);
      self->messages.emplace_back(msg, reinterpret_cast<WAVEHDR*>(p1));
    }
    if (msg == WOM_DONE) SetEvent(self->done);
  }
  std::vector<std::pair<UINT, WAVEHDR*>> Get() {
    std::lock_guard<std::mutex> g(lock);
    return messages;
  }
};

class WaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
  testkit::AudioCapture sink;
  Calls calls;
  HWAVEOUT Open(const WAVEFORMATEX& f = Mono16()) {
    HWAVEOUT h = 0;
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&Calls::Proc),
                          reinterpret_cast<DWORD_PTR>(&calls), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return h;
  }
};

struct Buffer {
  std::vector<char> bytes;
  WAVEHDR hdr = {};
  Buffer(std::size_t n, char fill) : bytes(n, fill) {
    hdr.lpData = bytes.data();
    hdr.dwBufferLength = DWORD(n);
  }
};

TEST(WaveOutDeviceTest, TheSoundCardOpensOrFailsCleanly) {
  const WAVEFORMATEX f = Mono16();
  HWAVEOUT h = 0xDEAD;
  const MMRESULT r = waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL);
  if (r == MMSYSERR_NOERROR) {
    EXPECT_NE(h, 0u);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  } else {
    EXPECT_TRUE(r == MMSYSERR_BADDEVICEID || r == MMSYSERR_NODRIVER || r == MMSYSERR_ALLOCATED)
        << r;
    EXPECT_EQ(h, 0u);
  }
}

TEST_F(WaveOutTest, RefusesWhatThePlatformRefuses) {
  HWAVEOUT h = 0;
  struct Case {
    WAVEFORMATEX format;
    DWORD flags;
    MMRESULT expected;
  } cases[] = {
      {{3, 1, 8000, 32000, 4, 32, 0}, CALLBACK_NULL, WAVERR_BADFORMAT},  // float samples
      {{1, 0, 8000, 0, 0, 16, 0}, CALLBACK_NULL, WAVERR_BADFORMAT},      // no channels
      {{1, 1, 8000, 16000, 4, 16, 0}, CALLBACK_NULL, WAVERR_BADFORMAT},  // wrong block
      {{1, 1, 0, 0, 2, 16, 0}, CALLBACK_NULL, WAVERR_BADFORMAT},         // no rate
      {{1, 1, 8000, 8000, 1, 12, 0}, CALLBACK_NULL, WAVERR_BADFORMAT},   // 12 bits
      {Mono16(), 0x00040000, MMSYSERR_INVALFLAG},                        // window callback
  };
  for (const Case& c : cases) {
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &c.format, 0, 0, c.flags), c.expected);
    EXPECT_EQ(h, 0u);
  }
  const WAVEFORMATEX f = Mono16();
  EXPECT_EQ(waveOutOpen(&h, 1, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  sink.FailOpens(MMSYSERR_ALLOCATED);
  EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
  EXPECT_EQ(sink.Opens(), 0);

  Buffer b(100, 0);
  EXPECT_EQ(waveOutWrite(12345, &b.hdr, sizeof b.hdr), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutReset(12345), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveOutClose(0), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, PlaysBuffersInOrderOnTheClock) {
  const HWAVEOUT h = Open();
  ASSERT_NE(h, 0u);
  EXPECT_EQ(sink.Format().nSamplesPerSec, 8000u);
  ASSERT_EQ(calls.Get().size(), 1u);
  EXPECT_EQ(calls.Get()[0].first, WOM_OPEN);

  Buffer a(8000, 'a'), b(4000, 'b');  // half a second and a quarter
  EXPECT_EQ(waveOutWrite(h, &a.hdr, sizeof a.hdr), WAVERR_UNPREPARED);
  ASSERT_EQ(waveOutPrepareHeader(h, &a.hdr, sizeof a.hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(h, &b.hdr, sizeof b.hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(h, &a.hdr, sizeof a.hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(h, &b.hdr, sizeof b.hdr), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutWrite(h, &b.hdr, sizeof b.hdr), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(h, &a.hdr, sizeof a.hdr), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);

  ASSERT_TRUE(sink.WaitForBytes(8000));
  EXPECT_EQ(sink.Bytes().size(), 8000u);  // the second waits for the first one's time
  EXPECT_FALSE(ReadWaveHeaderFlags(a.hdr) & WHDR_DONE);
  clock::Advance(499);
  EXPECT_FALSE(ReadWaveHeaderFlags(a.hdr) & WHDR_DONE);
  clock::Advance(1);
  ASSERT_EQ(WaitForSingleObject(calls.done, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReadWaveHeaderFlags(a.hdr) & WHDR_DONE);
  EXPECT_FALSE(ReadWaveHeaderFlags(a.hdr) & WHDR_INQUEUE);
  ASSERT_TRUE(sink.WaitForBytes(12000));
  clock::Advance(250);
  ASSERT_EQ(WaitForSingleObject(calls.done, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReadWaveHeaderFlags(b.hdr) & WHDR_DONE);

  const std::vector<BYTE> played = sink.Bytes();
  EXPECT_EQ(std::count(played.begin(), played.begin() + 8000, 'a'), 8000);
  EXPECT_EQ(std::count(played.begin() + 8000, played.end(), 'b'), 4000);
  const auto msgs = calls.Get();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[1], std::make_pair(WOM_DONE, &a.hdr));
  EXPECT_EQ(msgs[2], std::make_pair(WOM_DONE, &b.hdr));

  EXPECT_EQ(waveOutUnprepareHeader(h, &a.hdr, sizeof a.hdr), MMSYSERR_NOERROR);
  EXPECT_FALSE(ReadWaveHeaderFlags(a.hdr) & WHDR_PREPARED);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(calls.Get().back().first, WOM_CLOSE);
  EXPECT_EQ(sink.Closes(), 1);
  EXPECT_EQ(waveOutWrite(h, &b.hdr, sizeof b.hdr), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, ResetReturnsEveryQueuedBufferAtOnce) {
  const HWAVEOUT h = Open();
  std::vector<std::unique_ptr<Buffer>> buffers;
  for (int i = 0; i < 4; ++i) {
    buffers.push_back(std::make_unique<Buffer>(8000, char('0' + i)));
    WAVEHDR& hdr = buffers.back()->hdr;
    ASSERT_EQ(waveOutPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
  }
  ASSERT_TRUE(sink.WaitForBytes(8000));
  EXPECT_EQ(waveOutReset(h), MMSYSERR_NOERROR);  // no clock moved: cut in the first buffer
  int done = 0;
  for (const auto& b : buffers) {
    EXPECT_EQ(ReadWaveHeaderFlags(b->hdr) & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(h, &b->hdr, sizeof b->hdr), MMSYSERR_NOERROR);
    ++done;
  }
  const auto msgs = calls.Get();
  EXPECT_EQ(std::count_if(msgs.begin(), msgs.end(), [](auto& m) { return m.first == WOM_DONE; }),
            done);
  clock::Advance(10000);
  EXPECT_EQ(sink.Bytes().size(), 8000u);  // nothing else was played

  // The device plays again after a reset.
  ResetEvent(calls.done);
  Buffer more(800, 'x');
  ASSERT_EQ(waveOutPrepareHeader(h, &more.hdr, sizeof more.hdr), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(h, &more.hdr, sizeof more.hdr), MMSYSERR_NOERROR);
  ASSERT_TRUE(sink.WaitForBytes(8800));
  clock::Advance(50);
  ASSERT_EQ(WaitForSingleObject(calls.done, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_EQ(sink.OpenNow(), 0);
}

}  // namespace
