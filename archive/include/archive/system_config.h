// The local alarm list ("AlarmData.dat"): one process-wide object, built
// before the application starts and guarded by its own semaphore.
#pragma once

#include "w32/base.h"

class SystemConfig {
 public:
  SystemConfig();
  ~SystemConfig();
  SystemConfig(const SystemConfig&) = delete;
  SystemConfig& operator=(const SystemConfig&) = delete;

  // Under the semaphore: releases the list page's copy of the records. Returns 1.
  int AlarmDB_FreeBuffer();

  w32::HANDLE m_hSemaphore = 0;
  w32::BYTE* m_lpAlarmDBItem_Struct = nullptr;
  w32::DWORD m_dwAlarmDBItemCount = 0;
};

extern SystemConfig g_SystemConfig;
