// The "Peripheral" page of the settings sheet (652M), as yet an empty page
// with the values APPLY reads (holding what the device holds).
#pragma once

#include "afx/afxcmn.h"

class CPeripheralPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 275;
  CPeripheralPage();
  int m_iDeviceId1 = 0, m_iDeviceId2 = 0;
  int m_iModel1 = 0, m_iModel2 = 0;        // positions in the model code table
  int m_iBaudRate1 = 0, m_iBaudRate2 = 0;  // positions in 2400 ... 115200
};
