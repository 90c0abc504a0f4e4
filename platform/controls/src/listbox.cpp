// List box.

#include <algorithm>
#include <cstring>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

class ListBox : public Control {
 public:
  ListBox(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) {
      itemHeight_ = 0;
      return r;
    }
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
        Invalidate();
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        Invalidate();
        if (Style() & LBS_NOTIFY) NotifyParent(hwnd_, focused_ ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (BarClick(lParam)) return 0;
        if (msg == WM_LBUTTONDBLCLK) return DoubleClick(lParam);
        return Click(lParam);
      case WM_MOUSEMOVE: {
        int top = top_;
        RECT bar;
        if (BarShown(&bar) &&
            bar_.MouseMove(bar, BarRows(), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &top))
          SetTop(top);
        return 0;
      }
      case WM_LBUTTONUP:
        bar_.ButtonUp(hwnd_);
        return 0;
      case WM_TIMER: {
        int top = top_;
        RECT bar = RowScrollBar::Place(Client());
        if (bar_.Timer(hwnd_, wParam, bar, BarRows(), &top)) SetTop(top);
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (static_cast<HWND>(lParam) != hwnd_) bar_.CaptureLost(hwnd_);
        return 0;
      case WM_MOUSEWHEEL: {
        int step = MultiColumn() ? RowsPerColumn() : 3;
        SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * step);
        return 0;
      }
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        std::string s = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        int count = static_cast<int>(items_.size());
        int at = count;
        if (msg == LB_INSERTSTRING) {
          at = static_cast<int>(wParam);
          if (at == -1) at = count;
          if (at < 0 || at > count) return LB_ERR;
        } else if (Style() & LBS_SORT) {
          at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), s,
                                                 [](const std::string& a, const Item& b) {
                                                   return CompareNoCase(a, b.text) < 0;
                                                 }) -
                                items_.begin());
        }
        items_.insert(items_.begin() + at, Item{s, 0, false});
        if (sel_ >= at) ++sel_;
        if (caret_ >= at && caret_ < count) ++caret_;
        Invalidate();
        return at;
      }
      case LB_DELETESTRING: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        items_.erase(items_.begin() + i);
        if (sel_ == i)
          sel_ = -1;
        else if (sel_ > i)
          --sel_;
        if (caret_ >= static_cast<int>(items_.size())) caret_ = static_cast<int>(items_.size()) - 1;
        SetTop(top_);
        Invalidate();
        return static_cast<LRESULT>(items_.size());
      }
      case LB_RESETCONTENT:
        items_.clear();
        sel_ = -1;
        caret_ = 0;
        top_ = 0;
        Invalidate();
        return 0;
      case LB_GETCOUNT:
        return static_cast<LRESULT>(items_.size());
      case LB_GETTEXT: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) return LB_ERR;
        const std::string& s = items_[static_cast<size_t>(i)].text;
        std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
      }
      case LB_GETTEXTLEN: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        return static_cast<LRESULT>(items_[static_cast<size_t>(i)].text.size());
      }
      case LB_GETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        return items_[static_cast<size_t>(i)].data;
      }
      case LB_SETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        items_[static_cast<size_t>(i)].data = lParam;
        return LB_OKAY;
      }
      case LB_SETCURSEL: {
        if (Multiple()) return LB_ERR;
        int i = static_cast<int>(wParam);
        if (i == -1) {
          sel_ = -1;
          Invalidate();
          return LB_ERR;  // the platform answers LB_ERR when clearing
        }
        if (!Valid(i)) return LB_ERR;
        sel_ = caret_ = i;
        EnsureVisible(i);
        Invalidate();
        return i;
      }
      case LB_GETCURSEL:
        if (Multiple()) return caret_ < static_cast<int>(items_.size()) ? caret_ : LB_ERR;
        return sel_;
      case LB_SETSEL: {
        if (!Multiple()) return LB_ERR;
        int i = static_cast<int>(static_cast<int>(lParam));
        if (i == -1) {
          for (Item& it : items_) it.selected = wParam != 0;
        } else {
          if (!Valid(i)) return LB_ERR;
          items_[static_cast<size_t>(i)].selected = wParam != 0;
        }
        Invalidate();
        return LB_OKAY;
      }
      case LB_GETSEL: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        return Multiple() ? (items_[static_cast<size_t>(i)].selected ? 1 : 0) : (sel_ == i ? 1 : 0);
      }
      case LB_GETSELCOUNT: {
        if (!Multiple()) return LB_ERR;
        return std::count_if(items_.begin(), items_.end(),
                             [](const Item& it) { return it.selected; });
      }
      case LB_GETTOPINDEX:
        return top_;
      case LB_SETTOPINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) && !(i == 0 && items_.empty())) return LB_ERR;
        SetTop(i);
        return LB_OKAY;
      }
      case LB_SETCARETINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return LB_ERR;
        caret_ = i;
        EnsureVisible(i);
        Invalidate();
        return LB_OKAY;
      }
      case LB_GETCARETINDEX:
        return caret_;
      case LB_SETCOLUMNWIDTH:
        columnWidth_ = std::max(1, static_cast<int>(wParam));
        Invalidate();
        return 0;
      case LB_GETITEMHEIGHT:
        return ItemHeight();
      case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        itemHeight_ = LOWORD(lParam);
        Invalidate();
        return 0;
      case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (!Valid(i) || lParam == 0) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(i);
        return 1;
      }
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
      case LB_SELECTSTRING: {
        std::string s = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        int found = Find(static_cast<int>(wParam), s, msg == LB_FINDSTRINGEXACT);
        if (msg == LB_SELECTSTRING && found >= 0 && !Multiple()) {
          sel_ = caret_ = found;
          EnsureVisible(found);
          Invalidate();
        }
        return found;
      }
      case LB_ITEMFROMPOINT: {
        int i = ItemFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return i < 0 ? MAKELONG(0xFFFF, 1) : MAKELONG(static_cast<WORD>(i), 0);
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  struct Item {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
  };

  static int CompareNoCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      int x = std::tolower(static_cast<unsigned char>(a[i]));
      int y = std::tolower(static_cast<unsigned char>(b[i]));
      if (x != y) return x - y;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  }

  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }

  LRESULT Click(LPARAM lParam) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    int index = ItemFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (index >= 0) UserSelect(index, true);
    return 0;
  }
  LRESULT DoubleClick(LPARAM lParam) {
    int index = ItemFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (index >= 0 && (Style() & LBS_NOTIFY)) NotifyParent(hwnd_, LBN_DBLCLK);
    return 0;
  }

  RECT Client() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return rc;
  }
  // A single-column list with WS_VSCROLL shows its vertical scroll bar while
  // the items do not fit, and always (disabled while they fit) with
  // LBS_DISABLENOSCROLL.
  RowScrollBar::Rows BarRows() const {
    return RowScrollBar::Rows{static_cast<int>(items_.size()), RowsPerColumn(), top_};
  }
  bool BarShown(RECT* bar = nullptr) const {
    const DWORD style = Style();
    if (!(style & WS_VSCROLL) || MultiColumn()) return false;
    if (!(style & LBS_DISABLENOSCROLL) && !RowScrollBar::Needed(BarRows())) return false;
    if (bar != nullptr) *bar = RowScrollBar::Place(Client());
    return true;
  }
  // The client area the items use (left of a shown bar).
  RECT Area() const {
    RECT rc = Client();
    RECT bar;
    if (BarShown(&bar)) rc.right = bar.left;
    return rc;
  }
  // A click on the scroll bar (quick clicks come as double clicks).
  bool BarClick(LPARAM lParam) {
    RECT bar;
    int top = top_;
    if (!BarShown(&bar) ||
        !bar_.ButtonDown(hwnd_, bar, BarRows(), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                         &top))
      return false;
    SetTop(top);
    return true;
  }
  bool Multiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool MultiColumn() const { return (Style() & LBS_MULTICOLUMN) != 0; }
  void Invalidate() {
    if (!(Style() & LBS_NOREDRAW)) InvalidateRect(hwnd_, nullptr, TRUE);
  }

  int ItemHeight() const {
    if (itemHeight_ > 0) return itemHeight_;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = std::max(1, FontHeight(dc));
    SelectObject(dc, old);
    DeleteDC(dc);
    return h;
  }
  int RowsPerColumn() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>((rc.bottom - rc.top) / ItemHeight()));
  }
  int VisibleColumns() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>((rc.right - rc.left) / columnWidth_));
  }
  int PageSize() const {
    return MultiColumn() ? RowsPerColumn() * VisibleColumns() : RowsPerColumn();
  }

  RECT ItemRect(int i) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int h = ItemHeight();
    if (MultiColumn()) {
      int rows = RowsPerColumn();
      int col = (i - top_) >= 0 ? (i - top_) / rows : -((top_ - i + rows - 1) / rows);
      int row = ((i - top_) % rows + rows) % rows;
      return Rect(col * columnWidth_, row * h, (col + 1) * columnWidth_, (row + 1) * h);
    }
    int y = (i - top_) * h;
    return Rect(0, y, Area().right, y + h);
  }

  int ItemFromPoint(int x, int y) const {
    if (x < 0 || y < 0 || x >= Area().right) return -1;
    int h = ItemHeight();
    int i;
    if (MultiColumn()) {
      int rows = RowsPerColumn();
      if (y / h >= rows) return -1;
      i = top_ + (x / columnWidth_) * rows + y / h;
    } else {
      i = top_ + y / h;
    }
    return Valid(i) ? i : -1;
  }

  void SetTop(int top) {
    int count = static_cast<int>(items_.size());
    int maxTop = std::max(0, count - PageSize());
    if (MultiColumn()) {
      int rows = RowsPerColumn();
      maxTop = std::max(0, ((count + rows - 1) / rows - VisibleColumns()) * rows);
      top = (Clamp(top, 0, maxTop) / rows) * rows;
    }
    top = Clamp(top, 0, maxTop);
    if (top != top_) {
      top_ = top;
      Invalidate();
    }
  }

  void EnsureVisible(int i) {
    if (MultiColumn()) {
      int rows = RowsPerColumn();
      int col = i / rows, first = top_ / rows;
      if (col < first)
        SetTop(col * rows);
      else if (col >= first + VisibleColumns())
        SetTop((col - VisibleColumns() + 1) * rows);
      return;
    }
    if (i < top_)
      SetTop(i);
    else if (i >= top_ + RowsPerColumn())
      SetTop(i - RowsPerColumn() + 1);
  }

  int Find(int after, const std::string& s, bool exact) const {
    int n = static_cast<int>(items_.size());
    if (n == 0) return LB_ERR;
    int start = (after < -1 || after >= n) ? -1 : after;
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      const std::string& t = items_[static_cast<size_t>(i)].text;
      if (exact ? CompareNoCase(t, s) == 0
                : (t.size() >= s.size() && CompareNoCase(t.substr(0, s.size()), s) == 0))
        return i;
    }
    return LB_ERR;
  }

  // A selection by the operator: notifies LBN_SELCHANGE with LBS_NOTIFY.
  void UserSelect(int i, bool toggle) {
    if (Style() & LBS_NOSEL) return;
    caret_ = i;
    if (Multiple()) {
      if (toggle)
        items_[static_cast<size_t>(i)].selected = !items_[static_cast<size_t>(i)].selected;
    } else {
      if (sel_ == i) {
        EnsureVisible(i);
        Invalidate();
        return;
      }
      sel_ = i;
    }
    EnsureVisible(i);
    Invalidate();
    if (Style() & LBS_NOTIFY) NotifyParent(hwnd_, LBN_SELCHANGE);
  }

  void OnKey(int vk) {
    int n = static_cast<int>(items_.size());
    if (n == 0) return;
    int cur = Multiple() ? caret_ : sel_;
    int rows = RowsPerColumn();
    int next = cur;
    switch (vk) {
      case VK_UP:
        next = cur < 0 ? 0 : cur - 1;
        break;
      case VK_DOWN:
        next = cur < 0 ? 0 : cur + 1;
        break;
      case VK_LEFT:
        next = MultiColumn() ? cur - rows : cur - 1;
        break;
      case VK_RIGHT:
        next = MultiColumn() ? cur + rows : cur + 1;
        break;
      case VK_PRIOR:
        next = cur - PageSize() + (MultiColumn() ? 0 : 1);
        break;
      case VK_NEXT:
        next = cur + PageSize() - (MultiColumn() ? 0 : 1);
        break;
      case VK_HOME:
        next = 0;
        break;
      case VK_END:
        next = n - 1;
        break;
      case VK_SPACE:
        if (Multiple() && Valid(caret_)) UserSelect(caret_, true);
        return;
      default:
        return;
    }
    next = Clamp(next, 0, n - 1);
    if (Multiple()) {
      caret_ = next;
      EnsureVisible(next);
      Invalidate();
    } else {
      UserSelect(next, false);
    }
  }

  void Paint(HDC dc) {
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    RECT rc = Area();
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH bg = ParentBrush(hwnd_, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
    FillRect(dc, &rc, bg);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, Font());
    COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    for (int i = top_; i < static_cast<int>(items_.size()); ++i) {
      RECT ir = ItemRect(i);
      if (ir.top >= rc.bottom && !MultiColumn()) break;
      if (ir.left >= rc.right) break;
      bool selected = Multiple() ? items_[static_cast<size_t>(i)].selected : sel_ == i;
      if (selected) {
        FillSys(dc, ir, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, text);
      }
      RECT tr = ir;
      tr.left += 2;
      const std::string& s = items_[static_cast<size_t>(i)].text;
      DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (focused_ && i == (Multiple() ? caret_ : sel_)) DrawFocusRect(dc, &ir);
    }
    SelectObject(dc, old);
    RECT bar;
    if (BarShown(&bar)) bar_.Paint(dc, bar, BarRows(), enabled);
  }

  std::vector<Item> items_;
  RowScrollBar bar_;
  int sel_ = -1;
  int caret_ = 0;
  int top_ = 0;
  int columnWidth_ = 64;
  int itemHeight_ = 0;
  bool focused_ = false;
};

}  // namespace

void RegisterListBox() { RegisterControlClass(WC_LISTBOX, &ControlProc<ListBox>, CS_DBLCLKS, 0); }

}  // namespace w32::controls
