#include "config/ftp_page.h"

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

FTPPropertyPage::FTPPropertyPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    m_strServer = LoadedFtpText(4, 32);
    m_strUserName = LoadedFtpText(36, 16);
    m_strPassword = LoadedFtpText(52, 16);
    m_strDirectory = LoadedFtpText(68, 32);
    m_uPort = BlockWord(g_lpApp->SysCfgBlocks.FTP, 100);
  }
  RegisterStandInPage(IDD, "FTP");
}
