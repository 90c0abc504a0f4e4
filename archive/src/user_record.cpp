#include "archive/user_record.h"

#include "core/app_state.h"
#include "w32/clock.h"
#include "w32/fs.h"

CUserRecord::CUserRecord() : CFileRecorder(CRecordFile::kKindManual) {}

CUserRecord::~CUserRecord() = default;

int CUserRecord::CreateThread(w32::BYTE /*streamKind*/) {
  AttachToPool(CPreAlarmBuffer::kUserReader, PoolReader{});
  return StartThread(Jpeg_User_Record_Thread, kThreadStackSize);
}

int CUserRecord::StartRecord(CString& folder, w32::BYTE /*unused*/) {
  if (RecordFileOpen()) return 1;
  folder = CRecordFile::WithBackslash(folder);
  LendIndexTable(m_File);
  if (!m_File.OpenFile(folder)) {
    m_fNeedHeader = 0;
    return 0;
  }
  m_fNeedHeader = 1;
  w32::InterlockedExchange(&m_byRecordState, kStateAppending);
  RecordingStarts();
  StoreHandle(m_hRecordFile, m_File.m_hRecordFile);
  // Every frame pooled from here on is recorded, however late the thread runs.
  SetRecording(1);
  w32::SetEvent(m_hStartEvent);
  return 1;
}

int CUserRecord::StopRecord() {
  if (!LoadHandle(m_hRecordFile)) return 1;
  LockThreadState();
  if (ThreadActive()) {
    UnlockThreadState();
    SignalStop(LoadHandle(m_hRecordFile));
    // The stream may have ended before the thread saw the stop: then the
    // recording is suspended, and finished here like one stopped later.
    LockThreadState();
    if (!LoadHandle(m_hRecordFile) || ThreadActive()) {
      UnlockThreadState();
      return 1;
    }
  }
  // Suspended (the stream was lost, no thread runs): nobody else will finish
  // the file, so it is completed here and the resume after the next login
  // finds nothing to continue. A thread started meanwhile waits for this.
  Finish();
  UnlockThreadState();
  if (m_hFrameReadySemaphore &&
      w32::WaitForSingleObject(m_hFrameReadySemaphore, 0) == w32::WAIT_OBJECT_0)
    ReleasePool();
  return 1;
}

void CUserRecord::StopForEnd() { AskToFinish(m_hRecordFile); }

CString CUserRecord::FinishForEnd(std::uint64_t deadlineMs) {
  if (FinishedForEnd(m_hRecordFile, deadlineMs, [this] { Finish(); })) return CString();
  return m_File.m_strFilePath;
}

int CUserRecord::ResumeRecord() {
  if (!LoadHandle(m_hRecordFile)) return 0;
  w32::InterlockedExchange(&m_byRecordState, kStateAppending);
  w32::SetEvent(m_hStartEvent);
  return 1;
}

int CUserRecord::ExitThread() {
  // A stop under way is finished before the thread goes, waited for as the
  // end of the session waits for it; a recording going on stays open,
  // suspended, for the resume after the next login.
  auto stopping = [this] {
    return w32::InterlockedCompareExchange(&m_byRecordState, 0, 0) == kStateStopping;
  };
  if (stopping()) FinishForEnd(w32::clock::NowMs() + kEndWaitMs);
  EndThread();
  // A stop the thread was ended in the middle of (the wait ran out) is
  // finished here.
  if (stopping()) FinishForEnd(w32::clock::NowMs());
  return 1;
}

w32::DWORD Jpeg_User_Record_Thread(w32::LPVOID recorder) {
  return static_cast<CUserRecord*>(recorder)->Run();
}

w32::DWORD CUserRecord::Run() {
  ActiveScope active{this, m_hRecordFile};
  const w32::HANDLE endEvent = EndOfStreamEvent();
  if (!endEvent) return 0;
  // A recording suspended by the last loss of the stream continues at once,
  // even when the resume came before this thread existed.
  LockThreadState();
  bool resume = LoadHandle(m_hRecordFile) && IsRecording();
  UnlockThreadState();
  for (;;) {
    if (!resume) {
      const w32::HANDLE idle[2] = {m_hStartEvent, endEvent};
      if (w32::WaitForMultipleObjects(2, idle, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0)
        return 0;
      if (!LoadHandle(m_hRecordFile)) continue;  // a resume left over from a closed recording
    }
    resume = false;
    if (!Record(endEvent)) return 0;
  }
}

bool CUserRecord::Record(w32::HANDLE endEvent) {
  SetRecording(1);
  for (;;) {
    const w32::HANDLE handles[3] = {m_hFrameReadySemaphore, m_hStopEvent, endEvent};
    const w32::DWORD r = w32::WaitForMultipleObjects(3, handles, w32::FALSE, w32::INFINITE);
    // The end of the stream suspends the recording: file, numbering and
    // recording flag stay for the resume after the next login.
    if (r == w32::WAIT_OBJECT_0 + 2 || r == w32::WAIT_FAILED) return false;
    bool holding = r == w32::WAIT_OBJECT_0;
    if (r == w32::WAIT_OBJECT_0 + 1) {
      w32::InterlockedExchange(&m_byRecordState, kStateStopping);
      holding = TakePool(endEvent, true);
    }
    m_fNeedHeader = 0;  // the header was written when the file was created
    if (w32::InterlockedCompareExchange(&m_byRecordState, 0, 0) == kStateAppending && holding &&
        r == w32::WAIT_OBJECT_0) {
      CPreAlarmBuffer* pool = Pool();
      if (pool && pool->m_pDescriptors) {
        const int slot = pool->NewestIndex();
        const PreAlarmFrameDescriptor& d = pool->m_pDescriptors[slot];
        m_File.AppendFrame(d, pool->Slot(slot), d.dwLength);
      }
      // A roll-over whose new file could not be created ends the recording.
      if (!m_File.IsOpen()) w32::InterlockedExchange(&m_byRecordState, kStateStopping);
    }
    if (w32::InterlockedCompareExchange(&m_byRecordState, 0, 0) == kStateStopping) {
      Finish();
      w32::SetEvent(m_hStoppedEvent);
      if (holding) ReleasePool();
      return true;
    }
    ReleasePool();
  }
}

void CUserRecord::Finish() {
  // A stop before the first frame leaves a valid empty file.
  if (m_File.IsOpen()) m_File.CloseFile();
  StoreHandle(m_hRecordFile, 0);
  SetRecording(0);
  ReportEnd(kManualRecorder, m_File.WriteFailed());
}
