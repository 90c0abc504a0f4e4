// The settings sheet opened as the main window's SYSTEM CONFIG opens it, on
// a user interface thread of its own, against the emulated device.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace config_test {

using namespace w32;

class SheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
  }
  void TearDown() override {
    if (ui_) Close();
    if (device_) device_->Stop();
    g_lpApp = nullptr;
    clock::UseReal();
  }
  void Connect(const char* model, const char* firmware = "") {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.firmware = firmware;
    device_ = std::make_unique<emu::Device>(cfg);
    device_->Start();
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = "admin";
    ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
    app_.f_VideoActive = 1;
  }
  // SYSTEM CONFIG on a user interface thread that runs the sheet's messages.
  HWND Open() {
    ui_ = std::make_unique<testkit::UiThread>([this] {
      if (!OpenSystemSheet()) return INT_PTR(-1);
      MySystemDialog* sheet = app_.p_SystemSheet;
      MSG msg;
      while (sheet->m_hWnd != 0 && GetMessage(&msg, 0, 0, 0) > 0) {
        if (sheet->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      return INT_PTR(0);
    });
    HWND h = desk_.WaitFor("#32770", "System setting");
    desk_.WaitIdle();
    return h;
  }
  void Close() {
    if (app_.p_SystemSheet && app_.p_SystemSheet->m_hWnd)
      PostMessage(app_.p_SystemSheet->m_hWnd, WM_CLOSE, 0, 0);
    ui_->Join();
    ui_.reset();
    delete app_.p_SystemSheet;
    app_.p_SystemSheet = nullptr;
  }
  // The tree's items in display order, children indented by two blanks.
  std::vector<std::string> Tree() {
    std::vector<std::string> out;
    CTreeCtrl* t = app_.p_SystemSheet->GetTreeControl();
    std::function<void(HTREEITEM, std::string)> walk = [&](HTREEITEM item, std::string indent) {
      for (; item; item = t->GetNextSiblingItem(item)) {
        out.push_back(indent + static_cast<const char*>(t->GetItemText(item)));
        walk(t->GetChildItem(item), indent + "  ");
      }
    };
    walk(t->GetRootItem(), "");
    return out;
  }

  // Shows a page as the user's choice in the tree would (its window is made).
  HWND ShowPage(UINT id) {
    HWND sheet = app_.p_SystemSheet->m_hWnd;
    SendMessage(sheet, PSM_SETCURSELID, 0, static_cast<LPARAM>(id));
    desk_.WaitIdle();
    return static_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  // A page's control set as the operator would leave it: an edit's text (its
  // change handler runs on the sheet's thread) or a list's choice.
  void SetText(HWND page, int id, const std::string& text) {
    SendMessage(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    desk_.WaitIdle();
  }
  void SetChoice(HWND page, int id, int index) {
    SendMessage(GetDlgItem(page, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  // The options of "/SetSysCfg.cgi" the device received, in order.
  std::vector<std::string> SentOptions() const {
    std::vector<std::string> sent;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/SetSysCfg.cgi") sent.push_back(r.Param("Option"));
    return sent;
  }
  // The paths the device received, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& r : device_->RequestLog()) paths.push_back(r.path);
    return paths;
  }
  // APPLY, as the button's click; waits until the sheet has ended.
  void Apply() {
    desk_.Click(GetDlgItem(app_.p_SystemSheet->m_hWnd, MySystemDialog::kApplyId));
    EXPECT_EQ(ui_->Join(), 0);
  }

  // Waits for `done`, advancing the manual clock by `step` whenever a short
  // real wait on the device brings nothing; false when it never holds.
  bool Until(const std::function<bool()>& done, std::uint64_t step = 0, int rounds = 500) {
    for (int i = 0; i < rounds; ++i) {
      if (device_->WaitUntil(done, std::chrono::milliseconds(10))) return true;
      if (step != 0 && clock::IsManual()) clock::Advance(step);
    }
    return done();
  }

  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<testkit::UiThread> ui_;
};

}  // namespace config_test
