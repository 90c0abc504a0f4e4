// The "Date" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class DVRDatePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 343;
  DVRDatePage();
  w32::BOOL m_fReadDone = 0;  // the device's date was read
};
