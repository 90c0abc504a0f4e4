// The application object and the framework's start.

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "afx/afxwin.h"
#include "w32/cfg.h"
#include "w32/session_end.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

using namespace w32;

namespace {

CWinApp* g_app = nullptr;

bool FilterThroughWalk(MSG* msg) { return AfxPreTranslateMessage(msg) != FALSE; }

HWND MainWindowHandle() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr ? main->m_hWnd : 0;
}

// The session ended (the display went away, or a signal asked the process
// to end): the main window is closed as the window manager's close closes
// it, whatever modal loop runs over it. Its thread may be waiting for a
// device that does not answer (the window's start asks the device for its
// information and settings, each with a time-out of many seconds): its
// socket calls fail from now on, so it gets back to a message loop and takes
// the close at once. Before there is a main window (or after it went)
// nothing is open that needs finishing: the process ends.
void EndSessionThroughMainWindow(kernel::SessionEndReason, int) {
  CWnd* main = AfxGetMainWnd();
  const HWND hwnd = main != nullptr ? main->m_hWnd : 0;
  if (hwnd != 0 && PostMessage(hwnd, WM_CLOSE, 0, 0)) {
    kernel::InterruptFileWaits(GetWindowThreadProcessId(hwnd, nullptr));
    return;
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

namespace afx_detail {

// The standard prompts of the data exchange, unless the application's
// string table has its own.
void RegisterFrameworkStrings() {
  static const struct {
    UINT id;
    const char* text;
  } kStrings[] = {
      {AFX_IDP_PARSE_INT, "Please enter an integer."},
      {AFX_IDP_PARSE_REAL, "Please enter a number."},
      {AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
      {AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
      {AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
      {AFX_IDP_PARSE_RADIO_BUTTON, "Please select a button."},
      {AFX_IDP_PARSE_BYTE, "Please enter an integer between 0 and 255."},
      {AFX_IDP_PARSE_UINT, "Please enter a positive integer."},
  };
  std::string existing;
  for (const auto& s : kStrings)
    if (!FindStringResource(s.id, &existing)) RegisterString(s.id, s.text);
}

void InstallFramework() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFrameworkStrings();
  InitCommonControls();
  dialogs::UseDialogMessageBoxes();
  dialogs::SetMessageFilter(&FilterThroughWalk);
  // Boxes and dialogs without an owner of their own belong to the main window.
  dialogs::SetMainWindowSource(&MainWindowHandle);
}

}  // namespace afx_detail

CWinApp::CWinApp(LPCSTR appName) {
  g_app = this;
  m_strAppName = appName != nullptr ? appName : "";
  m_pszAppName = m_strAppName.GetString();
  m_hInstance = GetModuleHandle(nullptr);
  SetMessageBoxAppName(m_strAppName.GetString());
  afx_detail::InstallFramework();
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

BOOL CWinApp::OnIdle(long) {
  CWnd::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  return FALSE;
}

int CWinApp::Run() {
  for (;;) {
    MSG msg;
    if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) OnIdle(0);
    BOOL r = GetMessage(&msg, 0, 0, 0);
    if (r == 0) break;
    if (r == -1) continue;
    if (!PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return ExitInstance();
}

void CWinApp::SetRegistryKey(LPCSTR company) {
  ::w32::SetRegistryKey(company);
  m_strRegistryKey = company != nullptr ? company : "";
  m_pszRegistryKey = m_strRegistryKey.GetString();
}

HICON CWinApp::LoadIcon(UINT id) const { return ::w32::LoadIcon(m_hInstance, MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadStandardIcon(LPCSTR name) const { return ::w32::LoadIcon(0, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return LoadAppCursor(id); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const { return ::w32::LoadCursor(0, name); }

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app != nullptr ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandle(nullptr); }
HINSTANCE AfxGetResourceHandle() { return GetModuleHandle(nullptr); }
void AfxEnableControlContainer() {}

void AfxEndSessionThroughMainWindow() {
  kernel::SetSessionEndHandler(&EndSessionThroughMainWindow);
  kernel::EndSessionOnSignals();
}

int AfxWinMain(LPCSTR cmdLine, int cmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_lpCmdLine = cmdLine != nullptr ? cmdLine : "";
  app->m_nCmdShow = cmdShow;
  if (app->m_strAppName.IsEmpty()) {
    // An application made without a name takes its title string, else the
    // program's file name without its extension; message boxes carry it.
    std::string name;
    if (!FindStringResource(AFX_IDS_APP_TITLE, &name) || name.empty()) {
      name = program_invocation_short_name;
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot > 0) name.erase(dot);
    }
    app->m_strAppName = name.c_str();
    app->m_pszAppName = app->m_strAppName.GetString();
    SetMessageBoxAppName(name);
  }
  AfxEndSessionThroughMainWindow();
  if (!app->InitInstance()) {
    if (app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != 0)
      app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
