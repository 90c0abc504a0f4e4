// Test support for dialogs and message boxes (header only).
//
//   w32::testkit::Desktop desk;
//   w32::testkit::UiThread ui([] { return w32::DialogBox(0, MAKEINTRESOURCE(900), 0, Proc); });
//   HWND dlg = desk.WaitFor("#32770", "Settings");
//   desk.Press(w32::VK_ESCAPE);
//   EXPECT_EQ(ui.Join(), w32::IDCANCEL);
//
// A UiThread runs a function (a modal dialog, a message box) on a thread of
// the layer, so that the test thread stays free to drive the windows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "w32/kernel.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace w32::testkit {

class UiThread {
 public:
  explicit UiThread(std::function<INT_PTR()> body) : state_(std::make_shared<State>()) {
    state_->body = std::move(body);
    handle_ = CreateThread(nullptr, 0, &Start, state_.get(), 0, &id_);
  }
  ~UiThread() {
    if (handle_ != 0) {
      if (WaitForSingleObject(handle_, 10000) != WAIT_OBJECT_0) TerminateThread(handle_, 31);
      CloseHandle(handle_);
    }
  }
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  // Waits (real time) for the function to return and answers its result;
  // -12345 on time-out.
  INT_PTR Join(DWORD realTimeoutMs = 10000) {
    if (WaitForSingleObject(handle_, realTimeoutMs) != WAIT_OBJECT_0) return -12345;
    return state_->result;
  }
  bool Done() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return handle_; }

 private:
  struct State {
    std::function<INT_PTR()> body;
    INT_PTR result = 0;
  };
  static DWORD Start(LPVOID p) {
    auto* s = static_cast<State*>(p);
    s->result = s->body();
    return 0;
  }
  std::shared_ptr<State> state_;
  HANDLE handle_ = 0;
  DWORD id_ = 0;
};

// The first child (at any depth) whose window text is `text`; 0 when none.
inline HWND ChildByText(HWND parent, std::string_view text) {
  struct Search {
    std::string text;
    HWND found = 0;
  } search{std::string(text)};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        char buf[256] = {};
        GetWindowText(h, buf, sizeof(buf));
        if (s->text == buf) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Clicks the button captioned `text` in a dialog (a message box's "Yes").
inline bool ClickButton(Desktop& desk, HWND dlg, std::string_view text) {
  HWND b = ChildByText(dlg, text);
  if (b == 0) return false;
  desk.Click(b);
  return true;
}

}  // namespace w32::testkit
