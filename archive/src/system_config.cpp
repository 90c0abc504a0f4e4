#include "archive/system_config.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/kernel.h"

SystemConfig g_SystemConfig;

namespace {
constexpr w32::DWORD kRecordBytes = sizeof(AlarmDbRecord);

// Opens or creates the list, as `disposition` says, for reading and writing, shared.
w32::HANDLE OpenList(const char* path, w32::DWORD disposition) {
  return w32::CreateFile(path, w32::GENERIC_READ | w32::GENERIC_WRITE,
                         w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE, nullptr, disposition,
                         w32::FILE_ATTRIBUTE_NORMAL, 0);
}
// Opens an existing list for reading only, shared.
w32::HANDLE OpenListForReading(const char* path) {
  return w32::CreateFile(path, w32::GENERIC_READ, w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE,
                         nullptr, w32::OPEN_EXISTING, w32::FILE_ATTRIBUTE_NORMAL, 0);
}
bool ReadAt(w32::HANDLE h, w32::DWORD offset, void* buf, w32::DWORD n) {
  w32::DWORD got = 0;
  w32::SetFilePointer(h, static_cast<w32::LONG>(offset), nullptr, w32::FILE_BEGIN);
  return w32::ReadFile(h, buf, n, &got, nullptr) && got == n;
}
bool WriteAt(w32::HANDLE h, w32::DWORD offset, const void* buf, w32::DWORD n) {
  w32::DWORD put = 0;
  w32::SetFilePointer(h, static_cast<w32::LONG>(offset), nullptr, w32::FILE_BEGIN);
  return w32::WriteFile(h, buf, n, &put, nullptr) && put == n;
}
// Whole records the file really holds behind its header; a short or cut
// file never makes us read or append past its end.
w32::DWORD RecordsPresent(w32::HANDLE h) {
  w32::DWORD size = w32::GetFileSize(h, nullptr);
  return size == 0xFFFFFFFFu || size < sizeof(AlarmDbHeader)
             ? 0
             : (size - w32::DWORD(sizeof(AlarmDbHeader))) / kRecordBytes;
}
bool FileExists(const char* path) {
  return w32::GetFileAttributes(path) != w32::INVALID_FILE_ATTRIBUTES;
}
// Renames the file at `path` (".dat") to "<name>-damaged.dat", or
// "<name>-damaged_2.dat", "_3", ... when that is taken: an earlier file moved
// aside is never replaced. False when it could not be moved (it stays).
bool MoveAside(const CString& path) {
  const CString stem = path.Left(path.GetLength() - 4) + "-damaged";
  for (int n = 1; n < 1000; ++n) {
    const CString to =
        n == 1 ? stem + ".dat" : stem + "_" + CString(std::to_string(n).c_str()) + ".dat";
    if (w32::MoveFile(path, to)) return true;
    if (w32::GetLastError() != w32::ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}
// Copies a text into a fixed field, cut to leave room for the terminator.
template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, strnlen(text, N - 1));
}
}  // namespace

SystemConfig::SystemConfig() { m_hSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr); }

SystemConfig::~SystemConfig() {
  delete[] m_lpAlarmDBItem_Struct;
  AlarmDB_CloseFile();
  if (m_hSemaphore) w32::CloseHandle(m_hSemaphore);
}

void SystemConfig::Lock() { w32::WaitForSingleObject(m_hSemaphore, w32::INFINITE); }
void SystemConfig::Unlock() { w32::ReleaseSemaphore(m_hSemaphore, 1, nullptr); }

CString SystemConfig::AlarmDB_DefaultPath() { return ProgramFolderFile("AlarmData.dat"); }

int SystemConfig::AlarmDB_BeginItem(const char* path) {
  Lock();
  m_PendingRecord = AlarmDbRecord{};
  CopyText(m_PendingRecord.szPath, path);
  Unlock();
  return 1;
}

void SystemConfig::AlarmDB_StampStartTime(const w32::SYSTEMTIME& time) {
  w32::SYSTEMTIME& t = m_PendingRecord.stStart;
  t = time;
  t.wDayOfWeek = 0;
  t.wMilliseconds = 0;
}

AlarmDbFile SystemConfig::AlarmDB_OpenList(const CString& path, w32::HANDLE* file,
                                           AlarmDbHeader* header, bool createMissing) {
  Lock();
  const AlarmDbFile found = OpenListLocked(path, file, header);
  if (found == AlarmDbFile::kMissing && createMissing) {
    // Under the lock, and only where nothing is: a list the recorder or
    // another program wrote meanwhile is never replaced by an empty one.
    const w32::HANDLE h = OpenList(path, w32::CREATE_NEW);
    if (h != w32::INVALID_HANDLE_VALUE) {
      const AlarmDbHeader empty = {kAlarmDbMagic, 0};
      WriteAt(h, 0, &empty, sizeof empty);
      w32::CloseHandle(h);
    }
  }
  Unlock();
  return found;
}

AlarmDbFile SystemConfig::OpenListLocked(const CString& path, w32::HANDLE* file,
                                         AlarmDbHeader* header) {
  *file = w32::INVALID_HANDLE_VALUE;
  *header = {};
  w32::HANDLE h = OpenList(path, w32::OPEN_EXISTING);
  // A list that cannot be written (read-only, or held by another program
  // that shares no writing) is still read: its writes fail and are said.
  if (h == w32::INVALID_HANDLE_VALUE) h = OpenListForReading(path);
  if (h == w32::INVALID_HANDLE_VALUE)
    return FileExists(path) ? AlarmDbFile::kNotOpened : AlarmDbFile::kMissing;
  w32::DWORD got = 0;
  w32::SetFilePointer(h, 0, nullptr, w32::FILE_BEGIN);
  if (!w32::ReadFile(h, header, sizeof *header, &got, nullptr)) {
    // A read error says nothing of what the file holds: it stays as it is.
    w32::CloseHandle(h);
    return AlarmDbFile::kUnreadable;
  }
  if (got < sizeof *header) {
    *file = h;
    return AlarmDbFile::kShort;
  }
  if (header->wMagic == kAlarmDbMagic) {
    *file = h;
    return AlarmDbFile::kList;
  }
  // Not an alarm list (damaged, or of another program): it may still be the
  // only index of the alarm recordings, so it is moved aside whole and a new
  // list takes its place.
  w32::CloseHandle(h);
  return MoveAside(path) ? AlarmDbFile::kMovedAside : AlarmDbFile::kNotMoved;
}

int SystemConfig::WriteNewList(w32::HANDLE file) {
  m_Header = {kAlarmDbMagic, 1};
  return WriteAt(file, 0, &m_Header, sizeof m_Header) &&
                 WriteAt(file, sizeof m_Header, &m_PendingRecord, kRecordBytes)
             ? kAlarmDbAdded
             : kAlarmDbNotWritten;
}

int SystemConfig::AppendTo(w32::HANDLE h, AlarmDbHeader header) {
  const w32::DWORD count = std::min<w32::DWORD>(header.wCount, RecordsPresent(h));
  if (count < kAlarmDbMaxRecords) {
    // The record first: a header that counts it is written only once it is there.
    if (!WriteAt(h, sizeof header + count * kRecordBytes, &m_PendingRecord, kRecordBytes))
      return kAlarmDbNotWritten;
    header.wCount = static_cast<w32::WORD>(count + 1);
    return WriteAt(h, 0, &header, sizeof header) ? kAlarmDbAdded : kAlarmDbNotWritten;
  }
  // Full: the oldest entry makes room, the count stays. Records that could
  // not be read are never written back in place of the list.
  std::vector<AlarmDbRecord> records(count);
  if (!ReadAt(h, sizeof header, records.data(), count * kRecordBytes)) return kAlarmDbUnreadable;
  std::move(records.begin() + 1, records.end(), records.begin());
  records.back() = m_PendingRecord;
  if (!WriteAt(h, sizeof header, records.data(), count * kRecordBytes)) return kAlarmDbNotWritten;
  if (count != header.wCount) {
    header.wCount = static_cast<w32::WORD>(count);
    if (!WriteAt(h, 0, &header, sizeof header)) return kAlarmDbNotWritten;
  }
  return kAlarmDbAdded;
}

int SystemConfig::AlarmDB_AddItem(w32::DWORD frames, const char* strSourceIP) {
  Lock();
  m_PendingRecord.wSequence = m_Header.wCount;
  ++m_Header.wCount;
  m_PendingRecord.bFlags = 0;
  m_PendingRecord.dwFrames = frames;
  CopyText(m_PendingRecord.szServer, strSourceIP);

  const CString path = AlarmDB_DefaultPath();
  w32::HANDLE h = w32::INVALID_HANDLE_VALUE;
  AlarmDbHeader header = {};
  int result = kAlarmDbNotWritten;
  switch (OpenListLocked(path, &h, &header)) {
    case AlarmDbFile::kMissing:
    case AlarmDbFile::kMovedAside:
      // Only a missing list is created: a file that appeared meanwhile is
      // never replaced by a list of one entry.
      h = OpenList(path, w32::CREATE_NEW);
      if (h != w32::INVALID_HANDLE_VALUE) result = WriteNewList(h);
      break;
    case AlarmDbFile::kShort:
      // Shorter than a header, it holds no entry: the new list is written over it.
      result = WriteNewList(h);
      break;
    case AlarmDbFile::kList:
      result = AppendTo(h, header);
      break;
    case AlarmDbFile::kUnreadable:
      result = kAlarmDbUnreadable;
      break;
    case AlarmDbFile::kNotMoved:
    case AlarmDbFile::kNotOpened:
      break;  // left as it is; the caller says the entry is not listed
  }
  if (h != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(h);
  Unlock();
  return result;
}

int SystemConfig::AlarmDB_AllocateBuffer() {
  Lock();
  ReleaseCopy();
  m_lpAlarmDBItem_Struct = new (std::nothrow) w32::BYTE[m_Header.wCount * kRecordBytes]();
  if (m_lpAlarmDBItem_Struct) m_dwAlarmDBItemCount = m_Header.wCount;
  Unlock();
  return m_lpAlarmDBItem_Struct ? 1 : 0;
}

void SystemConfig::ReleaseCopy() {
  delete[] m_lpAlarmDBItem_Struct;
  m_lpAlarmDBItem_Struct = nullptr;
  m_dwAlarmDBItemCount = 0;
}

int SystemConfig::AlarmDB_FreeBuffer() {
  Lock();
  ReleaseCopy();
  Unlock();
  return 1;
}

int SystemConfig::AlarmDB_SaveFile() {
  Lock();
  if (!m_fDirty) {
    Unlock();
    return 1;
  }
  const CString path = m_strAlarmDBPath.IsEmpty() ? AlarmDB_DefaultPath() : m_strAlarmDBPath;
  const AlarmDbRecord* items = m_lpAlarmDBItem_Struct ? AlarmDB_Items() : nullptr;
  const w32::DWORD itemCount = items ? m_dwAlarmDBItemCount : 0;

  // What the file holds now (entries appended since the page loaded its copy
  // included), or nothing when it is missing.
  bool existed = false;
  AlarmDbHeader header = {};
  std::vector<AlarmDbRecord> records;
  w32::HANDLE h = OpenList(path, w32::OPEN_EXISTING);
  if (h == w32::INVALID_HANDLE_VALUE && FileExists(path)) {
    // A list that cannot be written (read-only, held by another program) is
    // not replaced: the changes stay marked for the next save.
    Unlock();
    return 0;
  }
  if (h != w32::INVALID_HANDLE_VALUE) {
    existed = true;
    if (ReadAt(h, 0, &header, sizeof header)) {
      records.resize(std::min<w32::DWORD>(header.wCount, RecordsPresent(h)));
      ReadAt(h, sizeof header, records.data(), w32::DWORD(records.size()) * kRecordBytes);
    }
    w32::CloseHandle(h);
  }
  // The new list is written beside the old one and replaces it only once it
  // is complete: a full disk, a failed write or an end of the program in
  // the middle leaves the old list as it was.
  const CString temp = path + ".new";
  h = OpenList(temp, w32::CREATE_ALWAYS);
  if (h == w32::INVALID_HANDLE_VALUE) {
    Unlock();  // the changes stay marked for the next save
    return 0;
  }

  bool ok = true;
  w32::WORD written = 0;
  auto put = [&](const AlarmDbRecord& r) {
    AlarmDbRecord out = r;
    out.bFlags = 0;  // the page's marks never reach the file
    ok = ok && WriteAt(h, sizeof header + written * kRecordBytes, &out, kRecordBytes);
    if (ok) ++written;  // only records written are counted
  };
  if (!existed) {
    header = {0, 0};
    ok = WriteAt(h, 0, &header, sizeof header);
    for (w32::DWORD i = 0; i < itemCount; ++i)
      if (!(items[i].bFlags & kAlarmItemDeleted)) put(items[i]);
  } else {
    ok = WriteAt(h, 0, &header, sizeof header);
    std::set<std::string> deleted;
    for (w32::DWORD i = 0; i < itemCount; ++i)
      if (items[i].bFlags & kAlarmItemDeleted)
        deleted.emplace(items[i].szPath, strnlen(items[i].szPath, sizeof items[i].szPath));
    for (const AlarmDbRecord& r : records)
      if (!deleted.count(std::string(r.szPath, strnlen(r.szPath, sizeof r.szPath)))) put(r);
  }
  header = {kAlarmDbMagic, written};
  ok = ok && WriteAt(h, 0, &header, sizeof header);
  w32::CloseHandle(h);
  if (!ok || !w32::MoveFileEx(temp, path, w32::MOVEFILE_REPLACE_EXISTING)) {
    w32::DeleteFile(temp);
    Unlock();  // the old list stays; the changes stay marked for the next save
    return 0;
  }

  m_fDirty = 0;
  ReleaseCopy();
  Unlock();
  return 1;
}

int SystemConfig::AlarmDB_CloseFile() {
  if (m_hFile && m_hFile != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(m_hFile);
  m_hFile = 0;
  return 1;
}
