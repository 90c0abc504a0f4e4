// The presenter: what shows the top-level windows on a screen (the headless
// screen of the test kit, the X11 presenter) and feeds raw input back.
//
// The window module tells the installed presenter about every change of a
// top-level window and every damaged rectangle of its surface. These calls
// are made with the window-manager lock held, on whatever thread caused the
// change: a presenter only records what it is told (and wakes its own
// thread); it must not block, and must not call back into the window module
// from inside them. Its own thread reads pixels under the surface's lock
// (gdi::Surface::mutex()) and never takes the window-manager lock while it
// holds that lock, nor while it talks to its display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "w32/base.h"

namespace w32::gdi {
class Surface;
class PixelAllocator;
}  // namespace w32::gdi

namespace w32::user {

// One top-level window as the presenter sees it.
struct TopLevelState {
  HWND hwnd = 0;
  RECT rect;             // screen coordinates; the surface is its size
  bool visible = false;  // shown (minimised windows are not visible)
  bool topmost = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;  // Windows-1252
  std::string className;
  // The window's shape, rectangles in window coordinates; empty: the whole rect.
  std::vector<RECT> region;
  bool hasRegion = false;
  std::shared_ptr<gdi::Surface> surface;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // A top-level window was created, moved, resized, shown, hidden, reshaped
  // or retitled.
  virtual void WindowChanged(const TopLevelState& state) = 0;
  virtual void WindowDestroyed(HWND hwnd) = 0;
  // The new stacking order of the top-level windows, topmost first.
  virtual void ZOrderChanged(const std::vector<HWND>& topToBottom) = 0;
  // Pixels of the window's surface changed inside `rect` (surface
  // coordinates). Called for every released context: keep it cheap.
  virtual void SurfaceDamaged(HWND hwnd, const RECT& rect) = 0;
  // The pointer's shape: a standard cursor id (32512 arrow, 32649 hand, ...)
  // or 0 when hidden.
  virtual void CursorChanged(UINT_PTR cursorId) { (void)cursorId; }
  // SetCapture gave the mouse to a window of this top-level window (0:
  // ReleaseCapture); a display grabs its pointer meanwhile.
  virtual void CaptureChanged(HWND top) { (void)top; }
  // Where the surfaces of top-level windows made while it is installed keep
  // their pixels (memory its display reads as it is); null: the heap.
  virtual std::shared_ptr<gdi::PixelAllocator> SurfaceAllocator() { return nullptr; }
  // The window system made this top-level window the active one (0: none
  // is active). A display with a window manager asks it to give that
  // window the keyboard.
  virtual void ActiveChanged(HWND top) { (void)top; }
};

// Installs the presenter (null: none). On installation it is told the state
// of every existing top-level window and the z-order. Answers the previous one.
Presenter* SetPresenter(Presenter* presenter);

// The top-level windows, topmost first, with their state.
std::vector<TopLevelState> GetTopLevels();

// ---- the screen ----
// Size of the screen, the work area (the screen less the task bar; by
// default the whole screen) and the dots per inch (96 by default).
// GetSystemMetrics, SystemParametersInfo and GetDeviceCaps answer them.
void SetScreenSize(int width, int height);
void SetWorkArea(const RECT& area);
void SetScreenDpi(int dpi);
int GetScreenDpi();

// ---- raw input (screen coordinates), from any thread ----
enum class MouseButton { Left, Right, Middle };
void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
// delta in multiples of WHEEL_DELTA (120) per notch; goes to the focus window.
void InjectMouseWheel(int delta, POINT screen);
// A key by virtual-key code; Alt, Shift and Control are keys like the others.
void InjectKey(int vk, bool down);
// A character with no key behind it (composed text): WM_CHAR to the focus window.
void InjectChar(unsigned char cp1252);
// The keyboard layout (US, Caps Lock not counted), one for the whole
// window system: what TranslateMessage types, and so what a presenter or
// the test kit sends a key for.
// The character a key makes with or without Shift and Control (a letter
// with Control its control code); 0 when it makes none.
unsigned char CharacterOfKey(int vk, bool shift, bool control);
// The key outside the keypad that types the printable character `c`
// (0x20-0x7E), and whether with Shift; false when no key types it.
bool KeyTypingCharacter(unsigned char c, int* vk, bool* shift);
// A window-manager request from the display (its close box, iconify,
// restore): posts WM_SYSCOMMAND (SC_CLOSE, SC_MINIMIZE, SC_RESTORE) to the window.
void InjectSysCommand(HWND top, WPARAM command);

// ---- idleness, for the test kit ----
// True when no queue but the calling thread's has work waiting (sent,
// posted, input, painting, due timers) and each thread that owns windows is
// blocked waiting for messages.
bool OtherQueuesIdle();
// True when the calling thread's own queue has nothing waiting.
bool OwnQueueIdle();
// Waits up to `realMs` of real time for a queue to change state.
void WaitQueueChange(DWORD realMs);

}  // namespace w32::user
