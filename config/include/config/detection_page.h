// The "Detection" page of the settings sheet (626M family): per camera
// channel the motion detection of the DVRLIVE block (on/off, LS, SS, TS,
// RE, the 24-byte area) and the alarm input type of the ALARM block. A row
// is changed in the detection edit dialog, after the live view has been
// switched to its channel; a confirmed edit patches the shared blocks at
// once and marks them for APPLY to send.
#pragma once

#include "afx/afxcmn.h"

class DetectionPage : public CPropertyPage {
  DECLARE_DYNCREATE(DetectionPage)

 public:
  static constexpr w32::UINT IDD = 323;
  DetectionPage();

  CListCtrl m_DetectionList;
  int m_fLiveChanged = 0;
  int m_fAlarmChanged = 0;
  w32::BYTE m_bDetect[16] = {};
  w32::BYTE m_bLs[16] = {};
  w32::BYTE m_bSs[16] = {};
  w32::BYTE m_bTs[16] = {};
  w32::BYTE m_bRe[16] = {};
  w32::BYTE m_bAlarmType[16] = {};  // 0 low (normally open), 1 high (normally closed), 2 off
  w32::BYTE m_bArea[16][24] = {};

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonEdit();
  afx_msg void OnDblclkList1413(w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void EditRow(int row);
  void ShowLiveColumns(int row);
  void ShowAlarmColumn(int row);
};
