// CSpinButtonCtrl: the framework's wrapper of the up-down control.
#pragma once

#include "afx/afxwin.h"

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  w32::BOOL Create(w32::DWORD style, const w32::RECT& rect, CWnd* parent, w32::UINT id);
  void SetRange(short lower, short upper) {
    SendMessage(w32::UDM_SETRANGE, 0, w32::MAKELPARAM(upper, lower));
  }
  void SetRange32(int lower, int upper) {
    SendMessage(w32::UDM_SETRANGE32, static_cast<w32::WPARAM>(lower), upper);
  }
  void GetRange32(int& lower, int& upper) const {
    SendMessage(w32::UDM_GETRANGE32, reinterpret_cast<w32::WPARAM>(&lower),
                reinterpret_cast<w32::LPARAM>(&upper));
  }
  int SetPos(int pos) {
    return static_cast<short>(SendMessage(w32::UDM_SETPOS, 0, w32::MAKELPARAM(pos, 0)));
  }
  int GetPos() const { return static_cast<int>(SendMessage(w32::UDM_GETPOS)); }
  int SetPos32(int pos) { return static_cast<int>(SendMessage(w32::UDM_SETPOS32, 0, pos)); }
  int GetPos32(w32::BOOL* error = nullptr) const {
    return static_cast<int>(
        SendMessage(w32::UDM_GETPOS32, 0, reinterpret_cast<w32::LPARAM>(error)));
  }
  CWnd* SetBuddy(CWnd* buddy) {
    return CWnd::FromHandle(static_cast<w32::HWND>(
        SendMessage(w32::UDM_SETBUDDY, buddy != nullptr ? buddy->m_hWnd : 0)));
  }
  CWnd* GetBuddy() const {
    return CWnd::FromHandle(static_cast<w32::HWND>(SendMessage(w32::UDM_GETBUDDY)));
  }
  int SetBase(int base) { return static_cast<int>(SendMessage(w32::UDM_SETBASE, base)); }
  w32::BOOL SetAccel(int count, w32::UDACCEL* accel) {
    return static_cast<w32::BOOL>(
        SendMessage(w32::UDM_SETACCEL, count, reinterpret_cast<w32::LPARAM>(accel)));
  }
};
