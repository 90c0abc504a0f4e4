// The "Server Time Config" page of the settings sheet (652M, 830T): how the
// device keeps its clock, from a time server (given or automatic, with the
// device's time zone) or set by the user to a date and time. "Sync Time"
// sends "/SyncTime.cgi" at once and asks the sheet (WM_APPLYSNTP) to store
// the page's values in the SNTP block; APPLY does the same for changes
// made without it.
#pragma once

#include "afx/afxcmn.h"
#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cpropertysheet.h"

class CSNTPPage : public CPropertyPage {
  DECLARE_DYNCREATE(CSNTPPage)

 public:
  static constexpr w32::UINT IDD = 309;
  static constexpr int kSntpMode = 1449, kUserMode = 1450, kSyncTime = 1068, kGmtLabel = 1454,
                       kZones = 1195, kServerLabel = 1455, kGivenServer = 1452, kServer = 1040,
                       kAutomatic = 1453;
  // The user-mode controls made when the page opens.
  static constexpr int kDatePicker = 239, kDateLabel = 240, kTimePicker = 238, kTimeLabel = 241;

  CSNTPPage();
  ~CSNTPPage() override;

  CString m_strServer;          // edit 1040, at most 27 characters
  int m_iTimeZone = -1;         // row of the time-zone table, -1 none
  w32::BYTE m_fSntpMode = 0;    // 1 correct from the server, 0 by the user
  w32::BYTE m_fAutoServer = 1;  // 1 automatic server, 0 the one in m_strServer
  CDateTimeCtrl* m_pDateCtrl = nullptr;
  CDateTimeCtrl* m_pTimeCtrl = nullptr;
  CStatic* m_pDateLabel = nullptr;
  CStatic* m_pTimeLabel = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRadio1449();
  afx_msg void OnRadio1450();
  afx_msg void OnRadio1452();
  afx_msg void OnRadio1453();
  afx_msg void OnSyncTime();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowModeControls(bool sntp);
};

// True when the server name holds only letters, digits, ".", "-", "_" and
// ":", the characters a host name (with a port) needs; the request carries
// it unescaped, so anything else would break or add parameters.
bool IsPlainServerName(const char* name);
