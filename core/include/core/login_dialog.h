// The login dialog: a captionless, round-cornered window painted from the
// "BMP\LOGIN\" skin, with the user name, password, address and port fields
// and seven skinned buttons. Connect (or Enter) logs in on a thread of its
// own while a second thread moves the progress bar; the dialog ends with 1
// after a successful login, 2 on Cancel or Escape.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "ui/vtx_button.h"

constexpr w32::UINT IDD_LOGIN_DIALOG = 302;
constexpr int IDC_LOGIN_USER = 1040;
constexpr int IDC_LOGIN_ADDRESS = 1042;
constexpr int IDC_LOGIN_PASSWORD = 1043;
constexpr int IDC_LOGIN_PORT = 1044;
constexpr int IDC_LOGIN_BITRATE = 1376;

constexpr w32::UINT WM_LOGINRESULT = w32::WM_USER + 15;
constexpr w32::UINT WM_LOGINANIMATE = w32::WM_USER + 16;
constexpr w32::UINT WM_STARTCONNECT = w32::WM_USER + 33;
constexpr w32::UINT WM_LOGINDONE = w32::WM_USER + 34;

// One row of the skinned-button table.
struct LoginSkinButton {
  int left, top, right, bottom;
  w32::WORD id;
  w32::WORD textId;
  const char* bitmaps[4];
  w32::DWORD type;
};
struct LoginFieldIcon {
  w32::WORD left, top, right, bottom;
  w32::WORD id;
  w32::WORD textId;
  const char* bitmap;
  w32::DWORD index;
};
extern const LoginSkinButton g_LoginSkinButtons[7];
extern const LoginFieldIcon g_LoginFieldIcons[4];

// Registers template 302 and the tool-tip strings of the buttons (once).
void RegisterLoginDialogResources();

// The firmware upgrade stops after the connect dialog's login and its
// checks until the upgrade window exists.
class LoginDialog : public CDialog {
 public:
  explicit LoginDialog(CWnd* parent = nullptr);
  ~LoginDialog() override;

  CString m_strAddress;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strPort;
  CString m_strBitRate;
  int m_nPort = 0;
  w32::HANDLE m_hLoginThread = 0;
  w32::DWORD m_dwLoginThreadId = 0;
  w32::HANDLE m_hAnimateThread = 0;
  w32::DWORD m_dwAnimateThreadId = 0;
  w32::HANDLE m_hStopEvent = 0;
  w32::BOOL m_bShowMessage = 0;
  CString m_strMessage;
  std::atomic<w32::BOOL> m_bAnimating{0};  // cleared by the login thread
  // A login is under way: from the start of its thread to its result.
  w32::BOOL m_bLoginRunning = 0;
  w32::BYTE m_byFrame = 0;
  CRgn m_rgnWindow;
  struct Rect16 {
    w32::WORD left, top, right, bottom;
  } m_rcFrame[7];
  struct FrameBitmap {
    w32::HBITMAP handle = 0;
    w32::BITMAP info{};
  } m_FrameBitmaps[11], m_DigitBitmaps[11];
  std::unique_ptr<CToolTipCtrl> m_pToolTip;
  CVtxButton m_Buttons[7];
  CVtxButton m_FieldIcons[4];

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  afx_msg void OnMouseMove(w32::UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnAddressBookButton();
  afx_msg void OnSearchButton();
  afx_msg void OnPlayerButton();
  afx_msg void OnCopyProgramButton();
  afx_msg void OnConnectButton();
  afx_msg void OnCancelButton();
  afx_msg void OnUpgradeFirmwareButton();
  afx_msg void OnChangePort();
  afx_msg w32::LRESULT OnLoginResult(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnAnimate(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnStartConnect(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnLoginSucceeded(w32::WPARAM wParam, w32::LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void StopWorkers();
  static w32::DWORD LoginThread(w32::LPVOID dialog);
  static w32::DWORD AnimateThread(w32::LPVOID dialog);
};

// The newest "*.qmk" file of a folder (full path, upper-cased), "" when none.
CString FindNewestRecordFile(const CString& folder);
