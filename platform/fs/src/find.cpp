// Folder searches with wildcards (FindFirstFile / FindNextFile / FindClose).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "internal.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace w32::fs::detail {
namespace {

// A search: the matching entries, listed when it starts.
class FindObject : public kernel::Object {
 public:
  std::vector<WIN32_FIND_DATA> entries;
  size_t next = 0;
  std::mutex lock;
};

bool Fill(const std::string& folder, const std::string& name, WIN32_FIND_DATA* d) {
  std::string full = folder == "/" ? "/" + name : folder + "/" + name;
  struct stat st;
  if (stat(full.c_str(), &st) != 0) return false;
  std::string win = Utf8ToCp1252(name);
  if (win.size() >= MAX_PATH) return false;
  *d = WIN32_FIND_DATA{};
  d->dwFileAttributes = AttributesOf(st);
  d->ftCreationTime = CreationTimeOf(full, st);
  d->ftLastAccessTime = ToFileTime(st.st_atim);
  d->ftLastWriteTime = ToFileTime(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    d->nFileSizeHigh = DWORD(std::uint64_t(st.st_size) >> 32);
    d->nFileSizeLow = DWORD(std::uint64_t(st.st_size) & 0xFFFFFFFFu);
  }
  std::memcpy(d->cFileName, win.c_str(), win.size() + 1);
  return true;
}

}  // namespace
}  // namespace w32::fs::detail

namespace w32 {

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view p(pattern);
  size_t sep = p.find_last_of("\\/");
  std::string folderWin = sep == std::string_view::npos ? "." : std::string(p.substr(0, sep + 1));
  std::string namePattern(sep == std::string_view::npos ? p : p.substr(sep + 1));
  // A bare drive ("C:*.txt") names the drive's current or root folder.
  if (sep == std::string_view::npos && p.size() >= 2 && p[1] == ':') {
    folderWin = std::string(p.substr(0, 2));
    namePattern = std::string(p.substr(2));
  }
  std::string folder = fs::detail::ResolveForCall(folderWin.c_str());
  if (folder.empty()) return INVALID_HANDLE_VALUE;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  // A drive root lists no "." and "..".
  std::string win = fs::ToWindowsPath(folder);
  bool driveRoot = win.size() == 3;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    bool da = a == "." || a == "..", db = b == "." || b == "..";
    if (da != db) return da;
    return a < b;
  });
  auto search = std::make_shared<fs::detail::FindObject>();
  for (const auto& n : names) {
    if (driveRoot && (n == "." || n == "..")) continue;
    if (!fs::MatchWildcard(namePattern, Utf8ToCp1252(n))) continue;
    WIN32_FIND_DATA d;
    if (fs::detail::Fill(folder, n, &d)) search->entries.push_back(d);
  }
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  HANDLE h = kernel::AddHandle(search);
  if (h == 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL FindNextFile(HANDLE h, WIN32_FIND_DATA* data) {
  auto search = kernel::GetHandleAs<fs::detail::FindObject>(h);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lk(search->lock);
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  if (!kernel::GetHandleAs<fs::detail::FindObject>(h) || !kernel::RemoveHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace w32
