// A frame record file: an 80-byte header (frame count, time of the last frame
// in seconds), then each frame's data between two 40-byte records. The file
// is made at the first write and its header is final when the writer goes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "afx/cstring.h"
#include "w32/base.h"

constexpr std::uint32_t kRecordFrameMagic = 0xADFBCE23;

class CRecordFileWriter {
 public:
  CRecordFileWriter(int param1, int param2, const char* fileName, int param3);
  ~CRecordFileWriter();
  CRecordFileWriter(const CRecordFileWriter&) = delete;
  CRecordFileWriter& operator=(const CRecordFileWriter&) = delete;

  // Record, data, record; the header every 10th frame. False when the file
  // cannot be made or written.
  bool WriteFrame(const void* data, std::uint32_t length, const std::uint8_t bytes[3],
                  std::uint32_t timeMs, const std::uint32_t values[4]);
  // The same with the tick count as time and the local time in the record.
  bool WriteFrameNow(const void* data, std::uint32_t length, std::uint8_t first,
                     std::uint8_t third);
  void WriteFileHeader();

  w32::BYTE m_Header[80] = {};
  std::FILE* m_pFile = nullptr;
  std::uint32_t m_dwFrames = 0;
  int m_iParam1, m_iParam2;
  CString m_strFileName;
  int m_iParam3;
};
