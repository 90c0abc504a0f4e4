#include "archive/recorder_resources.h"

#include <new>

#include "w32/kernel.h"

int RecorderResources::AllocateBuffer() {
  if (!pWorkBuffer) pWorkBuffer = new (std::nothrow) w32::BYTE[kWorkBufferSize]();
  return pWorkBuffer ? 1 : 0;
}

void RecorderResources::FreeBuffer() {
  delete[] pWorkBuffer;
  pWorkBuffer = nullptr;
}

int RecorderResources::CreateResource(int events) {
  FreeResource();
  hFreeSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  hPostedSemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  bool ok = hFreeSemaphore != 0 && hPostedSemaphore != 0;
  for (int i = 0; i < events && i < kMaxEvents; ++i) {
    hEvents[i] = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
    ok = ok && hEvents[i] != 0;
  }
  return ok ? 1 : 0;
}

void RecorderResources::FreeResource() {
  for (w32::HANDLE* h : {&hFreeSemaphore, &hPostedSemaphore, &hEvents[0], &hEvents[1], &hEvents[2]}) {
    if (*h) {
      w32::CloseHandle(*h);
      *h = 0;
    }
  }
}
