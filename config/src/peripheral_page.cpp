#include "config/peripheral_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"
#include "core/utilities.h"

CPeripheralPage::CPeripheralPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* peri = g_lpApp->SysCfgBlocks.PERI;
    m_iDeviceId1 = peri[12];
    m_iDeviceId2 = peri[13];
    m_iModel1 = CodeToIndex(peri[2]);
    m_iModel2 = CodeToIndex(peri[3]);
    m_iBaudRate1 = BaudRatePosition(BlockDword(peri, 4));
    m_iBaudRate2 = BaudRatePosition(BlockDword(peri, 8));
  }
  RegisterStandInPage(IDD, "Peripheral");
}
