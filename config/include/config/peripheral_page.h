// The "Peripheral" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CPeripheralPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 275;
  CPeripheralPage();
};
