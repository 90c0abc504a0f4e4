// Mounted removable, optical and network volumes from the mount table.
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "w32/fs.h"

namespace w32::fs {
namespace {

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}
std::string& TableFile() {
  static std::string file;
  return file;
}

// The mount table writes blanks, tabs and backslashes of names as \040, \011, \134.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string code = field.substr(i + 1, 3);
      const char c = code == "040" ? ' ' : code == "011" ? '\t' : code == "134" ? '\\' : 0;
      if (c != 0) {
        out += c;
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// The kind of a mounted file system; 0 for the ones the drive letters cover.
UINT KindOf(const std::string& device, const std::string& mountPoint, const std::string& type) {
  if (OneOf(type, {"iso9660", "udf"})) return DRIVE_CDROM;
  if (OneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs", "ceph",
                   "glusterfs", "fuse.sshfs", "fuse.davfs2", "davfs", "fuse.rclone"}))
    return DRIVE_REMOTE;
  // Removable media are mounted for the user under /media or /run/media.
  const bool userMedia =
      mountPoint.rfind("/media/", 0) == 0 || mountPoint.rfind("/run/media/", 0) == 0;
  if (userMedia && device.rfind("/dev/", 0) == 0) return DRIVE_REMOVABLE;
  return 0;
}

}  // namespace

void SetMountTable(std::string file) {
  std::lock_guard<std::mutex> guard(TableLock());
  TableFile() = std::move(file);
}

std::vector<Volume> MountedVolumes() {
  std::string file;
  {
    std::lock_guard<std::mutex> guard(TableLock());
    file = TableFile().empty() ? "/proc/self/mounts" : TableFile();
  }
  std::vector<Volume> volumes;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    if (!(fields >> device >> mountPoint >> type)) continue;
    mountPoint = Unescape(mountPoint);
    const UINT kind = KindOf(device, mountPoint, type);
    if (kind == 0) continue;
    std::string root = ToWindowsPath(mountPoint);
    if (root.empty()) continue;
    if (root.back() != '\\') root += '\\';
    volumes.push_back({root, kind});
  }
  return volumes;
}

}  // namespace w32::fs

namespace w32 {

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  const std::string folder = fs::ToWindowsPath("/usr/lib");
  if (buffer == nullptr || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

}  // namespace w32
