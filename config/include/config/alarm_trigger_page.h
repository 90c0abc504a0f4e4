// The "R.E.T.R." page of the settings sheet, as yet an empty page with the
// values the opener and APPLY read.
#pragma once

#include "afx/afxcmn.h"

class CAlarmTriggerPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 291;
  CAlarmTriggerPage();
  CIPAddressCtrl m_IPAddress;  // 1055, the connection check address
  w32::BOOL m_fRemoteRecord = 0;
};
