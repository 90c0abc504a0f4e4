// The "Online User Info" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class COnlineUserPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 293;
  COnlineUserPage();
};
