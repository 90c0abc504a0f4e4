#include "liveview/frame_timer.h"

CFrameTimer::CFrameTimer() = default;

CFrameTimer::~CFrameTimer() { Stop(); }

int CFrameTimer::Init() {
  // The layer's waits are measured on the process clock to the millisecond,
  // so the finest period on offer is 1 ms.
  m_uPeriod = 1;
  return 1;
}

void CFrameTimer::Stop() { m_uPeriod = 0; }
