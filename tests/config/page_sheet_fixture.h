// A settings sheet opened as SYSTEM CONFIG opens it, against the emulated
// device on loopback, for the page tests: connect, open, show a page, type
// into its controls, APPLY, and read what reached the device.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

class PageSheetTest : public ::testing::Test {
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
  void Connect(const char* model, const char* firmware = "",
               const std::function<void(emu::DeviceConfig&)>& tweak = {}) {
    if (device_) device_->Stop();
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.firmware = firmware;
    if (tweak) tweak(cfg);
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
  // Changes a block of the device before the sheet fetches it.
  void Patch(const char* option, const std::function<void(std::vector<uint8_t>&)>& edit) {
    auto b = device_->Block(option);
    edit(b);
    device_->SetBlock(option, b);
  }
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
    sheetWnd_ = desk_.WaitFor("#32770", "System setting");
    desk_.WaitIdle();
    return sheetWnd_;
  }
  void Close() {
    if (app_.p_SystemSheet && app_.p_SystemSheet->m_hWnd)
      w32::PostMessage(app_.p_SystemSheet->m_hWnd, w32::WM_CLOSE, 0, 0);
    ui_->Join();
    ui_.reset();
    delete app_.p_SystemSheet;
    app_.p_SystemSheet = nullptr;
  }
  MySystemDialog* Sheet() { return app_.p_SystemSheet; }
  // Shows the page of the template id as the operator would; its window.
  w32::HWND ShowPage(w32::UINT idd) {
    w32::SendMessage(sheetWnd_, w32::PSM_SETCURSELID, 0, idd);
    desk_.WaitIdle();
    return static_cast<w32::HWND>(w32::SendMessage(sheetWnd_, w32::PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  w32::HWND Item(w32::HWND page, int id) { return w32::GetDlgItem(page, id); }
  std::string Text(w32::HWND page, int id) { return desk_.Text(Item(page, id)); }
  // Replaces an edit's text by typing, as the operator does.
  void TypeInto(w32::HWND edit, const std::string& text) {
    desk_.Click(edit);
    w32::SendMessage(edit, w32::EM_SETSEL, 0, -1);
    if (text.empty())
      desk_.Press(w32::VK_DELETE);
    else
      desk_.Type(text);
    desk_.WaitIdle();
  }
  // Replaces an edit's text at once, as a paste does.
  void PasteInto(w32::HWND edit, const std::string& text) {
    desk_.Click(edit);
    w32::SendMessage(edit, w32::EM_SETSEL, 0, -1);
    w32::SendMessage(edit, w32::EM_REPLACESEL, 1, reinterpret_cast<w32::LPARAM>(text.c_str()));
    desk_.WaitIdle();
  }
  void Apply() {
    desk_.Click(w32::GetDlgItem(sheetWnd_, MySystemDialog::kApplyId));
    desk_.WaitIdle();
  }
  // The options of "/SetSysCfg.cgi" in the order they arrived.
  std::vector<std::string> SentOptions() {
    std::vector<std::string> sent;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/SetSysCfg.cgi") sent.push_back(r.Param("Option"));
    return sent;
  }
  // A list control's cell texts, row by row.
  std::vector<std::vector<std::string>> Rows(w32::HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    const int n = static_cast<int>(w32::SendMessage(list, w32::LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < columns; ++c) {
        char buf[256] = {};
        w32::LVITEMA item = {};
        item.iSubItem = c;
        item.pszText = buf;
        item.cchTextMax = sizeof buf;
        w32::SendMessage(list, w32::LVM_GETITEMTEXTA, static_cast<w32::WPARAM>(i),
                         reinterpret_cast<w32::LPARAM>(&item));
        row.emplace_back(buf);
      }
      rows.push_back(row);
    }
    return rows;
  }
  void SelectRow(w32::HWND list, int row) {
    w32::LVITEMA item = {};
    item.stateMask = w32::LVIS_SELECTED | w32::LVIS_FOCUSED;
    item.state = row >= 0 ? item.stateMask : 0;
    w32::SendMessage(list, w32::LVM_SETITEMSTATE, static_cast<w32::WPARAM>(row),
                     reinterpret_cast<w32::LPARAM>(&item));
  }

  w32::testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<w32::testkit::UiThread> ui_;
  w32::HWND sheetWnd_ = 0;
};
