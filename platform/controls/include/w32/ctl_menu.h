// Popup menus: menus made in code (CreatePopupMenu, AppendMenu) or loaded
// from menu templates registered as C++ tables (RegisterMenuTemplate,
// LoadMenu), shown by TrackPopupMenu as a popup window of the class
// "#32768" that runs its own modal loop: a click on an item (or Enter)
// chooses it, Escape or a click outside ends without a choice.
#pragma once

#include <string>
#include <vector>

#include "w32/base.h"

namespace w32 {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// `item` is the command id, or the submenu's HMENU with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
BOOL DestroyMenu(HMENU menu);  // with its submenus
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);              // -1 for an unknown menu
UINT GetMenuItemID(HMENU menu, int position);  // ~0u for a submenu or no item
BOOL IsMenu(HMENU menu);

// One item of a menu template: text, command id (0 with a separator),
// flags, and the items of its submenu with MF_POPUP.
struct MenuItemTemplate {
  std::string text;
  UINT id = 0;
  UINT flags = MF_STRING;
  std::vector<MenuItemTemplate> items;
};
void RegisterMenuTemplate(UINT id, const std::vector<MenuItemTemplate>& items);
// A new menu bar from the template (its first-level items are usually
// popups); 0 when no template has the id.
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);

// Shows the popup at screen (x, y) for `owner`. With TPM_RETURNCMD answers
// the chosen command (0 none); otherwise posts WM_COMMAND of the chosen
// item to the owner and answers TRUE when an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

}  // namespace w32
