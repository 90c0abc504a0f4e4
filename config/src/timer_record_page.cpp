#include "config/timer_record_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

TimerRecordPage::TimerRecordPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds; its
  // read counts as not done, so APPLY sends nothing for it.
  if (g_lpApp) {
    const w32::BYTE* rec = g_lpApp->SysCfgBlocks.DVRREC;
    for (int i = 0; i < 7; ++i) {
      m_bTimerDayCode[i] = rec[87 + i];
      m_iTimerDay[i] = rec[87 + i] <= 10 ? rec[87 + i] : -1;
      m_wTimerStart[i] = BlockWord(rec, 94 + 2 * i);
      m_wTimerEnd[i] = BlockWord(rec, 108 + 2 * i);
    }
  }
  RegisterStandInPage(IDD, "Timer Record");
}
