// Work buffer and kernel objects that each local recorder owns: a 160000-byte
// work buffer, two semaphores (free: initial 1, maximum 1; posted: initial 0,
// maximum 1) and a few auto-reset events.
#pragma once

#include <cstddef>

#include "w32/base.h"

struct RecorderResources {
  static constexpr std::size_t kWorkBufferSize = 160000;
  static constexpr int kMaxEvents = 3;

  w32::BYTE* pWorkBuffer = nullptr;
  w32::HANDLE hFreeSemaphore = 0;
  w32::HANDLE hPostedSemaphore = 0;
  w32::HANDLE hEvents[kMaxEvents] = {};

  // 1 when the buffer is there (an existing one is kept), 0 when it cannot be allocated.
  int AllocateBuffer();
  void FreeBuffer();
  // Creates the two semaphores and `events` events; 1 when all were created.
  int CreateResource(int events);
  // Closes whatever exists and clears the handles.
  void FreeResource();
};
