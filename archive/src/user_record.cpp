#include "archive/user_record.h"

CUserRecord::CUserRecord() = default;

CUserRecord::~CUserRecord() {
  m_Resources.FreeResource();
  m_Resources.FreeBuffer();
}

int CUserRecord::AllocateBuffer() { return m_Resources.AllocateBuffer(); }

int CUserRecord::FreeBuffer() {
  m_Resources.FreeBuffer();
  return 1;
}

int CUserRecord::CreateResource() { return m_Resources.CreateResource(3); }

int CUserRecord::FreeResource() {
  m_Resources.FreeResource();
  return 1;
}
