// Painting: update regions, WM_PAINT, window device contexts.
//
// Each top-level window draws into one surface of the drawing layer
// (w32/surface.h) that holds its non-client area too; a child draws into its
// top-level window's surface through a context clipped to its visible part:
// its own rectangle, cut by its ancestors' client areas and window regions,
// by siblings above it, by its children when WS_CLIPCHILDREN is set, and by
// the update region while painting. GetDC/ReleaseDC work from any thread and
// draw straight into the surface under its lock. Releasing a context tells
// the presenter which part of the surface changed.
#pragma once

#include "w32/base.h"

namespace w32 {

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;  // TRUE: the background was not erased
  RECT rcPaint;         // bounds of the update region, client coordinates
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Sends WM_NCPAINT when the frame needs drawing and WM_ERASEBKGND when the
// invalidation asked for erasing; answers a context clipped to the update
// region, which it validates.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// The client area's context (0: a context of the whole screen, drawing
// nothing). Any thread.
HDC GetDC(HWND hwnd);
// The whole window's context, non-client area included.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

// Invalidation; rect/region in client coordinates, null: the whole client
// area. A parent without WS_CLIPCHILDREN passes the invalid area on to the
// children under it. Hidden windows keep their update region.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);

}  // namespace w32
