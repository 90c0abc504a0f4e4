// CIPAddressCtrl: the framework's wrapper of the IP address control.
#pragma once

#include "afx/afxwin.h"

class CIPAddressCtrl : public CWnd {
  DECLARE_DYNAMIC(CIPAddressCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  w32::BOOL IsBlank() const { return static_cast<w32::BOOL>(SendMessage(w32::IPM_ISBLANK)); }
  void ClearAddress() { SendMessage(w32::IPM_CLEARADDRESS); }
  // The number of fields that are not blank; the address has the first field high.
  int GetAddress(w32::DWORD& address) const {
    return static_cast<int>(
        SendMessage(w32::IPM_GETADDRESS, 0, reinterpret_cast<w32::LPARAM>(&address)));
  }
  int GetAddress(w32::BYTE& f0, w32::BYTE& f1, w32::BYTE& f2, w32::BYTE& f3) const;
  void SetAddress(w32::DWORD address) { SendMessage(w32::IPM_SETADDRESS, 0, address); }
  void SetAddress(w32::BYTE f0, w32::BYTE f1, w32::BYTE f2, w32::BYTE f3) {
    SetAddress(static_cast<w32::DWORD>(w32::MAKEIPADDRESS(f0, f1, f2, f3)));
  }
  void SetFieldFocus(w32::WORD field) { SendMessage(w32::IPM_SETFOCUS, field); }
  void SetFieldRange(int field, w32::BYTE low, w32::BYTE high) {
    SendMessage(w32::IPM_SETRANGE, static_cast<w32::WPARAM>(field), w32::MAKEIPRANGE(low, high));
  }
};

// The address with its first field in the high byte.
void DDX_IPAddress(CDataExchange* dx, int id, w32::DWORD& value);
