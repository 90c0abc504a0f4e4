// The "Alarm List" page: the local alarm list with each recording's device,
// start and frame count; the selected recording's path, playing it with the
// player program, deleting entries and reloading the list.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cpropertysheet.h"

class AlarmDataPage : public CPropertyPage {
 public:
  AlarmDataPage();

  CListCtrl m_List;
  CString m_strPath;
  int m_bInitialized = 0;
  int m_iSelectedRow = -1;

  // Reads "AlarmData.dat" into the list's copy and the rows; 1 on success.
  int LoadAlarmList();
  w32::BOOL OnSetActive() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnButtonRefresh() { LoadAlarmList(); }
  void OnClickList1364(w32::NMHDR* hdr, w32::LRESULT* result);
  void OnDblclkList1364(w32::NMHDR* hdr, w32::LRESULT* result);
  void OnButtonPlay();
  void OnButtonDelete();
  void OnButtonClearAll();
  void RefillList();  // nothing calls it
  DECLARE_MESSAGE_MAP()
};
