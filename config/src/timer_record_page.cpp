// The "Timer Record" page: seven slots of day code, start and end time
// from bytes 87-121 of the DVRREC block.
#include "config/timer_record_page.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    DialogTemplate t;
    t.id = TimerRecordPage::IDD;
    t.caption = "Timer Record";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    t.items = {DialogItem("Static", -1, "DATE", 30, 3, 40, 9, WS_VISIBLE),
               DialogItem("Static", -1, "START", 96, 3, 40, 9, WS_VISIBLE),
               DialogItem("Static", -1, "END", 162, 3, 40, 9, WS_VISIBLE)};
    for (int n = 1; n <= TimerRecordPage::kSlots; ++n) {
      const int y = 14 + (n - 1) * 16;
      char label[16];
      std::snprintf(label, sizeof label, "%d.", n);
      t.items.push_back(DialogItem("Static", -1, label, 6, y + 2, 12, 9, WS_VISIBLE));
      DialogItemTemplate days = DialogItem("ComboBox", TimerRecordPage::DayListId(n), "", 20, y, 64,
                                           110, vis | WS_VSCROLL | CBS_DROPDOWNLIST);
      days.listItems = {"OFF", "SUN", "MON",     "TUE",     "WED",  "THU",
                        "FRI", "SAT", "MON-FRI", "SAT-SUN", "DAILY"};
      t.items.push_back(days);
      t.items.push_back(DialogItem(DATETIMEPICK_CLASS, TimerRecordPage::StartId(n), "", 92, y, 52,
                                   13, vis | DTS_TIMEFORMAT));
      t.items.push_back(DialogItem("Static", -1, "--", 148, y + 2, 8, 9, WS_VISIBLE));
      t.items.push_back(DialogItem(DATETIMEPICK_CLASS, TimerRecordPage::EndId(n), "", 158, y, 52,
                                   13, vis | DTS_TIMEFORMAT));
    }
    RegisterDialogTemplate(t);
  });
}

// The time of a block word (hour in the high byte) on 1 January 2006; false
// when the picker cannot show it.
bool ShowWord(CDateTimeCtrl& picker, WORD word) {
  SYSTEMTIME st{};
  st.wYear = 2006;
  st.wMonth = 1;
  st.wDay = 1;
  st.wHour = static_cast<WORD>(word >> 8);
  st.wMinute = static_cast<WORD>(word & 0xff);
  return picker.SetTime(&st) != 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(TimerRecordPage, CPropertyPage)

BEGIN_MESSAGE_MAP(TimerRecordPage, CPropertyPage)
ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, 1479, 1492, &TimerRecordPage::OnPickerChange)
END_MESSAGE_MAP()

TimerRecordPage::TimerRecordPage() : CPropertyPage(IDD) { RegisterTemplate(); }

TimerRecordPage::~TimerRecordPage() = default;

void TimerRecordPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  for (int slot = kSlots; slot >= 1; --slot)
    DDX_Control(dx, StartId(slot), m_StartTimeCtrl[slot - 1]);
  for (int slot = kSlots; slot >= 1; --slot) DDX_Control(dx, EndId(slot), m_EndTimeCtrl[slot - 1]);
  for (int slot = 1; slot <= kSlots; ++slot)
    DDX_CBIndex(dx, DayListId(slot), m_iTimerDay[slot - 1]);
}

BOOL TimerRecordPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_fReadDone = 0;
  for (bool* flags : {m_startShown, m_endShown, m_startChanged, m_endChanged})
    std::fill(flags, flags + kSlots, false);
  if (g_lpApp == nullptr || !IsModel626MFamily() ||
      CompareFWVersion("1058", g_lpApp->str_FWVersion) == 2) {
    for (int slot = 1; slot <= kSlots; ++slot)
      for (int id : {DayListId(slot), StartId(slot), EndId(slot)})
        if (HWND h = ::w32::GetDlgItem(m_hWnd, id)) ::w32::EnableWindow(h, FALSE);
    return TRUE;
  }
  const BYTE* rec = g_lpApp->SysCfgBlocks.DVRREC;
  for (int i = 0; i < kSlots; ++i) {
    m_StartTimeCtrl[i].SetFormat("HH : mm");
    m_EndTimeCtrl[i].SetFormat("HH : mm");
    const WORD start = static_cast<WORD>(rec[94 + 2 * i] | (rec[95 + 2 * i] << 8));
    const WORD end = static_cast<WORD>(rec[108 + 2 * i] | (rec[109 + 2 * i] << 8));
    // The work area starts with the stored values: they stand where no control shows them.
    m_bTimerDayCode[i] = rec[87 + i];
    m_wTimerStart[i] = start;
    m_wTimerEnd[i] = end;
    m_startShown[i] = ShowWord(m_StartTimeCtrl[i], start);
    m_endShown[i] = ShowWord(m_EndTimeCtrl[i], end);
    m_iTimerDay[i] = rec[87 + i];  // a code above 10 leaves the list without selection
  }
  UpdateData(FALSE);
  m_fReadDone = 1;
  return TRUE;
}

int TimerRecordPage::PickerHoldsValue(int slot, bool end) const {
  if (slot < 1 || slot > kSlots) return 0;
  const int i = slot - 1;
  return end ? (m_endShown[i] || m_endChanged[i]) : (m_startShown[i] || m_startChanged[i]);
}

void TimerRecordPage::OnPickerChange(UINT id, NMHDR*, LRESULT* result) {
  const int n = static_cast<int>(id) - 1477;  // 2 * slot for a start, 2 * slot + 1 for an end
  const int slot = n / 2;
  if (slot >= 1 && slot <= kSlots) (n % 2 == 0 ? m_startChanged : m_endChanged)[slot - 1] = true;
  *result = 0;
}
