// The local alarm list ("AlarmData.dat" in the program folder): one entry per
// alarm recording, at most 1024, oldest first. One process-wide object,
// built before the application starts and guarded by its own semaphore.
//
// File layout (little-endian): a 4-byte AlarmDbHeader {magic 0x9987, record
// count}, then count AlarmDbRecords of 316 bytes.
#pragma once

#include <cstddef>

#include "afx/cstring.h"
#include "w32/base.h"

struct AlarmDbHeader {
  w32::WORD wMagic;
  w32::WORD wCount;
};
static_assert(sizeof(AlarmDbHeader) == 4);

struct AlarmDbRecord {
  w32::WORD wSequence;  // the header image's count when the entry was appended
  w32::BYTE bReserved;
  w32::BYTE bFlags;         // 0 in the file; the list page's marks in memory
  w32::SYSTEMTIME stStart;  // local time of the first frame pooled for the recording
  char szPath[260];         // the record file, zero-terminated
  w32::DWORD dwFrames;      // frames in the recording
  char szServer[32];        // "Server Name" when the recording ended, zero-terminated
};
static_assert(sizeof(AlarmDbRecord) == 316);
static_assert(offsetof(AlarmDbRecord, szPath) == 20);
static_assert(offsetof(AlarmDbRecord, dwFrames) == 280);
static_assert(offsetof(AlarmDbRecord, szServer) == 284);

constexpr w32::WORD kAlarmDbMagic = 0x9987;
constexpr w32::WORD kAlarmDbMaxRecords = 1024;
constexpr w32::BYTE kAlarmItemFileMissing = 0x1;  // list page: record file not found
constexpr w32::BYTE kAlarmItemDeleted = 0x2;      // list page: deleted, not yet rewritten

// What SystemConfig::AlarmDB_AddItem did with the entry.
constexpr int kAlarmDbAdded = 1;        // it is in the list
constexpr int kAlarmDbNotWritten = 0;   // the list could not be opened, moved aside or written
constexpr int kAlarmDbUnreadable = -1;  // the list's header could not be read: the file is kept
// What the program says of an entry that is not in the list.
constexpr const char* kAlarmDbWriteFailedText = "Write alarm database file is failed";
constexpr const char* kAlarmDbReadFailedText = "Read alarm database file is failed";
// What stood at the list's path when it was opened (SystemConfig::AlarmDB_OpenList).
enum class AlarmDbFile {
  kList,        // an alarm list: open, its header read
  kMissing,     // nothing
  kShort,       // a file shorter than a header, which holds no entry: open
  kMovedAside,  // not an alarm list: renamed "AlarmData-damaged.dat" ("_2", "_3", ...)
  kNotMoved,    // not an alarm list, and it could not be renamed: left where it is
  kUnreadable,  // its header could not be read: left as it is
  kNotOpened,   // something that cannot be opened (a folder, a file locked by another program)
};

class SystemConfig {
 public:
  SystemConfig();
  ~SystemConfig();
  SystemConfig(const SystemConfig&) = delete;
  SystemConfig& operator=(const SystemConfig&) = delete;

  // Under the semaphore: clears the pending record and copies the record
  // file's full path into it (at most 259 characters). Returns 1.
  int AlarmDB_BeginItem(const char* path);
  // Stamps the pending record's start time (year to second). The pool writer
  // calls it without the semaphore, only while a recording runs.
  void AlarmDB_StampStartTime(const w32::SYSTEMTIME& time);
  // Appends the pending record with its frame count and server text (cut to
  // 31 characters); a full list drops its oldest entry. A missing list, or
  // a file too short to hold an entry, becomes a new list of this entry; a
  // file that is not an alarm list is moved aside whole first. Returns
  // kAlarmDbAdded, kAlarmDbNotWritten (a list that cannot be opened or moved
  // aside is left as it is; a failed write) or kAlarmDbUnreadable.
  int AlarmDB_AddItem(w32::DWORD frames, const char* strSourceIP);
  // Under the semaphore: opens the list at `path` for reading and writing,
  // shared (for reading only when it cannot be written), and reads its
  // header into `header`, moving a file that is not an alarm list aside.
  // `file` is the open handle for kList and kShort (the caller closes it;
  // its position is behind the header), else INVALID_HANDLE_VALUE. With
  // `createMissing`, a missing list (kMissing) is created empty, a header of
  // count 0, unless a file appeared there meanwhile. The list page loads
  // through it.
  AlarmDbFile AlarmDB_OpenList(const CString& path, w32::HANDLE* file, AlarmDbHeader* header,
                               bool createMissing = false);
  // Under the semaphore: replaces the list page's copy by header-image count
  // cleared records. Returns 1 (0 when the memory cannot be had).
  int AlarmDB_AllocateBuffer();
  // Under the semaphore: releases the list page's copy of the records. Returns 1.
  int AlarmDB_FreeBuffer();
  // When the list page changed the list: rewrites the file without the
  // entries the copy marks deleted, keeping entries appended since the copy
  // was loaded. The new list is written to "AlarmData.dat.new" and renamed
  // over the old one once whole. Returns 1, or 0 when it could not be
  // written (the old list is kept; so is a list that cannot be opened for
  // writing, read-only or held by another program).
  int AlarmDB_SaveFile();
  // Closes the open file handle, if any. Returns 1.
  int AlarmDB_CloseFile();

  // The list file's full name: the program folder, "\" when it lacks one,
  // and "AlarmData.dat".
  static CString AlarmDB_DefaultPath();
  // The list page's copy seen as records (m_dwAlarmDBItemCount of them).
  AlarmDbRecord* AlarmDB_Items() const {
    return reinterpret_cast<AlarmDbRecord*>(m_lpAlarmDBItem_Struct);
  }

  CString m_strAlarmDBPath;  // the path the list page loaded (the rewrite uses it)
  w32::BOOL m_fDirty = 0;    // set by the list page's Delete and Clear All
  w32::HANDLE m_hFile = 0;
  w32::HANDLE m_hSemaphore = 0;
  AlarmDbHeader m_Header = {};                  // magic and count as last read, + 1 per append
  AlarmDbRecord m_PendingRecord = {};           // the entry of the alarm recording under way
  w32::BYTE* m_lpAlarmDBItem_Struct = nullptr;  // the list page's copy, count x 316 bytes
  w32::DWORD m_dwAlarmDBItemCount = 0;

 private:
  void Lock();
  void Unlock();
  void ReleaseCopy();  // the list page's copy; the caller holds the semaphore
  // AlarmDB_OpenList and the pending record's writes; the caller holds the semaphore.
  AlarmDbFile OpenListLocked(const CString& path, w32::HANDLE* file, AlarmDbHeader* header);
  int WriteNewList(w32::HANDLE file);
  int AppendTo(w32::HANDLE file, AlarmDbHeader header);
};

extern SystemConfig g_SystemConfig;
