// Test support: a temporary folder mapped as drive C: and made the layer's
// current folder for the life of the object.
//
//   w32::testkit::TempDrive drive;
//   drive.Write("BMP/LOGIN/enter.bmp", "...");     // Linux-relative helpers
//   HANDLE h = w32::CreateFile("C:\\bmp\\login\\ENTER.BMP", ...);
#pragma once

#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "w32/fs.h"

namespace w32::testkit {

class TempDrive {
 public:
  TempDrive() {
    char tmpl[] = "/tmp/nvr-drive-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    previousFolder_ = fs::ResolvePath(".");
    fs::SetDriveRoot('C', root_);
    SetCurrentDirectory("C:\\");
  }
  ~TempDrive() {
    fs::SetDriveRoot('C', "");
    SetCurrentDirectory(fs::ToWindowsPath(previousFolder_).c_str());
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // The Linux folder behind C:.
  const std::string& Root() const { return root_; }
  // The Linux path of a path relative to the root ("a/b.txt").
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

  // Writes a file (making its folders) and reads one back ("" when missing).
  void Write(const std::string& rel, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
    std::ofstream(Path(rel), std::ios::binary) << content;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(Path(rel)); }

 private:
  std::string root_;
  std::string previousFolder_;
};

// A full disk for the life of the object: files grow by `bytesLeft` more
// bytes in all through WriteFile; a write that would grow them further
// writes nothing and fails with the mode's error, ERROR_DISK_FULL for the
// default ENOSPC (writes over existing bytes still succeed); a file cut
// shorter (SetEndOfFile) frees its bytes again, unless the mode says that
// cutting frees nothing (another program takes the bytes at once, or a
// snapshot of the file system holds the blocks).
struct DiskFullMode {
  int error = ENOSPC;  // the errno of a write that does not fit: ENOSPC, EDQUOT
  bool cutsFree = true;
};
class DiskFull {
 public:
  using Mode = DiskFullMode;
  explicit DiskFull(std::int64_t bytesLeft = 0, Mode mode = {}) {
    fs::SetWriteBudget(bytesLeft, mode.error, mode.cutsFree);
  }
  ~DiskFull() { fs::SetWriteBudget(-1); }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;
};

// A disk going bad for the life of the object: every ReadFile of a file
// under the Linux folder `linuxFolder` fails with an I/O error; writes work.
class ReadsFail {
 public:
  explicit ReadsFail(std::string linuxFolder) { fs::SetReadFault(std::move(linuxFolder)); }
  ~ReadsFail() { fs::SetReadFault(""); }
  ReadsFail(const ReadsFail&) = delete;
  ReadsFail& operator=(const ReadsFail&) = delete;
};

// A slow disk for the life of the object (a loaded machine, a disk busy
// with others' work): each WriteFile keeps its caller `ms` milliseconds of
// real time before it writes. That is the disk's time, not a wait of the
// layer: the manual clock does not move it on, and a thread terminated
// meanwhile finishes the write first, as it would on a real disk.
class SlowDisk {
 public:
  explicit SlowDisk(DWORD ms) { fs::SetWriteDelay(ms); }
  ~SlowDisk() { fs::SetWriteDelay(0); }
  SlowDisk(const SlowDisk&) = delete;
  SlowDisk& operator=(const SlowDisk&) = delete;
};

// Another process takes a name at the worst moment, for the life of the
// object: the first time a CreateFile is about to make the file at the Linux
// path `linuxPath`, after it found the name free, that process writes the
// file with `content` first.
class NameTakenOnCreate {
 public:
  explicit NameTakenOnCreate(std::string linuxPath, std::string content = "another program's")
      : state_(std::make_shared<State>()) {
    state_->path = std::move(linuxPath);
    state_->content = std::move(content);
    fs::SetBeforeCreate([state = state_](const std::string& path) {
      if (path == state->path && !state->taken.exchange(true))
        std::ofstream(path, std::ios::binary) << state->content;
    });
  }
  ~NameTakenOnCreate() { fs::SetBeforeCreate(nullptr); }
  NameTakenOnCreate(const NameTakenOnCreate&) = delete;
  NameTakenOnCreate& operator=(const NameTakenOnCreate&) = delete;

  // The name was taken.
  bool Taken() const { return state_->taken; }

 private:
  struct State {
    std::string path, content;
    std::atomic<bool> taken{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace w32::testkit
