// Test support for the disc writer: a temporary home (registry, program
// folder, drive C:), the disc-writing library installed as
// "C:\lib\NeroAPI.dll" and named by the registry, message boxes recorded,
// "PATH" and the library's configuration restored afterwards, a shared
// state for the settings the writer reads, and a stand-in for the settings
// sheet's progress worker.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive/disc_api_loader.h"
#include "config/progress_request.h"
#include "core/app_state.h"
#include "mock_control.h"
#include "w32/cfg.h"
#include "w32/kernel.h"
#include "w32/testkit_cfg.h"
#include "w32/testkit_msgbox.h"

namespace disctest {

// Copies at most `max` characters of a text and terminates it.
inline void CopyText(char* dst, const char* src, std::size_t max) {
  std::size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* v = ::getenv(name)) value_ = v;
  }
  ~SavedEnv() {
    if (value_)
      ::setenv(name_, value_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class DiscFixture {
 public:
  // library: the shared object to install as the disc-writing library ("" none).
  explicit DiscFixture(const std::string& library) {
    std::filesystem::create_directories(Lib());
    std::filesystem::create_directories(Prog());
    if (!library.empty()) {
      std::filesystem::copy_file(library, Lib() + "/NeroAPI.dll");
      SetRegistryFolder("C:\\lib");
    }
    ::setenv("NVR_DISC_CONFIG", (home.Root() + "/disc.conf").c_str(), 1);
    app = std::make_unique<CAppState>();
    g_lpApp = app.get();
    app->C_SettingINI.m_strProgramPath = "C:\\prog\\";
  }
  ~DiscFixture() {
    app.reset();  // ends the library while the boxes are still recorded
    g_lpApp = nullptr;
    UnloadNeroApiLibrary();
    if (mockHandle_) ::dlclose(mockHandle_);
  }

  static void SetRegistryFolder(const char* folder) {
    w32::HKEY key = 0;
    w32::RegCreateKeyEx(w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ahead\\Shared", 0, nullptr, 0,
                        w32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
    w32::RegSetValueEx(key, "NeroAPI", 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>(folder),
                       w32::DWORD(std::strlen(folder) + 1));
    w32::RegCloseKey(key);
  }
  static std::string RegistryFolder() {
    w32::HKEY key = 0;
    char buf[300] = {};
    w32::DWORD type = 0, size = sizeof buf;
    if (w32::RegOpenKeyEx(w32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ahead\\Shared", 0, w32::KEY_READ,
                          &key) != 0)
      return "<none>";
    w32::LONG r = w32::RegQueryValueEx(key, "NeroAPI", nullptr, &type,
                                       reinterpret_cast<w32::BYTE*>(buf), &size);
    w32::RegCloseKey(key);
    return r == 0 ? buf : "<none>";
  }

  // The installed mock's controls; the fixture keeps the library open, so
  // what is set here stays through the writer's loads.
  MockControl* Mock() {
    if (!mockHandle_)
      mockHandle_ = ::dlopen((Lib() + "/NeroAPI.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto fn = reinterpret_cast<MockDiscFn>(::dlsym(mockHandle_, "MockDisc"));
    MockControl* m = fn();
    CopyText(m->libraryFolder, Lib().c_str(), sizeof m->libraryFolder - 1);
    return m;
  }

  std::string Lib() const { return home.Root() + "/lib"; }
  std::string Prog() const { return home.Root() + "/prog"; }
  CDiscBurner& Burner() { return app->C_DiscBurner; }

  w32::testkit::TempHome home;
  w32::testkit::MessageBoxRecorder boxes;
  SavedEnv path_{"PATH"};
  SavedEnv config_{"NVR_DISC_CONFIG"};
  std::unique_ptr<CAppState> app;

 private:
  void* mockHandle_ = nullptr;
};

// Serves the progress request block as the settings sheet's worker does and
// records each command with its value.
class ProgressBarRecorder {
 public:
  ProgressBarRecorder() {
    request_ = w32::CreateSemaphore(nullptr, 0, 1000, nullptr);
    free_ = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
    block_ = {&request_, &free_, 0, 0};
    g_pProgressBlock = &block_;
    worker_ = std::thread([this] {
      for (;;) {
        w32::WaitForSingleObject(request_, w32::INFINITE);
        if (stop_) return;
        {
          std::lock_guard lk(lock_);
          seen_.emplace_back(block_.dwCommand, block_.dwValue);
        }
        w32::ReleaseSemaphore(free_, 1, nullptr);
      }
    });
  }
  ~ProgressBarRecorder() {
    stop_ = true;
    w32::ReleaseSemaphore(request_, 1, nullptr);
    worker_.join();
    g_pProgressBlock = nullptr;
    w32::CloseHandle(request_);
    w32::CloseHandle(free_);
  }
  // Every request has been served once the free semaphore can be taken.
  std::vector<std::pair<w32::DWORD, w32::DWORD>> Seen() {
    w32::WaitForSingleObject(free_, w32::INFINITE);
    w32::ReleaseSemaphore(free_, 1, nullptr);
    std::lock_guard lk(lock_);
    return seen_;
  }

 private:
  w32::HANDLE request_ = 0, free_ = 0;
  ProgressRequest block_{};
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<std::pair<w32::DWORD, w32::DWORD>> seen_;
};

}  // namespace disctest
