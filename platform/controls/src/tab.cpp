// Tab control.

#include <algorithm>
#include <cstring>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

class TabControl : public Control {
 public:
  TabControl(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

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
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = GetFocus() == hwnd_;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_LBUTTONDOWN: {
        int i = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (i < 0) return 0;
        if (!(Style() & TCS_FOCUSNEVER) && GetFocus() != hwnd_) SetFocus(hwnd_);
        UserSelect(i);
        return 0;
      }
      case WM_KEYDOWN:
        if (wParam == VK_LEFT && cur_ > 0) UserSelect(cur_ - 1);
        if (wParam == VK_RIGHT && cur_ + 1 < Count()) UserSelect(cur_ + 1);
        return 0;
      case TCM_GETITEMCOUNT:
        return Count();
      case TCM_INSERTITEMA: {
        auto* it = reinterpret_cast<const TCITEMA*>(lParam);
        int at = static_cast<int>(wParam);
        if (it == nullptr || at < 0) return -1;
        at = std::min(at, Count());
        Item item;
        Apply(item, *it);
        items_.insert(items_.begin() + at, item);
        if (cur_ >= at) ++cur_;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return at;
      }
      case TCM_SETITEMA: {
        auto* it = reinterpret_cast<const TCITEMA*>(lParam);
        if (!Valid(static_cast<int>(wParam)) || it == nullptr) return FALSE;
        Apply(items_[wParam], *it);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      }
      case TCM_GETITEMA: {
        auto* it = reinterpret_cast<TCITEMA*>(lParam);
        if (!Valid(static_cast<int>(wParam)) || it == nullptr) return FALSE;
        const Item& item = items_[wParam];
        if ((it->mask & TCIF_TEXT) && it->pszText != nullptr && it->cchTextMax > 0) {
          size_t n = std::min(item.text.size(), static_cast<size_t>(it->cchTextMax - 1));
          std::memcpy(it->pszText, item.text.data(), n);
          it->pszText[n] = '\0';
        }
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
        if (it->mask & TCIF_PARAM) it->lParam = item.param;
        return TRUE;
      }
      case TCM_DELETEITEM: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return FALSE;
        items_.erase(items_.begin() + i);
        if (cur_ == i)
          cur_ = -1;
        else if (cur_ > i)
          --cur_;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      }
      case TCM_DELETEALLITEMS:
        items_.clear();
        cur_ = -1;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS:
        return cur_;
      case TCM_SETCURSEL:
      case TCM_SETCURFOCUS: {
        int i = static_cast<int>(wParam);
        int old = cur_;
        if (!Valid(i)) return -1;
        cur_ = i;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return msg == TCM_SETCURSEL ? old : 0;
      }
      case TCM_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(i);
        return TRUE;
      }
      case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        int i = HitTest(info->pt);
        info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return i;
      }
      case TCM_SETIMAGELIST: {
        HIMAGELIST old = images_;
        images_ = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
      }
      case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(images_);
      case TCM_GETROWCOUNT:
        return 1;
      case TCM_SETITEMSIZE: {
        LRESULT old = MAKELONG(fixedWidth_, fixedHeight_);
        fixedWidth_ = LOWORD(lParam);
        fixedHeight_ = HIWORD(lParam);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return old;
      }
      case TCM_ADJUSTRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr) return 0;
        int h = RowHeight();
        if (wParam) {  // display area -> window rectangle
          rc->left -= 4;
          rc->right += 4;
          rc->top -= h + 4;
          rc->bottom += 4;
        } else {  // window rectangle -> display area
          rc->left += 4;
          rc->right -= 4;
          rc->top += h + 4;
          rc->bottom -= 4;
        }
        return 0;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  struct Item {
    std::string text;
    int image = -1;
    LPARAM param = 0;
  };

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }

  static void Apply(Item& item, const TCITEMA& it) {
    if (it.mask & TCIF_TEXT) item.text = it.pszText != nullptr ? it.pszText : "";
    if (it.mask & TCIF_IMAGE) item.image = it.iImage;
    if (it.mask & TCIF_PARAM) item.param = it.lParam;
  }

  int ImageWidth() const {
    int cx = 0, cy = 0;
    if (images_ != nullptr) ImageList_GetIconSize(images_, &cx, &cy);
    return cx;
  }
  int RowHeight() const {
    if (fixedHeight_ > 0) return fixedHeight_;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = FontHeight(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    int cx = 0, cy = 0;
    if (images_ != nullptr) ImageList_GetIconSize(images_, &cx, &cy);
    return std::max(h, cy) + 7;
  }
  int ItemWidth(int i) const {
    if (fixedWidth_ > 0) return fixedWidth_;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int w = TextWidth(dc, items_[static_cast<size_t>(i)].text) + 12;
    SelectObject(dc, old);
    DeleteDC(dc);
    if (items_[static_cast<size_t>(i)].image >= 0 && images_ != nullptr) w += ImageWidth() + 3;
    return std::max(w, 20);
  }
  RECT ItemRect(int i) const {
    int x = 2;
    for (int k = 0; k < i; ++k) x += ItemWidth(k);
    return Rect(x, 2, x + ItemWidth(i), 2 + RowHeight());
  }
  int HitTest(POINT pt) const {
    for (int i = 0; i < Count(); ++i) {
      RECT rc = ItemRect(i);
      if (PtInRect(&rc, pt)) return i;
    }
    return -1;
  }

  void UserSelect(int i) {
    if (i == cur_) return;
    NMHDR hdr;
    if (NotifyParent(hwnd_, TCN_SELCHANGING, &hdr) != 0) return;
    if (!IsWindow(hwnd_)) return;
    cur_ = i;
    InvalidateRect(hwnd_, nullptr, TRUE);
    NMHDR done;
    NotifyParent(hwnd_, TCN_SELCHANGE, &done);
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillRect(dc, &rc, ParentBrush(hwnd_, dc, WM_CTLCOLORDLG, COLOR_BTNFACE));
    int h = RowHeight();
    RECT body = Rect(0, h + 2, rc.right, rc.bottom);
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    for (int i = 0; i < Count(); ++i) {
      RECT ir = ItemRect(i);
      if (i == cur_) InflateRect(&ir, 2, 2);
      FillSys(dc, ir, COLOR_BTNFACE);
      DrawEdge(dc, &ir, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
      RECT tr = ir;
      tr.left += 6;
      const Item& item = items_[static_cast<size_t>(i)];
      if (item.image >= 0 && images_ != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images_, &cx, &cy);
        ImageList_Draw(images_, item.image, dc, tr.left, (tr.top + tr.bottom - cy) / 2,
                       ILD_TRANSPARENT);
        tr.left += cx + 3;
      }
      DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (i == cur_ && focused_) {
        RECT fr = ir;
        InflateRect(&fr, -3, -3);
        DrawFocusRect(dc, &fr);
      }
    }
    SelectObject(dc, old);
  }

  std::vector<Item> items_;
  int cur_ = -1;
  HIMAGELIST images_ = nullptr;
  int fixedWidth_ = 0, fixedHeight_ = 0;
  bool focused_ = false;
};

}  // namespace

void RegisterTab() { RegisterControlClass(WC_TABCONTROL, &ControlProc<TabControl>, 0, 0); }

}  // namespace w32::controls
