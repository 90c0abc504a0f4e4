// Buttons.

#include "internal.h"

namespace w32::controls {
namespace {

class Button : public Control {
 public:
  Button(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) {
      if (msg == WM_SETFONT) ShapeGroupBox();
      return r;
    }
    switch (msg) {
      case WM_SIZE:
        ShapeGroupBox();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc, ODA_DRAWENTIRE);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the paint covers everything
      case WM_SETTEXT: {
        r = DefWindowProc(hwnd_, msg, wParam, lParam);
        ShapeGroupBox();
        InvalidateRect(hwnd_, nullptr, TRUE);
        return r;
      }
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DlgCode();
      case WM_NCHITTEST:
        if (Type() == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd_, msg, wParam, lParam);
      case WM_SETFOCUS:
        focused_ = true;
        Redraw(ODA_FOCUS);
        if (Style() & BS_NOTIFY) NotifyParent(hwnd_, BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        if (pushed_ && GetCapture() != hwnd_) SetPushed(false);
        Redraw(ODA_FOCUS);
        if (Style() & BS_NOTIFY) NotifyParent(hwnd_, BN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDBLCLK: {
        DWORD type = Type();
        if ((Style() & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_USERBUTTON ||
            type == BS_OWNERDRAW) {
          NotifyParent(hwnd_, BN_DOUBLECLICKED);
          return 0;
        }
        [[fallthrough]];
      }
      case WM_LBUTTONDOWN:
        if (Type() == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        SetCapture(hwnd_);
        tracking_ = true;
        SetPushed(true);
        return 0;
      case WM_MOUSEMOVE:
        if (tracking_ && GetCapture() == hwnd_) SetPushed(Inside(lParam));
        return 0;
      case WM_LBUTTONUP: {
        if (!tracking_) return 0;
        tracking_ = false;
        bool click = pushed_ && Inside(lParam);
        SetPushed(false);
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (click) Click();
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (tracking_) {
          tracking_ = false;
          SetPushed(false);
        }
        return 0;
      case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && Type() != BS_GROUPBOX) {
          spaceDown_ = true;
          SetPushed(true);
          return 0;
        }
        return DefWindowProc(hwnd_, msg, wParam, lParam);
      case WM_KEYUP:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && spaceDown_) {
          spaceDown_ = false;
          bool click = pushed_;
          SetPushed(false);
          if (click) Click();
          return 0;
        }
        return DefWindowProc(hwnd_, msg, wParam, lParam);
      case WM_CHAR:
        return 0;
      case BM_GETCHECK:
        return check_;
      case BM_SETCHECK: {
        DWORD type = Type();
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX ||
            type == BS_OWNERDRAW || type == BS_USERBUTTON)
          return 0;
        WPARAM v = wParam;
        if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
        if (v > BST_INDETERMINATE) v = BST_CHECKED;
        if (check_ != v) {
          check_ = v;
          Redraw(ODA_SELECT);
        }
        // A checked radio button becomes the group's tab stop.
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
          LONG_PTR style = GetWindowLongPtr(hwnd_, GWL_STYLE);
          if (v == BST_CHECKED)
            style |= WS_TABSTOP;
          else
            style &= ~static_cast<LONG_PTR>(WS_TABSTOP);
          SetWindowLongPtr(hwnd_, GWL_STYLE, style);
        }
        return 0;
      }
      case BM_GETSTATE:
        return static_cast<LRESULT>(check_ | (pushed_ ? BST_PUSHED : 0) |
                                    (focused_ ? BST_FOCUS : 0));
      case BM_SETSTATE:
        SetPushed(wParam != 0);
        return 0;
      case BM_SETSTYLE: {
        LONG_PTR style = GetWindowLongPtr(hwnd_, GWL_STYLE);
        style = (style & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wParam & 0xFFFF);
        SetWindowLongPtr(hwnd_, GWL_STYLE, style);
        if (LOWORD(lParam) != 0) InvalidateNow(hwnd_);
        return 0;
      }
      case BM_CLICK:
        if (!IsWindowEnabled(hwnd_)) return 0;
        Click();
        return 0;
      case BM_GETIMAGE:
        return static_cast<LRESULT>(image_);
      case BM_SETIMAGE: {
        HANDLE old = image_;
        image_ = static_cast<HANDLE>(lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return static_cast<LRESULT>(old);
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  DWORD Type() const { return Style() & BS_TYPEMASK; }

  // A group box covers only its frame and its label, so the controls it
  // surrounds show through (siblings above a window clip it).
  void ShapeGroupBox() {
    if (Type() != BS_GROUPBOX) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = FontHeight(dc);
    std::string text = WindowText(hwnd_);
    int w = text.empty() ? 0 : TextWidth(dc, text) + 4;
    SelectObject(dc, old);
    DeleteDC(dc);
    HRGN shape = CreateRectRgn(rc.left, rc.top + h / 2, rc.right, rc.bottom);
    HRGN inner = CreateRectRgn(rc.left + 2, rc.top + h / 2 + 2, rc.right - 2, rc.bottom - 2);
    CombineRgn(shape, shape, inner, RGN_DIFF);
    if (w > 0) {
      HRGN label = CreateRectRgn(rc.left + 8, rc.top, rc.left + 8 + w, rc.top + h);
      CombineRgn(shape, shape, label, RGN_OR);
      DeleteObject(label);
    }
    DeleteObject(inner);
    SetWindowRgn(hwnd_, shape, TRUE);  // the window owns the region now
  }

  LRESULT DlgCode() const {
    switch (Type()) {
      case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX:
        return DLGC_STATIC;
      default:
        return DLGC_BUTTON;
    }
  }

  bool Inside(LPARAM lParam) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    POINT pt;
    pt.x = GET_X_LPARAM(lParam);
    pt.y = GET_Y_LPARAM(lParam);
    return PtInRect(&rc, pt) != FALSE;
  }

  void SetPushed(bool pushed) {
    if (pushed_ == pushed) return;
    pushed_ = pushed;
    Redraw(ODA_SELECT);
  }

  // Checks an auto button, then tells the parent. The parent may destroy
  // the button from its handler, so nothing follows the notification.
  void Click() {
    switch (Type()) {
      case BS_AUTOCHECKBOX:
        SendMessage(hwnd_, BM_SETCHECK, check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
      case BS_AUTO3STATE:
        SendMessage(hwnd_, BM_SETCHECK, (check_ + 1) % 3, 0);
        break;
      case BS_AUTORADIOBUTTON:
        CheckInGroup();
        break;
      default:
        break;
    }
    NotifyParent(hwnd_, BN_CLICKED);
  }

  // Unchecks the other automatic radio buttons of the group and checks this one.
  void CheckInGroup() {
    HWND parent = GetParent(hwnd_);
    if (parent != 0) {
      // Find the group's first control: walk back to a WS_GROUP sibling.
      HWND first = hwnd_;
      while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (prev == 0) break;
        first = prev;
      }
      for (HWND h = first; h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
        if (h == hwnd_) continue;
        if ((SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            (GetWindowLongPtr(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    SendMessage(hwnd_, BM_SETCHECK, BST_CHECKED, 0);
  }

  void Redraw(UINT action) {
    if (!IsWindowVisible(hwnd_)) return;
    HDC dc = GetDC(hwnd_);
    if (dc == 0) return;
    Paint(dc, action);
    ReleaseDC(hwnd_, dc);
  }

  void Paint(HDC dc, UINT action) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    DWORD type = Type();
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    if (type == BS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_BUTTON;
      dis.CtlID = static_cast<UINT>(Id());
      dis.itemAction = action;
      dis.itemState =
          (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd_;
      dis.hDC = dc;
      dis.rcItem = rc;
      HWND parent = GetParent(hwnd_);
      if (parent != 0) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    HBRUSH bg = ParentBrush(
        hwnd_, dc,
        type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
        COLOR_BTNFACE);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ oldFont = SelectObject(dc, Font());
    std::string text = WindowText(hwnd_);
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (Style() & BS_PUSHLIKE);
    if (push) {
      PaintPush(dc, rc, type == BS_DEFPUSHBUTTON, text);
    } else if (type == BS_GROUPBOX) {
      FillRect(dc, &rc, bg);
      int h = FontHeight(dc);
      RECT frame = Rect(rc.left, rc.top + h / 2, rc.right, rc.bottom);
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (!text.empty()) {
        int w = TextWidth(dc, text);
        RECT tr = Rect(rc.left + 8, rc.top, rc.left + 8 + w + 4, rc.top + h);
        FillRect(dc, &tr, bg);
        tr.left += 2;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                  DT_LEFT | DT_TOP | DT_SINGLELINE);
      }
    } else {
      FillRect(dc, &rc, bg);
      PaintCheck(dc, rc, type, text);
    }
    SelectObject(dc, oldFont);
  }

  void PaintLabel(HDC dc, RECT rc, const std::string& text) {
    if (image_ != 0 && (Style() & BS_BITMAP)) {
      BITMAP bm;
      if (GetObject(image_, sizeof(bm), &bm) != 0) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, image_);
        int x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2;
        int y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      return;
    }
    UINT fmt = DT_CENTER;
    DWORD style = Style();
    if ((style & BS_CENTER) == BS_LEFT) fmt = DT_LEFT;
    if ((style & BS_CENTER) == BS_RIGHT) fmt = DT_RIGHT;
    if (style & BS_MULTILINE) {
      // Word-wrapped and centred vertically as a block.
      RECT calc = rc;
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc,
                fmt | DT_WORDBREAK | DT_CALCRECT);
      int h = calc.bottom - calc.top;
      RECT r = rc;
      r.top = rc.top + (rc.bottom - rc.top - h) / 2;
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt | DT_WORDBREAK);
    } else {
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc,
                fmt | DT_VCENTER | DT_SINGLELINE);
    }
  }

  void PaintPush(HDC dc, RECT rc, bool isDefault, const std::string& text) {
    FillSys(dc, rc, COLOR_BTNFACE);
    RECT r = rc;
    if (isDefault) {
      FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&r, -1, -1);
    }
    bool down = pushed_ || check_ == BST_CHECKED;
    if (down) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
    RECT label = rc;
    InflateRect(&label, -4, -3);
    if (down) OffsetRect(&label, 1, 1);
    PaintLabel(dc, label, text);
    if (focused_) {
      RECT f = rc;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  }

  void PaintCheck(HDC dc, RECT rc, DWORD type, const std::string& text) {
    const int box = 13;
    int top = rc.top + (rc.bottom - rc.top - box) / 2;
    bool leftText = (Style() & BS_LEFTTEXT) != 0;
    int bx = leftText ? rc.right - box : rc.left;
    RECT b = Rect(bx, top, bx + box, top + box);
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    HBRUSH face = GetSysColorBrush(pushed_ ? COLOR_BTNFACE : COLOR_WINDOW);
    if (radio) {
      HGDIOBJ oldBrush = SelectObject(dc, face);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      Ellipse(dc, b.left, b.top, b.right - 1, b.bottom - 1);
      if (check_ == BST_CHECKED) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        Ellipse(dc, b.left + 4, b.top + 4, b.right - 5, b.bottom - 5);
      }
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
    } else {
      RECT in = b;
      FillRect(dc, &in, face);
      DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT);
      if (check_ != BST_UNCHECKED) {
        COLORREF c = check_ == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT)
                                                 : GetSysColor(COLOR_WINDOWTEXT);
        // A check mark of three strokes, two pixels thick.
        for (int i = 0; i < 7; ++i) {
          int x = b.left + 3 + i;
          int y = i < 3 ? b.top + 5 + i : b.top + 7 - (i - 2);
          SetPixel(dc, x, y, c);
          SetPixel(dc, x, y + 1, c);
          SetPixel(dc, x, y + 2, c);
        }
      }
    }
    RECT label = rc;
    if (leftText)
      label.right = b.left - 4;
    else
      label.left = b.right + 4;
    UINT fmt = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (Style() & BS_MULTILINE) fmt = DT_LEFT | DT_WORDBREAK;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &label, fmt);
    if (focused_ && !text.empty()) {
      RECT calc = label;
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, fmt | DT_CALCRECT);
      int h = calc.bottom - calc.top;
      RECT f = Rect(label.left - 1, rc.top + (rc.bottom - rc.top - h) / 2 - 1, calc.right + 1,
                    rc.top + (rc.bottom - rc.top - h) / 2 + h + 1);
      DrawFocusRect(dc, &f);
    }
  }

  WPARAM check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool focused_ = false;
  bool tracking_ = false;
  bool spaceDown_ = false;
  HANDLE image_ = 0;
};

}  // namespace

void RegisterButton() { RegisterControlClass(WC_BUTTON, &ControlProc<Button>, CS_DBLCLKS, 0); }

}  // namespace w32::controls
