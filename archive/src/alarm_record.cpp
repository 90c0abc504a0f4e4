#include "archive/alarm_record.h"

#include <cstdio>
#include <mutex>

#include "archive/system_config.h"
#include "core/app_state.h"
#include "w32/clock.h"
#include "w32/fs.h"

namespace {
CString ServerName() {
  CAppState* app = g_lpApp;
  if (!app) return CString();
  std::lock_guard<std::mutex> lock(SessionTextLock());
  return app->C_SettingINI.m_strServerName;
}
}  // namespace

CAlarmRecord::CAlarmRecord() : CFileRecorder(CRecordFile::kKindAlarm) {}

CAlarmRecord::~CAlarmRecord() {
  if (m_File.IsOpen()) Finish();
}

int CAlarmRecord::CreateThread(w32::BYTE /*streamKind*/) {
  if (m_hThread) ExitThread();
  SetRecording(0);
  w32::InterlockedExchange(&m_fTriggered, 0);
  w32::InterlockedExchange(&m_fExit, 0);
  m_wPooledFrames = 0;
  m_bInfoPending = 0xFF;
  if (s_pfnClearAlarmData) s_pfnClearAlarmData();
  PoolReader reader;
  reader.pbInfoPending = &m_bInfoPending;
  reader.pwPooledFrames = &m_wPooledFrames;
  reader.pfnStampStart = [](void*, const w32::SYSTEMTIME& t) {
    g_SystemConfig.AlarmDB_StampStartTime(t);
  };
  AttachToPool(CPreAlarmBuffer::kAlarmReader, reader);
  return StartThread(Alarm_Record_Thread, kThreadStackSize);
}

int CAlarmRecord::StartRecord(CString& folder, w32::BYTE /*unused*/) {
  if (w32::InterlockedCompareExchange(&m_fExit, 0, 0)) return 0;
  if (LoadHandle(m_hRecordFile)) return 0;
  // The caller passes its own copy of "Record Path" (the setting itself is
  // completed under its lock by the caller).
  folder = CRecordFile::WithBackslash(folder);
  LendIndexTable(m_File);
  if (!m_File.OpenFile(folder)) {
    std::fputs("@@@@@@@@@@@ Open record file failed,error @@@@@@@@@@@@ \n", stdout);
    std::fflush(stdout);
    // This alarm goes unrecorded, and the main window says so. The parser's
    // stop at its end finds no file and makes the recorder ready for the
    // next alarm at once.
    w32::InterlockedExchange(&m_fTriggered, 1);
    if (AlarmNotRecordedFn report = s_pfnAlarmNotRecorded.load()) report();
    return 0;
  }
  RecordingStarts();
  StoreHandle(m_hRecordFile, m_File.m_hRecordFile);
  g_SystemConfig.AlarmDB_BeginItem(m_File.m_strFilePath);
  m_fEntryOpen = true;
  w32::InterlockedExchange(&m_fTriggered, 1);
  // Recording from here, so the frame pooled next is the one that wakes the
  // thread, however late the thread runs.
  SetRecording(1);
  w32::SetEvent(m_hStartEvent);
  return 1;
}

int CAlarmRecord::StopRecord() {
  const w32::HANDLE file = LoadHandle(m_hRecordFile);
  // No file: nothing to finish (an alarm whose file could not be created).
  if (!file) w32::InterlockedExchange(&m_fTriggered, 0);
  return SignalStop(file);
}

int CAlarmRecord::ExitRecord() {
  w32::InterlockedExchange(&m_fExit, 1);
  StopRecord();
  if (s_pfnClearAlarmData) s_pfnClearAlarmData();
  if (ClearAlarmTextFn clear = s_pfnClearAlarmText.load()) clear();
  return 1;
}

int CAlarmRecord::ExitThread() {
  // The thread finishes and lists the open file before it goes, waited for
  // as the end of the session waits for it: stopped in the middle of its
  // finish it would leave the file half closed, or its entry unlisted.
  StopForEnd();
  FinishForEnd(w32::clock::NowMs() + kEndWaitMs);
  EndThread();
  // A thread stopped in the middle of its recording (the wait ran out) has
  // ended now, and leaves the file to us.
  FinishForEnd(w32::clock::NowMs());
  return 1;
}

void CAlarmRecord::StopForEnd() {
  w32::InterlockedExchange(&m_fExit, 1);
  AskToFinish(m_hRecordFile);
}

CString CAlarmRecord::FinishForEnd(std::uint64_t deadlineMs) {
  if (FinishedForEnd(m_hRecordFile, deadlineMs, [this] { Finish(); })) return CString();
  return m_File.m_strFilePath;
}

w32::DWORD Alarm_Record_Thread(w32::LPVOID recorder) {
  return static_cast<CAlarmRecord*>(recorder)->Run();
}

w32::DWORD CAlarmRecord::Run() {
  ActiveScope active{this, m_hRecordFile};
  const w32::HANDLE endEvent = EndOfStreamEvent();
  if (!endEvent) return 0;
  for (;;) {
    const w32::HANDLE idle[2] = {m_hStartEvent, endEvent};
    if (w32::WaitForMultipleObjects(2, idle, w32::FALSE, w32::INFINITE) != w32::WAIT_OBJECT_0)
      return 0;
    if (!m_File.IsOpen()) continue;  // a start left over from a recording already closed
    Record(endEvent);
    if (w32::InterlockedCompareExchange(&m_fExit, 0, 0)) return 0;
  }
}

void CAlarmRecord::Record(w32::HANDLE endEvent) {
  SetRecording(1);
  bool firstPass = true;
  for (;;) {
    bool holding = false, finish = false, endOfStream = false;
    if (w32::WaitForSingleObject(m_hStopEvent, 0) == w32::WAIT_OBJECT_0) {
      finish = true;
    } else {
      const w32::HANDLE handles[3] = {m_hFrameReadySemaphore, m_hStopEvent, endEvent};
      const w32::DWORD r = w32::WaitForMultipleObjects(3, handles, w32::FALSE, w32::INFINITE);
      holding = r == w32::WAIT_OBJECT_0;
      finish = !holding;
      endOfStream = r == w32::WAIT_OBJECT_0 + 2;
    }
    if (!finish) {
      if (firstPass) {
        WritePreAlarmFrames();
        firstPass = false;
      } else {
        WriteNewestFrame();
      }
      finish = !m_File.IsOpen();  // a roll-over whose new file could not be created
    }
    if (finish) {
      // Hold the pool while the flags the writer reads change. After the end
      // of the stream the writer may be gone: only look.
      if (!holding) holding = TakePool(endEvent, !endOfStream);
      Finish();
      w32::SetEvent(m_hStoppedEvent);
      if (holding) ReleasePool();
      return;
    }
    ReleasePool();
  }
}

void CAlarmRecord::WritePooled(int slot) {
  const PreAlarmFrameDescriptor& d = Pool()->m_pDescriptors[slot];
  m_File.AppendFrame(d, Pool()->Slot(slot), d.dwLength);
}

void CAlarmRecord::WritePreAlarmFrames() {
  CPreAlarmBuffer* pool = Pool();
  if (!pool || !pool->m_pDescriptors) return;
  const int next = pool->m_wWriteIndex;
  if (m_wPooledFrames > CPreAlarmBuffer::kFrameCount) {
    // The whole ring, oldest first.
    for (int k = 0; k < CPreAlarmBuffer::kFrameCount; ++k)
      WritePooled((next + k) % CPreAlarmBuffer::kFrameCount);
  } else {
    for (int slot = 0; slot < next; ++slot) WritePooled(slot);
  }
}

void CAlarmRecord::WriteNewestFrame() {
  CPreAlarmBuffer* pool = Pool();
  if (!pool || !pool->m_pDescriptors) return;
  const int slot = pool->NewestIndex();
  const CString before = m_File.m_strFilePath;
  WritePooled(slot);
  if (m_File.m_strFilePath == before) return;
  // Rolled over: every file of a long alarm gets its own entry in the alarm
  // list; the full file is listed now, with the count its writer kept (0
  // when it could not be completed), the new one from its first frame.
  AddEntry(m_File.m_dwClosedFrames);
  if (!m_File.IsOpen()) return;  // no new file: the recording ends, nothing more to list
  StoreHandle(m_hRecordFile, m_File.m_hRecordFile);
  g_SystemConfig.AlarmDB_BeginItem(m_File.m_strFilePath);
  g_SystemConfig.AlarmDB_StampStartTime(pool->m_pDescriptors[slot].stPooled);
  m_fEntryOpen = true;
}

void CAlarmRecord::AddEntry(w32::DWORD frames) {
  if (!m_fEntryOpen) return;
  m_fEntryOpen = false;
  const int added = g_SystemConfig.AlarmDB_AddItem(frames, ServerName());
  if (added != kAlarmDbAdded)
    if (AlarmListFailedFn report = s_pfnAlarmListFailed.load()) report(added);
}

void CAlarmRecord::Finish() {
  if (m_File.IsOpen()) {
    // A recording stopped before its first frame is a valid empty file; its
    // entry starts when the file was made.
    if (m_bInfoPending == 0xFF)
      g_SystemConfig.AlarmDB_StampStartTime(m_File.m_RecordHeader.stCreated);
    m_File.CloseFile();
  }
  AddEntry(m_File.m_dwClosedFrames);
  const bool writeFailed = m_File.WriteFailed();
  if (writeFailed) ReportEnd(kAlarmRecorder, true);
  StoreHandle(m_hRecordFile, 0);
  // A recording ended by a failed write (a full disk) stays triggered until
  // its alarm ends, as one whose file could not be created: the same alarm
  // starts no new file, which would stay empty and be listed with 0 frames.
  // The parser's stop at the alarm's end makes the recorder ready again.
  if (!writeFailed) w32::InterlockedExchange(&m_fTriggered, 0);
  SetRecording(0);
  m_bInfoPending = 0xFF;
}
