// CWnd: the handle map, the framework's window procedure, message routing,
// the default handlers and the window contexts.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

using namespace w32;

namespace {

std::mutex g_mapLock;
// Built on first use: the application object may be constructed before
// this file's globals.
std::map<HWND, CWnd*>& PermanentMap() {
  static auto* m = new std::map<HWND, CWnd*>;
  return *m;
}
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_temporary;
// The object whose window is being created on this thread.
thread_local CWnd* t_creating = nullptr;
thread_local MSG t_current;

}  // namespace

CWnd::~CWnd() {
  if (m_hWnd != 0 && FromHandlePermanent(m_hWnd) == this) {
    // A framework window that outlives its object goes with it.
    if (IsWindow(m_hWnd) && GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()) {
      ::DestroyWindow(m_hWnd);
    }
    if (m_hWnd != 0) Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  std::lock_guard<std::mutex> g(g_mapLock);
  auto it = PermanentMap().find(hwnd);
  return it == PermanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  if (CWnd* p = FromHandlePermanent(hwnd)) return p;
  auto it = t_temporary.find(hwnd);
  if (it != t_temporary.end()) return it->second.get();
  if (t_temporary.size() > 256) {  // forget wrappers of windows that are gone
    for (auto i = t_temporary.begin(); i != t_temporary.end();) {
      if (!IsWindow(i->first))
        i = t_temporary.erase(i);
      else
        ++i;
    }
  }
  auto wrapper = std::make_unique<CWnd>(hwnd);
  CWnd* p = wrapper.get();
  t_temporary[hwnd] = std::move(wrapper);
  return p;
}

void CWnd::DeleteTempMap() {
  for (auto& [h, p] : t_temporary) p->m_hWnd = 0;
  t_temporary.clear();
}

BOOL CWnd::Attach(HWND hwnd) {
  if (hwnd == 0 || m_hWnd != 0) return FALSE;
  std::lock_guard<std::mutex> g(g_mapLock);
  if (PermanentMap().count(hwnd) != 0) return FALSE;
  PermanentMap()[hwnd] = this;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h != 0) {
    std::lock_guard<std::mutex> g(g_mapLock);
    auto it = PermanentMap().find(h);
    if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
  }
  m_hWnd = 0;
  return h;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (hwnd == 0 || !IsWindow(hwnd)) return FALSE;
  if (!Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  if (old != &AfxWndProc) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    m_pfnSuper = old;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (parent == nullptr) return FALSE;
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  if (m_hWnd == 0) return 0;
  if (m_pfnSuper != nullptr)
    SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  InitCommonControls();
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className != nullptr ? className : AfxRegisterWndClass(CS_DBLCLKS);
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  CWnd* outer = t_creating;
  t_creating = this;
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                            cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                            cs.lpCreateParams);
  t_creating = outer;
  if (h == 0) {
    if (m_hWnd != 0 && !IsWindow(m_hWnd)) Detach();
    return FALSE;
  }
  // A window of another class (a standard control) is taken over now.
  if (m_hWnd == 0) return SubclassWindow(h);
  return m_hWnd == h;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top,
                  parent != nullptr ? parent->m_hWnd : 0, static_cast<HMENU>(id), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == 0) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

const MSG* CWnd::GetCurrentMessage() { return &t_current; }

LRESULT CWnd::Default() {
  return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper != nullptr) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::w32::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    if (lParam == 0) return FALSE;
    return OnNotify(wParam, lParam, result);
  }
  return DispatchFromMap(message, 0, 0, message, wParam, lParam, result) ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  auto ctl = static_cast<HWND>(lParam);
  if (ctl != 0) {
    // The control may handle its own notification first.
    if (CWnd* child = FromHandlePermanent(ctl);
        child != nullptr && child != this &&
        child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
      return TRUE;
  }
  LRESULT r = 0;
  return DispatchFromMap(WM_COMMAND, code, id, WM_COMMAND, wParam, lParam, &r) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom);
      child != nullptr && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
    return TRUE;
  return DispatchFromMap(WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom), WM_NOTIFY, wParam,
                         lParam, result)
             ? TRUE
             : FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  bool handled = false;
  if (message == WM_COMMAND) {
    handled = DispatchFromMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, WM_COMMAND, wParam,
                              lParam, &r);
  } else if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    handled =
        DispatchFromMap(WM_REFLECT_BASE + WM_NOTIFY, hdr->code, 0, WM_NOTIFY, wParam, lParam, &r);
  }
  if (handled && result != nullptr) *result = r;
  return handled ? TRUE : FALSE;
}

LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (wnd == nullptr) {
    // The first message of a window the framework is creating.
    if (t_creating != nullptr && t_creating->m_hWnd == 0 && t_creating->Attach(hwnd)) {
      wnd = t_creating;
      wnd->PreSubclassWindow();
    } else {
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
  struct Current {
    MSG saved = t_current;
    Current(HWND h, UINT m, WPARAM w, LPARAM l) {
      t_current.hwnd = h;
      t_current.message = m;
      t_current.wParam = w;
      t_current.lParam = l;
    }
    ~Current() { t_current = saved; }
  } current(hwnd, msg, wParam, lParam);
  // After WM_NCDESTROY the object may be gone: nothing touches it.
  return wnd->WindowProc(msg, wParam, lParam);
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<std::string>> names;
  char buf[96];
  std::snprintf(buf, sizeof(buf), "Afx:%x:%x:%x:%x", classStyle, cursor, background, icon);
  std::lock_guard<std::mutex> g(lock);
  auto it = names.find(buf);
  if (it != names.end()) return it->second->c_str();
  auto name = std::make_unique<std::string>(buf);
  WNDCLASSA wc;
  wc.style = classStyle;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = cursor != 0 ? cursor : LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name->c_str();
  RegisterClass(&wc);
  LPCSTR result = name->c_str();
  names[buf] = std::move(name);
  return result;
}

BOOL AfxPreTranslateMessage(MSG* msg) {
  for (HWND h = msg->hwnd; h != 0;) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(h); wnd != nullptr && wnd->PreTranslateMessage(msg))
      return TRUE;
    if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD)) break;
    h = ::GetParent(h);
  }
  return FALSE;
}

// ---- helpers ----

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLength(m_hWnd);
  char* buf = text.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, buf, n + 1);
  text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  text.Empty();
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (h == 0) return 0;
  CWnd::FromHandle(h)->GetWindowText(text);
  return text.GetLength();
}

void CWnd::ClientToScreen(RECT* rc) const {
  MapWindowPoints(nullptr, reinterpret_cast<POINT*>(rc), 2);
}

void CWnd::ScreenToClient(RECT* rc) const {
  ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(rc), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  HWND insert = HWND_TOP;
  if (after == reinterpret_cast<const CWnd*>(static_cast<UINT_PTR>(HWND_TOPMOST)))
    insert = HWND_TOPMOST;
  else if (after == reinterpret_cast<const CWnd*>(static_cast<UINT_PTR>(HWND_NOTOPMOST)))
    insert = HWND_NOTOPMOST;
  else if (after == reinterpret_cast<const CWnd*>(static_cast<UINT_PTR>(HWND_BOTTOM)))
    insert = HWND_BOTTOM;
  else if (after != nullptr)
    insert = after->m_hWnd;
  return ::SetWindowPos(m_hWnd, insert, x, y, cx, cy, flags);
}

BOOL CWnd::RedrawWindow(const RECT* rc, CRgn* rgn, UINT flags) {
  return ::RedrawWindow(m_hWnd, rc, rgn != nullptr ? static_cast<HRGN>(rgn->m_hObject) : 0, flags);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc != nullptr ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT area;
  HWND around = alternateOwner != nullptr ? alternateOwner->m_hWnd : 0;
  if (around == 0 && (GetStyle() & WS_CHILD)) around = ::GetParent(m_hWnd);
  if (around == 0 && !(GetStyle() & WS_CHILD)) around = ::GetWindow(m_hWnd, GW_OWNER);
  if (around != 0 && ::IsWindowVisible(around) && !::IsIconic(around)) {
    ::GetWindowRect(around, &area);
  } else {
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  int w = me.right - me.left, h = me.bottom - me.top;
  POINT pt;
  pt.x = area.left + (area.right - area.left - w) / 2;
  pt.y = area.top + (area.bottom - area.top - h) / 2;
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &pt);
  ::SetWindowPos(m_hWnd, 0, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  DWORD now = (style & ~remove) | add;
  if (now == style) return FALSE;
  SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(now));
  if (flags != 0)
    ::SetWindowPos(m_hWnd, 0, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetExStyle();
  DWORD now = (style & ~remove) | add;
  if (now == style) return FALSE;
  SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
  if (flags != 0)
    ::SetWindowPos(m_hWnd, 0, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, font != nullptr ? static_cast<WPARAM>(font->m_hObject) : 0, redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(static_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  // Windows here show no icons in their frames; the handle is kept for the caller.
  HANDLE old = ::GetProp(m_hWnd, big ? "nvr.icon.big" : "nvr.icon.small");
  ::SetProp(m_hWnd, big ? "nvr.icon.big" : "nvr.icon.small", icon);
  return static_cast<HICON>(old);
}

int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  return 0;
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  std::string c = caption != nullptr ? caption : GetMessageBoxAppName();
  return ::w32::MessageBox(m_hWnd, text, c.c_str(), type);
}

// ---- default handlers ----
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  HWND h = m_hWnd;
  Default();
  if (m_hWnd == h) {
    if (m_pfnSuper != nullptr && IsWindow(h))
      SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
  }
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  PostNcDestroy();
}
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, RECT*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return static_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* dis) {
  if (dis != nullptr) {
    CWnd* child = FromHandlePermanent(dis->hwndItem);
    LRESULT r = 0;
    if (child != nullptr && child != this &&
        child->OnChildNotify(WM_DRAWITEM, t_current.wParam, t_current.lParam, &r))
      return;
  }
  Default();
}
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
HCURSOR CWnd::OnQueryDragIcon() { return static_cast<HCURSOR>(Default()); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnMouseLeave() { Default(); }

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// ---- window contexts ----
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  Detach();
  EndPaint(m_hWnd, &m_ps);
}
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->m_hWnd : 0) {
  Attach(::GetDC(m_hWnd));
}
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->m_hWnd : 0) {
  Attach(::GetWindowDC(m_hWnd));
}
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWaitCursor::CWaitCursor() : m_previous(SetCursor(LoadCursor(0, IDC_WAIT))) {}
CWaitCursor::~CWaitCursor() { SetCursor(m_previous); }
void CWaitCursor::Restore() { SetCursor(LoadCursor(0, IDC_WAIT)); }
