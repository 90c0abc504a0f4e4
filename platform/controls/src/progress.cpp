// Progress bar.

#include <algorithm>

#include "internal.h"

namespace w32::controls {
namespace {

class Progress : public Control {
 public:
  Progress(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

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
      case PBM_SETRANGE: {
        LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
        SetRange(LOWORD(lParam), HIWORD(lParam));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return old;
      }
      case PBM_GETRANGE: {
        if (lParam != 0) {
          auto* r = reinterpret_cast<PBRANGE*>(lParam);
          r->iLow = low_;
          r->iHigh = high_;
        }
        return wParam ? low_ : high_;
      }
      case PBM_SETPOS:
        return SetPos(static_cast<int>(wParam));
      case PBM_DELTAPOS:
        return SetPos(pos_ + static_cast<int>(wParam));
      case PBM_SETSTEP: {
        int old = step_;
        step_ = static_cast<int>(wParam);
        return old;
      }
      case PBM_STEPIT: {
        // Stepping past the end wraps to the start, as on the platform.
        int next = pos_ + step_;
        if (next > high_) next = low_ + (next - high_);
        if (next < low_) next = high_ - (low_ - next);
        return SetPos(next);
      }
      case PBM_GETPOS:
        return pos_;
      case PBM_SETBARCOLOR: {
        COLORREF old = bar_;
        bar_ = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return old;
      }
      case PBM_SETBKCOLOR: {
        COLORREF old = bk_;
        bk_ = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return old;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  void SetRange(int low, int high) {
    low_ = low;
    high_ = std::max(low, high);
    pos_ = Clamp(pos_, low_, high_);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  LRESULT SetPos(int pos) {
    int old = pos_;
    pos_ = Clamp(pos, low_, high_);
    if (pos_ != old) InvalidateRect(hwnd_, nullptr, FALSE);
    return old;
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HBRUSH bk = CreateSolidBrush(bk_ == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : bk_);
    FillRect(dc, &rc, bk);
    DeleteObject(bk);
    DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(&rc, -1, -1);
    bool vertical = (Style() & PBS_VERTICAL) != 0;
    int length = vertical ? rc.bottom - rc.top : rc.right - rc.left;
    long long range = static_cast<long long>(high_) - low_;
    int filled =
        range <= 0 ? 0 : static_cast<int>(static_cast<long long>(pos_ - low_) * length / range);
    HBRUSH bar = CreateSolidBrush(bar_ == CLR_INVALID ? GetSysColor(COLOR_HIGHLIGHT) : bar_);
    if (Style() & PBS_SMOOTH) {
      RECT f = vertical ? Rect(rc.left, rc.bottom - filled, rc.right, rc.bottom)
                        : Rect(rc.left, rc.top, rc.left + filled, rc.bottom);
      FillRect(dc, &f, bar);
    } else {
      // Blocks two thirds of the height wide, two pixels apart.
      int thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
      int block = std::max(2, thickness * 2 / 3);
      int count = (filled + block + 1) / (block + 2);
      for (int i = 0; i < count; ++i) {
        int a = i * (block + 2);
        int b = std::min(a + block, length);
        if (a >= length) break;
        RECT f = vertical ? Rect(rc.left, rc.bottom - b, rc.right, rc.bottom - a)
                          : Rect(rc.left + a, rc.top, rc.left + b, rc.bottom);
        FillRect(dc, &f, bar);
      }
    }
    DeleteObject(bar);
  }

  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int step_ = 10;
  COLORREF bar_ = CLR_INVALID;
  COLORREF bk_ = CLR_INVALID;
};

}  // namespace

void RegisterProgress() { RegisterControlClass(PROGRESS_CLASS, &ControlProc<Progress>, 0, 0); }

}  // namespace w32::controls
