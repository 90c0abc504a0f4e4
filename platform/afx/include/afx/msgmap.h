// Message maps: static tables of (message, notification code, id range,
// typed handler), one per class, chained to the base class's table.
//
//   class CMyDlg : public CDialog {
//     ...
//     DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()
//     ON_BN_CLICKED(1001, &CMyDlg::OnApply)
//     ON_MESSAGE(WM_USER + 15, &CMyDlg::OnLoginResult)
//   END_MESSAGE_MAP()
//
// Each entry holds a small function that unpacks wParam/lParam into the
// handler's typed arguments. Reflected notifications (ON_CONTROL_REFLECT,
// ON_NOTIFY_REFLECT) are looked up in the child control's own map.
#pragma once

#include "w32/base.h"

class CCmdTarget;

using AFX_MSG_CALL = bool (*)(CCmdTarget* target, w32::UINT msg, w32::WPARAM wParam,
                              w32::LPARAM lParam, w32::LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  w32::UINT nMessage;  // the message (WM_COMMAND, WM_NOTIFY, ...)
  w32::UINT nCode;     // notification code for commands and notifications
  w32::UINT nID;       // control id range for commands and notifications
  w32::UINT nLastID;
  AFX_MSG_CALL pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected messages: the message number plus this base.
constexpr w32::UINT WM_REFLECT_BASE = 0xBC00;

#define afx_msg

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// The entry's call: `body` uses t (the object), w, l and may set *r.
#define NVR_AFX_CALL(body)                                                                   \
  [](CCmdTarget* target, w32::UINT, w32::WPARAM w, w32::LPARAM l, w32::LRESULT* r) -> bool { \
    auto* t = static_cast<ThisClass*>(target);                                               \
    (void)t, (void)w, (void)l, (void)r;                                                      \
    body;                                                                                    \
    return true;                                                                             \
  }
#define NVR_AFX_ENTRY(msg, body) {msg, 0, 0, 0, NVR_AFX_CALL(body)},

// ---- window messages ----
#define ON_WM_CREATE() \
  NVR_AFX_ENTRY(w32::WM_CREATE, *r = t->OnCreate(reinterpret_cast<w32::LPCREATESTRUCT>(l)))
#define ON_WM_DESTROY() NVR_AFX_ENTRY(w32::WM_DESTROY, t->OnDestroy())
#define ON_WM_NCDESTROY() NVR_AFX_ENTRY(w32::WM_NCDESTROY, t->OnNcDestroy())
#define ON_WM_CLOSE() NVR_AFX_ENTRY(w32::WM_CLOSE, t->OnClose())
#define ON_WM_PAINT() NVR_AFX_ENTRY(w32::WM_PAINT, t->OnPaint())
#define ON_WM_ERASEBKGND() \
  NVR_AFX_ENTRY(w32::WM_ERASEBKGND, *r = t->OnEraseBkgnd(CDC::FromHandle(static_cast<w32::HDC>(w))))
#define ON_WM_TIMER() NVR_AFX_ENTRY(w32::WM_TIMER, t->OnTimer(static_cast<w32::UINT_PTR>(w)))
#define ON_WM_HSCROLL()                                                     \
  NVR_AFX_ENTRY(                                                            \
      w32::WM_HSCROLL,                                                      \
      t->OnHScroll(w32::LOWORD(w), static_cast<w32::SHORT>(w32::HIWORD(w)), \
                   reinterpret_cast<CScrollBar*>(CWnd::FromHandle(static_cast<w32::HWND>(l)))))
#define ON_WM_VSCROLL()                                                     \
  NVR_AFX_ENTRY(                                                            \
      w32::WM_VSCROLL,                                                      \
      t->OnVScroll(w32::LOWORD(w), static_cast<w32::SHORT>(w32::HIWORD(w)), \
                   reinterpret_cast<CScrollBar*>(CWnd::FromHandle(static_cast<w32::HWND>(l)))))
#define NVR_AFX_MOUSE(msg, fn) \
  NVR_AFX_ENTRY(               \
      msg, t->fn(static_cast<w32::UINT>(w), CPoint(w32::GET_X_LPARAM(l), w32::GET_Y_LPARAM(l))))
#define ON_WM_MOUSEMOVE() NVR_AFX_MOUSE(w32::WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() NVR_AFX_MOUSE(w32::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() NVR_AFX_MOUSE(w32::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() NVR_AFX_MOUSE(w32::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() NVR_AFX_MOUSE(w32::WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() NVR_AFX_MOUSE(w32::WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_NCLBUTTONDOWN() NVR_AFX_MOUSE(w32::WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_MOUSEWHEEL()                                                               \
  NVR_AFX_ENTRY(w32::WM_MOUSEWHEEL,                                                      \
                *r = t->OnMouseWheel(w32::LOWORD(w), static_cast<short>(w32::HIWORD(w)), \
                                     CPoint(w32::GET_X_LPARAM(l), w32::GET_Y_LPARAM(l))))
#define NVR_AFX_KEY(msg, fn)                                                                   \
  NVR_AFX_ENTRY(msg, t->fn(static_cast<w32::UINT>(w), w32::LOWORD(static_cast<w32::DWORD>(l)), \
                           w32::HIWORD(static_cast<w32::DWORD>(l))))
#define ON_WM_KEYDOWN() NVR_AFX_KEY(w32::WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() NVR_AFX_KEY(w32::WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() NVR_AFX_KEY(w32::WM_CHAR, OnChar)
#define ON_WM_SETFOCUS() \
  NVR_AFX_ENTRY(w32::WM_SETFOCUS, t->OnSetFocus(CWnd::FromHandle(static_cast<w32::HWND>(w))))
#define ON_WM_KILLFOCUS() \
  NVR_AFX_ENTRY(w32::WM_KILLFOCUS, t->OnKillFocus(CWnd::FromHandle(static_cast<w32::HWND>(w))))
#define ON_WM_SIZE() \
  NVR_AFX_ENTRY(w32::WM_SIZE, t->OnSize(static_cast<w32::UINT>(w), w32::LOWORD(l), w32::HIWORD(l)))
#define ON_WM_MOVE() \
  NVR_AFX_ENTRY(w32::WM_MOVE, t->OnMove(w32::GET_X_LPARAM(l), w32::GET_Y_LPARAM(l)))
#define ON_WM_MOVING()          \
  NVR_AFX_ENTRY(w32::WM_MOVING, \
                t->OnMoving(static_cast<w32::UINT>(w), reinterpret_cast<w32::RECT*>(l)))
#define ON_WM_SHOWWINDOW()          \
  NVR_AFX_ENTRY(w32::WM_SHOWWINDOW, \
                t->OnShowWindow(static_cast<w32::BOOL>(w), static_cast<w32::UINT>(l)))
#define ON_WM_ENABLE() NVR_AFX_ENTRY(w32::WM_ENABLE, t->OnEnable(static_cast<w32::BOOL>(w)))
#define ON_WM_ACTIVATE() \
  NVR_AFX_ENTRY(         \
      w32::WM_ACTIVATE,  \
      t->OnActivate(w32::LOWORD(w), CWnd::FromHandle(static_cast<w32::HWND>(l)), w32::HIWORD(w)))
#define ON_WM_SYSCOMMAND() \
  NVR_AFX_ENTRY(w32::WM_SYSCOMMAND, t->OnSysCommand(static_cast<w32::UINT>(w), l))
#define ON_WM_NCHITTEST()          \
  NVR_AFX_ENTRY(w32::WM_NCHITTEST, \
                *r = t->OnNcHitTest(CPoint(w32::GET_X_LPARAM(l), w32::GET_Y_LPARAM(l))))
#define ON_WM_SETCURSOR()                                                                        \
  NVR_AFX_ENTRY(w32::WM_SETCURSOR,                                                               \
                *r = t->OnSetCursor(CWnd::FromHandle(static_cast<w32::HWND>(w)), w32::LOWORD(l), \
                                    w32::HIWORD(l)))
#define ON_WM_CTLCOLOR()                                                      \
  {w32::WM_CTLCOLORMSGBOX, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},        \
      {w32::WM_CTLCOLOREDIT, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},      \
      {w32::WM_CTLCOLORLISTBOX, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},   \
      {w32::WM_CTLCOLORBTN, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},       \
      {w32::WM_CTLCOLORDLG, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},       \
      {w32::WM_CTLCOLORSCROLLBAR, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>}, \
      {w32::WM_CTLCOLORSTATIC, 0, 0, 0, &CWnd::CallOnCtlColor<ThisClass>},
#define ON_WM_DRAWITEM()          \
  NVR_AFX_ENTRY(w32::WM_DRAWITEM, \
                t->OnDrawItem(static_cast<int>(w), reinterpret_cast<w32::DRAWITEMSTRUCT*>(l)))
#define ON_WM_CAPTURECHANGED()          \
  NVR_AFX_ENTRY(w32::WM_CAPTURECHANGED, \
                t->OnCaptureChanged(CWnd::FromHandle(static_cast<w32::HWND>(l))))
#define ON_WM_SYSCOLORCHANGE() NVR_AFX_ENTRY(w32::WM_SYSCOLORCHANGE, t->OnSysColorChange())
#define ON_WM_CANCELMODE() NVR_AFX_ENTRY(w32::WM_CANCELMODE, t->OnCancelMode())
#define ON_WM_GETDLGCODE() NVR_AFX_ENTRY(w32::WM_GETDLGCODE, *r = t->OnGetDlgCode())
#define ON_WM_QUERYDRAGICON() \
  NVR_AFX_ENTRY(w32::WM_QUERYDRAGICON, *r = static_cast<w32::LRESULT>(t->OnQueryDragIcon()))
#define ON_WM_COPYDATA()                                                                          \
  NVR_AFX_ENTRY(w32::WM_COPYDATA, *r = t->OnCopyData(CWnd::FromHandle(static_cast<w32::HWND>(w)), \
                                                     reinterpret_cast<w32::COPYDATASTRUCT*>(l)))
#define ON_WM_MOUSEACTIVATE()                                                        \
  NVR_AFX_ENTRY(w32::WM_MOUSEACTIVATE,                                               \
                *r = t->OnMouseActivate(CWnd::FromHandle(static_cast<w32::HWND>(w)), \
                                        w32::LOWORD(l), w32::HIWORD(l)))
#define ON_WM_MOUSELEAVE() NVR_AFX_ENTRY(w32::WM_MOUSELEAVE, t->OnMouseLeave())

// ---- any message: LRESULT fn(WPARAM, LPARAM) ----
#define ON_MESSAGE(message, memberFxn) NVR_AFX_ENTRY(message, *r = (t->*(memberFxn))(w, l))

// ---- commands: void fn() ----
#define ON_COMMAND(id, memberFxn)                                              \
  {w32::WM_COMMAND, 0, static_cast<w32::UINT>(id), static_cast<w32::UINT>(id), \
   NVR_AFX_CALL((t->*(memberFxn))())},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                    \
  {w32::WM_COMMAND, 0, static_cast<w32::UINT>(id), static_cast<w32::UINT>(idLast), \
   NVR_AFX_CALL((t->*(memberFxn))(w32::LOWORD(w)))},
#define ON_CONTROL(code, id, memberFxn)                                       \
  {w32::WM_COMMAND, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id), \
   static_cast<w32::UINT>(id), NVR_AFX_CALL((t->*(memberFxn))())},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)                         \
  {w32::WM_COMMAND, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id), \
   static_cast<w32::UINT>(idLast), NVR_AFX_CALL((t->*(memberFxn))(w32::LOWORD(w)))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(w32::BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(w32::BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(w32::BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(w32::BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(w32::EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(w32::EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(w32::EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(w32::EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(w32::EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(w32::LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(w32::LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(w32::STN_CLICKED, id, memberFxn)

// ---- notifications: void fn(NMHDR*, LRESULT*) ----
#define ON_NOTIFY(code, id, memberFxn)                                       \
  {w32::WM_NOTIFY, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id), \
   static_cast<w32::UINT>(id),                                               \
   NVR_AFX_CALL((t->*(memberFxn))(reinterpret_cast<w32::NMHDR*>(l), r))},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                       \
  {w32::WM_NOTIFY, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id),               \
   static_cast<w32::UINT>(idLast),                                                         \
   NVR_AFX_CALL(                                                                           \
       (t->*(memberFxn))(static_cast<w32::UINT>(reinterpret_cast<w32::NMHDR*>(l)->idFrom), \
                         reinterpret_cast<w32::NMHDR*>(l), r))},
// BOOL fn(UINT id, NMHDR*, LRESULT*): FALSE lets the search go on.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                        \
  {w32::WM_NOTIFY, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id),                     \
   static_cast<w32::UINT>(id),                                                                   \
   [](CCmdTarget* target, w32::UINT, w32::WPARAM, w32::LPARAM l, w32::LRESULT* r) -> bool {      \
     auto* hdr = reinterpret_cast<w32::NMHDR*>(l);                                               \
     return (static_cast<ThisClass*>(target)->*(memberFxn))(static_cast<w32::UINT>(hdr->idFrom), \
                                                            hdr, r) != 0;                        \
   }},
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn)                                          \
  {w32::WM_NOTIFY, static_cast<w32::UINT>(code), static_cast<w32::UINT>(id),                     \
   static_cast<w32::UINT>(idLast),                                                               \
   [](CCmdTarget* target, w32::UINT, w32::WPARAM, w32::LPARAM l, w32::LRESULT* r) -> bool {      \
     auto* hdr = reinterpret_cast<w32::NMHDR*>(l);                                               \
     return (static_cast<ThisClass*>(target)->*(memberFxn))(static_cast<w32::UINT>(hdr->idFrom), \
                                                            hdr, r) != 0;                        \
   }},

// ---- reflected to the control itself ----
#define ON_CONTROL_REFLECT(code, memberFxn)                               \
  {WM_REFLECT_BASE + w32::WM_COMMAND, static_cast<w32::UINT>(code), 0, 0, \
   NVR_AFX_CALL((t->*(memberFxn))())},
#define ON_NOTIFY_REFLECT(code, memberFxn)                               \
  {WM_REFLECT_BASE + w32::WM_NOTIFY, static_cast<w32::UINT>(code), 0, 0, \
   NVR_AFX_CALL((t->*(memberFxn))(reinterpret_cast<w32::NMHDR*>(l), r))},
