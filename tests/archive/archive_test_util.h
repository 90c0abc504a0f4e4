// Helpers of the archive tests: a shared state with settings, the manual
// clock and little-endian reads of file bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "w32/clock.h"
#include "w32/testkit_fs.h"

namespace archive_test {

inline std::uint32_t U8(const std::string& b, std::size_t at) { return std::uint8_t(b.at(at)); }
inline std::uint32_t U16(const std::string& b, std::size_t at) {
  return U8(b, at) | U8(b, at + 1) << 8;
}
inline std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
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
