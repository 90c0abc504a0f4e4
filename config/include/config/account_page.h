// The "Account" page of the settings sheet: the device's five accounts
// (name, password, level, life time) and the maximum number of users from
// the SECURE block. The page edits the shared state's UserAccount table,
// which APPLY packs back into the block; while an account is being added
// or edited the sheet's EXIT and APPLY are disabled.
#pragma once

#include "afx/afxcmn.h"

class AccountPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(AccountPropertyPage)

 public:
  static constexpr w32::UINT IDD = 273;
  AccountPropertyPage();

  CListCtrl m_UserList;
  int m_iLifeTimeIndex = -1;
  CString m_strPassword;
  int m_iUserLevelIndex = -1;
  CString m_strUserName;
  w32::UINT m_uMaxUsers = 5;
  w32::BYTE m_bEditMode = 0;  // 0 adding, 1 editing
  w32::WORD m_wUserCount = 0;
  CString m_strLifeTimeText[6];
  CString m_strUserLevelText[4];
  int m_fAccountsChanged = 0;
  int m_fOwnAccount = 0;

  // The logged-in account's new name and password, taken as the client's
  // login once the device has stored them (APPLY's SECURE send answered).
  int m_fLoginChangePending = 0;
  CString m_strPendingLoginUser;
  CString m_strPendingLoginPassword;
  // Makes a pending login change the client's login; called after a
  // successful SECURE send. 1 when there was one.
  int CommitLoginChange();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  w32::BOOL OnKillActive() override;
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonOK();
  afx_msg void OnButtonExit();
  afx_msg void OnChangeEdit1040();
  afx_msg void OnChangeEdit1041();
  afx_msg void OnChangeEdit1042();
  afx_msg void OnClickList1284(w32::NMHDR* hdr, w32::LRESULT* result);
  afx_msg void OnCaptureChanged(CWnd* wnd);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowFields(bool show);
  void RemoveBlanks(int id, CString& field);
  int SelectedRow() const;
  // The account the client is logged in with (or will be, once the device
  // has a pending change of it), compared without regard to case.
  bool IsLoginName(const CString& name) const;
  void SetSheetButtons(bool enable);
};
