// Wrappers of the combo box, the date and time picker, the up-down control
// and the IP address control, with their data exchange.

#include "afx/afxcmn.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

using namespace w32;

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_COMBOBOX, nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  GetLBText(index, buf.data());
  text = buf.c_str();
}

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(DATETIMEPICK_CLASS, nullptr, style, rect, parent, id);
}

DWORD CDateTimeCtrl::GetTime(CTime& time) const {
  SYSTEMTIME st;
  DWORD r = GetTime(&st);
  if (r == GDT_VALID) time = CTime(st);
  return r;
}

BOOL CDateTimeCtrl::SetTime(const CTime& time) {
  SYSTEMTIME st;
  if (!time.GetAsSystemTime(st)) return FALSE;
  return SetTime(&st);
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* minTime, const SYSTEMTIME* maxTime) {
  SYSTEMTIME r[2];
  DWORD flags = 0;
  if (minTime != nullptr) {
    r[0] = *minTime;
    flags |= GDTR_MIN;
  }
  if (maxTime != nullptr) {
    r[1] = *maxTime;
    flags |= GDTR_MAX;
  }
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(r)));
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_IPADDRESS, nullptr, style, rect, parent, id);
}

int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
  DWORD a = 0;
  int n = GetAddress(a);
  f0 = static_cast<BYTE>(FIRST_IPADDRESS(a));
  f1 = static_cast<BYTE>(SECOND_IPADDRESS(a));
  f2 = static_cast<BYTE>(THIRD_IPADDRESS(a));
  f3 = static_cast<BYTE>(FOURTH_IPADDRESS(a));
  return n;
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessage(h, CB_GETCURSEL, 0, 0));
  else
    SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate) {
    int n = GetWindowTextLength(h);
    std::string buf(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    GetWindowText(h, buf.data(), static_cast<int>(buf.size()));
    value = buf.c_str();
    return;
  }
  LPCSTR s = static_cast<LPCSTR>(value);
  if (SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s)) ==
      CB_ERR)
    SetWindowText(h, s);  // a drop-down box shows the text as typed
}

void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  SYSTEMTIME st;
  if (dx->m_bSaveAndValidate) {
    if (SendMessage(h, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) ==
        static_cast<LRESULT>(GDT_VALID))
      value = CTime(st);
    return;
  }
  if (value.GetAsSystemTime(st))
    SendMessage(h, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void DDX_IPAddress(CDataExchange* dx, int id, DWORD& value) {
  HWND h = dx->PrepareCtrl(id);
  if (h == 0) return;
  if (dx->m_bSaveAndValidate)
    SendMessage(h, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value));
  else
    SendMessage(h, IPM_SETADDRESS, 0, static_cast<LPARAM>(value));
}
