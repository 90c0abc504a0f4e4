// The headless screen and window automation for tests and tools.
//
// A `Desktop` installs a headless presenter that keeps every top-level
// window and composes the visible ones by z-order and window region into a
// virtual screen. Through it a test finds windows, clicks, drags, types,
// reads texts, states, rectangles and pixels, waits until every message
// queue is idle, advances the manual clock and writes PNG images.
//
// Input goes in as raw events, exactly as a display would give it; the
// window system then routes it (hit-testing, capture, focus). Nothing here
// calls a window procedure directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "w32/user.h"

namespace w32::testkit {

class Desktop {
 public:
  // Installs the headless screen (size and dots per inch; the work area is
  // the whole screen until set). Only one Desktop exists at a time.
  explicit Desktop(int width = 1920, int height = 1080, int dpi = 96);
  // Removes the presenter; windows still alive are left to their threads.
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  void SetWorkArea(const RECT& area);

  // ---- finding windows ----
  // The topmost top-level window with that class and/or caption (empty
  // matches any; captions and class names compare exactly, class names
  // ignoring case); 0 when none.
  HWND Find(std::string_view className, std::string_view caption = {}) const;
  // Waits (real time) until such a window exists and is visible, pumping the
  // caller's own queue; 0 on time-out. It returns as the window shows: the
  // bound only ends a test whose window never comes, and is wide, as a
  // loaded machine may take many seconds to open a window that fetches from
  // the device first.
  HWND WaitFor(std::string_view className, std::string_view caption = {},
               DWORD realTimeoutMs = 60000);
  // A child (at any depth) by control id; 0 when none.
  HWND Child(HWND parent, int id) const;
  std::vector<HWND> TopLevels() const;  // visible ones, topmost first

  // ---- input (each call waits until every queue is idle afterwards) ----
  void MoveTo(POINT screen);
  void MoveTo(HWND hwnd, POINT client);
  // Press and release at a point of the screen, or at a client point of a
  // window (default: the centre of its client area).
  void Click(POINT screen, user::MouseButton button = user::MouseButton::Left);
  void Click(HWND hwnd);
  void Click(HWND hwnd, POINT client, user::MouseButton button = user::MouseButton::Left);
  void DoubleClick(HWND hwnd, POINT client);
  void MouseDown(POINT screen, user::MouseButton button = user::MouseButton::Left);
  void MouseUp(POINT screen, user::MouseButton button = user::MouseButton::Left);
  // Press at `from`, move in `steps` steps to `to`, release there.
  void Drag(POINT from, POINT to, int steps = 4);
  void Wheel(POINT screen, int notches);
  // Types Windows-1252 text into the focus window: printable ASCII through
  // key presses (with Shift where needed), '\n' as Enter, '\t' as Tab, '\b'
  // as Backspace, other characters as plain characters.
  void Type(std::string_view text);
  // Presses and releases a key, holding the given modifiers (VK_SHIFT,
  // VK_CONTROL, VK_MENU) around it.
  void Press(int vk, std::initializer_list<int> modifiers = {});
  void KeyDown(int vk);
  void KeyUp(int vk);

  // ---- reading ----
  std::string Text(HWND hwnd) const;  // WM_GETTEXT, Windows-1252
  RECT WindowRect(HWND hwnd) const;   // screen coordinates
  RECT ClientRect(HWND hwnd) const;   // screen coordinates of the client area
  bool Visible(HWND hwnd) const;
  bool Enabled(HWND hwnd) const;
  // A pixel of the window's client area as drawn in its surface (COLORREF;
  // CLR_INVALID outside the surface).
  COLORREF Pixel(HWND hwnd, int clientX, int clientY) const;
  // A pixel of the composed screen (the desktop colour where no window is).
  COLORREF ScreenPixel(int x, int y) const;
  bool SaveWindowPng(HWND hwnd, const std::string& path) const;
  bool SaveScreenPng(const std::string& path) const;
  std::uint32_t DesktopColor() const { return desktopColor_; }  // 0x00RRGGBB

  // ---- time and idleness ----
  // Pumps the calling thread's own queue and waits (real time) until every
  // message queue is empty and its thread is waiting for messages. False on
  // time-out.
  bool WaitIdle(DWORD realTimeoutMs = 10000);
  // Advances the manual clock (switching to it when needed) and waits idle.
  void Advance(std::uint64_t ms);

  // The number of damage notifications received (for tests of the presenter path).
  std::uint64_t DamageCount() const;
  // MessageBeep calls of the process so far.
  unsigned long Beeps() const { return user::MessageBeepCount(); }

 private:
  class Screen;
  Screen* screen_;
  std::uint32_t desktopColor_ = 0x003A6EA5;
};

// Pumps the calling thread's queue (PeekMessage/TranslateMessage/
// DispatchMessage) until it is empty; answers the number of messages.
int PumpMessages();

}  // namespace w32::testkit
