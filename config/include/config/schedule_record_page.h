// The schedule record page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class CScheduleRecordPage : public CPropertyPage {
 public:
  CScheduleRecordPage();
};
