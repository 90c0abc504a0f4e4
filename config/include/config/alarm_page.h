// The "Alarm" page of the settings sheet: whether an alarm triggers a
// notification (e-mail, FTP or both), the pictures posted, the alarm
// duration, on the 652M the video channel of each alarm source, and the two
// local settings (alarm recording, switching the live view to the alarm's
// channel). "Alarm / Refresh" clears the live view's alarm indication. The
// sheet's APPLY reads the members and sends the ALARM block.
#pragma once

#include "afx/afxcmn.h"
#include "afx/cstring.h"

class AlarmPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(AlarmPropertyPage)

 public:
  static constexpr w32::UINT IDD = 286;
  AlarmPropertyPage();

  int m_iDuration = -1;
  int m_iPostNumber = -1;
  CString m_strWavPath;
  int m_iWavCheck = 0;
  w32::BYTE m_bResolution = 3;
  w32::BYTE m_bMethod = 1;
  w32::BYTE m_fAlarmRecord = 0;
  w32::BYTE m_bSourceFlags = 0;
  w32::BYTE m_fAutoSwitch = 0;

  // Seconds of the duration list's entries for the connected model (-1
  // past the row's end); the row's length.
  static int DurationSeconds(int index);
  static int DurationCount();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRadio1292();
  afx_msg void OnRadio1293();
  afx_msg void OnCheckEmail();
  afx_msg void OnCheckFtp();
  afx_msg void OnRadio1441();
  afx_msg void OnRadio1442();
  afx_msg void OnCheckAutoSwitchToAlarmVideo();
  afx_msg void OnRadio1478();
  afx_msg void OnRadio1480();
  afx_msg void OnRadio1482();
  afx_msg void OnRadio1484();
  afx_msg void OnRadio1479();
  afx_msg void OnRadio1481();
  afx_msg void OnRadio1483();
  afx_msg void OnRadio1485();
  afx_msg void OnButtonAlarmRefresh();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowMethod();
  void EnableMethod(w32::BOOL enable);
  void ShowSources();
  void SourceToRow(int source, bool secondRow);
};
