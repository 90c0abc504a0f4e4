// The alarm sound: WAV reading, the looping buffers, and playback through
// the capture sink on the manual clock, started as the main window starts it.
#include "archive/alarm_wave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive_test_util.h"
#include "w32/kernel.h"
#include "w32/testkit_media.h"

namespace {

std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size = ~0u) {
  std::string c = id + Le32(size == ~0u ? std::uint32_t(body.size()) : size) + body;
  if (body.size() % 2) c += '\0';
  return c;
}
std::string Fmt(unsigned bits = 16, unsigned channels = 1, unsigned rate = 8000) {
  const unsigned block = channels * bits / 8;
  return Chunk("fmt ", Le16(1) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) +
                           Le16(bits));
}
std::string Riff(const std::string& chunks) {
  return "RIFF" + Le32(4 + chunks.size()) + "WAVE" + chunks;
}
std::string Samples(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char(i * 7 + 1);
  return s;
}

TEST(AlarmWaveParseTest, FindsFormatAndSamplesByChunkIds) {
  const std::string clip = Samples(301);
  struct Case {
    const char* what;
    std::string file;
    bool ok;
    std::string samples;
  } cases[] = {
      {"plain", Riff(Fmt() + Chunk("data", clip)), true, clip},
      {"chunks between",
       Riff(Fmt() + Chunk("LIST", "abc") + Chunk("fact", "1234") + Chunk("data", clip)), true,
       clip},
      {"format not first", Riff(Chunk("JUNK", "x") + Fmt() + Chunk("data", clip)), true, clip},
      {"data before format", Riff(Chunk("data", clip) + Fmt()), true, clip},
      {"upper-case DATA", Riff(Fmt() + Chunk("DATA", clip)), true, clip},
      {"longer format", Riff(Chunk("fmt ", Fmt().substr(8) + Le16(0)) + Chunk("data", clip)), true,
       clip},
      {"data size beyond the file", Riff(Fmt()) + "data" + Le32(100000) + clip, true, clip},
      {"no data", Riff(Fmt() + Chunk("LIST", "abcd")), false, ""},
      {"empty data", Riff(Fmt() + Chunk("data", "")), false, ""},
      {"data with its size only", Riff(Fmt()) + "data" + Le32(50), false, ""},
      {"no format", Riff(Chunk("data", clip)), false, ""},
      {"short format", Riff(Chunk("fmt ", std::string(14, '\1')) + Chunk("data", clip)), false, ""},
      {"cut in a chunk header", Riff(Fmt()) + "da", false, ""},
      {"nothing", "", false, ""},
      {"huge chunk", Riff(Chunk("JUNK", "", 0xFFFFFFF0) + Fmt() + Chunk("data", clip)), false, ""},
  };
  for (const Case& c : cases) {
    w32::WAVEFORMATEX f = {};
    w32::DWORD offset = 0, length = 0;
    const auto* image = reinterpret_cast<const w32::BYTE*>(c.file.data());
    EXPECT_EQ(CAlarmWave::ParseWave(image, w32::DWORD(c.file.size()), &f, &offset, &length), c.ok)
        << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(c.file.substr(offset, length), c.samples) << c.what;
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 8000u);
    EXPECT_EQ(f.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
  }
}

class AlarmWaveTest : public ::testing::Test {
 protected:
  void SetUp() override { app().C_SettingINI.m_strTriggerWavPath = "C:\\sounds\\siren.wav"; }
  void TearDown() override {
    wave().StopPlayback();
    for (w32::HANDLE* h : {&app().h_AudioStopEvent, &app().h_AudioBufferDoneEvent})
      if (*h) w32::CloseHandle(std::exchange(*h, 0));
  }
  CAppState& app() { return env_.App(); }
  CAlarmWave& wave() { return app().C_AlarmWave; }
  // What the main window does once the clip is loaded: new audio events,
  // the buffer-done event copied into the block, the playback thread.
  void StartThread() {
    for (w32::HANDLE* h : {&app().h_AudioStopEvent, &app().h_AudioBufferDoneEvent}) {
      if (*h) w32::CloseHandle(*h);
      *h = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
    }
    wave().Block()->hBufferDoneEvent = app().h_AudioBufferDoneEvent;
    app().h_PlayAudioWavThread = w32::CreateThread(nullptr, 512, &PlayAudioWavThread, nullptr, 0,
                                                   &app().dw_PlayAudioWavThreadId);
    ASSERT_NE(app().h_PlayAudioWavThread, 0u);
  }
  archive_test::AppOnTempDrive env_;
};

TEST_F(AlarmWaveTest, LoadsTheConfiguredFileElseAlarmWavOfTheProgramFolder) {
  env_.Drive().Write("sounds/siren.wav", Riff(Fmt(8) + Chunk("data", Samples(10))));
  env_.Drive().Write("prog/alarm.wav", Riff(Fmt() + Chunk("data", Samples(20))));
  ASSERT_EQ(wave().LoadWaveFile(app().C_SettingINI.m_strTriggerWavPath), 1);
  EXPECT_EQ(wave().Block()->dwLength, 10u);
  EXPECT_EQ(wave().Block()->format.wBitsPerSample, 8);
  EXPECT_EQ(wave().m_strPath, "C:\\sounds\\siren.wav");
  for (const char* fallback : {"", "C:\\sounds\\missing.wav"}) {
    ASSERT_EQ(wave().LoadWaveFile(fallback), 1) << fallback;
    EXPECT_EQ(wave().Block()->dwLength, 20u);
  }
  // A configured file that is no WAV file is a failure, not a reason to fall back.
  env_.Drive().Write("sounds/siren.wav", Riff(Fmt()));
  EXPECT_EQ(wave().LoadWaveFile(app().C_SettingINI.m_strTriggerWavPath), 0);
  EXPECT_EQ(wave().Block(), nullptr);
  std::filesystem::remove(env_.Drive().Path("prog/alarm.wav"));
  EXPECT_EQ(wave().LoadWaveFile(""), 0);
  EXPECT_EQ(wave().m_hFile, 0u);
}

TEST_F(AlarmWaveTest, TheShippedAlarmWavIsATwoToneClip) {
  char module[w32::MAX_PATH] = {};
  w32::GetModuleFileName(0, module, sizeof module);
  CString folder = module;
  app().C_SettingINI.m_strProgramPath = folder.Left(folder.ReverseFind('\\') + 1);
  ASSERT_EQ(wave().LoadWaveFile(""), 1);
  const AlarmWaveBlock* b = wave().Block();
  EXPECT_EQ(b->format.wFormatTag, w32::WAVE_FORMAT_PCM);
  EXPECT_EQ(b->format.nChannels, 1);
  EXPECT_EQ(b->format.wBitsPerSample, 16);
  EXPECT_EQ(b->dwLength, b->format.nAvgBytesPerSec);  // one second
  // Two tones: the sign changes per quarter second differ between them.
  auto crossings = [&](w32::DWORD from) {
    int n = 0;
    for (w32::DWORD i = from + 2; i < from + b->dwLength / 4; i += 2) {
      const auto s0 = std::int16_t(b->pClip[i - 2] | b->pClip[i - 1] << 8);
      const auto s1 = std::int16_t(b->pClip[i] | b->pClip[i + 1] << 8);
      n += (s0 < 0) != (s1 < 0);
    }
    return n;
  };
  EXPECT_GT(crossings(0), crossings(b->dwLength / 4) + 50);
}

TEST_F(AlarmWaveTest, BuffersLoopTheClipWithoutGaps) {
  for (std::size_t length : {3000u, 16000u, 8001u}) {
    const std::string clip = Samples(length);
    env_.Drive().Write("prog/alarm.wav", Riff(Fmt() + Chunk("data", clip)));
    ASSERT_EQ(wave().LoadWaveFile(""), 1);
    AlarmWaveBlock* b = wave().Block();
    std::string played;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < AlarmWaveBlock::kBufferCount; ++i) {
        b->headers[i].dwFlags = w32::WHDR_DONE | w32::WHDR_PREPARED;
        CAlarmWave::FillWaveBuffer(b, i);
        EXPECT_EQ(b->headers[i].dwFlags, w32::WHDR_PREPARED);
        EXPECT_EQ(b->headers[i].dwBufferLength, 8000u);
        played.append(b->headers[i].lpData, 8000);
      }
    }
    for (std::size_t i = 0; i < played.size(); ++i)
      ASSERT_EQ(played[i], clip[i % length]) << length << " at " << i;
    EXPECT_EQ(b->dwPosition, (played.size() - 1) % length + 1) << length;  // behind the last byte
  }
}

TEST_F(AlarmWaveTest, PlaysInALoopUntilStoppedAndClosesTheDevice) {
  w32::testkit::AudioCapture sink;
  const std::string clip = Samples(6000);
  env_.Drive().Write("sounds/siren.wav", Riff(Fmt() + Chunk("LIST", "info") + Chunk("data", clip)));
  ASSERT_EQ(wave().LoadWaveFile(app().C_SettingINI.m_strTriggerWavPath), 1);
  StartThread();
  // Eight buffers of half a second are queued; the first plays at once.
  ASSERT_TRUE(sink.WaitForBytes(8000));
  EXPECT_EQ(sink.Format().nSamplesPerSec, 8000u);
  EXPECT_EQ(sink.Format().wBitsPerSample, 16);
  EXPECT_EQ(sink.OpenNow(), 1);
  // Five seconds: all eight played and came back; the sound thread refills
  // each and queues it behind. Time stands still until all eight are queued
  // again: they then play one after another from now on.
  w32::clock::Advance(5000);
  ASSERT_TRUE(sink.WaitForWrites(16));
  ASSERT_TRUE(sink.WaitForBytes(9 * 8000));
  // A second more: the ninth and tenth have played, the eleventh starts.
  w32::clock::Advance(1000);
  ASSERT_TRUE(sink.WaitForBytes(11 * 8000));
  const std::vector<w32::BYTE> played = sink.Bytes();
  for (std::size_t i = 0; i < played.size(); ++i)
    ASSERT_EQ(char(played[i]), clip[i % clip.size()]) << i;

  ASSERT_EQ(wave().StopPlayback(), 1);
  EXPECT_EQ(app().h_PlayAudioWavThread, 0u);
  EXPECT_EQ(sink.OpenNow(), 0);  // reset, unprepared and closed before the clip could go
  const AlarmWaveBlock* b = wave().Block();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->hWaveOut, 0u);
  for (const w32::WAVEHDR& h : b->headers)
    EXPECT_EQ(w32::ReadWaveHeaderFlags(h) & (w32::WHDR_PREPARED | w32::WHDR_INQUEUE), 0u);
  const std::size_t total = sink.Bytes().size();
  w32::clock::Advance(5000);
  EXPECT_EQ(sink.Bytes().size(), total);  // silence after the stop

  // The next alarm plays again on a new device.
  ASSERT_EQ(wave().LoadWaveFile(app().C_SettingINI.m_strTriggerWavPath), 1);
  StartThread();
  ASSERT_TRUE(sink.WaitForBytes(total + 8000));
  EXPECT_EQ(sink.OpenNow(), 1);
  // Loading a clip while one plays stops that playback first.
  ASSERT_EQ(wave().LoadWaveFile(app().C_SettingINI.m_strTriggerWavPath), 1);
  EXPECT_EQ(app().h_PlayAudioWavThread, 0u);
  EXPECT_EQ(sink.OpenNow(), 0);
  EXPECT_EQ(sink.Opens(), 2);
}

TEST_F(AlarmWaveTest, WithoutASoundDeviceTheThreadEndsAtOnce) {
  w32::testkit::AudioCapture sink;
  sink.FailOpens(w32::MMSYSERR_BADDEVICEID);
  env_.Drive().Write("prog/alarm.wav", Riff(Fmt() + Chunk("data", Samples(100))));
  ASSERT_EQ(wave().LoadWaveFile(""), 1);
  StartThread();
  ASSERT_EQ(w32::WaitForSingleObject(app().h_PlayAudioWavThread, w32::INFINITE),
            w32::WAIT_OBJECT_0);
  w32::DWORD code = 0;
  w32::GetExitCodeThread(app().h_PlayAudioWavThread, &code);
  EXPECT_EQ(code, 0xFFFFFFFFu);
  EXPECT_EQ(wave().Block()->hWaveOut, 0u);
  EXPECT_EQ(wave().StopPlayback(), 1);
  EXPECT_EQ(app().h_PlayAudioWavThread, 0u);
}

}  // namespace
