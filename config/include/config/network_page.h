// The "Network" page of the settings sheet: the device's address, gateway,
// mask, web port and address type (static, PPPoE, DHCP) from the IP block,
// and the PPPoE account from the PPPOE block of the device's layout. APPLY
// reads the members; the page publishes the chosen type in
// g_bNetworkAddressType for the DDNS page.
#pragma once

#include "afx/afxcmn.h"

// The address type last shown or chosen on the network page.
extern w32::BYTE g_bNetworkAddressType;

class NetworkConfigPage : public CPropertyPage {
  DECLARE_DYNCREATE(NetworkConfigPage)

 public:
  static constexpr w32::UINT IDD = 256;
  NetworkConfigPage();

  CIPAddressCtrl m_ctlSubnetMask;
  CIPAddressCtrl m_ctlIpAddress;
  CIPAddressCtrl m_ctlGateway;
  int m_iWebPort = 0;
  CString m_strPppoePassword;
  CString m_strPppoeUser;
  w32::BYTE m_bAddressType = 0;  // 0 static, 1 PPPoE, 2 DHCP

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  w32::BOOL OnKillActive() override;
  afx_msg void OnRadio1252();
  afx_msg void OnRadio1253();
  afx_msg void OnRadio1254();
  afx_msg void OnChangeEdit1040();
  afx_msg void OnChangeEdit1043();
  afx_msg void OnChangeEdit1044();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowAddressType(w32::BYTE type);
  bool m_fExchanging = false;    // the page writes its own controls
  CString m_strStoredPppoeUser;  // the PPPoE texts as the device holds them
  CString m_strStoredPppoePassword;
};

// The address type last shown or chosen on the network page (0 static, 1
// PPPoE, 2 DHCP); the DDNS page offers "AUTO" on DHCP.
extern w32::BYTE g_bNetworkAddressType;
