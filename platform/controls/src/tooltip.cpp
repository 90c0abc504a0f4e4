// Tooltips.

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "afx/cstring.h"
#include "internal.h"
#include "w32/kernel.h"

namespace w32::controls {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// While a tip shows, where the pointer is is looked at this often: a pointer
// that leaves the tool's window for none of ours sends the window no word.
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheckMs = 100;
constexpr int kPadX = 4;
constexpr int kPadY = 2;

// Windows whose procedure a tooltip replaced to see their mouse messages
// (TTF_SUBCLASS): the original procedure and the tooltips that listen.
struct Subclass {
  WNDPROC original = nullptr;
  std::vector<HWND> tips;
};
std::mutex g_subLock;
// Built on first use: the application object may be constructed before
// this file's globals.
std::map<HWND, Subclass>& SubclassedMap() {
  static auto* m = new std::map<HWND, Subclass>;
  return *m;
}

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class Tooltip : public Control {
 public:
  Tooltip(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_NCHITTEST:
        return HTTRANSPARENT;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_TIMER:
        if (wParam == kShowTimer) {
          KillTimer(hwnd_, kShowTimer);
          // Still on the tool and still allowed after the delay; else the
          // next move over a tool looks again.
          if (PointerOnCurrentTool() && active_ && Allowed()) {
            Show();
          } else {
            Left();
          }
        } else if (wParam == kPopTimer) {
          // Gone by itself: it shows again once the pointer has left the
          // tool and come back, which the look at the pointer goes on
          // watching for (a tool need not say that the pointer left it).
          Pop();
          if (current_ >= 0) SetTimer(hwnd_, kLeaveTimer, kLeaveCheckMs, nullptr);
        } else if (wParam == kLeaveTimer) {
          if (!PointerOnCurrentTool()) Left();
        }
        return 0;
      case WM_DESTROY:
        for (const Tool& t : tools_) Unhook(t);
        return 0;
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) Pop();
        return 0;
      case TTM_SETDELAYTIME: {
        int v = static_cast<SHORT>(LOWORD(lParam));
        switch (wParam) {
          case TTDT_AUTOMATIC:
            initial_ = v < 0 ? 500 : v;
            autopop_ = v < 0 ? 5000 : v * 10;
            break;
          case TTDT_INITIAL:
            initial_ = v < 0 ? 500 : v;
            break;
          case TTDT_AUTOPOP:
            autopop_ = v < 0 ? 5000 : v;
            break;
          default:
            break;
        }
        return 0;
      }
      case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? autopop_ : initial_;
      case TTM_ADDTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (ti == nullptr) return FALSE;
        Tool t;
        Fill(&t, *ti, true);
        RemoveTool(t.hwnd, t.id);
        tools_.push_back(t);
        Hook(t);
        return TRUE;
      }
      case TTM_DELTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (ti != nullptr) RemoveTool(ti->hwnd, ti->uId);
        return 0;
      }
      case TTM_NEWTOOLRECTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (ti == nullptr) return 0;
        if (Tool* t = FindTool(ti->hwnd, ti->uId)) t->rect = ti->rect;
        return 0;
      }
      case TTM_UPDATETIPTEXTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (ti == nullptr) return 0;
        if (Tool* t = FindTool(ti->hwnd, ti->uId)) {
          SetText(t, *ti);
          if (current_ == Index(t) && IsWindowVisible(hwnd_))
            Show();  // a shown tip follows at once
        }
        return 0;
      }
      case TTM_SETTOOLINFOA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (ti == nullptr) return 0;
        if (Tool* t = FindTool(ti->hwnd, ti->uId)) Fill(t, *ti, false);
        return 0;
      }
      case TTM_GETTOOLINFOA:
      case TTM_GETTEXTA: {
        auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
        if (ti == nullptr) return FALSE;
        Tool* t = FindTool(ti->hwnd, ti->uId);
        if (t == nullptr) return FALSE;
        if (msg == TTM_GETTOOLINFOA) {
          ti->uFlags = t->flags;
          ti->rect = t->rect;
          ti->lParam = t->lParam;
        }
        if (ti->lpszText != nullptr && ti->lpszText != LPSTR_TEXTCALLBACK) {
          // The caller's buffer holds 80 characters, as on the platform.
          lstrcpynA(ti->lpszText, t->callback ? "" : t->text.c_str(), 80);
        }
        return TRUE;
      }
      case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tools_.size());
      case TTM_SETMAXTIPWIDTH: {
        int old = maxWidth_;
        maxWidth_ = static_cast<int>(lParam);
        return old;
      }
      case TTM_POP:
        Pop();
        return 0;
      case TTM_RELAYEVENT: {
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m != nullptr) Relay(*m);
        return 0;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

  // A mouse message of a tool window, from the relay or the subclass.
  void Relay(const MSG& m) {
    switch (m.message) {
      case WM_MOUSEMOVE: {
        POINT screen;
        screen.x = GET_X_LPARAM(m.lParam);
        screen.y = GET_Y_LPARAM(m.lParam);
        ClientToScreen(m.hwnd, &screen);
        if (screen.x == lastPoint_.x && screen.y == lastPoint_.y && hasLast_) return;
        lastPoint_ = screen;
        hasLast_ = true;
        int hit = HitTool(m.hwnd, screen);
        // A tip that may not show now (another program is active): as off
        // every tool, so that the next move looks again.
        if (hit >= 0 && !(active_ && Allowed())) {
          Left();
          return;
        }
        if (hit == current_) return;
        bool wasShown = IsWindowVisible(hwnd_) != FALSE;
        Pop();
        current_ = hit;
        if (hit >= 0) {
          // Moving straight from one shown tip to the next shows it at once.
          SetTimer(hwnd_, kShowTimer, wasShown ? 1 : static_cast<UINT>(initial_), nullptr);
        }
        return;
      }
      case WM_MOUSELEAVE:
        // The pointer left a window. A quick move reaches the next tool
        // before the window it left is told: that late word of an earlier
        // tool leaves the next one's tip alone.
        if (current_ >= 0 && current_ < static_cast<int>(tools_.size()) &&
            ToolWindow(tools_[static_cast<size_t>(current_)]) != m.hwnd)
          return;
        // The pointer must come back before the tip shows again, and its
        // first move back counts even at the very point where it left.
        Left();
        return;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        Pop();
        return;
      default:
        return;
    }
  }

  void ToolWindowDestroyed(HWND tool) {
    for (size_t i = 0; i < tools_.size();) {
      if (tools_[i].window == tool || tools_[i].hwnd == tool) {
        if (current_ == static_cast<int>(i)) Pop();
        tools_.erase(tools_.begin() + static_cast<long>(i));
        current_ = -1;
      } else {
        ++i;
      }
    }
  }

 private:
  struct Tool {
    UINT flags = 0;
    HWND hwnd = 0;
    UINT_PTR id = 0;
    HWND window = 0;  // the tool window for TTF_IDISHWND
    RECT rect;
    std::string text;
    bool callback = false;
    LPARAM lParam = 0;
  };

  // The window whose mouse messages belong to a tool.
  static HWND ToolWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? t.window : t.hwnd; }

  // Whether the pointer is still over the current tool (or over the tip).
  bool PointerOnCurrentTool() const {
    if (current_ < 0 || current_ >= static_cast<int>(tools_.size())) return false;
    const Tool& t = tools_[static_cast<size_t>(current_)];
    POINT pt;
    GetCursorPos(&pt);
    const HWND under = WindowFromPoint(pt);
    if (under == hwnd_) return true;
    const HWND window = ToolWindow(t);
    if (under == 0 || (under != window && !IsChild(window, under))) return false;
    if (t.flags & TTF_IDISHWND) return true;
    POINT c = pt;
    ScreenToClient(t.hwnd, &c);
    return PtInRect(&t.rect, c) != FALSE;
  }

  // The pointer left the tool: the tip goes, and shows again only once the
  // pointer comes back.
  void Left() {
    Pop();
    current_ = -1;
    hasLast_ = false;
  }

  // Without TTS_ALWAYSTIP a tip shows only while its owner is the active
  // window, a window within it, or a popup the active window owns (at any
  // depth): a tool palette beside its active main window shows its tips.
  bool Allowed() const {
    if (Style() & TTS_ALWAYSTIP) return true;
    const HWND active = GetActiveWindow();
    if (active == 0) return false;
    const HWND activeRoot = GetAncestor(active, GA_ROOT);
    // Parents, then owners: GetParent answers a popup's owner.
    int depth = 0;
    for (HWND h = GetParent(hwnd_); h != 0 && depth < 64; h = GetParent(h), ++depth)
      if (h == active || h == activeRoot) return true;
    return false;
  }

  void SetText(Tool* t, const TOOLINFOA& ti) {
    t->callback = ti.lpszText == LPSTR_TEXTCALLBACK;
    t->text.clear();
    if (t->callback || ti.lpszText == nullptr) return;
    if (IS_INTRESOURCE(ti.lpszText)) {
      FindStringResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(ti.lpszText)), &t->text);
    } else {
      t->text = ti.lpszText;
    }
  }

  void Fill(Tool* t, const TOOLINFOA& ti, bool fresh) {
    t->flags = ti.uFlags;
    t->hwnd = ti.hwnd;
    t->id = ti.uId;
    t->window = (ti.uFlags & TTF_IDISHWND) ? static_cast<HWND>(ti.uId) : ti.hwnd;
    t->rect = ti.rect;
    t->lParam = ti.lParam;
    if (fresh || ti.lpszText != nullptr) SetText(t, ti);
  }

  Tool* FindTool(HWND hwnd, UINT_PTR id) {
    for (Tool& t : tools_)
      if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
  }
  int Index(const Tool* t) const { return static_cast<int>(t - tools_.data()); }

  void RemoveTool(HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < tools_.size(); ++i) {
      if (tools_[i].hwnd == hwnd && tools_[i].id == id) {
        if (current_ == static_cast<int>(i)) Pop();
        Unhook(tools_[i]);
        tools_.erase(tools_.begin() + static_cast<long>(i));
        current_ = -1;
        return;
      }
    }
  }

  // The tool of the window the message came from: the window itself
  // (TTF_IDISHWND) or one of its rectangles.
  int HitTool(HWND from, POINT screen) const {
    for (size_t i = 0; i < tools_.size(); ++i) {
      const Tool& t = tools_[i];
      if (!IsWindow(t.window) || !IsWindowVisible(t.window)) continue;
      if (t.flags & TTF_IDISHWND) {
        RECT wr;
        GetWindowRect(t.window, &wr);
        if (from == t.window && PtInRect(&wr, screen)) return static_cast<int>(i);
      } else {
        POINT c = screen;
        ScreenToClient(t.hwnd, &c);
        if (from == t.hwnd && PtInRect(&t.rect, c)) return static_cast<int>(i);
      }
    }
    return -1;
  }

  std::string CurrentText() {
    if (current_ < 0 || current_ >= static_cast<int>(tools_.size())) return {};
    Tool t = tools_[static_cast<size_t>(current_)];
    if (!t.callback) return t.text;
    NMTTDISPINFOA info;
    info.hdr.hwndFrom = hwnd_;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    info.szText[sizeof(info.szText) - 1] = '\0';
    if (info.lpszText == nullptr) return info.szText;
    if (IS_INTRESOURCE(info.lpszText)) {
      std::string s;
      FindStringResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(info.lpszText)), &s);
      return s;
    }
    return info.lpszText;
  }

  void Show() {
    text_ = CurrentText();
    if (text_.empty() || current_ < 0) return;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    RECT calc = Rect(0, 0, maxWidth_ > 0 ? maxWidth_ : 4000, 0);
    UINT fmt = (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT |
               ((Style() & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &calc, fmt);
    SelectObject(dc, old);
    DeleteDC(dc);
    int w = calc.right - calc.left + 2 * kPadX + 2;
    int h = calc.bottom - calc.top + 2 * kPadY + 2;
    POINT pt;
    GetCursorPos(&pt);
    int x = pt.x, y = pt.y + 20;
    const Tool& t = tools_[static_cast<size_t>(current_)];
    if (t.flags & TTF_CENTERTIP) {
      RECT wr;
      if (t.flags & TTF_IDISHWND) {
        GetWindowRect(t.window, &wr);
      } else {
        wr = t.rect;
        MapWindowPoints(t.hwnd, 0, reinterpret_cast<POINT*>(&wr), 2);
      }
      x = (wr.left + wr.right - w) / 2;
      y = wr.bottom + 2;
    }
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    x = Clamp(x, 0, std::max(0, sw - w));
    if (y + h > sh) y = std::max(0, pt.y - h - 4);
    // The tip holds its text before it shows: a display shows the window at
    // once, before its next WM_PAINT, and must not show the text of the tip
    // it last held.
    SetWindowPos(hwnd_, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    if (HDC dc = GetDC(hwnd_)) {
      Paint(dc);
      ReleaseDC(hwnd_, dc);
    }
    ValidateRect(hwnd_, nullptr);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    NMHDR hdr;
    hdr.hwndFrom = hwnd_;
    hdr.idFrom = t.id;
    hdr.code = TTN_SHOW;
    HWND notify = t.hwnd;
    SetTimer(hwnd_, kPopTimer, static_cast<UINT>(autopop_), nullptr);
    SetTimer(hwnd_, kLeaveTimer, kLeaveCheckMs, nullptr);
    SendMessage(notify, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
  }

  void Pop() {
    KillTimer(hwnd_, kShowTimer);
    KillTimer(hwnd_, kPopTimer);
    KillTimer(hwnd_, kLeaveTimer);
    if (IsWindowVisible(hwnd_)) {
      ShowWindow(hwnd_, SW_HIDE);
      if (current_ >= 0 && current_ < static_cast<int>(tools_.size())) {
        NMHDR hdr;
        hdr.hwndFrom = hwnd_;
        hdr.idFrom = tools_[static_cast<size_t>(current_)].id;
        hdr.code = TTN_POP;
        SendMessage(tools_[static_cast<size_t>(current_)].hwnd, WM_NOTIFY, hdr.idFrom,
                    reinterpret_cast<LPARAM>(&hdr));
      }
    }
  }

  void Hook(const Tool& t) {
    if (!(t.flags & TTF_SUBCLASS) || !IsWindow(t.window)) return;
    std::lock_guard<std::mutex> g(g_subLock);
    Subclass& s = SubclassedMap()[t.window];
    if (s.original == nullptr) {
      s.original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(t.window, GWLP_WNDPROC));
      SetWindowLongPtr(t.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
    }
    if (std::find(s.tips.begin(), s.tips.end(), hwnd_) == s.tips.end()) s.tips.push_back(hwnd_);
  }

  void Unhook(const Tool& t) {
    if (!(t.flags & TTF_SUBCLASS)) return;
    for (const Tool& other : tools_)
      if (&other != &t && other.window == t.window && (other.flags & TTF_SUBCLASS)) return;
    std::lock_guard<std::mutex> g(g_subLock);
    auto it = SubclassedMap().find(t.window);
    if (it == SubclassedMap().end()) return;
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), hwnd_), tips.end());
    // The procedure stays in place: someone may have subclassed the window
    // after us. With no listener left it only forwards.
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillSys(dc, rc, COLOR_INFOBK);
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ old = SelectObject(dc, Font());
    RECT t = rc;
    InflateRect(&t, -(kPadX + 1), -(kPadY + 1));
    UINT fmt = (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE) |
               ((Style() & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &t, fmt);
    SelectObject(dc, old);
  }

  std::vector<Tool> tools_;
  int current_ = -1;
  bool active_ = true;
  int initial_ = 500;
  int autopop_ = 5000;
  int maxWidth_ = -1;
  std::string text_;
  POINT lastPoint_;
  bool hasLast_ = false;
};

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> g(g_subLock);
    auto it = SubclassedMap().find(hwnd);
    if (it == SubclassedMap().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    original = it->second.original;
    tips = it->second.tips;
    if (msg == WM_NCDESTROY) SubclassedMap().erase(it);
  }
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE) {
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    for (HWND tip : tips) {
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
  }
  if (msg == WM_NCDESTROY) {
    for (HWND tip : tips) {
      auto* state = reinterpret_cast<Control*>(GetWindowLongPtr(tip, kStateSlot));
      if (state != nullptr && GetWindowThreadProcessId(tip, nullptr) == GetCurrentThreadId())
        static_cast<Tooltip*>(state)->ToolWindowDestroyed(hwnd);
    }
  }
  return CallWindowProc(original, hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterTooltip() {
  RegisterControlClass(TOOLTIPS_CLASS, &ControlProc<Tooltip>, CS_SAVEBITS, 0);
}

}  // namespace w32::controls
