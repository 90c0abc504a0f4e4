// The "Record Setting" page of the settings sheet, as yet an empty page with the values the sheet
// reads.
#pragma once

#include "afx/afxcmn.h"

class DVRRecordPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 347;
  DVRRecordPage();
  w32::BOOL m_fReadDone = 0;  // the device's record setting was read
};
