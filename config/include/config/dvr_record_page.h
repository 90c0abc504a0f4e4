// The "Record Setting" page of the settings sheet, as yet an empty page with
// the values APPLY reads.
#pragma once

#include "afx/afxcmn.h"

// The recorder's recording options as "/GetRecordSetting.cgi" gave them.
struct DvrRecordSetting {
  w32::BYTE bManual, bEvent, bTimer;
  w32::BYTE bVideoType;
  w32::BYTE bRecMode;                             // 0 FRAME, 1 FIELD, 2 CIF
  w32::BYTE bManualRate, bEventRate, bTimerRate;  // rate list positions
  w32::BYTE bOverwrite;
  w32::BYTE bQuality;  // 6, 8, 10, 16
  w32::BYTE bRecordFix;
  w32::BYTE bSupportMode;
  w32::BYTE bSupportIpsShare;
};

class DVRRecordPage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 347;
  DVRRecordPage();
  int m_iEventIps = -1;
  int m_iManualIps = -1;
  int m_iTimerIps = -1;
  int m_iQuality = -1;
  DvrRecordSetting m_RecordSetting_Struct{};
  w32::BYTE m_fManualRecord = 0;
  w32::BYTE m_fEventRecord = 0;
  w32::BYTE m_fTimerRecord = 0;
  w32::BYTE m_fOverwrite = 0;
  w32::BYTE m_bQuality = 0;
  w32::BYTE m_bRecMode = 0;
  w32::BYTE m_fRecordFix = 0;
  w32::BOOL m_fReadDone = 0;  // the device's record setting was read
};
