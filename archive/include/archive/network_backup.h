// The "Network Backup" page of the settings sheet, as yet an empty page.
#pragma once

#include "afx/afxcmn.h"

class DownloadFilePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 330;
  DownloadFilePage();
};
