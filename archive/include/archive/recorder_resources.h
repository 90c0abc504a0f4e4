// Index table, kernel objects and thread of each local recorder: a 160000-byte
// index table, two semaphores of the pre-alarm pool handshake (pool free:
// initial 1, maximum 1; frame ready: initial 0, maximum 1), its start and
// stop events (auto-reset, not signalled; the schedule recorder has no start
// event), its stopped event (manual-reset, not signalled: see
// m_hStoppedEvent), the recorder thread and the recording flag the pool
// writer reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "archive/pre_alarm_buffer.h"
#include "archive/record_file.h"
#include "w32/base.h"
#include "w32/kernel.h"

class CRecorderResources {
 public:
  static constexpr std::size_t kIndexTableSize = 160000;
  static constexpr w32::DWORD kStopWaitMs = 500;      // the longest a caller waits for a stop
  // The longest the session's end waits for the recorders to finish their
  // files: a slow disk may take seconds over a file's index and header.
  static constexpr w32::DWORD kEndWaitMs = 30000;
  static constexpr w32::DWORD kThreadEndWaitMs = 10;  // then the thread is terminated
  static constexpr w32::DWORD kTerminatedExitCode = 31;

  static constexpr const char* kWriteFailedText =
      "Write record file is failed.Recording is stopped";

  explicit CRecorderResources(bool hasStartEvent);
  // Detaches from the pool, closes the handles and frees the index table.
  ~CRecorderResources();
  CRecorderResources(const CRecorderResources&) = delete;
  CRecorderResources& operator=(const CRecorderResources&) = delete;

  // The index table: 1 when it is there (an existing one is kept), 0 when it
  // cannot be allocated. FreeBuffer returns 1.
  int AllocateBuffer();
  int FreeBuffer();
  // The semaphores and events: 1 when all were created. FreeResource closes
  // whatever exists, clears the handles and returns 1.
  int CreateResource();
  int FreeResource();

  // 1 while the recorder thread exists and has not ended.
  bool ThreadRunning() const;

  // Which recorder reports (the first argument of s_pfnRecordingEnded).
  static constexpr int kManualRecorder = 0, kAlarmRecorder = 1;
  // The main window's report of a recording that has ended, installed by the
  // window's start (until then nothing is reported): the recorder, and
  // whether a write to its file failed (the window then shows
  // kWriteFailedText). The manual recorder reports every end, so that the
  // record button follows a recording that stopped by itself; the alarm
  // recorder reports only a failed write. Called on the recorder's thread.
  using RecordingEndedFn = void (*)(int recorder, bool writeFailed);
  static inline std::atomic<RecordingEndedFn> s_pfnRecordingEnded{nullptr};

  w32::BYTE* m_lpIndexTable = nullptr;
  w32::HANDLE m_hThread = 0;
  w32::DWORD m_dwThreadId = 0;
  w32::HANDLE m_hPoolFreeSemaphore = 0;    // 1: this recorder does not hold the pool
  w32::HANDLE m_hFrameReadySemaphore = 0;  // 1: a new frame waits in the pool
  w32::HANDLE m_hStartEvent = 0;           // 0 for the schedule recorder
  w32::HANDLE m_hStopEvent = 0;
  // Set once the thread has finished its recording, and when it leaves its
  // body; reset when a recording starts. It stays set, so every caller
  // waiting for the finish sees it (a stop, a tear-down and the end of the
  // session may wait at once), and none needs to reset it first.
  w32::HANDLE m_hStoppedEvent = 0;
  // Set by the recorder thread while a recording is open; the pool writer
  // reads it with interlocked calls.
  volatile w32::LONG m_fRecording = 0;
  // Set from the creation of the recorder thread until it ends; the pool
  // writer waits only for recorders whose thread runs.
  volatile w32::LONG m_fThreadActive = 0;

 protected:
  // Connects the handshake members to the shared state's pool (once; the
  // handles are reached through their members, so new semaphores at each
  // login need no new attachment). `reader` carries the recorder's extras.
  void AttachToPool(CPreAlarmBuffer::Reader which, PoolReader reader);
  void DetachFromPool();
  CPreAlarmBuffer* Pool() const { return m_pPool; }

  // Starts the recorder thread (ending one left from before), active from
  // its creation. 1, or 0.
  int StartThread(w32::LPTHREAD_START_ROUTINE routine, std::size_t stackSize);
  // Held by the thread's body for its whole life: the thread is no longer
  // active once it returns or unwinds. `file` is the recorder's record file
  // handle: a recording left open by an earlier thread (suspended) goes on
  // in this one.
  struct ActiveScope {
    ActiveScope(CRecorderResources* recorder, const w32::HANDLE& file) : self(recorder) {
      if (LoadHandle(file)) self->RecordingStarts();
      w32::InterlockedExchange(&self->m_fInBody, 1);
    }
    ~ActiveScope() {
      w32::InterlockedExchange(&self->m_fThreadActive, 0);
      w32::InterlockedExchange(&self->m_fInBody, 0);
      // Whoever waits for a stop learns that this thread will finish nothing more.
      if (self->m_hStoppedEvent) w32::SetEvent(self->m_hStoppedEvent);
    }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;
    CRecorderResources* self;
  };
  bool ThreadActive() { return w32::InterlockedCompareExchange(&m_fThreadActive, 0, 0) != 0; }
  // Guards the thread's start against a caller that finishes a recording
  // while no thread runs.
  void LockThreadState() { w32::EnterCriticalSection(&m_csThread); }
  void UnlockThreadState() { w32::LeaveCriticalSection(&m_csThread); }
  static void ReportEnd(int recorder, bool writeFailed) {
    if (RecordingEndedFn report = s_pfnRecordingEnded.load()) report(recorder, writeFailed);
  }
  // Waits kThreadEndWaitMs for the thread to end, else terminates it (the
  // layer joins it: it ends at its next blocking call); closes the handle.
  // True when the thread is known to have ended. Callers that may stop a
  // thread in the middle of a finish wait for the finish first
  // (FinishedForEnd).
  bool EndThread();
  // When `file` is set: signals the stop and waits up to kStopWaitMs for the
  // thread to finish. Returns 1.
  int SignalStop(w32::HANDLE file);
  // A recording starts: the stopped event is reset before its file handle
  // is stored, so that nobody waits on a stale finish.
  void RecordingStarts() {
    if (m_hStoppedEvent) w32::ResetEvent(m_hStoppedEvent);
  }
  // The session's end and the tear-downs that end the thread, in two steps,
  // so that every recorder finishes its file at the same time: AskToFinish
  // asks the thread to finish the open file `file` names, without waiting;
  // FinishedForEnd then waits until it has, however long that takes, up to
  // `deadlineMs` on the layer's clock. A thread that has ended (or ends
  // meanwhile) without finishing leaves its file to `finishHere`, run on the
  // caller's thread. True once no file is open. Any number of callers may
  // wait at once, also beside a stop's SignalStop.
  void AskToFinish(const w32::HANDLE& file);
  bool FinishedForEnd(const w32::HANDLE& file, std::uint64_t deadlineMs,
                      const std::function<void()>& finishHere);

  // Takes the pool from the writer before a pass that was not woken by a
  // frame: either this recorder's pool-free semaphore or a frame-ready count
  // the writer left. Waits until the end-of-stream event when `wait`, else
  // only looks. True when the pass now holds the pool (release it after).
  bool TakePool(w32::HANDLE endEvent, bool wait);
  void ReleasePool() {
    if (m_hPoolFreeSemaphore) w32::ReleaseSemaphore(m_hPoolFreeSemaphore, 1, nullptr);
  }
  // Hands the index table allocated at start-up to the writer for the next
  // file; the writer releases it when the file is closed.
  void LendIndexTable(CRecordFile& writer);
  void SetRecording(w32::LONG on) { w32::InterlockedExchange(&m_fRecording, on); }
  bool IsRecording() { return w32::InterlockedCompareExchange(&m_fRecording, 0, 0) != 0; }
  // The shared state's end-of-stream event, 0 when there is none.
  static w32::HANDLE EndOfStreamEvent();

  // The record file handle is read by callers on other threads.
  static w32::HANDLE LoadHandle(const w32::HANDLE& h) {
    return __atomic_load_n(&h, __ATOMIC_ACQUIRE);
  }
  static void StoreHandle(w32::HANDLE& h, w32::HANDLE v) {
    __atomic_store_n(&h, v, __ATOMIC_RELEASE);
  }

 private:
  bool m_fHasStartEvent;
  w32::CRITICAL_SECTION m_csThread;
  CPreAlarmBuffer* m_pPool = nullptr;
  CPreAlarmBuffer::Reader m_eReader = CPreAlarmBuffer::kAlarmReader;
  // Set while the thread runs its body: from its first step to its last,
  // unlike m_fThreadActive, which is set already when the thread is created.
  volatile w32::LONG m_fInBody = 0;
};
