// The manual recorder: writes a record file from the pre-alarm pool while the
// operator records. Every frame pooled after the start is written; the file
// stays open across a loss of the live stream and the recording goes on in
// the same file after the next login.
#pragma once


#include "afx/cstring.h"
#include "archive/file_recorder.h"

class CUserRecord : public CFileRecorder {
 public:
  static constexpr w32::BYTE kStateAppending = 2;
  static constexpr w32::BYTE kStateStopping = 3;

  CUserRecord();
  // A file still open (a recording suspended at exit) is completed by the writer.
  ~CUserRecord();

  // Starts Jpeg_User_Record_Thread; no member is reset. 1, or 0.
  int CreateThread(w32::BYTE streamKind);
  // Appends "\" to `folder` when it lacks one (callers pass a copy of the
  // setting "Record Path"), creates the record file there
  // and wakes the thread. 1 started (also when a recording is already open),
  // 0 when the file could not be created.
  int StartRecord(CString& folder, w32::BYTE unused);
  // When a file is open: asks the thread to finish and waits up to 500 ms.
  // While the recording is suspended (no thread runs) the file is completed
  // here and the recording does not resume. Returns 1.
  int StopRecord();
  // After a new login: appending continues in the open file. 1, or 0 when
  // no file is open.
  int ResumeRecord();
  // Waits 10 ms for the thread, else terminates it; a stop under way is
  // finished first (waited for up to kEndWaitMs). A recording going on
  // stays open. 1.
  int ExitThread();
  // The session's end: asks the thread to finish the open file (no wait);
  // then waits until it has, up to `deadlineMs` on the layer's clock, and
  // finishes a suspended recording here. The path of a file still open
  // then, else "".
  void StopForEnd();
  CString FinishForEnd(std::uint64_t deadlineMs);
  // A recording is open (also while it is suspended). Any thread.
  bool RecordFileOpen() const { return LoadHandle(m_hRecordFile) != 0; }

  // The thread's body (Jpeg_User_Record_Thread runs it).
  w32::DWORD Run();

  volatile w32::LONG m_byRecordState = 0;  // kStateAppending, or kStateStopping once asked to stop
  w32::BOOL m_fNeedHeader = 1;             // set for a new file until its first pass

 private:
  // One recording; false when the end of the stream suspended it.
  bool Record(w32::HANDLE endEvent);
  void Finish();
};

w32::DWORD Jpeg_User_Record_Thread(w32::LPVOID recorder);
