// The alarm recorder: writes a record file from the pre-alarm pool while the
// device reports an alarm. The frame header parser starts and stops it; its
// thread writes the frames already pooled (up to 20) and then every new one,
// and each finished file gets an entry in the local alarm list.
#pragma once

#include <atomic>

#include "afx/cstring.h"
#include "archive/file_recorder.h"

class CAlarmRecord : public CFileRecorder {
 public:
  // The first frame of a recording is written behind the pooled ones.
  CAlarmRecord();
  // Completes and closes a record file that is still open.
  ~CAlarmRecord();

  // Resets the recording state (m_bInfoPending 0xFF), clears the parser's
  // alarm state and starts Alarm_Record_Thread. 1, or 0 when it did not start.
  int CreateThread(w32::BYTE streamKind);
  // Creates the record file in `folder` ("\" appended to the caller's text
  // when it lacks one; callers pass a copy of the setting "Record Path"),
  // opens the pending alarm-list entry and wakes the thread. 0 when ExitRecord
  // was called, while the previous recording is still closing, or when the
  // file could not be created: nothing is recorded then, the alarm counts as
  // triggered, and its StopRecord makes the recorder ready for the next one.
  // Else 1.
  int StartRecord(CString& folder, w32::BYTE unused);
  // When a file is open: asks the thread to finish and waits up to 500 ms;
  // otherwise clears the triggered flag at once. 1.
  int StopRecord();
  // As StopRecord, and the thread ends after the finish; clears the alarm
  // state of the parser and of the main window. 1.
  int ExitRecord();
  // Ends the thread once it has finished and listed the open file (asked
  // to, no new alarm is recorded; waited for up to kEndWaitMs), waiting 10
  // ms for it, else terminating it; a file it left open is completed and
  // listed here. 1.
  int ExitThread();
  // The session's end: no new alarm is recorded, and the thread is asked to
  // finish the open file (no wait); then waits until it has finished and
  // listed it, up to `deadlineMs` on the layer's clock (doing so here once
  // the thread has ended without). The path of a file still open then,
  // else "".
  void StopForEnd();
  CString FinishForEnd(std::uint64_t deadlineMs);

  // Clears the frame header parser's alarm word (the parser installs it).
  static inline void (*s_pfnClearAlarmData)() = nullptr;
  // Empties the main window's alarm text; installed by the window's start,
  // nothing until then. Called by ExitRecord on the thread that ends the
  // recording.
  using ClearAlarmTextFn = void (*)();
  static inline std::atomic<ClearAlarmTextFn> s_pfnClearAlarmText{nullptr};
  // Says that a finished recording's entry is not in the alarm list: `result`
  // is AlarmDB_AddItem's (kAlarmDbNotWritten or kAlarmDbUnreadable).
  // Installed by the window's start, nothing until then; called on the
  // recorder's thread.
  using AlarmListFailedFn = void (*)(int result);
  static inline std::atomic<AlarmListFailedFn> s_pfnAlarmListFailed{nullptr};
  // Says that an alarm is not recorded, as its file could not be created (a
  // full disk, a "Record Path" that does not exist): the window shows
  // kNotRecordedText. Installed by the window's start, nothing until then;
  // called by StartRecord on the receive thread.
  static constexpr const char* kNotRecordedText =
      "Create record file is failed.Alarm is not recorded";
  using AlarmNotRecordedFn = void (*)();
  static inline std::atomic<AlarmNotRecordedFn> s_pfnAlarmNotRecorded{nullptr};

  // The thread's body (Alarm_Record_Thread runs it).
  w32::DWORD Run();

  // 0xFF: the next pooled frame stamps the start time of the alarm-list entry.
  w32::BYTE m_bInfoPending = 0xFF;
  // Set by StartRecord; cleared once closed, or after a failed write by the
  // stop at the alarm's end.
  volatile w32::LONG m_fTriggered = 0;
  volatile w32::LONG m_fExit = 0;  // the thread ends after the current recording
  w32::WORD m_wPooledFrames = 0;   // frames pooled since the thread started, up to 21

 private:
  void Record(w32::HANDLE endEvent);
  void WritePreAlarmFrames();
  void WriteNewestFrame();
  void WritePooled(int slot);
  void Finish();
  // Appends the alarm-list entry of the file just finished, once.
  void AddEntry(w32::DWORD frames);

  bool m_fEntryOpen = false;  // an alarm-list entry was begun for the current file
};

w32::DWORD Alarm_Record_Thread(w32::LPVOID recorder);
