// The "Alarm" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class AlarmPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 286;
  AlarmPropertyPage();
  w32::BOOL m_fAlarmRecord = 0;
  w32::BOOL m_fAutoSwitch = 0;
};
