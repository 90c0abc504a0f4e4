// Combo box: a field showing the selection and, when dropped, the list of
// items below it in the control's own window.

#include <cstring>
#include <string>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

class ComboBox : public Control {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCT* cs) : Control(hwnd) {
    fullHeight_ = cs ? cs->cy : 0;
    if ((cs ? cs->style : 0) & 0x3) simple_ = (cs->style & 0x3) == CBS_SIMPLE;
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) {
      if (msg == WM_SETFONT && !simple_) Resize(false);
      return r;
    }
    switch (msg) {
      case WM_CREATE:
        if (!simple_) Resize(false);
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
        if (!wParam) Close(false);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        if (!focused_) Close(false);
        InvalidateRect(hwnd_, nullptr, FALSE);
        NotifyParent(hwnd_, focused_ ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        int y = GET_Y_LPARAM(lParam);
        if (dropped_ || simple_) {
          int i = ItemAt(y);
          if (i >= 0) {
            Select(i, true);
            Close(true);
            return 0;
          }
          if (y >= FieldHeight()) return 0;
        }
        if (!simple_) dropped_ ? Close(false) : Drop();
        return 0;
      }
      case WM_LBUTTONDBLCLK:
        if (simple_ && ItemAt(GET_Y_LPARAM(lParam)) >= 0) NotifyParent(hwnd_, CBN_DBLCLK);
        return 0;
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case WM_GETTEXT: {
        std::string s = sel_ >= 0 ? items_[size_t(sel_)].text : "";
        if (wParam == 0 || lParam == 0) return 0;
        size_t n = std::min(s.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
      }
      case WM_GETTEXTLENGTH:
        return sel_ >= 0 ? LRESULT(items_[size_t(sel_)].text.size()) : 0;
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        std::string s = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        int count = Count(), at = count;
        if (msg == CB_INSERTSTRING) {
          at = static_cast<int>(wParam);
          if (at == -1) at = count;
          if (at < 0 || at > count) return CB_ERR;
        } else if (Style() & CBS_SORT) {
          at = 0;
          while (at < count && CompareNoCase(items_[size_t(at)].text, s) <= 0) ++at;
        }
        items_.insert(items_.begin() + at, Item{s, 0});
        if (sel_ >= at) ++sel_;
        InvalidateRect(hwnd_, nullptr, FALSE);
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
        InvalidateRect(hwnd_, nullptr, FALSE);
        return Count();
      }
      case CB_RESETCONTENT:
        items_.clear();
        sel_ = -1;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return CB_OKAY;
      case CB_GETCOUNT:
        return Count();
      case CB_GETCURSEL:
        return sel_;
      case CB_SETCURSEL: {
        int i = static_cast<int>(wParam);
        sel_ = Valid(i) ? i : -1;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return Valid(i) ? i : CB_ERR;
      }
      case CB_GETLBTEXT: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) return CB_ERR;
        const std::string& s = items_[size_t(i)].text;
        std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return LRESULT(s.size());
      }
      case CB_GETLBTEXTLEN: {
        int i = static_cast<int>(wParam);
        return Valid(i) ? LRESULT(items_[size_t(i)].text.size()) : CB_ERR;
      }
      case CB_GETITEMDATA: {
        int i = static_cast<int>(wParam);
        return Valid(i) ? items_[size_t(i)].data : CB_ERR;
      }
      case CB_SETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return CB_ERR;
        items_[size_t(i)].data = lParam;
        return CB_OKAY;
      }
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return Find(static_cast<int>(wParam), lParam ? reinterpret_cast<LPCSTR>(lParam) : "",
                    msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        int i =
            Find(static_cast<int>(wParam), lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
        if (i >= 0) {
          sel_ = i;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return i;
      }
      case CB_SHOWDROPDOWN:
        if (simple_) return TRUE;
        wParam ? Drop() : Close(false);
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return dropped_ || simple_ ? TRUE : FALSE;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  struct Item {
    std::string text;
    LPARAM data;
  };

  static int CompareNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str());
  }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }

  int LineHeight() const {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = FontHeight(dc) + 2;
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return h;
  }
  int FieldHeight() const { return LineHeight() + 6; }

  // The control's height: the field, or the field and the list when dropped.
  void Resize(bool dropped) {
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    int height = dropped ? std::max(fullHeight_, FieldHeight()) : FieldHeight();
    SetWindowPos(hwnd_, dropped ? HWND_TOP : 0, 0, 0, rc.right - rc.left, height,
                 SWP_NOMOVE | SWP_NOACTIVATE | (dropped ? 0 : SWP_NOZORDER));
  }

  void Drop() {
    if (dropped_ || simple_) return;
    NotifyParent(hwnd_, CBN_DROPDOWN);
    dropped_ = true;
    Resize(true);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void Close(bool chose) {
    if (!dropped_ || simple_) {
      if (chose) NotifyParent(hwnd_, CBN_SELENDOK);
      return;
    }
    dropped_ = false;
    Resize(false);
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (chose) NotifyParent(hwnd_, CBN_SELENDOK);
    NotifyParent(hwnd_, CBN_CLOSEUP);
  }

  // Item under a point of the list, -1 outside it.
  int ItemAt(int y) const {
    int top = FieldHeight();
    if (y < top) return -1;
    int i = (y - top) / LineHeight();
    return Valid(i) ? i : -1;
  }

  void Select(int i, bool notify) {
    if (i == sel_) return;
    sel_ = i;
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (notify) NotifyParent(hwnd_, CBN_SELCHANGE);
  }

  void OnKey(int vk) {
    if (vk == VK_F4) {
      dropped_ ? Close(true) : Drop();
      return;
    }
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
      Close(vk == VK_RETURN);
      return;
    }
    if (items_.empty()) return;
    int next = sel_;
    switch (vk) {
      case VK_UP:
        next = sel_ < 0 ? 0 : sel_ - 1;
        break;
      case VK_DOWN:
        next = sel_ < 0 ? 0 : sel_ + 1;
        break;
      case VK_HOME:
        next = 0;
        break;
      case VK_END:
        next = Count() - 1;
        break;
      default:
        return;
    }
    Select(Clamp(next, 0, Count() - 1), true);
  }

  int Find(int after, const std::string& s, bool exact) const {
    int n = Count();
    int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      const std::string& t = items_[size_t(i)].text;
      if (exact ? CompareNoCase(t, s) == 0
                : t.size() >= s.size() && strncasecmp(t.c_str(), s.c_str(), s.size()) == 0)
        return i;
    }
    return CB_ERR;
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    int field = FieldHeight(), line = LineHeight();
    RECT fr = Rect(0, 0, rc.right, std::min<int>(field, rc.bottom));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH bg = ParentBrush(hwnd_, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    FillRect(dc, &rc, bg);
    DrawEdge(dc, &fr, EDGE_SUNKEN, BF_RECT);
    // The drop button at the right of the field.
    int bw = std::max(12, field - 4);
    RECT br = Rect(fr.right - 2 - bw, 2, fr.right - 2, fr.bottom - 2);
    FillSys(dc, br, COLOR_BTNFACE);
    DrawEdge(dc, &br, dropped_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    int cx = (br.left + br.right) / 2, cy = (br.top + br.bottom) / 2;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int k = 0; k < 4; ++k) {
      MoveToEx(dc, cx - 3 + k, cy - 1 + k, nullptr);
      LineTo(dc, cx + 4 - k, cy - 1 + k);
    }
    SelectObject(dc, oldPen);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, Font());
    RECT tr = Rect(4, 2, br.left - 2, fr.bottom - 2);
    if (focused_ && !dropped_) {
      FillSys(dc, tr, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    if (sel_ >= 0) {
      const std::string& s = items_[size_t(sel_)].text;
      DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (dropped_ || simple_) {
      RECT lr = Rect(0, field, rc.right, rc.bottom);
      FrameRect(dc, &lr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      for (int i = 0; i < Count() && field + i * line < rc.bottom; ++i) {
        RECT ir = Rect(1, field + i * line, rc.right - 1, field + (i + 1) * line);
        bool selected = i == sel_;
        if (selected) FillSys(dc, ir, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                                              : (enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
        RECT text = ir;
        text.left += 3;
        const std::string& s = items_[size_t(i)].text;
        DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    }
    SelectObject(dc, old);
  }

  std::vector<Item> items_;
  int sel_ = -1;
  int fullHeight_ = 0;
  bool dropped_ = false;
  bool simple_ = false;
  bool focused_ = false;
};

}  // namespace

void RegisterComboBox() {
  RegisterControlClass(WC_COMBOBOX, &ControlProc<ComboBox>, CS_DBLCLKS, 0);
}

}  // namespace w32::controls
