// IP address control.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "internal.h"

namespace w32::controls {
namespace {

class IpAddress : public Control {
 public:
  IpAddress(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {
    for (int i = 0; i < 4; ++i) {
      low_[i] = 0;
      high_[i] = 255;
    }
  }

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
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETFOCUS:
        NotifyParent(hwnd_, EN_SETFOCUS);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_KILLFOCUS:
        LeaveField();
        NotifyParent(hwnd_, EN_KILLFOCUS);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
      case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        int x = GET_X_LPARAM(lParam);
        RECT rc;
        GetClientRect(hwnd_, &rc);
        int f = Clamp(x * 4 / std::max(1, static_cast<int>(rc.right)), 0, 3);
        GoTo(f);
        return 0;
      }
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case WM_CHAR:
        OnChar(static_cast<char>(wParam));
        return 0;
      case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        std::string s = Text();
        size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(s.data(), n, reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
      case IPM_CLEARADDRESS:
        for (std::string& f : fields_) f.clear();
        Changed();
        return 0;
      case IPM_SETADDRESS: {
        auto a = static_cast<DWORD>(lParam);
        for (int i = 0; i < 4; ++i) fields_[i] = std::to_string((a >> (24 - 8 * i)) & 0xFF);
        Changed();
        return TRUE;
      }
      case IPM_GETADDRESS: {
        DWORD a = 0;
        int filled = 0;
        for (int i = 0; i < 4; ++i) {
          if (!fields_[i].empty()) ++filled;
          a |= static_cast<DWORD>(Value(i) & 0xFF) << (24 - 8 * i);
        }
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = a;
        return filled;
      }
      case IPM_SETRANGE: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i > 3) return FALSE;
        int lo = static_cast<int>(lParam & 0xFF), hi = static_cast<int>((lParam >> 8) & 0xFF);
        if (lo > hi) return FALSE;
        low_[i] = lo;
        high_[i] = hi;
        return TRUE;
      }
      case IPM_SETFOCUS: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i > 3) i = 0;
        SetFocus(hwnd_);
        GoTo(i);
        return 0;
      }
      case IPM_ISBLANK:
        return std::all_of(fields_, fields_ + 4, [](const std::string& f) { return f.empty(); })
                   ? TRUE
                   : FALSE;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  int Value(int i) const { return fields_[i].empty() ? 0 : std::atoi(fields_[i].c_str()); }

  std::string Text() const {
    std::string s;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) s += '.';
      s += fields_[i].empty() ? "0" : fields_[i];
    }
    return s;
  }

  void Changed() {
    InvalidateRect(hwnd_, nullptr, TRUE);
    NotifyParent(hwnd_, EN_CHANGE);
  }

  // Leaving a field: its value is kept within its range and a change told.
  void LeaveField() {
    std::string& f = fields_[current_];
    if (!f.empty()) {
      int v = Clamp(Value(current_), low_[current_], high_[current_]);
      if (std::to_string(v) != f) {
        f = std::to_string(v);
        Changed();
      }
    }
    if (f != entered_) {
      NMIPADDRESS nm;
      nm.iField = current_;
      nm.iValue = f.empty() ? -1 : Value(current_);
      NotifyParent(hwnd_, IPN_FIELDCHANGED, &nm.hdr);
    }
    entered_ = f;
  }

  void GoTo(int i) {
    if (i == current_) return;
    LeaveField();
    current_ = i;
    entered_ = fields_[i];
    replace_ = true;  // the first digit typed replaces the field
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  void OnKey(int vk) {
    switch (vk) {
      case VK_LEFT:
      case VK_HOME:
        if (current_ > 0) GoTo(vk == VK_HOME ? 0 : current_ - 1);
        break;
      case VK_RIGHT:
      case VK_END:
        if (current_ < 3) GoTo(vk == VK_END ? 3 : current_ + 1);
        break;
      case VK_DELETE:
        if (!fields_[current_].empty()) {
          fields_[current_].clear();
          Changed();
        }
        break;
      default:
        break;
    }
  }

  void OnChar(char c) {
    if (c >= '0' && c <= '9') {
      std::string& f = fields_[current_];
      if (replace_ || f.size() >= 3) f.clear();
      replace_ = false;
      f += c;
      if (Value(current_) > high_[current_]) f = std::to_string(high_[current_]);
      Changed();
      if (f.size() == 3 && current_ < 3) GoTo(current_ + 1);
    } else if (c == '.' || c == ' ') {
      if (!fields_[current_].empty() && current_ < 3) GoTo(current_ + 1);
    } else if (c == '\b') {
      std::string& f = fields_[current_];
      replace_ = false;
      if (f.empty()) {
        if (current_ > 0) GoTo(current_ - 1);
        replace_ = false;
        return;
      }
      f.pop_back();
      Changed();
    }
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    bool focused = GetFocus() == hwnd_;
    SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    FillRect(dc, &rc,
             enabled ? ParentBrush(hwnd_, dc, WM_CTLCOLOREDIT, COLOR_WINDOW)
                     : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    int w = rc.right / 4;
    for (int i = 0; i < 4; ++i) {
      RECT fr = Rect(i * w, 0, (i + 1) * w, rc.bottom);
      bool mark = focused && i == current_ && replace_ && !fields_[i].empty();
      SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                   : mark   ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
      if (mark) {
        int tw = TextWidth(dc, fields_[i]);
        int cx = (fr.left + fr.right) / 2;
        RECT sel = Rect(cx - tw / 2 - 1, 2, cx + (tw + 1) / 2 + 1, rc.bottom - 2);
        FillSys(dc, sel, COLOR_HIGHLIGHT);
      }
      DrawTextA(dc, fields_[i].c_str(), static_cast<int>(fields_[i].size()), &fr,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (focused && i == current_ && !mark) {
        int tw = TextWidth(dc, fields_[i]);
        int x = (fr.left + fr.right) / 2 + (tw + 1) / 2;
        RECT caret = Rect(x, 3, x + 1, rc.bottom - 3);
        FillSys(dc, caret, COLOR_WINDOWTEXT);
      }
      if (i < 3) {
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        RECT dot = Rect(fr.right - 3, 0, fr.right + 3, rc.bottom);
        DrawTextA(dc, ".", 1, &dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
    SelectObject(dc, old);
  }

  std::string fields_[4];
  int low_[4], high_[4];
  int current_ = 0;
  std::string entered_;
  bool replace_ = true;
};

}  // namespace

void RegisterIpAddress() { RegisterControlClass(WC_IPADDRESS, &ControlProc<IpAddress>, 0, 0); }

}  // namespace w32::controls
