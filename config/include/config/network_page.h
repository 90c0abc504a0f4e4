// The "Network" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class NetworkConfigPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 256;
  NetworkConfigPage();
  w32::BYTE m_bIpType = 0;  // address type of the IP block
};

// The address type last shown or chosen on the network page (0 static, 1
// PPPoE, 2 DHCP); the DDNS page offers "AUTO" on DHCP.
extern w32::BYTE g_bNetworkAddressType;
