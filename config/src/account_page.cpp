#include "config/account_page.h"

#include "config/stand_in_page.h"
#include "core/app_state.h"

AccountPropertyPage::AccountPropertyPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) m_uMaxUsers = g_lpApp->SysCfgBlocks.SECURE[2];
  RegisterStandInPage(IDD, "Account");
}
