// Window classes, creation and destruction, texts, longs, properties and
// the window hierarchy.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "internal.h"
#include "w32/kernel.h"

namespace w32 {

using namespace user::detail;

namespace {

constexpr HINSTANCE kModule = 0x00400000;

std::shared_ptr<WndClass> FindClassLocked(LPCSTR name) {
  auto& s = S();
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(name));
    for (auto& [k, c] : s.classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  auto it = s.classes.find(Lower(name));
  return it == s.classes.end() ? nullptr : it->second;
}

ATOM Register(const WNDCLASSEXA& wc) {
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName ||
      !wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = S();
  std::lock_guard lk(s.lock);
  auto key = Lower(wc.lpszClassName);
  if (s.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc.lpszClassName;
  c->key = key;
  c->atom = s.nextAtom++;
  c->wc = wc;
  c->wc.lpszClassName = nullptr;  // the text lives in `name`
  c->wc.lpszMenuName = nullptr;
  s.classes[key] = c;
  return c->atom;
}

// Unlinks a window from the tree and the tables; lock held.
void Unlink(Window* w) {
  auto& s = S();
  if (w->parent) {
    auto& v = w->parent->children;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  } else {
    auto& v = s.topLevels;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
  }
  if (s.active == w->h) s.active = 0;
  if (s.focus == w->h) s.focus = 0;
  if (s.capture == w->h) DropCaptureLocked();
  if (s.tracking == w->h) s.tracking = 0;
  if (s.lastClickHwnd == w->h) s.lastClickHwnd = 0;
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.hwnd == w->h; }),
                 s.timers.end());
  // Messages still queued for the window are dropped; senders waiting for
  // an answer get 0.
  if (auto& q = w->queue) {
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(),
                                   [&](const MSG& m) { return m.hwnd == w->h; }),
                    q->posted.end());
    for (auto it = q->sent.begin(); it != q->sent.end();) {
      if ((*it)->hwnd == w->h) {
        (*it)->done = true;
        if ((*it)->sender) Wake(*(*it)->sender);
        it = q->sent.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& m : q->modal)
      if (m->hwnd == w->h) Wake(*q);  // its modal loop ends
  }
  for (auto& [id, wq] : s.queues)
    if (auto q = wq.lock())
      for (auto& m : q->sent)
        if (m->hwnd == w->h && !m->done) {
          m->done = true;
          if (m->sender) Wake(*m->sender);
        }
  w->dead = true;
  if (!w->parent && s.presenter) s.presenter->WindowDestroyed(w->h);
  s.windows.erase(w->h);
}

void CollectSubtree(Window* w, std::vector<WindowPtr>& out) {
  out.push_back(FindShared(w->h));
  for (auto* c : w->children) CollectSubtree(c, out);
}

}  // namespace

namespace user::detail {

void DestroyThreadWindows(Queue& q) {
  auto& s = S();
  std::vector<WindowPtr> gone;
  for (auto& [h, w] : s.windows)
    if (w->threadId == q.threadId) gone.push_back(w);
  // Children first, so every parent still exists while its children go.
  std::sort(gone.begin(), gone.end(), [](const WindowPtr& a, const WindowPtr& b) {
    int da = 0, db = 0;
    for (auto* p = a->parent; p; p = p->parent) ++da;
    for (auto* p = b->parent; p; p = p->parent) ++db;
    return da > db;
  });
  for (auto& w : gone) {
    if (w->dead) continue;
    // Children of other threads under this window go with it.
    std::vector<WindowPtr> sub;
    CollectSubtree(w.get(), sub);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it)
      if (!(*it)->dead) Unlink(it->get());
  }
  NotifyZOrder();
}

Window* Find(HWND h) {
  auto& s = S();
  auto it = s.windows.find(h);
  return it == s.windows.end() ? nullptr : it->second.get();
}

WindowPtr FindShared(HWND h) {
  auto& s = S();
  auto it = s.windows.find(h);
  return it == s.windows.end() ? nullptr : it->second;
}

Window* TopOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

bool IsVisibleChain(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

bool IsDescendant(const Window* ancestor, const Window* w) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc;
  {
    std::lock_guard lk(S().lock);
    if (w->dead) return 0;
    proc = w->proc;
  }
  return proc ? proc(w->h, msg, wp, lp) : 0;
}

bool OnOwnerThread(HWND h) {
  std::lock_guard lk(S().lock);
  auto* w = Find(h);
  return w && w->threadId == GetCurrentThreadId();
}

void Notify(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WindowPtr w;
  {
    std::lock_guard lk(S().lock);
    w = FindShared(h);
    if (!w) return;
    if (w->threadId != GetCurrentThreadId()) {
      MSG m;
      m.hwnd = h;
      m.message = msg;
      m.wParam = wp;
      m.lParam = lp;
      m.time = Now32();
      m.pt = S().cursor;
      w->queue->posted.push_back(m);
      Wake(*w->queue);
      return;
    }
  }
  CallProc(w, msg, wp, lp);
}

}  // namespace user::detail

// ---- classes ----

ATOM RegisterClass(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszClassName = wc->lpszClassName;
  return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEXA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  auto c = FindClassLocked(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  for (auto& [h, w] : s.windows)
    if (w->cls == c) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  s.classes.erase(c->key);
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASSA* out) {
  std::lock_guard lk(S().lock);
  auto c = FindClassLocked(className);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->wc.style;
  out->lpfnWndProc = c->wc.lpfnWndProc;
  out->cbClsExtra = c->wc.cbClsExtra;
  out->cbWndExtra = c->wc.cbWndExtra;
  out->hInstance = c->wc.hInstance;
  out->hIcon = c->wc.hIcon;
  out->hCursor = c->wc.hCursor;
  out->hbrBackground = c->wc.hbrBackground;
  out->lpszMenuName = nullptr;
  out->lpszClassName = c->name.c_str();
  return TRUE;
}

namespace {
// The description of another process's window; false for unknown handles.
bool DescribeForeign(HWND h, user::ForeignWindowInfo* info) {
  auto* foreign = user::detail::Foreign();
  return foreign && foreign->Describe(h, info);
}
}  // namespace

int GetClassName(HWND hwnd, LPSTR buf, int max) {
  std::unique_lock lk(S().lock);
  auto* w = Find(hwnd);
  if (!w && buf && max > 0) {
    lk.unlock();
    if (user::ForeignWindowInfo info; DescribeForeign(hwnd, &info)) {
      lstrcpynA(buf, info.className.c_str(), max);
      return lstrlenA(buf);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!w || !buf || max <= 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  lstrcpynA(buf, w->cls->name.c_str(), max);
  return lstrlenA(buf);
}

DWORD_PTR GetClassLongPtr(HWND hwnd, int index) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GCL_HBRBACKGROUND:
      return w->cls->wc.hbrBackground;
    case GCL_HCURSOR:
      return w->cls->wc.hCursor;
    case GCL_HICON:
      return w->cls->wc.hIcon;
    case GCL_STYLE:
      return w->cls->wc.style;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

DWORD_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto& wc = w->cls->wc;
  DWORD_PTR old = 0;
  switch (index) {
    case GCL_HBRBACKGROUND:
      old = wc.hbrBackground;
      wc.hbrBackground = static_cast<HBRUSH>(value);
      break;
    case GCL_HCURSOR:
      old = wc.hCursor;
      wc.hCursor = static_cast<HCURSOR>(value);
      break;
    case GCL_HICON:
      old = wc.hIcon;
      wc.hIcon = static_cast<HICON>(value);
      break;
    case GCL_STYLE:
      old = wc.style;
      wc.style = static_cast<UINT>(value);
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

HINSTANCE GetModuleHandle(LPCSTR name) { return name ? 0 : kModule; }

// ---- creation ----

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, inst,
                        param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  auto& s = S();
  WindowPtr w;
  {
    std::unique_lock lk(s.lock);
    auto cls = FindClassLocked(className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return 0;
    }
    Window* parentWin = nullptr;
    HWND owner = 0;
    bool messageOnly = parent == HWND_MESSAGE;
    if (messageOnly) {
      style &= ~(WS_CHILD | WS_VISIBLE);
    } else if (style & WS_CHILD) {
      parentWin = Find(parent);
      if (!parentWin || parentWin->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
    } else if (parent) {
      auto* o = Find(parent);
      if (!o) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      owner = TopOf(o)->h;
    }
    if (x == CW_USEDEFAULT) {
      x = parentWin ? 0 : 100;
      if (y == CW_USEDEFAULT || !(style & WS_POPUP)) y = parentWin ? 0 : 100;
    }
    if (y == CW_USEDEFAULT) y = parentWin ? 0 : 100;
    if (width == CW_USEDEFAULT) {
      width = parentWin ? 0 : 640;
      if (height == CW_USEDEFAULT || !(style & WS_POPUP)) height = parentWin ? 0 : 480;
    }
    if (height == CW_USEDEFAULT) height = parentWin ? 0 : 480;
    width = std::max(width, 0);
    height = std::max(height, 0);
    auto queue = SelfQueueLocked();
    w = std::make_shared<Window>();
    w->h = s.nextHandle;
    s.nextHandle += 2;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->id = parentWin ? static_cast<UINT_PTR>(menu) : 0;
    w->inst = inst;
    w->parent = parentWin;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->messageOnly = messageOnly;
    w->threadId = queue->threadId;
    w->queue = queue;
    w->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
    w->inset = DefaultInsets(w->style, exStyle, parentWin != nullptr);
    if (!parentWin) {
      w->surface = std::make_shared<gdi::Surface>(
          std::max(width, 1), std::max(height, 1), gdi::PixelFromColor(GetSysColor(COLOR_WINDOW)),
          s.presenter ? s.presenter->SurfaceAllocator() : nullptr);
      auto& v = s.topLevels;
      if (exStyle & WS_EX_TOPMOST) {
        v.insert(v.begin(), w.get());
      } else {
        auto it = std::find_if(v.begin(), v.end(),
                               [](Window* t) { return !(t->exStyle & WS_EX_TOPMOST); });
        v.insert(it, w.get());
      }
    } else {
      parentWin->children.push_back(w.get());  // new children go to the bottom
    }
    s.windows[w->h] = w;
    if (!parentWin) {
      NotifyPresenter(w.get());
      NotifyZOrder();
    }
  }
  HWND h = w->h;
  CREATESTRUCTA cs;
  cs.lpCreateParams = param;
  cs.hInstance = inst;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = w->rect.right - w->rect.left;
  cs.cy = w->rect.bottom - w->rect.top;
  cs.x = w->rect.left;
  cs.y = w->rect.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  struct Guard {  // a failed or interrupted creation leaves no window behind
    HWND h;
    bool ok = false;
    ~Guard() {
      if (!ok && IsWindow(h)) DestroyWindow(h);
    }
  } guard{h};
  if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) return 0;
  if (!IsWindow(h)) return 0;
  RECT rc;
  {
    std::lock_guard lk(s.lock);
    rc = w->rect;
  }
  CallProc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  {
    std::lock_guard lk(s.lock);
    if (w->dead) return 0;
    RECT wr = w->rect;
    w->inset = RECT{std::max(0, static_cast<int>(rc.left - wr.left)),
                    std::max(0, static_cast<int>(rc.top - wr.top)),
                    std::max(0, static_cast<int>(wr.right - rc.right)),
                    std::max(0, static_cast<int>(wr.bottom - rc.bottom))};
  }
  if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return 0;
  if (!IsWindow(h)) return 0;
  RECT client;
  GetClientRect(h, &client);
  CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  POINT origin{0, 0};
  {
    std::lock_guard lk(s.lock);
    if (w->dead) return 0;
    origin = w->parent ? POINT{w->rect.left + w->inset.left, w->rect.top + w->inset.top}
                       : ClientScreenOrigin(w.get());
    { InvalidateWhole(w.get()); }
  }
  CallProc(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (!IsWindow(h)) return 0;
  if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINNOACTIVE);
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  if (!IsWindow(h)) return 0;
  guard.ok = true;
  return h;
}

// ---- destruction ----

namespace {

void SendDestroy(const WindowPtr& w) {
  CallProc(w, WM_DESTROY, 0, 0);
  std::vector<WindowPtr> kids;
  {
    std::lock_guard lk(S().lock);
    for (auto* c : w->children) kids.push_back(FindShared(c->h));
  }
  for (auto& c : kids)
    if (c) SendDestroy(c);
}

void SendNcDestroy(const WindowPtr& w) {
  std::vector<WindowPtr> kids;
  {
    std::lock_guard lk(S().lock);
    for (auto* c : w->children) kids.push_back(FindShared(c->h));
  }
  for (auto& c : kids)
    if (c) SendNcDestroy(c);
  CallProc(w, WM_NCDESTROY, 0, 0);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
  auto& s = S();
  WindowPtr w;
  std::vector<HWND> owned;
  {
    std::lock_guard lk(s.lock);
    w = FindShared(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;
    w->destroying = true;
    if (!w->parent)
      for (auto* t : s.topLevels)
        if (t->owner == hwnd) owned.push_back(t->h);
  }
  // Hidden first (no WM_SHOWWINDOW), which hands activation on.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The windows it owns end first: on this thread at once, on another
  // thread when that thread next reads its queue.
  for (HWND o : owned) {
    if (OnOwnerThread(o)) {
      DestroyWindow(o);
    } else {
      std::lock_guard lk(s.lock);
      if (auto* ow = Find(o)) {
        ow->owner = 0;
        ow->queue->destroyRequests.push_back(o);
        Wake(*ow->queue);
      }
    }
  }
  {
    std::lock_guard lk(s.lock);
    // Capture and focus inside the window end before the messages.
    if (auto* c = Find(s.capture); c && IsDescendant(w.get(), c)) DropCaptureLocked();
  }
  SendDestroy(w);
  SendNcDestroy(w);
  {
    std::lock_guard lk(s.lock);
    std::vector<WindowPtr> sub;
    if (!w->dead) CollectSubtree(w.get(), sub);
    for (auto it = sub.rbegin(); it != sub.rend(); ++it)
      if (*it && !(*it)->dead) Unlink(it->get());
    if (!w->parent) NotifyZOrder();
    s.idleCv.notify_all();
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  {
    std::lock_guard lk(S().lock);
    if (Find(hwnd)) return TRUE;
  }
  user::ForeignWindowInfo info;
  return DescribeForeign(hwnd, &info) && info.processId != 0 ? TRUE : FALSE;
}

// ---- text ----

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                      : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  buf[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- longs and properties ----

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
      return w->inst;
    case GWL_HWNDPARENT:
      return w->parent ? w->parent->h : w->owner;
    case GWL_ID:
      return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA:
      return w->userData;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR v;
  std::memcpy(&v, w->extra.data() + index, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  bool topChanged = false;
  LONG_PTR old = 0;
  {
    std::lock_guard lk(S().lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    switch (index) {
      case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      case GWL_HINSTANCE:
        old = w->inst;
        w->inst = static_cast<HINSTANCE>(value);
        return old;
      case GWL_HWNDPARENT:
        old = w->parent ? w->parent->h : w->owner;
        if (!w->parent) w->owner = static_cast<HWND>(value);
        return old;
      case GWL_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(value);
        return old;
      case GWL_STYLE: {
        old = static_cast<LONG_PTR>(w->style);
        // Visibility and enabling change only through their calls' effects.
        DWORD keep = w->style & WS_VISIBLE;
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
        topChanged = !w->parent;
        break;
      }
      case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        topChanged = !w->parent;
        break;
      case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
      default: {
        if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
          SetLastError(ERROR_INVALID_INDEX);
          return 0;
        }
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
      }
    }
    if (topChanged) NotifyPresenter(w);
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  if (index >= 0) {
    std::lock_guard lk(S().lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    std::lock_guard lk(S().lock);
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (static_cast<std::size_t>(index) + sizeof(LONG) > w->extra.size()) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID)
    return static_cast<LONG>(
        SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

namespace {
// Property names ignore case; atoms are kept as "#<number>".
std::string PropKey(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return Lower(name);
  std::string key(1, '#');
  key += std::to_string(reinterpret_cast<UINT_PTR>(name));
  return key;
}
}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !name) return FALSE;
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? 0 : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return 0;
  HANDLE v = it->second;
  w->props.erase(it);
  return v;
}

// ---- hierarchy ----

HWND GetParent(HWND hwnd) {
  std::unique_lock lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    lk.unlock();
    // Other processes' windows are top-level: their parent is their owner.
    if (user::ForeignWindowInfo info; DescribeForeign(hwnd, &info)) return info.owner;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->parent) return w->parent->h;
  return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
  std::lock_guard lk(S().lock);
  auto* w = Find(child);
  auto* p = Find(newParent);
  if (!w || !w->parent || !p || IsDescendant(w, p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HWND old = w->parent->h;
  auto& v = w->parent->children;
  InvalidateParentArea(w, w->rect);
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = p;
  p->children.insert(p->children.begin(), w);
  InvalidateWhole(w);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto& s = S();
  std::unique_lock lk(s.lock);
  auto* w = Find(hwnd);
  if (!w) {
    lk.unlock();
    if (user::ForeignWindowInfo info; DescribeForeign(hwnd, &info))
      return cmd == GW_OWNER ? info.owner : 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto& sib = w->parent ? w->parent->children : s.topLevels;
  auto it = std::find(sib.begin(), sib.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST:
      return sib.empty() ? 0 : sib.front()->h;
    case GW_HWNDLAST:
      return sib.empty() ? 0 : sib.back()->h;
    case GW_HWNDNEXT:
      return (it == sib.end() || it + 1 == sib.end()) ? 0 : (*(it + 1))->h;
    case GW_HWNDPREV:
      return (it == sib.end() || it == sib.begin()) ? 0 : (*(it - 1))->h;
    case GW_OWNER:
      return w->parent ? 0 : w->owner;
    case GW_CHILD:
      return w->children.empty() ? 0 : w->children.front()->h;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) {
    std::lock_guard lk(S().lock);
    return S().topLevels.empty() ? 0 : S().topLevels.front()->h;
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDesktopWindow() { return 0x00010000; }

BOOL IsChild(HWND parent, HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* p = Find(parent);
  auto* w = Find(hwnd);
  return p && w && w != p && IsDescendant(p, w) ? TRUE : FALSE;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) return 0;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent->h : GetDesktopWindow();
    case GA_ROOT:
      return TopOf(w)->h;
    case GA_ROOTOWNER: {
      Window* r = TopOf(w);
      while (r->owner) {
        auto* o = Find(r->owner);
        if (!o) break;
        r = TopOf(o);
      }
      return r->h;
    }
  }
  return 0;
}

HWND GetDlgItem(HWND dlg, int id) {
  std::lock_guard lk(S().lock);
  auto* w = Find(dlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (auto* c : w->children)
    if (static_cast<int>(c->id) == id) return c->h;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  std::lock_guard lk(S().lock);
  auto* w = Find(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

namespace {
void CollectChildren(Window* w, std::vector<HWND>& out) {
  for (auto* c : w->children) {
    out.push_back(c->h);
    CollectChildren(c, out);
  }
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard lk(S().lock);
    auto* w = Find(parent);
    if (!w || !proc) return FALSE;
    CollectChildren(w, list);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard lk(S().lock);
    for (auto* t : S().topLevels)
      if (!t->messageOnly) list.push_back(t->h);
  }
  if (auto* foreign = user::detail::Foreign()) {
    for (HWND h : foreign->TopLevel()) list.push_back(h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard lk(S().lock);
    for (auto* t : S().topLevels)
      if (t->threadId == threadId) list.push_back(t->h);
  }
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  std::vector<Window*> list;
  if (parent) {
    auto* p = Find(parent);
    if (!p) return 0;
    list = p->children;
  } else {
    for (auto* t : s.topLevels)
      if (!t->messageOnly) list.push_back(t);
  }
  auto cls = className ? FindClassLocked(className) : nullptr;
  if (className && !cls) return 0;
  bool started = childAfter == 0;
  for (auto* w : list) {
    if (!started) {
      started = w->h == childAfter;
      continue;
    }
    if (cls && w->cls != cls) continue;
    if (windowName && w->text != windowName) continue;
    return w->h;
  }
  return 0;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  return FindWindowEx(0, 0, className, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  std::unique_lock lk(S().lock);
  auto* w = Find(hwnd);
  if (!w) {
    lk.unlock();
    // Another process's thread ids are not known here: 1 stands for its
    // window thread while the window is in reach.
    if (user::ForeignWindowInfo info; DescribeForeign(hwnd, &info)) {
      if (processId) *processId = info.processId;
      return info.processId ? 1 : 0;
    }
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return w->threadId;
}

}  // namespace w32
