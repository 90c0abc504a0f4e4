// Popup menus and their tracking window.

#include <map>
#include <memory>
#include <mutex>

#include "w32/controls.h"
#include "w32/gdi.h"
#include "w32/user.h"

namespace w32 {
namespace {

struct MenuItem {
  std::string text;
  UINT flags = 0;
  UINT_PTR item = 0;  // command id, or submenu
};

struct MenuRegistry {
  std::mutex lock;
  HMENU next = 0x7D000001u;
  std::map<HMENU, std::vector<MenuItem>> menus;
  std::map<UINT, std::vector<MenuItemTemplate>> templates;
};

MenuRegistry& Menus() {
  static auto* r = new MenuRegistry;
  return *r;
}

HMENU NewMenu() {
  MenuRegistry& r = Menus();
  std::lock_guard<std::mutex> g(r.lock);
  HMENU h = r.next++;
  r.menus[h];
  return h;
}

std::vector<MenuItem> ItemsOf(HMENU menu) {
  MenuRegistry& r = Menus();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.menus.find(menu);
  return it == r.menus.end() ? std::vector<MenuItem>{} : it->second;
}

// ---- the tracking window ----

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kTextLeft = 20;

struct Tracking {
  std::vector<MenuItem> items;
  int hot = -1;
  bool done = false;
  UINT chosen = 0;
};

int ItemTop(const Tracking& t, int index) {
  int y = 2;
  for (int i = 0; i < index; ++i)
    y += (t.items[static_cast<size_t>(i)].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
  return y;
}

int ItemAt(const Tracking& t, int y) {
  for (size_t i = 0; i < t.items.size(); ++i) {
    const int top = ItemTop(t, static_cast<int>(i));
    const int h = (t.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    if (y >= top && y < top + h) return static_cast<int>(i);
  }
  return -1;
}

bool Choosable(const MenuItem& m) {
  return !(m.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

void Paint(HWND hwnd, const Tracking& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < t.items.size(); ++i) {
    const MenuItem& m = t.items[i];
    const int top = ItemTop(t, static_cast<int>(i));
    if (m.flags & MF_SEPARATOR) {
      RECT line{rc.left + 2, top + kSeparatorHeight / 2 - 1, rc.right - 2,
                top + kSeparatorHeight / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    RECT item{rc.left, top, rc.right, top + kItemHeight};
    const bool hot = static_cast<int>(i) == t.hot && Choosable(m);
    if (hot) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor((m.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                 : hot                                 ? COLOR_HIGHLIGHTTEXT
                                                                       : COLOR_MENUTEXT));
    item.left += kTextLeft;
    DrawTextA(dc, m.text.c_str(), -1, &item, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  EndPaint(hwnd, &ps);
}

LRESULT MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* t = reinterpret_cast<Tracking*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (t == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *t);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      const int hot = ItemAt(*t, GET_Y_LPARAM(lParam));
      if (hot != t->hot) {
        t->hot = hot;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!PtInRect(&rc, p)) t->done = true;  // a click outside ends the menu
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!PtInRect(&rc, p)) return 0;
      const int i = ItemAt(*t, p.y);
      if (i >= 0 && Choosable(t->items[static_cast<size_t>(i)])) {
        t->chosen = static_cast<UINT>(t->items[static_cast<size_t>(i)].item);
        t->done = true;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int n = static_cast<int>(t->items.size());
      if (wParam == VK_ESCAPE) {
        t->done = true;
      } else if ((wParam == VK_RETURN) && t->hot >= 0 &&
                 Choosable(t->items[static_cast<size_t>(t->hot)])) {
        t->chosen = static_cast<UINT>(t->items[static_cast<size_t>(t->hot)].item);
        t->done = true;
      } else if ((wParam == VK_DOWN || wParam == VK_UP) && n > 0) {
        const int step = wParam == VK_DOWN ? 1 : n - 1;
        int i = t->hot;
        for (int k = 0; k < n; ++k) {
          i = i < 0 ? (wParam == VK_DOWN ? 0 : n - 1) : (i + step) % n;
          if (Choosable(t->items[static_cast<size_t>(i)])) break;
        }
        t->hot = i;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      t->done = true;
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* MenuClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "#32768";
    RegisterClass(&wc);
  });
  return "#32768";
}

HMENU Build(const std::vector<MenuItemTemplate>& items, bool popup) {
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  for (const MenuItemTemplate& item : items) {
    if (item.flags & MF_POPUP)
      AppendMenu(menu, item.flags, Build(item.items, true), item.text.c_str());
    else
      AppendMenu(menu, item.flags, item.id, item.text.c_str());
  }
  return menu;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  MenuRegistry& r = Menus();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.menus.find(menu);
  if (it == r.menus.end()) return FALSE;
  it->second.push_back({(flags & MF_SEPARATOR) || text == nullptr ? "" : text, flags, item});
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  std::vector<MenuItem> items;
  {
    MenuRegistry& r = Menus();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.menus.find(menu);
    if (it == r.menus.end()) return FALSE;
    items = std::move(it->second);
    r.menus.erase(it);
  }
  for (const MenuItem& m : items)
    if (m.flags & MF_POPUP) DestroyMenu(static_cast<HMENU>(m.item));
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  MenuRegistry& r = Menus();
  std::lock_guard<std::mutex> g(r.lock);
  return r.menus.count(menu) ? TRUE : FALSE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  const std::vector<MenuItem> items = ItemsOf(menu);
  if (position < 0 || position >= static_cast<int>(items.size())) return 0;
  const MenuItem& m = items[static_cast<size_t>(position)];
  return (m.flags & MF_POPUP) ? static_cast<HMENU>(m.item) : 0;
}

int GetMenuItemCount(HMENU menu) {
  if (!IsMenu(menu)) return -1;
  return static_cast<int>(ItemsOf(menu).size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  const std::vector<MenuItem> items = ItemsOf(menu);
  if (position < 0 || position >= static_cast<int>(items.size())) return ~0u;
  const MenuItem& m = items[static_cast<size_t>(position)];
  return (m.flags & MF_POPUP) ? ~0u : static_cast<UINT>(m.item);
}

void RegisterMenuTemplate(UINT id, const std::vector<MenuItemTemplate>& items) {
  MenuRegistry& r = Menus();
  std::lock_guard<std::mutex> g(r.lock);
  r.templates[id] = items;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
  if (name == nullptr || !IS_INTRESOURCE(name)) return 0;
  const UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
  std::vector<MenuItemTemplate> items;
  {
    MenuRegistry& r = Menus();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.templates.find(id);
    if (it == r.templates.end()) return 0;
    items = it->second;
  }
  return Build(items, false);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  Tracking t;
  t.items = ItemsOf(menu);
  if (!IsMenu(menu) || t.items.empty()) return FALSE;
  // Size: the widest text and every item's height.
  HDC screen = GetDC(0);
  SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  int width = 80;
  for (const MenuItem& m : t.items) {
    SIZE s{};
    GetTextExtentPoint32A(screen, m.text.c_str(), static_cast<int>(m.text.size()), &s);
    if (s.cx + 2 * kTextLeft > width) width = s.cx + 2 * kTextLeft;
  }
  ReleaseDC(0, screen);
  const int height = ItemTop(t, static_cast<int>(t.items.size())) + 2 + 2;
  HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MenuClass(), "",
                              WS_POPUP | WS_BORDER, x, y, width + 2, height, owner, 0, 0, nullptr);
  if (popup == 0) return FALSE;
  SetWindowLongPtr(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&t));
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  UpdateWindow(popup);
  SetCapture(popup);
  MSG msg;
  while (!t.done && GetMessage(&msg, 0, 0, 0) > 0) {
    // Keys go to the menu while it is tracked.
    if (msg.message == WM_KEYDOWN) msg.hwnd = popup;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  SetWindowLongPtr(popup, GWLP_USERDATA, 0);
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.chosen);
  if (t.chosen != 0 && owner != 0 && !(flags & TPM_NONOTIFY))
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return t.chosen != 0 ? TRUE : FALSE;
}

}  // namespace w32
