// A Windows view of the file system.
//
// The system builds Windows paths ("BMP\LOGIN\enter.bmp", "c:\", a program
// folder ending in "\"). Every file call of this module takes such a path,
// resolves it to a Linux path and works there:
//
// - "\" and "/" both separate components; "." and ".." are folded lexically
//   and never climb above the root of the drive.
// - Drive letters map to Linux folders: C: is the home folder ($HOME, read at
//   every call) and Z: is "/", so every Linux path has a Windows form. Other
//   letters are unmapped until SetDriveRoot maps them; a path on an unmapped
//   drive and an empty path resolve to "" and the calls fail with
//   ERROR_PATH_NOT_FOUND. A network (UNC) path ("\\server\share\...") names
//   no share this machine offers: it resolves to "" and the calls fail with
//   ERROR_BAD_NETPATH.
// - "\dir" is relative to the root of the current folder's drive, "X:dir" to
//   the current folder when that is on X: (else to the root of X:), and a
//   path without drive or leading separator to the layer's current folder
//   (GetCurrentDirectory / SetCurrentDirectory; it starts as the process's
//   working folder and never changes the process's own).
// - Each component is taken as written when that name exists, else the first
//   entry (in byte order) that equals it ignoring letter case; a component
//   with no match is kept as written, so new files get the caller's spelling.
// - Names are Windows-1252 in the system and UTF-8 on disk.
//
// File handles live in the kernel module's handle table, so CloseHandle
// closes them. Sharing modes are enforced between the opens of this process.
// The C run-time calls at the end open files in binary mode whatever the
// mode says ("t" is accepted and ignored): no line-end translation happens.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "w32/base.h"

namespace w32 {

// ---- CreateFile ----
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Drive types of GetDriveType.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  CHAR cFileName[MAX_PATH] = {};
  CHAR cAlternateFileName[14] = {};
};
using WIN32_FIND_DATAA = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// `sa` and `overlapped` parameters are accepted and ignored. Failures answer
// INVALID_HANDLE_VALUE / FALSE with GetLastError set.
// OPEN_ALWAYS and CREATE_ALWAYS on an existing file set ERROR_ALREADY_EXISTS
// (and succeed), as the platform does; CREATE_NEW fails with ERROR_FILE_EXISTS,
// also when another process made the file while the call ran. A read-only
// file (without its owner's write permission) opened for writing, or to be
// cut, fails with ERROR_ACCESS_DENIED, also for the superuser.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPVOID sa, DWORD disposition, DWORD flags,
                  HANDLE templateFile);
BOOL ReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPVOID overlapped);
BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPVOID overlapped);
// The new position's low 32 bits (and high ones through distHigh); a
// position before the start fails with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetEndOfFile(HANDLE h);
DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh);
BOOL FlushFileBuffers(HANDLE h);
BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);

// "*" and "?" wildcards, matched ignoring case; "*.*" matches every name.
// The listing is taken when FindFirstFile runs; "." and ".." are listed for
// folders other than a drive root. FindClose (or CloseHandle) ends a search.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE h, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE h);

BOOL CreateDirectory(LPCSTR path, LPVOID sa);
BOOL RemoveDirectory(LPCSTR path);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL DeleteFile(LPCSTR path);
// Fails with ERROR_ALREADY_EXISTS when the target exists; moves files across
// file systems by copying.
BOOL MoveFile(LPCSTR from, LPCSTR to);
// With MOVEFILE_REPLACE_EXISTING an existing file (not a folder) is replaced
// in one step, on the same file system only; without it, as MoveFile.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
DWORD GetFileAttributes(LPCSTR path);

// The executable's own path in Windows form (module must be 0). Copies at
// most size-1 characters and terminates; a cut name answers size and sets
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size);
// The current folder without a trailing "\" (except at a drive root). When
// buf is too small, answers the size needed including the terminator.
DWORD GetCurrentDirectory(DWORD size, LPSTR buf);
BOOL SetCurrentDirectory(LPCSTR path);
// The absolute Windows form of a path (folded, separators made "\").
DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buf, LPSTR* filePart);
// DRIVE_FIXED for a mapped letter whose folder exists; for the root of a
// mounted removable, optical or network volume in Windows form (such as
// "Z:\media\usb\"), DRIVE_REMOVABLE, DRIVE_CDROM or DRIVE_REMOTE;
// DRIVE_NO_ROOT_DIR otherwise.
UINT GetDriveType(LPCSTR root);
// The system folder in Windows form: the system's library folder
// ("Z:\\usr\\lib"). Copies at most size-1 characters and terminates;
// answers the length, or the size needed (with the terminator) when too small.
UINT GetSystemDirectory(LPSTR buffer, UINT size);
// Bit n set for each mapped letter 'A' + n whose folder exists.
DWORD GetLogicalDrives();

// ---- C run-time over the same path view ----
// Call them qualified (w32::fopen): the unqualified names are the C library's.
std::FILE* fopen(const char* path, const char* mode);
int remove(const char* path);
int rename(const char* from, const char* to);
// mode 0 exists, 2 writable, 4 readable, 6 both; 0 or -1 (errno set).
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);

constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;

}  // namespace w32

namespace w32::fs {

// The Linux path of a Windows-style path (see the top of this file); "" when
// the path cannot be mapped.
std::string ResolvePath(std::string_view winPath);
// The Windows form of an absolute Linux path: under the longest mapped drive
// folder; "" when no drive holds it.
std::string ToWindowsPath(std::string_view linuxPath);
// Maps a drive letter to a Linux folder ("" removes the mapping; for C: it
// returns to the home folder). Tests point C: at a temporary folder.
void SetDriveRoot(char letter, std::string linuxFolder);
// The Linux folder of a drive letter, "" when unmapped.
std::string GetDriveRoot(char letter);
// Makes GetModuleFileName answer this Windows path ("" returns to the real
// executable), so tests can place the program folder in a temporary folder.
void OverrideModuleFileName(std::string winPath);
// Test support (w32/testkit_fs.h DiskFull): files may grow by only this many
// more bytes through WriteFile; a write that would grow them further writes
// nothing and fails with the error of `error` (an errno value: ENOSPC,
// EDQUOT, ...); SetEndOfFile cutting a file shorter gives the bytes back
// unless `cutsFree` is false. A negative budget ends the limit.
void SetWriteBudget(std::int64_t bytes, int error = ENOSPC, bool cutsFree = true);
// Test support (w32/testkit_fs.h ReadsFail): every ReadFile of a file under
// this Linux folder fails with an I/O error (EIO); "" ends it.
void SetReadFault(std::string linuxFolder);
// Test support (w32/testkit_fs.h SlowDisk): each WriteFile takes this many
// milliseconds of real time before it writes (0: none).
void SetWriteDelay(DWORD ms);
// Test support (w32/testkit_fs.h NameTakenOnCreate): runs with the Linux
// path of each file that a CreateFile is about to make, after the call found
// the name free and before it makes the file, as another process may act
// between the two. It runs under the module's lock: it may make files with
// the C++ library, not with this module's calls. An empty hook ends it.
void SetBeforeCreate(std::function<void(const std::string& linuxPath)> hook);

// A mounted removable, optical or network volume: its root in Windows form
// (with a trailing "\") and its drive type.
struct Volume {
  std::string root;
  UINT type;
};
// The mounted volumes of those kinds, in mount order, read from the mount
// table (/proc/self/mounts) at each call. Plain disks and system file systems
// are not listed: the drive letters stand for them.
std::vector<Volume> MountedVolumes();
// Test support: reads the mount table from this file ("" returns to the
// system's).
void SetMountTable(std::string file);

// Windows-1252 text comparison ignoring letter case (ASCII and the Latin
// letters of the code page), as file and profile names are compared.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Windows wildcard match ("*", "?"), ignoring case.
bool MatchWildcard(std::string_view pattern, std::string_view name);

}  // namespace w32::fs
