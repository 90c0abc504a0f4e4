// The "Network" page of the settings sheet, as yet an empty page with the
// values APPLY reads (holding what the device holds until it has controls).
#pragma once

#include "afx/afxcmn.h"

// The address type last shown or chosen on the network page (0 static, 1 PPPoE, 2 DHCP).
extern w32::BYTE g_bNetworkAddressType;

class NetworkConfigPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 256;
  NetworkConfigPage();
  CIPAddressCtrl m_ctlSubnetMask;  // 1250
  CIPAddressCtrl m_ctlIpAddress;   // 1248
  CIPAddressCtrl m_ctlGateway;     // 1249
  int m_iWebPort = 0;
  CString m_strPppoePassword;
  CString m_strPppoeUser;
  w32::BYTE m_bAddressType = 0;  // 0 static, 1 PPPoE, 2 DHCP
};
