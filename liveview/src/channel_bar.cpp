#include "liveview/channel_bar.h"

#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"

namespace {
constexpr w32::UINT kSendCommandTimeout = 4064;  // "Send command timeout"
constexpr w32::BYTE kSetChannelCommand = 2;
std::mutex g_threadLock;  // guards the start and the stop of the request thread
}  // namespace

CChannelBar::~CChannelBar() { StopRequests(); }

w32::BYTE CChannelBar::GetChannelCount() {
  if (!g_lpApp) return 0;
  const CString& id = g_lpApp->str_ProductID;
  if (id == "626M") return 16;
  if (id == "618M") return 8;
  if (id == "614M") return 4;
  return 0;
}

int CChannelBar::CreateButtons() {
  CAppState* app = g_lpApp;
  if (!app) return 1;
  w32::BYTE& selected = app->C_SettingINI.m_bSelectedChannel;
  if (IsModel626MFamily() && IsMultiChannel()) {
    m_bEnabled = 1;
    if (selected > GetChannelCount()) selected = 0;
    m_bCount = static_cast<w32::BYTE>(GetChannelCount() + 3);
  } else if (IsModel652M()) {
    m_bEnabled = 1;
    m_bCount = 2;
    if (selected == 0 || selected > 2) selected = 1;
  } else if (IsModel626MFamily() || IsModel830T()) {
    m_bEnabled = 0;
    m_bCount = 0;
    return 1;
  } else {
    return 1;
  }
  m_bCurrentChannel = selected;
  m_dwAsked = 0;
  return 1;
}

int CChannelBar::SelectChannel(w32::BYTE c) {
  if (!((IsModel626MFamily() && IsMultiChannel()) || IsModel652M())) return 1;
  if (!m_bEnabled || c == m_bCurrentChannel || c > 31) return 1;
  const w32::DWORD bit = 1u << c;
  // One request per switch: a channel already asked for waits for the
  // stream to report a change.
  if (m_dwAsked.fetch_or(bit) & bit) return 1;
  m_dwPending.fetch_or(bit);
  if (!EnsureThread()) {
    m_dwPending.fetch_and(~bit);
    m_dwAsked.fetch_and(~bit);
    return 1;
  }
  w32::SetEvent(m_hWake);
  return 1;
}

int CChannelBar::SetCurrentChannel(w32::BYTE c) {
  CAppState* app = g_lpApp;
  if (!app || !m_bEnabled || c == m_bCurrentChannel) return 1;
  app->C_SettingINI.m_bSelectedChannel = c;
  m_bCurrentChannel = c;
  m_dwAsked = 0;  // a new switch may ask again
  if (IsModel652M()) {
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, c == 1 ? 0 : 1);
  } else if (IsModel626MFamily() && IsMultiChannel()) {
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, c);
  } else {
    return 1;
  }
  // Button images and control buttons belong to the window's thread.
  PostWindowMessage(app->h_MainDialogHandle, WM_CHANNELCHANGED, c, 0);
  return 1;
}

bool CChannelBar::EnsureThread() {
  std::lock_guard<std::mutex> guard(g_threadLock);
  if (m_hThread) return true;
  m_fStop = false;
  m_hWake = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  w32::DWORD id = 0;
  if (m_hWake) m_hThread = w32::CreateThread(nullptr, 0, RequestThread, this, 0, &id);
  if (!m_hThread && m_hWake) {
    w32::CloseHandle(m_hWake);
    m_hWake = 0;
  }
  return m_hThread != 0;
}

void CChannelBar::StopRequests() {
  std::lock_guard<std::mutex> guard(g_threadLock);
  if (!m_hThread) return;
  m_fStop = true;
  w32::SetEvent(m_hWake);
  if (w32::WaitForSingleObject(m_hThread, 2000) != w32::WAIT_OBJECT_0)
    w32::TerminateThread(m_hThread, 31);
  w32::CloseHandle(m_hThread);
  w32::CloseHandle(m_hWake);
  m_hThread = m_hWake = 0;
  m_dwPending = 0;
  m_dwAsked = 0;
}

w32::DWORD CChannelBar::RequestThread(w32::LPVOID self) {
  static_cast<CChannelBar*>(self)->RunRequests();
  return 0;
}

void CChannelBar::RunRequests() {
  for (;;) {
    w32::WaitForSingleObject(m_hWake, w32::INFINITE);
    if (m_fStop) return;
    w32::DWORD pending = m_dwPending.exchange(0);
    for (int c = 0; pending && c < 32; ++c) {
      const w32::DWORD bit = 1u << c;
      if (!(pending & bit)) continue;
      pending &= ~bit;
      if (m_fStop) return;
      CCgiRequest request(kSetChannelCommand);
      const CString cookie = GetSessionCookie();
      if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
      request.AddIntParam("CH", c);
      ++m_dwRequestsSent;
      if (!IxtalSendCommand(kSetChannelCommand, request.GetBuffer(), nullptr, 0, nullptr, nullptr,
                            0, nullptr, 15, 15)) {
        m_dwAsked.fetch_and(~bit);  // may be asked again
        if (g_lpApp)
          PostWindowMessage(g_lpApp->h_MainDialogHandle, WM_SHOWMESSAGEID, kSendCommandTimeout, 0);
      }
    }
  }
}
