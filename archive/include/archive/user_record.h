// The manual recorder: writes a record file from the pre-alarm pool while the operator records.
#pragma once

#include "archive/recorder_resources.h"

class CUserRecord {
 public:
  CUserRecord();
  ~CUserRecord();
  CUserRecord(const CUserRecord&) = delete;
  CUserRecord& operator=(const CUserRecord&) = delete;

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
