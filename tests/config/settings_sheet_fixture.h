// A settings sheet opened as the main window's SYSTEM CONFIG opens it, on a
// user interface thread of the test, logged in to an emulated device; and
// helpers to reach a page, its list rows and the modal dialogs it opens.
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
#include "sheet_fixture.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

class SettingsSheetTest : public config_test::SheetFixture {
 protected:
  using SheetFixture::Connect;
  void Connect(const emu::DeviceConfig& cfg) {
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
  MySystemDialog* Sheet() { return app_.p_SystemSheet; }

  // ---- list views ----
  static std::string Cell(w32::HWND list, int item, int sub) {
    char buf[128] = {};
    w32::LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof(buf);
    w32::SendMessage(list, w32::LVM_GETITEMTEXTA, static_cast<w32::WPARAM>(item),
                     reinterpret_cast<w32::LPARAM>(&it));
    return buf;
  }
  static std::vector<std::string> Row(w32::HWND list, int item, int columns) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(Cell(list, item, c));
    return row;
  }
  static int Rows(w32::HWND list) {
    return static_cast<int>(w32::SendMessage(list, w32::LVM_GETITEMCOUNT, 0, 0));
  }
  // The centre of a row's first cell, in the list's client coordinates.
  static w32::POINT RowPoint(w32::HWND list, int item) {
    w32::RECT r{};
    r.left = w32::LVIR_BOUNDS;
    w32::SendMessage(list, w32::LVM_GETITEMRECT, static_cast<w32::WPARAM>(item),
                     reinterpret_cast<w32::LPARAM>(&r));
    return {r.left + 10, (r.top + r.bottom) / 2};
  }
  void SelectRow(w32::HWND list, int item) { desk_.Click(list, RowPoint(list, item)); }

  // ---- combo boxes ----
  static int Sel(w32::HWND combo) {
    return static_cast<int>(w32::SendMessage(combo, w32::CB_GETCURSEL, 0, 0));
  }
  static std::string SelText(w32::HWND combo) {
    const int i = Sel(combo);
    if (i < 0) return "";
    char buf[128] = {};
    w32::SendMessage(combo, w32::CB_GETLBTEXT, static_cast<w32::WPARAM>(i),
                     reinterpret_cast<w32::LPARAM>(buf));
    return buf;
  }
  static std::vector<std::string> Items(w32::HWND combo) {
    std::vector<std::string> out;
    const int n = static_cast<int>(w32::SendMessage(combo, w32::CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[128] = {};
      w32::SendMessage(combo, w32::CB_GETLBTEXT, static_cast<w32::WPARAM>(i),
                       reinterpret_cast<w32::LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  }
  // Picks an entry as the operator does: opens the list, moves to it, Enter.
  void Choose(w32::HWND combo, int index) {
    desk_.Click(combo);
    desk_.Press(w32::VK_HOME);
    for (int i = 0; i < index; ++i) desk_.Press(w32::VK_DOWN);
    desk_.Press(w32::VK_RETURN);
  }
  // Sets an edit's text as a paste or a program does (EN_CHANGE follows).
  void SetText(w32::HWND edit, const char* text) {
    w32::SetWindowText(edit, text);
    desk_.WaitIdle();
  }
  bool Checked(w32::HWND button) {
    return w32::SendMessage(button, w32::BM_GETCHECK, 0, 0) == w32::BST_CHECKED;
  }
};
