// Helpers of the archive tests: a shared state with settings, the manual
// clock, little-endian reads of file bytes, a reader of record files, the
// choice of a page in the settings sheet's tree and a runtime folder of the
// test's own.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/testkit_fs.h"
#include "w32/user.h"

namespace archive_test {

inline std::uint32_t U8(const std::string& b, std::size_t at) { return std::uint8_t(b.at(at)); }
inline std::uint32_t U16(const std::string& b, std::size_t at) {
  return U8(b, at) | U8(b, at + 1) << 8;
}
inline std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// A record file as the recorders leave it: the counts of its header and of
// its trailer, and the frames it holds whole, each found by its header.
struct RecordedFile {
  std::uint32_t headerCount = 0, trailerCount = 0, firstStamp = 0, lastStamp = 0;
  std::vector<std::uint32_t> offsets;  // where each frame's header starts
  std::vector<std::uint32_t> numbers, stamps;
  std::vector<int> values;  // first byte of each frame's data
  // Behind the frames comes exactly their index (one entry per frame: where
  // its header starts, then 0) and their count.
  bool indexed = false;
};

inline RecordedFile ReadRecordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RecordedFile f;
  if (b.size() < 90) return f;
  f.firstStamp = U32(b, 40);
  f.lastStamp = U32(b, 44);
  f.headerCount = U32(b, 48);
  std::size_t at = 90;
  while (at + 31 <= b.size()) {
    const std::uint32_t mask = U32(b, at);
    if (mask != 0xE00000FFu && mask != 0xE00008FFu) break;
    const std::size_t header = (mask & 0x800) ? 32 : 31;
    const std::uint32_t length = U32(b, at + 8);
    if (at + header + length > b.size()) break;  // cut short
    f.offsets.push_back(std::uint32_t(at));
    f.numbers.push_back(U32(b, at + 4));
    f.stamps.push_back(U32(b, at + 16));
    f.values.push_back(length ? int(U8(b, at + header)) : -1);
    at += header + length;
  }
  if (b.size() >= at + 4) f.trailerCount = U32(b, b.size() - 4);
  f.indexed = b.size() == at + 8 * f.offsets.size() + 4 && f.trailerCount == f.offsets.size();
  for (std::size_t k = 0; f.indexed && k < f.offsets.size(); ++k)
    f.indexed = U32(b, at + 8 * k) == f.offsets[k] && U32(b, at + 8 * k + 4) == 0;
  return f;
}

// Selects the item of a tree (roots and their children) whose text is
// `text`, as a click on it would; false when there is none.
inline bool SelectTreeItem(w32::HWND tree, const std::string& text) {
  using namespace w32;
  std::vector<LPARAM> items;
  for (LPARAM i = SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); i;
       i = SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, i))
    items.push_back(i);
  for (std::size_t k = 0; k < items.size(); ++k)
    for (LPARAM c = SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, items[k]); c;
         c = SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, c))
      items.push_back(c);
  for (LPARAM i : items) {
    char buffer[64] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = HTREEITEM(i);
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessage(tree, TVM_GETITEMA, 0, LPARAM(&item));
    if (text == buffer) return SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, i) != 0;
  }
  return false;
}

// A shared state behind g_lpApp, drive C: in a temporary folder and the
// manual clock, for the life of the object.
class AppOnTempDrive {
 public:
  AppOnTempDrive() : app_(std::make_unique<CAppState>()) {
    w32::clock::UseManual();
    g_lpApp = app_.get();
    app_->C_SettingINI.m_strProgramPath = "C:\\prog\\";
    drive_.Write("prog/.keep", "");
    drive_.Write("rec/.keep", "");
  }
  ~AppOnTempDrive() {
    g_lpApp = nullptr;
    w32::clock::UseReal();
  }
  CAppState& App() { return *app_; }
  w32::testkit::TempDrive& Drive() { return drive_; }

 private:
  w32::testkit::TempDrive drive_;
  std::unique_ptr<CAppState> app_;
};

// A runtime folder of the test's own (named mutexes, the window channel),
// shared with the players it starts.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    char pattern[] = "/tmp/nvr-player-test-XXXXXX";
    path_ = ::mkdtemp(pattern);
    ::chmod(path_.c_str(), 0700);
    if (const char* old = ::getenv("XDG_RUNTIME_DIR")) old_ = old, hadOld_ = true;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (hadOld_) {
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_, old_;
  bool hadOld_ = false;
};

}  // namespace archive_test
