// The class framework's windows: CCmdTarget (message maps), CWnd (a window
// object bound to a window handle), CWinApp (the application object),
// CDialog (dialogs from templates with data exchange), the window contexts
// (CPaintDC, CClientDC, CWindowDC) and CWaitCursor.
//
// A CWnd is bound to its window by the handle map: windows the framework
// creates or subclasses are permanent entries (FromHandlePermanent); any
// other handle gets a temporary wrapper (FromHandle) that lives until the
// thread's next idle time. Messages reach a bound window's WindowProc,
// which looks them up in its class's message map and otherwise calls
// Default(), the window's previous procedure.
#pragma once

#include <map>

#include "afx/cexception.h"
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "afx/gdi.h"
#include "afx/msgmap.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"
#include "w32/resources.h"
#include "w32/user.h"

class CWnd;
class CScrollBar;
class CDataExchange;

// ---- command targets ----
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Runs the first entry of the map chain that matches; true when one did.
  bool DispatchFromMap(w32::UINT mapMessage, w32::UINT code, w32::UINT id, w32::UINT message,
                       w32::WPARAM wParam, w32::LPARAM lParam, w32::LRESULT* result);
};

// The framework's user exception: thrown by a failed data exchange.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};
[[noreturn]] void AfxThrowUserException();

// ---- windows ----
class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  explicit CWnd(w32::HWND hwnd) : m_hWnd(hwnd) {}
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  w32::HWND m_hWnd = 0;
  operator w32::HWND() const { return m_hWnd; }  // NOLINT
  w32::HWND GetSafeHwnd() const { return this != nullptr ? m_hWnd : 0; }

  // ---- the handle map ----
  static CWnd* FromHandle(w32::HWND hwnd);
  static CWnd* FromHandlePermanent(w32::HWND hwnd);
  static void DeleteTempMap();  // the calling thread's temporary wrappers
  w32::BOOL Attach(w32::HWND hwnd);
  w32::HWND Detach();
  // Takes over a window made elsewhere: its procedure becomes the
  // framework's, the former one stays as the default handling.
  w32::BOOL SubclassWindow(w32::HWND hwnd);
  w32::BOOL SubclassDlgItem(w32::UINT id, CWnd* parent);
  w32::HWND UnsubclassWindow();

  // ---- creation and destruction ----
  virtual w32::BOOL PreCreateWindow(w32::CREATESTRUCT& cs);
  virtual w32::BOOL Create(w32::LPCSTR className, w32::LPCSTR windowName, w32::DWORD style,
                           const w32::RECT& rect, CWnd* parent, w32::UINT id,
                           void* context = nullptr);
  w32::BOOL CreateEx(w32::DWORD exStyle, w32::LPCSTR className, w32::LPCSTR windowName,
                     w32::DWORD style, int x, int y, int width, int height, w32::HWND parent,
                     w32::HMENU idOrMenu, w32::LPVOID param = nullptr);
  w32::BOOL CreateEx(w32::DWORD exStyle, w32::LPCSTR className, w32::LPCSTR windowName,
                     w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id,
                     w32::LPVOID param = nullptr);
  virtual w32::BOOL DestroyWindow();
  // Runs after the window is gone (WM_NCDESTROY); objects that own
  // themselves delete themselves here.
  virtual void PostNcDestroy();
  virtual void PreSubclassWindow();

  // ---- message handling ----
  virtual w32::BOOL PreTranslateMessage(w32::MSG* msg);
  virtual w32::LRESULT WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam);
  virtual w32::BOOL OnWndMsg(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                             w32::LRESULT* result);
  virtual w32::LRESULT DefWindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam);
  virtual w32::BOOL OnCommand(w32::WPARAM wParam, w32::LPARAM lParam);
  virtual w32::BOOL OnNotify(w32::WPARAM wParam, w32::LPARAM lParam, w32::LRESULT* result);
  // A notification of this control, reflected by its parent; w32::TRUE when handled.
  virtual w32::BOOL OnChildNotify(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                                  w32::LRESULT* result);
  w32::BOOL ReflectChildNotify(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                               w32::LRESULT* result);
  // The default handling of the message being handled.
  w32::LRESULT Default();

  // ---- data exchange ----
  virtual void DoDataExchange(CDataExchange* dx);
  w32::BOOL UpdateData(w32::BOOL saveAndValidate = w32::TRUE);

  // ---- the window ----
  w32::LRESULT SendMessage(w32::UINT m, w32::WPARAM w = 0, w32::LPARAM l = 0) const {
    return w32::SendMessage(m_hWnd, m, w, l);
  }
  w32::BOOL PostMessage(w32::UINT m, w32::WPARAM w = 0, w32::LPARAM l = 0) const {
    return w32::PostMessage(m_hWnd, m, w, l);
  }
  CWnd* GetDlgItem(int id) const { return FromHandle(w32::GetDlgItem(m_hWnd, id)); }
  void GetDlgItem(int id, w32::HWND* out) const { *out = w32::GetDlgItem(m_hWnd, id); }
  int GetDlgCtrlID() const { return w32::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(w32::GetParent(m_hWnd)); }
  CWnd* GetTopLevelParent() const { return FromHandle(w32::GetAncestor(m_hWnd, w32::GA_ROOT)); }
  void SetWindowText(w32::LPCSTR text) { w32::SetWindowText(m_hWnd, text); }
  int GetWindowText(w32::LPSTR buf, int max) const { return w32::GetWindowText(m_hWnd, buf, max); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return w32::GetWindowTextLength(m_hWnd); }
  void GetClientRect(w32::RECT* rc) const { w32::GetClientRect(m_hWnd, rc); }
  void GetWindowRect(w32::RECT* rc) const { w32::GetWindowRect(m_hWnd, rc); }
  void ClientToScreen(w32::POINT* pt) const { w32::ClientToScreen(m_hWnd, pt); }
  void ClientToScreen(w32::RECT* rc) const;
  void ScreenToClient(w32::POINT* pt) const { w32::ScreenToClient(m_hWnd, pt); }
  void ScreenToClient(w32::RECT* rc) const;
  void MoveWindow(int x, int y, int w, int h, w32::BOOL repaint = w32::TRUE) {
    w32::MoveWindow(m_hWnd, x, y, w, h, repaint);
  }
  void MoveWindow(const w32::RECT* rc, w32::BOOL repaint = w32::TRUE) {
    MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
  }
  w32::BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, w32::UINT flags);
  w32::BOOL ShowWindow(int cmd) { return w32::ShowWindow(m_hWnd, cmd); }
  w32::BOOL IsWindowVisible() const { return w32::IsWindowVisible(m_hWnd); }
  w32::BOOL EnableWindow(w32::BOOL enable = w32::TRUE) { return w32::EnableWindow(m_hWnd, enable); }
  w32::BOOL IsWindowEnabled() const { return w32::IsWindowEnabled(m_hWnd); }
  w32::BOOL IsIconic() const { return w32::IsIconic(m_hWnd); }
  void Invalidate(w32::BOOL erase = w32::TRUE) { w32::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const w32::RECT* rc, w32::BOOL erase = w32::TRUE) {
    w32::InvalidateRect(m_hWnd, rc, erase);
  }
  void ValidateRect(const w32::RECT* rc) { w32::ValidateRect(m_hWnd, rc); }
  void UpdateWindow() { w32::UpdateWindow(m_hWnd); }
  w32::BOOL RedrawWindow(const w32::RECT* rc = nullptr, CRgn* rgn = nullptr,
                         w32::UINT flags = w32::RDW_INVALIDATE | w32::RDW_UPDATENOW |
                                           w32::RDW_ERASE);
  w32::UINT_PTR SetTimer(w32::UINT_PTR id, w32::UINT elapse, w32::TIMERPROC proc = nullptr) {
    return w32::SetTimer(m_hWnd, id, elapse, proc);
  }
  w32::BOOL KillTimer(w32::UINT_PTR id) { return w32::KillTimer(m_hWnd, id); }
  CWnd* SetFocus() { return FromHandle(w32::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(w32::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(w32::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(w32::GetCapture()); }
  CWnd* SetActiveWindow() { return FromHandle(w32::SetActiveWindow(m_hWnd)); }
  static CWnd* GetActiveWindow() { return FromHandle(w32::GetActiveWindow()); }
  w32::BOOL SetForegroundWindow() { return w32::SetForegroundWindow(m_hWnd); }
  void BringWindowToTop() { w32::BringWindowToTop(m_hWnd); }
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  int SetWindowRgn(w32::HRGN rgn, w32::BOOL redraw) {
    return w32::SetWindowRgn(m_hWnd, rgn, redraw);
  }
  void CenterWindow(CWnd* alternateOwner = nullptr);
  w32::DWORD GetStyle() const {
    return static_cast<w32::DWORD>(w32::GetWindowLongPtr(m_hWnd, w32::GWL_STYLE));
  }
  w32::DWORD GetExStyle() const {
    return static_cast<w32::DWORD>(w32::GetWindowLongPtr(m_hWnd, w32::GWL_EXSTYLE));
  }
  w32::BOOL ModifyStyle(w32::DWORD remove, w32::DWORD add, w32::UINT flags = 0);
  w32::BOOL ModifyStyleEx(w32::DWORD remove, w32::DWORD add, w32::UINT flags = 0);
  void SetFont(CFont* font, w32::BOOL redraw = w32::TRUE);
  CFont* GetFont() const;
  w32::HICON SetIcon(w32::HICON icon, w32::BOOL big);
  w32::BOOL IsChild(const CWnd* wnd) const { return w32::IsChild(m_hWnd, wnd->m_hWnd); }
  int MapWindowPoints(CWnd* to, w32::POINT* pts, w32::UINT count) const {
    return w32::MapWindowPoints(m_hWnd, to ? to->m_hWnd : 0, pts, count);
  }
  // Dialog-item helpers on this window's children.
  void SetDlgItemText(int id, w32::LPCSTR text) { w32::SetDlgItemText(m_hWnd, id, text); }
  int GetDlgItemText(int id, w32::LPSTR buf, int max) const {
    return static_cast<int>(w32::GetDlgItemText(m_hWnd, id, buf, max));
  }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, w32::UINT value, w32::BOOL isSigned = w32::TRUE) {
    w32::SetDlgItemInt(m_hWnd, id, value, isSigned);
  }
  w32::UINT GetDlgItemInt(int id, w32::BOOL* translated = nullptr,
                          w32::BOOL isSigned = w32::TRUE) const {
    return w32::GetDlgItemInt(m_hWnd, id, translated, isSigned);
  }
  void CheckDlgButton(int id, w32::UINT check) { w32::CheckDlgButton(m_hWnd, id, check); }
  w32::UINT IsDlgButtonChecked(int id) const { return w32::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) {
    w32::CheckRadioButton(m_hWnd, first, last, check);
  }
  int GetCheckedRadioButton(int first, int last) const;
  w32::LRESULT SendDlgItemMessage(int id, w32::UINT m, w32::WPARAM w = 0, w32::LPARAM l = 0) const {
    return w32::SendDlgItemMessage(m_hWnd, id, m, w, l);
  }
  CWnd* GetNextDlgTabItem(CWnd* ctl, w32::BOOL previous = w32::FALSE) const {
    return FromHandle(w32::GetNextDlgTabItem(m_hWnd, ctl ? ctl->m_hWnd : 0, previous));
  }
  int MessageBox(w32::LPCSTR text, w32::LPCSTR caption = nullptr, w32::UINT type = w32::MB_OK);

  // ---- default handlers (the map entries of derived classes call these) ----
  afx_msg int OnCreate(w32::LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg w32::BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnHScroll(w32::UINT code, w32::UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(w32::UINT code, w32::UINT pos, CScrollBar* bar);
  afx_msg void OnMouseMove(w32::UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(w32::UINT flags, CPoint pt);
  afx_msg void OnLButtonDblClk(w32::UINT flags, CPoint pt);
  afx_msg void OnRButtonDown(w32::UINT flags, CPoint pt);
  afx_msg void OnRButtonUp(w32::UINT flags, CPoint pt);
  afx_msg void OnNcLButtonDown(w32::UINT hitTest, CPoint pt);
  afx_msg w32::BOOL OnMouseWheel(w32::UINT flags, short delta, CPoint pt);
  afx_msg void OnKeyDown(w32::UINT ch, w32::UINT repeat, w32::UINT flags);
  afx_msg void OnKeyUp(w32::UINT ch, w32::UINT repeat, w32::UINT flags);
  afx_msg void OnChar(w32::UINT ch, w32::UINT repeat, w32::UINT flags);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnSize(w32::UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnMoving(w32::UINT side, w32::RECT* rc);
  afx_msg void OnShowWindow(w32::BOOL show, w32::UINT status);
  afx_msg void OnEnable(w32::BOOL enable);
  afx_msg void OnActivate(w32::UINT state, CWnd* other, w32::BOOL minimized);
  afx_msg void OnSysCommand(w32::UINT id, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnNcHitTest(CPoint pt);
  afx_msg w32::BOOL OnSetCursor(CWnd* wnd, w32::UINT hitTest, w32::UINT message);
  afx_msg w32::HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, w32::UINT ctlColor);
  // Reflects the request to the control's own DrawItem.
  afx_msg void OnDrawItem(int id, w32::DRAWITEMSTRUCT* dis);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  afx_msg void OnSysColorChange();
  afx_msg void OnCancelMode();
  afx_msg w32::UINT OnGetDlgCode();
  afx_msg w32::HCURSOR OnQueryDragIcon();
  afx_msg w32::BOOL OnCopyData(CWnd* wnd, w32::COPYDATASTRUCT* data);
  afx_msg int OnMouseActivate(CWnd* top, w32::UINT hitTest, w32::UINT message);
  afx_msg void OnMouseLeave();

  // The WM_CTLCOLOR* entries: nCtlColor is the message minus WM_CTLCOLORMSGBOX.
  template <class T>
  static bool CallOnCtlColor(CCmdTarget* target, w32::UINT msg, w32::WPARAM w, w32::LPARAM l,
                             w32::LRESULT* r) {
    *r = static_cast<w32::LRESULT>(static_cast<T*>(target)->OnCtlColor(
        CDC::FromHandle(static_cast<w32::HDC>(w)), CWnd::FromHandle(static_cast<w32::HWND>(l)),
        msg - w32::WM_CTLCOLORMSGBOX));
    return true;
  }

  // The calling thread's message being handled.
  static const w32::MSG* GetCurrentMessage();
  // Where the window's former procedure is kept.
  w32::WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

 protected:
  w32::WNDPROC m_pfnSuper = nullptr;  // the window's former procedure (default handling)
  friend w32::LRESULT AfxWndProc(w32::HWND, w32::UINT, w32::WPARAM, w32::LPARAM);
  DECLARE_MESSAGE_MAP()
};

constexpr w32::UINT CTLCOLOR_MSGBOX = 0;
constexpr w32::UINT CTLCOLOR_EDIT = 1;
constexpr w32::UINT CTLCOLOR_LISTBOX = 2;
constexpr w32::UINT CTLCOLOR_BTN = 3;
constexpr w32::UINT CTLCOLOR_DLG = 4;
constexpr w32::UINT CTLCOLOR_SCROLLBAR = 5;
constexpr w32::UINT CTLCOLOR_STATIC = 6;

// The framework's window procedure.
w32::LRESULT AfxWndProc(w32::HWND hwnd, w32::UINT msg, w32::WPARAM wParam, w32::LPARAM lParam);
// Registers (once per distinct set) a window class whose procedure is the
// framework's and answers its name.
w32::LPCSTR AfxRegisterWndClass(w32::UINT classStyle, w32::HCURSOR cursor = 0,
                                w32::HBRUSH background = 0, w32::HICON icon = 0);
// The PreTranslateMessage walk: from the message's window up to its
// top-level window; w32::TRUE when one of them took the message.
w32::BOOL AfxPreTranslateMessage(w32::MSG* msg);

// ---- window contexts ----
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  w32::PAINTSTRUCT m_ps;

 private:
  w32::HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  w32::HWND m_hWnd;
};

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 private:
  w32::HWND m_hWnd;
};

// The wait cursor while the object lives.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();

 private:
  w32::HCURSOR m_previous;
};

// ---- the application ----
class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The one application object; construct it before anything else runs.
  explicit CWinApp(w32::LPCSTR appName = nullptr);
  ~CWinApp() override;

  virtual w32::BOOL InitInstance();
  // The message loop of the main thread: GetMessage, the PreTranslateMessage
  // walk, dispatch, idle work; answers ExitInstance() after WM_QUIT.
  virtual int Run();
  virtual int ExitInstance();
  virtual w32::BOOL PreTranslateMessage(w32::MSG* msg);
  virtual w32::BOOL OnIdle(long count);

  void SetRegistryKey(w32::LPCSTR company);
  w32::BOOL Enable3dControls() { return w32::TRUE; }
  w32::BOOL Enable3dControlsStatic() { return w32::TRUE; }
  w32::HICON LoadIcon(w32::UINT id) const;
  w32::HICON LoadStandardIcon(w32::LPCSTR name) const;
  w32::HCURSOR LoadCursor(w32::UINT id) const;
  w32::HCURSOR LoadStandardCursor(w32::LPCSTR name) const;

  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
  w32::LPCSTR m_pszAppName = nullptr;
  w32::LPCSTR m_pszRegistryKey = nullptr;
  w32::HINSTANCE m_hInstance = 0;
  int m_nCmdShow = w32::SW_SHOWNORMAL;
  w32::LPCSTR m_lpCmdLine = "";

 private:
  CString m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
w32::HINSTANCE AfxGetInstanceHandle();
w32::HINSTANCE AfxGetResourceHandle();
void AfxEnableControlContainer();
// From now on the end of the session (the display gone, a signal:
// w32/session_end.h) closes the application's main window as the window
// manager's close does; before there is one (or after it went) it ends the
// process. AfxWinMain sets this up before InitInstance.
void AfxEndSessionThroughMainWindow();
// The framework's start: InitInstance, then Run when it succeeded,
// ExitInstance otherwise; answers the exit code.
int AfxWinMain(w32::LPCSTR cmdLine = "", int cmdShow = w32::SW_SHOWNORMAL);

// ---- dialogs ----
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  explicit CDialog(w32::UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(w32::LPCSTR templateName, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modal run: the result of EndDialog, -1 when the template does not
  // exist or the dialog cannot be made.
  virtual w32::INT_PTR DoModal();
  // Modeless: made (and shown when the template says WS_VISIBLE) at once.
  virtual w32::BOOL Create(w32::UINT templateId, CWnd* parent = nullptr);
  w32::BOOL Create(w32::LPCSTR templateName, CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual w32::BOOL OnInitDialog();
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  void NextDlgCtrl() const { SendMessage(w32::WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { SendMessage(w32::WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* ctl) { SendMessage(w32::WM_NEXTDLGCTL, ctl->m_hWnd, 1); }
  void SetDefID(w32::UINT id) { SendMessage(w32::DM_SETDEFID, id); }
  w32::DWORD GetDefID() const { return static_cast<w32::DWORD>(SendMessage(w32::DM_GETDEFID)); }
  void MapDialogRect(w32::RECT* rc) const { w32::MapDialogRect(m_hWnd, rc); }

  virtual void OnOK();
  virtual void OnCancel();

  w32::LPCSTR m_lpszTemplateName = nullptr;
  w32::UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  w32::BOOL CreateFromTemplate(CWnd* parent, bool modal, w32::HWND* out);
  DECLARE_MESSAGE_MAP()
};

// ---- data exchange ----
class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, w32::BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
  w32::BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
  w32::BOOL m_bEditLastControl = w32::FALSE;

  w32::HWND PrepareCtrl(int id);
  w32::HWND PrepareEditCtrl(int id);
  // Puts the focus on the last control and ends the exchange with failure.
  [[noreturn]] void Fail();
};

// The application's title in the string table (its name when the
// application object is made without one).
constexpr w32::UINT AFX_IDS_APP_TITLE = 0xE000;

// Standard prompts of the data exchange (string table ids).
constexpr w32::UINT AFX_IDP_PARSE_INT = 61712;
constexpr w32::UINT AFX_IDP_PARSE_REAL = 61713;
constexpr w32::UINT AFX_IDP_PARSE_INT_RANGE = 61714;
constexpr w32::UINT AFX_IDP_PARSE_REAL_RANGE = 61715;
constexpr w32::UINT AFX_IDP_PARSE_STRING_SIZE = 61716;
constexpr w32::UINT AFX_IDP_PARSE_RADIO_BUTTON = 61717;
constexpr w32::UINT AFX_IDP_PARSE_BYTE = 61718;
constexpr w32::UINT AFX_IDP_PARSE_UINT = 61719;

// Text controls: a value is written to its control only when the control's
// text differs, so a handler of the control's change notification that
// exchanges data does not call itself again.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, w32::UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, w32::BYTE& value);
void DDX_Text(CDataExchange* dx, int id, w32::WORD& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the group that starts at `id` (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_Scroll(CDataExchange* dx, int id, int& value);
// Binds a control object to the dialog's control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Checks while saving; loading a length limit sets the edit's limit.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, w32::UINT value, w32::UINT minVal, w32::UINT maxVal);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* dx, w32::DWORD value, w32::DWORD minVal, w32::DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* dx, w32::BYTE value, w32::BYTE minVal, w32::BYTE maxVal);
void DDV_MinMaxShort(CDataExchange* dx, short value, short minVal, short maxVal);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
