// The "Server Time Config" page of the settings sheet, as yet an empty page
// holding the device's time-server values, which APPLY compares.
#pragma once

#include "afx/afxcmn.h"

class CSNTPPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 309;
  CSNTPPage();
  CString m_strServer;
  int m_iTimeZone = -1;         // row of the time-zone table
  w32::BYTE m_fSntpMode = 0;    // 1 correct from the server, 0 by the user
  w32::BYTE m_fAutoServer = 1;  // no server given
};
