#include "archive/pre_alarm_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive_test_util.h"
#include "w32/kernel.h"

namespace {

w32::LONG Count(w32::HANDLE sem) {
  if (w32::WaitForSingleObject(sem, 0) != w32::WAIT_OBJECT_0) return 0;
  w32::LONG previous = 0;
  w32::ReleaseSemaphore(sem, 1, &previous);
  return previous + 1;
}

// One recorder's handshake members, as the recorders hold them.
struct FakeRecorder {
  FakeRecorder() {
    poolFree = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
    frameReady = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  }
  ~FakeRecorder() {
    w32::CloseHandle(poolFree);
    w32::CloseHandle(frameReady);
  }
  PoolReader Reader(bool withInfo) {
    PoolReader r;
    r.phPoolFree = &poolFree;
    r.phFrameReady = &frameReady;
    r.pfRecording = &recording;
    if (withInfo) {
      r.pbInfoPending = &infoPending;
      r.pfnStampStart = [](void* self, const w32::SYSTEMTIME& t) {
        static_cast<FakeRecorder*>(self)->stamped = t;
      };
      r.pStampContext = this;
    }
    return r;
  }
  w32::HANDLE poolFree, frameReady;
  volatile w32::LONG recording = 0;
  w32::BYTE infoPending = 0xFF;
  w32::WORD pooledFrames = 0;
  w32::SYSTEMTIME stamped = {};
};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pool_.AllocateBuffer(), 1); }
  // Frame n: n + 1 bytes of value n.
  int Put(int n, w32::DWORD flags = 0) {
    std::vector<w32::BYTE> frame(std::size_t(n) + 1, w32::BYTE(n));
    return pool_.PutFrame(frame.data(), w32::DWORD(frame.size()), 1000u + n, flags, facts_);
  }
  archive_test::AppOnTempDrive env_;
  CPreAlarmBuffer pool_;
  PoolFrameFacts facts_{2, 640, 480};
};

TEST_F(PoolTest, SlotsRotateAndDescriptorsDescribeTheFrame) {
  FakeRecorder alarm;
  PoolReader reader = alarm.Reader(true);
  reader.pwPooledFrames = &alarm.pooledFrames;
  pool_.AttachReader(CPreAlarmBuffer::kAlarmReader, reader);
  for (int n = 0; n < 20; ++n) {
    ASSERT_EQ(Put(n), 1);
    EXPECT_EQ(pool_.NewestIndex(), n);
  }
  EXPECT_EQ(pool_.m_wWriteIndex, 0);
  EXPECT_EQ(alarm.pooledFrames, 20);
  ASSERT_EQ(Put(20, kFrameFlagNoImage), 1);  // the 21st frame takes slot 0
  EXPECT_EQ(pool_.m_wWriteIndex, 1);
  EXPECT_EQ(alarm.pooledFrames, 21);
  for (int n = 21; n < 30; ++n) Put(n);
  EXPECT_EQ(alarm.pooledFrames, 21);  // held there

  for (int slot = 0; slot < 20; ++slot) {
    const int n = slot < 10 ? slot + 20 : slot;  // slots 0..9 rewritten by frames 20..29
    const PreAlarmFrameDescriptor& d = pool_.m_pDescriptors[slot];
    SCOPED_TRACE(slot);
    EXPECT_EQ(d.dwLength, w32::DWORD(n + 1));
    EXPECT_EQ(pool_.Slot(slot)[n], w32::BYTE(n));
    EXPECT_EQ(d.dwTimeStamp, 1000u + n);
    EXPECT_EQ(d.dwFrameFlags, n == 20 ? 1u : 0u);
  }
  const PreAlarmFrameDescriptor& d = pool_.m_pDescriptors[0];
  const auto* raw = reinterpret_cast<const w32::BYTE*>(&d);
  EXPECT_EQ(archive_test::U32(std::string(raw, raw + 56), 12), 0x01234567u);
  EXPECT_EQ(raw[18], 2);  // channel
  EXPECT_EQ(archive_test::U16(std::string(raw, raw + 56), 52), 640u);
  EXPECT_EQ(archive_test::U16(std::string(raw, raw + 56), 54), 480u);
  EXPECT_EQ(d.dwFrameNumber, 0u);
  EXPECT_EQ(d.bByte17, 0);
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  EXPECT_EQ(d.stPooled.wYear, now.wYear);
  EXPECT_EQ(d.stPooled.wDay, now.wDay);
  EXPECT_EQ(d.stPooled.wSecond, now.wSecond);
  EXPECT_EQ(d.stPooled.wDayOfWeek, 0);
  EXPECT_EQ(d.stPooled.wMilliseconds, 0);
}

TEST_F(PoolTest, HandshakeHandsFramesToRecordingRecordersOnly) {
  FakeRecorder alarm, user, sch;
  pool_.AttachReader(CPreAlarmBuffer::kAlarmReader, alarm.Reader(true));
  pool_.AttachReader(CPreAlarmBuffer::kUserReader, user.Reader(false));
  pool_.AttachReader(CPreAlarmBuffer::kSchReader, sch.Reader(true));
  // Nobody records: each semaphore is taken and given back in the call.
  ASSERT_EQ(Put(0), 1);
  for (FakeRecorder* r : {&alarm, &user, &sch}) {
    EXPECT_EQ(Count(r->poolFree), 1);
    EXPECT_EQ(Count(r->frameReady), 0);
  }
  EXPECT_EQ(alarm.infoPending, 0xFF);

  alarm.recording = 1;
  w32::clock::Advance(61000);
  ASSERT_EQ(Put(1), 1);
  // The alarm recorder now holds the pool and has a frame; its pending
  // start time was stamped with the pooling time.
  EXPECT_EQ(Count(alarm.poolFree), 0);
  EXPECT_EQ(Count(alarm.frameReady), 1);
  EXPECT_EQ(alarm.infoPending, 0);
  EXPECT_EQ(std::memcmp(&alarm.stamped, &pool_.m_pDescriptors[1].stPooled, 16), 0);
  EXPECT_EQ(Count(user.poolFree), 1);
  EXPECT_EQ(sch.infoPending, 0xFF);
}

TEST_F(PoolTest, RecorderThreadSeesEveryFrameInOrder) {
  FakeRecorder alarm, user;
  pool_.AttachReader(CPreAlarmBuffer::kAlarmReader, alarm.Reader(true));
  pool_.AttachReader(CPreAlarmBuffer::kUserReader, user.Reader(false));
  user.recording = 1;
  struct Shared {
    CPreAlarmBuffer* pool;
    FakeRecorder* user;
    std::vector<w32::DWORD> seen;
  } shared{&pool_, &user, {}};
  constexpr int kFrames = 60;
  w32::HANDLE thread = w32::CreateThread(
      nullptr, 0,
      [](void* p) -> w32::DWORD {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < kFrames; ++i) {
          w32::WaitForSingleObject(s->user->frameReady, w32::INFINITE);
          s->seen.push_back(s->pool->m_pDescriptors[s->pool->NewestIndex()].dwTimeStamp);
          w32::ReleaseSemaphore(s->user->poolFree, 1, nullptr);
        }
        return 0;
      },
      &shared, 0, nullptr);
  ASSERT_NE(thread, 0u);
  for (int n = 0; n < kFrames; ++n) ASSERT_EQ(Put(n % 200), 1);
  ASSERT_EQ(w32::WaitForSingleObject(thread, w32::INFINITE), w32::WAIT_OBJECT_0);
  w32::CloseHandle(thread);
  ASSERT_EQ(shared.seen.size(), std::size_t(kFrames));
  for (int n = 0; n < kFrames; ++n) EXPECT_EQ(shared.seen[n], 1000u + n);
}

TEST_F(PoolTest, DecodeEntryUsesSharedStateAndRefusesOversizedFrames) {
  CAppState& app = env_.App();
  ASSERT_EQ(app.C_PreAlarmBuffer.AllocateBuffer(), 1);
  app.C_SettingINI.m_bSelectedChannel = 7;
  app.w_FrameWidth = 352;
  app.w_FrameHeight = 288;
  const w32::WORD start = app.C_PreAlarmBuffer.m_wWriteIndex;
  std::vector<w32::BYTE> frame(CPreAlarmBuffer::kMaxFrameBytes + 1, 0x11);
  EXPECT_EQ(PutFrameToPreAlarmPool(frame.data(), w32::DWORD(frame.size()), 5, 3, 0, 0, 0), 0);
  EXPECT_EQ(app.C_PreAlarmBuffer.m_wWriteIndex, start);
  EXPECT_EQ(PutFrameToPreAlarmPool(frame.data(), w32::DWORD(frame.size() - 1), 5, 3, 0, 0, 0), 1);
  const PreAlarmFrameDescriptor& d = app.C_PreAlarmBuffer.m_pDescriptors[start];
  EXPECT_EQ(d.bChannel, 7);
  EXPECT_EQ(d.wWidth, 352);
  EXPECT_EQ(d.wHeight, 288);
  EXPECT_EQ(d.dwLength, CPreAlarmBuffer::kMaxFrameBytes);
}

TEST(PoolBuffersTest, FreeClearsAndAllocateIsIdempotent) {
  CPreAlarmBuffer pool;
  EXPECT_EQ(pool.m_pFrames, nullptr);
  ASSERT_EQ(pool.AllocateBuffer(), 1);
  w32::BYTE* frames = pool.m_pFrames;
  ASSERT_EQ(pool.AllocateBuffer(), 1);
  EXPECT_EQ(pool.m_pFrames, frames);
  EXPECT_EQ(pool.FreeBuffer(), 1);
  EXPECT_EQ(pool.m_pFrames, nullptr);
  EXPECT_EQ(pool.m_pDescriptors, nullptr);
  EXPECT_EQ(pool.m_pControl, nullptr);
}

}  // namespace
