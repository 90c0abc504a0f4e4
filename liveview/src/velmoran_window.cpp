// The main window's own title bar, full screen, control panel and input:
// minimise, full screen and close buttons, the panel's expand and collapse
// buttons, Escape and Enter, dragging from any point, the shape kept while
// the window moves, and the click that silences the alarm sound.
#include "core/app_state.h"
#include "core/utilities.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace {

const LayoutRow& Row() {
  const int index = g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0;
  return LayoutTable[index >= 0 && index < kLayoutRowCount ? index : 0];
}

const ModelButtonBlock& CurrentBlock() {
  // A type the table does not know has no buttons, as the camera unit (type 0).
  const int type = g_lpApp ? g_lpApp->C_ControlD.GetCurrentType() : 0;
  return ModelButtonTable()[type < kDeviceTypeCount ? type : 0];
}

const UserLevelRow& Level() { return UserLevelTable[(g_lpApp ? g_lpApp->b_UserLevelRow : 2) & 3]; }

void Show(CWnd& w, bool on) {
  if (w.m_hWnd) w.ShowWindow(on ? w32::SW_SHOW : w32::SW_HIDE);
}

}  // namespace

void CVelmoranDlg::OnMinimizeButton() { ShowWindow(w32::SW_MINIMIZE); }

void CVelmoranDlg::OnFullScreenButton() {
  // The frame drawing takes the request over with the next frame.
  m_bFullScreen = 1;
  m_bFullScreenPending = 1;
}

void CVelmoranDlg::OnCloseButton() { DestroyWindow(); }

void CVelmoranDlg::OnAppInfoButton() {}

w32::LRESULT CVelmoranDlg::OnApplyFullScreen(w32::WPARAM, w32::LPARAM) {
  if (!m_bFullScreen) return 0;  // left again before this arrived
  // The window covers the work area; its region is measured from its own
  // corner, so it is the whole window.
  const w32::RECT& a = m_rcWorkArea;
  SetWindowRgn(w32::CreateRectRgn(0, 0, a.right - a.left, a.bottom - a.top), w32::TRUE);
  w32::SetWindowPos(m_hWnd, w32::HWND_TOP, a.left, a.top, a.right - a.left, a.bottom - a.top, 0);
  for (int i = 0; i < 3; ++i) Show(m_TitleButtons[i], false);
  if (g_lpApp) g_lpApp->C_ChannelBar.ShowButtons(1);
  ShowToolPanel(0);
  Show(m_PowerButton, false);
  Show(m_PanelExpandButton, false);
  Show(m_PanelCollapseButton, false);
  HideModelButtons();
  return 0;
}

void CVelmoranDlg::LeaveFullScreen(bool showChannels) {
  {
    // A full-screen frame being put on the window finishes first; the
    // frames after it are drawn into the restored window.
    std::lock_guard<std::mutex> guard(m_csFullScreen);
    m_bFullScreen = 0;
    m_bFullScreenPending = 0;
  }
  ForgetShownAreas();  // the picture covered them
  for (int i = 0; i < 3; ++i) Show(m_TitleButtons[i], true);
  if (showChannels && g_lpApp) g_lpApp->C_ChannelBar.ShowButtons(0);
  ShowToolPanel(1);
  const UserLevelRow& level = Level();
  const bool noPanel = (CurrentBlock().tail.typeFlags & 0x2) != 0;
  if (m_bPanelExpanded) {
    for (w32::UINT i = 0; i < level.idCount; ++i)
      if (CWnd* control = GetDlgItem(static_cast<int>(level.ids[i])))
        control->EnableWindow(level.enable[i] ? w32::TRUE : w32::FALSE);
    if (noPanel) {
      m_bPanelExpanded = 0;
      PlaceWindow(0, 15, true);
      Show(m_PanelCollapseButton, false);
      Show(m_PanelExpandButton, false);
    } else {
      PlaceWindow(4, 15, true);
      Show(m_PanelExpandButton, false);
      Show(m_PanelCollapseButton, level.enable[kUlPanelCollapse] != 0);
      LayoutModelButtons(false);
    }
  } else {
    PlaceWindow(0, 15, true);
    Show(m_PanelExpandButton, level.enable[kUlPanelExpand] != 0 && !noPanel);
    Show(m_PanelCollapseButton, false);
  }
  Invalidate(w32::TRUE);
}

void CVelmoranDlg::OnFitScreen() {
  if (!m_bFullScreen)
    OnFullScreenButton();
  else
    LeaveFullScreen(false);
}

void CVelmoranDlg::OnCameraToolButton() {
  m_bPanelExpanded = 1;
  PlaceWindow(4, 20, false);
  Show(m_PanelCollapseButton, true);
  Show(m_PanelExpandButton, false);
  LayoutModelButtons(false);
  if (g_lpApp && g_lpApp->b_MultiChannel)
    if (CWnd* ptz = GetDlgItem(IDC_PTZ_CONTROL)) ptz->ShowWindow(w32::SW_HIDE);
  InvalidatePanelStrip();
}

void CVelmoranDlg::OnCameraToolButtonDown() {
  m_bPanelExpanded = 0;
  PlaceWindow(0, 20, false);
  Show(m_PanelCollapseButton, false);
  Show(m_PanelExpandButton, true);
  HideModelButtons();
  InvalidatePanelStrip();
}

w32::BOOL CVelmoranDlg::PreTranslateMessage(w32::MSG* msg) {
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->RelayEvent(msg);
  CAppState* app = g_lpApp;
  if (msg->message == w32::WM_LBUTTONDOWN && app && app->f_AlarmAudioPlaying) {
    // A click anywhere silences the alarm sound.
    if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
    app->f_AlarmAudioPlaying = 0;
  }
  if (msg->message == w32::WM_KEYDOWN && msg->wParam == w32::VK_RETURN) return w32::TRUE;
  if (msg->message == w32::WM_KEYDOWN && msg->wParam == w32::VK_ESCAPE && m_bFullScreen) {
    LeaveFullScreen(true);
    return w32::TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CVelmoranDlg::OnMouseMove(w32::UINT flags, CPoint point) {
  if (CAppState* app = g_lpApp) {
    app->pt_MousePosition = point;
    if (app->b_HotPointState != 1) {
      app->w_HotPointClickX = static_cast<w32::WORD>(point.x);
      app->w_HotPointClickY = static_cast<w32::WORD>(point.y);
    }
  }
  CDialog::OnMouseMove(flags, point);
}

void CVelmoranDlg::OnLButtonDown(w32::UINT flags, CPoint point) {
  CAppState* app = g_lpApp;
  if (app) app->pt_MousePosition = point;
  // A captionless window is dragged from any point, except in full screen.
  if (!m_bFullScreen)
    PostMessage(w32::WM_NCLBUTTONDOWN, static_cast<w32::WPARAM>(w32::HTCAPTION),
                w32::MAKELPARAM(point.x, point.y));
  // The hot point takes clicks on the picture in both modes.
  if (app && app->b_HotPointState == 2 && app->f_VideoActive) PostMessage(WM_PTZHOTPOINTCLICK);
  CDialog::OnLButtonDown(flags, point);
}

void CVelmoranDlg::OnLButtonUp(w32::UINT flags, CPoint point) {
  if (g_lpApp) g_lpApp->pt_MousePosition = point;
  CDialog::OnLButtonUp(flags, point);
}

void CVelmoranDlg::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  CAppState* app = g_lpApp;
  if (!app || !IsModel830T() || !app->C_CmosToolBar.m_hWnd) return;
  // The sensor toolbar stays docked on the left.
  m_bSensorToolBarDocked = w32::TRUE;
  w32::RECT window, bar;
  GetWindowRect(&window);
  w32::GetWindowRect(app->C_CmosToolBar.m_hWnd, &bar);
  w32::SetWindowPos(app->C_CmosToolBar.m_hWnd, w32::HWND_TOP,
                    window.left - (bar.right - bar.left) + 2, window.top, 0, 0,
                    w32::SWP_NOSIZE | w32::SWP_NOACTIVATE);
}

void CVelmoranDlg::OnSize(w32::UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Another layout size: the sensor toolbar not yet docked is placed for it.
  if (type != w32::SIZE_MINIMIZED && g_lpApp && IsModel830T())
    PlaceSensorToolBar(w32::SWP_NOZORDER | w32::SWP_NOACTIVATE);
}

void CVelmoranDlg::OnMoving(w32::UINT side, w32::RECT* rect) {
  CDialog::OnMoving(side, rect);
  // A window that is not of its layout width (full screen) is put back into
  // the layout rectangle of its panel state.
  const auto& R = Row().w;
  w32::RECT now;
  GetWindowRect(&now);
  if (now.right - now.left == R[2] - R[0]) return;
  const int at = m_bPanelExpanded ? 4 : 0;
  *rect = w32::RECT{R[at], R[at + 1], R[at + 2], R[at + 3]};
}

void CVelmoranDlg::OnSysCommand(w32::UINT id, w32::LPARAM lParam) {
  if ((id & 0xFFF0) == 0x10) {
    CAboutBoxDialog about(this);
    about.DoModal();
    return;
  }
  CDialog::OnSysCommand(id, lParam);
}

void CVelmoranDlg::OnChannelButton(w32::UINT id) {
  if (id == 8410)
    OnChannelDvr();
  else if (id <= 8426)
    OnChannel(static_cast<int>(id - 8410));
  else if (id == 8427)
    OnChannelPageLeft();
  else
    OnChannelPageRight();
}
