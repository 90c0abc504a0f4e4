// The "File Path" page of the settings sheet, as yet an empty page with the values the sheet reads.
#pragma once

#include "afx/afxcmn.h"

class RecordPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 279;
  RecordPage();
  CString m_strRecordPath;
  CString m_strSnapshotPath;
  CString m_strAlarmAudioPath;
};
