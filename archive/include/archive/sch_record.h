// The schedule recorder: records the live picture into "SCH_MJPEG_" files
// (".qm4") while the local clock is inside one of its ten time ranges. Its
// resources live with the shared state; nothing in the program starts its
// thread (tests do).
//
// A ".qm4" file (little-endian): a 96-byte file-info block (frame count,
// start and end in whole tick seconds, the device address, kind 3, the
// pooled time of the first frame, a marker), then each frame as its 56-byte
// pool descriptor (frame number from 1; 0xFFFF at offset 8 for the first
// frame of a start) and its bytes, then one 8-byte index entry {offset of
// the descriptor, frame kind} per frame and the frame count. A write that
// fails (a full disk) ends the recording with its file completed as the
// other recorders complete theirs, says so and ends the thread.
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "afx/ctime.h"
#include "archive/recorder_resources.h"

// One time range of the schedule: start, end, and whether it is in use.
struct CSchTimeRange {
  CTime m_tStart{0};
  CTime m_tEnd{0};
  w32::DWORD m_bEnabled = 0;
};

constexpr int kScheduleRanges = 10;

// The file-info block at the start of a ".qm4" file.
struct SchFileInfo {
  w32::DWORD dwFrameCount;
  w32::DWORD dwStartSeconds;
  w32::DWORD dwEndSeconds;
  w32::BYTE bDeviceAddress[4];
  w32::BYTE bReserved16;  // 0
  w32::BYTE bKind;        // 3
  w32::BYTE bReserved18[30];
  w32::SYSTEMTIME stFirstFrame;
  w32::DWORD dwReserved64;
  w32::DWORD dwMarker;  // 0x01234567 (0x89ABCDEF for stream kind 4)
  w32::BYTE bReserved72[24];
};
static_assert(sizeof(SchFileInfo) == 96);
static_assert(offsetof(SchFileInfo, stFirstFrame) == 48);
static_assert(offsetof(SchFileInfo, dwMarker) == 68);

class CSchRecord : public CRecorderResources {
 public:
  static constexpr std::size_t kThreadStackSize = 1000;
  static constexpr w32::DWORD kIdleWaitMs = 1000;
  static constexpr int kTimeCheckPasses = 31;
  static constexpr w32::DWORD kFramesBeforeRollOver = 6000;
  static constexpr w32::DWORD kIndexEntries = kIndexTableSize / 8;
  static constexpr int kStartSearchSlots = 20;
  static constexpr w32::BYTE kStateIdle = 0, kStateStarting = 1, kStateAppending = 2,
                             kStateFinishing = 3;
  static constexpr w32::BYTE kKindStart = 3, kKindRollOver = 1;
  static constexpr const char* kCreateFailedText = "Create schedule record file is failed";

  CSchRecord();
  // A file still open is finished.
  ~CSchRecord();

  // Starts Sch_Record_Thread. 1, or 0.
  int CreateThread();
  // When a file is open: asks the thread to finish and waits up to 500 ms. 1.
  int StopRecord();
  // Ends the thread once it has finished the open file (asked to, waited
  // for up to kEndWaitMs), waiting 10 ms for it, else terminating it. 1.
  int ExitThread();
  // The session's end: asks the thread to finish the open file (no wait);
  // then waits until it has, up to `deadlineMs` on the layer's clock (doing
  // so here once the thread has ended without). The path of a file still
  // open then, else "".
  void StopForEnd();
  CString FinishForEnd(std::uint64_t deadlineMs);

  // The thread's body (Sch_Record_Thread runs it).
  w32::DWORD Run();

  // "SCH_MJPEG_" YYMMDD "T" hhmmss ".qm4".
  static CString MakeFileName(const w32::SYSTEMTIME& time);

  // 0xFF: the next pooled frame stamps the recording's start data.
  w32::BYTE m_bInfoPending = 0xFF;
  SchFileInfo m_FileInfo = {};
  w32::HANDLE m_hRecordFile = 0;  // 0 when no file is open
  w32::DWORD m_dwFrameNumber = 0;
  w32::BYTE m_byState = kStateIdle;
  CString m_strFilePath;  // the open (or last) file

  // The ranges of the "Schedule Record" page: the enabled ones are the
  // first m_nRangeCount, sorted by start.
  int m_nRangeCount = 0;
  int m_fEditMode = 0;  // 1 while the time dialog edits an existing range
  CSchTimeRange m_TimeRange[kScheduleRanges];

 private:
  // The first enabled range holding `now`, or -1.
  int MatchingRange(const CTime& now) const;
  // Creates the next file and fills its info block (the device address
  // and first-frame time are kept across a roll-over). False when it
  // cannot be created.
  bool CreateFile();
  // Writes at the file position; a write that fails (not whole) is noted
  // for the close and ends the recording.
  bool Write(const void* data, w32::DWORD n);
  bool WriteInfoBlock();
  // Cuts the file behind the last frame written whole.
  void CutAfterFrames();
  // Writes the slot's frame, starting the next file first when this one is
  // full. False when that next file could not be made.
  bool WriteSlot(int slot, bool startOfRecording);
  // Completes and closes the open file (count, end, trailer): the frames
  // written whole stay, anything behind them is cut. On a full disk without
  // room for the trailer the last frames are given up until it fits, as
  // CRecordFile::CloseFile does, so the block counts the frames the file
  // holds; when that fails the frames left stay behind a count of 0. A file
  // that could not take its info block is deleted.
  void CloseFile();
  // State 3: the file closed, the recording over.
  void Finish();
  w32::BYTE KindOf(int slot) const;

  CTime m_tRangeEnd{0};
  int m_iReadIndex = 0;  // the slot written next
  w32::DWORD m_dwFileOffset = 0;  // where the next frame starts
  bool m_fInfoWritten = false;    // the open file holds its info block
  bool m_fWriteFailed = false;    // a write to the open file failed
  w32::DWORD m_dwWriteError = 0;  // the error of the last write that failed
};

w32::DWORD Sch_Record_Thread(w32::LPVOID recorder);
