// Calls from a test into a window object whose handlers run on another
// thread (a testkit::UiThread): the test hands the call to the window, which
// makes it on its own thread, so it never meets a paint or a handler there.
//
//   class Host : public testsupport::RunsCallsOnItsThread<CWnd> {...};
//   testsupport::CallOnWindowThread(host.m_hWnd, [&] { button.SetFlatLook(FALSE); });
#pragma once

#include <functional>

#include "w32/user.h"

namespace testsupport {

constexpr w32::UINT kCallOnWindowThread = w32::WM_APP + 0x3F1;

// A window class whose windows also run the calls sent to them.
template <class Window>
class RunsCallsOnItsThread : public Window {
 public:
  using Window::Window;
  w32::LRESULT WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) override {
    if (message == kCallOnWindowThread) {
      (*reinterpret_cast<std::function<void()>*>(wParam))();
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

// Makes `call` on the thread of `hwnd` (a RunsCallsOnItsThread window) and
// returns when it is done; at once, without making it, when the window has
// gone.
inline void CallOnWindowThread(w32::HWND hwnd, std::function<void()> call) {
  w32::SendMessage(hwnd, kCallOnWindowThread, reinterpret_cast<w32::WPARAM>(&call), 0);
}

}  // namespace testsupport
