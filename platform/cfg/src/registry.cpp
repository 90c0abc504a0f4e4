// The registry store: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE kept in one
// per-user text file, and the current user's Desktop shell folder.
//
// File format, one key per block:
//   [HKEY_CURRENT_USER\Software\Example]
//   "value name"=<type>:<hex bytes>
// In a value name a backslash escapes the next character: \" and \\ stand
// for themselves, \n and \r for a line feed and a carriage return, so a name
// of any bytes stays on its line. Files written before line breaks were
// escaped never hold \n or \r, so they read as they always did. Key paths
// cannot hold line breaks (they are refused when a key is created).
// Key paths and value names compare ignoring case and keep the spelling of
// their first creation.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "internal.h"
#include "w32/cfg.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace w32 {
namespace {

constexpr const char* kShellFolders =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};
struct Key {
  std::string path;  // spelling of its creation
  std::vector<Value> values;
};

std::mutex g_regLock;
std::string g_registryKey;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole store, read from and written back to the registry file.
class Store {
 public:
  // False when the file is there but cannot be read: saving over it then
  // would lose every key in it.
  bool Load() {
    keys_.clear();
    std::ifstream in(cfg::RegistryFilePath(), std::ios::binary);
    struct stat st;
    if (!in && ::stat(cfg::RegistryFilePath().c_str(), &st) == 0) return false;
    std::string line;
    Key* cur = nullptr;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line[0] == '[' && line.back() == ']') {
        cur = &Ensure(line.substr(1, line.size() - 2));
      } else if (cur && !line.empty() && line[0] == '"') {
        Value v;
        size_t i = 1;
        while (i < line.size() && line[i] != '"') {
          if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
            v.name += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i];
            ++i;
            continue;
          }
          v.name += line[i++];
        }
        size_t eq = line.find('=', i), colon = line.find(':', i);
        if (eq == std::string::npos || colon == std::string::npos) continue;
        v.type = DWORD(std::strtoul(line.c_str() + eq + 1, nullptr, 10));
        for (size_t k = colon + 1; k + 1 < line.size(); k += 2)
          v.data += char(std::strtoul(line.substr(k, 2).c_str(), nullptr, 16));
        cur->values.push_back(std::move(v));
      }
    }
    return true;
  }

  bool Save() {
    std::ostringstream out;
    static const char* hex = "0123456789abcdef";
    for (const auto& [lower, k] : keys_) {
      out << '[' << k.path << "]\n";
      for (const auto& v : k.values) {
        out << '"';
        for (char c : v.name) {
          if (c == '\n') {
            out << "\\n";
          } else if (c == '\r') {
            out << "\\r";
          } else {
            if (c == '"' || c == '\\') out << '\\';
            out << c;
          }
        }
        out << "\"=" << v.type << ':';
        for (unsigned char c : v.data) out << hex[c >> 4] << hex[c & 15];
        out << '\n';
      }
    }
    if (!cfg::detail::MakeFolders(cfg::ConfigFolder())) return false;
    std::string path = cfg::RegistryFilePath(), tmp = path + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << out.str();
      if (!f.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
  }

  Key* Find(const std::string& path) {
    auto it = keys_.find(Lower(path));
    return it == keys_.end() ? nullptr : &it->second;
  }

  // A key exists when stored or when a stored key lies below it.
  bool Exists(const std::string& path) {
    std::string l = Lower(path);
    auto it = keys_.lower_bound(l);
    return it != keys_.end() && (it->first == l || it->first.rfind(l + "\\", 0) == 0);
  }

  // Creates the key and its parents.
  Key& Ensure(const std::string& path) {
    for (size_t i = path.find('\\'); i != std::string::npos; i = path.find('\\', i + 1)) {
      std::string parent = path.substr(0, i);
      if (!Find(parent)) keys_[Lower(parent)].path = parent;
    }
    Key& k = keys_[Lower(path)];
    if (k.path.empty()) k.path = path;
    return k;
  }

 private:
  std::map<std::string, Key> keys_;
};

// An open key.
class KeyObject : public kernel::Object {
 public:
  KeyObject(std::string p, REGSAM a) : path(std::move(p)), access(a) {}
  std::string path;
  REGSAM access;
};

const char* RootName(HKEY key) {
  switch (key) {
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
      return "HKEY_LOCAL_MACHINE";
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_USERS:
      return "HKEY_USERS";
    default:
      return nullptr;
  }
}

// The full path of subKey below key; false for a bad handle.
bool FullPath(HKEY key, LPCSTR subKey, std::string* path, REGSAM* parentAccess) {
  if (const char* root = RootName(key)) {
    *path = root;
    *parentAccess = KEY_ALL_ACCESS;
  } else if (auto k = kernel::GetHandleAs<KeyObject>(key)) {
    *path = k->path;
    *parentAccess = k->access;
  } else {
    return false;
  }
  std::string_view s(subKey ? subKey : "");
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find('\\', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) {
      path->push_back('\\');
      path->append(s.substr(i, j - i));
    }
    i = j + 1;
  }
  return true;
}

bool Writable(const std::string& path) {
  return path.rfind("HKEY_CURRENT_USER", 0) == 0 || path.rfind("HKEY_LOCAL_MACHINE", 0) == 0;
}

bool IsRoot(const std::string& path) { return path.find('\\') == std::string::npos; }

// The Shell Folders key and its parents exist while the Desktop is known.
bool VirtualKey(const std::string& path) {
  std::string l = Lower(path), sf = Lower(kShellFolders);
  return (sf == l || sf.rfind(l + "\\", 0) == 0) && !cfg::DesktopFolder().empty();
}

HKEY NewKeyHandle(std::string path, REGSAM access) {
  return kernel::AddHandle(std::make_shared<KeyObject>(std::move(path), access));
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return LONG(ERROR_INVALID_PARAMETER);
  *result = 0;
  std::string path;
  REGSAM parentAccess;
  if (!FullPath(key, subKey, &path, &parentAccess)) return LONG(ERROR_INVALID_HANDLE);
  std::lock_guard lk(g_regLock);
  Store store;
  store.Load();
  if (!IsRoot(path) && !(Writable(path) && store.Exists(path)) && !VirtualKey(path))
    return LONG(ERROR_FILE_NOT_FOUND);
  *result = NewKeyHandle(path, access);
  return *result ? LONG(ERROR_SUCCESS) : LONG(ERROR_NOT_ENOUGH_MEMORY);
}

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPVOID,
                    PHKEY result, LPDWORD disposition) {
  if (!result) return LONG(ERROR_INVALID_PARAMETER);
  *result = 0;
  std::string path;
  REGSAM parentAccess;
  if (!FullPath(key, subKey, &path, &parentAccess)) return LONG(ERROR_INVALID_HANDLE);
  // Key names are printable: a line break would split the key's line in the file.
  if (path.find_first_of("\r\n") != std::string::npos) return LONG(ERROR_INVALID_PARAMETER);
  if (!Writable(path)) return LONG(ERROR_ACCESS_DENIED);
  std::lock_guard lk(g_regLock);
  Store store;
  if (!store.Load()) return LONG(ERROR_ACCESS_DENIED);
  bool existed = IsRoot(path) || store.Exists(path) || VirtualKey(path);
  if (!existed) {
    store.Ensure(path);
    if (!store.Save()) return LONG(ERROR_ACCESS_DENIED);
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewKeyHandle(path, access);
  return *result ? LONG(ERROR_SUCCESS) : LONG(ERROR_NOT_ENOUGH_MEMORY);
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize) {
  std::string path;
  REGSAM access;
  if (!FullPath(key, nullptr, &path, &access)) return LONG(ERROR_INVALID_HANDLE);
  if (!(access & KEY_QUERY_VALUE)) return LONG(ERROR_ACCESS_DENIED);
  if (data && !dataSize) return LONG(ERROR_INVALID_PARAMETER);
  std::string name = valueName ? valueName : "";
  DWORD t = REG_NONE;
  std::string bytes;
  {
    std::lock_guard lk(g_regLock);
    Store store;
    store.Load();
    const Value* found = nullptr;
    if (Key* k = store.Find(path)) {
      for (const auto& v : k->values)
        if (fs::EqualsNoCase(v.name, name)) found = &v;
    }
    if (found) {
      t = found->type;
      bytes = found->data;
    } else if (fs::EqualsNoCase(path, kShellFolders) && fs::EqualsNoCase(name, "Desktop") &&
               !cfg::DesktopFolder().empty()) {
      t = REG_SZ;
      bytes = fs::ToWindowsPath(cfg::DesktopFolder());
      bytes += '\0';
    } else {
      return LONG(ERROR_FILE_NOT_FOUND);
    }
  }
  if (type) *type = t;
  if (!dataSize) return LONG(ERROR_SUCCESS);
  DWORD need = DWORD(bytes.size());
  if (data && *dataSize < need) {
    *dataSize = need;
    return LONG(ERROR_MORE_DATA);
  }
  if (data) std::memcpy(data, bytes.data(), need);
  *dataSize = need;
  return LONG(ERROR_SUCCESS);
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                   DWORD dataSize) {
  std::string path;
  REGSAM access;
  if (!FullPath(key, nullptr, &path, &access)) return LONG(ERROR_INVALID_HANDLE);
  if (!(access & KEY_SET_VALUE) || !Writable(path)) return LONG(ERROR_ACCESS_DENIED);
  if (!data && dataSize) return LONG(ERROR_INVALID_PARAMETER);
  std::string name = valueName ? valueName : "";
  std::lock_guard lk(g_regLock);
  Store store;
  if (!store.Load()) return LONG(ERROR_ACCESS_DENIED);
  Key& k = store.Ensure(path);
  Value* v = nullptr;
  for (auto& existing : k.values)
    if (fs::EqualsNoCase(existing.name, name)) v = &existing;
  if (!v) {
    k.values.push_back(Value{name, type, {}});
    v = &k.values.back();
  }
  v->type = type;
  v->data.assign(reinterpret_cast<const char*>(data), dataSize);
  return store.Save() ? LONG(ERROR_SUCCESS) : LONG(ERROR_ACCESS_DENIED);
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
  std::string path;
  REGSAM access;
  if (!FullPath(key, nullptr, &path, &access)) return LONG(ERROR_INVALID_HANDLE);
  if (!(access & KEY_SET_VALUE)) return LONG(ERROR_ACCESS_DENIED);
  std::string name = valueName ? valueName : "";
  std::lock_guard lk(g_regLock);
  Store store;
  if (!store.Load()) return LONG(ERROR_ACCESS_DENIED);
  Key* k = store.Find(path);
  if (!k) return LONG(ERROR_FILE_NOT_FOUND);
  size_t before = k->values.size();
  std::erase_if(k->values, [&](const Value& v) { return fs::EqualsNoCase(v.name, name); });
  if (k->values.size() == before) return LONG(ERROR_FILE_NOT_FOUND);
  return store.Save() ? LONG(ERROR_SUCCESS) : LONG(ERROR_ACCESS_DENIED);
}

LONG RegCloseKey(HKEY key) {
  if (RootName(key)) return LONG(ERROR_SUCCESS);
  if (!kernel::GetHandleAs<KeyObject>(key) || !kernel::RemoveHandle(key))
    return LONG(ERROR_INVALID_HANDLE);
  return LONG(ERROR_SUCCESS);
}

void SetRegistryKey(LPCSTR company) {
  std::lock_guard lk(g_regLock);
  g_registryKey = std::string("Software\\") + (company ? company : "");
}

std::string GetRegistryKey() {
  std::lock_guard lk(g_regLock);
  return g_registryKey;
}

}  // namespace w32

namespace w32::cfg {

namespace detail {

bool MakeFolders(const std::string& path) {
  for (size_t i = path.find('/', 1);; i = path.find('/', i + 1)) {
    std::string part = i == std::string::npos ? path : path.substr(0, i);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (i == std::string::npos) return true;
  }
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  struct stat st;
  if (!home || !*home || stat(home, &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  std::string h = home;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  return h;
}

}  // namespace detail

namespace {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config";
}

}  // namespace

std::string ConfigFolder() { return ConfigHome() + "/nvrclient"; }

std::string RegistryFilePath() { return ConfigFolder() + "/registry.txt"; }

std::string DesktopFolder() {
  std::string home = detail::HomeFolder();
  if (home.empty()) return "";
  std::ifstream in(ConfigHome() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    // A folder name cannot hold a 0 byte: such a line names no folder.
    if (line.rfind(key, 0) != 0 || line.find('\0') != std::string::npos) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0)
      v = home + v.substr(5);
    else if (v.empty() || v[0] != '/')
      v = home + "/" + v;
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
  }
  return home + "/Desktop";
}

}  // namespace w32::cfg
