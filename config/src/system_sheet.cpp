// The settings sheet: its pages by model family, the loaded values, the
// EXIT / APPLY / REBOOT buttons and the main window's SYSTEM CONFIG.
#include "config/system_sheet.h"

#include <cstring>
#include <initializer_list>

#include "config/sys_cfg.h"
#include "config/time_zone_table.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"

using namespace w32;

IMPLEMENT_DYNAMIC(MySystemDialog, CTreePropSheet)

BEGIN_MESSAGE_MAP(MySystemDialog, CTreePropSheet)
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_COMMAND(MySystemDialog::kExitId, &MySystemDialog::OnClickOK)
ON_COMMAND(MySystemDialog::kApplyId, &MySystemDialog::OnClickApply)
ON_COMMAND(MySystemDialog::kRebootId, &MySystemDialog::OnClickReboot)
ON_MESSAGE(WM_PRESETDOWNLOAD, &MySystemDialog::OnDownloadNotify)
END_MESSAGE_MAP()

namespace {

constexpr WORD kRebootTimeout = 15;

DWORD Address(const BYTE* b) {
  return (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
}

bool Is652Or830() { return IsModel652M() || IsModel830T(); }

}  // namespace

CString BlockText(const BYTE* block, int offset, int width) {
  const char* text = reinterpret_cast<const char*>(block + offset);
  return CString(std::string(text, strnlen(text, static_cast<size_t>(width))).c_str());
}

MySystemDialog::MySystemDialog() { AddPagesByModel(); }
MySystemDialog::MySystemDialog(UINT captionId, CWnd* parent, UINT selectPage)
    : CTreePropSheet(captionId, parent, selectPage) {
  AddPagesByModel();
}
MySystemDialog::MySystemDialog(LPCSTR caption, CWnd* parent, UINT selectPage)
    : CTreePropSheet(caption, parent, selectPage) {
  AddPagesByModel();
}

MySystemDialog::~MySystemDialog() {
  if (g_lpApp) InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_lpApp->f_SheetOpen), 0);
  // The window goes before the pages it holds.
  if (m_hWnd != 0 && ::w32::IsWindow(m_hWnd)) DestroyWindow();
}

void MySystemDialog::AddPagesByModel() {
  if (IsModel626MFamily()) {
    for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{
             &m_NetworkPage, &m_DnsPage, &m_MailPage, &m_FtpPage, &m_CameraPage, &m_DevicePage,
             &m_DetectionPage, &m_DownloadFilePage, &m_EventPage, &m_TimerRecordPage,
             &m_DvrDatePage, &m_DvrRecordPage, &m_AlarmPage})
      AddPage(p);
    if (g_lpApp && g_lpApp->C_ControlD.HasZmxSeriesDvr()) AddPage(&m_AlarmDataPage);
    for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{&m_GeneralPage, &m_AccountPage,
                                                                  &m_OnlineUserPage, &m_RecordPage})
      AddPage(p);
  } else if (IsModel652M() || IsModel830T()) {
    for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{
             &m_NetworkPage, &m_DnsPage, &m_MailPage, &m_FtpPage, &m_SntpPage, &m_AlarmPage,
             &m_AlarmDataPage, &m_GeneralPage, &m_AccountPage})
      AddPage(p);
    if (IsModel652M()) AddPage(&m_PeripheralPage);
    AddPage(&m_OnlineUserPage);
    AddPage(&m_RecordPage);
  } else if (IsModel351HFamily()) {
    for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{
             &m_NetworkPage, &m_MailPage, &m_FtpPage, &m_AlarmPage, &m_AlarmDataPage,
             &m_GeneralPage, &m_AccountPage, &m_OnlineUserPage, &m_RecordPage})
      AddPage(p);
  }
}

int MySystemDialog::LoadSystemConfig() {
  if (!g_lpApp) return 1;
  const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  m_cfgIpAddress = Address(b.IP + 4);
  m_cfgGateway = Address(b.IP + 12);
  m_cfgSubnetMask = Address(b.IP + 8);
  m_cfgWebPort = static_cast<WORD>(b.IP[16] | (b.IP[17] << 8));
  m_cfgAddressType = b.IP[22];
  m_cfgDnsServer = Address(b.DNS + 4);
  m_cfgDdnsEnable = b.SMTP[5];
  m_cfgDnsAuto = b.DNS[3];
  // Texts end with their field at the latest, also the last field of a block.
  m_cfgSystemTitle = BlockText(b.SYSTEM, 20, 16);
  m_cfgSntpServer = BlockText(b.SNTP, 8, 28);
  m_cfgTimeZone = b.SNTP[5];
  m_cfgSntpMode = b.SNTP[6];
  m_cfgSntpAutomatic = m_cfgSntpServer.IsEmpty() ? 1 : 0;
  return 1;
}

BOOL MySystemDialog::OnInitDialog() {
  const BOOL result = CTreePropSheet::OnInitDialog();
  PublishProgressBlock(&m_ProgressRequest);
  for (int id : {IDOK, IDCANCEL, IDHELP, ID_APPLY_NOW}) {
    if (HWND button = ::w32::GetDlgItem(m_hWnd, id)) {
      ::w32::ShowWindow(button, SW_HIDE);
      ::w32::EnableWindow(button, FALSE);
    }
  }
  LoadSystemConfig();
  const float s = g_lpApp ? g_lpApp->fl_UIScale : 1.0f;
  RECT client;
  ::w32::GetClientRect(m_hWnd, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  auto place = [&](float fromRight) {
    RECT r;
    r.left = static_cast<int>(static_cast<float>(w) - fromRight * s);
    r.right = r.left + static_cast<int>(80.0f * s);
    r.top = static_cast<int>(static_cast<float>(h) - 27.0f * s);
    r.bottom = r.top + static_cast<int>(22.0f * s);
    return r;
  };
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  CString text;
  text.LoadString(kExitId);
  m_btnExit.Create(text, style, place(340.0f), this, kExitId);
  if (IsModel626MFamily() || IsModel351HFamily() || Is652Or830()) {
    text.LoadString(kApplyId);
    m_btnApply.Create(text, style, place(100.0f), this, kApplyId);
  }
  if (Is652Or830()) {
    text.LoadString(kRebootId);
    m_btnReboot.Create(text, style, place(220.0f), this, kRebootId);
  }
  const LONG_PTR windowStyle = ::w32::GetWindowLongPtr(m_hWnd, GWL_STYLE);
  ::w32::SetWindowLongPtr(m_hWnd, GWL_STYLE, windowStyle & ~static_cast<LONG_PTR>(WS_SYSMENU));
  return result;
}

int MySystemDialog::DisableButtons() {
  for (CButton* b : {&m_btnExit, &m_btnApply, &m_btnReboot})
    if (b->m_hWnd != 0) ::w32::EnableWindow(b->m_hWnd, FALSE);
  return 1;
}

int MySystemDialog::EnableButtons() {
  for (CButton* b : {&m_btnExit, &m_btnApply, &m_btnReboot})
    if (b->m_hWnd != 0) ::w32::EnableWindow(b->m_hWnd, TRUE);
  return 1;
}

void MySystemDialog::OnDestroy() {
  CTreePropSheet::OnDestroy();
  if (g_lpApp) InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_lpApp->f_SheetOpen), 0);
}

void MySystemDialog::OnClose() {
  if (g_lpApp) InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_lpApp->f_SheetOpen), 0);
  DestroyWindow();
}

void MySystemDialog::OnClickOK() { DestroyWindow(); }

int MySystemDialog::SendSntpConfig(CSNTPPage* page) {
  if (page->m_hWnd == 0 || !g_lpApp) return 0;
  BYTE* sntp = g_lpApp->SysCfgBlocks.SNTP;
  const CString server = page->m_strServer;
  // The server name and its zero must fit the 28-byte field.
  if (!page->m_fAutoServer && server.GetLength() >= 28) {
    AfxMessageBox(4012);
    return 0;
  }
  bool changed = false;
  auto writeServer = [&](bool copy) {
    std::memset(sntp + 8, 0, 28);
    if (copy) std::memcpy(sntp + 8, static_cast<const char*>(server), server.GetLength());
    changed = true;
  };
  if ((page->m_fAutoServer ? 1 : 0) != m_cfgSntpAutomatic)
    writeServer(!page->m_fAutoServer);
  else if (page->m_fAutoServer && server != m_cfgSntpServer)
    writeServer(false);
  else if (server != m_cfgSntpServer)
    writeServer(true);
  const int zone = page->m_iTimeZone;
  if (zone != m_cfgTimeZone && zone >= 0 && zone < kTimeZoneCount) {
    sntp[2] = static_cast<BYTE>(g_TimeZoneTable[zone].cHour);
    sntp[3] = static_cast<BYTE>(g_TimeZoneTable[zone].cMinute);
    sntp[5] = static_cast<BYTE>(zone);
    changed = true;
  }
  if (static_cast<BYTE>(page->m_fSntpMode) != m_cfgSntpMode) {
    sntp[6] = static_cast<BYTE>(page->m_fSntpMode);
    changed = true;
  }
  if (changed && !SetSysCfg(SYSCFG_SNTP, sntp, 36, 0)) AfxMessageBox(4012);
  return 0;
}

void MySystemDialog::OnClickApply() {
  if (!g_lpApp) return;
  CAppState& app = *g_lpApp;
  const SysCfgBlockSet& b = app.SysCfgBlocks;
  // PPPoE needs dynamic DNS: refuse the whole APPLY and keep the sheet open.
  const BYTE addressType = m_NetworkPage.m_hWnd != 0 ? m_NetworkPage.m_bAddressType : b.IP[22];
  const BOOL ddns = m_DnsPage.m_hWnd != 0 ? m_DnsPage.m_fDdnsEnable : b.SMTP[5];
  if (addressType == 1 && !ddns) {
    AfxMessageBox(4101);
    return;
  }
  if (Is652Or830()) SendSntpConfig(&m_SntpPage);
  // The local settings of the pages, whether or not they were shown.
  CSettingINI& s = app.C_SettingINI;
  s.m_strRecordPath = m_RecordPage.m_strRecordPath;
  s.m_strSnapshotPath = m_RecordPage.m_strSnapshotPath;
  s.m_strTriggerWavPath = m_RecordPage.m_strAlarmAudioPath;
  s.m_bAlarmTriggerRecord = static_cast<BYTE>(m_AlarmPage.m_fAlarmRecord);
  s.m_bAlarmAutoSwitchVideo = static_cast<BYTE>(m_AlarmPage.m_fAutoSwitch);
  DestroyWindow();
}

void MySystemDialog::OnClickReboot() {
  CCgiRequest request(::CGI_REBOOT);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  char reply[64];
  LONG length = 0;
  if (!IxtalSendCommand(::CGI_REBOOT, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        sizeof(reply), &length, kRebootTimeout, kRebootTimeout))
    AfxMessageBox(4064);
}

LRESULT MySystemDialog::OnDownloadNotify(WPARAM, LPARAM) {
  SetActivePage(&m_DownloadFilePage);
  return 0;
}

int OpenSystemSheet() {
  if (!g_lpApp) return 0;
  CAppState& app = *g_lpApp;
  if (app.f_SheetOpen) {
    delete app.p_SystemSheet;
    app.p_SystemSheet = nullptr;
    InterlockedExchange(reinterpret_cast<volatile LONG*>(&app.f_SheetOpen), 0);
    return 0;
  }
  delete app.p_SystemSheet;  // one closed through its own buttons
  app.p_SystemSheet = nullptr;
  if (!app.f_VideoActive) {
    AfxMessageBox(4085);
    return 0;
  }
  if (!ReadDeviceConfig()) {
    AfxMessageBox(4029);
    return 0;
  }
  CString caption;
  caption.LoadString(3027);
  auto* sheet = new MySystemDialog(static_cast<LPCSTR>(caption), nullptr, 0);
  app.p_SystemSheet = sheet;
  const CSettingINI& s = app.C_SettingINI;
  sheet->m_RecordPage.m_strRecordPath = s.m_strRecordPath;
  sheet->m_RecordPage.m_strSnapshotPath = s.m_strSnapshotPath;
  sheet->m_RecordPage.m_strAlarmAudioPath = s.m_strTriggerWavPath;
  sheet->m_AlarmPage.m_fAlarmRecord = s.m_bAlarmTriggerRecord;
  sheet->m_AlarmPage.m_fAutoSwitch = s.m_bAlarmAutoSwitchVideo;
  sheet->m_AlarmTriggerPage.m_fRemoteRecord = s.m_bRETRAlarmRecord;
  if (!sheet->Create()) return 0;
  InterlockedExchange(reinterpret_cast<volatile LONG*>(&app.f_SheetOpen), 1);
  return 1;
}
