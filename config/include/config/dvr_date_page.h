// The "Date" page of the settings sheet, as yet an empty page with the
// values APPLY reads.
#pragma once

#include "afx/afxcmn.h"

// The recorder's clock and daylight-saving rule as "/GetDvrDate.cgi" gave them.
struct DvrDateSetting {
  w32::WORD wYear, wMonth, wDay, wHour, wMinute, wSecond;
  w32::BYTE bFormat;          // 0 Y-M-D, 1 M-D-Y, 2 D-M-Y
  w32::BYTE bDaylightSaving;  // 0 off
  w32::BYTE bStartWeekIndex, bStartDayOfWeek, bStartMonth, bStartHour, bStartMinute;
  w32::BYTE bEndWeekIndex, bEndDayOfWeek, bEndMonth, bEndHour, bEndMinute;
  w32::BYTE bAdjustHour, bAdjustMinute;
};

class DVRDatePage : public CPropertyPage {
 public:
  static constexpr w32::UINT IDD = 343;
  DVRDatePage();
  CDateTimeCtrl m_StartTimeCtrl;   // 1499
  CDateTimeCtrl m_EndTimeCtrl;     // 1502
  CDateTimeCtrl m_AdjustTimeCtrl;  // 1503
  CDateTimeCtrl m_TimeCtrl;        // 1481
  CDateTimeCtrl m_DateCtrl;        // 1480
  int m_iFormat = -1;
  int m_iEndWeekIndex = -1;
  int m_iStartWeekIndex = -1;
  int m_iEndDayOfWeek = -1;
  int m_iEndMonth = -1;
  int m_iStartDayOfWeek = -1;
  int m_iStartMonth = -1;
  DvrDateSetting m_DvrDate_Struct{};
  w32::BYTE m_fDaylightOn = 0;
  w32::BOOL m_fReadDone = 0;  // the device's date was read
};
