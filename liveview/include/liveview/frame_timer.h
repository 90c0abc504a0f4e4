// The frame timer of the live view. Init begins the smallest timer period the
// platform offers (at least 1 ms); Stop ends it again.
#pragma once

#include "w32/base.h"

class CFrameTimer {
 public:
  CFrameTimer();
  ~CFrameTimer();
  CFrameTimer(const CFrameTimer&) = delete;
  CFrameTimer& operator=(const CFrameTimer&) = delete;

  // Returns 1.
  int Init();
  void Stop();

  w32::UINT PeriodMs() const { return m_uPeriod; }

 private:
  // The timer period in force, 0 when none was begun.
  w32::UINT m_uPeriod = 0;
};
