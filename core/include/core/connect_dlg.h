// The connect dialog: a small captionless window shown while the Login
// worker logs in before a firmware upgrade. It shows "Connect <address>"
// with a row of one to four dots that changes every 300 ms and ends with the
// worker's result: 1 logged in, -1 failed, 2 when the operator pressed Escape.
#pragma once

#include "afx/afxwin.h"
#include "afx/cstring.h"

constexpr w32::UINT IDD_CONNECT = 318;
constexpr int IDC_CONNECT_TEXT = 1393;

class LoginDialog;

class CConnectDlg : public CDialog {
 public:
  CConnectDlg(CWnd* parent, LoginDialog* loginDialog);
  explicit CConnectDlg(CWnd* parent = nullptr);
  ~CConnectDlg() override;

  CString m_strText;  // "Connect <address>" before the run, then with dots
  w32::UINT m_nTick = 0;
  LoginDialog* m_pLoginDialog = nullptr;  // source of the user name, password, address, port

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg w32::LRESULT OnLoginDone(w32::WPARAM w, w32::LPARAM l);
  DECLARE_MESSAGE_MAP()
};
