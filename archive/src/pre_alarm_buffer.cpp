#include "archive/pre_alarm_buffer.h"

#include <cstring>
#include <new>

#include "core/app_state.h"
#include "w32/clock.h"
#include "w32/kernel.h"

namespace {
template <typename T>
void Allocate(T*& p, std::size_t count) {
  if (!p) p = new (std::nothrow) T[count];
}
template <typename T>
void Free(T*& p) {
  delete[] p;
  p = nullptr;
}

bool IsRecording(const PoolReader& r) {
  return r.pfRecording && w32::InterlockedCompareExchange(r.pfRecording, 0, 0) != 0;
}
bool IsActive(const PoolReader& r) {
  return !r.pfThreadActive || w32::InterlockedCompareExchange(r.pfThreadActive, 0, 0) != 0;
}
void Release(w32::HANDLE* h) {
  if (h && *h) w32::ReleaseSemaphore(*h, 1, nullptr);
}
}  // namespace

CPreAlarmBuffer::CPreAlarmBuffer() = default;

CPreAlarmBuffer::~CPreAlarmBuffer() { FreeBuffer(); }

int CPreAlarmBuffer::AllocateBuffer() {
  Allocate(m_pFrames, kFrameCount * kFrameBytes);
  Allocate(m_pDescriptors, kFrameCount);
  // Nothing classifies the pooled frames, so the kind table is cleared: the
  // schedule recorder reads it.
  if (!m_pControl) m_pControl = new (std::nothrow) w32::BYTE[kControlBytes]();
  return (m_pFrames && m_pDescriptors && m_pControl) ? 1 : 0;
}

int CPreAlarmBuffer::FreeBuffer() {
  Free(m_pDescriptors);
  Free(m_pControl);
  Free(m_pFrames);
  return 1;
}

int CPreAlarmBuffer::PutFrame(const w32::BYTE* data, w32::DWORD length, w32::DWORD timeStamp,
                              w32::DWORD frameFlags, const PoolFrameFacts& facts) {
  if (!m_pFrames || !m_pDescriptors || length > kMaxFrameBytes || (length && !data)) return 0;

  // Every recorder that is recording must have finished with the previous
  // frame; always in this order, so two writers could never deadlock. A
  // recorder without a running thread (a manual recording suspended until
  // the next login resumes it) is not waited for: its semaphore is taken
  // only when free, and it gets no frame.
  bool held[kReaderCount] = {};
  bool active[kReaderCount] = {};
  for (int k = 0; k < kReaderCount; ++k) {
    const PoolReader& r = m_Readers[k];
    if (!r.phPoolFree || !*r.phPoolFree) continue;
    active[k] = IsActive(r);
    held[k] = w32::WaitForSingleObject(*r.phPoolFree, active[k] ? w32::INFINITE : 0) ==
              w32::WAIT_OBJECT_0;
  }

  const int i = m_wWriteIndex;
  PreAlarmFrameDescriptor& d = m_pDescriptors[i];
  d = PreAlarmFrameDescriptor{};
  if (length) std::memcpy(Slot(i), data, length);
  d.dwLength = length;
  d.dwMarker = kPreAlarmMarker;
  d.wWidth = facts.wWidth;
  d.wHeight = facts.wHeight;
  d.dwTimeStamp = timeStamp;
  d.bChannel = facts.bChannel;
  d.dwFrameFlags = frameFlags;
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  w32::SYSTEMTIME& t = d.stPooled;
  t = now;  // to the second: no day of week, no milliseconds
  t.wDayOfWeek = 0;
  t.wMilliseconds = 0;

  if (w32::WORD* pooled = m_Readers[kAlarmReader].pwPooledFrames;
      pooled && *pooled < kPooledFramesHeld)
    ++*pooled;
  m_wWriteIndex = static_cast<w32::WORD>(i < kFrameCount - 1 ? i + 1 : 0);

  for (int k = 0; k < kReaderCount; ++k) {
    const PoolReader& r = m_Readers[k];
    if (!held[k]) continue;
    if (!active[k] || !IsRecording(r)) {
      Release(r.phPoolFree);
      continue;
    }
    if (r.pbInfoPending && *r.pbInfoPending == 0xFF) {
      if (r.pfnStampStart) r.pfnStampStart(r.pStampContext, t);
      *r.pbInfoPending = 0;
    }
    Release(r.phFrameReady);
  }
  return 1;
}

int PutFrameToPreAlarmPool(const w32::BYTE* data, w32::DWORD length, w32::DWORD timeStamp,
                           w32::DWORD /*unused1*/, w32::DWORD /*unused2*/, w32::DWORD /*unused3*/,
                           w32::DWORD frameFlags) {
  CAppState* app = g_lpApp;
  if (!app) return 0;
  PoolFrameFacts facts;
  facts.bChannel = app->C_SettingINI.m_bSelectedChannel;
  facts.wWidth = app->w_FrameWidth;
  facts.wHeight = app->w_FrameHeight;
  return app->C_PreAlarmBuffer.PutFrame(data, length, timeStamp, frameFlags, facts);
}
