// The real main window against the emulated device, for the tests that
// drive it: the device starts, the login dialog's exchange logs in, and the
// window runs modal on a user interface thread of the test, as the
// application runs it. The test drives it through the test kit (clicks,
// keys, drags) and reads it back (window rectangles, visible and enabled
// buttons, texts, the requests the device received).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "../eventually.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "liveview/ctrl_file.h"
#include "liveview/main_window_tables.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "resources/strings.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace liveview_test {

using testsupport::Eventually;

struct Options {
  const char* user = "admin";
  int resolution = 0;
  bool expectStarted = true;
  // Runs once the device is up, before the login.
  std::function<void(emu::Device&)> beforeWindow;
  // Reads the control file beside the test program before the login, as the
  // application does at its start (the test needs the file as its key file).
  bool loadCtrlFile = false;
  // The stored "Selected Channel".
  int selectedChannel = 0;
  // The desktop's work area, when it is not the whole screen.
  std::optional<w32::RECT> workArea;
  // Makes the window (a subclass that watches its drawing, for instance).
  std::function<std::unique_ptr<CVelmoranDlg>()> makeWindow;
};

// A folder that a "threadsafe" death test and its child (a new run of the
// test program, with a drive of its own) both reach: named after the
// parent's process, made empty by the parent. The parent removes it.
inline std::filesystem::path DeathTestFolder(const std::string& stem) {
  const bool child = ::testing::internal::InDeathTestChild();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       (stem + std::to_string(child ? getppid() : getpid()));
  if (!child) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  return folder;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void Start(emu::DeviceConfig cfg, Options o = {}) {
    cfg.accounts = {
        {"admin", "admin", 30}, {"high", "high", 20}, {"user", "user", 10}, {"guest", "guest", 0}};
    RegisterSystemStrings();
    ResetModelButtonTable();  // an earlier start may have trimmed it
    device_ = std::make_unique<emu::Device>(std::move(cfg));
    device_->Start();
    if (o.beforeWindow) o.beforeWindow(*device_);
    g_lpApp = &app_;
    if (o.loadCtrlFile) {
      ASSERT_EQ(LoadCtrlFile(), 1);
      LinkCtrlFileProtocols();
    }
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = o.user;
    s.m_strPassword = o.user;
    s.m_nImageResolution = o.resolution;
    s.m_bSelectedChannel = static_cast<w32::BYTE>(o.selectedChannel);
    ASSERT_EQ(AllocateSystemBuffer(), 1);
    InitialSemaphore();
    ASSERT_EQ(InitProcessResource(), 1);
    // The login dialog's exchange: the login command alone.
    LoginExchangeParams login;
    login.flavour = LoginFlavour::kLoginDialog;
    ASSERT_EQ(PerformLoginExchange(login), LoginOutcome::kSuccess);
    ASSERT_EQ(InitLoginResource(), 1);
    desktop_ = std::make_unique<w32::testkit::Desktop>(1280, 1024);
    if (o.workArea) desktop_->SetWorkArea(*o.workArea);
    device_->ClearRequestLog();
    ui_ = std::make_unique<w32::testkit::UiThread>([this, make = o.makeWindow] {
      dlg_ = make ? make() : std::make_unique<CVelmoranDlg>();
      return dlg_->DoModal();
    });
    hwnd_ = desktop_->WaitFor("#32770", "Tolvane : 127.0.0.1");
    ASSERT_NE(hwnd_, 0u);
    ASSERT_TRUE(desktop_->WaitIdle());
    if (o.expectStarted) {
      ASSERT_TRUE(Eventually([&] { return dlg_->m_bStarted != 0; }));
    }
  }
  void TearDown() override {
    if (hwnd_ && w32::IsWindow(hwnd_)) {
      w32::PostMessage(hwnd_, WM_LIFETIMEEXPIRED, 0, 0);  // the orderly end
    }
    if (ui_) {
      EXPECT_NE(ui_->Join(180000), -12345);  // a hang guard
    }
    ui_.reset();
    if (g_lpApp) {
      ExitLoginResource();
      ExitProcessResource();
      FreeSemaphore();
      dlg_.reset();
      desktop_.reset();
      FreeSystemBuffer();
    }
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }

  w32::HWND Child(int id) { return desktop_->Child(hwnd_, id); }
  bool Shown(int id) {
    const w32::HWND h = Child(id);
    return h && desktop_->Visible(h);
  }
  bool Usable(int id) {
    const w32::HWND h = Child(id);
    return h && desktop_->Visible(h) && desktop_->Enabled(h);
  }
  w32::SIZE Size() {
    const w32::RECT r = desktop_->WindowRect(hwnd_);
    return {r.right - r.left, r.bottom - r.top};
  }
  void Click(int id) {
    const w32::HWND h = Child(id);
    ASSERT_NE(h, 0u) << id;
    desktop_->Click(h);
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  // A click a few pixels off the key's centre: right after a click of the
  // same key it is a click of its own, not the second half of a double click
  // (which a skinned key ignores).
  void ClickOffCentre(int id) {
    const w32::HWND h = Child(id);
    ASSERT_NE(h, 0u) << id;
    w32::RECT c;
    w32::GetClientRect(h, &c);
    desktop_->Click(h, w32::POINT{c.right / 2 + 6, c.bottom / 2 + 3});
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  // The last request of a path the device received.
  emu::Request LastRequest(const std::string& path) {
    emu::Request last;
    for (const emu::Request& r : device_->RequestLog())
      if (r.path == path) last = r;
    return last;
  }

  CAppState app_;
  w32::testkit::MessageBoxRecorder boxes_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<w32::testkit::Desktop> desktop_;
  std::unique_ptr<CVelmoranDlg> dlg_;
  std::unique_ptr<w32::testkit::UiThread> ui_;
  w32::HWND hwnd_ = 0;
};

}  // namespace liveview_test
