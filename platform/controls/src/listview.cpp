// List view in report mode.

#include <algorithm>
#include <cstring>
#include <vector>

#include "internal.h"

namespace w32::controls {
namespace {

class ListView : public Control {
 public:
  ListView(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}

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
        Invalidate();
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        focused_ = msg == WM_SETFOCUS;
        Invalidate();
        NMHDR hdr;
        NotifyParent(hwnd_, focused_ ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        // The scroll bar's arrows take quick clicks as clicks, not double clicks.
        int top = top_;
        RECT bar;
        if (BarShown(&bar) &&
            bar_.ButtonDown(hwnd_, bar, BarRows(),
                            POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &top)) {
          SetTop(top);
          return 0;
        }
        return OnClick(msg, lParam);
      }
      case WM_RBUTTONDOWN:
        return OnClick(msg, lParam);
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
        RECT bar;
        if (!BarShown(&bar)) bar = RowScrollBar::Place(Client());
        if (bar_.Timer(hwnd_, wParam, bar, BarRows(), &top)) SetTop(top);
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (static_cast<HWND>(lParam) != hwnd_) bar_.CaptureLost(hwnd_);
        return 0;
      case WM_MOUSEWHEEL:
        SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = exStyle_;
        DWORD mask = wParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wParam);
        exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate();
        return old;
      }
      case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return exStyle_;
      case LVM_INSERTCOLUMNA: {
        auto* col = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (col == nullptr) return -1;
        int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(columns_.size()));
        Column c;
        if (col->mask & LVCF_FMT) c.fmt = col->fmt;
        if (col->mask & LVCF_WIDTH) c.width = col->cx;
        if ((col->mask & LVCF_TEXT) && col->pszText != nullptr) c.text = col->pszText;
        columns_.insert(columns_.begin() + at, c);
        // Sub-items follow their column.
        if (!columns_.empty() && at > 0)
          for (Row& row : rows_)
            if (static_cast<int>(row.texts.size()) > at)
              row.texts.insert(row.texts.begin() + at, std::string());
        Invalidate();
        return at;
      }
      case LVM_DELETECOLUMN: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(columns_.size())) return FALSE;
        columns_.erase(columns_.begin() + i);
        for (Row& row : rows_)
          if (static_cast<int>(row.texts.size()) > i) row.texts.erase(row.texts.begin() + i);
        Invalidate();
        return TRUE;
      }
      case LVM_GETCOLUMNA:
      case LVM_SETCOLUMNA: {
        int i = static_cast<int>(wParam);
        auto* col = reinterpret_cast<LVCOLUMNA*>(lParam);
        if (col == nullptr || i < 0 || i >= static_cast<int>(columns_.size())) return FALSE;
        Column& c = columns_[static_cast<size_t>(i)];
        if (msg == LVM_SETCOLUMNA) {
          if (col->mask & LVCF_FMT) c.fmt = col->fmt;
          if (col->mask & LVCF_WIDTH) c.width = col->cx;
          if ((col->mask & LVCF_TEXT) && col->pszText != nullptr) c.text = col->pszText;
          Invalidate();
        } else {
          if (col->mask & LVCF_FMT) col->fmt = c.fmt;
          if (col->mask & LVCF_WIDTH) col->cx = c.width;
          if ((col->mask & LVCF_TEXT) && col->pszText != nullptr && col->cchTextMax > 0)
            lstrcpynA(col->pszText, c.text.c_str(), col->cchTextMax);
          if (col->mask & LVCF_SUBITEM) col->iSubItem = i;
        }
        return TRUE;
      }
      case LVM_GETCOLUMNWIDTH: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(columns_.size())) return 0;
        return columns_[static_cast<size_t>(i)].width;
      }
      case LVM_SETCOLUMNWIDTH: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(columns_.size())) return FALSE;
        columns_[static_cast<size_t>(i)].width =
            std::max(0, static_cast<int>(static_cast<SHORT>(LOWORD(lParam))));
        Invalidate();
        return TRUE;
      }
      case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(rows_.size());
      case LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr || item->iSubItem != 0) return -1;
        int at = std::clamp(item->iItem, 0, static_cast<int>(rows_.size()));
        Row row;
        row.texts.resize(std::max<size_t>(1, columns_.size()));
        if ((item->mask & LVIF_TEXT) && item->pszText != nullptr &&
            item->pszText != LPSTR_TEXTCALLBACK)
          row.texts[0] = item->pszText;
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_STATE)
          row.state = item->state & item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
        rows_.insert(rows_.begin() + at, row);
        if (mark_ >= at) ++mark_;
        Invalidate();
        NMLISTVIEW nm;
        nm.iItem = at;
        NotifyParent(hwnd_, LVN_INSERTITEM, &nm.hdr);
        return at;
      }
      case LVM_DELETEITEM: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return FALSE;
        NMLISTVIEW nm;
        nm.iItem = i;
        nm.lParam = rows_[static_cast<size_t>(i)].param;
        NotifyParent(hwnd_, LVN_DELETEITEM, &nm.hdr);
        if (!Valid(i)) return FALSE;
        rows_.erase(rows_.begin() + i);
        if (mark_ == i)
          mark_ = -1;
        else if (mark_ > i)
          --mark_;
        SetTop(top_);
        Invalidate();
        return TRUE;
      }
      case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm;
        nm.iItem = -1;
        NotifyParent(hwnd_, LVN_DELETEALLITEMS, &nm.hdr);
        rows_.clear();
        mark_ = -1;
        top_ = 0;
        Invalidate();
        return TRUE;
      }
      case LVM_SETITEMA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr || !Valid(item->iItem)) return FALSE;
        if (item->mask & LVIF_TEXT) {
          if (!SetText(item->iItem, item->iSubItem, item->pszText)) return FALSE;
        }
        if (item->iSubItem == 0) {
          if (item->mask & LVIF_PARAM) rows_[static_cast<size_t>(item->iItem)].param = item->lParam;
          if (item->mask & LVIF_STATE) SetState(item->iItem, item->state, item->stateMask);
        }
        Invalidate();
        return TRUE;
      }
      case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr || !Valid(item->iItem)) return FALSE;
        const Row& row = rows_[static_cast<size_t>(item->iItem)];
        if ((item->mask & LVIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0)
          lstrcpynA(item->pszText, Text(item->iItem, item->iSubItem).c_str(), item->cchTextMax);
        if (item->mask & LVIF_PARAM) item->lParam = row.param;
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
      }
      case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr) return FALSE;
        if (!SetText(static_cast<int>(wParam), item->iSubItem, item->pszText)) return FALSE;
        Invalidate();
        return TRUE;
      }
      case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr || !Valid(static_cast<int>(wParam)) || item->pszText == nullptr ||
            item->cchTextMax <= 0)
          return 0;
        lstrcpynA(item->pszText, Text(static_cast<int>(wParam), item->iSubItem).c_str(),
                  item->cchTextMax);
        return lstrlenA(item->pszText);
      }
      case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr) return FALSE;
        int i = static_cast<int>(wParam);
        if (i == -1) {
          for (int k = 0; k < static_cast<int>(rows_.size()); ++k)
            SetState(k, item->state, item->stateMask);
          return TRUE;
        }
        if (!Valid(i)) return FALSE;
        SetState(i, item->state, item->stateMask);
        return TRUE;
      }
      case LVM_GETITEMSTATE: {
        int i = static_cast<int>(wParam);
        if (!Valid(i)) return 0;
        return rows_[static_cast<size_t>(i)].state & static_cast<UINT>(lParam);
      }
      case LVM_GETNEXTITEM: {
        int start = static_cast<int>(wParam);
        UINT flags = LOWORD(lParam);
        for (int i = std::max(0, start + 1); i < static_cast<int>(rows_.size()); ++i) {
          UINT st = rows_[static_cast<size_t>(i)].state;
          if (((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) ||
              ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)))
            continue;
          return i;
        }
        return -1;
      }
      case LVM_GETSELECTEDCOUNT:
        return std::count_if(rows_.begin(), rows_.end(),
                             [](const Row& row) { return (row.state & LVIS_SELECTED) != 0; });
      case LVM_GETSELECTIONMARK:
        return mark_;
      case LVM_SETSELECTIONMARK: {
        int old = mark_;
        mark_ = static_cast<int>(lParam);
        return old;
      }
      case LVM_GETTOPINDEX:
        return top_;
      case LVM_GETCOUNTPERPAGE:
        return PerPage();
      case LVM_ENSUREVISIBLE:
        if (!Valid(static_cast<int>(wParam))) return FALSE;
        EnsureVisible(static_cast<int>(wParam));
        return TRUE;
      case LVM_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!Valid(i) || rc == nullptr) return FALSE;
        bool label = rc->left == static_cast<LONG>(LVIR_LABEL);
        *rc = RowRect(i);
        if (label) rc->right = rc->left + ColumnWidth(0);
        return TRUE;
      }
      case LVM_HITTEST:
      case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        int sub = 0;
        info->iItem = HitTest(info->pt, &sub, true);
        info->iSubItem = sub;
        info->flags = info->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return info->iItem;
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  struct Column {
    std::string text;
    int width = 60;
    int fmt = LVCFMT_LEFT;
  };
  struct Row {
    std::vector<std::string> texts;
    LPARAM param = 0;
    UINT state = 0;
  };

  bool Valid(int i) const { return i >= 0 && i < static_cast<int>(rows_.size()); }
  bool Single() const { return (Style() & LVS_SINGLESEL) != 0; }
  bool HasHeader() const { return !(Style() & LVS_NOCOLUMNHEADER); }
  void Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }
  int ColumnWidth(int i) const {
    return i < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(i)].width : 0;
  }

  std::string Text(int item, int sub) const {
    const Row& row = rows_[static_cast<size_t>(item)];
    if (sub < 0 || sub >= static_cast<int>(row.texts.size())) return {};
    return row.texts[static_cast<size_t>(sub)];
  }

  bool SetText(int item, int sub, LPCSTR text) {
    if (!Valid(item) || sub < 0 || (sub > 0 && sub >= static_cast<int>(columns_.size())))
      return false;
    Row& row = rows_[static_cast<size_t>(item)];
    if (static_cast<int>(row.texts.size()) <= sub) row.texts.resize(static_cast<size_t>(sub) + 1);
    row.texts[static_cast<size_t>(sub)] = text != nullptr && text != LPSTR_TEXTCALLBACK ? text : "";
    return true;
  }

  int RowHeight() const {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = FontHeight(dc) + 2;
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::max(1, h);
  }
  int HeaderHeight() const { return HasHeader() ? RowHeight() + 4 : 0; }
  RECT Client() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return rc;
  }
  // The vertical scroll bar shows while the rows do not fit, unless the
  // style says LVS_NOSCROLL.
  RowScrollBar::Rows BarRows() const {
    return RowScrollBar::Rows{static_cast<int>(rows_.size()), PerPage(), top_};
  }
  bool BarShown(RECT* bar = nullptr) const {
    if ((Style() & LVS_NOSCROLL) || !RowScrollBar::Needed(BarRows())) return false;
    if (bar != nullptr) *bar = RowScrollBar::Place(Client());
    return true;
  }
  // The client area the header and the rows use (left of a shown bar).
  RECT Area() const {
    RECT rc = Client();
    RECT bar;
    if (BarShown(&bar)) rc.right = bar.left;
    return rc;
  }
  int PerPage() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>((rc.bottom - rc.top - HeaderHeight()) / RowHeight()));
  }

  RECT RowRect(int i) const {
    int y = HeaderHeight() + (i - top_) * RowHeight();
    int width = 0;
    for (const Column& c : columns_) width += c.width;
    return Rect(0, y, width, y + RowHeight());
  }

  // The row under a client point, -1 for none; without full-row selection
  // only the first column's label counts, unless `anyColumn`.
  int HitTest(POINT pt, int* sub, bool anyColumn) const {
    if (pt.y < HeaderHeight() || pt.x < 0 || pt.x >= Area().right) return -1;
    int i = top_ + (pt.y - HeaderHeight()) / RowHeight();
    if (!Valid(i)) return -1;
    int x = 0, col = -1;
    for (size_t c = 0; c < columns_.size(); ++c) {
      if (pt.x >= x && pt.x < x + columns_[c].width) col = static_cast<int>(c);
      x += columns_[c].width;
    }
    if (col < 0) return -1;
    if (sub) *sub = col;
    if (col > 0 && !anyColumn && !(exStyle_ & LVS_EX_FULLROWSELECT)) return -1;
    return i;
  }

  void SetTop(int top) {
    int maxTop = std::max(0, static_cast<int>(rows_.size()) - PerPage());
    top = Clamp(top, 0, maxTop);
    if (top != top_) {
      top_ = top;
      Invalidate();
    }
  }
  void EnsureVisible(int i) {
    if (i < top_)
      SetTop(i);
    else if (i >= top_ + PerPage())
      SetTop(i - PerPage() + 1);
  }

  // Changes an item's state bits and reports the change (LVN_ITEMCHANGED),
  // also when a program made it.
  void SetState(int i, UINT state, UINT mask) {
    mask &= LVIS_SELECTED | LVIS_FOCUSED;
    Row& row = rows_[static_cast<size_t>(i)];
    UINT old = row.state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return;
    // One focused item; one selected item in single-selection mode.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
      for (int k = 0; k < static_cast<int>(rows_.size()); ++k)
        if (k != i && (rows_[static_cast<size_t>(k)].state & LVIS_FOCUSED))
          SetState(k, 0, LVIS_FOCUSED);
    }
    if (Single() && (now & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
      for (int k = 0; k < static_cast<int>(rows_.size()); ++k)
        if (k != i && (rows_[static_cast<size_t>(k)].state & LVIS_SELECTED))
          SetState(k, 0, LVIS_SELECTED);
    }
    if (!Valid(i)) return;
    rows_[static_cast<size_t>(i)].state = now;
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED)) mark_ = i;
    Invalidate();
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = rows_[static_cast<size_t>(i)].param;
    NotifyParent(hwnd_, LVN_ITEMCHANGED, &nm.hdr);
  }

  void SelectOnly(int i) {
    for (int k = 0; k < static_cast<int>(rows_.size()); ++k) {
      if (k != i && (rows_[static_cast<size_t>(k)].state & LVIS_SELECTED))
        SetState(k, 0, LVIS_SELECTED);
    }
    if (Valid(i)) {
      SetState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      EnsureVisible(i);
    }
  }

  LRESULT OnClick(UINT msg, LPARAM lParam) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    POINT pt;
    pt.x = GET_X_LPARAM(lParam);
    pt.y = GET_Y_LPARAM(lParam);
    if (HasHeader() && pt.y < HeaderHeight()) {
      if (pt.x >= Area().right) return 0;
      int x = 0;
      for (size_t c = 0; c < columns_.size(); ++c) {
        if (pt.x >= x && pt.x < x + columns_[c].width) {
          NMLISTVIEW nm;
          nm.iItem = -1;
          nm.iSubItem = static_cast<int>(c);
          NotifyParent(hwnd_, LVN_COLUMNCLICK, &nm.hdr);
          break;
        }
        x += columns_[c].width;
      }
      return 0;
    }
    int sub = 0;
    int i = HitTest(pt, &sub, false);
    if (msg != WM_LBUTTONDBLCLK) {
      if (i >= 0) {
        if (!Single() && KeyDown(VK_CONTROL)) {
          SetState(i, rows_[static_cast<size_t>(i)].state ^ LVIS_SELECTED, LVIS_SELECTED);
          if (Valid(i)) SetState(i, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
          SelectOnly(i);
        }
      } else {
        SelectOnly(-1);
      }
      if (!IsWindow(hwnd_)) return 0;
    }
    NMITEMACTIVATE nm;
    nm.iItem = i;
    nm.iSubItem = i >= 0 ? sub : 0;
    nm.ptAction = pt;
    UINT code =
        msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : (msg == WM_RBUTTONDOWN ? NM_RCLICK : NM_CLICK);
    NotifyParent(hwnd_, code, &nm.hdr);
    return 0;
  }

  void OnKey(int vk) {
    int n = static_cast<int>(rows_.size());
    if (n == 0) return;
    int cur = -1;
    for (int k = 0; k < n; ++k)
      if (rows_[static_cast<size_t>(k)].state & LVIS_FOCUSED) cur = k;
    int next = cur;
    switch (vk) {
      case VK_UP:
        next = cur - 1;
        break;
      case VK_DOWN:
        next = cur + 1;
        break;
      case VK_PRIOR:
        next = cur - PerPage() + 1;
        break;
      case VK_NEXT:
        next = cur + PerPage() - 1;
        break;
      case VK_HOME:
        next = 0;
        break;
      case VK_END:
        next = n - 1;
        break;
      default:
        return;
    }
    SelectOnly(Clamp(next, 0, n - 1));
  }

  void Paint(HDC dc) {
    RECT bar;
    const bool barShown = BarShown(&bar);
    RECT rc = Area();
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    if (barShown) bar_.Paint(dc, bar, BarRows(), enabled);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    FillSys(dc, rc, COLOR_WINDOW);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, Font());
    int rh = RowHeight();
    if (HasHeader()) {
      int x = 0;
      for (const Column& c : columns_) {
        RECT h = Rect(x, 0, x + c.width, HeaderHeight());
        FillSys(dc, h, COLOR_BTNFACE);
        DrawEdge(dc, &h, EDGE_RAISED, BF_RECT);
        RECT t = h;
        InflateRect(&t, -6, 0);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, c.text.c_str(), static_cast<int>(c.text.size()), &t,
                  Align(c.fmt) | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        x += c.width;
      }
      if (x < rc.right) {
        RECT h = Rect(x, 0, rc.right, HeaderHeight());
        FillSys(dc, h, COLOR_BTNFACE);
        DrawEdge(dc, &h, EDGE_RAISED, BF_RECT);
      }
    }
    IntersectClipRect(dc, 0, HeaderHeight(), rc.right, rc.bottom);
    bool showSel = focused_ || (Style() & LVS_SHOWSELALWAYS);
    for (int i = top_; i < static_cast<int>(rows_.size()); ++i) {
      RECT row = RowRect(i);
      if (row.top >= rc.bottom) break;
      const Row& r = rows_[static_cast<size_t>(i)];
      bool selected = (r.state & LVIS_SELECTED) != 0;
      COLORREF normal = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      int x = 0;
      for (size_t c = 0; c < columns_.size(); ++c) {
        RECT cell = Rect(x, row.top, x + columns_[c].width, row.top + rh);
        // Without the focus the selection shows only with LVS_SHOWSELALWAYS, in grey.
        bool highlight = selected && showSel && (c == 0 || (exStyle_ & LVS_EX_FULLROWSELECT));
        if (highlight) FillSys(dc, cell, focused_ ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        SetTextColor(dc, highlight && focused_ ? GetSysColor(COLOR_HIGHLIGHTTEXT) : normal);
        RECT t = cell;
        InflateRect(&t, -6, 0);
        std::string text = c < r.texts.size() ? r.texts[c] : std::string();
        DrawTextA(
            dc, text.c_str(), static_cast<int>(text.size()), &t,
            Align(columns_[c].fmt) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (exStyle_ & LVS_EX_GRIDLINES) FrameRect(dc, &cell, GetSysColorBrush(COLOR_3DLIGHT));
        x += columns_[c].width;
      }
      if (focused_ && (r.state & LVIS_FOCUSED)) {
        RECT f = row;
        if (!(exStyle_ & LVS_EX_FULLROWSELECT)) f.right = f.left + ColumnWidth(0);
        DrawFocusRect(dc, &f);
      }
    }
    SelectClipRgn(dc, 0);
    SelectObject(dc, old);
  }

  static UINT Align(int fmt) {
    if ((fmt & 3) == LVCFMT_RIGHT) return DT_RIGHT;
    if ((fmt & 3) == LVCFMT_CENTER) return DT_CENTER;
    return DT_LEFT;
  }

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  RowScrollBar bar_;
  DWORD exStyle_ = 0;
  int top_ = 0;
  int mark_ = -1;
  bool focused_ = false;
};

}  // namespace

void RegisterListView() {
  RegisterControlClass(WC_LISTVIEW, &ControlProc<ListView>, CS_DBLCLKS, 0);
}

}  // namespace w32::controls
