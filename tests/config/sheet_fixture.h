// The settings sheet opened as the main window's SYSTEM CONFIG opens it, on
// a user interface thread of its own, logged in to an emulated device on
// loopback: its pages are shown as the tree would show them and driven
// through the test kit, and what reached the device is read from the
// device's request log. Every settings-page and APPLY test uses it.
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
#include "w32/controls.h"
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

  // ---- the device ----

  // A device of the model (and firmware; "" its newest) logged in to;
  // `tweak` changes the rest of its configuration first.
  void Connect(const char* model, const char* firmware = "",
               const std::function<void(emu::DeviceConfig&)>& tweak = {}) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.firmware = firmware;
    if (tweak) tweak(cfg);
    Connect(cfg);
  }
  void Connect(const emu::DeviceConfig& cfg) {
    if (device_) device_->Stop();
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
  // The reply of a path replaced by a text, once.
  void ReplyWith(const std::string& path, const std::string& body) {
    emu::Fault f;
    f.kind = emu::Fault::Kind::kReply;
    f.mode = "body";
    f.path = path;
    f.body = body;
    device_->AddFault(f);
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
  // The requests of one path the device received, from "GET " to " HTTP".
  std::vector<std::string> Requests(const std::string& path) const {
    std::vector<std::string> out;
    for (const auto& r : device_->RequestLog())
      if (r.path == path) out.push_back(r.raw.substr(4, r.raw.find(" HTTP") - 4));
    return out;
  }
  std::string Cookie() const { return std::string(GetSessionCookie()); }
  // Waits for `done`, advancing the manual clock by `step` whenever a short
  // real wait on the device brings nothing; false when it never holds.
  bool Until(const std::function<bool()>& done, std::uint64_t step = 0, int rounds = 500) {
    for (int i = 0; i < rounds; ++i) {
      if (device_->WaitUntil(done, std::chrono::milliseconds(10))) return true;
      if (step != 0 && clock::IsManual()) clock::Advance(step);
    }
    return done();
  }

  // ---- the sheet ----

  // SYSTEM CONFIG on a user interface thread that runs the sheet's
  // messages; the sheet's window.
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
    sheet_ = desk_.WaitFor("#32770", "System setting");
    desk_.WaitIdle();
    return sheet_;
  }
  void Close() {
    if (app_.p_SystemSheet && app_.p_SystemSheet->m_hWnd)
      PostMessage(app_.p_SystemSheet->m_hWnd, WM_CLOSE, 0, 0);
    ui_->Join();
    ui_.reset();
    delete app_.p_SystemSheet;
    app_.p_SystemSheet = nullptr;
  }
  MySystemDialog* Sheet() { return app_.p_SystemSheet; }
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
  // Shows the page of the template id as the user's choice in the tree
  // would (its window is made); the page's window.
  HWND ShowPage(UINT idd) {
    HWND sheet = app_.p_SystemSheet->m_hWnd;
    SendMessage(sheet, PSM_SETCURSELID, 0, static_cast<LPARAM>(idd));
    desk_.WaitIdle();
    return static_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  // APPLY as the operator presses it: the sheet closes unless it refuses.
  void Apply() {
    desk_.Click(GetDlgItem(sheet_, MySystemDialog::kApplyId));
    desk_.WaitIdle();
  }
  // APPLY, waiting until the sheet has ended (with 0).
  void ApplyAndWaitForClose() {
    desk_.Click(GetDlgItem(app_.p_SystemSheet->m_hWnd, MySystemDialog::kApplyId));
    EXPECT_EQ(ui_->Join(), 0);
  }

  // ---- controls ----

  HWND Item(HWND page, int id) { return GetDlgItem(page, id); }
  std::string Text(HWND page, int id) { return desk_.Text(Item(page, id)); }
  // Replaces an edit's text by typing, as the operator does.
  void TypeInto(HWND edit, const std::string& text) {
    desk_.Click(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    if (text.empty())
      desk_.Press(VK_DELETE);
    else
      desk_.Type(text);
    desk_.WaitIdle();
  }
  // Replaces an edit's text at once, as a paste does.
  void PasteInto(HWND edit, const std::string& text) {
    desk_.Click(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(text.c_str()));
    desk_.WaitIdle();
  }
  // A page's edit set as the program would (WM_SETTEXT: its change handler
  // runs on the sheet's thread).
  void SetText(HWND page, int id, const std::string& text) {
    SendMessage(GetDlgItem(page, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    desk_.WaitIdle();
  }
  // An edit's text set as a paste or a program does (EN_CHANGE follows).
  void SetText(HWND edit, const char* text) {
    SetWindowText(edit, text);
    desk_.WaitIdle();
  }
  bool Checked(HWND button) { return SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool Checked(HWND page, int id) { return Checked(Item(page, id)); }

  // ---- combo boxes ----

  static int Selection(HWND combo) {
    return static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
  }
  int Selection(HWND page, int id) { return Selection(Item(page, id)); }
  static std::string SelText(HWND combo) {
    const int i = Selection(combo);
    if (i < 0) return "";
    char buf[256] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  static std::vector<std::string> Items(HWND combo) {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[256] = {};
      SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
      out.push_back(buf);
    }
    return out;
  }
  std::vector<std::string> Items(HWND page, int id) { return Items(Item(page, id)); }
  // Picks an entry as the operator does: opens the list, moves to it, Enter.
  void Choose(HWND combo, int index) {
    desk_.Click(combo);
    desk_.Press(VK_HOME);
    for (int i = 0; i < index; ++i) desk_.Press(VK_DOWN);
    desk_.Press(VK_RETURN);
  }
  // The same on a page, and the page's handlers run.
  void Choose(HWND page, int id, int index) {
    Choose(Item(page, id), index);
    desk_.WaitIdle();
  }
  // A list's choice set as the program would (CB_SETCURSEL, no notification).
  void SetChoice(HWND page, int id, int index) {
    SendMessage(GetDlgItem(page, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  // ---- list views ----

  static std::string Cell(HWND list, int item, int sub) {
    char buf[256] = {};
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = sizeof(buf);
    SendMessage(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  static std::vector<std::string> Row(HWND list, int item, int columns) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(Cell(list, item, c));
    return row;
  }
  static int RowCount(HWND list) {
    return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  }
  // Every row's cell texts.
  static std::vector<std::vector<std::string>> Rows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < RowCount(list); ++i) rows.push_back(Row(list, i, columns));
    return rows;
  }
  // The centre of a row's first cell, in the list's client coordinates.
  static POINT RowPoint(HWND list, int item) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return {r.left + 10, (r.top + r.bottom) / 2};
  }
  // Selects a row (or, with -1, none) as the program would.
  static void SelectRow(HWND list, int row) {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = row >= 0 ? item.stateMask : 0;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  // Selects a row as the operator does: a click on it.
  void ClickRow(HWND list, int item) { desk_.Click(list, RowPoint(list, item)); }

  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_ = 0;
};

}  // namespace config_test
