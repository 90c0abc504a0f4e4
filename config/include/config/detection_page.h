// The "Detection" page of the settings sheet, as yet an empty page with the
// changed flags APPLY reads (the page patches DVRLIVE and ALARM itself).
#pragma once

#include "afx/afxcmn.h"

class DetectionPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 323;
  DetectionPage();
  int m_fLiveChanged = 0;
  int m_fAlarmChanged = 0;
};
