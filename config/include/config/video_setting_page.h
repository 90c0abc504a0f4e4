// The "Video Setting" page: picture size, video type and, by type, the
// JPEG quality or the MPEG-4 bit rate, from the shared state's image
// setting record. No page set adds it and nothing sends its choices.
#pragma once

#include "afx/afxcmn.h"

class CSetIxtalCmdPage : public CPropertyPage {
  DECLARE_DYNCREATE(CSetIxtalCmdPage)

 public:
  static constexpr w32::UINT IDD = 306;
  CSetIxtalCmdPage();

  int m_iResolution = -1;
  int m_iVideoType = -1;
  int m_iJpegQuality = -1;
  int m_iBitRate = -1;
  w32::WORD m_wFrameWidth = 0;
  w32::WORD m_wFrameHeight = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnSelchangeCombo1196();
  afx_msg void OnChangeEdit1041();
  DECLARE_MESSAGE_MAP()

 private:
  // 0 the JPEG layout (quality list), 1 the MPEG-4 layout (bit-rate list).
  void ShowLayout(int videoType);
};
