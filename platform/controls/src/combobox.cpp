// Combo box and its list (a popup for the drop-down styles, a child for
// CBS_SIMPLE).

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

constexpr int kButtonWidth = 16;
constexpr int kBarWidth = 16;
// The edit class's own procedure, which every combo edit passes its messages on to.
std::atomic<WNDPROC> g_editProc{nullptr};

int CompareNoCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

class ComboList;

class ComboBox : public Control {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCT* cs) : Control(hwnd), droppedHeight_(cs ? cs->cy : 100) {}

  DWORD Kind() const { return Style() & 3; }
  bool Simple() const { return Kind() == CBS_SIMPLE; }
  bool HasEdit() const { return Kind() == CBS_SIMPLE || Kind() == CBS_DROPDOWN; }
  bool Dropped() const { return popup_ != 0; }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  const std::string& ItemText(int i) const { return items_[static_cast<size_t>(i)].text; }
  int Selection() const { return sel_; }

  int ItemHeight() const {
    if (itemHeight_ > 0) return itemHeight_;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = std::max(1, FontHeight(dc) + 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    return h;
  }
  int FieldHeight() const { return ItemHeight() + 6; }

  // The list's state, shared with the list window.
  int hot_ = -1;
  int top_ = 0;

  // Ends a drop-down: `ok` takes the highlighted item.
  void CloseUp(bool ok) {
    if (!Dropped()) return;
    HWND popup = popup_;
    popup_ = 0;
    // The dropped list was the visible one: with it gone the box has none,
    // and the wheel steps the box's choice again.
    if (list_ == popup) list_ = 0;
    NotifyParent(hwnd_, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
    NotifyParent(hwnd_, CBN_CLOSEUP);
    InvalidateRect(hwnd_, nullptr, TRUE);
    if (ok && hot_ >= 0 && hot_ != sel_) UserSelect(hot_);
  }

  // The operator chose item i (keys, the list): the field follows, then CBN_SELCHANGE.
  void UserSelect(int i) {
    if (!Valid(i)) return;
    sel_ = i;
    if (HasEdit()) SetEditText(ItemText(i), true);
    InvalidateRect(hwnd_, nullptr, TRUE);
    if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
    NotifyParent(hwnd_, CBN_SELCHANGE);
  }

  void ListDoubleClicked() { NotifyParent(hwnd_, CBN_DBLCLK); }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Keys common to the box and its edit; true when used.
  bool OnKey(int vk) {
    if (Dropped()) {
      switch (vk) {
        case VK_RETURN:
        case VK_F4:
          CloseUp(true);
          return true;
        case VK_ESCAPE:
          CloseUp(false);
          return true;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: {
          if (Count() == 0) return true;
          if (KeyDown(VK_MENU) && (vk == VK_UP || vk == VK_DOWN)) {
            CloseUp(true);
            return true;
          }
          hot_ = Clamp(Step(hot_ < 0 ? sel_ : hot_, vk), 0, Count() - 1);
          EnsureListVisible(hot_);
          InvalidateRect(popup_, nullptr, TRUE);
          return true;
        }
        default:
          return false;
      }
    }
    if (vk == VK_F4 || (KeyDown(VK_MENU) && (vk == VK_DOWN || vk == VK_UP))) {
      if (!Simple()) DropDown();
      return true;
    }
    switch (vk) {
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_HOME:
      case VK_END: {
        if (HasEdit() && (vk == VK_HOME || vk == VK_END)) return false;  // the edit's caret keys
        if (Count() == 0) return true;
        int next = Clamp(sel_ < 0 ? 0 : Step(sel_, vk), 0, Count() - 1);
        if (next != sel_) UserSelect(next);
        return true;
      }
      default:
        return false;
    }
  }

  HWND edit_ = 0;

 private:
  struct Item {
    std::string text;
    LPARAM data = 0;
  };

  int Rows() const {
    int rows = (droppedHeight_ - FieldHeight() - 2) / ItemHeight();
    return std::max(1, rows);
  }
  int Step(int from, int vk) const {
    switch (vk) {
      case VK_UP:
        return from - 1;
      case VK_DOWN:
        return from + 1;
      case VK_PRIOR:
        return from - (Rows() - 1);
      case VK_NEXT:
        return from + (Rows() - 1);
      case VK_HOME:
        return 0;
      default:
        return Count() - 1;
    }
  }

  void SetTop(int top) {
    top_ = Clamp(top, 0, std::max(0, Count() - Rows()));
    if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
  }
  void EnsureListVisible(int i) {
    if (i < 0) return;
    if (i < top_)
      SetTop(i);
    else if (i >= top_ + Rows())
      SetTop(i - Rows() + 1);
  }

  void SetEditText(const std::string& s, bool selectAll) {
    if (edit_ == 0) return;
    settingEdit_ = true;
    SetWindowText(edit_, s.c_str());
    settingEdit_ = false;
    if (selectAll) SendMessage(edit_, EM_SETSEL, 0, -1);
  }

  void Layout() {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int field = FieldHeight();
    if (edit_ != 0) {
      int right = Simple() ? rc.right : rc.right - kButtonWidth - 2;
      SetWindowPos(edit_, 0, 3, 3, std::max(0, right - 4), field - 6,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (Simple() && list_ != 0)
      SetWindowPos(list_, 0, 0, field, rc.right, std::max(0, static_cast<int>(rc.bottom) - field),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Keeps the box's own height at the field's; a taller size names the dropped height.
  void FitHeight() {
    if (Simple() || fitting_) return;
    RECT wr;
    GetWindowRect(hwnd_, &wr);
    int h = wr.bottom - wr.top;
    if (h == FieldHeight()) return;
    if (h > FieldHeight()) droppedHeight_ = h;
    fitting_ = true;
    SetWindowPos(hwnd_, 0, 0, 0, wr.right - wr.left, FieldHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    fitting_ = false;
  }

  void DropDown();

  RECT ButtonRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return Rect(rc.right - kButtonWidth - 2, 2, rc.right - 2, FieldHeight() - 2);
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    RECT field = Rect(0, 0, rc.right, FieldHeight());
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    if (Simple()) {
      FillSys(dc, field, COLOR_WINDOW);
      DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
      return;
    }
    RECT inner = Rect(2, 2, field.right - 2, field.bottom - 2);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    FillRect(dc, &inner, ParentBrush(hwnd_, dc, WM_CTLCOLOREDIT, COLOR_WINDOW));
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
    RECT b = ButtonRect();
    FillSys(dc, b, COLOR_BTNFACE);
    DrawEdge(dc, &b, Dropped() ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // The arrow: a small triangle pointing down.
    int cx = (b.left + b.right) / 2 + (Dropped() ? 1 : 0), cy = (b.top + b.bottom) / 2 - 1;
    HBRUSH arrow = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < 4; ++i) {
      RECT line = Rect(cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1);
      FillRect(dc, &line, arrow);
    }
    if (HasEdit()) return;
    RECT text = Rect(3, 3, b.left - 1, field.bottom - 3);
    bool focused = GetFocus() == hwnd_ && !Dropped();
    if (focused) FillSys(dc, text, COLOR_HIGHLIGHT);
    if (Valid(sel_)) {
      HGDIOBJ old = SelectObject(dc, Font());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(!enabled  ? COLOR_GRAYTEXT
                                   : focused ? COLOR_HIGHLIGHTTEXT
                                             : COLOR_WINDOWTEXT));
      RECT tr = text;
      tr.left += 2;
      const std::string& s = ItemText(sel_);
      DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
    }
    if (focused) DrawFocusRect(dc, &text);
  }

  int Find(int after, const std::string& s, bool exact) const {
    int n = Count();
    if (n == 0) return CB_ERR;
    int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      const std::string& t = ItemText(i);
      if (exact ? CompareNoCase(t, s) == 0
                : (t.size() >= s.size() && CompareNoCase(t.substr(0, s.size()), s) == 0))
        return i;
    }
    return CB_ERR;
  }

  std::vector<Item> items_;
  int sel_ = -1;
  int itemHeight_ = 0;
  int droppedHeight_;
  int droppedWidth_ = 0;
  bool fitting_ = false;
  bool settingEdit_ = false;
  HWND popup_ = 0;
  HWND list_ = 0;  // the visible list: the popup or the simple box's child
  friend class ComboList;
};

ComboBox* ComboOf(HWND combo) {
  return dynamic_cast<ComboBox*>(reinterpret_cast<Control*>(GetWindowLongPtr(combo, kStateSlot)));
}

// The list of a combo box; it draws and hit-tests the combo's items.
class ComboList : public Control {
 public:
  ComboList(HWND hwnd, const CREATESTRUCT* cs)
      : Control(hwnd), combo_(static_cast<HWND>(reinterpret_cast<UINT_PTR>(cs->lpCreateParams))) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    ComboBox* cb = ComboOf(combo_);
    if (cb == nullptr) return DefWindowProc(hwnd_, msg, wParam, lParam);
    bool popup = (Style() & WS_CHILD) == 0;
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc, *cb, popup);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_MOUSEMOVE: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (dragOffset_ >= 0) {
          DragThumb(*cb, pt);
          return 0;
        }
        int i = ItemAt(*cb, pt);
        if (popup && i >= 0 && i != cb->hot_) {
          cb->hot_ = i;
          InvalidateRect(hwnd_, nullptr, TRUE);
        }
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc;
        GetClientRect(hwnd_, &rc);
        if (!PtInRect(&rc, pt)) {
          if (popup) cb->CloseUp(false);
          return 0;
        }
        if (HasBar(*cb) && pt.x >= rc.right - kBarWidth) {
          BarClick(*cb, pt);
          return 0;
        }
        int i = ItemAt(*cb, pt);
        if (!popup) {
          if (GetFocus() != cb->edit_ && cb->edit_ != 0) SetFocus(cb->edit_);
          if (i >= 0) {
            if (i != cb->Selection()) cb->UserSelect(i);
            if (msg == WM_LBUTTONDBLCLK) cb->ListDoubleClicked();
          }
        }
        return 0;
      }
      case WM_LBUTTONUP: {
        if (dragOffset_ >= 0) {
          dragOffset_ = -1;
          if (!popup) ReleaseCapture();
          return 0;
        }
        int i = ItemAt(*cb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (popup && i >= 0) {
          cb->hot_ = i;
          cb->CloseUp(true);
        }
        return 0;
      }
      case WM_MOUSEWHEEL: {
        int rows = Rows(*cb);
        cb->top_ = Clamp(cb->top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, 0,
                         std::max(0, cb->Count() - rows));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  int Rows(const ComboBox& cb) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / cb.ItemHeight());
  }
  bool HasBar(const ComboBox& cb) const { return cb.Count() > Rows(cb); }
  int ItemAt(const ComboBox& cb, POINT pt) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (HasBar(cb)) rc.right -= kBarWidth;
    if (!PtInRect(&rc, pt)) return -1;
    int i = cb.top_ + pt.y / cb.ItemHeight();
    return cb.Valid(i) ? i : -1;
  }
  ScrollParts Bar(const ComboBox& cb) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    RECT bar = Rect(rc.right - kBarWidth, 0, rc.right, rc.bottom);
    return ComputeScrollParts(bar, true, 0, cb.Count() - 1, static_cast<UINT>(Rows(cb)), cb.top_);
  }
  void BarClick(ComboBox& cb, POINT pt) {
    ScrollParts parts = Bar(cb);
    int rows = Rows(cb), top = cb.top_;
    switch (HitScrollParts(parts, pt)) {
      case ScrollHit::LineUp:
        --top;
        break;
      case ScrollHit::LineDown:
        ++top;
        break;
      case ScrollHit::PageUp:
        top -= rows;
        break;
      case ScrollHit::PageDown:
        top += rows;
        break;
      case ScrollHit::Thumb:
        dragOffset_ = pt.y - parts.thumb.top;
        if ((Style() & WS_CHILD) != 0) SetCapture(hwnd_);
        return;
      default:
        return;
    }
    cb.top_ = Clamp(top, 0, std::max(0, cb.Count() - rows));
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void DragThumb(ComboBox& cb, POINT pt) {
    ScrollParts parts = Bar(cb);
    int rows = Rows(cb);
    int pos = ScrollPosFromOffset(parts, true, 0, cb.Count() - 1, static_cast<UINT>(rows),
                                  pt.y - dragOffset_ - parts.track.top);
    cb.top_ = Clamp(pos, 0, std::max(0, cb.Count() - rows));
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  void Paint(HDC dc, const ComboBox& cb, bool popup) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillSys(dc, rc, COLOR_WINDOW);
    bool bar = HasBar(cb);
    RECT area = rc;
    if (bar) area.right -= kBarWidth;
    HGDIOBJ old = SelectObject(dc, cb.Font());
    SetBkMode(dc, TRANSPARENT);
    int h = cb.ItemHeight();
    int mark = popup ? cb.hot_ : cb.Selection();
    for (int i = cb.top_; i < cb.Count(); ++i) {
      RECT ir = Rect(0, (i - cb.top_) * h, area.right, (i - cb.top_ + 1) * h);
      if (ir.top >= rc.bottom) break;
      if (i == mark) FillSys(dc, ir, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(i == mark ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      RECT tr = ir;
      tr.left += 2;
      const std::string& s = cb.ItemText(i);
      DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    if (bar) {
      RECT br = Rect(area.right, 0, rc.right, rc.bottom);
      PaintScrollBar(dc, br, true, Bar(cb), true, ScrollHit::None);
    }
  }

  HWND combo_;
  int dragOffset_ = -1;
};

// The edit of a drop-down box passes the list keys to its box.
LRESULT ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = g_editProc.load();
  ComboBox* cb = ComboOf(GetParent(hwnd));
  if (cb != nullptr) {
    if (msg == WM_GETDLGCODE) {
      LRESULT code = CallWindowProc(old, hwnd, msg, wParam, lParam);
      return cb->Dropped() ? code | DLGC_WANTALLKEYS : code;
    }
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && cb->OnKey(static_cast<int>(wParam)))
      return 0;
    if (msg == WM_CHAR && cb->Dropped() && (wParam == '\r' || wParam == 0x1B)) return 0;
  }
  return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

void ComboBox::DropDown() {
  if (Dropped() || Simple()) return;
  NotifyParent(hwnd_, CBN_DROPDOWN);
  if (!IsWindow(hwnd_) || Dropped()) return;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  int rows = std::min(std::max(Count(), 1), Rows());
  int width = std::max(static_cast<int>(wr.right - wr.left), droppedWidth_);
  hot_ = sel_;
  top_ = 0;
  EnsureListVisible(sel_);
  InitCommonControls();
  const RECT at = DropDownRect(wr, width, rows * ItemHeight() + 2);
  popup_ = CreateWindowEx(kDropDownExStyle, WC_COMBOLBOX, "", WS_POPUP | WS_BORDER, at.left, at.top,
                          at.right - at.left, at.bottom - at.top, GetAncestor(hwnd_, GA_ROOT), 0, 0,
                          reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(hwnd_)));
  if (popup_ == 0) return;
  list_ = popup_;
  SetWindowPos(popup_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetCapture(popup_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT ComboBox::Proc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (HandleFont(msg, wParam, lParam, &r)) {
    if (msg == WM_SETFONT) {
      if (edit_ != 0) SendMessage(edit_, WM_SETFONT, wParam, lParam);
      FitHeight();
      Layout();
    }
    return r;
  }
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      InitCommonControls();
      if (HasEdit()) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (Style() & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (Style() & CBS_LOWERCASE) es |= ES_LOWERCASE;
        edit_ = CreateWindowEx(0, WC_EDIT, cs->lpszName ? cs->lpszName : "", es, 0, 0, 10, 10,
                               hwnd_, static_cast<HMENU>(kComboEditId), 0, nullptr);
        if (edit_ == 0) return -1;
        g_editProc.store(reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit_, GWLP_WNDPROC)));
        SetWindowLongPtr(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
      }
      if (Simple()) {
        list_ = CreateWindowEx(0, WC_COMBOLBOX, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10,
                               hwnd_, 0, 0, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(hwnd_)));
      }
      FitHeight();
      Layout();
      return 0;
    }
    case WM_SIZE:
      FitHeight();
      Layout();
      return 0;
    case WM_DESTROY:
      if (popup_ != 0) {
        HWND p = popup_;
        popup_ = 0;
        if (list_ == p) list_ = 0;
        if (GetCapture() == p) ReleaseCapture();
        DestroyWindow(p);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (edit_ != 0) EnableWindow(edit_, wParam != 0);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (Dropped() ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      if (edit_ != 0) {
        SetFocus(edit_);
        SendMessage(edit_, EM_SETSEL, 0, -1);
      } else {
        InvalidateRect(hwnd_, nullptr, TRUE);
        NotifyParent(hwnd_, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      if (Dropped()) CloseUp(false);
      InvalidateRect(hwnd_, nullptr, TRUE);
      if (edit_ == 0) NotifyParent(hwnd_, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND:
      if (static_cast<HWND>(lParam) == edit_ && edit_ != 0) {
        WORD code = HIWORD(wParam);
        if (code == EN_SETFOCUS) NotifyParent(hwnd_, CBN_SETFOCUS);
        if (code == EN_KILLFOCUS) {
          if (Dropped()) CloseUp(false);
          NotifyParent(hwnd_, CBN_KILLFOCUS);
        }
        if (code == EN_CHANGE && !settingEdit_) {
          // Typed text is no item of the list: the selection goes.
          sel_ = -1;
          NotifyParent(hwnd_, CBN_EDITUPDATE);
          NotifyParent(hwnd_, CBN_EDITCHANGE);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (Simple()) return 0;
      if (edit_ == 0) {
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
      } else {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT b = ButtonRect();
        if (!PtInRect(&b, pt)) return 0;
        if (GetFocus() != edit_) SetFocus(edit_);
      }
      if (Dropped())
        CloseUp(false);
      else
        DropDown();
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!OnKey(static_cast<int>(wParam)) && msg == WM_SYSKEYDOWN)
        return DefWindowProc(hwnd_, msg, wParam, lParam);
      return 0;
    case WM_CHAR: {
      if (HasEdit() || Dropped() || wParam < ' ') return 0;
      std::string prefix(1, static_cast<char>(wParam));
      int found = Find(sel_, prefix, false);
      if (found >= 0 && found != sel_) UserSelect(found);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (Dropped())
        SendMessage(popup_, msg, wParam, lParam);
      else if (list_ != 0)
        SendMessage(list_, msg, wParam, lParam);
      else
        OnKey(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN);
      return 0;
    case WM_SETTEXT:
      if (edit_ != 0) {
        SetEditText(lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        return TRUE;
      }
      return CB_ERR;
    case WM_GETTEXT: {
      if (edit_ != 0) return SendMessage(edit_, WM_GETTEXT, wParam, lParam);
      if (wParam == 0 || lParam == 0) return 0;
      std::string s = Valid(sel_) ? ItemText(sel_) : std::string();
      size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      if (edit_ != 0) return SendMessage(edit_, WM_GETTEXTLENGTH, 0, 0);
      return Valid(sel_) ? static_cast<LRESULT>(ItemText(sel_).size()) : 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      std::string s = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      int at = Count();
      if (msg == CB_INSERTSTRING) {
        at = static_cast<int>(wParam);
        if (at == -1) at = Count();
        if (at < 0 || at > Count()) return CB_ERR;
      } else if (Style() & CBS_SORT) {
        at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), s,
                                               [](const std::string& a, const Item& b) {
                                                 return CompareNoCase(a, b.text) < 0;
                                               }) -
                              items_.begin());
      }
      items_.insert(items_.begin() + at, Item{s, 0});
      if (sel_ >= at) ++sel_;
      if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
      return at;
    }
    case CB_DELETESTRING: {
      int i = static_cast<int>(wParam);
      if (!Valid(i)) return CB_ERR;
      items_.erase(items_.begin() + i);
      if (sel_ == i)
        sel_ = -1;
      else if (sel_ > i)
        --sel_;
      if (hot_ >= Count()) hot_ = Count() - 1;
      SetTop(top_);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return Count();
    }
    case CB_RESETCONTENT:
      items_.clear();
      sel_ = hot_ = -1;
      top_ = 0;
      SetEditText("", false);
      InvalidateRect(hwnd_, nullptr, TRUE);
      if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT:
      return Count();
    case CB_GETCURSEL:
      return sel_;
    case CB_SETCURSEL: {
      int i = static_cast<int>(wParam);
      if (!Valid(i)) {
        // -1 (or any index outside the list) clears the selection and the field.
        sel_ = -1;
        SetEditText("", false);
        InvalidateRect(hwnd_, nullptr, TRUE);
        if (list_ != 0) InvalidateRect(list_, nullptr, TRUE);
        return CB_ERR;
      }
      sel_ = hot_ = i;
      SetEditText(ItemText(i), false);
      EnsureListVisible(i);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return i;
    }
    case CB_GETLBTEXT: {
      int i = static_cast<int>(wParam);
      if (!Valid(i) || lParam == 0) return CB_ERR;
      const std::string& s = ItemText(i);
      std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
      return static_cast<LRESULT>(s.size());
    }
    case CB_GETLBTEXTLEN:
      return Valid(static_cast<int>(wParam))
                 ? static_cast<LRESULT>(ItemText(static_cast<int>(wParam)).size())
                 : CB_ERR;
    case CB_GETITEMDATA:
      return Valid(static_cast<int>(wParam)) ? items_[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!Valid(static_cast<int>(wParam))) return CB_ERR;
      items_[wParam].data = lParam;
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      std::string s = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      int found = Find(static_cast<int>(wParam), s, msg == CB_FINDSTRINGEXACT);
      if (msg == CB_SELECTSTRING && found >= 0) Proc(CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_GETTOPINDEX:
      return top_;
    case CB_SETTOPINDEX: {
      int i = static_cast<int>(wParam);
      if (!Valid(i)) return CB_ERR;
      SetTop(i);
      return CB_OKAY;
    }
    case CB_SHOWDROPDOWN:
      if (wParam != 0)
        DropDown();
      else
        CloseUp(false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return Dropped() ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lParam == 0) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd_, &wr);
      wr.right = std::max(static_cast<int>(wr.right), static_cast<int>(wr.left) + droppedWidth_);
      wr.bottom = wr.top + droppedHeight_;
      *reinterpret_cast<RECT*>(lParam) = wr;
      return TRUE;
    }
    case CB_GETITEMHEIGHT:
      return static_cast<int>(wParam) == -1 ? FieldHeight() : ItemHeight();
    case CB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      itemHeight_ = LOWORD(lParam);
      FitHeight();
      Layout();
      return CB_OKAY;
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(hwnd_, &wr);
      return std::max(static_cast<int>(wr.right - wr.left), droppedWidth_);
    }
    case CB_SETDROPPEDWIDTH:
      droppedWidth_ = static_cast<int>(wParam);
      return droppedWidth_;
    case CB_LIMITTEXT:
      if (edit_ != 0) SendMessage(edit_, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      return edit_ != 0 ? SendMessage(edit_, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (edit_ == 0) return CB_ERR;
      SendMessage(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                  static_cast<short>(HIWORD(lParam)));
      return TRUE;
    default:
      return DefWindowProc(hwnd_, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBox() {
  RegisterControlClass(WC_COMBOBOX, &ControlProc<ComboBox>, CS_DBLCLKS, 0);
  RegisterControlClass(WC_COMBOLBOX, &ControlProc<ComboList>, CS_DBLCLKS, 0);
}

}  // namespace w32::controls
