#include "liveview/channel_bar.h"

#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/main_window_tables.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace {
constexpr w32::UINT kSendCommandTimeout = 4064;  // "Send command timeout"
std::mutex g_threadLock;  // guards the start and the stop of the request thread

constexpr const char* kChannelPaths[17][4] = {
#define NVR_CH(n)                                                               \
  {                                                                             \
    "BMP\\Channel_" n "_Enable.bmp", "BMP\\Channel_" n "_Enable_over.bmp",      \
        "BMP\\Channel_" n "_Disable.bmp", "BMP\\Channel_" n "_Disable_over.bmp" \
  }
    NVR_CH("dvr"), NVR_CH("1"),  NVR_CH("2"),  NVR_CH("3"),  NVR_CH("4"),  NVR_CH("5"),
    NVR_CH("6"),   NVR_CH("7"),  NVR_CH("8"),  NVR_CH("9"),  NVR_CH("10"), NVR_CH("11"),
    NVR_CH("12"),  NVR_CH("13"), NVR_CH("14"), NVR_CH("15"), NVR_CH("16")
#undef NVR_CH
};

ChannelButtonSkin ChannelRow(int n) {
  const auto& p = kChannelPaths[n];
  return ChannelButtonSkin{static_cast<w32::WORD>(n == 0 ? 40 : 35),
                           28,
                           1,
                           static_cast<w32::DWORD>(8410 + n),
                           {p[0], p[1], p[2], p[3]},
                           2,
                           static_cast<w32::WORD>(8410 + n),
                           static_cast<w32::DWORD>(n),
                           0};
}

ChannelButtonSkin ArrowRow(bool right, int ordinal) {
  const char* normal = right ? "BMP\\Channel_Right.bmp" : "BMP\\Channel_Left.bmp";
  const char* down = right ? "BMP\\Channel_Right_Down.bmp" : "BMP\\Channel_Left_Down.bmp";
  const w32::WORD id = right ? 8428 : 8427;
  return ChannelButtonSkin{9,
                           16,
                           right ? 4u : 2u,
                           id,
                           {normal, normal, down, normal},
                           2,
                           id,
                           static_cast<w32::DWORD>(ordinal),
                           0};
}

template <int N>
struct BarRows {
  ChannelButtonSkin rows[N + 3];
  BarRows() {
    for (int n = 0; n <= N; ++n) rows[n] = ChannelRow(n);
    rows[N + 1] = ArrowRow(false, N + 1);
    rows[N + 2] = ArrowRow(true, N + 2);
  }
};

CVelmoranDlg* Window() { return g_lpApp ? g_lpApp->p_MainDialog : nullptr; }

}  // namespace

const ChannelBarModel& ChannelBarOf626M() {
  static const BarRows<16> rows;
  static const ChannelBarModel model{rows.rows, 19, 21, 160, 340};
  return model;
}
const ChannelBarModel& ChannelBarOf618M() {
  static const BarRows<8> rows;
  static const ChannelBarModel model{rows.rows, 11, 21, 160, 350};
  return model;
}
const ChannelBarModel& ChannelBarOf614M() {
  static const BarRows<4> rows;
  static const ChannelBarModel model{rows.rows, 7, 1, 200, 350};
  return model;
}

const ChannelBarRectSkin ChannelBarRectSkinTable[3] = {
    {},
    {{{20, 32, 55, 60}, {20, 32, 55, 60}, {20, 32, 55, 60}, {20, 32, 55, 60}},
     0,
     8411,
     {kChannelPaths[1][0], kChannelPaths[1][1], kChannelPaths[1][2], kChannelPaths[1][3],
      kChannelPaths[1][0], kChannelPaths[1][1], kChannelPaths[1][2], kChannelPaths[1][3],
      kChannelPaths[1][0], kChannelPaths[1][1], kChannelPaths[1][2], kChannelPaths[1][3],
      kChannelPaths[1][0], kChannelPaths[1][1], kChannelPaths[1][2], kChannelPaths[1][3]},
     2,
     8411,
     1,
     0},
    {{{55, 32, 90, 60}, {55, 32, 90, 60}, {55, 32, 90, 60}, {55, 32, 90, 60}},
     0,
     8412,
     {kChannelPaths[2][0], kChannelPaths[2][1], kChannelPaths[2][2], kChannelPaths[2][3],
      kChannelPaths[2][0], kChannelPaths[2][1], kChannelPaths[2][2], kChannelPaths[2][3],
      kChannelPaths[2][0], kChannelPaths[2][1], kChannelPaths[2][2], kChannelPaths[2][3],
      kChannelPaths[2][0], kChannelPaths[2][1], kChannelPaths[2][2], kChannelPaths[2][3]},
     2,
     8412,
     2,
     0},
};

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
  CVelmoranDlg* window = Window();
  const w32::DWORD style =
      w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_BITMAP | w32::BS_OWNERDRAW;
  if (IsModel626MFamily() && IsMultiChannel()) {
    m_bEnabled = 1;
    const ChannelBarModel& model = app->str_ProductID == "626M"   ? ChannelBarOf626M()
                                   : app->str_ProductID == "618M" ? ChannelBarOf618M()
                                                                  : ChannelBarOf614M();
    m_pSkin = model.rows;
    m_bCount = static_cast<w32::BYTE>(model.count);
    m_wOriginX = static_cast<w32::WORD>(model.originX);
    m_wLimitNarrow = static_cast<w32::WORD>(model.limitNarrow);
    m_wLimitWide = static_cast<w32::WORD>(model.limitWide);
    if (selected > GetChannelCount()) selected = 0;
    for (int i = 0; window && i < m_bCount; ++i) {
      const ChannelButtonSkin& row = m_pSkin[i];
      CVtxButton& b = window->m_ChannelButtons[i];
      b.Create("", style, CRect(m_wOriginX, 32, m_wOriginX + row.width, 32 + row.height), window,
               row.secondId);
      if (window->m_pToolTip) window->m_pToolTip->AddTool(&b, row.id);
      const VtxImagePair pairs[2] = {{row.bitmaps[0], row.bitmaps[1]},
                                     {row.bitmaps[2], row.bitmaps[3]}};
      b.LoadButtonBitmap(2, pairs, VTX_PAIR_SET);
      b.SetImageIndex(i == selected ? 0 : 1);
    }
    m_bCurrentChannel = m_bFirstShown = selected;
    LayoutButtons();
  } else if (IsModel652M()) {
    m_bEnabled = 1;
    m_bCount = 2;
    if (selected == 0 || selected > 2) selected = 1;
    const int mode = LayoutModeOf(app->w_LayoutIndex) & 3;
    for (int j = 0; window && j < 2; ++j) {
      const ChannelBarRectSkin& row = ChannelBarRectSkinTable[j + 1];
      CVtxButton& b = window->m_ChannelButtons[j];
      b.Create("", style, CRect(row.rect[mode]), window, row.id);
      if (window->m_pToolTip) window->m_pToolTip->AddTool(&b, row.tooltip);
      const VtxImagePair pairs[2] = {{row.bitmaps[0], row.bitmaps[1]},
                                     {row.bitmaps[2], row.bitmaps[3]}};
      b.LoadButtonBitmap(2, pairs, VTX_PAIR_SET);
      b.SetImageIndex(j + 1 == selected ? 0 : 1);
    }
  } else if (IsModel626MFamily() || IsModel830T()) {
    m_bEnabled = 0;
    m_bCount = 0;
    return 1;
  } else {
    return 1;
  }
  m_bCurrentChannel = selected;
  m_dwAsked = 0;
  m_dwFailed = 0;
  m_fFailureBoxOpen = false;
  return 1;
}

w32::BYTE CChannelBar::GetPageStart(w32::BYTE first) {
  if (!g_lpApp) return 0;
  const w32::BYTE mode = g_lpApp->C_DisplayLayoutMode.GetMode();
  const bool narrow = mode == 1 || mode == 3;
  const CString& id = g_lpApp->str_ProductID;
  if (id == "626M") return narrow ? first & ~3 : (first > 8 ? 9 : 0);
  if (id == "618M") return narrow ? first & ~3 : 0;
  return 0;
}

w32::BYTE CChannelBar::GetPageSize() {
  if (!g_lpApp) return 0;
  const w32::BYTE mode = g_lpApp->C_DisplayLayoutMode.GetMode();
  const bool narrow = mode == 1 || mode == 3;
  const CString& id = g_lpApp->str_ProductID;
  if (id == "626M") return narrow ? 4 : 9;
  if (id == "618M" || id == "614M") return narrow ? 4 : 0;
  return 0;
}

int CChannelBar::LayoutButtons() {
  CVelmoranDlg* window = Window();
  if (!window || !m_pSkin || !g_lpApp) return 1;
  int x = m_wOriginX;
  const w32::BYTE mode = g_lpApp->C_DisplayLayoutMode.GetMode();
  const int limit = (mode == 1 || mode == 3) ? m_wLimitNarrow : m_wLimitWide;
  const int s = GetPageStart(m_bFirstShown);
  int k = s;
  for (int j = 0; j < m_bCount && j < 19; ++j) {
    const ChannelButtonSkin& row = m_pSkin[j];
    CVtxButton& b = window->m_ChannelButtons[j];
    if (!b.m_hWnd) continue;
    if (row.role == 1) {
      if (j >= s && x < limit) {
        b.MoveWindow(x, 32, row.width, row.height);
        b.ShowWindow(w32::SW_SHOW);
        x += row.width;
        ++k;
      } else {
        b.ShowWindow(w32::SW_HIDE);
      }
    } else if (row.role == 2) {
      if (s > 0) {
        b.MoveWindow(m_wOriginX - 12, 37, row.width, row.height);
        b.ShowWindow(w32::SW_SHOW);
      } else {
        b.ShowWindow(w32::SW_HIDE);
      }
    } else if (row.role == 4) {
      if (k < m_bCount && m_pSkin[k].role == 1) {
        b.MoveWindow(x + 3, 37, row.width, row.height);
        b.ShowWindow(w32::SW_SHOW);
      } else {
        b.ShowWindow(w32::SW_HIDE);
      }
    }
  }
  return 1;
}

int CChannelBar::ShowPreviousPage() {
  const int s = GetPageStart(m_bFirstShown), p = GetPageSize();
  if (p > 0 && s >= p) {
    m_bFirstShown = static_cast<w32::BYTE>(s - p);
    LayoutButtons();
  }
  return 1;
}

int CChannelBar::ShowNextPage() {
  const int s = GetPageStart(m_bFirstShown), p = GetPageSize();
  if (p > 0 && GetChannelCount() >= s + p) {
    m_bFirstShown = static_cast<w32::BYTE>(s + p);
    LayoutButtons();
  }
  return 1;
}

int CChannelBar::ShowButtons(int hide) {
  CVelmoranDlg* window = Window();
  if (!m_bEnabled || !window) return 1;
  if (hide) {
    for (int i = 0; i < m_bCount && i < 19; ++i)
      if (window->m_ChannelButtons[i].m_hWnd) window->m_ChannelButtons[i].ShowWindow(w32::SW_HIDE);
  } else if (IsModel626MFamily() && IsMultiChannel()) {
    LayoutButtons();
  } else {
    for (int i = 0; i < m_bCount && i < 19; ++i)
      if (window->m_ChannelButtons[i].m_hWnd) window->m_ChannelButtons[i].ShowWindow(w32::SW_SHOW);
  }
  return 1;
}

int CChannelBar::SelectChannel(w32::BYTE c) { return Request(c, false); }

int CChannelBar::SelectChannelOnAlarm(w32::BYTE c) { return Request(c, true); }

int CChannelBar::Request(w32::BYTE c, bool fromAlarm) {
  if (!((IsModel626MFamily() && IsMultiChannel()) || IsModel652M())) return 1;
  if (!m_bEnabled || c == m_bCurrentChannel || c > 31) return 1;
  const w32::DWORD bit = 1u << c;
  const bool asked = (m_dwAsked.fetch_or(bit) & bit) != 0;
  if (fromAlarm && asked) {
    // One request per switch: a channel already asked for waits for the
    // stream to report a change; a failed one for the back-off.
    if (!(m_dwFailed.load() & bit) ||
        w32::GetTickCount() - m_dwFailedTick.load() < kRetryAfterFailureMs)
      return 1;
  }
  m_dwFailed.fetch_and(~bit);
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
  m_dwFailed = 0;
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
  m_dwFailed = 0;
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
      CCgiRequest request(CGI_SET_CHANNEL);
      const CString cookie = GetSessionCookie();
      if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
      request.AddIntParam("CH", c);
      ++m_dwRequestsSent;
      if (!IxtalSendCommand(CGI_SET_CHANNEL, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0,
                            nullptr, 15, 15)) {
        // An alarm asks again after the back-off, a click at once; the box
        // shows once until the operator closes it.
        m_dwFailedTick = w32::GetTickCount();
        m_dwFailed.fetch_or(bit);
        ++m_dwRequestsFailed;
        if (g_lpApp && !m_fFailureBoxOpen.exchange(true) &&
            !PostWindowMessage(g_lpApp->h_MainDialogHandle, WM_CHANNELREQUESTFAILED,
                               kSendCommandTimeout, 0))
          m_fFailureBoxOpen = false;
      }
    }
  }
}
