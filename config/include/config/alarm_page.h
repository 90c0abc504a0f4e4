// The "Alarm" page of the settings sheet, as yet an empty page with the
// values the opener and APPLY read (holding what the device holds).
#pragma once

#include "afx/afxcmn.h"

class AlarmPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 286;
  AlarmPropertyPage();
  int m_iDuration = -1;          // duration list position
  int m_iPostNumber = -1;        // post-picture list position
  w32::BYTE m_bResolution = 3;   // 1 VGA, 2 320x240, 3 160x120
  w32::BYTE m_bMethod = 1;       // bit 0 mail, bit 1 FTP
  w32::BOOL m_fAlarmRecord = 0;  // "Alarm Trigger Record"
  w32::BYTE m_bSourceFlags = 0;  // 652M alarm video sources
  w32::BOOL m_fAutoSwitch = 0;   // "Alarm auto switch video"
};
