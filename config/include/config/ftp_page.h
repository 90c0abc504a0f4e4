// The "FTP" page of the settings sheet: FTP server, user, password, port and
// directory of the FTP block; APPLY reads the members. The page also has a
// site list with ADD, DELETE, EDIT and OK, which its template keeps hidden
// and which never reaches the block.
#pragma once

#include "afx/afxcmn.h"

class FTPPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(FTPPropertyPage)

 public:
  static constexpr w32::UINT IDD = 271;
  FTPPropertyPage();

  CListCtrl m_SiteList;
  CString m_strServer;
  CString m_strPassword;
  w32::UINT m_uPort = 21;
  CString m_strUserName;
  CString m_strDirectory;
  w32::WORD m_wSiteCount = 0;
  w32::BYTE m_bEditMode = 0;  // 0 adding a site, 1 editing one

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  w32::BOOL OnKillActive() override;
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonOK();
  afx_msg void OnChangeEdit1042();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowSiteFields(bool show);
  void SetSiteRow(int row);
};
