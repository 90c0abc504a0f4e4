#include "archive/alarm_record.h"

CAlarmRecord::CAlarmRecord() = default;

CAlarmRecord::~CAlarmRecord() {
  m_Resources.FreeResource();
  m_Resources.FreeBuffer();
}

int CAlarmRecord::AllocateBuffer() { return m_Resources.AllocateBuffer(); }

int CAlarmRecord::FreeBuffer() {
  m_Resources.FreeBuffer();
  return 1;
}

int CAlarmRecord::CreateResource() { return m_Resources.CreateResource(3); }

int CAlarmRecord::FreeResource() {
  m_Resources.FreeResource();
  return 1;
}
