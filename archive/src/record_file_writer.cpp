#include "archive/record_file_writer.h"

#include <cstring>

#include "w32/clock.h"
#include "w32/fs.h"

namespace {

void Put32(w32::BYTE* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = w32::BYTE(v >> (8 * i));
}

}  // namespace

CRecordFileWriter::CRecordFileWriter(int param1, int param2, const char* fileName, int param3)
    : m_iParam1(param1), m_iParam2(param2), m_strFileName(fileName), m_iParam3(param3) {}

CRecordFileWriter::~CRecordFileWriter() {
  if (!m_pFile) return;
  WriteFileHeader();
  std::fclose(m_pFile);
}

void CRecordFileWriter::WriteFileHeader() {
  if (!m_pFile) return;
  std::fseek(m_pFile, 0, SEEK_SET);
  std::fwrite(m_Header, 1, sizeof m_Header, m_pFile);
  std::fseek(m_pFile, 0, SEEK_END);
}

bool CRecordFileWriter::WriteFrame(const void* data, std::uint32_t length,
                                   const std::uint8_t bytes[3], std::uint32_t timeMs,
                                   const std::uint32_t values[4]) {
  if (!m_pFile) {
    // The named file is made at the first frame, with room for its header.
    m_pFile = w32::fopen(m_strFileName, "w+b");
    if (!m_pFile) return false;
    std::fwrite(m_Header, 1, sizeof m_Header, m_pFile);
  }
  w32::BYTE record[40] = {};
  Put32(record, m_dwFrames);
  Put32(record + 4, timeMs);
  Put32(record + 8, length);
  Put32(record + 12, kRecordFrameMagic);
  std::memcpy(record + 16, bytes, 3);
  for (int i = 0; i < 4; ++i) Put32(record + 24 + 4 * i, values[i]);
  bool ok = std::fwrite(record, 1, 40, m_pFile) == 40;
  ok = ok && (length == 0 || std::fwrite(data, 1, length, m_pFile) == length);
  ok = ok && std::fwrite(record, 1, 40, m_pFile) == 40;
  if (!ok) return false;
  ++m_dwFrames;
  Put32(m_Header, m_dwFrames);
  Put32(m_Header + 8, timeMs / 1000);
  if (m_dwFrames % 10 == 0) WriteFileHeader();
  return true;
}

bool CRecordFileWriter::WriteFrameNow(const void* data, std::uint32_t length, std::uint8_t first,
                                      std::uint8_t third) {
  const std::uint8_t bytes[3] = {first, 0, third};
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  std::uint32_t values[4];
  static_assert(sizeof values == sizeof now);
  std::memcpy(values, &now, sizeof values);
  return WriteFrame(data, length, bytes, w32::GetTickCount(), values);
}
