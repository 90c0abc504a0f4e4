// Shared helpers of the window-system tests: a recording window class whose
// procedure logs messages by name and lets a test give single windows extra
// behaviour, and a fixture with a headless desktop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "w32/clock.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/surface.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace usertest {

using namespace w32;

inline std::string MsgName(UINT m) {
  static const std::map<UINT, std::string> names = {
      {WM_CREATE, "CREATE"},
      {WM_DESTROY, "DESTROY"},
      {WM_MOVE, "MOVE"},
      {WM_SIZE, "SIZE"},
      {WM_ACTIVATE, "ACTIVATE"},
      {WM_SETFOCUS, "SETFOCUS"},
      {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_ENABLE, "ENABLE"},
      {WM_PAINT, "PAINT"},
      {WM_CLOSE, "CLOSE"},
      {WM_ERASEBKGND, "ERASEBKGND"},
      {WM_SHOWWINDOW, "SHOWWINDOW"},
      {WM_ACTIVATEAPP, "ACTIVATEAPP"},
      {WM_SETCURSOR, "SETCURSOR"},
      {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
      {WM_NCCREATE, "NCCREATE"},
      {WM_NCDESTROY, "NCDESTROY"},
      {WM_NCCALCSIZE, "NCCALCSIZE"},
      {WM_NCHITTEST, "NCHITTEST"},
      {WM_NCPAINT, "NCPAINT"},
      {WM_NCACTIVATE, "NCACTIVATE"},
      {WM_NCLBUTTONDOWN, "NCLBUTTONDOWN"},
      {WM_NCMOUSEMOVE, "NCMOUSEMOVE"},
      {WM_KEYDOWN, "KEYDOWN"},
      {WM_KEYUP, "KEYUP"},
      {WM_CHAR, "CHAR"},
      {WM_SYSKEYDOWN, "SYSKEYDOWN"},
      {WM_SYSKEYUP, "SYSKEYUP"},
      {WM_SYSCHAR, "SYSCHAR"},
      {WM_SYSCOMMAND, "SYSCOMMAND"},
      {WM_TIMER, "TIMER"},
      {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"},
      {WM_LBUTTONUP, "LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "RBUTTONDOWN"},
      {WM_RBUTTONUP, "RBUTTONUP"},
      {WM_MOUSEWHEEL, "MOUSEWHEEL"},
      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
      {WM_MOVING, "MOVING"},
      {WM_ENTERSIZEMOVE, "ENTERSIZEMOVE"},
      {WM_EXITSIZEMOVE, "EXITSIZEMOVE"},
      {WM_MOUSELEAVE, "MOUSELEAVE"},
      {WM_USER, "USER"},
  };
  auto it = names.find(m);
  return it != names.end() ? it->second : "0x" + std::to_string(m);
}

struct Entry {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// The log and the handlers of the recording class (one procedure for all
// windows, so they live in one shared object).
struct Recorder {
  std::mutex mu;
  std::vector<Entry> log;
  std::set<UINT> ignored{WM_SETCURSOR,     WM_NCHITTEST,     WM_GETTEXT,
                         WM_GETTEXTLENGTH, WM_MOUSEACTIVATE, WM_CTLCOLORBTN};
  std::map<HWND, Handler> handlers;
  Handler any;  // for all windows (set before windows exist)

  static Recorder& Get() {
    static Recorder r;
    return r;
  }
  void Clear() {
    std::lock_guard lk(mu);
    log.clear();
  }
  void On(HWND h, Handler f) {
    std::lock_guard lk(mu);
    handlers[h] = std::move(f);
  }
  // "NAME" or "NAME@label" for the messages of the given windows.
  std::vector<std::string> Names(const std::map<HWND, std::string>& labels = {}) {
    std::lock_guard lk(mu);
    std::vector<std::string> out;
    for (auto& e : log) {
      if (!labels.empty() && !labels.count(e.hwnd)) continue;
      std::string n = MsgName(e.msg);
      if (!labels.empty()) n += "@" + labels.at(e.hwnd);
      out.push_back(n);
    }
    return out;
  }
  std::vector<Entry> Of(UINT msg) {
    std::lock_guard lk(mu);
    std::vector<Entry> out;
    for (auto& e : log)
      if (e.msg == msg) out.push_back(e);
    return out;
  }

  static LRESULT Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto& r = Get();
    Handler f, any;
    {
      std::lock_guard lk(r.mu);
      if (!r.ignored.count(m)) r.log.push_back(Entry{h, m, wp, lp});
      auto it = r.handlers.find(h);
      if (it != r.handlers.end()) f = it->second;
      any = r.any;
    }
    if (f)
      if (auto v = f(h, m, wp, lp)) return *v;
    if (any)
      if (auto v = any(h, m, wp, lp)) return *v;
    return DefWindowProc(h, m, wp, lp);
  }
};

// A user-interface thread for windows that run nested loops (move loops,
// modal loops) while the test drives them: tasks run on it through a
// message-only window, so they are delivered inside any loop it runs.
class UiThread {
 public:
  UiThread() {
    ready_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Main, this, 0, &id_);
    WaitForSingleObject(ready_, INFINITE);
  }
  ~UiThread() {
    Run([] { PostQuitMessage(0); });
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  void Run(const std::function<void()>& f) {
    SendMessage(task_, WM_APP, 0, reinterpret_cast<LPARAM>(&f));
  }
  DWORD id() const { return id_; }

 private:
  static LRESULT TaskProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) {
      (*reinterpret_cast<const std::function<void()>*>(lp))();
      return 0;
    }
    return DefWindowProc(h, m, wp, lp);
  }
  static DWORD Main(LPVOID p) {
    auto* self = static_cast<UiThread*>(p);
    static bool registered = [] {
      WNDCLASSA wc;
      wc.lpfnWndProc = TaskProc;
      wc.lpszClassName = "UserTestTask";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    self->task_ = CreateWindowEx(0, "UserTestTask", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
    SetEvent(self->ready_);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return 0;
  }
  HANDLE ready_ = 0;
  HANDLE thread_ = 0;
  DWORD id_ = 0;
  HWND task_ = 0;
};

inline const char* kClass = "UserTestWindow";
inline const char* kDblClass = "UserTestDblClk";

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASSA wc;
      wc.lpfnWndProc = Recorder::Proc;
      wc.lpszClassName = kClass;
      wc.hbrBackground = COLOR_WINDOW + 1;
      RegisterClass(&wc);
      wc.lpszClassName = kDblClass;
      wc.style = CS_DBLCLKS;
      RegisterClass(&wc);
      return true;
    }();
    (void)registered;
    auto& r = Recorder::Get();
    std::lock_guard lk(r.mu);
    r.log.clear();
    r.handlers.clear();
    r.any = nullptr;
  }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h) && OnThisThread(h)) DestroyWindow(h);
    desk.WaitIdle();
    auto& r = Recorder::Get();
    std::lock_guard lk(r.mu);
    r.handlers.clear();
    r.any = nullptr;
    if (clock::IsManual()) clock::UseReal();
  }
  static bool OnThisThread(HWND h) {
    return GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId();
  }
  // A captionless popup (the system's usual top-level window).
  HWND Popup(int x, int y, int w, int h, DWORD extra = WS_VISIBLE, const char* text = "popup",
             const char* cls = kClass) {
    HWND hwnd = CreateWindowEx(0, cls, text, WS_POPUP | extra, x, y, w, h, 0, 0, 0, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD extra = WS_VISIBLE,
             const char* cls = kClass) {
    HWND hwnd = CreateWindowEx(0, cls, "", WS_CHILD | extra, x, y, w, h, parent,
                               static_cast<HMENU>(id), 0, nullptr);
    return hwnd;
  }
  Recorder& rec() { return Recorder::Get(); }

  testkit::Desktop desk{1024, 768};
  std::vector<HWND> made_;
};

// Fills the client area with a colour on every WM_PAINT.
inline Handler PaintWith(COLORREF color) {
  return [color](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ERASEBKGND) return 1;
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
}

}  // namespace usertest
