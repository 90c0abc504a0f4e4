// The settings sheet: its pages by model family, the loaded values, the
// EXIT / APPLY / REBOOT buttons and the main window's SYSTEM CONFIG.
#include "config/system_sheet.h"

#include <atomic>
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
ON_MESSAGE(WM_APPLYSNTP, &MySystemDialog::OnSntpChanged)
END_MESSAGE_MAP()

namespace {

constexpr WORD kRebootTimeout = 15;

bool Is652Or830() { return IsModel652M() || IsModel830T(); }

}  // namespace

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
  // A playback request left from an earlier sheet does not preset this one.
  std::memset(g_PlaybackRequest, 0, sizeof g_PlaybackRequest);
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
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  m_cfgIpAddress = BlockAddress(b.IP, 4);
  m_cfgGateway = BlockAddress(b.IP, 12);
  m_cfgSubnetMask = BlockAddress(b.IP, 8);
  m_cfgWebPort = BlockWord(b.IP, 16);
  m_cfgAddressType = b.IP[22];
  if (const BYTE* pppoe = CurrentPppoeBlock()) {
    const bool newer = IsNewPppoeLayout() != 0;
    m_cfgPppoeUser = BlockText(pppoe, newer ? 4 : 36, newer ? 32 : 16);
    m_cfgPppoePassword = BlockText(pppoe, newer ? 36 : 52, newer ? 32 : 16);
  }
  m_cfgDnsServer = BlockAddress(b.DNS, 4);
  m_cfgDdnsEnable = b.SMTP[5];
  m_cfgDnsAuto = b.DNS[3];
  m_cfgDdnsUser = BlockText(b.SMTP, 104, 16);
  m_cfgDdnsPassword = BlockText(b.SMTP, 120, 16);
  m_cfgDdnsDomain = BlockText(b.SMTP, 328, 48);
  m_cfgDdnsProvider = LoadedDdnsProvider(m_cfgDdnsProvider);
  // The mail texts end inside their fields.
  for (int at : {87, 71, 439, 407}) b.SMTP[at] = 0;
  m_cfgMailFrom = LoadedMailFrom();
  m_cfgSmtpServer = BlockText(b.SMTP, 8, 64);
  m_cfgSmtpPassword = BlockText(b.SMTP, 408, 32);
  m_cfgSmtpUser = BlockText(b.SMTP, 376, 32);
  m_cfgSmtpAuth = b.SMTP[4];
  m_cfgAlarmDuration = LoadedAlarmDuration();
  m_cfgPostPictures = static_cast<BYTE>(b.ALARM[2] > 0 ? b.ALARM[2] - 1 : 0);
  m_cfgAlarmResolution = b.ALARM[5];
  m_cfgAlarmAction = b.ALARM[3];
  m_cfgAlarmSource = b.ALARM[9];
  m_cfgMaxUsers = b.SECURE[2];
  m_cfgFtpServer = LoadedFtpText(4, 32);
  m_cfgFtpPassword = LoadedFtpText(52, 16);
  m_cfgFtpUser = LoadedFtpText(36, 16);
  m_cfgFtpDirectory = LoadedFtpText(68, 32);
  m_cfgFtpPort = BlockWord(b.FTP, 100);
  // Texts end with their field at the latest, also the last field of a block.
  m_cfgSntpServer = BlockText(b.SNTP, 8, 28);
  m_cfgTimeZone = b.SNTP[5];
  m_cfgSntpMode = b.SNTP[6];
  m_cfgSntpAutomatic = m_cfgSntpServer.IsEmpty() ? 1 : 0;
  m_cfgImageResolution = g_lpApp->b_ImageSetting[2];
  m_cfgImageQuality = g_lpApp->b_ImageSetting[11];
  // The decode thread stores the frame size while the sheet opens.
  m_wFrameWidth = std::atomic_ref<WORD>(g_lpApp->w_FrameWidth).load();
  m_wFrameHeight = std::atomic_ref<WORD>(g_lpApp->w_FrameHeight).load();
  m_cfgPeriBaud1 = BaudRatePosition(BlockDword(b.PERI, 4));
  m_cfgPeriBaud2 = BaudRatePosition(BlockDword(b.PERI, 8));
  m_cfgPeriModel1 = CodeToIndex(b.PERI[2]);
  m_cfgPeriModel2 = CodeToIndex(b.PERI[3]);
  m_cfgPeriId1 = b.PERI[12];
  m_cfgPeriId2 = b.PERI[13];
  m_cfgTitle = LoadedTitle();
  m_cfgChannel1Name = LoadedChannelName(0);
  m_cfgChannel2Name = LoadedChannelName(1);
  if (IsModel626MFamily()) {
    for (int i = 0; i < 7; ++i) {
      m_cfgTimerEnable[i] = b.DVRREC[87 + i];
      m_cfgTimerStart[i] = BlockWord(b.DVRREC, 94 + 2 * i);
      m_cfgTimerEnd[i] = BlockWord(b.DVRREC, 108 + 2 * i);
    }
  }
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

int OpenSystemSheet(CWnd* owner) {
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
  // Owned by the main window: it stays above it and goes with it.
  auto* sheet = new MySystemDialog(static_cast<LPCSTR>(caption), owner, 0);
  app.p_SystemSheet = sheet;
  const CSettingINI& s = app.C_SettingINI;
  sheet->m_RecordPage.m_strRecordPath = s.RecordPath();
  sheet->m_RecordPage.m_strSnapshotPath = s.SnapshotPath();
  sheet->m_RecordPage.m_strAlarmAudioPath = s.m_strTriggerWavPath;
  sheet->m_AlarmPage.m_fAlarmRecord = s.m_bAlarmTriggerRecord;
  sheet->m_AlarmPage.m_fAutoSwitch = s.m_bAlarmAutoSwitchVideo;
  sheet->m_AlarmTriggerPage.m_fRemoteRecord = s.m_bRETRAlarmRecord;
  // APPLY takes the turbo step from the general page whether or not it was shown.
  sheet->m_GeneralPage.m_iTurboStepIndex = app.b_TurboRepeatStep - 1;
  if (!sheet->Create()) return 0;
  InterlockedExchange(reinterpret_cast<volatile LONG*>(&app.f_SheetOpen), 1);
  return 1;
}
