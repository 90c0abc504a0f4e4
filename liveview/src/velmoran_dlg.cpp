// The main window's construction, message map and start: the device
// information exchange, the linked units, the two patched configuration
// blocks, every control and the release of the live picture.
#include "liveview/velmoran_dlg.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "config/sys_cfg.h"
#include "config/system_sheet.h"
#include "config/block_fields.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/login_exchange.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/window_messages.h"
#include "w32/dialogs.h"
#include "w32/kernel.h"
#include "w32/resources.h"
#include "w32/user.h"

using w32::BYTE;
using w32::DWORD;

namespace {

constexpr int kReplySize = 1024;
constexpr char kStartFailedText[] = "Send command to device is failed !!";

const LayoutRow& Row() {
  const int index = g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0;
  return LayoutTable[index >= 0 && index < kLayoutRowCount ? index : 0];
}

// A value of the reply at or after `from` read as a decimal number (non-digits
// give 0); the position of its ";" in `end`. False when the key is missing.
bool ReplyNumber(const char* from, const char* key, long* number, const char** end = nullptr) {
  char value[REPLY_VALUE_SIZE];
  const char* stop = FindReplyValue(from, key, true, value, sizeof(value));
  if (!stop) return false;
  *number = std::atol(value);
  if (end) *end = stop;
  return true;
}

bool ReplyText(const char* reply, const char* key, CString* text) {
  char value[REPLY_VALUE_SIZE];
  if (!FindReplyValue(reply, key, true, value, sizeof(value))) return false;
  *text = value;
  return true;
}

}  // namespace

void RegisterMainWindowResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    w32::DialogTemplate t;
    t.id = IDD_VELMORAN_DIALOG;
    t.style = w32::WS_POPUP;
    t.exStyle = w32::WS_EX_APPWINDOW | w32::WS_EX_TOOLWINDOW;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 247;
    t.cy = 98;
    w32::RegisterDialogTemplate(t);
    w32::DialogTemplate about;
    about.id = IDD_ABOUTBOX;
    about.caption = "About";
    about.style = w32::WS_POPUP | w32::WS_CAPTION | w32::WS_SYSMENU | w32::DS_MODALFRAME;
    about.fontFace = "MS Sans Serif";
    about.pointSize = 8;
    about.cx = 217;
    about.cy = 55;
    about.items = {w32::DialogItem("Static", -1, "", 11, 17, 20, 20, w32::SS_ICON),
                   w32::DialogItem("Static", -1, "Tolvane network video client", 40, 10, 119, 8,
                                   w32::SS_LEFT | w32::SS_NOPREFIX),
                   w32::DialogItem("Static", -1, "Live view, recording and device settings", 40, 25,
                                   160, 8, w32::SS_LEFT),
                   w32::DialogItem("Button", w32::IDOK, "OK", 178, 7, 32, 14,
                                   w32::WS_GROUP | w32::WS_TABSTOP | w32::BS_DEFPUSHBUTTON)};
    w32::RegisterDialogTemplate(about);
    w32::RegisterIcon(IDI_VELMORAN_ICON, [](w32::HDC dc, w32::HDC mask, int size) {
      // A dark camera body with a light lens.
      w32::RECT body{2, size / 4, size - 2, size - size / 5};
      w32::HBRUSH dark = w32::CreateSolidBrush(w32::RGB(22, 44, 92));
      w32::FillRect(dc, &body, dark);
      w32::DeleteObject(dark);
      w32::HBRUSH light = w32::CreateSolidBrush(w32::RGB(96, 148, 216));
      w32::HGDIOBJ old = w32::SelectObject(dc, light);
      w32::Ellipse(dc, size / 3, size / 3, size - size / 3, size - size / 3);
      w32::SelectObject(dc, old);
      w32::DeleteObject(light);
      w32::FillRect(mask, &body, static_cast<w32::HBRUSH>(w32::GetStockObject(w32::WHITE_BRUSH)));
    });
  });
}

CAboutBoxDialog::CAboutBoxDialog(CWnd* parent)
    : CDialog((RegisterMainWindowResources(), IDD_ABOUTBOX), parent) {}
CAboutBoxDialog::~CAboutBoxDialog() = default;
void CAboutBoxDialog::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }
BEGIN_MESSAGE_MAP(CAboutBoxDialog, CDialog)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CVelmoranDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOVE()
ON_WM_MOVING()
ON_WM_SIZE()
ON_BN_CLICKED(IDC_TITLE_MINIMIZE, &CVelmoranDlg::OnMinimizeButton)
ON_BN_CLICKED(IDC_TITLE_FULLSCREEN, &CVelmoranDlg::OnFullScreenButton)
ON_BN_CLICKED(IDC_TITLE_CLOSE, &CVelmoranDlg::OnCloseButton)
ON_BN_CLICKED(IDC_TITLE_APPINFO, &CVelmoranDlg::OnAppInfoButton)
ON_BN_CLICKED(IDC_PANEL_EXPAND, &CVelmoranDlg::OnCameraToolButton)
ON_BN_CLICKED(IDC_PANEL_COLLAPSE, &CVelmoranDlg::OnCameraToolButtonDown)
ON_COMMAND(ID_FIT_SCREEN, &CVelmoranDlg::OnFitScreen)
ON_BN_CLICKED(IDC_CONNECT, &CVelmoranDlg::OnLogin)
ON_BN_CLICKED(IDC_AV_SWITCH, &CVelmoranDlg::OnAvSwitch)
ON_BN_CLICKED(IDC_RECORD, &CVelmoranDlg::OnRecord)
ON_BN_CLICKED(IDC_SNAPSHOT, &CVelmoranDlg::OnSnapshoot)
ON_BN_CLICKED(IDC_SYSTEM_CONFIG, &CVelmoranDlg::OnSystemConfig)
ON_COMMAND_RANGE(8410, 8428, &CVelmoranDlg::OnChannelButton)
ON_MESSAGE(WM_POSTALARMAUDIO, &CVelmoranDlg::OnPlayAlarmAudioMessage)
ON_MESSAGE(kWindowMessageUserBase + 3, &CVelmoranDlg::OnShowRecording)
ON_MESSAGE(kWindowMessageUserBase + 4, &CVelmoranDlg::OnReconnect)
ON_MESSAGE(kWindowMessageUserBase + 5, &CVelmoranDlg::OnNothing)
ON_MESSAGE(WM_SHOWMESSAGEID, &CVelmoranDlg::OnShowMessage)
ON_MESSAGE(kWindowMessageUserBase + 8, &CVelmoranDlg::OnNothing)
ON_MESSAGE(kWindowMessageUserBase + 9, &CVelmoranDlg::OnNothing)
ON_MESSAGE(WM_LIFETIMEEXPIRED, &CVelmoranDlg::OnCloseRequest)
ON_MESSAGE(WM_UPDATETIMETEXT, &CVelmoranDlg::OnUpdateInfoArea)
ON_MESSAGE(WM_SHOWSTATUS, &CVelmoranDlg::OnShowStatusMessage)
ON_MESSAGE(WM_SIZECLASSCHANGED, &CVelmoranDlg::OnSizeClassChanged)
ON_MESSAGE(WM_CHANNELCHANGED, &CVelmoranDlg::OnChannelChanged)
ON_MESSAGE(WM_RETRSTATECHANGED, &CVelmoranDlg::OnRetrStateChanged)
ON_MESSAGE(WM_APPLYFULLSCREEN, &CVelmoranDlg::OnApplyFullScreen)
ON_MESSAGE(WM_RELOGINDONE, &CVelmoranDlg::OnReloginDone)
ON_MESSAGE(WM_BUTTONIMAGE, &CVelmoranDlg::OnButtonImage)
ON_MESSAGE(WM_STARTFAILED, &CVelmoranDlg::OnStartFailed)
ON_MESSAGE(WM_CHANNELREQUESTFAILED, &CVelmoranDlg::OnChannelRequestFailed)
ON_MESSAGE(WM_RECORDINGENDED, &CVelmoranDlg::OnRecordingEnded)
ON_MESSAGE(WM_CLEARALARMTEXT, &CVelmoranDlg::OnClearAlarmText)
ON_MESSAGE(WM_ALARMLISTFAILED, &CVelmoranDlg::OnAlarmListFailed)
ON_MESSAGE(WM_ALARMNOTRECORDED, &CVelmoranDlg::OnAlarmNotRecorded)
// BEGIN device-control message map entries
ON_BN_CLICKED(8250, &CVelmoranDlg::OnDvrKeyCh1)
ON_BN_CLICKED(8251, &CVelmoranDlg::OnDvrKeyCh2)
ON_BN_CLICKED(8252, &CVelmoranDlg::OnDvrKeyCh3)
ON_BN_CLICKED(8253, &CVelmoranDlg::OnDvrKeyCh4)
ON_BN_CLICKED(8254, &CVelmoranDlg::OnDvrKeyCh5)
ON_BN_CLICKED(8255, &CVelmoranDlg::OnDvrKeyCh6)
ON_BN_CLICKED(8256, &CVelmoranDlg::OnDvrKeyCh7)
ON_BN_CLICKED(8257, &CVelmoranDlg::OnDvrKeyCh8)
ON_BN_CLICKED(8258, &CVelmoranDlg::OnDvrKeyCh9)
ON_BN_CLICKED(8259, &CVelmoranDlg::OnDvrKeyCh10)
ON_BN_CLICKED(8260, &CVelmoranDlg::OnDvrKeyCh11)
ON_BN_CLICKED(8261, &CVelmoranDlg::OnDvrKeyCh12)
ON_BN_CLICKED(8262, &CVelmoranDlg::OnDvrKeyCh13)
ON_BN_CLICKED(8263, &CVelmoranDlg::OnDvrKeyCh14)
ON_BN_CLICKED(8264, &CVelmoranDlg::OnDvrKeyCh15)
ON_BN_CLICKED(8265, &CVelmoranDlg::OnDvrKeyCh16)
ON_BN_CLICKED(8322, &CVelmoranDlg::OnDvrKeyPip8322)
ON_BN_CLICKED(8321, &CVelmoranDlg::OnDvrKeyQuad8321)
ON_BN_CLICKED(8271, &CVelmoranDlg::OnDvrKey4Cut)
ON_BN_CLICKED(8272, &CVelmoranDlg::OnDvrKey9Cut)
ON_BN_CLICKED(8273, &CVelmoranDlg::OnDvrKey16Cut)
ON_BN_CLICKED(8280, &CVelmoranDlg::OnDvrKeyPip8280)
ON_BN_CLICKED(8281, &CVelmoranDlg::OnDvrKeyPop)
ON_BN_CLICKED(8282, &CVelmoranDlg::OnDvrKeyMultiCut)
ON_BN_CLICKED(8283, &CVelmoranDlg::OnDvrKeyAuto)
ON_BN_CLICKED(8284, &CVelmoranDlg::OnDvrKeyEsc)
ON_BN_CLICKED(8285, &CVelmoranDlg::OnDvrKeyVcr)
ON_BN_CLICKED(8286, &CVelmoranDlg::OnDvrKeyLive)
ON_BN_CLICKED(8287, &CVelmoranDlg::OnDvrKeyQuad8287)
ON_BN_CLICKED(8288, &CVelmoranDlg::OnDvrKeyFreeze)
ON_BN_CLICKED(8291, &CVelmoranDlg::OnDvrKeyZoomTele)
ON_BN_CLICKED(8292, &CVelmoranDlg::OnDvrKeyZoomWide)
ON_BN_CLICKED(8289, &CVelmoranDlg::OnDvrKeyFocusNear)
ON_BN_CLICKED(8290, &CVelmoranDlg::OnDvrKeyFocusFar)
ON_BN_CLICKED(8313, &CVelmoranDlg::OnDvrKeyPlus)
ON_BN_CLICKED(8314, &CVelmoranDlg::OnDvrKeyMinus)
ON_BN_CLICKED(8323, &CVelmoranDlg::OnDvrKeyRemoteRecord)
ON_BN_CLICKED(8324, &CVelmoranDlg::OnDvrKeyReboot)
ON_BN_CLICKED(8325, &CVelmoranDlg::OnDvrKeyEscape)
ON_BN_CLICKED(8326, &CVelmoranDlg::OnDvrKeyEnter8326)
ON_BN_CLICKED(8327, &CVelmoranDlg::OnDvrKeyStopRecord)
ON_BN_CLICKED(8328, &CVelmoranDlg::OnDvrKeyRecord8328)
ON_BN_CLICKED(8220, &CVelmoranDlg::OnDvrKeyZoom)
ON_BN_CLICKED(8222, &CVelmoranDlg::OnDvrKeySelect)
ON_BN_CLICKED(8223, &CVelmoranDlg::OnDvrKeyLock)
ON_BN_CLICKED(8224, &CVelmoranDlg::OnDvrKeySearch)
ON_BN_CLICKED(8225, &CVelmoranDlg::OnDvrKeyEnter8225)
ON_BN_CLICKED(8226, &CVelmoranDlg::OnDvrKeyStop)
ON_BN_CLICKED(8227, &CVelmoranDlg::OnDvrKeyRecord8227)
ON_BN_CLICKED(8228, &CVelmoranDlg::OnDvrKeyFastRewind)
ON_BN_CLICKED(8229, &CVelmoranDlg::OnDvrKeyFastForward)
ON_BN_CLICKED(8230, &CVelmoranDlg::OnDvrKeyPause)
ON_BN_CLICKED(8231, &CVelmoranDlg::OnDvrKeySlowForward)
ON_BN_CLICKED(8232, &CVelmoranDlg::OnDvrKeyPlay)
ON_BN_CLICKED(8240, &CVelmoranDlg::OnDvrKeyLeft)
ON_BN_CLICKED(8241, &CVelmoranDlg::OnDvrKeyUp)
ON_BN_CLICKED(8243, &CVelmoranDlg::OnDvrKeyDown)
ON_BN_CLICKED(8244, &CVelmoranDlg::OnDvrKeyRight)
ON_BN_CLICKED(8350, &CVelmoranDlg::OnDvrKeyContinuousZoomIn)
ON_BN_CLICKED(8351, &CVelmoranDlg::OnDvrKeyContinuousZoomOut)
ON_BN_CLICKED(8353, &CVelmoranDlg::OnDvrKeyDigitalZoom)
ON_BN_CLICKED(8354, &CVelmoranDlg::OnDvrKeySet)
ON_BN_CLICKED(8355, &CVelmoranDlg::OnDvrKeySequence)
ON_BN_CLICKED(8573, &CVelmoranDlg::OnDvrKey16Cut)
ON_BN_CLICKED(8242, &CVelmoranDlg::OnDvrKeyMenu)
ON_BN_CLICKED(8311, &CVelmoranDlg::OnPower)
ON_BN_CLICKED(8331, &CVelmoranDlg::OnRetr)
ON_BN_CLICKED(8356, &CVelmoranDlg::OnActionPreset)
ON_BN_CLICKED(8319, &CVelmoranDlg::OnSearchDvrVideoData)
ON_BN_CLICKED(8352, &CVelmoranDlg::OnHotPoint)
ON_BN_CLICKED(8312, &CVelmoranDlg::OnPtzControl)
ON_BN_CLICKED(8310, &CVelmoranDlg::OnPtzTurbo)
ON_BN_CLICKED(1007, &CVelmoranDlg::OnResol)
ON_BN_CLICKED(1008, &CVelmoranDlg::OnQuility)
ON_BN_CLICKED(999, &CVelmoranDlg::OnColorAdjust)
ON_COMMAND(32781, &CVelmoranDlg::OnRetr)
ON_COMMAND(32782, &CVelmoranDlg::OnMenuPtzHotPoint)
ON_MESSAGE(WM_PTZHOTPOINTCLICK, &CVelmoranDlg::OnHotPointClick)
ON_MESSAGE(WM_PTZCONTROLRESET, &CVelmoranDlg::OnPtzControlReset)
// END device-control message map entries
END_MESSAGE_MAP()

CVelmoranDlg::CVelmoranDlg(CWnd* parent)
    : CDialog((RegisterMainWindowResources(), IDD_VELMORAN_DIALOG), parent),
      m_Surface(std::make_shared<w32::gdi::Surface>(722, 608)) {
  // The status-text lock exists with the window, before any thread writes.
  StatusTextSemaphore();
  m_hIcon = w32::LoadIcon(w32::GetModuleHandle(nullptr), w32::MAKEINTRESOURCE(IDI_VELMORAN_ICON));
  if (g_lpApp) {
    g_lpApp->w_LayoutIndex = 0;
    g_lpApp->p_SystemSheet = nullptr;
  }
}

CVelmoranDlg::~CVelmoranDlg() {
  if (g_lpApp) {
    // A settings sheet left open goes with the window.
    delete g_lpApp->p_SystemSheet;
    g_lpApp->p_SystemSheet = nullptr;
    w32::InterlockedExchange(reinterpret_cast<volatile w32::LONG*>(&g_lpApp->f_SheetOpen), 0);
  }
  DetachFromState();
  StopSoundThread();
  delete m_pToolTip;
  m_pToolTip = nullptr;
  for (int m = 0; m < 6; ++m)
    for (SkinBitmap* b : {&m_hBackground[m], &m_hBackgroundExpanded[m], &m_hStatusBarBitmap[m]})
      if (b->handle) w32::DeleteObject(b->handle);
  for (SkinBitmap* b : {&m_hOnlineUserIcon, &m_hAlarmIcon})
    if (b->handle) w32::DeleteObject(b->handle);
}

w32::BOOL CVelmoranDlg::Create(CWnd* parent) {
  if (!CDialog::Create(IDD_VELMORAN_DIALOG, parent)) return w32::FALSE;
  ShowWindow(w32::SW_SHOW);
  return w32::TRUE;
}

void CVelmoranDlg::DetachFromState() {
  if (g_lpApp && g_lpApp->p_MainDialog == this) {
    g_lpApp->p_MainDialog = nullptr;
    g_lpApp->h_MainDialogHandle = 0;
  }
}

void CVelmoranDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

w32::BOOL CVelmoranDlg::OnChildNotify(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                                      w32::LRESULT* result) {
  return CDialog::OnChildNotify(message, wParam, lParam, result);
}

// Neither Escape nor Enter ends the window.
void CVelmoranDlg::OnCancel() {}
void CVelmoranDlg::OnOK() {}

std::vector<std::pair<w32::UINT, w32::WPARAM>> CVelmoranDlg::ReceivedMessages() {
  std::lock_guard<std::mutex> guard(m_MessageLock);
  return m_Received;
}

w32::LRESULT CVelmoranDlg::WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) {
  if (message >= kWindowMessageUserBase && message < kWindowMessageUserBase + 0x100) {
    std::lock_guard<std::mutex> guard(m_MessageLock);
    m_Received.emplace_back(message, wParam);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CVelmoranDlg::ReadDeviceInformation(const char* reply) {
  CAppState* app = g_lpApp;
  CControlDevice& units = app->C_ControlD;
  long number = 0;
  // 6. Life time and the units the device reports.
  if (ReplyNumber(reply, "LIFETIME", &number)) app->dw_LifeTime = static_cast<w32::LONG>(number);
  if (ReplyNumber(reply, "LINKDEVICE", &number)) {
    units.AddDevice(0, 0, static_cast<BYTE>(number), UNIT_KIND_DVR);
  } else if (ReplyNumber(reply, "MASTERNUM", &number)) {
    const int count = static_cast<BYTE>(number);
    const char* cursor = reply;
    BYTE id = 0, type = 0;
    for (int i = 0; i < count; ++i) {
      if (ReplyNumber(cursor, "MID", &number, &cursor)) id = static_cast<BYTE>(number);
      if (ReplyNumber(cursor, "MTYPE", &number, &cursor)) {
        type = static_cast<BYTE>(number);
        if (IsModel626MFamily() && type == 1) type = 11;
      }
      units.AddDevice(2400, id, type, UNIT_KIND_DVR);
    }
  }
  // 7. Several camera channels.
  if (ReplyNumber(reply, "MULTICH", &number)) app->b_MultiChannel = static_cast<BYTE>(number);
  // 8. R.E.T.R.: the device itself becomes the only unit so far.
  long retr = 0;
  const bool hasRetr = ReplyNumber(reply, "RETR", &retr);
  const bool gated = IsModel626MFamily() && FirmwareAtLeast("1035");
  if (hasRetr && (!gated || HasCapability(1))) {
    units.Reset();
    const CString& product = app->str_ProductID;
    if (product == "626M") units.AddDevice(0, 0, 19, UNIT_KIND_DVR);
    if (product == "618M") units.AddDevice(0, 0, 22, UNIT_KIND_DVR);
    if (product == "614M") units.AddDevice(0, 0, 23, UNIT_KIND_DVR);
    m_bRetrValue = static_cast<BYTE>(retr);
  }
  // 9. Standard, level and versions.
  if (ReplyNumber(reply, "VIDEOMODE", &number)) app->b_VideoMode = static_cast<BYTE>(number);
  if (ReplyNumber(reply, "USERLEVEL", &number)) app->w_UserLevel = static_cast<w32::WORD>(number);
  ReplyText(reply, "Boot-Version", &app->str_BootVersion);
  ReplyText(reply, "2041-Version", &app->str_2041Version);
  ReplyText(reply, "FPGA-Version", &app->str_FPGAVersion);
  // 10. Slaves: recorder units behind a multi-channel device, else external.
  if (ReplyNumber(reply, "SLAVENUM", &number)) {
    const int count = static_cast<BYTE>(number);
    const char* cursor = reply;
    BYTE id = 0, type = 0;
    for (int i = 0; i < count; ++i) {
      if (ReplyNumber(cursor, "SID", &number, &cursor)) id = static_cast<BYTE>(number);
      if (ReplyNumber(cursor, "STYPE", &number, &cursor))
        type = number == 1 ? 11 : static_cast<BYTE>(number);
      if (ReplyNumber(cursor, "SPROTOCOL", &number, &cursor) && type == 11 && number == 1)
        type = 18;
      units.AddDevice(2400, id, type, app->b_MultiChannel ? UNIT_KIND_DVR : UNIT_KIND_EXTERNAL);
    }
  }
}

void CVelmoranDlg::PatchConfigBlocks() {
  CAppState* app = g_lpApp;
  SysCfgBlockSet& blocks = app->SysCfgBlocks;
  // 12. The device's name.
  if (IsModel626MFamily() || IsModel652M()) {
    if (GetSysCfg(SYSCFG_SYSTEM, blocks.SYSTEM, sizeof(blocks.SYSTEM))) {
      char name[17] = {};
      std::memcpy(name, blocks.SYSTEM + 20, 16);
      app->str_DeviceName = name;
    }
  }
  // 13. The 652M's alarm duration defaults to 12 when the device holds none.
  if (IsModel652M() && FirmwareAtLeast("1010")) {
    if (GetSysCfg(SYSCFG_ALARM, blocks.ALARM, sizeof(blocks.ALARM)) && blocks.ALARM[9] == 0) {
      blocks.ALARM[9] = 12;
      SetSysCfg(SYSCFG_ALARM, blocks.ALARM, sizeof(blocks.ALARM), 0);
    }
  }
}

w32::BOOL CVelmoranDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CAppState* app = g_lpApp;
  // 1. Worker threads post to and draw into this window.
  app->h_MainDialogHandle = m_hWnd;
  app->p_MainDialog = this;
  InstallRecorderHooks();

  // 2. The stored channel within the model's range.
  BYTE& channel = app->C_SettingINI.m_bSelectedChannel;
  const CString product = app->str_ProductID;
  if ((product == "626M" && channel > 16) || (product == "618M" && channel > 8) ||
      (product == "614M" && channel > 4))
    channel = 0;
  if (product == "652M" && (channel == 0 || channel > 2)) channel = 1;
  if (IsModel351HFamily() || IsModel830T()) channel = 2;

  // 3. Capabilities of newer 626M-family firmware.
  if (IsModel626MFamily() && FirmwareAtLeast("1035")) {
    BYTE* inf = app->SysCfgBlocks.INF;
    if (GetSysCfg(SYSCFG_INF, inf, sizeof(app->SysCfgBlocks.INF)))
      app->dw_CapabilityBits =
          DWORD(inf[20]) | DWORD(inf[21]) << 8 | DWORD(inf[22]) << 16 | DWORD(inf[23]) << 24;
  }

  // 4-5. The device information.
  CCgiRequest request(CGI_GET_DEVICE_INFO);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddIntParam("RES", app->C_SettingINI.m_nImageResolution);
  request.AddIntParam("QUA", app->C_SettingINI.m_nAlarmTriggerQuality);
  request.AddIntParam("CH", channel);
  const bool newHeader = (IsModel626MFamily() && FirmwareAtLeast("1046")) ||
                         (IsModel652M() && FirmwareAtLeast("1006")) || IsModel830T();
  if (newHeader) request.AddIntParam("NEWHR", 1);
  app->f_NewFrameHeader = newHeader ? 1 : 0;
  char reply[kReplySize + 1] = {};
  w32::LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_DEVICE_INFO, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        kReplySize, &length, 15, 15) ||
      reply[0] == 0) {
    ShowStartFailure();
    return w32::FALSE;
  }

  // 6-10. Life time, units, standard, level, versions, slaves.
  ReadDeviceInformation(reply);

  // 11. Only the supported families get a window.
  if (!IsModel626MFamily() && !IsModel652M() && !IsModel351HFamily() && !IsModel830T()) {
    ShowStartFailure();
    return w32::FALSE;
  }

  // 12-13. Device name and the 652M's alarm block.
  PatchConfigBlocks();

  // 14. The current unit.
  CControlDevice& units = app->C_ControlD;
  if (IsModel626MFamily() && app->b_MultiChannel)
    units.MakeCurrent(UNIT_KIND_DVR, channel);
  else if (IsModel626MFamily() || IsModel351HFamily())
    units.MakeCurrent(UNIT_KIND_DVR, 0);
  else if (IsModel830T() && channel == 2)
    units.MakeCurrent(UNIT_KIND_DVR, 0);
  else if (IsModel652M())
    units.MakeCurrent(UNIT_KIND_DVR, channel == 1 ? 0 : 1);

  // 15. Buttons that the family's firmware does not serve.
  ModelButtonBlock* table = ModelButtonTable();
  if (IsModel626MFamily() && !FirmwareAtLeast("1078"))
    for (int type : {14, 19, 20, 21, 22, 23}) table[type].entries[25].flags = 0;
  if (IsModel626MFamily() && app->b_MultiChannel)
    for (int type : {11, 17, 18, 25}) table[type].entries[60].flags = 0;

  // 16. The user level's row; a top-level account has the model name
  // field of the INF block rewritten without what follows "ZMX-410".
  app->b_UserLevelRow = static_cast<BYTE>(UserLevelRowOf(app->w_UserLevel));
  if (app->w_UserLevel == 30) {
    BYTE* inf = app->SysCfgBlocks.INF;
    if (GetSysCfg(SYSCFG_INF, inf, sizeof(app->SysCfgBlocks.INF)) &&
        std::memcmp(inf + 24, "ZMX-410", 7) == 0) {
      std::memset(inf + 24, 0, 8);
      std::memcpy(inf + 24, "ZMX-410", 7);
      SetSysCfg(SYSCFG_INF, inf, sizeof(app->SysCfgBlocks.INF), 0);
    }
  }

  // 17. The layout row by resolution and standard.
  app->b_VideoStandard = app->b_VideoMode;
  app->C_DisplayLayoutMode.ApplyResolutionSetting();

  // 18. Work area, place and shape.
  w32::SystemParametersInfo(w32::SPI_GETWORKAREA, 0, &m_rcWorkArea, 0);
  const auto& R = Row().w;
  MoveWindow(R[0], R[1], R[2] - R[0], R[3] - R[1]);
  SetWindowRgn(w32::CreateRoundRectRgn(R[0], R[1], R[2] - R[0], R[3] - R[1], 20, 20), w32::TRUE);

  // 19-20. Skin, icon and caption.
  LoadBackgroundBitmaps();
  SetIcon(m_hIcon, w32::TRUE);
  SetIcon(m_hIcon, w32::FALSE);
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    SetWindowText(CString("Tolvane : ") + app->C_SettingINI.m_strServerName);
  }

  // 21. Tooltips.
  m_pToolTip = new CToolTipCtrl;
  if (!m_pToolTip->Create(this, w32::TTS_ALWAYSTIP)) {
    delete m_pToolTip;
    m_pToolTip = nullptr;
    ShowStartFailure();
    return w32::FALSE;
  }
  m_pToolTip->AddTool(this, CString("Tolvane : ") + app->str_AppVersion);

  // 22-23. Channel bar and title buttons.
  app->C_ChannelBar.CreateButtons();
  CreateTitleButtons();

  // 24. The model buttons, hidden until the panel shows them.
  // A type the table does not know gets the empty block of type 0.
  const int type = units.GetCurrentType();
  const ModelButtonBlock& block = table[type < kDeviceTypeCount ? type : 0];
  const int mode = LayoutModeOf(app->w_LayoutIndex);
  const int rectMode = mode < 4 ? mode : (mode == 4 ? 1 : 3);
  for (int n = 0; n < kModelButtonCount; ++n) {
    const ModelButtonEntry& e = block.entries[n];
    m_ModelButtons[n].Create(
        "", w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW,
        CRect(e.rect[rectMode]), this, e.id);
    char first[50], second[50];
    if (e.flags & (kMbTipFirstHalf | kMbTipSecondHalf)) {
      LoadToggleCaptions(e.id, first, second);
      m_pToolTip->AddTool(&m_ModelButtons[n], (e.flags & kMbTipFirstHalf) ? first : second);
    } else {
      m_pToolTip->AddTool(&m_ModelButtons[n], e.tooltip);
    }
    m_ModelButtons[n].ShowWindow(w32::SW_HIDE);
  }

  // 25. Power.
  m_PowerButton.Create(
      "", w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW,
      CRect(R[22] - R[20], R[23], R[22], R[23] + R[21]), this, IDC_POWER);
  m_pToolTip->AddTool(&m_PowerButton, "Power");

  // 26. Function buttons and the frame timer.
  app->C_FunctionButtonGroup.CreateButtons(static_cast<const char*>(app->str_ProductID));
  app->C_FrameTimer.Start(app->str_ProductID);

  // 27. Panel buttons.
  const w32::DWORD style =
      w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW;
  m_PanelExpandButton.Create("", style, CRect(R[24], R[25], R[24] + R[26], R[25] + R[27]), this,
                             IDC_PANEL_EXPAND);
  m_PanelCollapseButton.Create("", style, CRect(R[28], R[29], R[28] + R[30], R[29] + R[31]), this,
                               IDC_PANEL_COLLAPSE);

  // 28. Skins.
  LoadButtonSkins(app->w_LayoutIndex, 1);
  m_PowerButton.ShowWindow(w32::SW_HIDE);

  // 29. The R.E.T.R. state of a ZMX-series recorder.
  if (units.HasZmxSeriesDvr()) units.SetRetrState(m_bRetrValue);

  // 30. Panel buttons by the type's panel.
  const bool noPanel = block.tail.typeFlags & 0x2;
  m_PanelCollapseButton.ShowWindow(noPanel ? w32::SW_SHOW : w32::SW_HIDE);
  m_PanelExpandButton.ShowWindow(noPanel ? w32::SW_HIDE : w32::SW_SHOW);

  // 31. Tooltips on; the full-screen drawing buffer.
  m_pToolTip->Activate(w32::TRUE);
  if (!app->p_DisplayBuffer) {
    const int w = m_rcWorkArea.right - m_rcWorkArea.left;
    const int h = m_rcWorkArea.bottom - m_rcWorkArea.top;
    app->p_DisplayBuffer = new BYTE[std::size_t(DibRowBytes24(w)) * h]();
  }

  // 32. The panel buttons by the user level.
  const UserLevelRow& level = UserLevelTable[app->b_UserLevelRow & 3];
  for (w32::UINT i = kUlPanelExpand; i < level.idCount; ++i) {
    CWnd* control = GetDlgItem(static_cast<int>(level.ids[i]));
    if (!control) continue;
    control->EnableWindow(level.enable[i] ? w32::TRUE : w32::FALSE);
    if (!level.enable[i]) control->ShowWindow(w32::SW_HIDE);
  }

  // 33-34.
  UpdateControlButtons();
  ApplyLayout();
  if (CVtxButton* b = GroupButton(IDC_RESOLUTION))
    b->SetImageIndex(app->C_SettingINI.m_nImageResolution);
  if (CVtxButton* b = GroupButton(IDC_IMAGE_QUALITY))
    b->SetImageIndex(app->C_SettingINI.m_nAlarmTriggerQuality);

  // 35.
  SetStatusText("Start to get image!!");
  UpdateData(w32::FALSE);

  // 36.
  if (IsModel351HFamily())
    if (CWnd* b = GetDlgItem(IDC_SLOW_FORWARD)) UpdateTooltip(b, "slow play");

  // 37. The sensor toolbar of the single-camera unit.
  if (IsModel830T()) CreateSensorToolBar();

  // 38. The live picture and the life time run from here.
  m_bStarted = 1;
  SetTimer(kRateTimerId, 1000, nullptr);
  if (app->h_StartToGetJpegImageEvent) w32::SetEvent(app->h_StartToGetJpegImageEvent);
  if (app->h_StartConnectionTimerEvent) w32::SetEvent(app->h_StartConnectionTimerEvent);
  return w32::TRUE;
}

void CVelmoranDlg::ShowStartFailure() {
  // A start that stopped early still gives the operator a window of the
  // layout row with a working close button, says why, and then closes.
  const auto& R = Row().w;
  MoveWindow(R[0], R[1], R[2] - R[0], R[3] - R[1]);
  SetWindowRgn(w32::CreateRoundRectRgn(R[0], R[1], R[2] - R[0], R[3] - R[1], 20, 20), w32::TRUE);
  LoadBackgroundBitmaps();
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    SetWindowText(CString("Tolvane : ") + g_lpApp->C_SettingINI.m_strServerName);
  }
  if (!m_TitleButtons[0].m_hWnd) CreateTitleButtons();
  LoadTitleSkins();
  PostMessage(WM_STARTFAILED);
}

w32::LRESULT CVelmoranDlg::OnStartFailed(w32::WPARAM, w32::LPARAM) {
  MessageBox(kStartFailedText);
  // Nothing can follow a start without the device's information: once the
  // operator has read why, the window closes in order and the program ends.
  DestroyWindow();
  return 0;
}

void CVelmoranDlg::CreateTitleButtons() {
  const auto& R = Row().w;
  for (int i = 0; i < 3; ++i) {
    const int x = R[32] + i * (R[34] + R[36]);
    m_TitleButtons[i].Create(
        "", w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW,
        CRect(x, R[33], x + R[34], R[33] + R[35]), this, IDC_TITLE_MINIMIZE + i);
    if (m_pToolTip) m_pToolTip->AddTool(&m_TitleButtons[i], IDC_TITLE_MINIMIZE + i);
  }
}

void CVelmoranDlg::LoadTitleSkins() {
  static const char* const kTitle[3][2] = {
      {"BMP\\Title_Bar_Hide.bmp", "BMP\\Title_Bar_Hide_a.bmp"},
      {"BMP\\Title_Bar_Fullscreen.bmp", "BMP\\Title_Bar_Fullscreen_a.bmp"},
      {"BMP\\Title_Bar_Close.bmp", "BMP\\Title_Bar_Close_a.bmp"}};
  for (int i = 0; i < 3; ++i)
    if (!m_TitleButtons[i].m_wImageCount && !m_TitleButtons[i].m_hFlatBitmap)
      m_TitleButtons[i].LoadButtonBitmap(kTitle[i][0], kTitle[i][1], kTitle[i][1], VTX_HOVER);
}

CVtxButton* CVelmoranDlg::GroupButton(int id) {
  for (CVtxButton& b : m_GroupButtons)
    if (b.m_hWnd && b.GetDlgCtrlID() == id) return &b;
  return nullptr;
}

void CVelmoranDlg::UpdateTooltip(CWnd* button, const char* text) {
  if (m_pToolTip && button) m_pToolTip->UpdateTipText(text, button);
}
