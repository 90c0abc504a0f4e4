// Input state: mouse capture, activation, keyboard focus, key states, the
// cursor and mouse-leave tracking.
//
// Raw input (from the presenter or the test kit, w32/presenter.h) is queued
// to the thread of the window under the pointer or of the focus window. The
// target child is found when the message is read: hidden and disabled
// windows are passed over and WM_NCHITTEST answers are respected (HTCLIENT:
// client message; other codes: the non-client message; HTTRANSPARENT: the
// window below).
#pragma once

#include "w32/base.h"

namespace w32 {

// ---- capture ----
// All mouse input goes to the capturing window until released; the window
// losing capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- activation and focus ----
// Activation sends WM_ACTIVATEAPP (when the process's active state changes),
// WM_NCACTIVATE and WM_ACTIVATE; DefWindowProc's WM_ACTIVATE gives the focus
// to the activated window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// WM_KILLFOCUS to the window losing the focus, WM_SETFOCUS to the new one
// (whose top-level window is activated first). Answers the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// ---- keys ----
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"

// The state as of the last input message this thread read: bit 15 down,
// bit 0 toggled.
SHORT GetKeyState(int vk);
// The state now, as the raw input left it: bit 15 down.
SHORT GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();

// ---- the pointer ----
BOOL GetCursorPos(POINT* pt);  // screen coordinates
BOOL SetCursorPos(int x, int y);

// Standard cursors: LoadCursor(0, IDC_...) answers a shared handle.
inline LPCSTR MakeCursorId(UINT_PTR id) { return reinterpret_cast<LPCSTR>(id); }
inline const LPCSTR IDC_ARROW = MakeCursorId(32512);
inline const LPCSTR IDC_IBEAM = MakeCursorId(32513);
inline const LPCSTR IDC_WAIT = MakeCursorId(32514);
inline const LPCSTR IDC_CROSS = MakeCursorId(32515);
inline const LPCSTR IDC_UPARROW = MakeCursorId(32516);
inline const LPCSTR IDC_SIZENWSE = MakeCursorId(32642);
inline const LPCSTR IDC_SIZENESW = MakeCursorId(32643);
inline const LPCSTR IDC_SIZEWE = MakeCursorId(32644);
inline const LPCSTR IDC_SIZENS = MakeCursorId(32645);
inline const LPCSTR IDC_SIZEALL = MakeCursorId(32646);
inline const LPCSTR IDC_NO = MakeCursorId(32648);
inline const LPCSTR IDC_HAND = MakeCursorId(32649);
inline const LPCSTR IDC_APPSTARTING = MakeCursorId(32650);
// Only the standard cursors (instance 0 and an IDC_ value); others give 0.
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
// Answers the previous cursor; the presenter shows it.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Shows (1) or hides (-1) the pointer; answers the display count.
int ShowCursor(BOOL show);

// ---- mouse-leave tracking ----
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFFu;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = 0;
  DWORD dwHoverTime = 0;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// TME_LEAVE: WM_MOUSELEAVE is posted once the pointer leaves the window's
// client area (at once when it is not over it now); TME_CANCEL | TME_LEAVE
// ends tracking. Hover tracking is not offered (FALSE).
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme);

// ---- sounds of the window system ----
// No sound is played here; the beeps are counted (user::MessageBeepCount).
BOOL MessageBeep(UINT type);
namespace user {
unsigned long MessageBeepCount();
}  // namespace user

}  // namespace w32
