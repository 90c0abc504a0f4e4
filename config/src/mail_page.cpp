#include "config/mail_page.h"

#include <string>

#include "config/block_fields.h"
#include "config/stand_in_page.h"
#include "core/app_state.h"

MailPropertyPage::MailPropertyPage() : CPropertyPage(IDD) {
  // Until the page has its controls it holds what the device holds.
  if (g_lpApp) {
    const w32::BYTE* smtp = g_lpApp->SysCfgBlocks.SMTP;
    m_strMailFrom = LoadedMailFrom();
    m_strSmtpServer = BlockText(smtp, 8, 63);
    m_strSmtpPassword = BlockText(smtp, 408, 31);
    m_strSmtpUser = BlockText(smtp, 376, 31);
    m_bVerifyPassword = smtp[4];
  }
  RegisterStandInPage(IDD, "Mail");
}

CString MailPropertyPage::FormatMailAddress(const CString& text, int mode) {
  const std::string s = static_cast<const char*>(text);
  if (mode == 0) {
    const size_t at = s.find('@');
    if (at != std::string::npos && at > 0) {
      // The name before the at sign goes through a 50-byte buffer.
      const std::string name = s.substr(0, at < 49 ? at : 49);
      return CString((name + " <" + s + ">").c_str());
    }
    return CString(("<" + s + ">").c_str());
  }
  const size_t open = s.find('<');
  const size_t close = s.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close <= open) return CString();
  return CString(s.substr(open + 1, close - open - 1).c_str());
}
