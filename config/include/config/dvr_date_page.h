// The "Date" page of the settings sheet (first recorder family): the
// recorder's clock, its date display format and its daylight-saving rule,
// read from the recorder when the page is first shown. The page sends
// nothing itself; APPLY compares its controls with the values read.
// ReadDvrReplyValue is the reader of the recorder's "KEY=value;" replies.
#pragma once

#include "afx/afxcmn.h"
#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cpropertysheet.h"

// Looks up `key` (first occurrence, case-sensitive) in the zero-terminated
// reply text. Not found: false, `value` untouched. Found: the value runs from
// one character after the key (the separator) to the first ";" from the
// key's start, or to the end of the text without one; at most 255 of its
// characters are read as a decimal integer (blanks and a sign first, 0
// without digits). A ";" before the value's start, or a key that ends the
// text, reads 0. Nothing past the text's terminator is read.
bool ReadDvrReplyValue(const char* text, const char* key, long* value);

// The recorder's clock and rule as last read (the reply keys of each field
// in the comment); months of the clock count from 1, those of the rule are
// list positions from 0.
struct DvrDateSetting {
  w32::WORD wYear = 0;            // YEAR
  w32::WORD wMonth = 0;           // MONTH
  w32::WORD wDay = 0;             // DAY
  w32::WORD wHour = 0;            // HOUR
  w32::WORD wMinute = 0;          // MINUTE
  w32::WORD wSecond = 0;          // SECOND
  w32::BYTE bFormat = 0;          // FORMAT: 0 Y-M-D, 1 M-D-Y, 2 D-M-Y
  w32::BYTE bDaylightSaving = 0;  // DAYLIGHTSAVING: 0 off
  w32::BYTE bStartWeekIndex = 0;  // STARTWEEKINDEX: 0 first .. 3 fourth, 4 last
  w32::BYTE bStartDayOfWeek = 0;  // STARTDAYOFWEEK: 0 Sunday
  w32::BYTE bStartMonth = 0;      // STARTMONTH: 0 January
  w32::BYTE bStartHour = 0;       // STARTHOUR
  w32::BYTE bStartMinute = 0;     // STARTMINUTE
  w32::BYTE bEndWeekIndex = 0;    // ENDWEEKINDEX
  w32::BYTE bEndDayOfWeek = 0;    // ENDDAYOFWEEK
  w32::BYTE bEndMonth = 0;        // ENDMONTH
  w32::BYTE bEndHour = 0;         // ENDHOUR
  w32::BYTE bEndMinute = 0;       // ENDMINUTE
  w32::BYTE bAdjustHour = 0;      // ADJUSTHOUR
  w32::BYTE bAdjustMinute = 0;    // ADJUSTMINUTE
};

class DVRDatePage : public CPropertyPage {
  DECLARE_DYNCREATE(DVRDatePage)

 public:
  static constexpr w32::UINT IDD = 343;
  // Control ids.
  static constexpr int kDate = 1480, kTime = 1481, kFormat = 1195, kDaylightOn = 1482,
                       kDaylightOff = 1483, kStartWeek = 1497, kStartDay = 1504, kStartMonth = 1505,
                       kStartTime = 1499, kEndWeek = 1500, kEndDay = 1506, kEndMonth = 1507,
                       kEndTime = 1502, kAdjustTime = 1503;

  DVRDatePage();
  ~DVRDatePage() override;

  // Sends "/GetDvrDate.cgi" and fills m_DvrDate_Struct; 1 when the recorder
  // answered, 0 when the request failed (the record is then unchanged).
  int GetDvrDate();

  // 1 when the picker `id` shows the value stored for it, or the operator
  // changed it; 0 when the stored value was one the picker cannot show (a
  // date out of range, an hour above 23) and nobody touched it: the stored
  // value then stands.
  int PickerHoldsValue(int id) const;

  CDateTimeCtrl m_StartTimeCtrl;   // 1499
  CDateTimeCtrl m_EndTimeCtrl;     // 1502
  CDateTimeCtrl m_AdjustTimeCtrl;  // 1503
  CDateTimeCtrl m_TimeCtrl;        // 1481
  CDateTimeCtrl m_DateCtrl;        // 1480
  int m_iFormat = -1;              // 1195
  int m_iEndWeekIndex = -1;        // 1500
  int m_iStartWeekIndex = -1;      // 1497
  int m_iEndDayOfWeek = -1;        // 1506
  int m_iEndMonth = -1;            // 1507
  int m_iStartDayOfWeek = -1;      // 1504
  int m_iStartMonth = -1;          // 1505
  DvrDateSetting m_DvrDate_Struct;
  w32::BYTE m_fDaylightOn = 0;  // 1 ON, 0 OFF
  w32::BOOL m_fReadDone = 0;    // the recorder's date was read and shown

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRadio1482();
  afx_msg void OnRadio1483();
  afx_msg void OnSelchangeCombo1195();
  afx_msg void OnSelchangeCombo1500() {}
  afx_msg void OnSelchangeCombo1497() {}
  afx_msg void OnPickerChange(w32::UINT id, w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void DisableControls();
  // Per picker (date, time, start, end, adjust): it shows the stored value;
  // the operator changed it.
  bool m_shown[5] = {};
  bool m_changed[5] = {};
};
