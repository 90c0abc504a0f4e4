// The "Alarm List" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class AlarmDataPage : public CPropertyPage {
 public:
  AlarmDataPage();
};
