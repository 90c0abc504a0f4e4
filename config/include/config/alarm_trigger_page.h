// The "R.E.T.R." page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class CAlarmTriggerPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 291;
  CAlarmTriggerPage();
  w32::BOOL m_fRemoteRecord = 0;
};
