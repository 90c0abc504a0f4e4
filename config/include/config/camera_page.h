// The "DVR" page of the settings sheet, as yet an empty page with the
// changed flags APPLY reads (the page patches DVRLIVE and DVRREC itself).
#pragma once

#include "afx/afxcmn.h"

class CameraPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 326;
  CameraPage();
  int m_fLiveChanged = 0;
  int m_fRecChanged = 0;
};
