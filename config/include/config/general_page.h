// The "General" page of the settings sheet, as yet an empty page with the
// values the opener and APPLY read (holding what the device holds).
#pragma once

#include "afx/afxcmn.h"

class ToolBoxPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 277;
  ToolBoxPropertyPage();
  int m_iTurboStepIndex = 0;
  CString m_strTitle;
  CString m_strChannel1Name;
  CString m_strChannel2Name;
};
