// A settings sheet opened as the main window's SYSTEM CONFIG opens it, on a
// user interface thread of its own, against the emulated device; its pages
// are shown as the operator shows them and driven through the test kit.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
  }
  void TearDown() override {
    if (ui_) Close();
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }
  // A device of the model (and firmware; "" its newest) logged in to.
  void Connect(const char* model, const char* firmware = "", emu::DeviceConfig cfg = {}) {
    if (device_) device_->Stop();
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
  // SYSTEM CONFIG; the sheet's window.
  w32::HWND Open() {
    ui_ = std::make_unique<w32::testkit::UiThread>([this] {
      if (!OpenSystemSheet()) return w32::INT_PTR(-1);
      MySystemDialog* sheet = app_.p_SystemSheet;
      w32::MSG msg;
      while (sheet->m_hWnd != 0 && w32::GetMessage(&msg, 0, 0, 0) > 0) {
        if (sheet->PreTranslateMessage(&msg)) continue;
        w32::TranslateMessage(&msg);
        w32::DispatchMessage(&msg);
      }
      return w32::INT_PTR(0);
    });
    sheet_ = desk_.WaitFor("#32770", "System setting");
    desk_.WaitIdle();
    return sheet_;
  }
  // Shows the page of the template id as the tree would; its window.
  w32::HWND Show(w32::UINT idd) {
    w32::SendMessage(sheet_, w32::PSM_SETCURSELID, 0, idd);
    desk_.WaitIdle();
    return static_cast<w32::HWND>(w32::SendMessage(sheet_, w32::PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  void Close() {
    if (app_.p_SystemSheet && app_.p_SystemSheet->m_hWnd)
      w32::PostMessage(app_.p_SystemSheet->m_hWnd, w32::WM_CLOSE, 0, 0);
    ui_->Join();
    ui_.reset();
    delete app_.p_SystemSheet;
    app_.p_SystemSheet = nullptr;
  }
  // APPLY, which closes the sheet (unless it refuses).
  void Apply() {
    desk_.Click(w32::GetDlgItem(sheet_, MySystemDialog::kApplyId));
    desk_.WaitIdle();
  }
  MySystemDialog* Sheet() { return app_.p_SystemSheet; }
  w32::HWND Item(w32::HWND page, int id) { return w32::GetDlgItem(page, id); }
  int Selection(w32::HWND page, int id) {
    return static_cast<int>(w32::SendMessage(Item(page, id), w32::CB_GETCURSEL, 0, 0));
  }
  std::vector<std::string> ListItems(w32::HWND page, int id) {
    std::vector<std::string> out;
    w32::HWND list = Item(page, id);
    const int n = static_cast<int>(w32::SendMessage(list, w32::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      w32::SendMessage(list, w32::CB_GETLBTEXT, static_cast<w32::WPARAM>(i),
                       reinterpret_cast<w32::LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
  bool Checked(w32::HWND page, int id) {
    return w32::SendMessage(Item(page, id), w32::BM_GETCHECK, 0, 0) == w32::BST_CHECKED;
  }
  // Chooses a list entry as the operator does: dropped, moved to, Enter.
  void Choose(w32::HWND page, int id, int index) {
    desk_.Click(Item(page, id));
    desk_.Press(w32::VK_HOME);
    for (int i = 0; i < index; ++i) desk_.Press(w32::VK_DOWN);
    desk_.Press(w32::VK_RETURN);
    desk_.WaitIdle();
  }
  // The requests of one path the device received, from "GET " to " HTTP".
  std::vector<std::string> Requests(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : device_->RequestLog())
      if (r.path == path) out.push_back(r.raw.substr(4, r.raw.find(" HTTP") - 4));
    return out;
  }
  std::string Cookie() { return std::string(GetSessionCookie()); }
  // The reply of a path replaced by a text, once.
  void ReplyWith(const std::string& path, const std::string& body) {
    emu::Fault f;
    f.kind = emu::Fault::Kind::kReply;
    f.mode = "body";
    f.path = path;
    f.body = body;
    device_->AddFault(f);
  }

  w32::testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<w32::testkit::UiThread> ui_;
  w32::HWND sheet_ = 0;
};
