// The "Timer Record" page of the settings sheet, as yet an empty page with
// the values APPLY reads.
#pragma once

#include "afx/afxcmn.h"

class TimerRecordPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 344;
  TimerRecordPage();
  // The start and end time pickers of slots 1 to 7 (1479, 1481 ... 1491 and
  // 1480, 1482 ... 1492).
  CDateTimeCtrl m_StartTimeCtrl[7];
  CDateTimeCtrl m_EndTimeCtrl[7];
  int m_iTimerDay[7] = {-1, -1, -1, -1, -1, -1, -1};  // day list positions (= day codes 0-10)
  // APPLY's work area, in the form of the DVRREC timer fields.
  w32::BYTE m_bTimerDayCode[7] = {};
  w32::WORD m_wTimerStart[7] = {};  // hour x 256 + minute
  w32::WORD m_wTimerEnd[7] = {};
  w32::BOOL m_fReadDone = 0;  // the page was filled from the block (not disabled)
};
