// The "DVR" page of the settings sheet (first recorder family): one row per
// camera channel with its title, picture adjustments, covert and record
// flags, edited one channel at a time in CCameraEditDlg. Accepted edits go
// straight into the DVRLIVE and DVRREC blocks of the shared state and mark
// the block that changed; APPLY sends the marked blocks.
#pragma once

#include "afx/afxcmn.h"

class CameraPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 326;
  static constexpr int kChannels = 16;
  CameraPage();

  CListCtrl m_CameraList;
  w32::BYTE m_Titles[kChannels][6] = {};
  w32::BYTE m_bBR[kChannels] = {};
  w32::BYTE m_bCT[kChannels] = {};
  w32::BYTE m_bSU[kChannels] = {};
  w32::BYTE m_bHU[kChannels] = {};
  w32::BYTE m_bRecord[kChannels] = {};
  w32::BYTE m_bCovert[kChannels] = {};
  int m_fLiveChanged = 0;
  int m_fRecChanged = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonEdit();
  afx_msg void OnDblclkList1425(w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void EditChannel(int ch);
  void ShowRow(int ch);
};
