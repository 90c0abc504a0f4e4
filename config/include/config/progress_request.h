// The settings sheet's progress request block: how long device operations
// on other threads drive the sheet's progress bar. The block is a mailbox of
// one slot: a client waits for the free semaphore without time limit, writes
// the command (and value) and releases the request semaphore by one; the
// sheet's progress worker acts on the command (1 show the bar, 2 set its
// range, 3 set its position, 4 hide it; 0 ends the worker, others nothing)
// and releases the free semaphore.
//
// g_pProgressBlock names the block of the open sheet. The sheet publishes
// it when its window is made and withdraws it, under the block lock, before
// it stops its worker; SendProgressRequest posts under that lock and does
// nothing while no block is published.
#pragma once

#include <mutex>

#include "w32/base.h"

struct ProgressRequest {
  w32::HANDLE* phRequest;  // the request semaphore (a posted command)
  w32::HANDLE* phFree;     // the free semaphore (an empty slot)
  w32::DWORD dwCommand;
  w32::DWORD dwValue;
};

extern ProgressRequest* g_pProgressBlock;

enum ProgressCommand : w32::DWORD {
  kProgressStop = 0,
  kProgressShow = 1,
  kProgressSetRange = 2,
  kProgressSetPosition = 3,
  kProgressHide = 4,
};

// One request through the block's protocol; nothing without a block.
void SendProgressRequest(w32::DWORD command, w32::DWORD value = 0);

// The lock over g_pProgressBlock, and the sheet's publishing and withdrawal
// of its block (withdrawal waits for a post in progress to finish and
// leaves a pointer to another block alone).
std::mutex& ProgressBlockLock();
void PublishProgressBlock(ProgressRequest* block);
void WithdrawProgressBlock(ProgressRequest* block);
