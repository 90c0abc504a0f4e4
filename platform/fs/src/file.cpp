// File handles: CreateFile with dispositions and sharing, reads, writes,
// positions, sizes and times; deletes, copies and moves of files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "internal.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace w32::fs::detail {
namespace {

struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

class FileObject;

// Every open file of the process, by identity, for the sharing checks.
std::mutex g_openLock;
std::map<FileKey, std::vector<const FileObject*>> g_open;
// The test kit's other process, which may take a name about to be created
// (guarded by g_openLock).
std::function<void(const std::string&)> g_beforeCreate;

bool Reads(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL); }
bool Writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL); }

class FileObject : public kernel::Object {
 public:
  FileObject(int fd, DWORD access, DWORD share, FileKey key, std::string path)
      : fd_(fd), access_(access), share_(share), key_(key), path_(std::move(path)) {}
  ~FileObject() override {
    {
      std::lock_guard lk(g_openLock);
      auto it = g_open.find(key_);
      if (it != g_open.end()) {
        std::erase(it->second, this);
        if (it->second.empty()) g_open.erase(it);
      }
    }
    ::close(fd_);
  }
  int fd() const { return fd_; }
  DWORD access() const { return access_; }
  DWORD share() const { return share_; }
  const std::string& path() const { return path_; }
  std::mutex& lock() { return lock_; }

 private:
  int fd_;
  DWORD access_;
  DWORD share_;
  FileKey key_;
  std::string path_;
  std::mutex lock_;  // one file position per handle: calls on it run one at a time
};

// Caller holds g_openLock.
bool SharingConflict(const FileKey& key, DWORD access, DWORD share) {
  // Opens without data access (attribute queries) neither check nor block.
  if (!Reads(access) && !Writes(access)) return false;
  auto it = g_open.find(key);
  if (it == g_open.end()) return false;
  for (const FileObject* o : it->second) {
    if (!Reads(o->access()) && !Writes(o->access())) continue;
    if (Reads(access) && !(o->share() & FILE_SHARE_READ)) return true;
    if (Writes(access) && !(o->share() & FILE_SHARE_WRITE)) return true;
    if (Reads(o->access()) && !(share & FILE_SHARE_READ)) return true;
    if (Writes(o->access()) && !(share & FILE_SHARE_WRITE)) return true;
  }
  return false;
}

// Opens a Linux path with Windows semantics; null with GetLastError set.
std::shared_ptr<FileObject> OpenFile(const std::string& path, DWORD access, DWORD share,
                                     DWORD disposition) {
  std::lock_guard lk(g_openLock);
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  bool truncate = false;
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetLastError(ERROR_FILE_EXISTS);
        return nullptr;
      }
      break;
    case CREATE_ALWAYS:
      truncate = exists;
      break;
    case OPEN_ALWAYS:
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetLastError(ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return nullptr;
      }
      if (disposition == TRUNCATE_EXISTING) {
        if (!Writes(access)) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        truncate = true;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  // A read-only file (no owner's write bit, FILE_ATTRIBUTE_READONLY) is
  // neither written nor cut, whoever runs the program.
  if (exists && !(st.st_mode & S_IWUSR) && (Writes(access) || truncate)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (exists && SharingConflict({st.st_dev, st.st_ino}, access, share)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  int flags = O_CLOEXEC;
  if (Reads(access) && Writes(access))
    flags |= O_RDWR;
  else if (Writes(access))
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  if (!exists) flags |= O_CREAT | O_EXCL;
  if (truncate) flags |= O_TRUNC;
  if (!exists && g_beforeCreate) g_beforeCreate(path);
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    int err = errno;
    // Another process made the file after the check above: a create of a
    // new file finds its name taken, as it would have before the check.
    if (err == EEXIST && disposition == CREATE_NEW)
      SetLastError(ERROR_FILE_EXISTS);
    else
      SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
    return nullptr;
  }
  struct stat now;
  fstat(fd, &now);
  FileKey key{now.st_dev, now.st_ino};
  auto obj = std::make_shared<FileObject>(fd, access, share, key, path);
  g_open[key].push_back(obj.get());
  SetLastError(exists && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return obj;
}

std::shared_ptr<FileObject> FileOf(HANDLE h) {
  auto f = kernel::GetHandleAs<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// The file of a handle that was opened for the access a call needs.
std::shared_ptr<FileObject> FileFor(HANDLE h, bool (*allowed)(DWORD access)) {
  auto f = FileOf(h);
  if (f && !allowed(f->access())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return f;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      SetErrorFromErrno(errno);
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

bool ParentExists(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILETIME ToFileTime(const struct timespec& ts) {
  return UnixUsToFileTime(std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
}

DWORD AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD a = FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

FILETIME CreationTimeOf(const std::string& linuxPath, const struct stat& st) {
  struct statx sx;
  if (statx(AT_FDCWD, linuxPath.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec ts {
      sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec
    };
    return ToFileTime(ts);
  }
  return ToFileTime(st.st_mtim);
}

bool DeleteAllowed(const struct stat& st) {
  std::lock_guard lk(g_openLock);
  auto it = g_open.find({st.st_dev, st.st_ino});
  if (it == g_open.end()) return true;
  for (const FileObject* o : it->second) {
    if (!(o->share() & FILE_SHARE_DELETE)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
  }
  return true;
}

bool CopyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
  auto src = OpenFile(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!src) return false;
  auto dst = OpenFile(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS);
  if (!dst) return false;
  std::vector<char> buf(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(src->fd(), buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetErrorFromErrno(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(dst->fd(), buf.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  if (!ok) {
    // Leave no half-written copy behind.
    dst.reset();
    ::unlink(to.c_str());
    return false;
  }
  struct stat st;
  if (fstat(src->fd(), &st) == 0) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(dst->fd(), times);
    fchmod(dst->fd(), st.st_mode & 07777);
  }
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace w32::fs::detail

namespace w32 {

using fs::detail::FileOf;
using fs::detail::ResolveForCall;
using fs::detail::SetErrorFromErrno;

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPVOID, DWORD disposition, DWORD,
                  HANDLE) {
  std::string path = ResolveForCall(name);
  if (path.empty()) return INVALID_HANDLE_VALUE;
  auto f = fs::detail::OpenFile(path, access, share, disposition);
  if (!f) return INVALID_HANDLE_VALUE;
  DWORD err = GetLastError();
  HANDLE h = kernel::AddHandle(std::move(f));
  if (h == 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(err);
  return h;
}

namespace {
// The test kit's failing reads: the Linux folder whose files cannot be read
// ("" when reads work), guarded by its lock; g_readFault tells it is set.
std::atomic<bool> g_readFault{false};
std::mutex g_readFaultLock;
std::string g_readFaultFolder;

bool ReadFails(const std::string& path) {
  if (!g_readFault.load()) return false;
  std::lock_guard lk(g_readFaultLock);
  return !g_readFaultFolder.empty() && path.rfind(g_readFaultFolder + "/", 0) == 0;
}
}  // namespace

void fs::SetReadFault(std::string linuxFolder) {
  std::lock_guard lk(g_readFaultLock);
  while (linuxFolder.size() > 1 && linuxFolder.back() == '/') linuxFolder.pop_back();
  g_readFaultFolder = std::move(linuxFolder);
  g_readFault.store(!g_readFaultFolder.empty());
}

BOOL ReadFile(HANDLE h, LPVOID buf, DWORD toRead, LPDWORD read, LPVOID) {
  if (read) *read = 0;
  auto f = fs::detail::FileFor(h, fs::detail::Reads);
  if (!f) return FALSE;
  std::lock_guard lk(f->lock());
  if (ReadFails(f->path())) {
    SetErrorFromErrno(EIO);
    return FALSE;
  }
  char* p = static_cast<char*>(buf);
  DWORD total = 0;
  while (total < toRead) {
    ssize_t n = ::read(f->fd(), p + total, toRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetErrorFromErrno(errno);
      if (read) *read = total;
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (read) *read = total;
  return TRUE;
}

namespace {
// The test kit's full disk: bytes by which files may still grow, or -1; the
// errno a write past them fails with; whether a file cut shorter frees bytes.
std::atomic<std::int64_t> g_writeBudget{-1};
std::atomic<int> g_writeBudgetError{ENOSPC};
std::atomic<bool> g_cutsFree{true};

// Takes what a write of `n` bytes at the file's position adds to the file
// from the budget; false, taking nothing, when that is more than is left.
bool TakeWriteBudget(int fd, DWORD n) {
  std::int64_t left = g_writeBudget.load();
  if (left < 0) return true;
  struct stat st = {};
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || ::fstat(fd, &st) != 0) return true;
  const std::int64_t growth = std::max<std::int64_t>(0, std::int64_t(pos) + n - st.st_size);
  for (;;) {
    if (left < 0) return true;
    if (growth > left) return false;
    if (g_writeBudget.compare_exchange_weak(left, left - growth)) return true;
  }
}

// A file cut shorter gives its bytes back to the budget, as it frees them on
// a disk.
void ReturnWriteBudget(std::int64_t bytes) {
  if (!g_cutsFree.load()) return;
  std::int64_t left = g_writeBudget.load();
  while (left >= 0 && bytes > 0 && !g_writeBudget.compare_exchange_weak(left, left + bytes)) {
  }
}
}  // namespace

void fs::SetWriteBudget(std::int64_t bytes, int error, bool cutsFree) {
  g_writeBudgetError.store(error);
  g_cutsFree.store(cutsFree);
  g_writeBudget.store(bytes < 0 ? -1 : bytes);
}

namespace {
// The test kit's slow disk: milliseconds each write takes, or 0.
std::atomic<DWORD> g_writeDelayMs{0};
}  // namespace

void fs::SetWriteDelay(DWORD ms) { g_writeDelayMs.store(ms); }

void fs::SetBeforeCreate(std::function<void(const std::string& linuxPath)> hook) {
  std::lock_guard lk(fs::detail::g_openLock);
  fs::detail::g_beforeCreate = std::move(hook);
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD toWrite, LPDWORD written, LPVOID) {
  if (written) *written = 0;
  auto f = fs::detail::FileFor(h, fs::detail::Writes);
  if (!f) return FALSE;
  std::lock_guard lk(f->lock());
  if (const DWORD delay = g_writeDelayMs.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  if (!TakeWriteBudget(f->fd(), toWrite)) {
    SetErrorFromErrno(g_writeBudgetError.load());
    return FALSE;
  }
  if (!fs::detail::WriteAll(f->fd(), static_cast<const char*>(buf), toWrite)) return FALSE;
  if (written) *written = toWrite;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method) {
  auto f = FileOf(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  std::int64_t dist = distanceHigh
                          ? std::int64_t((std::uint64_t(std::uint32_t(*distanceHigh)) << 32) |
                                         std::uint32_t(distance))
                          : std::int64_t(distance);
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  std::lock_guard lk(f->lock());
  off_t pos = ::lseek(f->fd(), dist, whence);
  if (pos < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = LONG(std::uint64_t(pos) >> 32);
  SetLastError(ERROR_SUCCESS);
  return DWORD(std::uint64_t(pos) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE h) {
  auto f = fs::detail::FileFor(h, fs::detail::Writes);
  if (!f) return FALSE;
  std::lock_guard lk(f->lock());
  off_t pos = ::lseek(f->fd(), 0, SEEK_CUR);
  struct stat st = {};
  const bool sized = pos >= 0 && ::fstat(f->fd(), &st) == 0;
  if (pos < 0 || ::ftruncate(f->fd(), pos) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  if (sized) ReturnWriteBudget(std::int64_t(st.st_size) - std::int64_t(pos));
  return TRUE;
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  auto f = FileOf(h);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd(), &st) != 0) {
    SetErrorFromErrno(errno);
    return INVALID_FILE_SIZE;
  }
  std::uint64_t size = std::uint64_t(st.st_size);
  if (sizeHigh) *sizeHigh = DWORD(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return DWORD(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  if (::fsync(f->fd()) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  auto f = FileOf(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd(), &st) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  if (creation) *creation = fs::detail::CreationTimeOf(f->path(), st);
  if (lastAccess) *lastAccess = fs::detail::ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = fs::detail::ToFileTime(st.st_mtim);
  return TRUE;
}

BOOL DeleteFile(LPCSTR name) {
  std::string path = ResolveForCall(name);
  if (path.empty()) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT && fs::detail::ParentExists(path) ? ERROR_FILE_NOT_FOUND
                                                                   : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!fs::detail::DeleteAllowed(st)) return FALSE;
  if (::unlink(path.c_str()) != 0) {
    SetErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::string src = ResolveForCall(from);
  if (src.empty()) return FALSE;
  std::string dst = ResolveForCall(to);
  if (dst.empty()) return FALSE;
  return fs::detail::CopyRegularFile(src, dst, failIfExists != FALSE) ? TRUE : FALSE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFile(from, to);
  std::string src = ResolveForCall(from);
  if (src.empty()) return FALSE;
  std::string dst = ResolveForCall(to);
  if (dst.empty()) return FALSE;
  struct stat ss, ds;
  if (lstat(src.c_str(), &ss) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (lstat(dst.c_str(), &ds) != 0) return MoveFile(from, to);
  if (S_ISDIR(ds.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) return MoveFile(from, to);
  if (!fs::detail::DeleteAllowed(ss) || !fs::detail::DeleteAllowed(ds)) return FALSE;
  // One rename replaces the target at once: a reader sees the old file or
  // the new one, never a mixture.
  if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) {
  std::string src = ResolveForCall(from);
  if (src.empty()) return FALSE;
  std::string dst = ResolveForCall(to);
  if (dst.empty()) return FALSE;
  struct stat ss, ds;
  if (lstat(src.c_str(), &ss) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (lstat(dst.c_str(), &ds) == 0) {
    if (!(ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // The same file under another spelling: a rename of its letters.
    dst = fs::detail::WithLastName(dst, to);
  }
  if (!fs::detail::DeleteAllowed(ss)) return FALSE;
  if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  if (errno != EXDEV) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  if (!S_ISREG(ss.st_mode)) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  if (!fs::detail::CopyRegularFile(src, dst, true)) return FALSE;
  ::unlink(src.c_str());
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR name) {
  std::string path = ResolveForCall(name);
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT && fs::detail::ParentExists(path) ? ERROR_FILE_NOT_FOUND
                                                                   : ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return fs::detail::AttributesOf(st);
}

BOOL CreateDirectory(LPCSTR name, LPVOID) {
  std::string path = ResolveForCall(name);
  if (path.empty()) return FALSE;
  if (::mkdir(path.c_str(), 0777) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
  std::string path = ResolveForCall(name);
  if (path.empty()) return FALSE;
  if (::rmdir(path.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

}  // namespace w32
