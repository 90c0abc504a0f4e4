// Windows paths to Linux paths and back; the layer's current folder; the
// executable's own path.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "internal.h"
#include "w32/fs.h"

namespace w32::fs {
namespace {

std::mutex g_lock;
std::array<std::string, 26> g_driveOverride;  // "" = default mapping
std::string g_currentFolder;                  // Linux path; "" until first use
std::string g_moduleOverride;

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Lower case of one Windows-1252 character.
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;  // S caron
    case 0x8C:
      return 0x9C;  // OE
    case 0x8E:
      return 0x9E;  // Z caron
    case 0x9F:
      return 0xFF;  // Y diaeresis
    default:
      return c;
  }
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Strips trailing slashes (but keeps "/").
std::string TrimSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Caller holds g_lock.
std::string DriveRootLocked(char letter) {
  int i = (letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A';
  if (i < 0 || i >= 26) return "";
  if (!g_driveOverride[i].empty()) return TrimSlashes(g_driveOverride[i]);
  if (i == 'C' - 'A') {
    std::string home = HomeFolder();
    return home.empty() ? "" : TrimSlashes(home);
  }
  if (i == 'Z' - 'A') return "/";
  return "";
}

std::string CurrentFolderLocked() {
  if (g_currentFolder.empty()) {
    std::vector<char> buf(4096);
    const char* cwd = getcwd(buf.data(), buf.size());
    g_currentFolder.assign(cwd ? std::string_view(cwd) : std::string_view("/"));
  }
  return g_currentFolder;
}

std::vector<std::string> SplitLinux(std::string_view p) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (j > i) out.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Splits the Windows components (Windows-1252) of a path tail.
std::vector<std::string> SplitWindows(std::string_view p) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = i;
    while (j < p.size() && !IsSep(p[j])) ++j;
    if (j > i) out.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string Join(const std::string& root, const std::vector<std::string>& names) {
  std::string out = root;
  for (const auto& n : names) {
    if (out.empty() || out.back() != '/') out += '/';
    out += n;
  }
  return out.empty() ? "/" : out;
}

// The on-disk name in `folder` for the Windows component `comp`: the exact
// name when it exists, else the first case-insensitive match, else "".
std::string MatchEntry(const std::string& folder, const std::string& comp) {
  std::string exact = Cp1252ToUtf8(comp);
  struct stat st;
  std::string full = folder == "/" ? "/" + exact : folder + "/" + exact;
  if (lstat(full.c_str(), &st) == 0) return exact;
  DIR* d = opendir(folder.c_str());
  if (!d) return "";
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (EqualsNoCase(Utf8ToCp1252(name), comp) && (best.empty() || name < best)) best = name;
  }
  closedir(d);
  return best;
}

}  // namespace

namespace detail {

bool IsNetworkPath(std::string_view p) {
  if (p.size() < 3 || !IsSep(p[0]) || !IsSep(p[1])) return false;
  // "\\?\UNC\server\share" is the long form of "\\server\share"; other
  // "\\?\" and "\\.\" forms name drives or devices.
  if ((p[2] == '?' || p[2] == '.') && p.size() >= 4 && IsSep(p[3]))
    return p.size() >= 8 && EqualsNoCase(p.substr(4, 3), "UNC") && IsSep(p[7]);
  return true;
}

}  // namespace detail

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") pattern = "*";
  // Iterative match with one back-tracking point for the last "*".
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldCase(static_cast<unsigned char>(pattern[p])) ==
                                         FoldCase(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void SetDriveRoot(char letter, std::string linuxFolder) {
  int i = (letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A';
  if (i < 0 || i >= 26) return;
  std::lock_guard lk(g_lock);
  g_driveOverride[i] = std::move(linuxFolder);
}

std::string GetDriveRoot(char letter) {
  std::lock_guard lk(g_lock);
  return DriveRootLocked(letter);
}

void OverrideModuleFileName(std::string winPath) {
  std::lock_guard lk(g_lock);
  g_moduleOverride = std::move(winPath);
}

namespace {

// Caller holds g_lock.
std::string ToWindowsLocked(std::string_view linuxPath) {
  if (linuxPath.empty() || linuxPath[0] != '/') return "";
  std::vector<std::string> comps = SplitLinux(linuxPath);
  int bestLetter = -1;
  size_t bestDepth = 0;
  for (int i = 0; i < 26; ++i) {
    std::string root = DriveRootLocked(static_cast<char>('A' + i));
    if (root.empty()) continue;
    std::vector<std::string> rc = SplitLinux(root);
    if (rc.size() > comps.size() || !std::equal(rc.begin(), rc.end(), comps.begin())) continue;
    if (bestLetter < 0 || rc.size() > bestDepth) {
      bestLetter = i;
      bestDepth = rc.size();
    }
  }
  if (bestLetter < 0) return "";
  std::string out;
  out += static_cast<char>('A' + bestLetter);
  out += ":\\";
  for (size_t k = bestDepth; k < comps.size(); ++k) {
    if (k > bestDepth) out += '\\';
    out += Utf8ToCp1252(comps[k]);
  }
  return out;
}

// Caller holds g_lock. The drive letter and Linux root of the current folder.
void CurrentDriveLocked(char* letter, std::string* root) {
  std::string win = ToWindowsLocked(CurrentFolderLocked());
  if (win.size() >= 2) {
    *letter = win[0];
    *root = DriveRootLocked(win[0]);
  } else {
    *letter = 0;
    root->assign(1, '/');  // g++ 12 warns falsely (-Wrestrict) on assigning a literal here
  }
}

// Components of `linuxPath` below `root` (which must be a prefix of it).
std::vector<std::string> Below(const std::string& root, const std::string& linuxPath) {
  std::vector<std::string> rc = SplitLinux(root), pc = SplitLinux(linuxPath);
  if (pc.size() < rc.size()) return {};
  std::vector<std::string> out(pc.begin() + static_cast<long>(rc.size()), pc.end());
  for (auto& s : out) s = Utf8ToCp1252(s);
  return out;
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  if (path.empty()) return "";
  // "\\?\X:\..." is a plain drive path; other double-separator forms are
  // network (UNC) or device paths, which this layer does not offer.
  if (path.size() >= 4 && IsSep(path[0]) && IsSep(path[1]) && path[2] == '?' && IsSep(path[3])) {
    path.remove_prefix(4);
    if (path.size() < 2 || path[1] != ':') return "";  // "\\?\UNC\..." or a device
  } else if (path.size() >= 2 && IsSep(path[0]) && IsSep(path[1])) {
    return "";
  }

  std::string root;
  std::vector<std::string> comps;  // Windows-1252 components below root
  {
    std::lock_guard lk(g_lock);
    bool hasDrive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (hasDrive) {
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
      root = DriveRootLocked(letter);
      if (root.empty()) return "";
      path.remove_prefix(2);
      if (path.empty() || !IsSep(path[0])) {
        char curLetter;
        std::string curRoot;
        CurrentDriveLocked(&curLetter, &curRoot);
        if (curLetter == letter) comps = Below(root, CurrentFolderLocked());
      }
    } else if (IsSep(path[0])) {
      char curLetter;
      CurrentDriveLocked(&curLetter, &root);
    } else {
      char curLetter;
      CurrentDriveLocked(&curLetter, &root);
      comps = Below(root, CurrentFolderLocked());
    }
  }
  for (auto& c : SplitWindows(path)) comps.push_back(std::move(c));

  // Walk from the root, folding "." and ".." and matching names.
  std::vector<std::string> names;  // on-disk names (UTF-8)
  bool missing = false;            // a component did not exist: stop matching
  for (const auto& c : comps) {
    if (c == ".") continue;
    if (c == "..") {
      if (!names.empty()) names.pop_back();
      struct stat st;
      missing = stat(Join(root, names).c_str(), &st) != 0;
      continue;
    }
    std::string name;
    if (!missing) name = MatchEntry(Join(root, names), c);
    if (name.empty()) {
      name = Cp1252ToUtf8(c);
      missing = true;
    }
    names.push_back(std::move(name));
  }
  return Join(root, names);
}

std::string ToWindowsPath(std::string_view linuxPath) {
  std::lock_guard lk(g_lock);
  return ToWindowsLocked(linuxPath);
}

namespace detail {

std::string ResolveForCall(LPCSTR winPath) {
  std::string p = winPath ? ResolvePath(winPath) : std::string();
  if (p.empty())
    SetLastError(winPath && IsNetworkPath(winPath) ? ERROR_BAD_NETPATH : ERROR_PATH_NOT_FOUND);
  return p;
}

void SetErrorFromErrno(int err) { SetLastError(ErrorFromErrno(err)); }

std::string WithLastName(const std::string& linuxPath, std::string_view winPath) {
  std::vector<std::string> parts = SplitWindows(winPath);
  size_t slash = linuxPath.rfind('/');
  if (parts.empty() || slash == std::string::npos) return linuxPath;
  return linuxPath.substr(0, slash + 1) + Cp1252ToUtf8(parts.back());
}

}  // namespace detail
}  // namespace w32::fs

namespace w32 {
namespace {

// Copies text into a caller's buffer: the GetCurrentDirectory convention.
DWORD CopyOut(const std::string& s, DWORD size, LPSTR buf) {
  if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

}  // namespace

DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size) {
  if (module != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string win;
  {
    std::lock_guard lk(fs::g_lock);
    win = fs::g_moduleOverride;
  }
  if (win.empty()) {
    std::vector<char> exe(4096);
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) {
      fs::detail::SetErrorFromErrno(errno);
      return 0;
    }
    win = fs::ToWindowsPath(std::string(exe.data(), static_cast<size_t>(n)));
  }
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (win.size() >= size) {
    std::memcpy(buf, win.data(), size - 1);
    buf[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buf, win.c_str(), win.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(win.size());
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buf) {
  std::string win;
  {
    std::lock_guard lk(fs::g_lock);
    win = fs::ToWindowsLocked(fs::CurrentFolderLocked());
  }
  return CopyOut(win, size, buf);
}

BOOL SetCurrentDirectory(LPCSTR path) {
  std::string p = fs::detail::ResolveForCall(path);
  if (p.empty()) return FALSE;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  std::lock_guard lk(fs::g_lock);
  fs::g_currentFolder = p;
  return TRUE;
}

DWORD GetFullPathName(LPCSTR path, DWORD size, LPSTR buf, LPSTR* filePart) {
  std::string p = fs::detail::ResolveForCall(path);
  if (p.empty()) return 0;
  std::string win = fs::ToWindowsPath(p);
  // A trailing separator of the request stays.
  std::string_view in(path);
  if (!in.empty() && (in.back() == '\\' || in.back() == '/') && win.back() != '\\') win += '\\';
  DWORD r = CopyOut(win, size, buf);
  if (filePart && buf && r < size) {
    size_t slash = win.rfind('\\');
    *filePart = (slash == std::string::npos || slash + 1 == win.size()) ? nullptr : buf + slash + 1;
  }
  return r;
}

UINT GetDriveType(LPCSTR root) {
  if (!root || !std::isalpha(static_cast<unsigned char>(root[0])) || root[1] != ':')
    return DRIVE_NO_ROOT_DIR;
  // A folder below a drive root: a mounted volume's root answers its kind.
  if (root[2] == '\\' && root[3] != 0) {
    for (const fs::Volume& v : fs::MountedVolumes())
      if (fs::EqualsNoCase(v.root, root)) return v.type;
    return DRIVE_NO_ROOT_DIR;
  }
  std::string dir = fs::GetDriveRoot(root[0]);
  struct stat st;
  if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
  return DRIVE_FIXED;
}

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  for (int i = 0; i < 26; ++i) {
    char root[4] = {static_cast<char>('A' + i), ':', '\\', 0};
    if (GetDriveType(root) == DRIVE_FIXED) mask |= 1u << i;
  }
  return mask;
}

}  // namespace w32
