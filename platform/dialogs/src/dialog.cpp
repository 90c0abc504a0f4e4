// Dialog creation, the dialog class procedure and modal runs.

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "internal.h"
#include "w32/gdi.h"
#include "w32/kernel.h"

namespace w32 {
namespace dialogs {
namespace detail {
namespace {

constexpr int kBaseX = 8;
constexpr int kBaseY = 16;

std::mutex g_lock;
// Built on first use: the application object may be constructed before
// this file's globals.
std::map<HWND, std::shared_ptr<DialogState>>& StatesMap() {
  static auto* m = new std::map<HWND, std::shared_ptr<DialogState>>;
  return *m;
}
MessageFilter g_filter = nullptr;
std::atomic<MainWindowSource> g_mainWindow{nullptr};

struct PendingCreation {
  std::shared_ptr<DialogState> state;
};
thread_local PendingCreation* t_pending = nullptr;
thread_local CreationHook t_hook = nullptr;
thread_local void* t_hookContext = nullptr;

LRESULT CALLBACK_DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &CALLBACK_DialogProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
  });
}

// Fonts of templates, realised once per face and size and shared.
HFONT TemplateFont(const std::string& face, int points) {
  static std::mutex lock;
  static std::map<std::pair<std::string, int>, HFONT> fonts;
  std::lock_guard<std::mutex> g(lock);
  auto key = std::make_pair(face, points);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  int height = -(points * 96 + 36) / 72;
  HFONT f =
      CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, face.c_str());
  fonts[key] = f;
  return f;
}

bool ReturnsProcValue(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM ||
         msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON ||
         msg == WM_INITDIALOG;
}

LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK_DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE && t_pending != nullptr) {
    {
      std::lock_guard<std::mutex> g(g_lock);
      StatesMap()[hwnd] = t_pending->state;
    }
    if (t_hook != nullptr) {
      CreationHook hook = t_hook;
      t_hook = nullptr;
      hook(hwnd, t_hookContext);
      // The hook may have replaced the window procedure; it sees this message too.
      auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
      if (proc != nullptr && proc != &CALLBACK_DialogProc)
        return CallWindowProc(proc, hwnd, msg, wParam, lParam);
    }
  }
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

void SaveFocus(HWND dlg, DialogState& s) {
  HWND focus = GetFocus();
  if (focus != 0 && IsChild(dlg, focus)) s.savedFocus = focus;
}

void RestoreFocus(HWND dlg, DialogState& s) {
  HWND target = s.savedFocus;
  if (target == 0 || !IsWindow(target) || !IsChild(dlg, target) || !IsWindowEnabled(target) ||
      !IsWindowVisible(target))
    target = GetNextDlgTabItem(dlg, 0, FALSE);
  if (target != 0) DialogSetFocus(dlg, target, false);
}

void SetDefaultButton(HWND dlg, DialogState& s, int id) {
  if (s.defId == id) return;
  HWND old = s.defId != 0 ? GetDlgItem(dlg, s.defId) : 0;
  if (old != 0 && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
    SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON | (GetWindowLongPtr(old, GWL_STYLE) & 0xFFF0),
                TRUE);
  s.defId = id;
  HWND now = id != 0 ? GetDlgItem(dlg, id) : 0;
  if (now != 0 && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON | (GetWindowLongPtr(now, GWL_STYLE) & 0xFFF0),
                TRUE);
}

LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<DialogState> state = StateOf(hwnd);
  if (!state) return DefWindowProc(hwnd, msg, wParam, lParam);
  DialogState& s = *state;
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = static_cast<HDC>(wParam);
      HBRUSH brush =
          static_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, static_cast<LPARAM>(hwnd)));
      if (brush == 0) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (cancel == 0 || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETFONT:
      s.font = static_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return static_cast<LRESULT>(s.font);
    case WM_ACTIVATE:
      // An activation told late (posted from another thread) that another
      // window has followed since restores nothing: it would take the
      // activation back.
      if (LOWORD(wParam) == WA_INACTIVE)
        SaveFocus(hwnd, s);
      else if (!HIWORD(wParam) && GetActiveWindow() == hwnd)
        RestoreFocus(hwnd, s);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hwnd, s);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(hwnd, s);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case DM_GETDEFID:
      return s.defId != 0 ? MAKELONG(static_cast<WORD>(s.defId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      SetDefaultButton(hwnd, s, static_cast<int>(wParam));
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lParam) != 0)
        target = static_cast<HWND>(wParam);
      else
        target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
      if (target != 0) DialogSetFocus(hwnd, target, LOWORD(lParam) == 0);
      return 0;
    }
    case WM_NCDESTROY: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      std::lock_guard<std::mutex> g(g_lock);
      StatesMap().erase(hwnd);
      return r;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

POINT Origin(HWND owner) {
  POINT pt;
  pt.x = 0;
  pt.y = 0;
  if (owner != 0) ClientToScreen(owner, &pt);
  return pt;
}

// Where a top-level dialog of w x h pixels goes: centred on its owner (the
// work area when it has none on screen) for DS_CENTER, else at the
// template's position in the owner's client area (the screen's with
// DS_ABSALIGN); kept inside the work area.
POINT PlaceTopLevel(const DialogTemplate& t, HWND owner, const RECT& px, int w, int h) {
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  POINT at;
  if (t.style & DS_CENTER) {
    RECT around = work;
    if (owner != 0 && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    at.x = around.left + (around.right - around.left - w) / 2;
    at.y = around.top + (around.bottom - around.top - h) / 2;
  } else {
    POINT o = (t.style & DS_ABSALIGN) ? POINT() : Origin(owner);
    at.x = o.x + px.left;
    at.y = o.y + px.top;
  }
  at.x = std::max<LONG>(work.left, std::min<LONG>(at.x, work.right - w));
  at.y = std::max<LONG>(work.top, std::min<LONG>(at.y, work.bottom - h));
  return at;
}

}  // namespace

std::shared_ptr<DialogState> StateOf(HWND dlg) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = StatesMap().find(dlg);
  return it == StatesMap().end() ? nullptr : it->second;
}

bool IsDialog(HWND hwnd) { return StateOf(hwnd) != nullptr; }

void DialogSetFocus(HWND dlg, HWND ctl, bool selectAll) {
  if (auto s = StateOf(dlg)) s->savedFocus = ctl;
  if (!IsWindowVisible(dlg)) return;  // applied when the dialog is activated
  LRESULT code = SendMessage(ctl, WM_GETDLGCODE, 0, 0);
  SetFocus(ctl);
  if (selectAll && (code & DLGC_HASSETSEL)) SendMessage(ctl, EM_SETSEL, 0, -1);
  // A focused push button shows as the default one while it has the focus.
  auto s = StateOf(dlg);
  if (!s) return;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    for (HWND h = GetWindow(dlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h == ctl) continue;
      if (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
        SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON | (GetWindowLongPtr(h, GWL_STYLE) & 0xFFF0),
                    TRUE);
    }
    if (code & DLGC_UNDEFPUSHBUTTON)
      SendMessage(ctl, BM_SETSTYLE, BS_DEFPUSHBUTTON | (GetWindowLongPtr(ctl, GWL_STYLE) & 0xFFF0),
                  TRUE);
  } else {
    HWND def = s->defId != 0 ? GetDlgItem(dlg, s->defId) : 0;
    for (HWND h = GetWindow(dlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
      LRESULT c = SendMessage(h, WM_GETDLGCODE, 0, 0);
      if (h != def && (c & DLGC_DEFPUSHBUTTON))
        SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON | (GetWindowLongPtr(h, GWL_STYLE) & 0xFFF0),
                    TRUE);
      if (h == def && (c & DLGC_UNDEFPUSHBUTTON))
        SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON | (GetWindowLongPtr(h, GWL_STYLE) & 0xFFF0),
                    TRUE);
    }
  }
}

MessageFilter CurrentFilter() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_filter;
}

}  // namespace detail

using namespace detail;

void SetMessageFilter(MessageFilter filter) {
  std::lock_guard<std::mutex> g(g_lock);
  g_filter = filter;
}

void SetMainWindowSource(MainWindowSource source) { g_mainWindow.store(source); }

HWND DefaultOwner() {
  HWND active = GetActiveWindow();
  if (active != 0 && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId())
    return active;
  if (MainWindowSource source = g_mainWindow.load()) {
    HWND main = source();
    if (main != 0 && IsWindow(main)) return GetLastActivePopup(GetAncestor(main, GA_ROOT));
  }
  return 0;
}

void SetCreationHook(CreationHook hook, void* context) {
  t_hook = hook;
  t_hookContext = context;
}

RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
  RECT rc;
  rc.left = x * kBaseX / 4;
  rc.top = y * kBaseY / 8;
  rc.right = (x + cx) * kBaseX / 4;
  rc.bottom = (y + cy) * kBaseY / 8;
  return rc;
}

}  // namespace dialogs

using namespace dialogs::detail;

LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWLP_DLGPROC));
  if (proc != nullptr) {
    INT_PTR r = proc(dlg, msg, wParam, lParam);
    if (r != 0) {
      if (ReturnsProcValue(msg)) return r;
      return IsWindow(dlg) ? GetWindowLongPtr(dlg, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dlg)) return 0;
  }
  return DefaultHandling(dlg, msg, wParam, lParam);
}

HWND CreateDialogIndirectParam(HINSTANCE inst, const DialogTemplate* t, HWND parent, DLGPROC proc,
                               LPARAM param) {
  if (t == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  InitCommonControls();
  RegisterDialogClass();
  dialogs::UseDialogMessageBoxes();
  auto state = std::make_shared<DialogState>();
  HFONT font = TemplateFont(t->fontFace.empty() ? "System" : t->fontFace,
                            t->pointSize > 0 ? t->pointSize : 10);
  state->font = font;

  // Client size from dialog units, window size from the frame.
  RECT px = dialogs::DialogUnitsToPixels(t->x, t->y, t->cx, t->cy);
  DWORD style = t->style & ~WS_VISIBLE;
  DWORD exStyle = t->exStyle | ((t->style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  if (style & WS_CHILD) exStyle |= WS_EX_CONTROLPARENT;
  RECT frame;
  SetRect(&frame, 0, 0, px.right - px.left, px.bottom - px.top);
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x, y;
  if (style & WS_CHILD) {
    x = px.left;
    y = px.top;
  } else {
    const POINT at = PlaceTopLevel(*t, parent != 0 ? GetAncestor(parent, GA_ROOT) : 0, px, w, h);
    x = at.x;
    y = at.y;
  }

  PendingCreation pending{state};
  PendingCreation* outer = t_pending;
  t_pending = &pending;
  HWND dlg = CreateWindowEx(exStyle, WC_DIALOG, t->caption.c_str(), style, x, y, w, h, parent, 0,
                            inst, nullptr);
  t_pending = outer;
  if (dlg == 0) return 0;
  struct Cleanup {  // a failure or a terminated thread leaves no half-made dialog
    HWND dlg;
    bool armed = true;
    ~Cleanup() {
      if (armed && IsWindow(dlg)) DestroyWindow(dlg);
    }
  } cleanup{dlg};
  SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SendMessage(dlg, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  if (!IsWindow(dlg)) return 0;

  for (const DialogItemTemplate& item : t->items) {
    RECT r = dialogs::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    HWND ctl = CreateWindowEx(item.exStyle | WS_EX_NOPARENTNOTIFY, item.className.c_str(),
                              item.text.c_str(), (item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, dlg,
                              static_cast<HMENU>(static_cast<UINT>(item.id)), inst, nullptr);
    if (ctl == 0) {
      if (t->style & DS_NOFAILCREATE) continue;
      return 0;
    }
    SendMessage(ctl, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    // Initial list items: a combo box takes them as CB_ADDSTRING, a list box as LB_ADDSTRING.
    UINT add = strcasecmp(item.className.c_str(), WC_COMBOBOX) == 0 ? CB_ADDSTRING : LB_ADDSTRING;
    for (const std::string& s : item.listItems)
      SendMessage(ctl, add, 0, reinterpret_cast<LPARAM>(s.c_str()));
    if (state->defId == 0 && (SendMessage(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      state->defId = item.id;
  }

  HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
  LRESULT init = SendMessage(dlg, WM_INITDIALOG, static_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return 0;
  if (init != 0 && !state->ended) {
    // The first tab stop, unless the dialog procedure moved the focus itself.
    HWND focus = GetFocus();
    if (first != 0 && !(focus != 0 && IsChild(dlg, focus))) state->savedFocus = first;
  } else {
    HWND focus = GetFocus();
    if (focus != 0 && IsChild(dlg, focus)) state->savedFocus = focus;
  }
  if ((t->style & WS_VISIBLE) && !state->ended) {
    ShowWindow(dlg, SW_SHOW);
    RestoreFocus(dlg, *state);
  }
  cleanup.armed = false;
  return dlg;
}

HWND CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM param) {
  const DialogTemplate* t = FindDialogTemplate(templateName);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  return CreateDialogIndirectParam(inst, t, parent, proc, param);
}

INT_PTR dialogs::RunModalDialog(HWND dlg, HWND owner) {
  std::shared_ptr<DialogState> state = StateOf(dlg);
  if (!state) return -1;
  state->modal = true;
  struct Destroy {  // also when a terminated thread unwinds through the loop
    HWND dlg;
    ~Destroy() {
      if (IsWindow(dlg)) DestroyWindow(dlg);
    }
  } destroy{dlg};
  if (!state->ended) {
    ShowWindow(dlg, SW_SHOW);
    if (GetActiveWindow() == dlg) RestoreFocus(dlg, *state);
    user::RunModalLoop(dlg, owner, [dlg](MSG& msg) {
      if (dialogs::MessageFilter f = dialogs::detail::CurrentFilter(); f != nullptr && f(&msg))
        return true;
      return IsDialogMessage(dlg, &msg) != FALSE;
    });
  }
  return state->ended ? state->result : -1;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const DialogTemplate* t, HWND owner, DLGPROC proc,
                               LPARAM param) {
  if (t == nullptr) return -1;
  // The owner's top-level window, of whatever thread: it stays disabled
  // until the dialog ends.
  HWND top = owner != 0 ? GetAncestor(owner, GA_ROOT) : 0;
  DialogTemplate copy = *t;
  copy.style &= ~WS_VISIBLE;
  HWND dlg = CreateDialogIndirectParam(inst, &copy, top, proc, param);
  if (dlg == 0) return -1;
  return dialogs::RunModalDialog(dlg, top);
}

INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM param) {
  return DialogBoxIndirectParam(inst, FindDialogTemplate(templateName), owner, proc, param);
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
  std::shared_ptr<DialogState> state = StateOf(dlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (state->ended) return TRUE;  // the first result stands
  state->ended = true;
  state->result = result;
  // A modal dialog's owner is enabled before the dialog is hidden: the
  // owner is then the window activated next, in one step (activating
  // another window first would race with it on a window manager).
  if (state->modal || user::InModalLoop(dlg)) user::EndModalLoop(dlg, result);
  ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

BOOL MapDialogRect(HWND, RECT* rc) {
  if (rc == nullptr) return FALSE;
  *rc = dialogs::DialogUnitsToPixels(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top);
  return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(dialogs::detail::kBaseX, dialogs::detail::kBaseY); }

}  // namespace w32
