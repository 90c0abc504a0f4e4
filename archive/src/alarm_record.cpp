#include "archive/alarm_record.h"

#include <new>

#include "w32/kernel.h"

CAlarmRecord::CAlarmRecord()
    : CRecorderResources(true), m_lpFrameBuffer(new (std::nothrow) w32::BYTE[kFrameBufferSize]) {}

CAlarmRecord::~CAlarmRecord() {
  delete[] m_lpFrameBuffer;
  if (m_hRecordFile) w32::CloseHandle(m_hRecordFile);
}
