// APPLY of the settings sheet: each page's values compared with what the
// sheet loaded when it opened (or with the stored blocks), the changed
// fields patched into the configuration blocks and the touched blocks sent
// back; the recorder clock and record options as key=value requests; the
// local settings of the pages; the linked units rebuilt when the serial
// devices changed. Sync Time of the time-server page shares the SNTP logic.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "config/sys_cfg.h"
#include "config/system_sheet.h"
#include "config/time_zone_table.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

constexpr WORD kSendTimeout = 15;
constexpr UINT kChangeFailed = 4012;  // "Change System Config is failed"
constexpr const char* kAccountsFailed = "Set the system config is failed\n";
constexpr DWORD kAddressSettleMs = 3000;

bool HasWindow(const CWnd* page) { return page->m_hWnd != 0 && ::w32::IsWindow(page->m_hWnd); }

// The address of a control that has a window, else the fallback (the loaded value).
DWORD ControlAddress(const CIPAddressCtrl& control, DWORD fallback) {
  if (!HasWindow(&control)) return fallback;
  DWORD address = 0;
  control.GetAddress(address);
  return address;
}

// The picker's value when it has a window and a valid time.
bool PickerTime(const CDateTimeCtrl& picker, SYSTEMTIME* time) {
  return HasWindow(&picker) && picker.GetTime(time) == GDT_VALID;
}

bool Fits(const CString& text, int width) { return text.GetLength() < width; }

int Send(int option, const BYTE* block) {
  return SetSysCfg(option, block, g_SysCfgBlockSizes[option], 0);
}

// 0 Sunday.
int DayOfWeek(int year, int month, int day) {
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// A key=value request of the recorder (no body, no reply read); 1 on status 200,
// whatever body comes with it.
int SendKeyRequest(BYTE command, CCgiRequest& request) {
  return IxtalSendCommand(command, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                          kSendTimeout, kSendTimeout);
}

void AddCookie(CCgiRequest& request) {
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
}

void ClearPendingAddress() {
  std::lock_guard<std::mutex> guard(SessionTextLock());
  g_fNewAddressPending = FALSE;
  g_fNewPortPending = FALSE;
}

bool Is652Or830() { return IsModel652M() || IsModel830T(); }

// Writes the zone's row into the SNTP block.
void PutTimeZone(BYTE* sntp, int zone) {
  sntp[2] = static_cast<BYTE>(g_TimeZoneTable[zone].cHour);
  sntp[3] = static_cast<BYTE>(g_TimeZoneTable[zone].cMinute);
  sntp[5] = static_cast<BYTE>(zone);
}

bool ValidZone(int zone) { return zone >= 0 && zone < kTimeZoneCount; }

}  // namespace

int MySystemDialog::SendNetworkConfig(NetworkConfigPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 0;
  page->UpdateData(TRUE);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const DWORD address = ControlAddress(page->m_ctlIpAddress, m_cfgIpAddress);
  const DWORD gateway = ControlAddress(page->m_ctlGateway, m_cfgGateway);
  const DWORD mask = ControlAddress(page->m_ctlSubnetMask, m_cfgSubnetMask);
  ClearPendingAddress();
  int result = 0;

  BYTE* pppoe = CurrentPppoeBlock();
  const bool newer = IsNewPppoeLayout() != 0;
  const int width = newer ? 32 : 16;
  const bool userChanged = page->m_strPppoeUser != m_cfgPppoeUser;
  const bool passwordChanged = page->m_strPppoePassword != m_cfgPppoePassword;
  if ((userChanged && !Fits(page->m_strPppoeUser, width)) ||
      (passwordChanged && !Fits(page->m_strPppoePassword, width))) {
    AfxMessageBox(kChangeFailed);
    return result;
  }
  if (userChanged) PutBlockText(pppoe, newer ? 4 : 36, width, page->m_strPppoeUser);
  if (passwordChanged) PutBlockText(pppoe, newer ? 36 : 52, width, page->m_strPppoePassword);
  if ((userChanged || passwordChanged) && !Send(SYSCFG_PPPOE, pppoe)) {
    AfxMessageBox(kChangeFailed);
    return result;
  }

  bool markIp = false;
  const bool portChanged = page->m_iWebPort != m_cfgWebPort;
  if (address != m_cfgIpAddress || gateway != m_cfgGateway || mask != m_cfgSubnetMask ||
      portChanged) {
    // A port outside 1..65535 leaves the whole IP block as it is.
    if (portChanged && (page->m_iWebPort < 1 || page->m_iWebPort > 65535)) return 0;
    std::lock_guard<std::mutex> guard(SessionTextLock());
    if (address != m_cfgIpAddress) {
      PutBlockAddress(b.IP, 4, address);
      g_strNewServerAddress.Format("%d.%d.%d.%d", b.IP[4], b.IP[5], b.IP[6], b.IP[7]);
      g_fNewAddressPending = TRUE;
    }
    if (gateway != m_cfgGateway) PutBlockAddress(b.IP, 12, gateway);
    if (mask != m_cfgSubnetMask) PutBlockAddress(b.IP, 8, mask);
    if (portChanged) {
      PutBlockWord(b.IP, 16, static_cast<WORD>(page->m_iWebPort));
      g_wNewServerPort = static_cast<WORD>(page->m_iWebPort);
      g_fNewPortPending = TRUE;
    }
    markIp = true;
    result = 1;
  }
  if (page->m_bAddressType != m_cfgAddressType) {
    b.IP[22] = page->m_bAddressType;
    markIp = true;
    result = 1;
    std::lock_guard<std::mutex> guard(SessionTextLock());
    const CString domain = BlockText(b.SMTP, 328, 48);
    if (page->m_bAddressType == 0) {
      g_strNewServerAddress.Format("%d.%d.%d.%d", b.IP[4], b.IP[5], b.IP[6], b.IP[7]);
      g_fNewAddressPending = TRUE;
    } else if (!domain.IsEmpty()) {
      // PPPoE and DHCP reach the device by its dynamic DNS name; without
      // one the client stays where it is (an empty name reaches nothing).
      g_strNewServerAddress = domain;
      g_fNewAddressPending = TRUE;
    } else {
      g_fNewAddressPending = FALSE;
    }
  }
  // The transport applies the pending address and port on this request's
  // reply; when it is not answered with success they are dropped.
  if (markIp && !Send(SYSCFG_IP, b.IP)) {
    ClearPendingAddress();
    AfxMessageBox(kChangeFailed);
  }
  return result;
}

int MySystemDialog::SendAccountConfig(AccountPropertyPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* secure = g_lpApp->SysCfgBlocks.SECURE;
  bool changed = false;
  if (page->m_fAccountsChanged) {
    // Every name and password must fit its 16-byte field with its zero.
    for (const LinkItem& account : g_lpApp->UserAccount) {
      if (account.dwUsed && (!Fits(account.strUserName, 16) || !Fits(account.strPassword, 16))) {
        AfxMessageBox(kAccountsFailed);
        return 0;
      }
    }
    for (int i = 0; i < 5; ++i) {
      const LinkItem& account = g_lpApp->UserAccount[i];
      if (account.dwUsed) {
        secure[168 + i] = account.bLevel;
        PutBlockDword(secure, 176 + 4 * i, static_cast<DWORD>(account.lLifeTime));
        PutBlockText(secure, 8 + 16 * i, 16, account.strUserName);
        PutBlockText(secure, 88 + 16 * i, 16, account.strPassword);
      } else {
        std::memset(secure + 8 + 16 * i, 0, 16);
        std::memset(secure + 88 + 16 * i, 0, 16);
      }
    }
    changed = true;
  }
  if (page->m_uMaxUsers != secure[2]) {
    secure[2] = static_cast<BYTE>(page->m_uMaxUsers);
    changed = true;
  }
  if (!changed) return 0;
  if (Send(SYSCFG_SECURE, secure))
    page->CommitLoginChange();  // the device has the logged-in account's new name
  else
    AfxMessageBox(kAccountsFailed);
  return 0;
}

int MySystemDialog::SendAlarmConfig(AlarmPropertyPage* page, CAlarmTriggerPage* triggerPage) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* alarm = g_lpApp->SysCfgBlocks.ALARM;
  bool changed = false;
  if (page->m_bMethod != m_cfgAlarmAction) {
    alarm[3] = page->m_bMethod;
    changed = true;
  }
  if (page->m_bResolution != m_cfgAlarmResolution) {
    alarm[5] = page->m_bResolution;
    changed = true;
  }
  // A list without a selection (-1) keeps what the device has.
  if (page->m_iPostNumber >= 0 && static_cast<BYTE>(page->m_iPostNumber) != m_cfgPostPictures) {
    alarm[2] = static_cast<BYTE>(page->m_iPostNumber + 1);
    changed = true;
  }
  if (page->m_bSourceFlags != m_cfgAlarmSource) {
    alarm[9] = page->m_bSourceFlags;
    changed = true;
  }
  if (page->m_iDuration >= 0 && page->m_iDuration != m_cfgAlarmDuration) {
    static const WORD kLong[] = {3, 15, 30, 60, 1800, 65535};
    static const WORD kShort[] = {5, 10, 20, 40};
    const int i = page->m_iDuration;
    if (IsModel652M() || IsModel830T() || IsModel351HFamily())
      PutBlockWord(alarm, 6, i <= 5 ? kLong[i] : 3);
    else if (IsModel626MFamily())
      PutBlockWord(alarm, 6, i <= 3 ? kShort[i] : 5);
    changed = true;
  }
  if (triggerPage != nullptr && HasWindow(triggerPage)) {
    // The trigger page's check address is read and goes nowhere.
    triggerPage->UpdateData(TRUE);
    (void)ControlAddress(triggerPage->m_IPAddress, 0);
  }
  if (changed && !Send(SYSCFG_ALARM, alarm)) AfxMessageBox(kChangeFailed);
  return 0;
}

int MySystemDialog::SendMailConfig(MailPropertyPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const CString from = page->m_strMailFrom;
  const bool fromChanged = from != m_cfgMailFrom;
  // Where the sender goes: its first 15 characters in SMTP 72, the rest in a
  // continuation field on newer firmware.
  enum { kShortOnly, kSntpRest, kSystemRest, kSystemRestBeforeTitle } layout = kShortOnly;
  if (IsModel626MFamily() && FirmwareAtLeast("1027"))
    layout = kSntpRest;
  else if ((IsModel830T() || IsModel351HFamily()) && FirmwareAtLeast("1003"))
    layout = kSystemRest;
  else if (IsModel652M() && FirmwareAtLeast("1003"))
    layout = kSystemRestBeforeTitle;
  const int restMax = layout == kShortOnly ? 0 : layout == kSystemRestBeforeTitle ? 15 : 27;

  // What does not fit its field is written nowhere.
  std::vector<CString> stored;
  if (page->m_fRecipientsChanged && HasWindow(&page->m_RecipientList)) {
    const int rows = page->m_RecipientList.GetItemCount();
    for (int r = 0; r < rows && r < 4; ++r)
      stored.push_back(
          MailPropertyPage::FormatMailAddress(page->m_RecipientList.GetItemText(r, 0), 0));
  }
  bool fits = !fromChanged || from.GetLength() <= 15 + restMax;
  fits = fits && Fits(page->m_strSmtpServer, 64) && Fits(page->m_strSmtpPassword, 32) &&
         Fits(page->m_strSmtpUser, 32);
  for (const CString& entry : stored) fits = fits && Fits(entry, 48);
  if (!fits) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }

  bool smtp = false, sntp = false, system = false;
  if (fromChanged) {
    std::memset(b.SMTP + 72, 0, 16);
    if (layout == kSntpRest) {
      std::memset(b.SNTP + 8, 0, 28);
      sntp = true;
    } else if (layout == kSystemRest) {
      std::memset(b.SYSTEM + 4, 0, 32);
      system = true;
    } else if (layout == kSystemRestBeforeTitle) {
      std::memset(b.SYSTEM + 4, 0, 16);
      system = true;
    }
    const int head = from.GetLength() < 15 ? from.GetLength() : 15;
    std::memcpy(b.SMTP + 72, static_cast<const char*>(from), static_cast<size_t>(head));
    const int rest = from.GetLength() - head;
    if (rest > 0) {
      BYTE* target = layout == kSntpRest ? b.SNTP + 8 : b.SYSTEM + 4;
      std::memcpy(target, static_cast<const char*>(from) + head, static_cast<size_t>(rest));
    }
    smtp = true;
  }
  if (page->m_strSmtpServer != m_cfgSmtpServer)
    smtp |= PutBlockText(b.SMTP, 8, 64, page->m_strSmtpServer);
  if (page->m_strSmtpPassword != m_cfgSmtpPassword)
    smtp |= PutBlockText(b.SMTP, 408, 32, page->m_strSmtpPassword);
  if (page->m_strSmtpUser != m_cfgSmtpUser)
    smtp |= PutBlockText(b.SMTP, 376, 32, page->m_strSmtpUser);
  if (page->m_bVerifyPassword != m_cfgSmtpAuth) {
    b.SMTP[4] = page->m_bVerifyPassword;
    smtp = true;
  }
  if (page->m_fRecipientsChanged && HasWindow(&page->m_RecipientList)) {
    std::memset(b.SMTP + 136, 0, 192);
    for (size_t r = 0; r < stored.size(); ++r)
      PutBlockText(b.SMTP, 136 + 48 * static_cast<int>(r), 48, stored[r]);
    smtp = true;
  }
  if (smtp && !Send(SYSCFG_SMTP, b.SMTP)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  if (sntp && !Send(SYSCFG_SNTP, b.SNTP)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  if (system && !Send(SYSCFG_SYSTEM, b.SYSTEM)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 0;
}

int MySystemDialog::SendFtpConfig(FTPPropertyPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* ftp = g_lpApp->SysCfgBlocks.FTP;
  bool changed = false;
  // A text too long for its field is left out.
  if (page->m_strServer != m_cfgFtpServer) changed |= PutBlockText(ftp, 4, 32, page->m_strServer);
  if (page->m_strUserName != m_cfgFtpUser)
    changed |= PutBlockText(ftp, 36, 16, page->m_strUserName);
  if (page->m_strPassword != m_cfgFtpPassword)
    changed |= PutBlockText(ftp, 52, 16, page->m_strPassword);
  if (page->m_strDirectory != m_cfgFtpDirectory)
    changed |= PutBlockText(ftp, 68, 32, page->m_strDirectory);
  if (page->m_uPort != m_cfgFtpPort) {
    PutBlockWord(ftp, 100, static_cast<WORD>(page->m_uPort));
    changed = true;
  }
  if (changed && !Send(SYSCFG_FTP, ftp)) AfxMessageBox(kChangeFailed);
  return 0;
}

int MySystemDialog::SendDeviceConfig(DevicePage* page) {
  m_fDevicesChanged = 0;
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* rs = g_lpApp->SysCfgBlocks.RS485;
  if (page->m_fDevicesEdited) {
    for (int i = 0; i < 16; ++i) {
      rs[28 + i] = page->m_bDeviceKind[i];
      rs[12 + i] = page->m_bDeviceId[i];
      rs[44 + i] = page->m_bProtocol[i];
      PutBlockDword(rs, 60 + 4 * i, page->m_dwRate[i]);
    }
    m_fDevicesChanged = 1;
  }
  if (m_fDevicesChanged && !Send(SYSCFG_RS485, rs)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::SendDetectionConfig(DetectionPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  if ((page->m_fLiveChanged && !Send(SYSCFG_DVRLIVE, b.DVRLIVE)) ||
      (page->m_fAlarmChanged && !Send(SYSCFG_ALARM, b.ALARM))) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::SendCameraConfig(CameraPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  if ((page->m_fLiveChanged && !Send(SYSCFG_DVRLIVE, b.DVRLIVE)) ||
      (page->m_fRecChanged && !Send(SYSCFG_DVRREC, b.DVRREC))) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::SendDnsConfig(CDNSPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const bool userChanged = page->m_strUser != m_cfgDdnsUser;
  const bool passwordChanged = page->m_strPassword != m_cfgDdnsPassword;
  const bool domainChanged = page->m_strDomain != m_cfgDdnsDomain;
  if ((userChanged && !Fits(page->m_strUser, 16)) ||
      (passwordChanged && !Fits(page->m_strPassword, 16)) ||
      (domainChanged && !Fits(page->m_strDomain, 48))) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  bool dns = false, smtp = false;
  const DWORD server = ControlAddress(page->m_DnsAddress, m_cfgDnsServer);
  if (server != m_cfgDnsServer) {
    PutBlockAddress(b.DNS, 4, server);
    dns = true;
  }
  if (page->m_fAutoDns != m_cfgDnsAuto) {
    b.DNS[3] = static_cast<BYTE>(page->m_fAutoDns);
    dns = true;
  }
  if (page->m_fDdnsEnable != m_cfgDdnsEnable) {
    b.SMTP[5] = static_cast<BYTE>(page->m_fDdnsEnable);
    smtp = true;
  }
  if (userChanged) smtp |= PutBlockText(b.SMTP, 104, 16, page->m_strUser);
  if (passwordChanged) smtp |= PutBlockText(b.SMTP, 120, 16, page->m_strPassword);
  if (domainChanged) smtp |= PutBlockText(b.SMTP, 328, 48, page->m_strDomain);
  if (const char* provider = DdnsProviderToSend(page->m_iProvider, m_cfgDdnsProvider,
                                                 BlockText(b.SMTP, 88, 16), HasCapability(128))) {
    PutBlockText(b.SMTP, 88, 16, provider);
    smtp = true;
  }
  if (dns && !SetSysCfg(SYSCFG_DNS, b.DNS, sizeof(b.DNS), 0)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  if (smtp && !Send(SYSCFG_SMTP, b.SMTP)) AfxMessageBox(kChangeFailed);
  return 0;
}

int MySystemDialog::SendPeripheralConfig(CPeripheralPage* page) {
  m_fPeripheralChanged = 0;
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* peri = g_lpApp->SysCfgBlocks.PERI;
  bool changed = false;
  auto put = [&](int at, int value, int loaded) {
    if (value == loaded) return;
    peri[at] = static_cast<BYTE>(value);
    changed = true;
    m_fPeripheralChanged = 1;
  };
  put(12, page->m_iDeviceId1, m_cfgPeriId1);
  put(13, page->m_iDeviceId2, m_cfgPeriId2);
  if (page->m_iModel1 != m_cfgPeriModel1)
    put(2, IndexToCode(static_cast<BYTE>(page->m_iModel1)), -1);
  if (page->m_iModel2 != m_cfgPeriModel2)
    put(3, IndexToCode(static_cast<BYTE>(page->m_iModel2)), -1);
  static const DWORD kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
  auto rate = [](int position) { return position >= 1 && position <= 6 ? kRates[position] : 2400; };
  // A baud rate alone does not touch the linked units.
  if (page->m_iBaudRate1 != m_cfgPeriBaud1) {
    PutBlockDword(peri, 4, rate(page->m_iBaudRate1));
    changed = true;
  }
  if (page->m_iBaudRate2 != m_cfgPeriBaud2) {
    PutBlockDword(peri, 8, rate(page->m_iBaudRate2));
    changed = true;
  }
  if (changed && !Send(SYSCFG_PERI, peri)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::SendSntpConfig(CSNTPPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  BYTE* sntp = g_lpApp->SysCfgBlocks.SNTP;
  const CString server = page->m_strServer;
  const bool automatic = page->m_fAutoServer != 0;
  // The server name and its zero must fit the 28-byte field.
  if (!automatic && !Fits(server, 28)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  bool changed = false;
  auto writeServer = [&](bool copy) {
    std::memset(sntp + 8, 0, 28);
    if (copy) PutBlockText(sntp, 8, 28, server);
    changed = true;
  };
  if ((automatic ? 1 : 0) != m_cfgSntpAutomatic)
    writeServer(!automatic);
  else if (server != m_cfgSntpServer)
    writeServer(!automatic);
  const int zone = page->m_iTimeZone;
  if (zone != m_cfgTimeZone && ValidZone(zone)) {
    PutTimeZone(sntp, zone);
    changed = true;
  }
  if (page->m_fSntpMode != m_cfgSntpMode) {
    sntp[6] = page->m_fSntpMode;
    changed = true;
  }
  if (changed && !Send(SYSCFG_SNTP, sntp)) AfxMessageBox(kChangeFailed);
  return 0;
}

LRESULT MySystemDialog::OnSntpChanged(WPARAM, LPARAM) {
  CSNTPPage* page = &m_SntpPage;
  if (!HasWindow(page) || !g_lpApp) return 0;
  page->UpdateData(TRUE);
  m_cfgSntpMode = page->m_fSntpMode;
  m_cfgTimeZone = page->m_iTimeZone;
  m_cfgSntpAutomatic = page->m_fAutoServer;
  m_cfgSntpServer = page->m_strServer;
  BYTE* sntp = g_lpApp->SysCfgBlocks.SNTP;
  bool changed = false;
  if (page->m_fSntpMode != sntp[6]) {
    sntp[6] = page->m_fSntpMode;
    changed = true;
  }
  const CString stored = BlockText(sntp, 8, 28);
  if (page->m_fAutoServer) {
    if (!stored.IsEmpty()) {
      std::memset(sntp + 8, 0, 28);
      changed = true;
    }
  } else if (stored != page->m_strServer) {
    if (!Fits(page->m_strServer, 28)) {
      AfxMessageBox(kChangeFailed);
      return 0;
    }
    PutBlockText(sntp, 8, 28, page->m_strServer);
    changed = true;
  }
  if (page->m_iTimeZone != sntp[5] && ValidZone(page->m_iTimeZone)) {
    PutTimeZone(sntp, page->m_iTimeZone);
    changed = true;
  }
  if (changed && !Send(SYSCFG_SNTP, sntp)) AfxMessageBox(kChangeFailed);
  return 0;
}

int MySystemDialog::SendGeneralConfig(ToolBoxPropertyPage* page) {
  if (!HasWindow(page) || !g_lpApp) return 1;
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const bool titleChanged = page->m_strTitle != m_cfgTitle;
  if (titleChanged && !Fits(page->m_strTitle, 16)) {
    AfxMessageBox(kChangeFailed);
    return 1;
  }
  bool system = false, rs485 = false;
  if (titleChanged) {
    PutBlockText(b.SYSTEM, 20, 16, page->m_strTitle);
    g_lpApp->str_DeviceName = page->m_strTitle;
    system = true;
  }
  if (IsModel652M() && FirmwareAtLeast("1010") &&
      (page->m_strChannel1Name != m_cfgChannel1Name ||
       page->m_strChannel2Name != m_cfgChannel2Name)) {
    std::memset(b.RS485 + 44, 0, 16);
    if (page->m_strChannel1Name.GetLength() < 4)
      PutBlockText(b.RS485, 44, 8, page->m_strChannel1Name);
    if (page->m_strChannel2Name.GetLength() < 4)
      PutBlockText(b.RS485, 52, 8, page->m_strChannel2Name);
    rs485 = true;
  }
  if ((system && !Send(SYSCFG_SYSTEM, b.SYSTEM)) || (rs485 && !Send(SYSCFG_RS485, b.RS485)))
    AfxMessageBox(kChangeFailed);
  return 1;
}

int MySystemDialog::SendTimerRecordConfig(TimerRecordPage* page) {
  // A page that was not filled (disabled, or never shown) sends nothing.
  if (!HasWindow(page) || !page->m_fReadDone || !g_lpApp) return 1;
  page->UpdateData(TRUE);
  bool changed = false;
  for (int i = 0; i < 7; ++i) {
    // A day list without a selection keeps the slot's day.
    page->m_bTimerDayCode[i] =
        page->m_iTimerDay[i] >= 0 ? static_cast<BYTE>(page->m_iTimerDay[i]) : m_cfgTimerEnable[i];
    // A stored time no picker shows stands unless the operator changed the picker.
    SYSTEMTIME t{};
    if (page->PickerHoldsValue(i + 1, false) && PickerTime(page->m_StartTimeCtrl[i], &t))
      page->m_wTimerStart[i] = static_cast<WORD>(((t.wHour & 0xFF) << 8) | (t.wMinute & 0xFF));
    if (page->PickerHoldsValue(i + 1, true) && PickerTime(page->m_EndTimeCtrl[i], &t))
      page->m_wTimerEnd[i] = static_cast<WORD>(((t.wHour & 0xFF) << 8) | (t.wMinute & 0xFF));
    changed = changed || page->m_bTimerDayCode[i] != m_cfgTimerEnable[i] ||
              page->m_wTimerStart[i] != m_cfgTimerStart[i] ||
              page->m_wTimerEnd[i] != m_cfgTimerEnd[i];
  }
  if (!changed) return 1;
  BYTE* rec = g_lpApp->SysCfgBlocks.DVRREC;
  for (int i = 0; i < 7; ++i) {
    rec[87 + i] = page->m_bTimerDayCode[i];
    PutBlockWord(rec, 94 + 2 * i, page->m_wTimerStart[i]);
    PutBlockWord(rec, 108 + 2 * i, page->m_wTimerEnd[i]);
  }
  if (!Send(SYSCFG_DVRREC, rec)) AfxMessageBox(kChangeFailed);
  return 1;
}

int MySystemDialog::SendDvrDate(DVRDatePage* page) {
  // Without the device's values there is nothing to compare with.
  if (!HasWindow(page) || !page->m_fReadDone) return 1;
  page->UpdateData(TRUE);
  DvrDateSetting& r = page->m_DvrDate_Struct;
  int dayOfWeek = DayOfWeek(r.wYear, r.wMonth, r.wDay);
  bool chDate = false, chFormat = false, chDaylight = false, chRule = false;
  SYSTEMTIME t{};
  WORD date[6] = {r.wYear, r.wMonth, r.wDay, r.wHour, r.wMinute, r.wSecond};
  // A stored value no picker shows stands unless the operator changed the picker.
  if (page->PickerHoldsValue(DVRDatePage::kDate) && PickerTime(page->m_DateCtrl, &t)) {
    date[0] = t.wYear;
    date[1] = t.wMonth;
    date[2] = t.wDay;
    dayOfWeek = t.wDayOfWeek;
  }
  if (page->PickerHoldsValue(DVRDatePage::kTime) && PickerTime(page->m_TimeCtrl, &t)) {
    date[3] = t.wHour;
    date[4] = t.wMinute;
    date[5] = t.wSecond;
  }
  WORD* stored[6] = {&r.wYear, &r.wMonth, &r.wDay, &r.wHour, &r.wMinute, &r.wSecond};
  for (int i = 0; i < 6; ++i) {
    if (*stored[i] != date[i]) chDate = true;
  }
  if (chDate)
    for (int i = 0; i < 6; ++i) *stored[i] = date[i];
  // A list without a selection keeps the device's value.
  auto pick = [](int list, BYTE device) { return list >= 0 ? list : static_cast<int>(device); };
  const int format = pick(page->m_iFormat, r.bFormat);
  chFormat = format != r.bFormat;
  chDaylight = page->m_fDaylightOn != r.bDaylightSaving;
  const int startWeek = pick(page->m_iStartWeekIndex, r.bStartWeekIndex);
  const int endWeek = pick(page->m_iEndWeekIndex, r.bEndWeekIndex);
  const int startDay = pick(page->m_iStartDayOfWeek, r.bStartDayOfWeek);
  const int endDay = pick(page->m_iEndDayOfWeek, r.bEndDayOfWeek);
  const int startMonth = pick(page->m_iStartMonth, r.bStartMonth);
  const int endMonth = pick(page->m_iEndMonth, r.bEndMonth);
  chRule = startWeek != r.bStartWeekIndex || endWeek != r.bEndWeekIndex ||
           startDay != r.bStartDayOfWeek || endDay != r.bEndDayOfWeek ||
           startMonth != r.bStartMonth || endMonth != r.bEndMonth;
  struct {
    CDateTimeCtrl* picker;
    int id;
    BYTE* hour;
    BYTE* minute;
  } times[] = {{&page->m_StartTimeCtrl, DVRDatePage::kStartTime, &r.bStartHour, &r.bStartMinute},
               {&page->m_EndTimeCtrl, DVRDatePage::kEndTime, &r.bEndHour, &r.bEndMinute},
               {&page->m_AdjustTimeCtrl, DVRDatePage::kAdjustTime, &r.bAdjustHour,
                &r.bAdjustMinute}};
  for (auto& time : times) {
    if (!page->PickerHoldsValue(time.id) || !PickerTime(*time.picker, &t)) continue;
    if (t.wHour != *time.hour || t.wMinute != *time.minute) {
      *time.hour = static_cast<BYTE>(t.wHour);
      *time.minute = static_cast<BYTE>(t.wMinute);
      chRule = true;
    }
  }
  if (!chDate && !chFormat && !chDaylight && !chRule) return 1;
  CCgiRequest request(CGI_SET_DVR_DATE);
  AddCookie(request);
  const std::pair<const char*, int> params[] = {{"YEAR", r.wYear},
                                                {"MONTH", r.wMonth},
                                                {"DAY", r.wDay},
                                                {"DAYOFWEEK", dayOfWeek},
                                                {"HOUR", r.wHour},
                                                {"MINUTE", r.wMinute},
                                                {"SECOND", r.wSecond},
                                                {"FORMAT", format},
                                                {"DAYLIGHTSAVING", page->m_fDaylightOn},
                                                {"CHDATE", chDate},
                                                {"CHFORMAT", chFormat},
                                                {"CHDAYLIGHT", chDaylight},
                                                {"CHDAYLIGHTTIME", chRule},
                                                {"STARTWEEKINDEX", startWeek},
                                                {"STARTDAYOFWEEK", startDay},
                                                {"STARTMONTH", startMonth},
                                                {"STARTHOUR", r.bStartHour},
                                                {"STARTMINUTE", r.bStartMinute},
                                                {"ENDWEEKINDEX", endWeek},
                                                {"ENDDAYOFWEEK", endDay},
                                                {"ENDMONTH", endMonth},
                                                {"ENDHOUR", r.bEndHour},
                                                {"ENDMINUTE", r.bEndMinute},
                                                {"ADJUSTHOUR", r.bAdjustHour},
                                                {"ADJUSTMINUTE", r.bAdjustMinute}};
  for (const auto& [key, value] : params) request.AddIntParam(key, value);
  if (!SendKeyRequest(CGI_SET_DVR_DATE, request)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::SendDvrRecordSetting(DVRRecordPage* page) {
  if (!HasWindow(page) || !page->m_fReadDone) return 1;
  page->UpdateData(TRUE);
  const DvrRecordSetting& r = page->m_RecordSetting_Struct;
  CCgiRequest request(CGI_SET_RECORD_SETTING);
  AddCookie(request);
  auto pair = [&](const char* changeKey, const char* valueKey, int value, int device) {
    // A list without a selection (-1) keeps the device's value.
    if (value >= 0 && value != device) {
      request.AddIntParam(changeKey, 1);
      request.AddIntParam(valueKey, value);
    } else {
      request.AddIntParam(changeKey, 0);
    }
  };
  pair("CHMANUALREC", "MANUAL", page->m_fManualRecord, r.bManual);
  pair("CHEVENTREC", "EVENT", page->m_fEventRecord, r.bEvent);
  pair("CHTIMERREC", "TIMER", page->m_fTimerRecord, r.bTimer);
  pair("CHOV", "OVERWRITE", page->m_fOverwrite, r.bOverwrite);
  pair("CHQT", "QUALITY", page->m_bQuality, r.bQuality);
  pair("CHRECMODE", "RECMODE", page->m_bRecMode, r.bRecMode);
  pair("CHMOTIONRATE", "MOTIONRATETYPE", page->m_iEventIps, r.bEventRate);
  pair("CHMANUALRATE", "MANUALRATETYPE", page->m_iManualIps, r.bManualRate);
  pair("CHTIMERRATE", "TIMERRATETYPE", page->m_iTimerIps, r.bTimerRate);
  request.AddIntParam("CHIPSSHARE", 1);
  request.AddIntParam("RECORDFIX", page->m_fRecordFix);
  if (!SendKeyRequest(CGI_SET_RECORD_SETTING, request)) {
    AfxMessageBox(kChangeFailed);
    return 0;
  }
  return 1;
}

int MySystemDialog::ApplyResolution(CSetIxtalCmdPage* page) {
  if (!g_lpApp) return 0;
  CAppState& app = *g_lpApp;
  BYTE* record = app.b_ImageSetting;
  const bool pal = app.b_VideoMode == 1;
  static const WORD kWidths[] = {704, 352, 176};
  static const WORD kNtsc[] = {480, 240, 112}, kPal[] = {576, 288, 144};
  const int size = page->m_iResolution;
  if (size >= 0 && size <= 2) {
    page->m_wFrameWidth = kWidths[size];
    page->m_wFrameHeight = pal ? kPal[size] : kNtsc[size];
  }
  bool changed = false;
  if (page->m_wFrameWidth != m_wFrameWidth) {
    struct {
      WORD width;
      BYTE b7, b9;
    } static const kRows[] = {{176, 4, 11}, {320, 3, 20}, {352, 2, 22},
                              {640, 1, 40}, {704, 0, 44}, {720, 0, 45}};
    BYTE b7 = 3, b9 = 20;
    bool known = false;
    for (const auto& row : kRows) {
      if (row.width != page->m_wFrameWidth) continue;
      b7 = row.b7;
      b9 = row.b9;
      known = true;
    }
    if (!known) page->m_wFrameWidth = 320;
    record[7] = b7;
    record[9] = b9;
    record[12] = page->m_wFrameWidth == 176 ? 1 : 0;
    changed = true;
  }
  if (page->m_wFrameHeight != m_wFrameHeight) {
    struct {
      WORD height;
      BYTE b8, b10;
    } static const kRows[] = {{112, 1, 7},  {144, 1, 9},  {240, 1, 15},
                              {288, 1, 18}, {480, 0, 30}, {576, 0, 36}};
    BYTE b8 = 1, b10 = 15;
    bool known = false;
    for (const auto& row : kRows) {
      if (row.height != page->m_wFrameHeight) continue;
      b8 = row.b8;
      b10 = row.b10;
      known = true;
    }
    if (!known) page->m_wFrameHeight = 240;
    record[8] = b8;
    record[10] = b10;
    changed = true;
  }
  static const WORD kRates[] = {17, 21, 34, 51, 68, 102, 153};
  if (page->m_iBitRate >= 0 && page->m_iBitRate <= 6)
    PutBlockWord(record, 4, kRates[page->m_iBitRate]);
  if (page->m_iVideoType == 0 || page->m_iVideoType == 1) {
    const BYTE resolution = page->m_iVideoType == 0 ? 0 : 4;
    if (resolution != m_cfgImageResolution) changed = true;
    record[2] = resolution;
  }
  static const BYTE kQualities[] = {30, 50, 70};
  if (page->m_iJpegQuality >= 0 && page->m_iJpegQuality <= 2)
    record[11] = kQualities[page->m_iJpegQuality];
  if (!changed) return 0;
  // The image threads start again with the new size and answer.
  if (app.h_NotifyGetJPEGImageThreadResetEvent != 0) {
    SetEvent(app.h_NotifyGetJPEGImageThreadResetEvent);
    if (app.h_FeedBackForNotifyResetEvent != 0)
      WaitForSingleObject(app.h_FeedBackForNotifyResetEvent, 30);
  }
  return 1;
}

bool MySystemDialog::TakePageFields() {
  // The pages whose fields APPLY reads, the one on show first.
  std::vector<CPropertyPage*> pages = {
      &m_AccountPage,     &m_AlarmPage,      &m_AlarmTriggerPage, &m_MailPage,
      &m_FtpPage,         &m_DevicePage,     &m_DetectionPage,    &m_CameraPage,
      &m_DnsPage,         &m_PeripheralPage, &m_SntpPage,         &m_GeneralPage,
      &m_TimerRecordPage, &m_DvrDatePage,    &m_DvrRecordPage,    &m_NetworkPage};
  const auto shown = std::find(pages.begin(), pages.end(), GetActivePage());
  if (shown != pages.end()) std::rotate(pages.begin(), shown, shown + 1);
  for (CPropertyPage* page : pages) {
    if (!HasWindow(page) || page->UpdateData(TRUE)) continue;
    // The exchange showed its prompt and focused the refused field. (A page
    // that is left checks its fields, so it is the one on show.)
    if (page != GetActivePage()) SetActivePage(page);
    return false;
  }
  return true;
}

void MySystemDialog::OnClickApply() {
  if (!g_lpApp) return;
  CAppState& app = *g_lpApp;
  const SysCfgBlockSet& b = app.SysCfgBlocks;
  // Every field is taken before anything is sent: a page that refuses one
  // keeps the sheet open on it, and nothing goes to the device.
  if (!TakePageFields()) return;
  // PPPoE needs dynamic DNS: refuse the whole APPLY and keep the sheet open.
  // Only where a page of this sheet can change one of the two: otherwise
  // the operator could never send anything (the 351H family's network page
  // shows no address type, and it has no DDNS page).
  const bool typeEditable = GetPageIndex(&m_NetworkPage) >= 0 && !IsModel351HFamily();
  const bool ddnsEditable = GetPageIndex(&m_DnsPage) >= 0;
  const BYTE addressType = HasWindow(&m_NetworkPage) ? m_NetworkPage.m_bAddressType : b.IP[22];
  const BOOL ddns = HasWindow(&m_DnsPage) ? m_DnsPage.m_fDdnsEnable : b.SMTP[5];
  if ((typeEditable || ddnsEditable) && addressType == 1 && !ddns) {
    AfxMessageBox(4101);
    return;
  }
  SendAccountConfig(&m_AccountPage);
  SendAlarmConfig(&m_AlarmPage, &m_AlarmTriggerPage);
  SendMailConfig(&m_MailPage);
  SendFtpConfig(&m_FtpPage);
  SendDeviceConfig(&m_DevicePage);
  SendDetectionConfig(&m_DetectionPage);
  SendCameraConfig(&m_CameraPage);
  SendDnsConfig(&m_DnsPage);
  if (Is652Or830()) {
    SendPeripheralConfig(&m_PeripheralPage);
    SendSntpConfig(&m_SntpPage);
  }
  if (HasWindow(&m_GeneralPage)) {
    m_GeneralPage.UpdateData(TRUE);
    if (IsModel626MFamily() || IsModel652M()) SendGeneralConfig(&m_GeneralPage);
  }
  if (IsModel626MFamily()) {
    SendTimerRecordConfig(&m_TimerRecordPage);
    SendDvrDate(&m_DvrDatePage);
    SendDvrRecordSetting(&m_DvrRecordPage);
  }
  int addressChanged = 0;
  if (!IsModel351HFamily()) addressChanged = SendNetworkConfig(&m_NetworkPage);
  // Give the device time to take up its new address or port.
  if (addressChanged) ::w32::Sleep(kAddressSettleMs);

  // The local settings of the pages, whether or not they were shown.
  CSettingINI& s = app.C_SettingINI;
  // The two folders are read by the recorders and the drawing meanwhile.
  s.SetRecordPath(m_RecordPage.m_strRecordPath);
  s.SetSnapshotPath(m_RecordPage.m_strSnapshotPath);
  s.m_strTriggerWavPath = m_RecordPage.m_strAlarmAudioPath;
  s.m_bAlarmTriggerRecord = static_cast<BYTE>(m_AlarmPage.m_fAlarmRecord);
  s.m_bAlarmAutoSwitchVideo = static_cast<BYTE>(m_AlarmPage.m_fAutoSwitch);
  // A backup page never shown holds no choice of the user's.
  if (HasWindow(&m_DownloadFilePage))
    s.m_nDynamicDownloadOption = m_DownloadFilePage.m_bDynamicDownload;
  s.TurboRepeatStep() = static_cast<BYTE>(m_GeneralPage.m_iTurboStepIndex + 1);
  // The paths are kept even when a folder cannot be made; the user is told which.
  CreateRecordFolders(m_RecordPage.m_strRecordPath, m_RecordPage.m_strSnapshotPath);
  if (m_DownloadFilePage.m_bPathChosen)
    s.m_strNetworkFileDirectory = m_DownloadFilePage.m_strFolder;
  if (m_EventPage.m_bTypeChanged) s.m_bSearchListType = static_cast<BYTE>(m_EventPage.m_iListType);
  if (m_EventPage.m_bHddChanged && m_EventPage.m_iHddIndex >= 0 && m_EventPage.m_iHddIndex < 256)
    s.m_wSearchListHDD = m_EventPage.m_abIndexToHdd[m_EventPage.m_iHddIndex];
  if (m_EventPage.m_bMaxChanged)
    s.m_wSearchListMaxNumber = static_cast<WORD>(m_EventPage.m_uMaxListNumber);

  CControlDevice& units = app.C_ControlD;
  CVelmoranDlg* main = app.p_MainDialog;
  if (m_fPeripheralChanged) {
    units.Reset();
    units.AddDevice(static_cast<LONG>(BlockDword(b.PERI, 4)), b.PERI[12], b.PERI[2],
                    UNIT_VALID | UNIT_KIND_DVR);
    units.AddDevice(static_cast<LONG>(BlockDword(b.PERI, 8)), b.PERI[13], b.PERI[3],
                    UNIT_VALID | UNIT_KIND_DVR);
    units.MakeCurrent(UNIT_KIND_DVR, s.m_bSelectedChannel == 1 ? 0 : 1);
    if (main) main->UpdateControlButtons();
  }
  if (m_fDevicesChanged) {
    const bool wasDvr = units.IsCurrentDvr() != 0;
    const BYTE position = units.GetCurrentIndexInKind();
    auto addChannels = [&](WORD kind) {
      for (int i = 0; i < 16; ++i) {
        const BYTE deviceKind = b.RS485[28 + i], protocol = b.RS485[44 + i];
        const BYTE type = deviceKind == 1 && protocol == 1 ? 18 : deviceKind == 1 ? 11 : 0;
        units.AddDevice(static_cast<LONG>(BlockDword(b.RS485, 60 + 4 * i)), b.RS485[12 + i], type,
                        UNIT_VALID | kind);
      }
    };
    if (IsModel626MFamily() && IsMultiChannel()) {
      const BYTE recorderType = units.GetDvrType(0);
      units.Reset();
      units.AddDevice(0, 0, recorderType, UNIT_VALID | UNIT_KIND_DVR);
      addChannels(UNIT_KIND_DVR);
      units.MakeCurrent(UNIT_KIND_DVR, position);
    } else {
      units.RemoveExternalDevices();
      addChannels(UNIT_KIND_EXTERNAL);
      if (!wasDvr) {
        const BYTE type = units.GetExternalType(position);
        if (type == 11 || type == 18) {
          units.MakeCurrent(UNIT_KIND_EXTERNAL, position);
        } else {
          if (main) main->ShowPtzControlOff();
          units.MakeCurrent(UNIT_KIND_DVR, 0);
        }
      }
    }
    if (main) main->UpdateControlButtons();
  }
  DestroyWindow();
}
