#include "core/velmoran_app.h"

#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/login_dialog.h"
#include "core/process_threads.h"
#include "core/trace_log.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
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

w32::BOOL CVelmoranApp::InitInstance() {
  w32::WSADATA data;
  if (w32::WSAStartup(0x0101, &data) != 0) return w32::FALSE;
  AfxEnableControlContainer();
  SetRegistryKey("Ostrevan");
  InitLocalAddress();
  Enable3dControls();
  if (!InitKernelObject()) return w32::FALSE;
  CAppState* app = g_lpApp;
  app->w_LanguageId = 1033;
  app->f_MmxSupported = IsMMXSupported();
  InitDisplayScale();
  if (!AllocateSystemBuffer()) return w32::FALSE;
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
  if (!InitProcessResource()) return w32::FALSE;
  if (!InitLoginResource()) return w32::FALSE;
  const w32::WORD result = app->w_LoginResult;
  if (result == 30 || result == 20 || result == 10 || result == 0) RunMainWindow();
  return w32::FALSE;
}

void CVelmoranApp::RunMainWindow() {
  CVelmoranDlg window;
  // The framework's main window while it runs: dialogs and message boxes of
  // this thread opened without a parent take it as their owner.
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
  return CWinApp::ExitInstance();
}

int RunVelmoranApp() { return AfxWinMain(); }
