// The main window's remote control: key buttons, channel buttons, power,
// R.E.T.R., ACTION/PRESET, the hot-point switch and the playback search.
#include <algorithm>
#include <cstring>
#include <utility>

#include "afx/afxwin.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/cmos_tool_bar.h"
#include "liveview/main_window_tables.h"
#include "liveview/playback_search_dlg.h"
#include "liveview/rs485_keys.h"
#include "liveview/velmoran_dlg.h"
#include "ui/vtx_button.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/user.h"

using w32::BYTE;

namespace {

constexpr w32::WORD kTimeout = 15;
constexpr w32::UINT kActionPresetCaptions = 8356;
constexpr int kActionPresetButton = 8356;

}  // namespace

void CVelmoranDlg::OnDvrKeyCh1() { OnDvrKey(0, 0); }
void CVelmoranDlg::OnDvrKeyCh2() { OnDvrKey(1, 0); }
void CVelmoranDlg::OnDvrKeyCh3() { OnDvrKey(2, 0); }
void CVelmoranDlg::OnDvrKeyCh4() { OnDvrKey(3, 0); }
void CVelmoranDlg::OnDvrKeyCh5() { OnDvrKey(4, 0); }
void CVelmoranDlg::OnDvrKeyCh6() { OnDvrKey(5, 0); }
void CVelmoranDlg::OnDvrKeyCh7() { OnDvrKey(6, 0); }
void CVelmoranDlg::OnDvrKeyCh8() { OnDvrKey(7, 0); }
void CVelmoranDlg::OnDvrKeyCh9() { OnDvrKey(8, 0); }
void CVelmoranDlg::OnDvrKeyCh10() { OnDvrKey(9, 0); }
void CVelmoranDlg::OnDvrKeyCh11() { OnDvrKey(10, 0); }
void CVelmoranDlg::OnDvrKeyCh12() { OnDvrKey(11, 0); }
void CVelmoranDlg::OnDvrKeyCh13() { OnDvrKey(12, 0); }
void CVelmoranDlg::OnDvrKeyCh14() { OnDvrKey(13, 0); }
void CVelmoranDlg::OnDvrKeyCh15() { OnDvrKey(14, 0); }
void CVelmoranDlg::OnDvrKeyCh16() { OnDvrKey(15, 0); }
void CVelmoranDlg::OnDvrKeyPip8322() { OnDvrKey(16, 0); }
void CVelmoranDlg::OnDvrKeyQuad8321() { OnDvrKey(17, 0); }
void CVelmoranDlg::OnDvrKey4Cut() { OnDvrKey(18, 0); }
void CVelmoranDlg::OnDvrKey9Cut() { OnDvrKey(19, 0); }
void CVelmoranDlg::OnDvrKey16Cut() { OnDvrKey(20, 0); }
void CVelmoranDlg::OnDvrKeyPip8280() { OnDvrKey(21, 0); }
void CVelmoranDlg::OnDvrKeyPop() { OnDvrKey(22, 0); }
void CVelmoranDlg::OnDvrKeyMultiCut() { OnDvrKey(23, 0); }
void CVelmoranDlg::OnDvrKeyAuto() { OnDvrKey(24, 0); }
void CVelmoranDlg::OnDvrKeyEsc() { OnDvrKey(25, 0); }
void CVelmoranDlg::OnDvrKeyVcr() { OnDvrKey(26, 0); }
void CVelmoranDlg::OnDvrKeyLive() { OnDvrKey(27, 0); }
void CVelmoranDlg::OnDvrKeyQuad8287() { OnDvrKey(28, 0); }
void CVelmoranDlg::OnDvrKeyFreeze() { OnDvrKey(29, 0); }
void CVelmoranDlg::OnDvrKeyZoomTele() { OnDvrKey(30, 1); }
void CVelmoranDlg::OnDvrKeyZoomWide() { OnDvrKey(31, 1); }
void CVelmoranDlg::OnDvrKeyFocusNear() { OnDvrKey(32, 1); }
void CVelmoranDlg::OnDvrKeyFocusFar() { OnDvrKey(33, 1); }
void CVelmoranDlg::OnDvrKeyPlus() { OnDvrKey(34, 0); }
void CVelmoranDlg::OnDvrKeyMinus() { OnDvrKey(35, 0); }
void CVelmoranDlg::OnDvrKeyRemoteRecord() { OnDvrKey(36, 0); }
void CVelmoranDlg::OnDvrKeyReboot() { OnDvrKey(37, 0); }
void CVelmoranDlg::OnDvrKeyEscape() { OnDvrKey(38, 0); }
void CVelmoranDlg::OnDvrKeyEnter8326() { OnDvrKey(39, 0); }
void CVelmoranDlg::OnDvrKeyStopRecord() { OnDvrKey(40, 0); }
void CVelmoranDlg::OnDvrKeyRecord8328() { OnDvrKey(41, 0); }
void CVelmoranDlg::OnDvrKeyZoom() { OnDvrKey(42, 0); }
void CVelmoranDlg::OnDvrKeySelect() { OnDvrKey(43, 0); }
void CVelmoranDlg::OnDvrKeyLock() { OnDvrKey(44, 0); }
void CVelmoranDlg::OnDvrKeySearch() { OnDvrKey(45, 0); }
void CVelmoranDlg::OnDvrKeyEnter8225() { OnDvrKey(46, 0); }
void CVelmoranDlg::OnDvrKeyStop() { OnDvrKey(47, 0); }
void CVelmoranDlg::OnDvrKeyRecord8227() { OnDvrKey(48, 0); }
void CVelmoranDlg::OnDvrKeyFastRewind() { OnDvrKey(49, 0); }
void CVelmoranDlg::OnDvrKeyFastForward() { OnDvrKey(50, 0); }
void CVelmoranDlg::OnDvrKeyPause() { OnDvrKey(51, 0); }
void CVelmoranDlg::OnDvrKeySlowForward() { OnDvrKey(52, 0); }
void CVelmoranDlg::OnDvrKeyPlay() { OnDvrKey(53, 0); }
void CVelmoranDlg::OnDvrKeyLeft() { OnDvrKey(54, 1); }
void CVelmoranDlg::OnDvrKeyUp() { OnDvrKey(55, 1); }
void CVelmoranDlg::OnDvrKeyDown() { OnDvrKey(57, 1); }
void CVelmoranDlg::OnDvrKeyRight() { OnDvrKey(58, 1); }
void CVelmoranDlg::OnDvrKeyContinuousZoomIn() { OnDvrKey(62, 0); }
void CVelmoranDlg::OnDvrKeyContinuousZoomOut() { OnDvrKey(63, 0); }
void CVelmoranDlg::OnDvrKeyDigitalZoom() { OnDvrKey(64, 0); }
void CVelmoranDlg::OnDvrKeySet() { OnDvrKey(65, 0); }
void CVelmoranDlg::OnDvrKeySequence() { OnDvrKey(66, 0); }

void CVelmoranDlg::OnDvrKey(int keyIndex, int turbo) {
  SendDvrKey(turbo ? g_lpApp->f_PtzTurbo : 0, keyIndex);
}

void CVelmoranDlg::OnChannel(int channel) {
  // A multi-channel recorder's units are read again before each switch.
  QueryPtzSetting();
  g_lpApp->C_ChannelBar.SelectChannel(static_cast<BYTE>(channel));
}

void CVelmoranDlg::OnChannelDvr() { OnChannel(0); }

void CVelmoranDlg::OnChannelPageLeft() { g_lpApp->C_ChannelBar.ShowPreviousPage(); }

void CVelmoranDlg::OnChannelPageRight() { g_lpApp->C_ChannelBar.ShowNextPage(); }

void CVelmoranDlg::CreateSensorToolBar() {
  CCmosToolBar& bar = g_lpApp->C_CmosToolBar;
  if (bar.m_hWnd || !bar.Create(this)) return;
  m_bSensorToolBarDocked = w32::FALSE;
  w32::ShowWindow(bar.m_hWnd, w32::SW_SHOW);
  PlaceSensorToolBar(0);
  w32::SetWindowRgn(bar.m_hWnd, w32::CreateRoundRectRgn(0, 0, 45, 300, 10, 10), w32::TRUE);
}

void CVelmoranDlg::PlaceSensorToolBar(w32::UINT flags) {
  // Until the window's first move docks it, the toolbar stands where it
  // docks to the window of the full size (of the device's video standard)
  // once that is centred in the work area, whatever the window's size; a
  // smaller window does not leave it hanging below: it ends no lower than
  // the window does.
  CCmosToolBar& bar = g_lpApp->C_CmosToolBar;
  if (!bar.m_hWnd || m_bSensorToolBarDocked) return;
  const int index = g_lpApp->w_LayoutIndex < kLayoutRowCount ? g_lpApp->w_LayoutIndex.load() : 0;
  // Rows by six per family: NTSC full, NTSC half, PAL full, PAL half, then
  // the small NTSC and PAL ones.
  const int mode = LayoutModeOf(index);
  const bool pal = mode == 2 || mode == 3 || mode == 5;
  const auto& w = LayoutTable[index - mode + (pal ? 2 : 0)].w;
  const int workW = m_rcWorkArea.right - m_rcWorkArea.left;
  const int workH = m_rcWorkArea.bottom - m_rcWorkArea.top;
  const int x = (workW - (w[2] - w[0])) / 2 - 43;
  int y = (workH - (w[3] - w[1])) / 2;
  w32::RECT window;
  GetWindowRect(&window);
  y = std::min<int>(y, window.bottom - 300);
  w32::SetWindowPos(bar.m_hWnd, w32::HWND_TOP, x, y, 45, 300, flags);
}

void CVelmoranDlg::OnDvrKeyMenu() {
  // The recorder's menu is closed to guests and normal users of the 626M family.
  if (g_lpApp->b_UserLevelRow > 1 && IsModel626MFamily()) return;
  SendDvrKey(0, 56);
}

void CVelmoranDlg::OnPower() {
  CAppState* app = g_lpApp;
  if (!app->f_Connected) {
    AfxMessageBox("It couldn't connect to device");
    return;
  }
  DeviceKeyRecord* record = GetDeviceKeyRecord(app->C_ControlD.GetCurrentType());
  if (!record) {
    AfxMessageBox("It couldn't find this device command protocol");
    return;
  }
  SendRs485KeyCode(record->Power, 1, 0);
}

void CVelmoranDlg::OnRetr() {
  // The button follows the state the frame headers report, not the click.
  CCgiRequest request(CGI_SET_RETR);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddParam("SET", g_lpApp->C_ControlD.GetRetrState() ? "0" : "1");
  if (!IxtalSendCommand(CGI_SET_RETR, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                        kTimeout, kTimeout))
    AfxMessageBox("Send command to device is failed !!");
}

void CVelmoranDlg::OnActionPreset() {
  char action[50], preset[50];
  LoadToggleCaptions(kActionPresetCaptions, action, preset);
  CAppState* app = g_lpApp;
  if (app->dw_ActionPresetState) {
    SetDriveButtonImage(kActionPresetButton, 0);
    app->dw_ActionPresetState = 0;
    SetDriveButtonTip(kActionPresetButton, action);
  } else {
    SetDriveButtonImage(kActionPresetButton, 1);
    app->dw_ActionPresetState = 1;
    SetDriveButtonTip(kActionPresetButton, preset);
  }
}

void CVelmoranDlg::OnSearchDvrVideoData() {
  CPlaybackSearchDlg dialog(this);
  if (dialog.DoModal() == -1) AfxMessageBox("Dialog box could not be created!");
}

void CVelmoranDlg::OnHotPoint() {
  std::atomic<BYTE>& state = g_lpApp->b_HotPointState;
  if (state == 1)
    state = 2;
  else if (state == 2)
    state = 1;
}

void CVelmoranDlg::OnMenuPtzHotPoint() { OnHotPoint(); }

namespace {
CVtxButton* DriveButton(w32::HWND parent, int id) {
  if (!parent) return nullptr;
  const w32::HWND child = w32::GetDlgItem(parent, id);
  return child ? dynamic_cast<CVtxButton*>(CWnd::FromHandlePermanent(child)) : nullptr;
}
}  // namespace

void CVelmoranDlg::SetDriveButtonImage(int id, int image) {
  {
    std::lock_guard<std::mutex> guard(m_MessageLock);
    m_DriveButtonImages[id] = image;
  }
  if (CVtxButton* button = DriveButton(m_hWnd, id)) button->SetImageIndex(image);
}

void CVelmoranDlg::SetDriveButtonTip(int id, const char* text) {
  {
    std::lock_guard<std::mutex> guard(m_MessageLock);
    m_DriveButtonTips[id] = text;
  }
  const w32::HWND child = m_hWnd ? w32::GetDlgItem(m_hWnd, id) : 0;
  if (m_pToolTip && m_pToolTip->m_hWnd && child)
    m_pToolTip->UpdateTipText(text, CWnd::FromHandle(child));
}

void CVelmoranDlg::ReloadDriveButton(int id, const char* normal, const char* over) {
  {
    std::lock_guard<std::mutex> guard(m_MessageLock);
    m_DriveButtonBitmaps[id] = normal;
  }
  if (CVtxButton* button = DriveButton(m_hWnd, id)) {
    button->LoadButtonBitmap(normal, over, over, VTX_TOGGLE);
    w32::InvalidateRect(button->m_hWnd, nullptr, w32::FALSE);
  }
}

int CVelmoranDlg::DriveButtonImage(int id) {
  std::lock_guard<std::mutex> guard(m_MessageLock);
  auto it = m_DriveButtonImages.find(id);
  return it == m_DriveButtonImages.end() ? -1 : it->second;
}

CString CVelmoranDlg::DriveButtonTip(int id) {
  std::lock_guard<std::mutex> guard(m_MessageLock);
  auto it = m_DriveButtonTips.find(id);
  return it == m_DriveButtonTips.end() ? CString() : it->second;
}

CString CVelmoranDlg::DriveButtonBitmap(int id) {
  std::lock_guard<std::mutex> guard(m_MessageLock);
  auto it = m_DriveButtonBitmaps.find(id);
  return it == m_DriveButtonBitmaps.end() ? CString() : it->second;
}
