// CTreeCtrl: the framework's wrapper of the tree view.
#pragma once

#include "afx/afxwin.h"
#include "afx/cimagelist.h"

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  w32::BOOL CreateEx(w32::DWORD exStyle, w32::DWORD style, const w32::RECT& rect, CWnd* parent,
                     w32::UINT id);
  w32::HTREEITEM InsertItem(const w32::TVINSERTSTRUCTA* is) {
    return reinterpret_cast<w32::HTREEITEM>(
        SendMessage(w32::TVM_INSERTITEMA, 0, reinterpret_cast<w32::LPARAM>(is)));
  }
  w32::HTREEITEM InsertItem(w32::LPCSTR text, w32::HTREEITEM parent = w32::TVI_ROOT,
                            w32::HTREEITEM after = w32::TVI_LAST);
  w32::HTREEITEM InsertItem(w32::LPCSTR text, int image, int selectedImage,
                            w32::HTREEITEM parent = w32::TVI_ROOT,
                            w32::HTREEITEM after = w32::TVI_LAST);
  w32::BOOL DeleteItem(w32::HTREEITEM item) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_DELETEITEM, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL DeleteAllItems() { return DeleteItem(w32::TVI_ROOT); }
  w32::BOOL Expand(w32::HTREEITEM item, w32::UINT code) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_EXPAND, code, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::HTREEITEM GetNextItem(w32::HTREEITEM item, w32::UINT code) const {
    return reinterpret_cast<w32::HTREEITEM>(
        SendMessage(w32::TVM_GETNEXTITEM, code, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::HTREEITEM GetRootItem() const { return GetNextItem(nullptr, w32::TVGN_ROOT); }
  w32::HTREEITEM GetChildItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_CHILD);
  }
  w32::HTREEITEM GetNextSiblingItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_NEXT);
  }
  w32::HTREEITEM GetPrevSiblingItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_PREVIOUS);
  }
  w32::HTREEITEM GetParentItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_PARENT);
  }
  w32::HTREEITEM GetNextVisibleItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_NEXTVISIBLE);
  }
  w32::HTREEITEM GetPrevVisibleItem(w32::HTREEITEM item) const {
    return GetNextItem(item, w32::TVGN_PREVIOUSVISIBLE);
  }
  w32::HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, w32::TVGN_CARET); }
  w32::HTREEITEM GetFirstVisibleItem() const {
    return GetNextItem(nullptr, w32::TVGN_FIRSTVISIBLE);
  }
  w32::BOOL ItemHasChildren(w32::HTREEITEM item) const;
  w32::BOOL SelectItem(w32::HTREEITEM item) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_SELECTITEM, w32::TVGN_CARET, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL Select(w32::HTREEITEM item, w32::UINT code) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_SELECTITEM, code, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL GetItem(w32::TVITEMA* item) const {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_GETITEMA, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL SetItem(w32::TVITEMA* item) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_SETITEMA, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  CString GetItemText(w32::HTREEITEM item) const;
  w32::BOOL SetItemText(w32::HTREEITEM item, w32::LPCSTR text);
  w32::DWORD_PTR GetItemData(w32::HTREEITEM item) const;
  w32::BOOL SetItemData(w32::HTREEITEM item, w32::DWORD_PTR data);
  w32::BOOL GetItemImage(w32::HTREEITEM item, int& image, int& selectedImage) const;
  w32::BOOL SetItemImage(w32::HTREEITEM item, int image, int selectedImage);
  w32::UINT GetItemState(w32::HTREEITEM item, w32::UINT mask) const {
    return static_cast<w32::UINT>(
        SendMessage(w32::TVM_GETITEMSTATE, reinterpret_cast<w32::WPARAM>(item), mask));
  }
  w32::BOOL GetItemRect(w32::HTREEITEM item, w32::RECT* rc, w32::BOOL textOnly) const;
  w32::UINT GetCount() const { return static_cast<w32::UINT>(SendMessage(w32::TVM_GETCOUNT)); }
  w32::UINT GetIndent() const { return static_cast<w32::UINT>(SendMessage(w32::TVM_GETINDENT)); }
  w32::BOOL EnsureVisible(w32::HTREEITEM item) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_ENSUREVISIBLE, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL SortChildren(w32::HTREEITEM item) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::TVM_SORTCHILDREN, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::HTREEITEM HitTest(w32::POINT pt, w32::UINT* flags = nullptr) const;
  // Temporary wrappers of the control's lists (the control does not own them).
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
};
