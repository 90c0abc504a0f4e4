#include "archive/pre_alarm_buffer.h"

#include <new>

namespace {
void Allocate(w32::BYTE*& p, std::size_t n) {
  if (!p) p = new (std::nothrow) w32::BYTE[n]();
}
void Free(w32::BYTE*& p) {
  delete[] p;
  p = nullptr;
}
}  // namespace

CPreAlarmBuffer::CPreAlarmBuffer() = default;

CPreAlarmBuffer::~CPreAlarmBuffer() { FreeBuffer(); }

int CPreAlarmBuffer::AllocateBuffer() {
  Allocate(m_pFrames, kFrameCount * kFrameBytes);
  Allocate(m_pDescriptors, kFrameCount * kDescriptorBytes);
  Allocate(m_pControl, kControlBytes);
  return (m_pFrames && m_pDescriptors && m_pControl) ? 1 : 0;
}

int CPreAlarmBuffer::FreeBuffer() {
  Free(m_pDescriptors);
  Free(m_pControl);
  Free(m_pFrames);
  return 1;
}
