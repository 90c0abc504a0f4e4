// The "FTP" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class FTPPropertyPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 271;
  FTPPropertyPage();
};
