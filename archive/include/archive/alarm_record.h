// The alarm recorder: writes a record file from the pre-alarm pool while the device reports an alarm.
#pragma once

#include "archive/recorder_resources.h"

class CAlarmRecord {
 public:
  CAlarmRecord();
  ~CAlarmRecord();
  CAlarmRecord(const CAlarmRecord&) = delete;
  CAlarmRecord& operator=(const CAlarmRecord&) = delete;

  // The 160000-byte work buffer: 1 allocated, 0 failed. FreeBuffer returns 1.
  int AllocateBuffer();
  int FreeBuffer();
  // The recorder's semaphores and events: 1 when all were created. FreeResource returns 1.
  int CreateResource();
  int FreeResource();

  const RecorderResources& Resources() const { return m_Resources; }

 private:
  RecorderResources m_Resources;
};
