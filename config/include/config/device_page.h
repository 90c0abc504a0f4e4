// The "Device" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class DevicePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 320;
  DevicePage();
};
