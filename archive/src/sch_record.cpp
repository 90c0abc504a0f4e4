#include "archive/sch_record.h"

CSchRecord::CSchRecord() = default;

CSchRecord::~CSchRecord() {
  m_Resources.FreeResource();
  m_Resources.FreeBuffer();
}

int CSchRecord::AllocateBuffer() { return m_Resources.AllocateBuffer(); }

int CSchRecord::FreeBuffer() {
  m_Resources.FreeBuffer();
  return 1;
}

int CSchRecord::CreateResource() { return m_Resources.CreateResource(2); }

int CSchRecord::FreeResource() {
  m_Resources.FreeResource();
  return 1;
}
