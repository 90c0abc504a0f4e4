// The "DDNS" page of the settings sheet: the DNS server address, automatic
// DNS (offered on DHCP for the first recorder family) and the dynamic DNS
// account, from the DNS and SMTP blocks. APPLY sends the changed blocks.
#pragma once

#include "afx/afxcmn.h"
#include "afx/ccombobox.h"
#include "afx/cipaddressctrl.h"
#include "afx/cpropertysheet.h"

class CDNSPage : public CPropertyPage {
  DECLARE_DYNCREATE(CDNSPage)

 public:
  static constexpr w32::UINT IDD = 312;
  static constexpr int kAddress = 1251, kAuto = 1469, kEnable = 1380, kDisable = 1381, kUser = 1040,
                       kPassword = 1041, kDomain = 1042, kProvider = 1195;

  CDNSPage();
  ~CDNSPage() override;

  int m_iProvider = 0;    // 0 "custom", 1 "dyndns", 2 "statdns" ("pellmarsh" alone with bit 128)
  CString m_strUser;      // at most 15 characters
  CString m_strPassword;  // at most 15
  CString m_strDomain;    // at most 47
  CIPAddressCtrl m_DnsAddress;
  int m_fAutoDns = 0;
  int m_fDdnsEnable = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  w32::BOOL OnSetActive() override;
  afx_msg void OnRadio1380();
  afx_msg void OnRadio1381();
  afx_msg void OnAutoDns();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyAutoRule();
  void EnableAccount(w32::BOOL enable);
  // The account texts as the device holds them.
  CString m_strStoredUser, m_strStoredPassword, m_strStoredDomain;
};
