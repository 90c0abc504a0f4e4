// Trackbar.

#include <algorithm>

#include "internal.h"

namespace w32::controls {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 100;
constexpr int kThumbWidth = 11;
constexpr int kMargin = 8;

class Trackbar : public Control {
 public:
  Trackbar(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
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
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS ? true : (msg == WM_KILLFOCUS ? false : focused_);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        return OnButtonDown(lParam);
      case WM_MOUSEMOVE:
        if (dragging_) {
          int p = PosFromPixel(Along(lParam) - grab_);
          if (p != pos_) {
            pos_ = p;
            InvalidateRect(hwnd_, nullptr, TRUE);
            Notify(TB_THUMBTRACK, pos_);
          }
        }
        return 0;
      case WM_LBUTTONUP: {
        bool wasDragging = dragging_;
        bool wasPaging = paging_;
        if (!wasDragging && !wasPaging) return 0;
        EndPress();
        if (wasDragging) Notify(TB_THUMBPOSITION, pos_);
        if (IsWindow(hwnd_)) Notify(TB_ENDTRACK, 0);
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (dragging_ || paging_) EndPress();
        return 0;
      case WM_TIMER:
        if (wParam == kRepeatTimer && paging_) {
          SetTimer(hwnd_, kRepeatTimer, kRepeatDelay, nullptr);
          POINT pt;
          GetCursorPos(&pt);
          ScreenToClient(hwnd_, &pt);
          int at = Vertical() ? pt.y : pt.x;
          RECT thumb = ThumbRect();
          int a = Vertical() ? thumb.top : thumb.left;
          int b = Vertical() ? thumb.bottom : thumb.right;
          // Paging stops once the thumb has reached the pointer.
          if ((pageCode_ == TB_PAGEUP && at < a) || (pageCode_ == TB_PAGEDOWN && at >= b))
            Page(pageCode_);
        }
        return 0;
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case WM_KEYUP:
        switch (static_cast<int>(wParam)) {
          case VK_LEFT:
          case VK_RIGHT:
          case VK_UP:
          case VK_DOWN:
          case VK_PRIOR:
          case VK_NEXT:
          case VK_HOME:
          case VK_END:
            Notify(TB_ENDTRACK, 0);
            break;
          default:
            break;
        }
        return 0;
      case TBM_GETPOS:
        return pos_;
      case TBM_GETRANGEMIN:
        return min_;
      case TBM_GETRANGEMAX:
        return max_;
      case TBM_SETPOS:
        pos_ = Clamp(static_cast<int>(lParam), min_, max_);
        if (wParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case TBM_SETRANGE:
        min_ = static_cast<SHORT>(LOWORD(lParam));
        max_ = std::max(min_, static_cast<int>(static_cast<SHORT>(HIWORD(lParam))));
        pos_ = Clamp(pos_, min_, max_);
        if (wParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case TBM_SETRANGEMIN:
        min_ = std::min(static_cast<int>(lParam), max_);
        pos_ = Clamp(pos_, min_, max_);
        if (wParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case TBM_SETRANGEMAX:
        max_ = std::max(static_cast<int>(lParam), min_);
        pos_ = Clamp(pos_, min_, max_);
        if (wParam) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case TBM_SETTICFREQ:
        freq_ = std::max(1, static_cast<int>(wParam));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case TBM_GETNUMTICS:
        if (Style() & TBS_NOTICKS) return 0;
        return (max_ - min_) / freq_ + 1 + ((max_ - min_) % freq_ != 0 ? 1 : 0);
      case TBM_SETPAGESIZE: {
        int old = page_;
        page_ = static_cast<int>(lParam);
        return old;
      }
      case TBM_GETPAGESIZE:
        return page_;
      case TBM_SETLINESIZE: {
        int old = line_;
        line_ = static_cast<int>(lParam);
        return old;
      }
      case TBM_GETLINESIZE:
        return line_;
      case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
        return 0;
      case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
        return 0;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  bool Vertical() const { return (Style() & TBS_VERT) != 0; }
  int Along(LPARAM lParam) const {
    return Vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
  }

  RECT ChannelRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (Vertical()) {
      int cx = (rc.right - rc.left) / 2;
      return Rect(cx - 2, rc.top + kMargin, cx + 2, rc.bottom - kMargin);
    }
    int cy = (rc.bottom - rc.top) / 2;
    return Rect(rc.left + kMargin, cy - 2, rc.right - kMargin, cy + 2);
  }

  // Pixel of a position along the channel.
  int PixelOf(int pos) const {
    RECT ch = ChannelRect();
    int a = Vertical() ? ch.top : ch.left;
    int len = (Vertical() ? ch.bottom - ch.top : ch.right - ch.left) - 1;
    if (max_ == min_) return a;
    return a + static_cast<int>(static_cast<long long>(pos - min_) * len / (max_ - min_));
  }

  int PosFromPixel(int px) const {
    RECT ch = ChannelRect();
    int a = Vertical() ? ch.top : ch.left;
    int len = (Vertical() ? ch.bottom - ch.top : ch.right - ch.left) - 1;
    if (len <= 0) return min_;
    long long v = static_cast<long long>(px - a) * (max_ - min_);
    int p = min_ + static_cast<int>((v + (v >= 0 ? len / 2 : -len / 2)) / len);
    return Clamp(p, min_, max_);
  }

  RECT ThumbRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int c = PixelOf(pos_);
    if (Vertical())
      return Rect(rc.left + 2, c - kThumbWidth / 2, rc.right - 2, c + kThumbWidth / 2 + 1);
    int h = rc.bottom - rc.top;
    int top = std::max(0, h / 2 - 10);
    int bottom = std::min(static_cast<int>(h), h / 2 + 10);
    return Rect(c - kThumbWidth / 2, top, c + kThumbWidth / 2 + 1, bottom);
  }

  void Notify(WORD code, int pos) {
    HWND parent = GetParent(hwnd_);
    if (parent == 0) return;
    WORD high = (code >= TB_THUMBPOSITION && code <= TB_BOTTOM) ? static_cast<WORD>(pos) : 0;
    SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
                static_cast<LPARAM>(hwnd_));
  }

  void Move(int pos, WORD code) {
    pos_ = Clamp(pos, min_, max_);
    InvalidateRect(hwnd_, nullptr, TRUE);
    Notify(code, pos_);
  }

  void Page(WORD code) { Move(code == TB_PAGEUP ? pos_ - page_ : pos_ + page_, code); }

  void OnKey(int vk) {
    // Left and up lower the position, right and down raise it.
    switch (vk) {
      case VK_LEFT:
      case VK_UP:
        Move(pos_ - line_, TB_LINEUP);
        break;
      case VK_RIGHT:
      case VK_DOWN:
        Move(pos_ + line_, TB_LINEDOWN);
        break;
      case VK_PRIOR:
        Move(pos_ - page_, TB_PAGEUP);
        break;
      case VK_NEXT:
        Move(pos_ + page_, TB_PAGEDOWN);
        break;
      case VK_HOME:
        Move(min_, TB_TOP);
        break;
      case VK_END:
        Move(max_, TB_BOTTOM);
        break;
      default:
        break;
    }
  }

  LRESULT OnButtonDown(LPARAM lParam) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    POINT pt;
    pt.x = GET_X_LPARAM(lParam);
    pt.y = GET_Y_LPARAM(lParam);
    RECT thumb = ThumbRect();
    SetCapture(hwnd_);
    if (PtInRect(&thumb, pt)) {
      dragging_ = true;
      grab_ = Along(lParam) - PixelOf(pos_);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    int at = Along(lParam);
    paging_ = true;
    pageCode_ = at < (Vertical() ? thumb.top : thumb.left) ? TB_PAGEUP : TB_PAGEDOWN;
    Page(pageCode_);
    if (IsWindow(hwnd_)) SetTimer(hwnd_, kRepeatTimer, kFirstDelay, nullptr);
    return 0;
  }

  void EndPress() {
    dragging_ = false;
    paging_ = false;
    KillTimer(hwnd_, kRepeatTimer);
    if (GetCapture() == hwnd_) ReleaseCapture();
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    HBRUSH bg = ParentBrush(hwnd_, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(dc, &rc, bg);
    RECT ch = ChannelRect();
    FillSys(dc, ch, COLOR_WINDOW);
    DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
    DWORD style = Style();
    if (!(style & TBS_NOTICKS) && (style & TBS_AUTOTICKS) && max_ > min_) {
      COLORREF c = GetSysColor(COLOR_BTNTEXT);
      RECT thumb = ThumbRect();
      for (long long p = min_;; p += freq_) {
        int v = static_cast<int>(std::min<long long>(p, max_));
        int px = PixelOf(v);
        for (int i = 0; i < 3; ++i) {
          if (Vertical())
            SetPixel(dc, thumb.right + 1 + i, px, c);
          else
            SetPixel(dc, px, thumb.bottom + 1 + i, c);
        }
        if (p >= max_) break;
      }
    }
    if (!(style & TBS_NOTHUMB)) {
      RECT thumb = ThumbRect();
      FillSys(dc, thumb, dragging_ ? COLOR_3DLIGHT : COLOR_BTNFACE);
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
    if (focused_) {
      RECT f = rc;
      DrawFocusRect(dc, &f);
    }
  }

  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
  int line_ = 1;
  int page_ = 20;
  int freq_ = 1;
  bool focused_ = false;
  bool dragging_ = false;
  bool paging_ = false;
  WORD pageCode_ = TB_PAGEUP;
  int grab_ = 0;
};

}  // namespace

void RegisterTrackbar() { RegisterControlClass(TRACKBAR_CLASS, &ControlProc<Trackbar>, 0, 0); }

}  // namespace w32::controls
