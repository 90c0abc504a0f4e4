// The framework's control classes: thin wrappers of the standard controls.
#pragma once

#include "afx/afxwin.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  w32::BOOL Create(w32::LPCSTR caption, w32::DWORD style, const w32::RECT& rect, CWnd* parent,
                   w32::UINT id);
  int GetCheck() const { return static_cast<int>(SendMessage(w32::BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(w32::BM_SETCHECK, static_cast<w32::WPARAM>(check)); }
  w32::UINT GetState() const { return static_cast<w32::UINT>(SendMessage(w32::BM_GETSTATE)); }
  void SetState(w32::BOOL highlight) { SendMessage(w32::BM_SETSTATE, highlight); }
  w32::UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(w32::UINT style, w32::BOOL redraw = w32::TRUE) {
    SendMessage(w32::BM_SETSTYLE, style, redraw);
  }
  w32::HBITMAP SetBitmap(w32::HBITMAP bitmap) {
    return static_cast<w32::HBITMAP>(
        SendMessage(w32::BM_SETIMAGE, 0, static_cast<w32::LPARAM>(bitmap)));
  }
  w32::HBITMAP GetBitmap() const {
    return static_cast<w32::HBITMAP>(SendMessage(w32::BM_GETIMAGE));
  }
  // Owner-drawn buttons paint here (the parent reflects WM_DRAWITEM).
  virtual void DrawItem(w32::DRAWITEMSTRUCT* dis);
  w32::BOOL OnChildNotify(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                          w32::LRESULT* result) override;
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  w32::BOOL Create(w32::LPCSTR text, w32::DWORD style, const w32::RECT& rect, CWnd* parent,
                   w32::UINT id = 0xFFFF);
  w32::HICON SetIcon(w32::HICON icon) {
    return static_cast<w32::HICON>(SendMessage(w32::STM_SETICON, icon));
  }
  w32::HBITMAP SetBitmap(w32::HBITMAP bitmap) {
    return static_cast<w32::HBITMAP>(
        SendMessage(w32::STM_SETIMAGE, 0, static_cast<w32::LPARAM>(bitmap)));
  }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  void SetSel(int start, int end, w32::BOOL noScroll = w32::FALSE);
  void GetSel(int& start, int& end) const;
  w32::DWORD GetSel() const { return static_cast<w32::DWORD>(SendMessage(w32::EM_GETSEL)); }
  void LimitText(int max = 0) { SendMessage(w32::EM_LIMITTEXT, static_cast<w32::WPARAM>(max)); }
  void SetLimitText(w32::UINT max) { SendMessage(w32::EM_LIMITTEXT, max); }
  w32::UINT GetLimitText() const {
    return static_cast<w32::UINT>(SendMessage(w32::EM_GETLIMITTEXT));
  }
  void ReplaceSel(w32::LPCSTR text, w32::BOOL canUndo = w32::FALSE) {
    SendMessage(w32::EM_REPLACESEL, canUndo, reinterpret_cast<w32::LPARAM>(text));
  }
  w32::BOOL SetReadOnly(w32::BOOL readOnly = w32::TRUE) {
    return static_cast<w32::BOOL>(SendMessage(w32::EM_SETREADONLY, readOnly));
  }
  void SetPasswordChar(char ch) {
    SendMessage(w32::EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch));
  }
  int GetLineCount() const { return static_cast<int>(SendMessage(w32::EM_GETLINECOUNT)); }
  int GetFirstVisibleLine() const {
    return static_cast<int>(SendMessage(w32::EM_GETFIRSTVISIBLELINE));
  }
  void LineScroll(int lines, int chars = 0) { SendMessage(w32::EM_LINESCROLL, chars, lines); }
  w32::BOOL GetModify() const { return static_cast<w32::BOOL>(SendMessage(w32::EM_GETMODIFY)); }
  void SetModify(w32::BOOL modified = w32::TRUE) { SendMessage(w32::EM_SETMODIFY, modified); }
  w32::BOOL Undo() { return static_cast<w32::BOOL>(SendMessage(w32::EM_UNDO)); }
  void Cut() { SendMessage(w32::WM_CUT); }
  void Copy() { SendMessage(w32::WM_COPY); }
  void Paste() { SendMessage(w32::WM_PASTE); }
  void Clear() { SendMessage(w32::WM_CLEAR); }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  int AddString(w32::LPCSTR s) {
    return static_cast<int>(SendMessage(w32::LB_ADDSTRING, 0, reinterpret_cast<w32::LPARAM>(s)));
  }
  int InsertString(int index, w32::LPCSTR s) {
    return static_cast<int>(SendMessage(w32::LB_INSERTSTRING, static_cast<w32::WPARAM>(index),
                                        reinterpret_cast<w32::LPARAM>(s)));
  }
  int DeleteString(w32::UINT index) {
    return static_cast<int>(SendMessage(w32::LB_DELETESTRING, index));
  }
  void ResetContent() { SendMessage(w32::LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(w32::LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(w32::LB_GETCURSEL)); }
  int SetCurSel(int index) {
    return static_cast<int>(SendMessage(w32::LB_SETCURSEL, static_cast<w32::WPARAM>(index)));
  }
  int GetSel(int index) const {
    return static_cast<int>(SendMessage(w32::LB_GETSEL, static_cast<w32::WPARAM>(index)));
  }
  int SetSel(int index, w32::BOOL select = w32::TRUE) {
    return static_cast<int>(SendMessage(w32::LB_SETSEL, select, index));
  }
  int GetText(int index, w32::LPSTR buf) const {
    return static_cast<int>(SendMessage(w32::LB_GETTEXT, static_cast<w32::WPARAM>(index),
                                        reinterpret_cast<w32::LPARAM>(buf)));
  }
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const {
    return static_cast<int>(SendMessage(w32::LB_GETTEXTLEN, static_cast<w32::WPARAM>(index)));
  }
  int SetItemData(int index, w32::DWORD_PTR data) {
    return static_cast<int>(SendMessage(w32::LB_SETITEMDATA, static_cast<w32::WPARAM>(index),
                                        static_cast<w32::LPARAM>(data)));
  }
  w32::DWORD_PTR GetItemData(int index) const {
    return static_cast<w32::DWORD_PTR>(
        SendMessage(w32::LB_GETITEMDATA, static_cast<w32::WPARAM>(index)));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(w32::LB_GETTOPINDEX)); }
  int SetTopIndex(int index) {
    return static_cast<int>(SendMessage(w32::LB_SETTOPINDEX, static_cast<w32::WPARAM>(index)));
  }
  void SetColumnWidth(int width) {
    SendMessage(w32::LB_SETCOLUMNWIDTH, static_cast<w32::WPARAM>(width));
  }
  int FindString(int after, w32::LPCSTR s) const {
    return static_cast<int>(SendMessage(w32::LB_FINDSTRING, static_cast<w32::WPARAM>(after),
                                        reinterpret_cast<w32::LPARAM>(s)));
  }
  int FindStringExact(int after, w32::LPCSTR s) const {
    return static_cast<int>(SendMessage(w32::LB_FINDSTRINGEXACT, static_cast<w32::WPARAM>(after),
                                        reinterpret_cast<w32::LPARAM>(s)));
  }
  int SelectString(int after, w32::LPCSTR s) {
    return static_cast<int>(SendMessage(w32::LB_SELECTSTRING, static_cast<w32::WPARAM>(after),
                                        reinterpret_cast<w32::LPARAM>(s)));
  }
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  int GetScrollPos() const { return w32::GetScrollPos(m_hWnd, w32::SB_CTL); }
  int SetScrollPos(int pos, w32::BOOL redraw = w32::TRUE) {
    return w32::SetScrollPos(m_hWnd, w32::SB_CTL, pos, redraw);
  }
  void GetScrollRange(int* minPos, int* maxPos) const {
    w32::GetScrollRange(m_hWnd, w32::SB_CTL, minPos, maxPos);
  }
  void SetScrollRange(int minPos, int maxPos, w32::BOOL redraw = w32::TRUE) {
    w32::SetScrollRange(m_hWnd, w32::SB_CTL, minPos, maxPos, redraw);
  }
  w32::BOOL SetScrollInfo(w32::SCROLLINFO* si, w32::BOOL redraw = w32::TRUE) {
    return w32::SetScrollInfo(m_hWnd, w32::SB_CTL, si, redraw) != 0 || si != nullptr;
  }
  w32::BOOL GetScrollInfo(w32::SCROLLINFO* si, w32::UINT mask = w32::SIF_ALL) const {
    if (si == nullptr) return w32::FALSE;
    si->fMask = mask;
    return w32::GetScrollInfo(m_hWnd, w32::SB_CTL, si);
  }
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  void SetRange(short lower, short upper) {
    SendMessage(w32::PBM_SETRANGE, 0, w32::MAKELPARAM(lower, upper));
  }
  void SetRange32(int lower, int upper) {
    SendMessage(w32::PBM_SETRANGE32, static_cast<w32::WPARAM>(lower), upper);
  }
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos) {
    return static_cast<int>(SendMessage(w32::PBM_SETPOS, static_cast<w32::WPARAM>(pos)));
  }
  int GetPos() const { return static_cast<int>(SendMessage(w32::PBM_GETPOS)); }
  int OffsetPos(int delta) {
    return static_cast<int>(SendMessage(w32::PBM_DELTAPOS, static_cast<w32::WPARAM>(delta)));
  }
  int SetStep(int step) {
    return static_cast<int>(SendMessage(w32::PBM_SETSTEP, static_cast<w32::WPARAM>(step)));
  }
  int StepIt() { return static_cast<int>(SendMessage(w32::PBM_STEPIT)); }
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  void SetRange(int minPos, int maxPos, w32::BOOL redraw = w32::FALSE) {
    SendMessage(w32::TBM_SETRANGE, redraw, w32::MAKELPARAM(minPos, maxPos));
  }
  void SetRangeMin(int minPos, w32::BOOL redraw = w32::FALSE) {
    SendMessage(w32::TBM_SETRANGEMIN, redraw, minPos);
  }
  void SetRangeMax(int maxPos, w32::BOOL redraw = w32::FALSE) {
    SendMessage(w32::TBM_SETRANGEMAX, redraw, maxPos);
  }
  int GetRangeMin() const { return static_cast<int>(SendMessage(w32::TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(w32::TBM_GETRANGEMAX)); }
  void GetRange(int& minPos, int& maxPos) const {
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
  }
  int GetPos() const { return static_cast<int>(SendMessage(w32::TBM_GETPOS)); }
  void SetPos(int pos) { SendMessage(w32::TBM_SETPOS, w32::TRUE, pos); }
  int SetPageSize(int size) { return static_cast<int>(SendMessage(w32::TBM_SETPAGESIZE, 0, size)); }
  int GetPageSize() const { return static_cast<int>(SendMessage(w32::TBM_GETPAGESIZE)); }
  int SetLineSize(int size) { return static_cast<int>(SendMessage(w32::TBM_SETLINESIZE, 0, size)); }
  int GetLineSize() const { return static_cast<int>(SendMessage(w32::TBM_GETLINESIZE)); }
  void SetTicFreq(int freq) { SendMessage(w32::TBM_SETTICFREQ, static_cast<w32::WPARAM>(freq)); }
  int GetNumTics() const { return static_cast<int>(SendMessage(w32::TBM_GETNUMTICS)); }
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  int InsertColumn(int col, w32::LPCSTR heading, int format = w32::LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  w32::BOOL DeleteColumn(int col) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::LVM_DELETECOLUMN, static_cast<w32::WPARAM>(col)));
  }
  int GetColumnWidth(int col) const {
    return static_cast<int>(SendMessage(w32::LVM_GETCOLUMNWIDTH, static_cast<w32::WPARAM>(col)));
  }
  w32::BOOL SetColumnWidth(int col, int width) {
    return static_cast<w32::BOOL>(SendMessage(
        w32::LVM_SETCOLUMNWIDTH, static_cast<w32::WPARAM>(col), w32::MAKELPARAM(width, 0)));
  }
  int InsertItem(const w32::LVITEMA* item) {
    return static_cast<int>(
        SendMessage(w32::LVM_INSERTITEMA, 0, reinterpret_cast<w32::LPARAM>(item)));
  }
  int InsertItem(int index, w32::LPCSTR text);
  w32::BOOL SetItemText(int item, int subItem, w32::LPCSTR text);
  CString GetItemText(int item, int subItem) const;
  w32::BOOL DeleteItem(int item) {
    return static_cast<w32::BOOL>(SendMessage(w32::LVM_DELETEITEM, static_cast<w32::WPARAM>(item)));
  }
  w32::BOOL DeleteAllItems() {
    return static_cast<w32::BOOL>(SendMessage(w32::LVM_DELETEALLITEMS));
  }
  int GetItemCount() const { return static_cast<int>(SendMessage(w32::LVM_GETITEMCOUNT)); }
  w32::DWORD SetExtendedStyle(w32::DWORD ex) {
    return static_cast<w32::DWORD>(
        SendMessage(w32::LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<w32::LPARAM>(ex)));
  }
  w32::DWORD GetExtendedStyle() const {
    return static_cast<w32::DWORD>(SendMessage(w32::LVM_GETEXTENDEDLISTVIEWSTYLE));
  }
  int GetNextItem(int start, int flags) const {
    return static_cast<int>(
        SendMessage(w32::LVM_GETNEXTITEM, static_cast<w32::WPARAM>(start), flags));
  }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(w32::LVM_GETSELECTIONMARK)); }
  w32::UINT GetSelectedCount() const {
    return static_cast<w32::UINT>(SendMessage(w32::LVM_GETSELECTEDCOUNT));
  }
  w32::BOOL SetItemState(int item, w32::UINT state, w32::UINT mask);
  w32::UINT GetItemState(int item, w32::UINT mask) const {
    return static_cast<w32::UINT>(
        SendMessage(w32::LVM_GETITEMSTATE, static_cast<w32::WPARAM>(item), mask));
  }
  w32::BOOL SetItemData(int item, w32::DWORD_PTR data);
  w32::DWORD_PTR GetItemData(int item) const;
  w32::BOOL EnsureVisible(int item, w32::BOOL partialOk) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::LVM_ENSUREVISIBLE, static_cast<w32::WPARAM>(item), partialOk));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(w32::LVM_GETTOPINDEX)); }
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  // A popup owned by `parent`'s window.
  w32::BOOL Create(CWnd* parent, w32::DWORD style = 0);
  // A tool that is a whole window (id 0 and no rectangle) or a rectangle of
  // it; the tool window's mouse messages reach the tooltip by themselves.
  w32::BOOL AddTool(CWnd* wnd, w32::LPCSTR text = LPSTR_TEXTCALLBACK,
                    const w32::RECT* toolRect = nullptr, w32::UINT_PTR toolId = 0);
  w32::BOOL AddTool(CWnd* wnd, w32::UINT textId, const w32::RECT* toolRect = nullptr,
                    w32::UINT_PTR toolId = 0);
  void DelTool(CWnd* wnd, w32::UINT_PTR toolId = 0);
  void UpdateTipText(w32::LPCSTR text, CWnd* wnd, w32::UINT_PTR toolId = 0);
  void UpdateTipText(w32::UINT textId, CWnd* wnd, w32::UINT_PTR toolId = 0);
  void SetToolRect(CWnd* wnd, w32::UINT_PTR toolId, const w32::RECT* rect);
  void RelayEvent(w32::MSG* msg) {
    SendMessage(w32::TTM_RELAYEVENT, 0, reinterpret_cast<w32::LPARAM>(msg));
  }
  void Activate(w32::BOOL activate) { SendMessage(w32::TTM_ACTIVATE, activate); }
  void SetDelayTime(w32::UINT delay) {
    SendMessage(w32::TTM_SETDELAYTIME, w32::TTDT_AUTOMATIC, delay);
  }
  void SetDelayTime(w32::DWORD which, int delay) {
    SendMessage(w32::TTM_SETDELAYTIME, which, delay);
  }
  int SetMaxTipWidth(int width) {
    return static_cast<int>(SendMessage(w32::TTM_SETMAXTIPWIDTH, 0, width));
  }
  int GetToolCount() const { return static_cast<int>(SendMessage(w32::TTM_GETTOOLCOUNT)); }
  void Pop() { SendMessage(w32::TTM_POP); }

 private:
  void FillInToolInfo(w32::TOOLINFOA& ti, CWnd* wnd, w32::UINT_PTR toolId) const;
};

#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cipaddressctrl.h"
#include "afx/cspinbuttonctrl.h"
#include "afx/cimagelist.h"
#include "afx/cpropertysheet.h"
#include "afx/ctabctrl.h"
#include "afx/ctreectrl.h"
