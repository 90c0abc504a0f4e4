#include "config/network_page.h"

#include "config/stand_in_page.h"
#include "core/app_state.h"

w32::BYTE g_bNetworkAddressType = 0;

NetworkConfigPage::NetworkConfigPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) m_bIpType = g_lpApp->SysCfgBlocks.IP[22];
  RegisterStandInPage(IDD, "Network");
}
