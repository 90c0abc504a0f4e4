// The "DVR" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CameraPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 326;
  CameraPage();
};
