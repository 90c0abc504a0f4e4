// Index table and kernel objects that each local recorder owns: a 160000-byte
// index table, two semaphores of the pre-alarm pool handshake (pool free:
// initial 1, maximum 1; frame ready: initial 0, maximum 1) and its start,
// stop and stopped events (auto-reset, not signalled). The schedule recorder
// has no start event.
#pragma once

#include <cstddef>

#include "w32/base.h"

class CRecorderResources {
 public:
  static constexpr std::size_t kIndexTableSize = 160000;

  explicit CRecorderResources(bool hasStartEvent) : m_fHasStartEvent(hasStartEvent) {}
  ~CRecorderResources();
  CRecorderResources(const CRecorderResources&) = delete;
  CRecorderResources& operator=(const CRecorderResources&) = delete;

  // The index table: 1 when it is there (an existing one is kept), 0 when it
  // cannot be allocated. FreeBuffer returns 1.
  int AllocateBuffer();
  int FreeBuffer();
  // The semaphores and events: 1 when all were created. FreeResource closes
  // whatever exists, clears the handles and returns 1.
  int CreateResource();
  int FreeResource();

  w32::BYTE* m_lpIndexTable = nullptr;
  w32::HANDLE m_hPoolFreeSemaphore = 0;    // 1: this recorder does not hold the pool
  w32::HANDLE m_hFrameReadySemaphore = 0;  // 1: a new frame waits in the pool
  w32::HANDLE m_hStartEvent = 0;           // 0 for the schedule recorder
  w32::HANDLE m_hStopEvent = 0;
  w32::HANDLE m_hStoppedEvent = 0;

 private:
  bool m_fHasStartEvent;
};
