// The "General" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class ToolBoxPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 277;
  ToolBoxPropertyPage();
  int m_iTurboStepIndex = 0;
};
