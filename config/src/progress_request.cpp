#include "config/progress_request.h"

#include "w32/kernel.h"

ProgressRequest* g_pProgressBlock = nullptr;

std::mutex& ProgressBlockLock() {
  static std::mutex lock;
  return lock;
}

void SendProgressRequest(w32::DWORD command, w32::DWORD value) {
  // The lock is held across the wait for the slot: the worker frees it
  // without this lock, and the sheet withdraws its block only between posts.
  std::lock_guard<std::mutex> guard(ProgressBlockLock());
  ProgressRequest* block = g_pProgressBlock;
  if (!block) return;
  w32::WaitForSingleObject(*block->phFree, w32::INFINITE);
  block->dwCommand = command;
  block->dwValue = value;
  w32::ReleaseSemaphore(*block->phRequest, 1, nullptr);
}

void PublishProgressBlock(ProgressRequest* block) {
  std::lock_guard<std::mutex> guard(ProgressBlockLock());
  g_pProgressBlock = block;
}

void WithdrawProgressBlock(ProgressRequest* block) {
  std::lock_guard<std::mutex> guard(ProgressBlockLock());
  if (g_pProgressBlock == block) g_pProgressBlock = nullptr;
}
