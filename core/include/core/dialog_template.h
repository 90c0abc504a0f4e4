// Building blocks of the program's dialog templates: the frame (id,
// caption, style, size and font) and items that show from the start.
#pragma once

#include "w32/dialogs.h"
#include "w32/resources.h"
#include "w32/window.h"

// A frame in the template's default font ("System" 10).
inline w32::DialogTemplate DialogFrame(w32::UINT id, const char* caption, w32::DWORD style, int cx,
                                       int cy) {
  return {
      .id = id, .name = {}, .caption = caption, .style = style, .cx = cx, .cy = cy, .items = {}};
}

// Styles of the "MS Sans Serif" 8 frames: a property page, and a modal
// dialog with a system menu.
constexpr w32::DWORD kSansPageStyle = w32::DS_SETFONT | w32::WS_CHILD | w32::WS_CAPTION;
constexpr w32::DWORD kSansDialogStyle =
    w32::DS_MODALFRAME | w32::DS_SETFONT | w32::WS_POPUP | w32::WS_CAPTION | w32::WS_SYSMENU;

// A frame in "MS Sans Serif" 8, the font of the recorder and archive windows.
inline w32::DialogTemplate SansSerifFrame(w32::UINT id, const char* caption, w32::DWORD style,
                                          int cx, int cy) {
  return {.id = id,
          .name = {},
          .caption = caption,
          .style = style,
          .fontFace = "MS Sans Serif",
          .pointSize = 8,
          .cx = cx,
          .cy = cy,
          .items = {}};
}

// An item of a template that is shown from the start: `style` without
// WS_VISIBLE, which is added.
inline w32::DialogItemTemplate ShownItem(const char* cls, int id, const char* text, int x, int y,
                                         int cx, int cy, w32::DWORD style) {
  return w32::DialogItem(cls, id, text, x, y, cx, cy, style | w32::WS_VISIBLE);
}
