// Static controls.

#include <cstdlib>

#include "internal.h"
#include "w32/resources.h"

namespace w32::controls {
namespace {

class Static : public Control {
 public:
  Static(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case WM_CREATE: {
        // An icon static of a template names its icon: "#157" or a name.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        if ((cs->style & SS_TYPEMASK) == SS_ICON && cs->lpszName != nullptr &&
            cs->lpszName[0] != '\0') {
          LPCSTR name = cs->lpszName;
          if (name[0] == '#') name = MAKEINTRESOURCE(static_cast<UINT_PTR>(std::atoi(name + 1)));
          image_ = LoadIcon(cs->hInstance != 0 ? cs->hInstance : GetModuleHandle(nullptr), name);
        }
        return 0;
      }
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_SETTEXT:
      case WM_ENABLE:
        r = msg == WM_SETTEXT ? DefWindowProc(hwnd_, msg, wParam, lParam) : 0;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return msg == WM_SETTEXT ? TRUE : r;
      case WM_NCHITTEST:
        return (Style() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      case WM_LBUTTONDOWN:
        if (Style() & SS_NOTIFY) NotifyParent(hwnd_, STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (Style() & SS_NOTIFY) NotifyParent(hwnd_, STN_DBLCLK);
        return 0;
      case STM_SETICON:
      case STM_SETIMAGE: {
        HANDLE old = image_;
        image_ = static_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return static_cast<LRESULT>(old);
      }
      case STM_GETICON:
      case STM_GETIMAGE:
        return static_cast<LRESULT>(image_);
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    DWORD style = Style();
    DWORD type = style & SS_TYPEMASK;
    switch (type) {
      case SS_BLACKRECT:
        FillSys(dc, rc, COLOR_WINDOWFRAME);
        return;
      case SS_GRAYRECT:
        FillSys(dc, rc, COLOR_BTNSHADOW);
        return;
      case SS_WHITERECT:
        FillSys(dc, rc, COLOR_WINDOW);
        return;
      case SS_BLACKFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
      case SS_GRAYFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
        return;
      case SS_WHITEFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
        return;
      case SS_ETCHEDHORZ: {
        RECT e = Rect(rc.left, rc.top, rc.right, rc.top + 2);
        DrawEdge(dc, &e, EDGE_ETCHED, BF_TOP);
        return;
      }
      case SS_ETCHEDVERT: {
        RECT e = Rect(rc.left, rc.top, rc.left + 2, rc.bottom);
        DrawEdge(dc, &e, EDGE_ETCHED, BF_LEFT);
        return;
      }
      case SS_ETCHEDFRAME:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
        return;
      case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(Id());
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = hwnd_;
        dis.hDC = dc;
        dis.rcItem = rc;
        SendMessage(GetParent(hwnd_), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
      }
      default:
        break;
    }
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH bg = ParentBrush(hwnd_, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(dc, &rc, bg);
    if (type == SS_ICON || type == SS_BITMAP) {
      if (image_ == 0) return;
      if (type == SS_ICON) {
        DrawIcon(dc, 0, 0, static_cast<HICON>(image_));
        return;
      }
      BITMAP bm;
      if (GetObject(image_, sizeof(bm), &bm) == 0) return;
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        x = (rc.right - bm.bmWidth) / 2;
        y = (rc.bottom - bm.bmHeight) / 2;
      }
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, image_);
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      return;
    }
    if (style & SS_SUNKEN) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    std::string text = WindowText(hwnd_);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    UINT fmt = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_CENTER) fmt = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_RIGHT) fmt = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
      fmt = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS;
    if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
    SelectObject(dc, oldFont);
  }

  HANDLE image_ = 0;
};

}  // namespace

void RegisterStatic() { RegisterControlClass(WC_STATIC, &ControlProc<Static>, CS_DBLCLKS, 0); }

}  // namespace w32::controls
