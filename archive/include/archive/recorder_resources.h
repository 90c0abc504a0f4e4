// Work buffer and kernel objects that each local recorder owns: a 160000-byte
// work buffer, two semaphores (free: initial 1, maximum 1; posted: initial 0,
// maximum 1) and a few auto-reset events, not signalled.
#pragma once

#include <cstddef>

#include "w32/base.h"

class CRecorderResources {
 public:
  static constexpr std::size_t kWorkBufferSize = 160000;
  static constexpr int kMaxEvents = 3;

  explicit CRecorderResources(int events) : m_nEvents(events) {}
  ~CRecorderResources();
  CRecorderResources(const CRecorderResources&) = delete;
  CRecorderResources& operator=(const CRecorderResources&) = delete;

  // The work buffer: 1 when it is there (an existing one is kept), 0 when it
  // cannot be allocated. FreeBuffer returns 1.
  int AllocateBuffer();
  int FreeBuffer();
  // The semaphores and events: 1 when all were created. FreeResource closes
  // whatever exists, clears the handles and returns 1.
  int CreateResource();
  int FreeResource();

  w32::BYTE* m_pWorkBuffer = nullptr;
  w32::HANDLE m_hFreeSemaphore = 0;
  w32::HANDLE m_hPostedSemaphore = 0;
  w32::HANDLE m_hEvents[kMaxEvents] = {};

 private:
  int m_nEvents;
};
