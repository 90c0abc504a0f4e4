// The "DDNS" page of the settings sheet, as yet an empty page with the
// values APPLY reads (holding what the device holds until it has controls).
#pragma once

#include "afx/afxcmn.h"

class CDNSPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 312;
  CDNSPage();
  int m_iProvider = 0;  // 0 custom, 1 dyndns, 2 statdns, 3 pellmarsh
  CString m_strUser;
  CString m_strPassword;
  CString m_strDomain;
  CIPAddressCtrl m_DnsAddress;  // 1251
  int m_fAutoDns = 0;
  w32::BOOL m_fDdnsEnable = 0;
};
