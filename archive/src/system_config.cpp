#include "archive/system_config.h"

#include "w32/kernel.h"

SystemConfig g_SystemConfig;

SystemConfig::SystemConfig() { m_hSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr); }

SystemConfig::~SystemConfig() {
  delete[] m_lpAlarmDBItem_Struct;
  if (m_hSemaphore) w32::CloseHandle(m_hSemaphore);
}

int SystemConfig::AlarmDB_FreeBuffer() {
  w32::WaitForSingleObject(m_hSemaphore, w32::INFINITE);
  delete[] m_lpAlarmDBItem_Struct;
  m_lpAlarmDBItem_Struct = nullptr;
  m_dwAlarmDBItemCount = 0;
  w32::ReleaseSemaphore(m_hSemaphore, 1, nullptr);
  return 1;
}
