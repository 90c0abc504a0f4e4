// The "Server Time Config" page of the settings sheet, as yet an empty page
// holding the device's time-server values, which APPLY compares.
#pragma once

#include "afx/afxcmn.h"

class CSNTPPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 309;
  CSNTPPage();
  w32::BOOL m_fSntpMode = 0;    // 1 correct from the server, 0 by the user
  int m_iTimeZone = 0;          // row of the time-zone table
  w32::BOOL m_fAutoServer = 1;  // no server given
  CString m_strServer;
};
