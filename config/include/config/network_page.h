// The "Network" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class NetworkConfigPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 256;
  NetworkConfigPage();
  w32::BYTE m_bIpType = 0;  // address type of the IP block
};
