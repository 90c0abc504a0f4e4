// The "DDNS" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class CDNSPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 312;
  CDNSPage();
  w32::BOOL m_fDdnsEnable = 0;
};
