// The settings sheet's progress request block: how worker threads drive the
// sheet's progress bar. A client waits for the block's free semaphore
// without time limit, writes the command (and value) and releases the
// request semaphore by one; the sheet's progress worker then acts on the
// command (1 show the bar, 2 set its range to 0..value, 3 set its position,
// 4 hide it; others nothing) and releases the free semaphore.
//
// The sheet points g_pProgressBlock at its block when it opens; until a
// sheet has opened there is no bar and requests are dropped.
#pragma once

#include "w32/base.h"

struct ProgressRequest {
  w32::HANDLE* phRequest;  // the request semaphore
  w32::HANDLE* phFree;     // the free semaphore
  w32::DWORD dwCommand;
  w32::DWORD dwValue;
};

extern ProgressRequest* g_pProgressBlock;

enum ProgressCommand : w32::DWORD {
  kProgressShow = 1,
  kProgressSetRange = 2,
  kProgressSetPosition = 3,
  kProgressHide = 4,
};

// One request through the block's protocol.
void SendProgressRequest(w32::DWORD command, w32::DWORD value = 0);
