#include "config/ddns_page.h"

#include "config/stand_in_page.h"
#include "core/app_state.h"

CDNSPage::CDNSPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) m_fDdnsEnable = g_lpApp->SysCfgBlocks.SMTP[5];
  RegisterStandInPage(IDD, "DDNS");
}
