#include "archive/recorder_resources.h"

#include <new>

#include "w32/kernel.h"

CRecorderResources::~CRecorderResources() {
  FreeResource();
  FreeBuffer();
}

int CRecorderResources::AllocateBuffer() {
  if (!m_pWorkBuffer) m_pWorkBuffer = new (std::nothrow) w32::BYTE[kWorkBufferSize]();
  return m_pWorkBuffer ? 1 : 0;
}

int CRecorderResources::FreeBuffer() {
  delete[] m_pWorkBuffer;
  m_pWorkBuffer = nullptr;
  return 1;
}

int CRecorderResources::CreateResource() {
  FreeResource();
  m_hFreeSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  m_hPostedSemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  bool ok = m_hFreeSemaphore != 0 && m_hPostedSemaphore != 0;
  for (int i = 0; i < m_nEvents && i < kMaxEvents; ++i) {
    m_hEvents[i] = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
    ok = ok && m_hEvents[i] != 0;
  }
  return ok ? 1 : 0;
}

int CRecorderResources::FreeResource() {
  for (w32::HANDLE* h :
       {&m_hFreeSemaphore, &m_hPostedSemaphore, &m_hEvents[0], &m_hEvents[1], &m_hEvents[2]}) {
    if (*h) {
      w32::CloseHandle(*h);
      *h = 0;
    }
  }
  return 1;
}
