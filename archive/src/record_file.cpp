#include "archive/record_file.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace {
constexpr w32::DWORD kFrameMaskBase = 0xE00000FF;
constexpr w32::DWORD kMaskNoImage = 0x800;

// Appends little-endian fields to a byte buffer.
struct Packer {
  w32::BYTE* p;
  w32::DWORD pos = 0;
  void U8(w32::BYTE v) { p[pos++] = v; }
  void U16(w32::WORD v) {
    U8(w32::BYTE(v));
    U8(w32::BYTE(v >> 8));
  }
  void U32(w32::DWORD v) {
    U16(w32::WORD(v));
    U16(w32::WORD(v >> 16));
  }
};

w32::HANDLE CreateRecordFile(const CString& path, w32::DWORD disposition) {
  w32::HANDLE h = w32::CreateFile(path, w32::GENERIC_READ | w32::GENERIC_WRITE,
                                  w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE, nullptr,
                                  disposition, w32::FILE_ATTRIBUTE_NORMAL, 0);
  return h == w32::INVALID_HANDLE_VALUE ? 0 : h;
}
}  // namespace

CRecordFile::CRecordFile(w32::BYTE kind)
    : m_bKind(kind), m_lpFrameBuffer(new (std::nothrow) w32::BYTE[kFrameBufferSize]) {}

CRecordFile::~CRecordFile() {
  CloseFile();
  delete[] m_lpFrameBuffer;
  delete[] m_lpIndexTable;
  delete[] m_lpTimeStamps;
}

CString CRecordFile::MakeFileName(w32::BYTE kind, const w32::SYSTEMTIME& t, const char* cookie) {
  CString name = kind == kKindAlarm ? "ALARM_MJPEG_" : "USER_MJPEG_";
  name += FormatTwoDigits(t.wYear) + FormatTwoDigits(t.wMonth) + FormatTwoDigits(t.wDay);
  name += "T";
  name += FormatTwoDigits(t.wHour) + FormatTwoDigits(t.wMinute) + FormatTwoDigits(t.wSecond);
  if (kind == kKindAlarm) {
    name += "_";
    // The cookie comes from the device: a character that cannot stand in a
    // file name (a path separator, say) must not move or break the file.
    const int n = cookie ? int(strnlen(cookie, 4)) : 0;
    for (int i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(cookie[i]);
      name += (c < 0x20 || std::strchr("<>:\"/\\|?*", c)) ? '_' : char(c);
    }
  } else {
    name += "_UR";
  }
  return name + ".qmk";
}

CString CRecordFile::WithBackslash(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '\\') return folder + "\\";
  return folder;
}

bool CRecordFile::WriteWhole(w32::HANDLE file, const void* data, w32::DWORD n, bool& failed,
                             w32::DWORD& error) {
  w32::DWORD put = 0;
  if (w32::WriteFile(file, data, n, &put, nullptr) && put == n) return true;
  error = w32::GetLastError();
  failed = true;
  return false;
}

bool CRecordFile::Write(const void* data, w32::DWORD n) {
  return WriteWhole(m_hRecordFile, data, n, m_fWriteFailed, m_dwWriteError);
}

bool CRecordFile::RewriteHeader() {
  w32::SetFilePointer(m_hRecordFile, 0, nullptr, w32::FILE_BEGIN);
  const bool ok = Write(&m_RecordHeader, sizeof m_RecordHeader);
  w32::SetFilePointer(m_hRecordFile, 0, nullptr, w32::FILE_END);
  return ok;
}

void CRecordFile::CutToLastFrame() {
  w32::SetFilePointer(m_hRecordFile, w32::LONG(m_dwFileOffset), nullptr, w32::FILE_BEGIN);
  w32::SetEndOfFile(m_hRecordFile);
}

w32::DWORD CRecordFile::IndexEntry(w32::DWORD k) const {
  const w32::BYTE* e = m_lpIndexTable + k * 8;
  return w32::DWORD(e[0]) | w32::DWORD(e[1]) << 8 | w32::DWORD(e[2]) << 16 | w32::DWORD(e[3]) << 24;
}

void CRecordFile::GiveUpLastFrame() {
  --m_dwFrameNumber;
  m_dwFileOffset = IndexEntry(m_dwFrameNumber);
  CutToLastFrame();  // the position is now the end of the frames kept
  // The last time stamp is the kept stamp of the frame before: a disk that
  // is full (or fails to read) cannot take it from the file.
  m_dwLastTimeStamp = m_dwFrameNumber ? m_lpTimeStamps[m_dwFrameNumber - 1] : 0;
  if (m_dwFrameNumber == 0) m_RecordHeader.dwFirstTimeStamp = 0;
}

w32::DWORD CRecordFile::WriteFileHeader() {
  RecordFileHeader& h = m_RecordHeader;
  h = RecordFileHeader{};
  h.wMagic = kMagic;
  std::memcpy(h.chModel, "652M", 4);
  w32::GetLocalTime(&h.stCreated);
  h.stCreated.wMilliseconds = 0;
  CString server, user;
  if (CAppState* app = g_lpApp) {
    {
      std::lock_guard<std::mutex> lock(SessionTextLock());
      server = app->C_SettingINI.m_strServerName;
    }
    user = app->C_SettingINI.m_strUsername;
  }
  // A dotted address gives its octets; missing parts and names give 0.
  SplitToInts(server, h.bDeviceAddress, 4, ".");
  h.wFormat = 23;
  h.bKind = m_bKind;
  std::memcpy(h.chUserName, user.GetString(), strnlen(user, sizeof h.chUserName));
  h.dwFlags = 2;
  h.wHeaderLength = 88;

  w32::BYTE block[10];
  Packer pk{block};
  pk.U32(0xFFFFFFFF);
  pk.U32(0);
  pk.U16(0xFFFF);
  if (!Write(&h, sizeof h) || !Write(block, pk.pos)) return 0;
  return sizeof h + pk.pos;
}

int CRecordFile::SetFirstFrameTime(w32::DWORD timeStamp) {
  m_RecordHeader.dwFirstTimeStamp = timeStamp;
  return RewriteHeader() ? 1 : 0;
}

int CRecordFile::UpdateFileHeader(w32::DWORD frameCount, w32::DWORD timeStamp) {
  m_RecordHeader.dwFrameCount = frameCount;
  m_RecordHeader.dwLastTimeStamp = timeStamp;
  return RewriteHeader() ? 1 : 0;
}

w32::DWORD CRecordFile::WriteFrame(const PreAlarmFrameDescriptor& d, const w32::BYTE* data,
                                   w32::DWORD length) {
  // The header and the frame are assembled in the frame buffer: a frame
  // that leaves no room for its header is not written.
  const w32::DWORD headerBytes = (d.dwFrameFlags & kFrameFlagNoImage) ? 32 : 31;
  if (!m_lpFrameBuffer || length > kFrameBufferSize - headerBytes || (length && !data)) return 0;
  if (d.dwFrameNumber == 1 && !SetFirstFrameTime(d.dwTimeStamp)) return 0;

  Packer pk{m_lpFrameBuffer, 4};  // the field mask goes in front
  m_dwFieldMask = 0;
  pk.U32(d.dwFrameNumber);
  m_dwFieldMask |= 0x1;
  pk.U32(length);
  m_dwFieldMask |= 0x2;
  pk.U16(d.wWidth);
  m_dwFieldMask |= 0x4;
  pk.U16(d.wHeight);
  m_dwFieldMask |= 0x8;
  pk.U32(d.dwTimeStamp);
  m_dwFieldMask |= 0x10;
  pk.U8(d.bChannel);
  m_dwFieldMask |= 0x20;
  pk.U8(d.bByte17);
  m_dwFieldMask |= 0x40;
  pk.U8(5);
  m_dwFieldMask |= 0x80;
  if (d.dwFrameFlags & kFrameFlagNoImage) {
    pk.U8(1);
    m_dwFieldMask |= kMaskNoImage;
  }
  pk.U16(kMagic);
  m_dwFieldMask |= 0x20000000;
  pk.U16(w32::WORD(pk.pos + 4));  // header length up to and including the checksum
  m_dwFieldMask |= 0x40000000 | 0x80000000;

  const w32::DWORD summed = pk.pos;
  pk.pos = 0;
  pk.U32(m_dwFieldMask);
  pk.pos = summed;
  w32::WORD sum = 0;
  for (w32::DWORD i = 0; i < summed; ++i) sum = w32::WORD(sum + m_lpFrameBuffer[i]);
  pk.U16(sum);
  pk.U16(0xFFFF);

  if (length) std::memcpy(m_lpFrameBuffer + pk.pos, data, length);
  return Write(m_lpFrameBuffer, pk.pos + length) ? pk.pos + length : 0;
}

int CRecordFile::WriteIndexTrailer(const w32::BYTE* indexTable, w32::DWORD bytes,
                                   w32::DWORD frameCount) {
  if (indexTable && bytes && !Write(indexTable, bytes)) return 0;
  w32::BYTE count[4];
  Packer pk{count};
  pk.U32(frameCount);
  return Write(count, 4) ? 1 : 0;
}

void CRecordFile::SetIndexEntry(w32::DWORD k, w32::DWORD offset) {
  if (k >= kIndexEntries) return;
  Packer pk{m_lpIndexTable + k * 8};
  pk.U32(offset);
  pk.U32(0);
}

int CRecordFile::OpenFile(const CString& folder) {
  if (IsOpen()) CloseFile();
  m_fWriteFailed = false;
  m_dwWriteError = 0;
  if (!m_lpIndexTable) m_lpIndexTable = new (std::nothrow) w32::BYTE[kIndexTableSize];
  if (!m_lpTimeStamps) m_lpTimeStamps = new (std::nothrow) w32::DWORD[kMaxFramesPerFile];
  if (!m_lpIndexTable || !m_lpTimeStamps || !m_lpFrameBuffer) return 0;

  m_strFolder = WithBackslash(folder);
  w32::SYSTEMTIME now;
  w32::GetLocalTime(&now);
  const CString name = MakeFileName(m_bKind, now, GetSessionCookie());
  CString path = m_strFolder + name;
  // Two recordings within one second (a restart, a roll-over, an alarm that
  // stops and starts again) would share a name: the later one takes the next
  // free name, so both are kept.
  const CString stem = path.Left(path.GetLength() - 4);
  m_hRecordFile = CreateRecordFile(path, w32::CREATE_NEW);
  for (int n = 2; !m_hRecordFile && w32::GetLastError() == w32::ERROR_FILE_EXISTS && n < 1000;
       ++n) {
    path = stem + "_" + CString(std::to_string(n)) + ".qmk";
    m_hRecordFile = CreateRecordFile(path, w32::CREATE_NEW);
  }
  if (!m_hRecordFile) return 0;

  std::memset(m_lpIndexTable, 0, kIndexTableSize);
  m_dwFrameNumber = 0;
  m_dwLastTimeStamp = 0;
  m_dwFileOffset = WriteFileHeader();
  if (!m_dwFileOffset) {
    // Not even the header fits: no recording, and no file left behind (the
    // path of the last file stays).
    w32::CloseHandle(m_hRecordFile);
    m_hRecordFile = 0;
    w32::DeleteFile(path);
    return 0;
  }
  m_strFilePath = path;
  SetIndexEntry(0, m_dwFileOffset);
  return 1;
}

w32::DWORD CRecordFile::AppendFrame(const PreAlarmFrameDescriptor& descriptor,
                                    const w32::BYTE* data, w32::DWORD length) {
  if (!IsOpen()) return 0;
  const w32::DWORD headerBytes = (descriptor.dwFrameFlags & kFrameFlagNoImage) ? 32 : 31;
  if (length > kFrameBufferSize - headerBytes) return 0;
  if (m_dwFrameNumber >= kMaxFramesPerFile) {
    // The next file goes into the folder "Record Path" names now: a folder
    // changed during a long recording takes effect at its next file.
    const CString folder = g_lpApp ? g_lpApp->C_SettingINI.CompleteRecordPath() : m_strFolder;
    // A file that could be completed only by giving up frames (a full disk)
    // ends the recording: the new file would find no room either.
    if (!CloseFile() || m_fWriteFailed || !OpenFile(folder)) {
      m_fWriteFailed = true;
      return 0;
    }
  }
  PreAlarmFrameDescriptor copy = descriptor;
  copy.dwFrameNumber = m_dwFrameNumber + 1;
  const w32::DWORD written = WriteFrame(copy, data, length);
  if (!written) {
    if (m_fWriteFailed) CloseFile();  // finished with the frames written whole
    return 0;
  }
  m_lpTimeStamps[m_dwFrameNumber] = copy.dwTimeStamp;
  ++m_dwFrameNumber;
  m_dwLastTimeStamp = copy.dwTimeStamp;
  m_dwFileOffset += written;
  SetIndexEntry(m_dwFrameNumber, m_dwFileOffset);
  return written;
}

int CRecordFile::CloseFile() {
  if (!IsOpen()) return 1;
  // A frame written in part (a full disk) is cut off, which also frees room
  // for the trailer.
  if (m_fWriteFailed) CutToLastFrame();
  // A file without frames has no first time stamp (the first frame may have
  // set it before its write failed).
  if (m_dwFrameNumber == 0) m_RecordHeader.dwFirstTimeStamp = 0;
  auto writeTrailer = [&] {
    return WriteIndexTrailer(m_lpIndexTable, 8 * m_dwFrameNumber, m_dwFrameNumber) &&
           UpdateFileHeader(m_dwFrameNumber, m_dwLastTimeStamp);
  };
  bool completed = writeTrailer();
  // A full disk with no room for the trailer: the last frames are given up
  // one by one until trailer and count fit (each frees its bytes and its
  // index entry), so the file keeps an index and a header that counts the
  // frames it holds. Once the bytes given up exceed the trailer and a block
  // of the disk, cutting frees nothing here (another program takes the
  // bytes, a snapshot of the file system holds the blocks): the rest stays.
  const w32::DWORD end = m_dwFileOffset;
  const w32::DWORD mostGivenUp = 8 * m_dwFrameNumber + 4 + kDiskBlockBytes;
  while (!completed && m_dwWriteError == w32::ERROR_DISK_FULL && m_dwFrameNumber > 0 &&
         end - m_dwFileOffset <= mostGivenUp) {
    GiveUpLastFrame();
    completed = writeTrailer();
  }
  if (!completed) {
    // Another failure, or no room even for the trailer: the file is left as
    // one never closed, the frames it holds behind a header that counts none.
    CutToLastFrame();
    UpdateFileHeader(0, 0);
  }
  m_fWriteFailed = m_fWriteFailed || !completed;
  m_dwClosedFrames = completed ? m_dwFrameNumber : 0;
  delete[] m_lpIndexTable;
  m_lpIndexTable = nullptr;
  delete[] m_lpTimeStamps;
  m_lpTimeStamps = nullptr;
  w32::CloseHandle(m_hRecordFile);
  m_hRecordFile = 0;
  m_dwFrameNumber = 0;
  m_dwLastTimeStamp = 0;
  m_dwFileOffset = 0;
  return completed ? 1 : 0;
}
