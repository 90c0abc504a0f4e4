#include "archive/sch_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/msgbox.h"

namespace {

w32::DWORD TickSeconds() { return w32::GetTickCount() / 1000; }

// How long the thread looks again whether the live picture runs.
constexpr w32::DWORD kLivePollMs = 100;

}  // namespace

// Two semaphores and the stop and stopped events; no start event.
CSchRecord::CSchRecord() : CRecorderResources(false) {}

CSchRecord::~CSchRecord() {
  if (m_hRecordFile) CloseFile();
}

int CSchRecord::CreateThread() {
  if (m_hThread) ExitThread();
  SetRecording(0);
  m_bInfoPending = 0xFF;
  m_byState = kStateIdle;
  PoolReader reader;
  reader.pbInfoPending = &m_bInfoPending;
  // The pool writer stamps the pooled time of the recording's first frame
  // before it hands the frame over.
  reader.pfnStampStart = [](void* self, const w32::SYSTEMTIME& t) {
    static_cast<CSchRecord*>(self)->m_FileInfo.stFirstFrame = t;
  };
  reader.pStampContext = this;
  AttachToPool(CPreAlarmBuffer::kSchReader, reader);
  return StartThread(Sch_Record_Thread, kThreadStackSize);
}

int CSchRecord::StopRecord() { return SignalStop(LoadHandle(m_hRecordFile)); }

int CSchRecord::ExitThread() {
  // The thread finishes the open file before it goes, waited for as the end
  // of the session waits for it (its end would finish the file too, but not
  // in the middle of a finish under way).
  StopForEnd();
  FinishForEnd(w32::clock::NowMs() + kEndWaitMs);
  EndThread();
  return 1;
}

void CSchRecord::StopForEnd() { AskToFinish(m_hRecordFile); }

CString CSchRecord::FinishForEnd(std::uint64_t deadlineMs) {
  if (FinishedForEnd(m_hRecordFile, deadlineMs, [this] { Finish(); })) return CString();
  return m_strFilePath;
}

CString CSchRecord::MakeFileName(const w32::SYSTEMTIME& t) {
  char name[64];
  std::snprintf(name, sizeof name, "SCH_MJPEG_%02d%02d%02dT%02d%02d%02d.qm4", t.wYear % 100,
                t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return name;
}

w32::DWORD Sch_Record_Thread(w32::LPVOID recorder) {
  return static_cast<CSchRecord*>(recorder)->Run();
}

int CSchRecord::MatchingRange(const CTime& now) const {
  for (int i = 0; i < kScheduleRanges; ++i) {
    const CSchTimeRange& r = m_TimeRange[i];
    if (r.m_bEnabled && r.m_tStart <= now && now <= r.m_tEnd) return i;
  }
  return -1;
}

w32::BYTE CSchRecord::KindOf(int slot) const {
  CPreAlarmBuffer* pool = Pool();
  return pool && pool->m_pControl ? pool->m_pControl[slot] : 0;
}

bool CSchRecord::CreateFile() {
  CAppState* app = g_lpApp;
  CString folder, server;
  if (app) {
    folder = app->C_SettingINI.CompleteRecordPath();
    std::lock_guard<std::mutex> lock(SessionTextLock());
    server = app->C_SettingINI.m_strServerName;
  }
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  // A file of an earlier recording (or of the one rolling over, within the
  // same second) is never replaced: "_2", "_3", ... go before ".qm4".
  const CString base = MakeFileName(now);
  w32::HANDLE f = w32::INVALID_HANDLE_VALUE;
  for (int n = 1; n < 1000 && f == w32::INVALID_HANDLE_VALUE; ++n) {
    m_strFilePath = folder + base;
    if (n > 1) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%d.qm4", n);
      m_strFilePath = folder + base.Left(base.GetLength() - 4) + suffix;
    }
    f = w32::CreateFile(m_strFilePath, w32::GENERIC_READ | w32::GENERIC_WRITE, 0, nullptr,
                        w32::CREATE_NEW, w32::FILE_ATTRIBUTE_NORMAL, 0);
    if (f == w32::INVALID_HANDLE_VALUE && w32::GetLastError() != w32::ERROR_FILE_EXISTS) break;
  }
  if (f == w32::INVALID_HANDLE_VALUE) return false;
  RecordingStarts();
  StoreHandle(m_hRecordFile, f);
  // The address and the first-frame time of a roll-over's file stay those
  // of the recording.
  if (m_bInfoPending == 0xFF) {
    w32::BYTE address[4] = {};
    SplitToInts(server, address, 4, 4, ".");
    std::memcpy(m_FileInfo.bDeviceAddress, address, 4);
  }
  m_FileInfo.dwFrameCount = 0;
  m_FileInfo.bReserved16 = 0;
  m_FileInfo.bKind = 3;
  // The stream kind is always 0 here, whose marker this is (kind 4 would
  // have 0x89ABCDEF).
  m_FileInfo.dwMarker = 0x01234567;
  m_FileInfo.dwStartSeconds = m_FileInfo.dwEndSeconds = TickSeconds();
  m_dwFrameNumber = 0;
  m_dwFileOffset = sizeof(SchFileInfo);
  m_fInfoWritten = false;
  m_fWriteFailed = false;
  m_dwWriteError = 0;
  return true;
}

bool CSchRecord::Write(const void* data, w32::DWORD n) {
  return CRecordFile::WriteWhole(m_hRecordFile, data, n, m_fWriteFailed, m_dwWriteError);
}

bool CSchRecord::WriteInfoBlock() {
  w32::SetFilePointer(m_hRecordFile, 0, nullptr, w32::FILE_BEGIN);
  const bool ok = Write(&m_FileInfo, sizeof m_FileInfo);
  m_fInfoWritten = m_fInfoWritten || ok;
  w32::SetFilePointer(m_hRecordFile, 0, nullptr, w32::FILE_END);
  return ok;
}

void CSchRecord::CutAfterFrames() {
  w32::SetFilePointer(m_hRecordFile, w32::LONG(m_dwFileOffset), nullptr, w32::FILE_BEGIN);
  w32::SetEndOfFile(m_hRecordFile);
}

bool CSchRecord::WriteSlot(int slot, bool startOfRecording) {
  CPreAlarmBuffer* pool = Pool();
  if (!pool || !pool->m_pDescriptors || !m_hRecordFile || m_fWriteFailed) return true;
  // The index table is never overrun: a full table starts the next file.
  if (m_dwFrameNumber >= kIndexEntries ||
      (m_dwFrameNumber >= kFramesBeforeRollOver && KindOf(slot) == kKindRollOver)) {
    CloseFile();
    // A file that could be completed only by giving up frames (a full disk)
    // ends the recording: the next file would find no room either.
    if (m_fWriteFailed) return true;
    if (!CreateFile()) return false;
    if (!WriteInfoBlock()) return true;
  }
  PreAlarmFrameDescriptor d = pool->m_pDescriptors[slot];
  d.dwFrameNumber = m_dwFrameNumber + 1;
  if (startOfRecording) d.dwReserved8 = 0xFFFF;
  const w32::DWORD length =
      std::min<w32::DWORD>(d.dwLength, w32::DWORD(CPreAlarmBuffer::kFrameBytes));
  // A frame that is not written whole is not counted (the close cuts it off).
  if (!Write(&d, sizeof d) || (length && !Write(pool->Slot(slot), length))) return true;
  ++m_dwFrameNumber;
  if (m_lpIndexTable) {
    w32::BYTE* entry = m_lpIndexTable + std::size_t(m_dwFrameNumber - 1) * 8;
    const w32::DWORD kind = KindOf(slot);
    std::memcpy(entry, &m_dwFileOffset, 4);
    std::memcpy(entry + 4, &kind, 4);
  }
  m_dwFileOffset += sizeof d + length;
  return true;
}

void CSchRecord::CloseFile() {
  if (!m_hRecordFile) return;
  m_FileInfo.dwEndSeconds = TickSeconds();
  // A frame written in part (a full disk) is cut off, which also frees room
  // for the trailer.
  if (m_fWriteFailed && m_fInfoWritten) CutAfterFrames();
  auto complete = [&] {
    m_FileInfo.dwFrameCount = m_dwFrameNumber;
    return WriteInfoBlock() &&
           (!m_lpIndexTable || !m_dwFrameNumber || Write(m_lpIndexTable, m_dwFrameNumber * 8)) &&
           Write(&m_dwFrameNumber, 4);
  };
  // A file whose info block could not be written holds nothing.
  bool completed = (m_fInfoWritten || !m_fWriteFailed) && complete();
  // A full disk with no room for the trailer: the last frames are given up
  // as the other recorders give them up (CRecordFile::CloseFile), so the
  // block counts the frames the file holds and the index has them all.
  const w32::DWORD end = m_dwFileOffset;
  const w32::DWORD mostGivenUp = 8 * m_dwFrameNumber + 4 + CRecordFile::kDiskBlockBytes;
  while (!completed && m_dwWriteError == w32::ERROR_DISK_FULL && m_fInfoWritten && m_lpIndexTable &&
         m_dwFrameNumber > 0 && end - m_dwFileOffset <= mostGivenUp) {
    --m_dwFrameNumber;
    std::memcpy(&m_dwFileOffset, m_lpIndexTable + std::size_t(m_dwFrameNumber) * 8, 4);
    CutAfterFrames();
    completed = complete();
  }
  if (!completed && m_fInfoWritten) {
    // The frames left stay behind a block that counts none, as in a file
    // never closed.
    CutAfterFrames();
    m_FileInfo.dwFrameCount = 0;
    WriteInfoBlock();
  }
  w32::CloseHandle(m_hRecordFile);
  StoreHandle(m_hRecordFile, 0);
  if (!m_fInfoWritten) w32::DeleteFile(m_strFilePath);
}

void CSchRecord::Finish() {
  CloseFile();
  SetRecording(0);
  m_dwFrameNumber = 0;
  m_byState = kStateIdle;
  m_bInfoPending = 0xFF;
  FreeBuffer();
  w32::SetEvent(m_hStoppedEvent);
}

w32::DWORD CSchRecord::Run() {
  ActiveScope active{this, m_hRecordFile};
  CAppState* app = g_lpApp;
  const w32::HANDLE endEvent = EndOfStreamEvent();
  if (!app || !endEvent) return 0;
  // The end of the stream ends the thread; a recording open then is
  // finished, so its file is complete.
  struct FinishAtEnd {
    CSchRecord* self;
    ~FinishAtEnd() {
      if (self->m_hRecordFile) self->Finish();
    }
  } finishAtEnd{this};
  for (;;) {
    w32::HANDLE idle[2];
    w32::DWORD n = 0;
    if (app->h_TimerEvent) idle[n++] = app->h_TimerEvent;
    idle[n++] = endEvent;
    const w32::DWORD r = w32::WaitForMultipleObjects(n, idle, w32::FALSE, kIdleWaitMs);
    if (r == w32::WAIT_OBJECT_0 + n - 1 || r == w32::WAIT_FAILED) return 0;
    if (r != w32::WAIT_TIMEOUT) continue;
    const int range = MatchingRange(CTime::GetCurrentTime());
    if (range < 0) continue;

    m_tRangeEnd = m_TimeRange[range].m_tEnd;
    m_byState = kStateStarting;
    if (m_hRecordFile) CloseFile();
    if (!CreateFile()) {
      m_byState = kStateIdle;
      AfxMessageBox(kCreateFailedText);
      return 0;
    }
    // Recording from here: the pool writer reads the flag and then fills
    // the file-info block, which the file's creation has just set up.
    SetRecording(1);
    for (int pass = 1; m_byState != kStateIdle; ++pass) {
      // Frames flow only while the live picture runs.
      while (!app->f_VideoActive) {
        if (w32::WaitForSingleObject(endEvent, kLivePollMs) != w32::WAIT_TIMEOUT) return 0;
      }
      if (!m_lpIndexTable) AllocateBuffer();
      const w32::HANDLE handles[3] = {m_hFrameReadySemaphore, m_hStopEvent, endEvent};
      const w32::DWORD w = w32::WaitForMultipleObjects(3, handles, w32::FALSE, w32::INFINITE);
      if (w == w32::WAIT_OBJECT_0 + 2 || w == w32::WAIT_FAILED) return 0;
      bool holding = w == w32::WAIT_OBJECT_0;
      if (w == w32::WAIT_OBJECT_0 + 1) {
        m_byState = kStateFinishing;
        holding = TakePool(endEvent, true);
      }
      if (pass % kTimeCheckPasses == 0 && CTime::GetCurrentTime() > m_tRangeEnd)
        m_byState = kStateFinishing;
      CPreAlarmBuffer* pool = Pool();
      bool created = true;  // false: a roll-over's next file could not be made
      if (m_byState == kStateStarting && holding && pool) {
        // The start is the newest frame of kind 3 among the last 20 slots;
        // without one (nothing fills the kinds) the newest frame starts it.
        const int newest = pool->NewestIndex();
        int first = newest;
        for (int k = 0; k < kStartSearchSlots; ++k) {
          const int slot =
              (newest - k + CPreAlarmBuffer::kFrameCount) % CPreAlarmBuffer::kFrameCount;
          if (KindOf(slot) == kKindStart) {
            first = slot;
            break;
          }
        }
        m_FileInfo.dwStartSeconds = m_FileInfo.dwEndSeconds = TickSeconds();
        WriteInfoBlock();
        for (int slot = first; created && !m_fWriteFailed;
             slot = (slot + 1) % CPreAlarmBuffer::kFrameCount) {
          created = WriteSlot(slot, slot == first);
          if (slot == newest) break;
        }
        m_iReadIndex = (newest + 1) % CPreAlarmBuffer::kFrameCount;
        m_byState = kStateAppending;
      } else if (m_byState == kStateAppending && holding && pool) {
        created = WriteSlot(m_iReadIndex, false);
        m_iReadIndex = (m_iReadIndex + 1) % CPreAlarmBuffer::kFrameCount;
      }
      if (!created || m_fWriteFailed) {
        // A write that failed (a full disk) ends the recording with the
        // frames written whole, completed; so does a full file whose
        // successor cannot be made. Either is said and ends the thread, as
        // when the first file cannot be made: the next would fail alike.
        Finish();
        if (holding) ReleasePool();
        AfxMessageBox(created ? kWriteFailedText : kCreateFailedText);
        return 0;
      }
      if (m_byState == kStateStarting && !holding) m_byState = kStateFinishing;
      if (m_byState == kStateFinishing) Finish();
      if (holding) ReleasePool();
    }
  }
}
