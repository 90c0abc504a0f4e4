// Input: raw events into queues, routing to windows, capture, activation,
// focus, key states, cursors and mouse-leave tracking.
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "internal.h"
#include "w32/kernel.h"
#include "w32/presenter.h"

namespace w32 {

using namespace user::detail;

namespace {

constexpr UINT kDoubleClickMs = 500;

bool KeyDown(BYTE* keys, int vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeyFlags(const BYTE* keys) {
  WPARAM f = 0;
  if (keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

void SetKey(BYTE* keys, int vk, bool down) {
  auto& k = keys[vk & 0xFF];
  if (down) {
    if (!(k & 0x80)) k ^= 0x01;  // toggled on each press
    k |= 0x80;
  } else {
    k &= ~0x80;
  }
}

void SetKeyWithSides(BYTE* keys, int vk, bool down) {
  SetKey(keys, vk, down);
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      SetKey(keys, VK_SHIFT, down);
      break;
    case VK_LCONTROL:
    case VK_RCONTROL:
      SetKey(keys, VK_CONTROL, down);
      break;
    case VK_LMENU:
    case VK_RMENU:
      SetKey(keys, VK_MENU, down);
      break;
  }
}

// The top-level window under the point (z-order, region); lock held.
Window* TopAt(POINT pt) {
  for (auto* t : S().topLevels)
    if ((t->style & WS_VISIBLE) && !t->minimized && !t->messageOnly && PointInWindow(t, pt))
      return t;
  return nullptr;
}

void Enqueue(Window* top, InputEvent ev) {
  auto& s = S();
  ev.keyFlags = MouseKeyFlags(s.asyncKeys);
  ev.alt = KeyDown(s.asyncKeys, VK_MENU);
  ev.ctrl = KeyDown(s.asyncKeys, VK_CONTROL);
  ev.top = top->h;
  ev.time = Now32();
  top->queue->input.push_back(ev);
  Wake(*top->queue);
}

void PostLeave(HWND h) {
  auto& s = S();
  auto* w = Find(h);
  if (!w) return;
  MSG m;
  m.hwnd = h;
  m.message = WM_MOUSELEAVE;
  m.time = Now32();
  m.pt = s.cursor;
  w->queue->posted.push_back(m);
  Wake(*w->queue);
}

// Candidates for the point inside a top-level window, topmost and deepest
// first, then the windows below and the parents.
void Candidates(Window* w, POINT pt, std::vector<HWND>& out) {
  if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || !PointInWindow(w, pt)) return;
  // Children only where the parent's client area shows them.
  POINT co = ClientScreenOrigin(w);
  RECT c = ClientRectOf(w);
  if (pt.x >= co.x && pt.y >= co.y && pt.x < co.x + c.right && pt.y < co.y + c.bottom)
    for (auto* ch : w->children) Candidates(ch, pt, out);
  out.push_back(w->h);
}

UINT ClientToNc(UINT msg) { return msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

}  // namespace

namespace user::detail {

void UpdateSyncKeys(const MSG& msg) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      SetKey(s.syncKeys, VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      SetKey(s.syncKeys, VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
      SetKey(s.syncKeys, VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      SetKey(s.syncKeys, VK_RBUTTON, false);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      SetKey(s.syncKeys, VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP:
      SetKey(s.syncKeys, VK_MBUTTON, false);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      SetKeyWithSides(s.syncKeys, static_cast<int>(msg.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      SetKeyWithSides(s.syncKeys, static_cast<int>(msg.wParam), false);
      break;
  }
}

bool RouteInput(InputEvent& ev, MSG* out) {
  auto& s = S();
  out->time = ev.time;
  out->pt = ev.pt;
  if (ev.kind == InputEvent::Key || ev.kind == InputEvent::Char) {
    HWND target;
    bool alt = ev.alt;
    {
      std::lock_guard lk(s.lock);
      target = s.focus ? s.focus : s.active;
      auto* w = Find(target);
      if (!w || w->threadId != GetCurrentThreadId()) return false;
    }
    out->hwnd = target;
    if (ev.kind == InputEvent::Char) {
      out->message = WM_CHAR;
      out->wParam = static_cast<WPARAM>(static_cast<unsigned char>(ev.vk));
      out->lParam = 1;
      return true;
    }
    bool down = ev.raw == WM_KEYDOWN;
    bool sys = alt || ev.vk == VK_MENU || ev.vk == VK_F10;
    if (ev.ctrl && ev.vk != VK_MENU) sys = false;  // Control+Alt: plain keys
    out->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out->wParam = static_cast<WPARAM>(ev.vk);
    LPARAM lp = 1;
    if (alt) lp |= 1 << 29;
    if (!down) lp |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    out->lParam = lp;
    return true;
  }
  // Mouse.
  if (ev.raw == WM_MOUSEWHEEL) {
    std::lock_guard lk(s.lock);
    HWND target = s.focus ? s.focus : s.active;
    auto* w = Find(target);
    if (!w || w->threadId != GetCurrentThreadId()) return false;
    out->hwnd = target;
    out->message = WM_MOUSEWHEEL;
    out->wParam = MAKEWPARAM(static_cast<int>(ev.keyFlags), ev.wheel);
    out->lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
    return true;
  }
  HWND target = 0;
  LRESULT hit = HTCLIENT;
  HWND captured;
  std::vector<HWND> cands;
  {
    std::lock_guard lk(s.lock);
    captured = s.capture;
    auto* cw = Find(captured);
    if (cw && cw->threadId == GetCurrentThreadId()) {
      target = captured;
    } else {
      auto* top = Find(ev.top);
      if (!top || (top->style & WS_DISABLED)) {
        if (top && ev.raw != WM_MOUSEMOVE) MessageBeep(0);
        return false;
      }
      Candidates(top, ev.pt, cands);
    }
  }
  if (!target) {
    hit = HTNOWHERE;
    for (HWND c : cands) {
      if (!IsWindow(c)) continue;
      hit = SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(ev.pt.x, ev.pt.y));
      if (hit != HTTRANSPARENT) {
        target = c;
        break;
      }
    }
    if (!target || hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) {
      std::lock_guard lk(s.lock);
      if (s.tracking) {
        PostLeave(s.tracking);
        s.tracking = 0;
      }
      return false;
    }
  }
  UINT msg = ev.raw;
  // The pointer's shape, and activation by a click.
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN ||
      msg == WM_MBUTTONDOWN) {
    if (!captured) SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(hit, msg));
  }
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN) {
    HWND top = GetAncestor(target, GA_ROOT);
    if (top && GetActiveWindow() != top) {
      LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, top, MAKELPARAM(hit, msg));
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) Activate(top, WA_CLICKACTIVE);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
    }
    if (!IsWindow(target)) return false;
  }
  std::lock_guard lk(s.lock);
  auto* w = Find(target);
  if (!w) return false;
  // Leave tracking: the pointer is no longer over the tracked client area.
  if (s.tracking && (s.tracking != target || hit != HTCLIENT)) {
    PostLeave(s.tracking);
    s.tracking = 0;
  }
  // Double clicks for classes that ask for them.
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  if (down) {
    bool dbl = (w->cls->wc.style & CS_DBLCLKS) || hit != HTCLIENT;
    if (dbl && s.lastClickHwnd == target && s.lastClickMsg == msg &&
        ev.time - s.lastClickTime <= kDoubleClickMs && std::abs(ev.pt.x - s.lastClickPt.x) <= 2 &&
        std::abs(ev.pt.y - s.lastClickPt.y) <= 2) {
      msg += 2;  // the DBLCLK message
      s.lastClickHwnd = 0;
    } else {
      s.lastClickHwnd = target;
      s.lastClickMsg = msg;
      s.lastClickTime = ev.time;
      s.lastClickPt = ev.pt;
    }
  }
  out->hwnd = target;
  if (hit == HTCLIENT) {
    POINT o = ClientScreenOrigin(w);
    out->message = msg;
    out->wParam = ev.keyFlags;
    out->lParam = MAKELPARAM(ev.pt.x - o.x, ev.pt.y - o.y);
  } else {
    out->message = ClientToNc(msg);
    out->wParam = static_cast<WPARAM>(hit);
    out->lParam = MAKELPARAM(ev.pt.x, ev.pt.y);
  }
  return true;
}

bool OwnedBy(const Window* w, const Window* owner) {
  // Owner chains are short; the bound guards against a cycle made through
  // SetWindowLongPtr(GWL_HWNDPARENT).
  HWND o = w->owner;
  for (int i = 0; o && i < 64; ++i) {
    if (o == owner->h) return true;
    auto* ow = Find(o);
    if (!ow) return false;
    o = ow->owner;
  }
  return false;
}

void RaiseOwned(Window* w) {
  auto& v = S().topLevels;
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  std::vector<Window*> owned;
  for (auto* t : v)
    if (t != w && ((t->exStyle & WS_EX_TOPMOST) != 0) == topmost && OwnedBy(t, w))
      owned.push_back(t);
  if (owned.empty()) return;
  for (auto* t : owned) v.erase(std::find(v.begin(), v.end(), t));
  v.insert(std::find(v.begin(), v.end(), w), owned.begin(), owned.end());
}

HWND DropCaptureLocked() {
  auto& s = S();
  HWND old = s.capture;
  if (!old) return 0;
  s.capture = 0;
  if (s.presenter) s.presenter->CaptureChanged(0);
  return old;
}

HWND Activate(HWND h, WORD how) {
  auto& s = S();
  HWND old;
  bool appChange;
  {
    std::lock_guard lk(s.lock);
    auto* w = Find(h);
    if (h && (!w || w->messageOnly)) return 0;
    if (w) h = TopOf(w)->h;
    old = s.active;
    if (old == h) return old;
    s.active = h;
    appChange = !old || !h;
    if (s.presenter) s.presenter->ActiveChanged(h);
    if (w && w->owner) {
      // Remembered by the first owner for GetLastActivePopup.
      Window* root = w;
      for (int i = 0; root->owner && i < 64; ++i) {
        auto* o = Find(root->owner);
        if (!o) break;
        root = o;
      }
      if (root != w) root->lastActivePopup = h;
    }
  }
  if (old && IsWindow(old)) {
    Notify(old, WM_NCACTIVATE, FALSE, 0);
    Notify(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), h);
    if (!h) Notify(old, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (h) {
    if (appChange) Notify(h, WM_ACTIVATEAPP, TRUE, 0);
    Notify(h, WM_NCACTIVATE, TRUE, 0);
    Notify(h, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(h) ? 1 : 0), old);
    // The focus stays inside the active window: when its WM_ACTIVATE gave
    // it to none of its windows, the old focus window loses it.
    HWND lost = 0;
    {
      std::lock_guard lk(s.lock);
      auto* f = Find(s.focus);
      auto* a = Find(s.active);
      if (f && a && TopOf(f) != a) {
        lost = s.focus;
        s.focus = 0;
      }
    }
    if (lost) Notify(lost, WM_KILLFOCUS, 0, 0);
  } else {
    HWND f;
    {
      std::lock_guard lk(s.lock);
      f = s.focus;
      s.focus = 0;
    }
    if (f) Notify(f, WM_KILLFOCUS, 0, 0);
  }
  {
    std::lock_guard lk(s.lock);
    if (h) {
      auto* w = Find(h);
      if (w) {
        // Brought to the top of its band.
        auto& v = s.topLevels;
        v.erase(std::remove(v.begin(), v.end(), w), v.end());
        auto pos = (w->exStyle & WS_EX_TOPMOST) ? v.begin()
                                                : std::find_if(v.begin(), v.end(), [](Window* t) {
                                                    return !(t->exStyle & WS_EX_TOPMOST);
                                                  });
        v.insert(pos, w);
        RaiseOwned(w);
        NotifyZOrder();
      }
    }
  }
  return old;
}

void ActivateNextAfter(HWND gone) {
  auto& s = S();
  HWND next = 0;
  {
    std::lock_guard lk(s.lock);
    if (s.active != gone) return;
    auto* w = Find(gone);
    // The owner first, else the topmost visible window.
    // Windows about to be hidden with their minimised owner are passed over.
    if (w && w->owner) {
      auto* o = Find(w->owner);
      if (o && (o->style & WS_VISIBLE) && !o->minimized && !o->hiddenByOwner &&
          !(o->style & WS_DISABLED))
        next = o->h;
    }
    if (!next)
      for (auto* t : s.topLevels)
        if (t->h != gone && (t->style & WS_VISIBLE) && !t->minimized && !t->hiddenByOwner &&
            !t->messageOnly && !(t->style & WS_DISABLED)) {
          next = t->h;
          break;
        }
  }
  Activate(next, WA_ACTIVE);
}

}  // namespace user::detail

// ---- capture ----

HWND SetCapture(HWND hwnd) {
  auto& s = S();
  HWND old;
  {
    std::lock_guard lk(s.lock);
    if (hwnd && !Find(hwnd)) return 0;
    old = s.capture;
    s.capture = hwnd;
    if (s.presenter) s.presenter->CaptureChanged(hwnd ? TopOf(Find(hwnd))->h : 0);
  }
  if (old && old != hwnd) Notify(old, WM_CAPTURECHANGED, 0, hwnd);
  return old;
}

BOOL ReleaseCapture() {
  auto& s = S();
  HWND old;
  {
    std::lock_guard lk(s.lock);
    old = s.capture;
    s.capture = 0;
    if (old && s.presenter) s.presenter->CaptureChanged(0);
  }
  if (old) Notify(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lk(S().lock);
  return S().capture;
}

HWND GetLastActivePopup(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto* p = Find(w->lastActivePopup);
  if (p && p != w && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) && !p->minimized &&
      OwnedBy(p, w))
    return p->h;
  return hwnd;
}

// ---- activation and focus ----

HWND SetActiveWindow(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Activate(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow() {
  std::lock_guard lk(S().lock);
  return S().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Activate(hwnd, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND hwnd) {
  auto& s = S();
  if (hwnd) {
    HWND top;
    {
      std::lock_guard lk(s.lock);
      auto* w = Find(hwnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      top = TopOf(w)->h;
      for (auto* p = w; p; p = p->parent)
        if (p->minimized || (p->style & WS_DISABLED && p != w)) return 0;
    }
    if (GetActiveWindow() != top) Activate(top, WA_ACTIVE);
  }
  HWND old;
  {
    std::lock_guard lk(s.lock);
    if (hwnd && !Find(hwnd)) return 0;
    old = s.focus;
    if (old == hwnd) return old;
    s.focus = hwnd;
  }
  if (old) Notify(old, WM_KILLFOCUS, hwnd, 0);
  if (hwnd) {
    bool still;
    {
      std::lock_guard lk(s.lock);
      still = s.focus == hwnd;
    }
    if (still) Notify(hwnd, WM_SETFOCUS, old, 0);
  }
  return old;
}

HWND GetFocus() {
  std::lock_guard lk(S().lock);
  return S().focus;
}

// ---- keys ----

SHORT GetKeyState(int vk) {
  std::lock_guard lk(S().lock);
  BYTE k = S().syncKeys[vk & 0xFF];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  std::lock_guard lk(S().lock);
  return (S().asyncKeys[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift, ctrl;
  {
    std::lock_guard lk(S().lock);
    shift = KeyDown(S().syncKeys, VK_SHIFT);
    ctrl = KeyDown(S().syncKeys, VK_CONTROL);
  }
  const unsigned char c = user::CharacterOfKey(static_cast<int>(msg->wParam), shift, ctrl);
  if (!c) return FALSE;
  PostMessage(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
  return TRUE;
}

// ---- the pointer ----

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  std::lock_guard lk(S().lock);
  *pt = S().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  user::InjectMouseMove(POINT{x, y});
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (inst || !IS_INTRESOURCE(name)) return 0;
  auto id = reinterpret_cast<UINT_PTR>(name);
  switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
      return static_cast<HCURSOR>(0x00C00000 | id);  // the standard cursor's shared handle
  }
  return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  HCURSOR old = s.cursorShape;
  if (old != cursor) {
    s.cursorShape = cursor;
    if (s.presenter && s.cursorCount >= 0) s.presenter->CursorChanged(cursor & 0xFFFF);
  }
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard lk(S().lock);
  return S().cursorShape;
}

int ShowCursor(BOOL show) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  s.cursorCount += show ? 1 : -1;
  if (s.presenter) s.presenter->CursorChanged(s.cursorCount >= 0 ? (s.cursorShape & 0xFFFF) : 0);
  return s.cursorCount;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT) || !(tme->dwFlags & TME_LEAVE) ||
      (tme->dwFlags & TME_HOVER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& s = S();
  std::lock_guard lk(s.lock);
  auto* w = Find(tme->hwndTrack);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tme->dwFlags & TME_CANCEL) {
    if (s.tracking == w->h) s.tracking = 0;
    return TRUE;
  }
  if (s.tracking && s.tracking != w->h) PostLeave(s.tracking);
  // Not over the window's client area now: the leave comes at once.
  POINT o = ClientScreenOrigin(w);
  RECT c = ClientRectOf(w);
  POINT p = s.cursor;
  Window* top = TopAt(p);
  bool over = top == TopOf(w) && p.x >= o.x && p.y >= o.y && p.x < o.x + c.right &&
              p.y < o.y + c.bottom && PointInWindow(w, p);
  if (!over) {
    PostLeave(w->h);
    s.tracking = 0;
  } else {
    s.tracking = w->h;
  }
  return TRUE;
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme) { return TrackMouseEvent(tme); }

namespace {
std::atomic<unsigned long> g_beeps{0};
}  // namespace

BOOL MessageBeep(UINT) {
  ++g_beeps;
  return TRUE;
}

unsigned long user::MessageBeepCount() { return g_beeps.load(); }

}  // namespace w32

namespace w32::user {

using namespace detail;

// ---- the keyboard layout ----

unsigned char CharacterOfKey(int vk, bool shift, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<unsigned char>(vk - 'A' + 1);
    return static_cast<unsigned char>(shift ? vk : vk - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9')
    return static_cast<unsigned char>(shift ? ")!@#$%^&*("[vk - '0'] : vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    return static_cast<unsigned char>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 27;
    case VK_OEM_1:
      return shift ? ':' : ';';
    case VK_OEM_PLUS:
      return shift ? '+' : '=';
    case VK_OEM_COMMA:
      return shift ? '<' : ',';
    case VK_OEM_MINUS:
      return shift ? '_' : '-';
    case VK_OEM_PERIOD:
      return shift ? '>' : '.';
    case VK_OEM_2:
      return shift ? '?' : '/';
    case VK_OEM_3:
      return shift ? '~' : '`';
    case VK_OEM_4:
      return shift ? '{' : '[';
    case VK_OEM_5:
      return shift ? '|' : '\\';
    case VK_OEM_6:
      return shift ? '}' : ']';
    case VK_OEM_7:
      return shift ? '"' : '\'';
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
  }
  return 0;
}

bool KeyTypingCharacter(unsigned char c, int* vk, bool* shift) {
  if (c < 0x20 || c > 0x7E) return false;
  for (int k = 1; k < 256; ++k) {
    if (k >= VK_NUMPAD0 && k <= VK_DIVIDE) continue;  // the keypad types what the main keys do
    for (const bool s : {false, true}) {
      if (CharacterOfKey(k, s, false) == c) {
        *vk = k;
        *shift = s;
        return true;
      }
    }
  }
  return false;
}

void InjectMouseMove(POINT pt) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  s.cursor = pt;
  Window* target = nullptr;
  if (auto* c = Find(s.capture)) target = TopOf(c);
  if (!target) target = TopAt(pt);
  if (!target) {
    if (s.tracking) {
      PostLeave(s.tracking);
      s.tracking = 0;
    }
    return;
  }
  if (s.tracking) {
    auto* t = Find(s.tracking);
    if (!t || TopOf(t) != target) {
      PostLeave(s.tracking);
      s.tracking = 0;
    }
  }
  // Consecutive moves to one window collapse into the latest.
  auto& in = target->queue->input;
  if (!in.empty() && in.back().kind == InputEvent::Mouse && in.back().raw == WM_MOUSEMOVE &&
      !in.back().routed && !in.back().routing && in.back().top == target->h) {
    in.back().pt = pt;
    in.back().time = Now32();
    Wake(*target->queue);
    return;
  }
  InputEvent ev;
  ev.kind = InputEvent::Mouse;
  ev.raw = WM_MOUSEMOVE;
  ev.pt = pt;
  Enqueue(target, ev);
}

void InjectMouseButton(MouseButton button, bool down, POINT pt) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  s.cursor = pt;
  int vk = button == MouseButton::Left    ? VK_LBUTTON
           : button == MouseButton::Right ? VK_RBUTTON
                                          : VK_MBUTTON;
  SetKey(s.asyncKeys, vk, down);
  UINT base = button == MouseButton::Left    ? WM_LBUTTONDOWN
              : button == MouseButton::Right ? WM_RBUTTONDOWN
                                             : WM_MBUTTONDOWN;
  Window* target = nullptr;
  if (auto* c = Find(s.capture)) target = TopOf(c);
  if (!target) target = TopAt(pt);
  if (!target) return;
  InputEvent ev;
  ev.kind = InputEvent::Mouse;
  ev.raw = down ? base : base + 1;
  ev.pt = pt;
  Enqueue(target, ev);
}

void InjectMouseWheel(int delta, POINT pt) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  s.cursor = pt;
  Window* target = Find(s.focus ? s.focus : s.active);
  if (!target) return;
  InputEvent ev;
  ev.kind = InputEvent::Mouse;
  ev.raw = WM_MOUSEWHEEL;
  ev.pt = pt;
  ev.wheel = delta;
  Enqueue(TopOf(target), ev);
}

void InjectKey(int vk, bool down) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  SetKeyWithSides(s.asyncKeys, vk, down);
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
  Window* target = Find(s.focus ? s.focus : s.active);
  if (!target) return;
  InputEvent ev;
  ev.kind = InputEvent::Key;
  ev.raw = down ? WM_KEYDOWN : WM_KEYUP;
  ev.vk = vk;
  ev.pt = s.cursor;
  Enqueue(TopOf(target), ev);
}

void InjectChar(unsigned char c) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  Window* target = Find(s.focus ? s.focus : s.active);
  if (!target) return;
  InputEvent ev;
  ev.kind = InputEvent::Char;
  ev.raw = WM_CHAR;
  ev.vk = c;
  ev.pt = s.cursor;
  Enqueue(TopOf(target), ev);
}

void InjectSysCommand(HWND top, WPARAM command) { PostMessage(top, WM_SYSCOMMAND, command, 0); }

}  // namespace w32::user
