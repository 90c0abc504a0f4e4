// The "Detection" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class DetectionPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 323;
  DetectionPage();
};
