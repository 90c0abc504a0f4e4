#include "config/progress_request.h"

#include "w32/kernel.h"

ProgressRequest* g_pProgressBlock = nullptr;

void SendProgressRequest(w32::DWORD command, w32::DWORD value) {
  ProgressRequest* block = g_pProgressBlock;
  if (!block) return;
  w32::WaitForSingleObject(*block->phFree, w32::INFINITE);
  block->dwCommand = command;
  block->dwValue = value;
  w32::ReleaseSemaphore(*block->phRequest, 1, nullptr);
}
