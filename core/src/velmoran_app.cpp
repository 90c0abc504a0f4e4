#include "core/velmoran_app.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>

#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/device_search.h"
#include "core/login_dialog.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "core/trace_log.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "w32/fs.h"
#include "w32/gdi.h"
#include "w32/net.h"

CVelmoranApp::CVelmoranApp() : CWinApp(nullptr) {}

CVelmoranApp::~CVelmoranApp() = default;

int CVelmoranApp::InitLocalAddress() {
  char text[64] = {};
  CBlockingSocket::GetLocalIP(text);
  g_strLocalAddress = text;
  return 1;
}

int CVelmoranApp::InitKernelObject() { return ::InitKernelObject(); }

int CVelmoranApp::InitDisplayScale() {
  w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  g_lpApp->w_DpiX = static_cast<w32::WORD>(w32::GetDeviceCaps(ic, w32::LOGPIXELSX));
  g_lpApp->w_DpiY = static_cast<w32::WORD>(w32::GetDeviceCaps(ic, w32::LOGPIXELSY));
  g_lpApp->fl_UIScale = static_cast<float>(g_lpApp->w_DpiX) / 96.0f;
  w32::DeleteDC(ic);
  return 1;
}

int CVelmoranApp::AllocateSystemBuffer() { return ::AllocateSystemBuffer(); }
int CVelmoranApp::FreeSystemBuffer() { return ::FreeSystemBuffer(); }
int CVelmoranApp::InitialSemaphore() { return ::InitialSemaphore(); }
int CVelmoranApp::FreeSemaphore() { return ::FreeSemaphore(); }
int CVelmoranApp::InitProcessResource() { return ::InitProcessResource(); }
int CVelmoranApp::ExitProcessResource() { return ::ExitProcessResource(); }
int CVelmoranApp::InitLoginResource() { return ::InitLoginResource(); }
int CVelmoranApp::ExitLoginResource() { return ::ExitLoginResource(); }

int CVelmoranApp::LoadLanguageModule() {
  g_lpApp->w_LanguageId = 1033;
  return 1;
}

int CVelmoranApp::CommandLineLogin() {
  CAppState* app = g_lpApp;
  CSettingINI& settings = app->C_SettingINI;
  settings.m_strUsername = kDefaultLoginUser;
  settings.m_strPassword = kDefaultLoginPassword;
  settings.m_wWebPort = 80;
  // The arguments name the device. Without any, the whole command line names
  // only the program, which does not begin with a digit: the local network
  // is asked.
  CString address = m_lpCmdLine;
  address.TrimLeft();
  address.TrimRight();
  if (address.IsEmpty()) {
    SearchDeviceRecord device;
    switch (FindFirstDevice(7, &device)) {
      case 1:
        address = device.address;
        settings.m_wWebPort = static_cast<w32::WORD>(device.port);
        break;
      case -1:
        return 0;
      case -2:
        AfxMessageBox("SendBroadCast is wrong", w32::MB_OK);
        return 0;
      default:
        address = "192.168.1.10";
        break;
    }
  }
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    settings.m_strServerName = address;
  }
  char reply[2048];
  if (!SendLoginCommand(settings.m_strUsername, settings.m_strPassword, reply, sizeof(reply),
                        nullptr) ||
      reply[0] == 0)
    return 0;
  if (ReadLoginReply(reply, LoginFlavour::kReLogin) != LoginOutcome::kSuccess) return 0;
  static const char* const kRecorders[] = {"626M", "652M", "618M", "614M", "351H", "353H", "355H"};
  const std::string product(static_cast<const char*>(app->str_ProductID));
  if (std::find(std::begin(kRecorders), std::end(kRecorders), product) == std::end(kRecorders))
    return 0;
  app->w_LoginResult = LOGIN_RESULT_SUCCESS;
  return 1;
}

w32::BOOL CVelmoranApp::InitInstance() {
  // A step of the start that fails ends the program with a status that says
  // so; giving up at the login dialog is no failure.
  auto failed = [this] {
    m_fStartFailed = true;
    return w32::FALSE;
  };
  w32::WSADATA data;
  if (w32::WSAStartup(0x0101, &data) != 0) return failed();
  AfxEnableControlContainer();
  SetRegistryKey("Ostrevan");
  InitLocalAddress();
  Enable3dControls();
  // Fails, after its box, without a readable "CtrlFile.ini".
  if (!InitKernelObject()) return failed();
  CAppState* app = g_lpApp;
  app->w_LanguageId = 1033;
  app->f_MmxSupported = IsMMXSupported();
  InitDisplayScale();
  if (!AllocateSystemBuffer()) return failed();
  InitialSemaphore();
  app->C_SettingINI.LoadSetting();
  TraceLogInit(300, app->C_SettingINI.m_strProgramPath);
  app->C_DebugTrace.Open(app->C_SettingINI.m_strProgramPath);

  // The login loop: a fresh dialog with the same presets after each login
  // that failed although the dialog closed with OK.
  for (;;) {
    LoginDialog dialog;
    dialog.m_strAddress = app->C_SettingINI.m_strServerName;
    dialog.m_strUserName = app->C_SettingINI.m_strUsername;
    dialog.m_strPort.Format("%u", static_cast<unsigned>(app->C_SettingINI.m_wWebPort));
    dialog.m_strBitRate = "1200";
    if (dialog.DoModal() != 1) return w32::FALSE;
    if (app->w_LoginResult != 100) break;
  }
  if (!InitProcessResource()) return failed();
  if (!InitLoginResource()) return failed();
  const w32::WORD result = app->w_LoginResult;
  if (result == 30 || result == 20 || result == 10 || result == 0) RunMainWindow();
  return w32::FALSE;
}

void CVelmoranApp::RunMainWindow() {
  CVelmoranDlg window;
  // The framework's main window while it runs: dialogs and message boxes of
  // this thread opened without a parent take it as their owner, and the end
  // of the session (a display gone, a signal) closes it as the window
  // manager's close does.
  m_pMainWnd = &window;
  window.DoModal();
  // Its destruction has normally let go of it already; the object ends here.
  if (m_pMainWnd == &window) m_pMainWnd = nullptr;
}

int CVelmoranApp::ExitInstance() {
  if (g_lpApp) {
    if (!ExitLoginResource() || !ExitProcessResource() || !FreeSystemBuffer() || !FreeSemaphore())
      return 0;
    if (g_lpApp->h_LanguageModule) g_lpApp->h_LanguageModule = 0;
    TraceLogClose();
    DeleteKernelObject();
  }
  const int status = CWinApp::ExitInstance();
  return m_fStartFailed ? kStartFailedStatus : status;
}

int EnterProgramFolder() {
  char module[4096] = {};
  const w32::DWORD length = w32::GetModuleFileName(0, module, sizeof(module));
  if (length == 0 || length >= sizeof(module)) return 0;
  std::string folder(module, length);
  const std::size_t slash = folder.rfind('\\');
  if (slash == std::string::npos) return 0;
  folder.resize(slash + 1);
  return w32::SetCurrentDirectory(folder.c_str()) ? 1 : 0;
}

int RunVelmoranApp(const char* arguments) { return AfxWinMain(arguments); }
