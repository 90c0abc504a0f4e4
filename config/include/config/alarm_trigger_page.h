// The "R.E.T.R." page (remote event trigger recording): a gateway address
// to check the connection with, remote recording on or off and a time
// limit as a day choice and an hour and minute. No page set adds it and
// nothing sends its values: it is built and kept with the sheet.
#pragma once

#include "afx/afxcmn.h"

class CAlarmTriggerPage : public CPropertyPage {
  DECLARE_DYNCREATE(CAlarmTriggerPage)

 public:
  static constexpr w32::UINT IDD = 291;
  CAlarmTriggerPage();

  CIPAddressCtrl m_IPAddress;
  int m_iTriggerTime = -1;
  int m_iTimeLimitDay = -1;
  w32::UINT m_nLimitHour = 0;
  w32::UINT m_nLimitMinute = 0;
  int m_iTriggerQuality = 0;
  int m_iTriggerResolution = 0;
  w32::DWORD m_dwCheckIP = 0;
  int m_fTriggerOn = 0;
  int m_fRemoteRecord = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRadio1348();
  afx_msg void OnRadio1349();
  afx_msg void OnChangeEdit1040();
  afx_msg void OnChangeEdit1041();
  afx_msg void OnRadio1340();
  afx_msg void OnRadio1341();
  afx_msg void OnRadio1342();
  afx_msg void OnRadio1343();
  afx_msg void OnRadio1344();
  afx_msg void OnRadio1346();
  afx_msg void OnRadio1347();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowResolution();
  void LimitChanged(int id, w32::UINT high, w32::UINT& member);
};
