// The resource registry: dialog templates, icons and application cursors,
// registered from C++ tables at start-up and found by integer id
// (MAKEINTRESOURCE) or name. The string table is platform_base's
// (LoadString, RegisterString).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "w32/base.h"
#include "w32/window.h"

namespace w32 {

// ---- dialog templates ----
// One control of a template. Rectangles are in dialog units.
struct DialogItemTemplate {
  std::string className;  // "Button", "Edit", "Static", "ListBox", ... or any registered class
  int id = 0;
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;  // WS_CHILD is implied
  DWORD exStyle = 0;
  std::vector<std::string> listItems;  // initial items of a list box
};

// One item of a template table: class, id, text, rectangle in dialog units, style.
inline DialogItemTemplate DialogItem(const char* cls, int id, const char* text, int x, int y,
                                     int cx, int cy, DWORD style) {
  DialogItemTemplate item;
  item.className = cls;
  item.id = id;
  item.text = text;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = style;
  return item;
}

struct DialogTemplate {
  UINT id = 0;
  std::string name;  // optional name for lookups by text
  std::string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string fontFace = "System";
  int pointSize = 10;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<DialogItemTemplate> items;
};

// Adds a template or replaces the one with the same id.
void RegisterDialogTemplate(const DialogTemplate& t);
// By MAKEINTRESOURCE(id) or by name; null when there is none.
const DialogTemplate* FindDialogTemplate(LPCSTR name);

// ---- icons ----
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline const LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const LPCSTR IDI_WARNING = IDI_EXCLAMATION;
inline const LPCSTR IDI_ERROR = IDI_HAND;
inline const LPCSTR IDI_INFORMATION = IDI_ASTERISK;

// An icon is drawn by a routine into a 32 x 32 picture: it paints with GDI
// into `dc` and paints its shape in white into `mask` (both start black).
using IconPainter = std::function<void(HDC dc, HDC mask, int size)>;
// Registers an application icon under an id (replacing an earlier one).
void RegisterIcon(UINT id, IconPainter painter);
// Instance 0 with an IDI_ value: the standard icons; any instance with
// MAKEINTRESOURCE(id): a registered icon. Icons are shared: the same handle
// for the same id, never to be destroyed. 0 when unknown.
HICON LoadIcon(HINSTANCE inst, LPCSTR name);
// Draws the icon with its top-left corner at (x, y), transparent outside its shape.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);  // shared icons stay; TRUE
// Size of an icon in pixels (32 for loaded icons); FALSE for an unknown handle.
BOOL GetIconSize(HICON icon, int* cx, int* cy);

// Icons of any size made from a mask (black where opaque) and a colour
// bitmap; the bitmaps are copied, and DestroyIcon frees such an icon.
// GetIconInfo hands out copies that the caller deletes.
struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = 0;
  HBITMAP hbmColor = 0;
};
HICON CreateIconIndirect(const ICONINFO* info);
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// Draws the icon into (x, y, cx, cy), stretched (0 for the icon's own
// size); flags DI_MASK, DI_IMAGE or DI_NORMAL (both). Step and brush are
// not used (no animated icons, no flicker-free background).
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                UINT flags);

// Draws an icon (DST_ICON, lData the HICON) or a bitmap (DST_BITMAP, lData
// the HBITMAP) at (x, y), as it is (DSS_NORMAL) or disabled (DSS_DISABLED:
// the image's shape embossed, once in the 3-D highlight colour one pixel
// right and down and once in the shadow colour in place; the shape of a
// bitmap is every pixel that is not white). cx, cy 0: the image's size.
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
BOOL DrawState(HDC hdc, HBRUSH brush, void* callback, LPARAM lData, WPARAM wData, int x, int y,
               int cx, int cy, UINT flags);

// ---- application cursors ----
// Registers a cursor id of the application as one of the standard cursors
// (IDC_ARROW, IDC_HAND, ...); LoadAppCursor answers it (0 when unknown).
void RegisterAppCursor(UINT id, LPCSTR standardCursor);
HCURSOR LoadAppCursor(UINT id);

}  // namespace w32
