#include "liveview/frame_timer.h"

#include <cstring>

#include "w32/kernel.h"

namespace {
// The event the timer callback sets (one timer per process).
std::atomic<w32::HANDLE> g_hTimerEvent{0};

w32::DWORD TimerThread(w32::LPVOID param) {
  const w32::DWORD period = static_cast<w32::DWORD>(reinterpret_cast<std::uintptr_t>(param));
  w32::Sleep(1);  // the first tick after the 1 ms delay
  for (;;) {
    CFrameTimer::TimerProc();
    w32::Sleep(period);
  }
}
}  // namespace

CFrameTimer::CFrameTimer() = default;

CFrameTimer::~CFrameTimer() { Stop(); }

int CFrameTimer::Init() {
  // The layer's waits are measured on the process clock to the millisecond,
  // so the finest period on offer is 1 ms, and so is the coarsest.
  const w32::WORD minimum = 1, maximum = 1;
  m_wPeriod = minimum < 1 ? 1 : minimum;
  if (m_wPeriod > maximum) m_wPeriod = maximum;
  m_fPeriodBegun = true;
  return 1;
}

int CFrameTimer::Start(const char* model) {
  static const char* const kUnpaced[] = {"626M", "618M", "614M", "652M"};
  for (const char* m : kUnpaced)
    if (model && std::strcmp(model, m) == 0) m_fEnabled = 0;
  if (!m_fEnabled) return 1;
  m_hEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  g_hTimerEvent = m_hEvent;
  w32::DWORD id = 0;
  m_hTimer = w32::CreateThread(nullptr, 0, TimerThread,
                               reinterpret_cast<w32::LPVOID>(std::uintptr_t{m_wPeriod}), 0, &id);
  return 1;
}

void CFrameTimer::TimerProc() {
  if (w32::HANDLE h = g_hTimerEvent.load()) w32::SetEvent(h);
}

int CFrameTimer::WaitTick() {
  if (!m_fEnabled) return -1;
  return w32::WaitForSingleObject(m_hEvent, 200) == w32::WAIT_OBJECT_0 ? 0 : 1;
}

int CFrameTimer::Stop() {
  m_fPeriodBegun = false;
  if (m_hTimer) {
    w32::TerminateThread(m_hTimer, 31);
    w32::CloseHandle(m_hTimer);
    m_hTimer = 0;
  }
  if (m_hEvent) {
    g_hTimerEvent = 0;
    w32::CloseHandle(m_hEvent);
    m_hEvent = 0;
  }
  return 1;
}
