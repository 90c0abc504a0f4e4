// The "Record Setting" page of the settings sheet (first recorder family):
// manual, event and timer recording with their rates, overwriting, the
// recorded image size, the quality and how the total rate is shared, read
// from the recorder when the page is first shown. APPLY sends the page's
// state with a change flag per value.
#pragma once

#include "afx/afxcmn.h"
#include "afx/ccombobox.h"
#include "afx/cpropertysheet.h"

// The recorder's record settings as last read (reply keys in the comments).
struct DvrRecordSetting {
  w32::BYTE bManual = 0;           // MANUAL: 0 off
  w32::BYTE bEvent = 0;            // EVENT
  w32::BYTE bTimer = 0;            // TIMER
  w32::BYTE bVideoType = 0;        // VIDEOTYPE: rate base 120 (0) or 100 (1)
  w32::BYTE bRecMode = 0;          // RECMODE: 0 FRAME, 1 FIELD, 2 CIF
  w32::BYTE bManualRate = 0;       // MANUALRATETYPE: position in the manual rate list
  w32::BYTE bEventRate = 0;        // MOTIONRATETYPE
  w32::BYTE bTimerRate = 0;        // TIMERRATETYPE
  w32::BYTE bOverwrite = 0;        // OVERWRITE
  w32::BYTE bQuality = 0;          // QUALITY: 6 BEST, 8 HIGH, 10 NORMAL, 16 BASIC
  w32::BYTE bRecordFix = 0;        // RECORDFIX: 0 GROUP, else FIX
  w32::BYTE bSupportMode = 0;      // SUPPORTMODE: bit 0 FRAME, 1 FIELD, 2 CIF
  w32::BYTE bSupportIpsShare = 0;  // SUPPORTIPSSHARE: 3 = FIX and GROUP may be chosen
};

// Recording rates [channel class][video type][image size][entry]: class 0
// for 16 channels, 1 for 8, 2 for any other count.
extern const w32::WORD g_RecordIpsTable[3][2][3][4];

class DVRRecordPage : public CPropertyPage {
  DECLARE_DYNCREATE(DVRRecordPage)

 public:
  static constexpr w32::UINT IDD = 347;
  static constexpr int kManualYes = 1483, kManualNo = 1484, kManualRate = 1195, kEventYes = 1485,
                       kEventNo = 1486, kEventRate = 1198, kTimerYes = 1487, kTimerNo = 1488,
                       kTimerRate = 1197, kOverwriteYes = 1489, kOverwriteNo = 1490, kFrame = 1491,
                       kField = 1492, kCif = 1493, kQuality = 1494, kFix = 1496, kGroup = 1497;

  DVRRecordPage();
  ~DVRRecordPage() override;

  // Sends "/GetRecordSetting.cgi" and fills m_RecordSetting_Struct; 1 when
  // the recorder answered, 0 when the request failed.
  int GetRecordSetting();

  int m_iEventIps = -1;   // 1198
  int m_iManualIps = -1;  // 1195
  int m_iTimerIps = -1;   // 1197
  int m_iQuality = -1;    // 1494
  DvrRecordSetting m_RecordSetting_Struct;
  w32::BYTE m_fManualRecord = 0;  // 1 YES, 0 NO
  w32::BYTE m_fEventRecord = 0;
  w32::BYTE m_fTimerRecord = 0;
  w32::BYTE m_fOverwrite = 0;
  w32::BYTE m_bQuality = 0;    // 6, 8, 10 or 16
  w32::BYTE m_bRecMode = 0;    // 0 FRAME, 1 FIELD, 2 CIF
  w32::BYTE m_fRecordFix = 0;  // 1 FIX, 0 GROUP
  w32::BOOL m_fReadDone = 0;   // the recorder's record setting was read and shown

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnRadio1483() { SetPair(m_fManualRecord, kManualYes, kManualNo, 1); }
  afx_msg void OnRadio1484() { SetPair(m_fManualRecord, kManualYes, kManualNo, 0); }
  afx_msg void OnRadio1485() { SetPair(m_fEventRecord, kEventYes, kEventNo, 1); }
  afx_msg void OnRadio1486() { SetPair(m_fEventRecord, kEventYes, kEventNo, 0); }
  afx_msg void OnRadio1487() { SetPair(m_fTimerRecord, kTimerYes, kTimerNo, 1); }
  afx_msg void OnRadio1488() { SetPair(m_fTimerRecord, kTimerYes, kTimerNo, 0); }
  afx_msg void OnRadio1489() { SetPair(m_fOverwrite, kOverwriteYes, kOverwriteNo, 1); }
  afx_msg void OnRadio1490() { SetPair(m_fOverwrite, kOverwriteYes, kOverwriteNo, 0); }
  afx_msg void OnRadio1496() { SetPair(m_fRecordFix, kFix, kGroup, 1); }
  afx_msg void OnRadio1497() { SetPair(m_fRecordFix, kFix, kGroup, 0); }
  afx_msg void OnRadio1491();
  afx_msg void OnRadio1492();
  afx_msg void OnRadio1493();
  afx_msg void OnSelchangeCombo1494();
  afx_msg void OnSelchangeCombo1197() {}
  afx_msg void OnSelchangeCombo1195() {}
  afx_msg void OnSelchangeCombo1198() {}
  DECLARE_MESSAGE_MAP()

 private:
  void SetPair(w32::BYTE& member, int yes, int no, w32::BYTE value);
  void ShowPair(w32::BYTE value, int yes, int no);
  // Empties the three rate lists and fills them for the image size; they
  // stay empty for a video type or size the rate table has no row for.
  void FillRateLists(int imageSize);
  // An image size chosen: new rates at their first entry when it changed.
  bool ChangeImageSize(w32::BYTE size);
  void CheckImageSize(int id);
};
