#include "core/login_worker.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "afx/afxwin.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "w32/user.h"

using namespace w32;

Login* g_pLogin = nullptr;

namespace {

// What one login thread works with: the owner's window handle and copies of
// the four texts, taken on the user-interface thread before the thread
// starts. The thread owns the block, so neither the dialog going away nor
// the next connect filling the worker again touches what a running login reads.
struct LoginJob {
  HWND owner = 0;
  CString address, userName, password, port;
};

WORD PortFromText(const CString& text) {
  // Leading decimal digits; a text that does not start with one gives 0.
  unsigned long value = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<unsigned long>(text[i] - '0');
  return static_cast<WORD>(value);
}

DWORD Fail(HWND owner) {
  KillTimer(owner, CONNECT_TIMER_ID);
  PostMessage(owner, WM_CONNECTRESULT, 0, -1);
  AfxMessageBox(4040);
  return 0;
}

}  // namespace

Login::Login() = default;

Login::~Login() { StopThread(); }

int Login::CreateThread() {
  m_pfnStart = &Login::LoginThread;
  auto* job = new LoginJob;
  job->owner = m_pOwner ? m_pOwner->GetSafeHwnd() : 0;
  job->address = m_strAddress;
  job->userName = m_strUserName;
  job->password = m_strPassword;
  job->port = m_strPort;
  HANDLE h = w32::CreateThread(nullptr, 1000, m_pfnStart, job, 0, &m_dwThreadId);
  if (h == 0) {
    delete job;
    return 0;
  }
  m_hThread = h;
  return 1;
}

int Login::StopThread() {
  if (m_hThread != 0) {
    if (WaitForSingleObject(m_hThread, 10) != WAIT_OBJECT_0) TerminateThread(m_hThread, 31);
    CloseHandle(m_hThread);
    m_hThread = 0;
  }
  return 1;
}

DWORD Login::LoginThread(LPVOID param) {
  std::unique_ptr<LoginJob> job(static_cast<LoginJob*>(param));
  const HWND owner = job->owner;
  if (job->userName.IsEmpty() || job->password.IsEmpty()) {
    AfxMessageBox(4081);
    return 0;
  }
  CAppState* app = g_lpApp;
  {
    std::lock_guard<std::mutex> g(SessionTextLock());
    app->C_SettingINI.m_strServerName = job->address;
    app->C_SettingINI.m_wWebPort = PortFromText(job->port);
  }
  LoginExchangeParams params;
  params.flavour = LoginFlavour::kLoginWorker;
  params.strUserName = job->userName;
  params.strPassword = job->password;
  if (PerformLoginExchange(params) != LoginOutcome::kSuccess) return Fail(owner);
  KillTimer(owner, CONNECT_TIMER_ID);
  PostMessage(owner, WM_CONNECTRESULT, 0, 1);
  return 1;
}

int CreateLoginObject() {
  if (g_pLogin == nullptr) g_pLogin = new Login;
  return 1;
}

void DeleteLoginObject() {
  delete g_pLogin;
  g_pLogin = nullptr;
}
