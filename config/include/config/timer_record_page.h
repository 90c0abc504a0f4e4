// The "Timer Record" page of the settings sheet, as yet an empty page with the values the sheet
// reads.
#pragma once

#include "afx/afxcmn.h"

class TimerRecordPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 344;
  TimerRecordPage();
  w32::BOOL m_fReadDone = 0;  // the device's timer settings were read
};
