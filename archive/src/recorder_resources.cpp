#include "archive/recorder_resources.h"

#include <new>
#include <utility>

#include "core/app_state.h"

CRecorderResources::CRecorderResources(bool hasStartEvent) : m_fHasStartEvent(hasStartEvent) {
  w32::InitializeCriticalSection(&m_csThread);
}

CRecorderResources::~CRecorderResources() {
  DetachFromPool();
  if (m_hThread) w32::CloseHandle(m_hThread);
  FreeResource();
  FreeBuffer();
  w32::DeleteCriticalSection(&m_csThread);
}

int CRecorderResources::AllocateBuffer() {
  if (!m_lpIndexTable) m_lpIndexTable = new (std::nothrow) w32::BYTE[kIndexTableSize]();
  return m_lpIndexTable ? 1 : 0;
}

int CRecorderResources::FreeBuffer() {
  delete[] m_lpIndexTable;
  m_lpIndexTable = nullptr;
  return 1;
}

int CRecorderResources::CreateResource() {
  FreeResource();
  m_hPoolFreeSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  m_hFrameReadySemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  bool ok = m_hPoolFreeSemaphore != 0 && m_hFrameReadySemaphore != 0;
  for (w32::HANDLE* h : {&m_hStartEvent, &m_hStopEvent, &m_hStoppedEvent}) {
    if (h == &m_hStartEvent && !m_fHasStartEvent) continue;
    const w32::BOOL manualReset = h == &m_hStoppedEvent ? w32::TRUE : w32::FALSE;
    *h = w32::CreateEvent(nullptr, manualReset, w32::FALSE, nullptr);
    ok = ok && *h != 0;
  }
  return ok ? 1 : 0;
}

int CRecorderResources::FreeResource() {
  for (w32::HANDLE* h : {&m_hPoolFreeSemaphore, &m_hFrameReadySemaphore, &m_hStartEvent,
                         &m_hStopEvent, &m_hStoppedEvent}) {
    if (*h) {
      w32::CloseHandle(*h);
      *h = 0;
    }
  }
  return 1;
}

static_assert(CRecorderResources::kIndexTableSize == CRecordFile::kIndexTableSize);

void CRecorderResources::LendIndexTable(CRecordFile& writer) {
  if (!writer.m_lpIndexTable) writer.m_lpIndexTable = std::exchange(m_lpIndexTable, nullptr);
}

bool CRecorderResources::ThreadRunning() const {
  return m_hThread && w32::WaitForSingleObject(m_hThread, 0) == w32::WAIT_TIMEOUT;
}

void CRecorderResources::AttachToPool(CPreAlarmBuffer::Reader which, PoolReader reader) {
  if (m_pPool || !g_lpApp) return;
  reader.phPoolFree = &m_hPoolFreeSemaphore;
  reader.phFrameReady = &m_hFrameReadySemaphore;
  reader.pfRecording = &m_fRecording;
  reader.pfThreadActive = &m_fThreadActive;
  m_pPool = &g_lpApp->C_PreAlarmBuffer;
  m_eReader = which;
  m_pPool->AttachReader(which, reader);
}

void CRecorderResources::DetachFromPool() {
  if (!m_pPool) return;
  m_pPool->AttachReader(m_eReader, PoolReader{});
  m_pPool = nullptr;
}

int CRecorderResources::StartThread(w32::LPTHREAD_START_ROUTINE routine, std::size_t stackSize) {
  if (m_hThread) EndThread();
  LockThreadState();
  w32::InterlockedExchange(&m_fThreadActive, 1);
  m_hThread = w32::CreateThread(nullptr, stackSize, routine, this, 0, &m_dwThreadId);
  if (!m_hThread) w32::InterlockedExchange(&m_fThreadActive, 0);
  UnlockThreadState();
  return m_hThread ? 1 : 0;
}

bool CRecorderResources::EndThread() {
  if (!m_hThread) return true;
  if (w32::WaitForSingleObject(m_hThread, kThreadEndWaitMs) != w32::WAIT_OBJECT_0)
    w32::TerminateThread(m_hThread, kTerminatedExitCode);
  const bool ended = w32::WaitForSingleObject(m_hThread, 0) == w32::WAIT_OBJECT_0;
  if (ended) w32::InterlockedExchange(&m_fThreadActive, 0);
  w32::CloseHandle(m_hThread);
  m_hThread = 0;
  m_dwThreadId = 0;
  return ended;
}

int CRecorderResources::SignalStop(w32::HANDLE file) {
  if (!file || !m_hStopEvent) return 1;
  w32::SetEvent(m_hStopEvent);
  if (m_hStoppedEvent) w32::WaitForSingleObject(m_hStoppedEvent, kStopWaitMs);
  return 1;
}

void CRecorderResources::AskToFinish(const w32::HANDLE& file) {
  if (LoadHandle(file) && m_hStopEvent) w32::SetEvent(m_hStopEvent);
}

bool CRecorderResources::FinishedForEnd(const w32::HANDLE& file, std::uint64_t deadlineMs,
                                        const std::function<void()>& finishHere) {
  // The stopped event is set when the thread has finished the file, and when
  // the thread leaves its body, and stays set whoever else waits for it.
  auto inBody = [this] { return w32::InterlockedCompareExchange(&m_fInBody, 0, 0) != 0; };
  while (LoadHandle(file) && inBody() && m_hStoppedEvent) {
    if (w32::kernel::WaitUntil(1, &m_hStoppedEvent, w32::FALSE, deadlineMs) != w32::WAIT_OBJECT_0)
      break;  // the deadline, or no event to wait on
  }
  // Once no thread runs its body nobody else will finish the file; a thread
  // still in its body once the deadline has passed is left to write it. A
  // thread started meanwhile waits for this.
  LockThreadState();
  if (LoadHandle(file) && !inBody()) finishHere();
  UnlockThreadState();
  return !LoadHandle(file);
}

bool CRecorderResources::TakePool(w32::HANDLE endEvent, bool wait) {
  if (!m_hPoolFreeSemaphore || !m_hFrameReadySemaphore) return false;
  const w32::HANDLE handles[3] = {m_hPoolFreeSemaphore, m_hFrameReadySemaphore, endEvent};
  const w32::DWORD count = wait && endEvent ? 3 : 2;
  const w32::DWORD r =
      w32::WaitForMultipleObjects(count, handles, w32::FALSE, wait ? w32::INFINITE : 0);
  return r == w32::WAIT_OBJECT_0 || r == w32::WAIT_OBJECT_0 + 1;
}

w32::HANDLE CRecorderResources::EndOfStreamEvent() {
  CAppState* app = g_lpApp;
  return app ? app->h_EndofGetJpegImageEvent : 0;
}
