#include "config/alarm_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

AlarmPropertyPage::AlarmPropertyPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* alarm = g_lpApp->SysCfgBlocks.ALARM;
    m_iDuration = LoadedAlarmDuration();
    m_iPostNumber = alarm[2] > 0 ? alarm[2] - 1 : 0;
    m_bResolution = alarm[5];
    m_bMethod = alarm[3];
    m_bSourceFlags = alarm[9];
  }
  RegisterStandInPage(IDD, "Alarm");
}
