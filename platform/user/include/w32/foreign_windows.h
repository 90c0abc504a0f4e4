// Windows of other processes.
//
// The window system knows only this process's windows. A provider (the
// ipc module's channels) can make another process's top-level windows
// reachable here: it takes handles from the window table's own numbering
// (`NewForeignHandle`, never a handle of a window of this process), and
// the window calls consult it for handles they do not know: EnumWindows
// lists its windows after this process's own, GetWindowThreadProcessId,
// GetWindow(GW_OWNER), GetParent, GetClassName and IsWindow describe them,
// PostMessage and SendMessage deliver to them.
//
// The input-idle hook tells a provider that a thread owning a top-level
// window has started to wait for messages with nothing to do (what the
// platform's WaitForInputIdle waits for). It is called without locks held,
// on that thread, and must return quickly.
#pragma once

#include <string>
#include <vector>

#include "w32/base.h"

namespace w32::user {

struct ForeignWindowInfo {
  DWORD processId = 0;  // 0 once the window's process is out of reach
  HWND owner = 0;
  std::string className;
};

class ForeignWindows {
 public:
  virtual ~ForeignWindows() = default;
  // The reachable top-level windows, in the order they were made known.
  virtual std::vector<HWND> TopLevel() = 0;
  // False when `h` is none of the provider's handles.
  virtual bool Describe(HWND h, ForeignWindowInfo* info) = 0;
  // False when `h` is none of the provider's handles; else `*ok` / `*result`
  // say what the delivery gave.
  virtual bool Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* ok) = 0;
  virtual bool Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

// One provider per process; null removes it.
void SetForeignWindows(ForeignWindows* provider);
HWND NewForeignHandle();
void SetInputIdleHook(void (*hook)());

}  // namespace w32::user
