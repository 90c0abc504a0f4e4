#include "config/server_time_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

CSNTPPage::CSNTPPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* sntp = g_lpApp->SysCfgBlocks.SNTP;
    m_fSntpMode = sntp[6];
    m_iTimeZone = sntp[5];
    m_strServer = BlockText(sntp, 8, 28);
    m_fAutoServer = m_strServer.IsEmpty() ? 1 : 0;
  }
  RegisterStandInPage(IDD, "Server Time Config");
}
