// A dialog that hosts the controls under test on a thread of its own and
// records, in order, what they tell it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/gdi.h"
#include "w32/testkit_dialogs.h"

namespace w32::test {

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style, std::vector<std::string> list = {});

// What the host dialog received: "cmd <id> <code>", "notify <id> <code>"
// (codes of WM_NOTIFY as signed numbers, LVN_ITEMCHANGED with
// " item <i> <old>-><new>", tree selections with " action <a> <old>-><new>" and
// expansions with " action <a> <item>", item texts), "hscroll <code> <pos>", "vscroll <code>
// <pos>", "draw <id> <action> <state>".
class Events {
 public:
  void Add(std::string e);
  std::vector<std::string> Take();  // and forget them
  std::vector<std::string> Peek() const;
  // The answer the host gives to WM_NOTIFY with this code (0 unless set).
  void SetNotifyResult(UINT code, LRESULT value);
  LRESULT NotifyResult(UINT code) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> events_;
  std::vector<std::pair<UINT, LRESULT>> results_;
};

class Host {
 public:
  // Runs a modal dialog of the given items (dialog units) on its own thread.
  Host(testkit::Desktop& desk, std::vector<DialogItemTemplate> items, int cx = 260, int cy = 180,
       const char* caption = "Host");
  ~Host();
  HWND dlg() const { return dlg_; }
  HWND Item(int id) const { return GetDlgItem(dlg_, id); }
  Events& events() { return *events_; }
  // Runs `fn` on the dialog's thread (through a sent message) and waits.
  void OnUiThread(const std::function<void()>& fn);

 private:
  testkit::Desktop& desk_;
  std::shared_ptr<Events> events_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND dlg_ = 0;
};

}  // namespace w32::test
