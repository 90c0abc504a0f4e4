// Tooltips: a popup window of its own that shows a tool's text after the
// pointer has rested on the tool for the initial delay (measured on the
// layer's clock) and hides it after the auto-pop delay, on a click or when
// the pointer leaves the tool. Tools are windows (TTF_IDISHWND) or
// rectangles of a window; the mouse messages reach the tooltip relayed
// (TTM_RELAYEVENT) or through the tool window itself (TTF_SUBCLASS). A tool
// whose text is LPSTR_TEXTCALLBACK asks its window with TTN_NEEDTEXT.
#pragma once

#include "w32/base.h"
#include "w32/messages.h"

namespace w32 {

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;  // accepted; the tip is drawn as a plain one

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr UINT TTM_ACTIVATE = 0x0401;
constexpr UINT TTM_SETDELAYTIME = 0x0403;
constexpr UINT TTM_ADDTOOLA = 0x0404;
constexpr UINT TTM_DELTOOLA = 0x0405;
constexpr UINT TTM_NEWTOOLRECTA = 0x0406;
constexpr UINT TTM_RELAYEVENT = 0x0407;
constexpr UINT TTM_GETTOOLINFOA = 0x0408;
constexpr UINT TTM_SETTOOLINFOA = 0x0409;
constexpr UINT TTM_GETTEXTA = 0x040B;
constexpr UINT TTM_UPDATETIPTEXTA = 0x040C;
constexpr UINT TTM_GETTOOLCOUNT = 0x040D;
constexpr UINT TTM_GETDELAYTIME = 0x0415;
constexpr UINT TTM_SETMAXTIPWIDTH = 0x0418;
constexpr UINT TTM_POP = 0x041C;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

inline LPSTR LPSTR_TEXTCALLBACKA() { return reinterpret_cast<LPSTR>(~static_cast<UINT_PTR>(0)); }
#define LPSTR_TEXTCALLBACK (::w32::LPSTR_TEXTCALLBACKA())

struct TOOLINFOA {
  UINT cbSize = sizeof(TOOLINFOA);
  UINT uFlags = 0;
  HWND hwnd = 0;        // the window that holds the tool and gets its notifications
  UINT_PTR uId = 0;     // the tool's id, or the tool window (TTF_IDISHWND)
  RECT rect;            // the tool's area in hwnd's client coordinates
  HINSTANCE hinst = 0;  // with an integer lpszText: a string-table id
  LPSTR lpszText = nullptr;
  LPARAM lParam = 0;
};
using TOOLINFO = TOOLINFOA;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_NEEDTEXTA = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_GETDISPINFOA = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText = nullptr;
  char szText[80] = {};
  HINSTANCE hinst = 0;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;

}  // namespace w32
