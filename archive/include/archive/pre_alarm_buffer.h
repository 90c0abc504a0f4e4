// The pre-alarm pool: the last 20 compressed frames with a descriptor each,
// from which the alarm and manual recorders write their record files.
#pragma once

#include <cstddef>

#include "w32/base.h"

class CPreAlarmBuffer {
 public:
  static constexpr int kFrameCount = 20;
  static constexpr std::size_t kFrameBytes = 102400;
  static constexpr std::size_t kDescriptorBytes = 56;
  static constexpr std::size_t kControlBytes = 160;

  CPreAlarmBuffer();
  ~CPreAlarmBuffer();
  CPreAlarmBuffer(const CPreAlarmBuffer&) = delete;
  CPreAlarmBuffer& operator=(const CPreAlarmBuffer&) = delete;

  // Allocates each block that is not yet allocated; 1 when all three exist.
  int AllocateBuffer();
  // Frees the descriptor table, the frame-kind table and the frame area, in
  // that order, and clears their pointers. Returns 1.
  int FreeBuffer();

  w32::BYTE* m_pFrames = nullptr;       // kFrameCount x kFrameBytes
  w32::WORD m_wWriteIndex = 0;          // the slot the next frame goes to, 0..19
  w32::BYTE* m_pDescriptors = nullptr;  // kFrameCount x kDescriptorBytes
  w32::BYTE* m_pControl = nullptr;      // frame-kind table, kControlBytes
};
