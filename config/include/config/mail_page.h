// The "Mail" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class MailPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 269;
  MailPropertyPage();
};
