#include "config/device_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

DevicePage::DevicePage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* rs = g_lpApp->SysCfgBlocks.RS485;
    for (int i = 0; i < 16; ++i) {
      m_bDeviceKind[i] = rs[28 + i];
      m_bDeviceId[i] = rs[12 + i];
      m_bProtocol[i] = rs[44 + i];
      m_dwRate[i] = BlockDword(rs, 60 + 4 * i);
    }
  }
  RegisterStandInPage(IDD, "Device");
}
