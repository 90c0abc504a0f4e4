// CComboBox: the framework's wrapper of the combo box.
#pragma once

#include "afx/afxwin.h"

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  int AddString(w32::LPCSTR s) {
    return Int(w32::CB_ADDSTRING, 0, reinterpret_cast<w32::LPARAM>(s));
  }
  int InsertString(int index, w32::LPCSTR s) {
    return Int(w32::CB_INSERTSTRING, static_cast<w32::WPARAM>(index),
               reinterpret_cast<w32::LPARAM>(s));
  }
  int DeleteString(w32::UINT index) { return Int(w32::CB_DELETESTRING, index, 0); }
  void ResetContent() { SendMessage(w32::CB_RESETCONTENT); }
  int GetCount() const { return Int(w32::CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return Int(w32::CB_GETCURSEL, 0, 0); }
  int SetCurSel(int index) { return Int(w32::CB_SETCURSEL, static_cast<w32::WPARAM>(index), 0); }
  int GetTopIndex() const { return Int(w32::CB_GETTOPINDEX, 0, 0); }
  int SetTopIndex(int index) {
    return Int(w32::CB_SETTOPINDEX, static_cast<w32::WPARAM>(index), 0);
  }
  int GetLBText(int index, w32::LPSTR buf) const {
    return Int(w32::CB_GETLBTEXT, static_cast<w32::WPARAM>(index),
               reinterpret_cast<w32::LPARAM>(buf));
  }
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const {
    return Int(w32::CB_GETLBTEXTLEN, static_cast<w32::WPARAM>(index), 0);
  }
  int SetItemData(int index, w32::DWORD_PTR data) {
    return Int(w32::CB_SETITEMDATA, static_cast<w32::WPARAM>(index),
               static_cast<w32::LPARAM>(data));
  }
  w32::DWORD_PTR GetItemData(int index) const {
    return static_cast<w32::DWORD_PTR>(
        SendMessage(w32::CB_GETITEMDATA, static_cast<w32::WPARAM>(index)));
  }
  int FindString(int after, w32::LPCSTR s) const {
    return Int(w32::CB_FINDSTRING, static_cast<w32::WPARAM>(after),
               reinterpret_cast<w32::LPARAM>(s));
  }
  int FindStringExact(int after, w32::LPCSTR s) const {
    return Int(w32::CB_FINDSTRINGEXACT, static_cast<w32::WPARAM>(after),
               reinterpret_cast<w32::LPARAM>(s));
  }
  int SelectString(int after, w32::LPCSTR s) {
    return Int(w32::CB_SELECTSTRING, static_cast<w32::WPARAM>(after),
               reinterpret_cast<w32::LPARAM>(s));
  }
  void ShowDropDown(w32::BOOL show = w32::TRUE) { SendMessage(w32::CB_SHOWDROPDOWN, show); }
  w32::BOOL GetDroppedState() const {
    return static_cast<w32::BOOL>(SendMessage(w32::CB_GETDROPPEDSTATE));
  }
  w32::BOOL LimitText(int max) {
    return static_cast<w32::BOOL>(SendMessage(w32::CB_LIMITTEXT, static_cast<w32::WPARAM>(max)));
  }

 private:
  int Int(w32::UINT msg, w32::WPARAM w, w32::LPARAM l) const {
    return static_cast<int>(SendMessage(msg, w, l));
  }
};

// The selection index of a combo box (-1: none); a value outside the list clears it.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// The combo box's text; towards the control, selects the first item that
// starts with the value (a drop-down box takes the text as typed when none does).
void DDX_CBString(CDataExchange* dx, int id, CString& value);
