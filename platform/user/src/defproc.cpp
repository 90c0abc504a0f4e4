// DefWindowProc, the classic non-client area and the window move loop.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "w32/kernel.h"

namespace w32 {

using namespace user::detail;

namespace user::detail {

namespace {

constexpr int kCloseW = 16;
constexpr int kCloseH = 14;

struct NcLayout {
  RECT window;  // window coordinates (0, 0, w, h)
  int frame = 0;
  bool caption = false;
  RECT captionRect;
  RECT closeBox;  // empty without a system menu
  bool thick = false;
};

NcLayout Layout(const Window* w) {
  NcLayout l;
  int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  l.window = RECT{0, 0, ww, wh};
  RECT in = DefaultInsets(w->style, w->exStyle, w->parent != nullptr);
  l.frame = in.left;
  if (w->exStyle & WS_EX_CLIENTEDGE) l.frame -= 2;
  if (w->exStyle & WS_EX_STATICEDGE) l.frame -= 1;
  l.thick = (w->style & WS_THICKFRAME) != 0;
  l.caption = (w->style & WS_CAPTION) == WS_CAPTION;
  if (l.caption) {
    l.captionRect = RECT{l.frame, l.frame, ww - l.frame, l.frame + 18};
    if (w->style & WS_SYSMENU) {
      int cy = l.captionRect.top + 2;
      l.closeBox =
          RECT{l.captionRect.right - 2 - kCloseW, cy, l.captionRect.right - 2, cy + kCloseH};
    }
  }
  return l;
}

bool In(const RECT& r, int x, int y) {
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

}  // namespace

void DrawNonClient(HWND h, bool active) {
  NcLayout l;
  std::string text;
  DWORD exStyle;
  {
    std::lock_guard lk(S().lock);
    auto* w = Find(h);
    if (!w) return;
    l = Layout(w);
    text = w->text;
    exStyle = w->exStyle;
    if (!w->inset.left && !w->inset.top && !w->inset.right && !w->inset.bottom) return;
  }
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  RECT r = l.window;
  if (l.frame == 1) {
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &r, b);
    DeleteObject(b);
    InflateRect(&r, -1, -1);
  } else if (l.frame >= 3) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    for (int i = 2; i < l.frame; ++i) {
      FrameRect(dc, &r, face);
      InflateRect(&r, -1, -1);
    }
  }
  if (l.caption) {
    RECT cap = l.captionRect;
    HBRUSH b = GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillRect(dc, &cap, b);
    RECT sep{cap.left, cap.bottom, cap.right, cap.bottom + 1};
    FillRect(dc, &sep, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT tr = cap;
    tr.left += 4;
    if (l.closeBox.right > l.closeBox.left) tr.right = l.closeBox.left - 2;
    DrawTextA(dc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    if (l.closeBox.right > l.closeBox.left) {
      RECT cb = l.closeBox;
      FillRect(dc, &cb, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &cb, EDGE_RAISED, BF_RECT);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
      HGDIOBJ op = SelectObject(dc, pen);
      for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, cb.left + 4 + d, cb.top + 3, nullptr);
        LineTo(dc, cb.right - 4 + d, cb.bottom - 3);
        MoveToEx(dc, cb.right - 5 + d, cb.top + 3, nullptr);
        LineTo(dc, cb.left + 3 + d, cb.bottom - 3);
      }
      SelectObject(dc, op);
      DeleteObject(pen);
    }
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    RECT ce = r;
    if (l.caption) ce.top = l.captionRect.bottom + 1;
    DrawEdge(dc, &ce, EDGE_SUNKEN, BF_RECT);
  } else if (exStyle & WS_EX_STATICEDGE) {
    RECT ce = r;
    if (l.caption) ce.top = l.captionRect.bottom + 1;
    DrawEdge(dc, &ce, BDR_SUNKENOUTER, BF_RECT);
  }
  ReleaseDC(h, dc);
}

LRESULT NonClientHitTest(HWND h, POINT pt) {
  std::lock_guard lk(S().lock);
  auto* w = Find(h);
  if (!w || !PointInWindow(w, pt)) return HTNOWHERE;
  POINT o = WindowScreenOrigin(w);
  int x = pt.x - o.x, y = pt.y - o.y;
  RECT client = ClientRectOf(w);
  OffsetRect(&client, w->inset.left, w->inset.top);
  if (In(client, x, y)) return HTCLIENT;
  NcLayout l = Layout(w);
  if (l.caption) {
    if (In(l.closeBox, x, y)) return HTCLOSE;
    if (In(l.captionRect, x, y)) return HTCAPTION;
  }
  if (l.thick) {
    int ww = l.window.right, wh = l.window.bottom, f = l.frame + 12;
    bool left = x < l.frame, right = x >= ww - l.frame, top = y < l.frame,
         bottom = y >= wh - l.frame;
    if (top) return x < f ? HTTOPLEFT : x >= ww - f ? HTTOPRIGHT : HTTOP;
    if (bottom) return x < f ? HTBOTTOMLEFT : x >= ww - f ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  return HTBORDER;
}

void MoveLoop(HWND h) {
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;  // the button is already up
  RECT orig;
  if (!GetWindowRect(h, &orig)) return;
  HWND parent = GetAncestor(h, GA_PARENT);
  bool child = parent != GetDesktopWindow();
  if (child) MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&orig), 2);
  POINT anchor;
  GetCursorPos(&anchor);
  SetCapture(h);
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  auto& s = S();
  auto q = SelfQueue();
  POINT last = anchor;
  std::unique_lock lk(s.lock);
  for (;;) {
    MSG msg;
    if (!Find(h)) break;
    if (!PeekCore(lk, *q, &msg, 0, 0, 0, PM_REMOVE)) {
      WaitQueue(lk, *q, UINT64_MAX);
      continue;
    }
    lk.unlock();
    bool done = false;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      done = true;
    } else if (msg.message == WM_MOUSEMOVE && msg.hwnd == h) {
      if (msg.pt.x == last.x && msg.pt.y == last.y) {
        lk.lock();
        continue;  // the pointer did not move
      }
      last = msg.pt;
      RECT r = orig;
      OffsetRect(&r, msg.pt.x - anchor.x, msg.pt.y - anchor.y);
      SendMessage(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      done = true;
    } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      SetWindowPos(h, 0, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      done = true;
    } else if (msg.message == WM_CAPTURECHANGED && msg.hwnd == h) {
      done = true;
    } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
      // other keys are swallowed while moving
    } else {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (!done && GetCapture() != h) done = true;
    lk.lock();
    if (done) break;
  }
  lk.unlock();
  if (GetCapture() == h) ReleaseCapture();
  if (IsWindow(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace user::detail

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        std::lock_guard lk(s.lock);
        if (auto* w = Find(hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      if (!rc) return 0;
      std::lock_guard lk(s.lock);
      auto* w = Find(hwnd);
      if (!w) return 0;
      RECT in = DefaultInsets(w->style, w->exStyle, w->parent != nullptr);
      rc->left += in.left;
      rc->top += in.top;
      rc->right -= in.right;
      rc->bottom -= in.bottom;
      if (rc->right < rc->left) rc->right = rc->left;
      if (rc->bottom < rc->top) rc->bottom = rc->top;
      return 0;
    }
    case WM_NCHITTEST:
      return NonClientHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: {
      bool active = GetActiveWindow() == hwnd;
      DrawNonClient(hwnd, active);
      return 0;
    }
    case WM_NCACTIVATE: {
      DrawNonClient(hwnd, wParam != 0);
      return TRUE;
    }
    case WM_SETTEXT: {
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (!w) return FALSE;
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (!w->parent) NotifyPresenter(w);
      }
      if ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
        DrawNonClient(hwnd, GetActiveWindow() == hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      int max = static_cast<int>(wParam);
      if (!buf || max <= 0) return 0;
      std::lock_guard lk(s.lock);
      auto* w = Find(hwnd);
      if (!w) {
        buf[0] = 0;
        return 0;
      }
      lstrcpynA(buf, w->text.c_str(), max);
      return lstrlenA(buf);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard lk(s.lock);
      auto* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush;
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (!w) return 0;
        brush = w->cls->wc.hbrBackground;
      }
      if (!brush) return 0;
      if (brush <= COLOR_GRADIENTINACTIVECAPTION + 1)
        brush = GetSysColorBrush(static_cast<int>(brush) - 1);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(static_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        case SC_MOVE:
          MoveLoop(hwnd);
          break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) {
        SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      } else if (wParam == HTCLOSE) {
        std::lock_guard lk(s.lock);
        if (auto* w = Find(hwnd)) w->closePressed = true;
      }
      return 0;
    case WM_NCLBUTTONUP: {
      bool pressed = false;
      {
        std::lock_guard lk(s.lock);
        if (auto* w = Find(hwnd)) {
          pressed = w->closePressed;
          w->closePressed = false;
        }
      }
      if (pressed && wParam == HTCLOSE) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SETCURSOR: {
      HWND parent = 0;
      HCURSOR cur = 0;
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (!w) return FALSE;
        if (w->parent) parent = w->parent->h;
        cur = w->cls->wc.hCursor;
      }
      if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
      switch (hit) {
        case HTLEFT:
        case HTRIGHT:
          SetCursor(LoadCursor(0, IDC_SIZEWE));
          return TRUE;
        case HTTOP:
        case HTBOTTOM:
          SetCursor(LoadCursor(0, IDC_SIZENS));
          return TRUE;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          SetCursor(LoadCursor(0, IDC_SIZENWSE));
          return TRUE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          SetCursor(LoadCursor(0, IDC_SIZENESW));
          return TRUE;
        case HTCLIENT:
          if (cur) {
            SetCursor(cur);
            return TRUE;
          }
          return FALSE;
      }
      SetCursor(LoadCursor(0, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      HWND parent = 0;
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (w && w->parent) parent = w->parent->h;
      }
      if (parent) {
        LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
      // Not for an activation told late (from another thread) that another
      // window has followed since: the focus would take it back.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && GetActiveWindow() == hwnd)
        SetFocus(hwnd);
      return 0;
    case WM_MOUSEWHEEL: {
      HWND parent = 0;
      {
        std::lock_guard lk(s.lock);
        auto* w = Find(hwnd);
        if (w && w->parent) parent = w->parent->h;
      }
      return parent ? SendMessage(parent, msg, wParam, lParam) : 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = static_cast<HDC>(wParam);
      bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      return static_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
  }
  return 0;
}

}  // namespace w32
