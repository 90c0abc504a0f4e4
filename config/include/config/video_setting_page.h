// The "Video Setting" page of the settings sheet, as yet an empty page with
// the choices the sheet's resolution apply reads.
#pragma once

#include "afx/afxcmn.h"

class CSetIxtalCmdPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 306;
  CSetIxtalCmdPage();
  int m_iResolution = -1;   // size choice: full, half, quarter
  int m_iVideoType = -1;    // resolution choice: 0 JPEG, 1 MPEG-4
  int m_iJpegQuality = -1;  // quality choice
  int m_iBitRate = -1;      // rate choice
  w32::WORD m_wFrameWidth = 0;
  w32::WORD m_wFrameHeight = 0;
};
