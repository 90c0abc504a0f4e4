// The "Server Time Config" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CSNTPPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 309;
  CSNTPPage();
};
