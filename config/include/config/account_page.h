// The "Account" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class AccountPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 273;
  AccountPropertyPage();
};
