// The "General" page of the settings sheet: firmware version and MAC
// address, the PTZ turbo step, the device title and (652M) the names of
// channels 1 and 2, and the device's event log: "Server Log" runs
// GetLogThread on the page's record store and opens the family's viewer
// when the records have arrived; a second press cancels the fetch.
#pragma once

#include "afx/afxcmn.h"
#include "archive/server_log.h"

class ToolBoxPropertyPage : public CPropertyPage, public ServerLogStore {
  DECLARE_DYNCREATE(ToolBoxPropertyPage)

 public:
  static constexpr w32::UINT IDD = 277;
  ToolBoxPropertyPage();
  ~ToolBoxPropertyPage() override;

  CString m_strFirmwareVersion = "0.8.0.0";
  int m_iTurboStepIndex = -1;  // turbo step - 1; -1 none
  CString m_strMacAddress;
  CString m_strTitle;
  CString m_strChannel1Name;
  CString m_strChannel2Name;
  // The fetch (the record store itself is ServerLogStore's: m_pLogBuffer,
  // m_dwLogRecordCount, m_iMaxLogList, m_hLogCancelEvent).
  w32::HANDLE m_hLogThread = 0;
  w32::DWORD m_dwLogThreadId = 0;
  w32::BYTE m_bLogState = 2;  // 2 idle, 1 fetching

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnButtonServerLog();
  afx_msg w32::LRESULT OnServerLogFetched(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg void OnChangeEdit1042();
  afx_msg void OnChangeEdit1474() {}
  afx_msg void OnChangeEdit1475() {}
  afx_msg void OnChangeEdit1476() {}
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void SetLogCaption(bool busy);
  // Signals the cancel event and ends the fetch thread: it gets a moment to
  // end by itself, then it is terminated at its next blocking call and joined.
  void StopLogThread();
  void EndFetch();
};
