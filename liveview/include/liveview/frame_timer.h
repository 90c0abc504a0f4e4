// The frame timer of the live view: a periodic timer by which the display
// thread could pace frames. Init begins the finest timer period the platform
// offers (1 ms here) for the life of the process; Stop ends it. The enabled
// flag starts clear and nothing sets it, so Start never arms the timer and
// WaitTick answers -1: frames are shown as soon as they are decoded.
#pragma once

#include <atomic>

#include "w32/base.h"

class CFrameTimer {
 public:
  CFrameTimer();
  ~CFrameTimer();
  CFrameTimer(const CFrameTimer&) = delete;
  CFrameTimer& operator=(const CFrameTimer&) = delete;

  // Begins the timer period. Returns 1.
  int Init();
  // With the device's model code: the 626M family and the 652M clear the
  // enabled flag; with the flag set, starts a periodic timer of the period
  // that sets an auto-reset event. Returns 1.
  int Start(const char* model);
  // Ends the period, kills the timer and closes its event. Returns 1.
  int Stop();
  // -1 when disabled; otherwise 0 when a tick came within 200 ms, else 1.
  int WaitTick();
  // The timer's callback: sets the kept event.
  static void TimerProc();

  // The timer period in force, 0 when none was begun.
  w32::UINT PeriodMs() const { return m_fPeriodBegun ? m_wPeriod : 0; }

  w32::WORD m_wPeriod = 1;
  w32::HANDLE m_hTimer = 0;  // the timer thread; 0 = none
  w32::HANDLE m_hEvent = 0;
  w32::BOOL m_fEnabled = 0;

 private:
  bool m_fPeriodBegun = false;
};
