// CTabCtrl: the framework's wrapper of the tab control.
#pragma once

#include "afx/afxwin.h"
#include "afx/cimagelist.h"

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  int GetItemCount() const { return static_cast<int>(SendMessage(w32::TCM_GETITEMCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(w32::TCM_GETCURSEL)); }
  int SetCurSel(int i) {
    return static_cast<int>(SendMessage(w32::TCM_SETCURSEL, static_cast<w32::WPARAM>(i)));
  }
  w32::LONG InsertItem(int i, w32::LPCSTR text, int image = -1);
  w32::LONG InsertItem(int i, w32::TCITEMA* item) {
    return static_cast<w32::LONG>(SendMessage(w32::TCM_INSERTITEMA, static_cast<w32::WPARAM>(i),
                                              reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL GetItem(int i, w32::TCITEMA* item) const {
    return static_cast<w32::BOOL>(SendMessage(w32::TCM_GETITEMA, static_cast<w32::WPARAM>(i),
                                              reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL SetItem(int i, w32::TCITEMA* item) {
    return static_cast<w32::BOOL>(SendMessage(w32::TCM_SETITEMA, static_cast<w32::WPARAM>(i),
                                              reinterpret_cast<w32::LPARAM>(item)));
  }
  w32::BOOL DeleteItem(int i) {
    return static_cast<w32::BOOL>(SendMessage(w32::TCM_DELETEITEM, static_cast<w32::WPARAM>(i)));
  }
  w32::BOOL DeleteAllItems() {
    return static_cast<w32::BOOL>(SendMessage(w32::TCM_DELETEALLITEMS));
  }
  w32::BOOL GetItemRect(int i, w32::RECT* rc) const {
    return static_cast<w32::BOOL>(SendMessage(w32::TCM_GETITEMRECT, static_cast<w32::WPARAM>(i),
                                              reinterpret_cast<w32::LPARAM>(rc)));
  }
  void AdjustRect(w32::BOOL larger, w32::RECT* rc) {
    SendMessage(w32::TCM_ADJUSTRECT, larger, reinterpret_cast<w32::LPARAM>(rc));
  }
  // A temporary wrapper of the control's list (the control does not own it).
  CImageList* GetImageList() const;
  CImageList* SetImageList(CImageList* list);
};
