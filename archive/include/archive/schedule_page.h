// The "Schedule Record" page: the schedule recorder's time ranges listed,
// added, edited and deleted, with the "Time Setting" dialog.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cpropertysheet.h"
#include "afx/ctime.h"

class CSchRecord;

class CTimeSettingDlg : public CDialog {
 public:
  explicit CTimeSettingDlg(CWnd* parent, CSchRecord* recorder);

  CSchRecord* m_pRecorder;
  CTime m_tStartDate, m_tEndDate;  // preset by an edit, read on OK
  int m_iStartHour = 0, m_iStartMinute = 0, m_iEndHour = 0, m_iEndMinute = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
};

class CScheduleRecordPage : public CPropertyPage {
 public:
  CScheduleRecordPage();

  CListCtrl m_List;

  void SortAndRefill();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  void OnButtonAdd();
  void OnButtonEdit();
  void OnButtonDelete();
  void OnDblclkList1356(w32::NMHDR*, w32::LRESULT* result) { *result = 0; }
  void FillRows();
  // Runs the dialog; on OK the new range in start/end. False on cancel.
  bool AskRange(CTimeSettingDlg& dlg, CTime* start, CTime* end);
  // The checks shared by Add and Edit; `skip` is the slot left out (-1 none).
  bool RangeFits(CTime start, CTime end, int skip);
  DECLARE_MESSAGE_MAP()
};
