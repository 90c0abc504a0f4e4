// The "Search List" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CEventPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 333;
  CEventPage();
};
