#include "config/ddns_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

CDNSPage::CDNSPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* smtp = g_lpApp->SysCfgBlocks.SMTP;
    m_fDdnsEnable = smtp[5];
    m_fAutoDns = g_lpApp->SysCfgBlocks.DNS[3];
    m_iProvider = LoadedDdnsProvider(m_iProvider);
    m_strUser = BlockText(smtp, 104, 16);
    m_strPassword = BlockText(smtp, 120, 16);
    m_strDomain = BlockText(smtp, 328, 48);
  }
  RegisterStandInPage(IDD, "DDNS");
}
