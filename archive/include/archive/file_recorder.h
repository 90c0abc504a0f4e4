// What the alarm and manual recorders share: each writes one record file at
// a time from the pre-alarm pool through its record file writer, on a thread
// of its own with the writer's frame buffer.
#pragma once

#include <cstddef>

#include "archive/record_file.h"
#include "archive/recorder_resources.h"

class CFileRecorder : public CRecorderResources {
 public:
  static constexpr std::size_t kFrameBufferSize = 102400;
  static constexpr std::size_t kThreadStackSize = 1000;

  // `kind` is the record file's kind (CRecordFile::kKindAlarm or kKindManual).
  explicit CFileRecorder(w32::BYTE kind) : CRecorderResources(true), m_File(kind) {
    m_lpFrameBuffer = m_File.m_lpFrameBuffer;
  }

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

  // Header image, frame buffer, index table, frame number and file offset of
  // the file being written.
  CRecordFile m_File;
  w32::BYTE* m_lpFrameBuffer = nullptr;  // the writer's buffer, kFrameBufferSize
  w32::HANDLE m_hRecordFile = 0;         // 0 when no file is open
};
