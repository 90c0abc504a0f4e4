// The Login worker: logs in to a device on a thread of its own for the
// connect dialog that comes before a firmware upgrade, and posts the
// outcome to its owner window as WM_CONNECTRESULT (lParam 1 or -1).
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/kernel.h"
#include "w32/messages.h"

class CWnd;

// Posted to the owner once per login: wParam 0, lParam 1 success, -1 failure.
constexpr w32::UINT WM_CONNECTRESULT = w32::WM_USER + 43;
// The owner's dot timer, stopped by the worker before it posts.
constexpr w32::UINT_PTR CONNECT_TIMER_ID = 1000;

class Login {
 public:
  Login();
  ~Login();
  Login(const Login&) = delete;
  Login& operator=(const Login&) = delete;

  // Starts LoginThread with the owner member's address as parameter; 1 when
  // the thread was made. An earlier thread of this object is left alone.
  int CreateThread();
  // Waits 10 ms for the thread, then has it terminated (exit code 31);
  // closes and clears the handle. 1.
  int StopThread();
  int Unused() { return 1; }

  // The thread: the reduced login exchange; 1 after a success, 0 after a failure.
  static w32::DWORD LoginThread(w32::LPVOID ownerMember);

  w32::HANDLE m_hThread = 0;
  w32::DWORD m_dwThreadId = 0;
  // The window that receives the result. Its handle is taken when the
  // thread starts, so a window that has gone by the time the result comes
  // only makes the post fail.
  CWnd* m_pOwner = nullptr;
  CString m_strAddress;
  CString m_strUserName;
  CString m_strPassword;
  CString m_strPort;
  w32::LPTHREAD_START_ROUTINE m_pfnStart = nullptr;
};

// The one process-wide worker; null until the first connect.
extern Login* g_pLogin;
// Makes the worker unless it exists; 1.
int CreateLoginObject();
// Destroys the worker and clears g_pLogin.
void DeleteLoginObject();
