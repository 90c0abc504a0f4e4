// Tree view.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "internal.h"

namespace w32::controls {

struct TreeItem {
  std::string text;
  int image = 0, selImage = 0;
  int children = 0;  // the item's own word on having children (TVIF_CHILDREN)
  bool childrenSet = false;
  UINT state = 0;
  LPARAM param = 0;
  TreeItem* parent = nullptr;
  std::vector<TreeItem*> kids;
};

namespace {

constexpr int kBarWidth = 16;

int CompareNoCase(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

class TreeView : public Control {
 public:
  TreeView(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {}
  ~TreeView() override { Free(&root_); }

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
      case WM_SIZE:
        Invalidate();
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        Invalidate();
        NMHDR hdr;
        NotifyParent(hwnd_, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
        return 0;
      }
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
        return 0;
      case WM_LBUTTONUP:
        if (dragOffset_ >= 0) {
          dragOffset_ = -1;
          ReleaseCapture();
        }
        return 0;
      case WM_MOUSEMOVE:
        if (dragOffset_ >= 0) DragThumb(GET_Y_LPARAM(lParam));
        return 0;
      case WM_MOUSEWHEEL:
        SetTop(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
      case WM_KEYDOWN:
        OnKey(static_cast<int>(wParam));
        return 0;
      case TVM_INSERTITEMA:
        return reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
      case TVM_DELETEITEM: {
        auto* item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == TVI_ROOT || item == nullptr) {
          while (!root_.kids.empty()) Delete(root_.kids.back());
          selected_ = nullptr;
          top_ = 0;
          Invalidate();
          return TRUE;
        }
        if (!Valid(item)) return FALSE;
        Delete(item);
        Invalidate();
        return TRUE;
      }
      case TVM_EXPAND:
        return Expand(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam) & 3,
                      TVC_UNKNOWN)
                   ? TRUE
                   : FALSE;
      case TVM_GETITEMRECT: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (rc == nullptr) return FALSE;
        HTREEITEM item = *reinterpret_cast<HTREEITEM*>(lParam);
        if (!Valid(item)) return FALSE;
        int row = RowOf(item);
        if (row < 0) return FALSE;
        *rc = wParam ? LabelRect(item, row) : RowRect(row);
        return TRUE;
      }
      case TVM_GETCOUNT:
        return Count(&root_);
      case TVM_GETINDENT:
        return indent_;
      case TVM_SETINDENT:
        indent_ = std::max(5, static_cast<int>(wParam));
        Invalidate();
        return 0;
      case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? stateImages_ : images_);
      case TVM_SETIMAGELIST: {
        HIMAGELIST& slot = wParam == TVSIL_STATE ? stateImages_ : images_;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
      }
      case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(
            Next(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
      case TVM_SELECTITEM: {
        auto* item = reinterpret_cast<HTREEITEM>(lParam);
        if (item != nullptr && !Valid(item)) return FALSE;
        if (wParam == TVGN_CARET) return Select(item, TVC_UNKNOWN) ? TRUE : FALSE;
        if (wParam == TVGN_FIRSTVISIBLE) {
          if (item == nullptr) return FALSE;
          MakeVisible(item);
          SetTop(RowOf(item));
          return TRUE;
        }
        if (wParam == TVGN_DROPHILITE) return TRUE;
        return FALSE;
      }
      case TVM_GETITEMA:
        return GetItem(reinterpret_cast<TVITEMA*>(lParam)) ? TRUE : FALSE;
      case TVM_SETITEMA: {
        auto* it = reinterpret_cast<const TVITEMA*>(lParam);
        if (it == nullptr || !Valid(it->hItem)) return FALSE;
        Apply(*it->hItem, *it);
        Invalidate();
        return TRUE;
      }
      case TVM_GETITEMSTATE: {
        auto* item = reinterpret_cast<HTREEITEM>(wParam);
        if (!Valid(item)) return 0;
        return static_cast<LRESULT>(item->state & static_cast<UINT>(lParam));
      }
      case TVM_GETVISIBLECOUNT:
        return Rows();
      case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (info == nullptr) return 0;
        info->hItem = HitTest(info->pt, &info->flags);
        return reinterpret_cast<LRESULT>(info->hItem);
      }
      case TVM_ENSUREVISIBLE: {
        auto* item = reinterpret_cast<HTREEITEM>(lParam);
        if (!Valid(item)) return FALSE;
        MakeVisible(item);
        EnsureRowVisible(RowOf(item));
        return TRUE;
      }
      case TVM_SORTCHILDREN: {
        auto* item = reinterpret_cast<HTREEITEM>(lParam);
        TreeItem* p = (item == nullptr || item == TVI_ROOT) ? &root_ : item;
        if (p != &root_ && !Valid(p)) return FALSE;
        std::stable_sort(p->kids.begin(), p->kids.end(), [](TreeItem* a, TreeItem* b) {
          return CompareNoCase(a->text, b->text) < 0;
        });
        Invalidate();
        return TRUE;
      }
      case TVM_GETITEMHEIGHT:
        return ItemHeight();
      case TVM_SETITEMHEIGHT: {
        int old = ItemHeight();
        itemHeight_ = static_cast<int>(static_cast<short>(wParam));
        if (itemHeight_ <= 0) itemHeight_ = 0;
        Invalidate();
        return old;
      }
      case TVM_SETBKCOLOR:
      case TVM_SETTEXTCOLOR: {
        COLORREF& c = msg == TVM_SETBKCOLOR ? bk_ : fg_;
        COLORREF old = c;
        c = static_cast<COLORREF>(lParam);
        Invalidate();
        return static_cast<LRESULT>(old);
      }
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  void Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }

  static void Free(TreeItem* p) {
    for (TreeItem* k : p->kids) {
      Free(k);
      delete k;
    }
    p->kids.clear();
  }
  static int Count(const TreeItem* p) {
    int n = 0;
    for (const TreeItem* k : p->kids) n += 1 + Count(k);
    return n;
  }
  bool Valid(const TreeItem* item) const {
    if (item == nullptr || item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST ||
        item == TVI_SORT)
      return false;
    return Contains(&root_, item);
  }
  static bool Contains(const TreeItem* p, const TreeItem* item) {
    for (const TreeItem* k : p->kids)
      if (k == item || Contains(k, item)) return true;
    return false;
  }

  static void Apply(TreeItem& t, const TVITEMA& it) {
    if (it.mask & TVIF_TEXT) t.text = it.pszText != nullptr ? it.pszText : "";
    if (it.mask & TVIF_IMAGE) t.image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE) t.selImage = it.iSelectedImage;
    if (it.mask & TVIF_PARAM) t.param = it.lParam;
    if (it.mask & TVIF_CHILDREN) {
      t.children = it.cChildren;
      t.childrenSet = true;
    }
    if (it.mask & TVIF_STATE) {
      // The selection is the control's own; the rest of the state is taken.
      UINT mask = it.stateMask & ~TVIS_SELECTED;
      t.state = (t.state & ~mask) | (it.state & mask);
    }
  }

  bool GetItem(TVITEMA* it) const {
    if (it == nullptr || !Valid(it->hItem)) return false;
    const TreeItem& t = *it->hItem;
    if ((it->mask & TVIF_TEXT) && it->pszText != nullptr && it->cchTextMax > 0) {
      size_t n = std::min(t.text.size(), static_cast<size_t>(it->cchTextMax - 1));
      std::memcpy(it->pszText, t.text.data(), n);
      it->pszText[n] = '\0';
    }
    if (it->mask & TVIF_IMAGE) it->iImage = t.image;
    if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = t.selImage;
    if (it->mask & TVIF_PARAM) it->lParam = t.param;
    if (it->mask & TVIF_CHILDREN) it->cChildren = HasChildren(&t) ? 1 : 0;
    if (it->mask & TVIF_STATE) it->state = t.state & it->stateMask;
    return true;
  }

  // The child indicator: the item's own word when given, else its children.
  static bool HasChildren(const TreeItem* t) {
    if (!t->kids.empty()) return true;
    return t->childrenSet && t->children != 0;
  }

  HTREEITEM Insert(const TVINSERTSTRUCTA* is) {
    if (is == nullptr) return nullptr;
    TreeItem* parent = (is->hParent == nullptr || is->hParent == TVI_ROOT) ? &root_ : is->hParent;
    if (parent != &root_ && !Valid(parent)) return nullptr;
    auto item = std::make_unique<TreeItem>();
    Apply(*item, is->item);
    item->state &= ~(TVIS_SELECTED | TVIS_EXPANDED);
    item->parent = parent;
    auto& kids = parent->kids;
    size_t at = kids.size();
    HTREEITEM after = is->hInsertAfter;
    if (after == TVI_FIRST) {
      at = 0;
    } else if (after == TVI_SORT) {
      at = static_cast<size_t>(std::upper_bound(kids.begin(), kids.end(), item.get(),
                                                [](const TreeItem* a, const TreeItem* b) {
                                                  return CompareNoCase(a->text, b->text) < 0;
                                                }) -
                               kids.begin());
    } else if (after != TVI_LAST && after != nullptr && after != TVI_ROOT) {
      auto it = std::find(kids.begin(), kids.end(), after);
      if (it != kids.end()) at = static_cast<size_t>(it - kids.begin()) + 1;
    }
    kids.insert(kids.begin() + static_cast<long>(at), item.get());
    Invalidate();
    return item.release();
  }

  void Delete(TreeItem* item) {
    while (!item->kids.empty()) Delete(item->kids.back());
    NMTREEVIEWA nm;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = item;
    nm.itemOld.lParam = item->param;
    NotifyParent(hwnd_, TVN_DELETEITEMA, &nm.hdr);
    if (selected_ == item) selected_ = nullptr;
    if (hot_ == item) hot_ = nullptr;
    auto& kids = item->parent->kids;
    kids.erase(std::find(kids.begin(), kids.end(), item));
    delete item;
    SetTop(top_);
  }

  // The visible rows in display order.
  void Visible(const TreeItem* p, std::vector<TreeItem*>& out) const {
    for (TreeItem* k : p->kids) {
      out.push_back(k);
      if (k->state & TVIS_EXPANDED) Visible(k, out);
    }
  }
  std::vector<TreeItem*> VisibleRows() const {
    std::vector<TreeItem*> v;
    Visible(&root_, v);
    return v;
  }
  int RowOf(const TreeItem* item) const {
    std::vector<TreeItem*> v = VisibleRows();
    auto it = std::find(v.begin(), v.end(), item);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }
  int Depth(const TreeItem* t) const {
    int d = 0;
    for (const TreeItem* p = t->parent; p != &root_ && p != nullptr; p = p->parent) ++d;
    return d;
  }

  int ItemHeight() const {
    if (itemHeight_ > 0) return itemHeight_;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int h = FontHeight(dc) + 3;
    SelectObject(dc, old);
    DeleteDC(dc);
    int cx = 0, cy = 0;
    if (images_ != nullptr) ImageList_GetIconSize(images_, &cx, &cy);
    return std::max(h, cy + 1);
  }
  int Rows() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / ItemHeight());
  }
  bool HasBar() const {
    return !(Style() & TVS_NOSCROLL) && static_cast<int>(VisibleRows().size()) > Rows();
  }
  void SetTop(int top) {
    int n = static_cast<int>(VisibleRows().size());
    int t = Clamp(top, 0, std::max(0, n - Rows()));
    if (t != top_) {
      top_ = t;
      Invalidate();
    }
  }
  void EnsureRowVisible(int row) {
    if (row < 0) return;
    if (row < top_)
      SetTop(row);
    else if (row >= top_ + Rows())
      SetTop(row - Rows() + 1);
  }
  // Expands every ancestor so the item shows (no notifications, as the platform does).
  void MakeVisible(TreeItem* item) {
    for (TreeItem* p = item->parent; p != &root_ && p != nullptr; p = p->parent)
      p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  }

  int RootOffset() const {
    return (Style() & (TVS_LINESATROOT)) && (Style() & (TVS_HASLINES | TVS_HASBUTTONS)) ? indent_
                                                                                        : 0;
  }
  RECT RowRect(int row) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (HasBar()) rc.right -= kBarWidth;
    int y = (row - top_) * ItemHeight();
    return Rect(0, y, rc.right, y + ItemHeight());
  }
  int ItemX(const TreeItem* t) const { return 2 + RootOffset() + Depth(t) * indent_; }
  int ImageWidth() const {
    int cx = 0, cy = 0;
    if (images_ != nullptr) ImageList_GetIconSize(images_, &cx, &cy);
    return images_ != nullptr ? cx + 3 : 0;
  }
  RECT LabelRect(const TreeItem* t, int row) const {
    RECT r = RowRect(row);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Font());
    int w = TextWidth(dc, t->text) + 4;
    SelectObject(dc, old);
    DeleteDC(dc);
    int x = ItemX(t) + ImageWidth();
    return Rect(x, r.top, x + w, r.bottom);
  }
  RECT ButtonRect(const TreeItem* t, int row) const {
    RECT r = RowRect(row);
    int cx = ItemX(t) - indent_ / 2, cy = (r.top + r.bottom) / 2;
    return Rect(cx - 4, cy - 4, cx + 5, cy + 5);
  }
  bool ShowsButton(const TreeItem* t) const {
    if (!(Style() & TVS_HASBUTTONS) || !HasChildren(t)) return false;
    return t->parent != &root_ || (Style() & TVS_LINESATROOT);
  }

  HTREEITEM HitTest(POINT pt, UINT* flags) const {
    UINT f = TVHT_NOWHERE;
    HTREEITEM found = nullptr;
    std::vector<TreeItem*> v = VisibleRows();
    int row = top_ + (pt.y >= 0 ? pt.y / ItemHeight() : -1);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (pt.y >= 0 && pt.x >= 0 && pt.x < rc.right && row >= 0 && row < static_cast<int>(v.size())) {
      TreeItem* t = v[static_cast<size_t>(row)];
      RECT b = ButtonRect(t, row), label = LabelRect(t, row);
      found = t;
      if (ShowsButton(t) && pt.x >= b.left - 2 && pt.x < b.right + 2)
        f = TVHT_ONITEMBUTTON;
      else if (pt.x >= label.left && pt.x < label.right)
        f = TVHT_ONITEMLABEL;
      else if (images_ != nullptr && pt.x >= ItemX(t) && pt.x < label.left)
        f = TVHT_ONITEMICON;
      else if (pt.x < ItemX(t))
        f = TVHT_ONITEMINDENT;
      else
        f = TVHT_ONITEMRIGHT;
    }
    if (flags != nullptr) *flags = f;
    return found;
  }

  HTREEITEM Next(HTREEITEM item, UINT code) const {
    switch (code) {
      case TVGN_ROOT:
        return root_.kids.empty() ? nullptr : root_.kids.front();
      case TVGN_CARET:
        return selected_;
      case TVGN_DROPHILITE:
        return nullptr;
      case TVGN_FIRSTVISIBLE: {
        std::vector<TreeItem*> v = VisibleRows();
        return top_ < static_cast<int>(v.size()) ? v[static_cast<size_t>(top_)] : nullptr;
      }
      case TVGN_LASTVISIBLE: {
        std::vector<TreeItem*> v = VisibleRows();
        return v.empty() ? nullptr : v.back();
      }
      default:
        break;
    }
    if (code == TVGN_CHILD && (item == nullptr || item == TVI_ROOT))
      return root_.kids.empty() ? nullptr : root_.kids.front();
    if (!Valid(item)) return nullptr;
    switch (code) {
      case TVGN_NEXT:
      case TVGN_PREVIOUS: {
        auto& kids = item->parent->kids;
        auto it = std::find(kids.begin(), kids.end(), item);
        if (code == TVGN_NEXT) return it + 1 == kids.end() ? nullptr : *(it + 1);
        return it == kids.begin() ? nullptr : *(it - 1);
      }
      case TVGN_PARENT:
        return item->parent == &root_ ? nullptr : item->parent;
      case TVGN_CHILD:
        return item->kids.empty() ? nullptr : item->kids.front();
      case TVGN_NEXTVISIBLE:
      case TVGN_PREVIOUSVISIBLE: {
        std::vector<TreeItem*> v = VisibleRows();
        auto it = std::find(v.begin(), v.end(), item);
        if (it == v.end()) return nullptr;
        if (code == TVGN_NEXTVISIBLE) return it + 1 == v.end() ? nullptr : *(it + 1);
        return it == v.begin() ? nullptr : *(it - 1);
      }
      default:
        return nullptr;
    }
  }

  void FillItem(TVITEMA& out, const TreeItem* t) const {
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = const_cast<TreeItem*>(t);
    if (t == nullptr) return;
    out.state = t->state;
    out.stateMask = 0xFFFF;
    out.lParam = t->param;
    out.iImage = t->image;
    out.iSelectedImage = t->selImage;
    out.pszText = const_cast<char*>(t->text.c_str());
    out.cchTextMax = static_cast<int>(t->text.size()) + 1;
  }

  // Changes the selection; false when the parent keeps the old one.
  bool Select(TreeItem* item, UINT action) {
    if (item == selected_) {
      if (item != nullptr) {
        MakeVisible(item);
        EnsureRowVisible(RowOf(item));
      }
      return true;
    }
    NMTREEVIEWA nm;
    nm.action = action;
    FillItem(nm.itemOld, selected_);
    FillItem(nm.itemNew, item);
    if (NotifyParent(hwnd_, TVN_SELCHANGINGA, &nm.hdr) != 0) return false;
    if (!IsWindow(hwnd_)) return false;
    if (item != nullptr && !Valid(item)) return false;  // the handler deleted it
    TreeItem* old = selected_;
    if (old != nullptr && Valid(old)) old->state &= ~TVIS_SELECTED;
    selected_ = item;
    if (item != nullptr) {
      item->state |= TVIS_SELECTED;
      MakeVisible(item);
      EnsureRowVisible(RowOf(item));
    }
    Invalidate();
    NMTREEVIEWA done;
    done.action = action;
    FillItem(done.itemOld, old != nullptr && Valid(old) ? old : nullptr);
    FillItem(done.itemNew, item);
    NotifyParent(hwnd_, TVN_SELCHANGEDA, &done.hdr);
    return true;
  }

  bool Expand(TreeItem* item, UINT how, UINT) {
    if (!Valid(item)) return false;
    bool expanded = (item->state & TVIS_EXPANDED) != 0;
    bool want = how == TVE_TOGGLE ? !expanded : how == TVE_EXPAND;
    if (how != TVE_EXPAND && how != TVE_COLLAPSE && how != TVE_TOGGLE) return false;
    if (want == expanded) return true;
    if (want && !HasChildren(item)) return false;
    NMTREEVIEWA nm;
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(nm.itemNew, item);
    if (NotifyParent(hwnd_, TVN_ITEMEXPANDINGA, &nm.hdr) != 0) return false;
    if (!IsWindow(hwnd_) || !Valid(item)) return false;
    if (want) {
      item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
      // A selection inside the collapsed branch moves up to the item.
      if (selected_ != nullptr && selected_ != item && Contains(item, selected_))
        Select(item, TVC_UNKNOWN);
      item->state &= ~TVIS_EXPANDED;
    }
    SetTop(top_);
    Invalidate();
    NMTREEVIEWA done;
    done.action = nm.action;
    FillItem(done.itemNew, item);
    NotifyParent(hwnd_, TVN_ITEMEXPANDEDA, &done.hdr);
    return true;
  }

  void OnClick(POINT pt, bool dbl) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (HasBar() && pt.x >= rc.right - kBarWidth) {
      BarClick(pt);
      return;
    }
    UINT flags = 0;
    TreeItem* t = HitTest(pt, &flags);
    if (t == nullptr) return;
    if (flags == TVHT_ONITEMBUTTON) {
      Expand(t, TVE_TOGGLE, TVC_BYMOUSE);
      return;
    }
    bool fullRow = (Style() & TVS_FULLROWSELECT) != 0;
    if (!(flags & TVHT_ONITEM) && !fullRow) {
      if (!dbl) {
        NMHDR hdr;
        NotifyParent(hwnd_, NM_CLICK, &hdr);
      }
      return;
    }
    HWND self = hwnd_;
    if (dbl) {
      NMHDR hdr;
      if (NotifyParent(hwnd_, NM_DBLCLK, &hdr) == 0 && IsWindow(self) && Valid(t))
        Expand(t, TVE_TOGGLE, TVC_BYMOUSE);
      return;
    }
    Select(t, TVC_BYMOUSE);
    if (!IsWindow(self)) return;
    NMHDR hdr;
    NotifyParent(hwnd_, NM_CLICK, &hdr);
  }

  void OnKey(int vk) {
    std::vector<TreeItem*> v = VisibleRows();
    if (v.empty()) return;
    TreeItem* cur = selected_;
    int row = cur != nullptr ? RowOf(cur) : -1;
    TreeItem* next = nullptr;
    switch (vk) {
      case VK_UP:
        next = row > 0 ? v[static_cast<size_t>(row - 1)] : v.front();
        break;
      case VK_DOWN:
        next = row + 1 < static_cast<int>(v.size()) ? v[static_cast<size_t>(row + 1)] : v.back();
        break;
      case VK_HOME:
        next = v.front();
        break;
      case VK_END:
        next = v.back();
        break;
      case VK_PRIOR:
        next = v[static_cast<size_t>(std::max(0, row - (Rows() - 1)))];
        break;
      case VK_NEXT:
        next = v[static_cast<size_t>(
            std::min(static_cast<int>(v.size()) - 1, std::max(0, row) + Rows() - 1))];
        break;
      case VK_LEFT:
        if (cur == nullptr) return;
        if (cur->state & TVIS_EXPANDED)
          Expand(cur, TVE_COLLAPSE, TVC_BYKEYBOARD);
        else if (cur->parent != &root_)
          next = cur->parent;
        break;
      case VK_RIGHT:
        if (cur == nullptr) return;
        if (!(cur->state & TVIS_EXPANDED))
          Expand(cur, TVE_EXPAND, TVC_BYKEYBOARD);
        else if (!cur->kids.empty())
          next = cur->kids.front();
        break;
      case VK_ADD:
      case VK_SUBTRACT:
        if (cur != nullptr) Expand(cur, vk == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE, TVC_BYKEYBOARD);
        return;
      case VK_RETURN: {
        NMHDR hdr;
        NotifyParent(hwnd_, NM_RETURN, &hdr);
        return;
      }
      default:
        return;
    }
    if (next != nullptr && next != cur) Select(next, TVC_BYKEYBOARD);
  }

  ScrollParts Bar() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    RECT bar = Rect(rc.right - kBarWidth, 0, rc.right, rc.bottom);
    int n = static_cast<int>(VisibleRows().size());
    return ComputeScrollParts(bar, true, 0, n - 1, static_cast<UINT>(Rows()), top_);
  }
  void BarClick(POINT pt) {
    ScrollParts parts = Bar();
    switch (HitScrollParts(parts, pt)) {
      case ScrollHit::LineUp:
        SetTop(top_ - 1);
        break;
      case ScrollHit::LineDown:
        SetTop(top_ + 1);
        break;
      case ScrollHit::PageUp:
        SetTop(top_ - Rows());
        break;
      case ScrollHit::PageDown:
        SetTop(top_ + Rows());
        break;
      case ScrollHit::Thumb:
        dragOffset_ = pt.y - parts.thumb.top;
        SetCapture(hwnd_);
        break;
      default:
        break;
    }
  }
  void DragThumb(int y) {
    ScrollParts parts = Bar();
    int n = static_cast<int>(VisibleRows().size());
    SetTop(ScrollPosFromOffset(parts, true, 0, n - 1, static_cast<UINT>(Rows()),
                               y - dragOffset_ - parts.track.top));
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    COLORREF bk = bk_ != CLR_NONE && bk_ != CLR_DEFAULT ? bk_ : GetSysColor(COLOR_WINDOW);
    HBRUSH bkBrush = CreateSolidBrush(bk);
    FillRect(dc, &rc, bkBrush);
    DeleteObject(bkBrush);
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    std::vector<TreeItem*> v = VisibleRows();
    bool focused = GetFocus() == hwnd_;
    COLORREF lines = GetSysColor(COLOR_GRAYTEXT);
    for (int row = top_; row < static_cast<int>(v.size()); ++row) {
      RECT r = RowRect(row);
      if (r.top >= rc.bottom) break;
      TreeItem* t = v[static_cast<size_t>(row)];
      int x = ItemX(t);
      int cy = (r.top + r.bottom) / 2;
      if (Style() & TVS_HASLINES) {
        int lx = x - indent_ / 2;
        bool rootLine = t->parent != &root_ || (Style() & TVS_LINESATROOT);
        if (rootLine) {
          for (int px = lx; px < x; px += 2) SetPixel(dc, px, cy, lines);
          bool last = t->parent->kids.back() == t;
          bool first = t->parent == &root_ && t->parent->kids.front() == t;
          for (int py = first ? cy : r.top; py < (last ? cy : r.bottom); py += 2)
            SetPixel(dc, lx, py, lines);
        }
        // Ancestors with siblings below draw their continuing lines.
        for (TreeItem* a = t->parent; a != &root_ && a != nullptr; a = a->parent) {
          if (a->parent->kids.back() == a) continue;
          if (a->parent == &root_ && !(Style() & TVS_LINESATROOT)) continue;
          int ax = ItemX(a) - indent_ / 2;
          for (int py = r.top; py < r.bottom; py += 2) SetPixel(dc, ax, py, lines);
        }
      }
      if (ShowsButton(t)) {
        RECT b = ButtonRect(t, row);
        FillSys(dc, b, COLOR_WINDOW);
        HBRUSH frame = GetSysColorBrush(COLOR_GRAYTEXT);
        FrameRect(dc, &b, frame);
        RECT h = Rect(b.left + 2, cy, b.right - 2, cy + 1);
        FillSys(dc, h, COLOR_WINDOWTEXT);
        if (!(t->state & TVIS_EXPANDED)) {
          RECT vline =
              Rect((b.left + b.right) / 2, b.top + 2, (b.left + b.right) / 2 + 1, b.bottom - 2);
          FillSys(dc, vline, COLOR_WINDOWTEXT);
        }
      }
      bool sel = t == selected_;
      if (images_ != nullptr) {
        int cxi = 0, cyi = 0;
        ImageList_GetIconSize(images_, &cxi, &cyi);
        ImageList_Draw(images_, sel ? t->selImage : t->image, dc, x, cy - cyi / 2, ILD_TRANSPARENT);
      }
      RECT label = LabelRect(t, row);
      bool showSel = sel && (focused || (Style() & TVS_SHOWSELALWAYS));
      if (showSel) FillSys(dc, label, focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
      COLORREF fg = fg_ != CLR_NONE && fg_ != CLR_DEFAULT ? fg_ : GetSysColor(COLOR_WINDOWTEXT);
      SetTextColor(dc, !enabled             ? GetSysColor(COLOR_GRAYTEXT)
                       : showSel && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : fg);
      RECT tr = label;
      tr.left += 2;
      DrawTextA(dc, t->text.c_str(), static_cast<int>(t->text.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (sel && focused) DrawFocusRect(dc, &label);
    }
    SelectObject(dc, oldFont);
    if (HasBar()) {
      RECT br = Rect(rc.right - kBarWidth, 0, rc.right, rc.bottom);
      PaintScrollBar(dc, br, true, Bar(), enabled, ScrollHit::None);
    }
  }

  TreeItem root_;
  TreeItem* selected_ = nullptr;
  TreeItem* hot_ = nullptr;
  HIMAGELIST images_ = nullptr, stateImages_ = nullptr;
  int indent_ = 19;
  int itemHeight_ = 0;
  int top_ = 0;
  int dragOffset_ = -1;
  COLORREF bk_ = CLR_NONE, fg_ = CLR_NONE;
};

}  // namespace

void RegisterTreeView() {
  RegisterControlClass(WC_TREEVIEW, &ControlProc<TreeView>, CS_DBLCLKS, 0);
}

}  // namespace w32::controls
