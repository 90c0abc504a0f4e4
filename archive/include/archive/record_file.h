// One ".qmk" record file being written, shared by the alarm and the manual
// recorder (they differ only in the file name and the kind byte); the
// recorders' five writing operations call it.
//
// A file is: an 80-byte RecordFileHeader, an 8-byte extension block
// (0xFFFFFFFF, 0) and 0xFFFF; then each frame behind a self-describing
// RecordFrameHeader of 31 bytes (32 for a frame without image); then the
// index trailer: one 8-byte entry {offset of the frame header, 0} per frame
// and the frame count. The first frame starts at offset 90. All integers
// are little-endian. The external player reads every field, so none may move.
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "archive/pre_alarm_buffer.h"
#include "w32/base.h"

struct RecordFileHeader {
  w32::WORD wMagic;         // 0x4B51
  w32::WORD wHeaderLength;  // 88: this header plus the extension block
  char chModel[4];          // "652M", no terminator
  w32::BYTE bReserved8[16];
  w32::SYSTEMTIME stCreated;  // local time, day of week filled in, ms 0
  w32::DWORD dwFirstTimeStamp;
  w32::DWORD dwLastTimeStamp;
  w32::DWORD dwFrameCount;
  w32::BYTE bDeviceAddress[4];  // the octets of "Server Name"
  w32::WORD wFormat;            // 23
  w32::BYTE bReserved58;
  w32::BYTE bKind;      // 1 alarm, 0 manual
  char chUserName[16];  // "Username", zero padded, no terminator when full
  w32::DWORD dwFlags;   // 2: an extension block follows
};
static_assert(sizeof(RecordFileHeader) == 80);
static_assert(offsetof(RecordFileHeader, stCreated) == 24);
static_assert(offsetof(RecordFileHeader, bDeviceAddress) == 52);
static_assert(offsetof(RecordFileHeader, bKind) == 59);
static_assert(offsetof(RecordFileHeader, dwFlags) == 76);

class CRecordFile {
 public:
  static constexpr w32::BYTE kKindManual = 0;
  static constexpr w32::BYTE kKindAlarm = 1;
  static constexpr w32::WORD kMagic = 0x4B51;
  static constexpr w32::DWORD kFileHeaderBytes = 90;  // header, extension block, 0xFFFF
  static constexpr w32::DWORD kFrameBufferSize = 102400;
  static constexpr w32::DWORD kIndexEntries = 20000;
  static constexpr w32::DWORD kIndexTableSize = kIndexEntries * 8;
  static constexpr w32::DWORD kMaxFramesPerFile = 6000;
  static constexpr w32::DWORD kMaxFrameHeaderBytes = 32;
  // A block of the disk: the close on a full disk gives up frames worth at
  // most its trailer and one block.
  static constexpr w32::DWORD kDiskBlockBytes = 4096;

  explicit CRecordFile(w32::BYTE kind);
  // A file still open is completed (header, trailer) and closed.
  ~CRecordFile();
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // "ALARM_MJPEG_" YYMMDD "T" hhmmss "_" c ".qmk" (c: the first four
  // characters of the session cookie) or "USER_MJPEG_" YYMMDD "T" hhmmss
  // "_UR" ".qmk".
  static CString MakeFileName(w32::BYTE kind, const w32::SYSTEMTIME& time, const char* cookie);
  // The folder with "\" appended when it does not end in one.
  static CString WithBackslash(const CString& folder);

  // The five writing operations; each writes at the current file position.
  // Clears and fills the header image, writes it, the extension block and
  // 0xFFFF. Returns the bytes written (90).
  w32::DWORD WriteFileHeader();
  // Stores the first time stamp and rewrites the header image. Returns 1.
  int SetFirstFrameTime(w32::DWORD timeStamp);
  // Stores the frame count and last time stamp and rewrites the header image. Returns 1.
  int UpdateFileHeader(w32::DWORD frameCount, w32::DWORD timeStamp);
  // Writes the frame header and the frame in one write (numbered by the
  // descriptor copy; frame 1 also sets the first time stamp). Returns the
  // bytes written; 0 when the write failed, and 0, writing nothing, when
  // header and frame together do not fit the frame buffer.
  w32::DWORD WriteFrame(const PreAlarmFrameDescriptor& descriptor, const w32::BYTE* data,
                        w32::DWORD length);
  // Writes the first `bytes` bytes of the index table, then the frame count. Returns 1.
  int WriteIndexTrailer(const w32::BYTE* indexTable, w32::DWORD bytes, w32::DWORD frameCount);

  // Opens a new file in the folder, named after the local time, and writes
  // its header. A new recording never replaces or reuses an existing file:
  // when the name is taken (two recordings within one second) the next free
  // name, with "_2", "_3", ... before ".qmk", is taken instead. Returns 1, or
  // 0 when no file could be created or its header not written (none is open
  // then).
  int OpenFile(const CString& folder);
  // Numbers the frame in a copy of its descriptor, writes it and records its
  // offset. The 6001st frame of a file closes it and goes to a new file as
  // frame 1, in the folder the setting "Record Path" names at that moment. Returns the bytes
  // written, 0 when nothing was written: a frame too long for the frame buffer is left out, a
  // failed write closes the file (WriteFailed() tells).
  w32::DWORD AppendFrame(const PreAlarmFrameDescriptor& descriptor, const w32::BYTE* data,
                         w32::DWORD length);
  // Completes the open file and closes it: the frames written whole stay,
  // anything behind them is cut, then index trailer, frame count and last
  // time stamp (a file of no frames has no time stamps). On a full disk
  // without room for the trailer the last frames are given up until it fits
  // (WriteFailed() tells), so the header counts the frames the file holds;
  // m_dwClosedFrames is the count kept. When even that cannot be written,
  // or giving up more than the trailer's size and a disk block freed no
  // room, the frames left stay behind a header whose count is 0, as for a
  // file never closed. Releases the index table. Returns 1 when the file
  // was completed (or none was open), else 0.
  int CloseFile();
  bool IsOpen() const { return m_hRecordFile != 0; }
  // A write to the current recording failed (cleared by OpenFile).
  bool WriteFailed() const { return m_fWriteFailed; }
  // Writes the n bytes at the file's position; when they are not all
  // written, sets `failed` and keeps the error in `error`.
  static bool WriteWhole(w32::HANDLE file, const void* data, w32::DWORD n, bool& failed,
                         w32::DWORD& error);

  w32::BYTE m_bKind;
  RecordFileHeader m_RecordHeader = {};
  w32::DWORD m_dwFieldMask = 0;          // field mask of the frame being written
  w32::HANDLE m_hRecordFile = 0;         // 0 when no file is open
  w32::DWORD m_dwFileOffset = 0;         // where the next frame starts
  w32::DWORD m_dwFrameNumber = 0;        // frames written to the open file
  w32::DWORD m_dwLastTimeStamp = 0;      // time stamp of the last frame written
  w32::BYTE* m_lpFrameBuffer = nullptr;  // kFrameBufferSize: frame header + frame
  w32::BYTE* m_lpIndexTable = nullptr;   // kIndexTableSize: entry k = offset of frame k + 1
  CString m_strFolder;                   // folder of the open file
  CString m_strFilePath;                 // full path of the open (or last) file
  w32::DWORD m_dwClosedFrames = 0;       // the frame count of the file closed last

 private:
  bool m_fWriteFailed = false;
  w32::DWORD m_dwWriteError = 0;  // the error of the last write that failed
  // kMaxFramesPerFile: stamp k = time stamp of frame k + 1 of the open file,
  // so a frame given up leaves its predecessor's stamp without a read.
  w32::DWORD* m_lpTimeStamps = nullptr;

  bool Write(const void* data, w32::DWORD n);
  bool RewriteHeader();
  // Cuts the file behind the last frame written whole.
  void CutToLastFrame();
  // Index entry k: where frame k + 1 starts (where the file ends after frame k).
  w32::DWORD IndexEntry(w32::DWORD k) const;
  // Cuts the last frame written off the file and forgets it; the position
  // is then the end of the frames kept.
  void GiveUpLastFrame();
  void SetIndexEntry(w32::DWORD k, w32::DWORD offset);
};
