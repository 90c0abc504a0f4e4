// Helpers of the archive tests: a shared state with settings, the manual
// clock, little-endian reads of file bytes and the choice of a page in the
// settings sheet's tree.
#pragma once

#include <cstdint>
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

}  // namespace archive_test
