// The "Timer Record" page of the settings sheet (first recorder family):
// the recorder's seven timer slots, each a day choice with a start and an
// end time, from the timer part of the DVRREC block. APPLY takes the
// controls back into the block.
#pragma once

#include "afx/afxcmn.h"
#include "afx/ccombobox.h"
#include "afx/cdatetimectrl.h"
#include "afx/cpropertysheet.h"

class TimerRecordPage : public CPropertyPage {
  DECLARE_DYNCREATE(TimerRecordPage)

 public:
  static constexpr w32::UINT IDD = 344;
  static constexpr int kSlots = 7;
  // Slot n (1 to 7): day list 1194 + n, start picker 1477 + 2n, end picker 1478 + 2n.
  static constexpr int DayListId(int slot) { return 1194 + slot; }
  static constexpr int StartId(int slot) { return 1477 + 2 * slot; }
  static constexpr int EndId(int slot) { return 1478 + 2 * slot; }

  TimerRecordPage();
  ~TimerRecordPage() override;

  // 1 when the picker of `slot` (1 to 7) shows the time stored for it or the
  // operator changed it; 0 when the stored time is none a picker can show
  // (hour above 23, minute above 59) and nobody touched it: it then stands.
  int PickerHoldsValue(int slot, bool end) const;

  CDateTimeCtrl m_StartTimeCtrl[kSlots];  // slot 1 first
  CDateTimeCtrl m_EndTimeCtrl[kSlots];
  int m_iTimerDay[kSlots] = {-1, -1, -1, -1, -1, -1, -1};  // day codes 0-10, -1 none
  // APPLY's work area, in the form of the block's fields.
  w32::BYTE m_bTimerDayCode[kSlots] = {};
  w32::WORD m_wTimerStart[kSlots] = {};  // hour * 256 + minute
  w32::WORD m_wTimerEnd[kSlots] = {};
  w32::BOOL m_fReadDone = 0;  // the block's timer part was shown

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnPickerChange(w32::UINT id, w32::NMHDR* hdr, w32::LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  bool m_startShown[kSlots] = {}, m_endShown[kSlots] = {};
  bool m_startChanged[kSlots] = {}, m_endChanged[kSlots] = {};
};
