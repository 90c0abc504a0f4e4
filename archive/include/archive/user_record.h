// The manual recorder: writes a record file from the pre-alarm pool while the
// operator records. Every frame pooled after the start is written; the file
// stays open across a loss of the live stream and the recording goes on in
// the same file after the next login.
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "archive/record_file.h"
#include "archive/recorder_resources.h"

class CUserRecord : public CRecorderResources {
 public:
  static constexpr std::size_t kFrameBufferSize = 102400;
  static constexpr std::size_t kThreadStackSize = 1000;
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
  // Waits 10 ms for the thread, else terminates it. An open file stays open. 1.
  int ExitThread();
  // A recording is open (also while it is suspended). Any thread.
  bool RecordFileOpen() const { return LoadHandle(m_hRecordFile) != 0; }

  // The record file's five writing operations, at the file's current position.
  w32::DWORD WriteFileHeader() { return m_File.WriteFileHeader(); }
  int SetFirstFrameTime(w32::DWORD timeStamp) { return m_File.SetFirstFrameTime(timeStamp); }
  int UpdateFileHeader(w32::DWORD frameCount, w32::DWORD timeStamp) {
    return m_File.UpdateFileHeader(frameCount, timeStamp);
  }
  w32::DWORD WriteFrame(const PreAlarmFrameDescriptor& descriptor, const w32::BYTE* data,
                        w32::DWORD length) {
    return m_File.WriteFrame(descriptor, data, length);
  }
  int WriteIndexTrailer(const w32::BYTE* indexTable, w32::DWORD bytes, w32::DWORD frameCount) {
    return m_File.WriteIndexTrailer(indexTable, bytes, frameCount);
  }

  // The thread's body (Jpeg_User_Record_Thread runs it).
  w32::DWORD Run();

  // Header image, frame buffer, index table, frame number and file offset of
  // the file being written.
  CRecordFile m_File{CRecordFile::kKindManual};
  w32::BYTE* m_lpFrameBuffer = nullptr;    // the writer's buffer, kFrameBufferSize
  w32::HANDLE m_hRecordFile = 0;           // 0 when no file is open
  volatile w32::LONG m_byRecordState = 0;  // kStateAppending, or kStateStopping once asked to stop
  w32::BOOL m_fNeedHeader = 1;             // set for a new file until its first pass

 private:
  // One recording; false when the end of the stream suspended it.
  bool Record(w32::HANDLE endEvent);
  void Finish();
};

w32::DWORD Jpeg_User_Record_Thread(w32::LPVOID recorder);
