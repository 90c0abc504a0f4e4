// Dialog keyboard handling: tab order, groups, default button, Escape.

#include <algorithm>
#include <vector>

#include "internal.h"

namespace w32 {

using namespace dialogs::detail;

namespace {

std::vector<HWND> Children(HWND dlg) {
  std::vector<HWND> v;
  for (HWND h = GetWindow(dlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
  return v;
}

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }

bool Usable(HWND h) { return IsWindowVisible(h) && IsWindowEnabled(h); }

// The direct child of `dlg` that holds `hwnd` (or 0).
HWND ChildOf(HWND dlg, HWND hwnd) {
  while (hwnd != 0 && GetParent(hwnd) != dlg) {
    if (!(StyleOf(hwnd) & WS_CHILD)) return 0;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

// The tab order: children in z-order, where a visible child that holds
// controls of its own (WS_EX_CONTROLPARENT: a property page) stands for its
// children in their order.
void TabOrder(HWND parent, std::vector<HWND>& out) {
  for (HWND h = GetWindow(parent, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if ((GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && IsWindowVisible(h))
      TabOrder(h, out);
    else
      out.push_back(h);
  }
}

// The entry of the tab order that holds `hwnd` (or 0).
HWND EntryOf(const std::vector<HWND>& order, HWND hwnd) {
  for (HWND h = hwnd; h != 0; h = GetParent(h)) {
    if (std::find(order.begin(), order.end(), h) != order.end()) return h;
    if (!(StyleOf(h) & WS_CHILD)) return 0;
  }
  return 0;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids;
  TabOrder(dlg, kids);
  int n = static_cast<int>(kids.size());
  if (n == 0) return 0;
  ctl = EntryOf(kids, ctl);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[static_cast<size_t>(i)] == ctl) at = i;
  int step = previous ? -1 : 1;
  int start = at < 0 ? (previous ? 0 : n - 1) : at;
  for (int k = 1; k <= n; ++k) {
    HWND h = kids[static_cast<size_t>(((start + step * k) % n + n) % n)];
    if ((StyleOf(h) & WS_TABSTOP) && Usable(h)) return h;
  }
  return ctl;  // no other tab stop: the control keeps the focus
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> kids = Children(dlg);
  int n = static_cast<int>(kids.size());
  ctl = ChildOf(dlg, ctl);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (kids[static_cast<size_t>(i)] == ctl) at = i;
  if (at < 0) return n > 0 ? kids[0] : 0;
  // The group runs from a WS_GROUP control up to the next one.
  int first = at;
  while (first > 0 && !(StyleOf(kids[static_cast<size_t>(first)]) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < n && !(StyleOf(kids[static_cast<size_t>(last + 1)]) & WS_GROUP)) ++last;
  int size = last - first + 1;
  int step = previous ? -1 : 1;
  for (int k = 1; k < size; ++k) {
    int i = first + (((at - first) + step * k) % size + size) % size;
    if (Usable(kids[static_cast<size_t>(i)])) return kids[static_cast<size_t>(i)];
  }
  return ctl;
}

BOOL IsDialogMessage(HWND dlg, MSG* msg) {
  if (msg == nullptr || dlg == 0) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  HWND target = msg->hwnd;
  LRESULT code = SendMessage(target, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS) && !(code & DLGC_WANTMESSAGE)) {
    int vk = static_cast<int>(msg->wParam);
    HWND focus = GetFocus();
    switch (vk) {
      case VK_TAB: {
        if (code & DLGC_WANTTAB) break;
        bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND next = GetNextDlgTabItem(dlg, focus, back);
        if (next != 0) DialogSetFocus(dlg, next, true);
        return TRUE;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        HWND next = GetNextDlgGroupItem(dlg, focus, vk == VK_LEFT || vk == VK_UP);
        if (next != 0 && next != focus) {
          LRESULT c = SendMessage(next, WM_GETDLGCODE, 0, 0);
          DialogSetFocus(dlg, next, true);
          // Moving onto an automatic radio button checks it.
          if ((c & DLGC_RADIOBUTTON) &&
              (GetWindowLongPtr(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessage(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      case VK_RETURN: {
        int id = IDOK;
        HWND button = 0;
        if (focus != 0 && IsChild(dlg, focus) &&
            (SendMessage(focus, WM_GETDLGCODE, 0, 0) &
             (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
          button = focus;
          id = GetDlgCtrlID(focus);
        } else {
          LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0);
          if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
          button = GetDlgItem(dlg, id);
        }
        if (button != 0 && !IsWindowEnabled(button)) {
          MessageBeep(0);
          return TRUE;
        }
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_ESCAPE: {
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (cancel != 0 && !IsWindowEnabled(cancel)) return TRUE;
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
        return TRUE;
      }
      default:
        break;
    }
  }
  if (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
    // Tab, Enter and Escape characters of keys handled above go nowhere.
    WPARAM c = msg->wParam;
    if (c == '\t' || c == '\r' || c == 0x1B) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

}  // namespace w32
