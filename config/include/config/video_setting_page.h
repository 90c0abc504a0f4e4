// The "Video Setting" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CSetIxtalCmdPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 306;
  CSetIxtalCmdPage();
};
