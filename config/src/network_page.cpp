#include "config/network_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "config/sys_cfg.h"
#include "core/app_state.h"

w32::BYTE g_bNetworkAddressType = 0;

NetworkConfigPage::NetworkConfigPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* ip = g_lpApp->SysCfgBlocks.IP;
    m_iWebPort = BlockWord(ip, 16);
    m_bAddressType = ip[22];
    g_bNetworkAddressType = m_bAddressType;
    const w32::BYTE* pppoe = CurrentPppoeBlock();
    const bool newer = IsNewPppoeLayout() != 0;
    m_strPppoeUser = BlockText(pppoe, newer ? 4 : 36, newer ? 32 : 16);
    m_strPppoePassword = BlockText(pppoe, newer ? 36 : 52, newer ? 32 : 16);
  }
  RegisterStandInPage(IDD, "Network");
}
