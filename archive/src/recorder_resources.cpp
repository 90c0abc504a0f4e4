#include "archive/recorder_resources.h"

#include <new>

#include "w32/kernel.h"

CRecorderResources::~CRecorderResources() {
  FreeResource();
  FreeBuffer();
}

int CRecorderResources::AllocateBuffer() {
  if (!m_lpIndexTable) m_lpIndexTable = new (std::nothrow) w32::BYTE[kIndexTableSize]();
  return m_lpIndexTable ? 1 : 0;
}

int CRecorderResources::FreeBuffer() {
  delete[] m_lpIndexTable;
  m_lpIndexTable = nullptr;
  return 1;
}

int CRecorderResources::CreateResource() {
  FreeResource();
  m_hPoolFreeSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  m_hFrameReadySemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  bool ok = m_hPoolFreeSemaphore != 0 && m_hFrameReadySemaphore != 0;
  for (w32::HANDLE* h : {&m_hStartEvent, &m_hStopEvent, &m_hStoppedEvent}) {
    if (h == &m_hStartEvent && !m_fHasStartEvent) continue;
    *h = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
    ok = ok && *h != 0;
  }
  return ok ? 1 : 0;
}

int CRecorderResources::FreeResource() {
  for (w32::HANDLE* h : {&m_hPoolFreeSemaphore, &m_hFrameReadySemaphore, &m_hStartEvent,
                         &m_hStopEvent, &m_hStoppedEvent}) {
    if (*h) {
      w32::CloseHandle(*h);
      *h = 0;
    }
  }
  return 1;
}
