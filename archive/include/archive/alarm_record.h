// The alarm recorder: writes a record file from the pre-alarm pool while the device reports an
// alarm.
#pragma once

#include <cstddef>

#include "archive/recorder_resources.h"

class CAlarmRecord : public CRecorderResources {
 public:
  static constexpr std::size_t kFrameBufferSize = 102400;

  // Allocates the frame buffer; the next pooled frame stamps the alarm-list entry.
  CAlarmRecord();
  // Releases the frame buffer and closes a record file that is still open.
  ~CAlarmRecord();

  // 0xFF: the next pooled frame stamps the start time of the alarm-list entry.
  w32::BYTE m_bInfoPending = 0xFF;
  w32::BYTE* m_lpFrameBuffer = nullptr;  // kFrameBufferSize
  w32::HANDLE m_hRecordFile = 0;         // 0 when no file is open
};
