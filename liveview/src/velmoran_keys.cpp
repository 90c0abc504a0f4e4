// The main window's remote control: key buttons, channel buttons, power,
// R.E.T.R., ACTION/PRESET, the hot-point switch and the playback search.
#include <cstring>
#include <utility>

#include "afx/afxwin.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/playback_search_dlg.h"
#include "liveview/rs485_keys.h"
#include "liveview/velmoran_dlg.h"
#include "ui/vtx_button.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/user.h"

using w32::BYTE;

namespace {

constexpr BYTE kCgiSetRetr = 16;
constexpr w32::WORD kTimeout = 15;
constexpr w32::UINT kActionPresetCaptions = 8356;
constexpr int kActionPresetButton = 8356;

using Handler = void (CVelmoranDlg::*)();
struct CommandEntry {
  w32::UINT id;
  Handler handler;
};

const CommandEntry kCommands[] = {
    {8250, &CVelmoranDlg::OnDvrKeyCh1},
    {8251, &CVelmoranDlg::OnDvrKeyCh2},
    {8252, &CVelmoranDlg::OnDvrKeyCh3},
    {8253, &CVelmoranDlg::OnDvrKeyCh4},
    {8254, &CVelmoranDlg::OnDvrKeyCh5},
    {8255, &CVelmoranDlg::OnDvrKeyCh6},
    {8256, &CVelmoranDlg::OnDvrKeyCh7},
    {8257, &CVelmoranDlg::OnDvrKeyCh8},
    {8258, &CVelmoranDlg::OnDvrKeyCh9},
    {8259, &CVelmoranDlg::OnDvrKeyCh10},
    {8260, &CVelmoranDlg::OnDvrKeyCh11},
    {8261, &CVelmoranDlg::OnDvrKeyCh12},
    {8262, &CVelmoranDlg::OnDvrKeyCh13},
    {8263, &CVelmoranDlg::OnDvrKeyCh14},
    {8264, &CVelmoranDlg::OnDvrKeyCh15},
    {8265, &CVelmoranDlg::OnDvrKeyCh16},
    {8322, &CVelmoranDlg::OnDvrKeyPip8322},
    {8321, &CVelmoranDlg::OnDvrKeyQuad8321},
    {8271, &CVelmoranDlg::OnDvrKey4Cut},
    {8272, &CVelmoranDlg::OnDvrKey9Cut},
    {8273, &CVelmoranDlg::OnDvrKey16Cut},
    {8280, &CVelmoranDlg::OnDvrKeyPip8280},
    {8281, &CVelmoranDlg::OnDvrKeyPop},
    {8282, &CVelmoranDlg::OnDvrKeyMultiCut},
    {8283, &CVelmoranDlg::OnDvrKeyAuto},
    {8284, &CVelmoranDlg::OnDvrKeyEsc},
    {8285, &CVelmoranDlg::OnDvrKeyVcr},
    {8286, &CVelmoranDlg::OnDvrKeyLive},
    {8287, &CVelmoranDlg::OnDvrKeyQuad8287},
    {8288, &CVelmoranDlg::OnDvrKeyFreeze},
    {8291, &CVelmoranDlg::OnDvrKeyZoomTele},
    {8292, &CVelmoranDlg::OnDvrKeyZoomWide},
    {8289, &CVelmoranDlg::OnDvrKeyFocusNear},
    {8290, &CVelmoranDlg::OnDvrKeyFocusFar},
    {8313, &CVelmoranDlg::OnDvrKeyPlus},
    {8314, &CVelmoranDlg::OnDvrKeyMinus},
    {8323, &CVelmoranDlg::OnDvrKeyRemoteRecord},
    {8324, &CVelmoranDlg::OnDvrKeyReboot},
    {8325, &CVelmoranDlg::OnDvrKeyEscape},
    {8326, &CVelmoranDlg::OnDvrKeyEnter8326},
    {8327, &CVelmoranDlg::OnDvrKeyStopRecord},
    {8328, &CVelmoranDlg::OnDvrKeyRecord8328},
    {8220, &CVelmoranDlg::OnDvrKeyZoom},
    {8222, &CVelmoranDlg::OnDvrKeySelect},
    {8223, &CVelmoranDlg::OnDvrKeyLock},
    {8224, &CVelmoranDlg::OnDvrKeySearch},
    {8225, &CVelmoranDlg::OnDvrKeyEnter8225},
    {8226, &CVelmoranDlg::OnDvrKeyStop},
    {8227, &CVelmoranDlg::OnDvrKeyRecord8227},
    {8228, &CVelmoranDlg::OnDvrKeyFastRewind},
    {8229, &CVelmoranDlg::OnDvrKeyFastForward},
    {8230, &CVelmoranDlg::OnDvrKeyPause},
    {8231, &CVelmoranDlg::OnDvrKeySlowForward},
    {8232, &CVelmoranDlg::OnDvrKeyPlay},
    {8240, &CVelmoranDlg::OnDvrKeyLeft},
    {8241, &CVelmoranDlg::OnDvrKeyUp},
    {8243, &CVelmoranDlg::OnDvrKeyDown},
    {8244, &CVelmoranDlg::OnDvrKeyRight},
    {8350, &CVelmoranDlg::OnDvrKeyContinuousZoomIn},
    {8351, &CVelmoranDlg::OnDvrKeyContinuousZoomOut},
    {8353, &CVelmoranDlg::OnDvrKeyDigitalZoom},
    {8354, &CVelmoranDlg::OnDvrKeySet},
    {8355, &CVelmoranDlg::OnDvrKeySequence},
    {8573, &CVelmoranDlg::OnDvrKey16Cut},
    {8410, &CVelmoranDlg::OnChannelDvr},
    {8411, &CVelmoranDlg::OnChannel1},
    {8412, &CVelmoranDlg::OnChannel2},
    {8413, &CVelmoranDlg::OnChannel3},
    {8414, &CVelmoranDlg::OnChannel4},
    {8415, &CVelmoranDlg::OnChannel5},
    {8416, &CVelmoranDlg::OnChannel6},
    {8417, &CVelmoranDlg::OnChannel7},
    {8418, &CVelmoranDlg::OnChannel8},
    {8419, &CVelmoranDlg::OnChannel9},
    {8420, &CVelmoranDlg::OnChannel10},
    {8421, &CVelmoranDlg::OnChannel11},
    {8422, &CVelmoranDlg::OnChannel12},
    {8423, &CVelmoranDlg::OnChannel13},
    {8424, &CVelmoranDlg::OnChannel14},
    {8425, &CVelmoranDlg::OnChannel15},
    {8426, &CVelmoranDlg::OnChannel16},
    {8242, &CVelmoranDlg::OnDvrKeyMenu},
    {8311, &CVelmoranDlg::OnPower},
    {8331, &CVelmoranDlg::OnRetr},
    {32781, &CVelmoranDlg::OnRetr},
    {8356, &CVelmoranDlg::OnActionPreset},
    {8319, &CVelmoranDlg::OnSearchDvrVideoData},
    {8352, &CVelmoranDlg::OnHotPoint},
    {32782, &CVelmoranDlg::OnMenuPtzHotPoint},
    {8312, &CVelmoranDlg::OnPtzControl},
    {8310, &CVelmoranDlg::OnPtzTurbo},
    {1007, &CVelmoranDlg::OnResol},
    {1008, &CVelmoranDlg::OnQuility},
    {999, &CVelmoranDlg::OnColorAdjust},
};

}  // namespace

bool CVelmoranDlg::OnDriveCommand(w32::UINT id) {
  for (const CommandEntry& e : kCommands) {
    if (e.id == id) {
      (this->*e.handler)();
      return true;
    }
  }
  return false;
}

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
void CVelmoranDlg::OnChannel1() { OnChannel(1); }
void CVelmoranDlg::OnChannel2() { OnChannel(2); }
void CVelmoranDlg::OnChannel3() { OnChannel(3); }
void CVelmoranDlg::OnChannel4() { OnChannel(4); }
void CVelmoranDlg::OnChannel5() { OnChannel(5); }
void CVelmoranDlg::OnChannel6() { OnChannel(6); }
void CVelmoranDlg::OnChannel7() { OnChannel(7); }
void CVelmoranDlg::OnChannel8() { OnChannel(8); }
void CVelmoranDlg::OnChannel9() { OnChannel(9); }
void CVelmoranDlg::OnChannel10() { OnChannel(10); }
void CVelmoranDlg::OnChannel11() { OnChannel(11); }
void CVelmoranDlg::OnChannel12() { OnChannel(12); }
void CVelmoranDlg::OnChannel13() { OnChannel(13); }
void CVelmoranDlg::OnChannel14() { OnChannel(14); }
void CVelmoranDlg::OnChannel15() { OnChannel(15); }
void CVelmoranDlg::OnChannel16() { OnChannel(16); }

void CVelmoranDlg::OnDvrKey(int keyIndex, int turbo) {
  SendDvrKey(turbo ? g_lpApp->f_PtzTurbo : 0, keyIndex);
}

void CVelmoranDlg::OnChannel(BYTE channel) {
  QueryPtzSetting();
  g_lpApp->C_ChannelBar.SelectChannel(channel);
}

void CVelmoranDlg::OnChannelDvr() { OnChannel(0); }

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
  CCgiRequest request(kCgiSetRetr);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddParam("SET", g_lpApp->C_ControlD.GetRetrState() ? "0" : "1");
  if (!IxtalSendCommand(kCgiSetRetr, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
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
  CPlaybackSearchDlg dialog(CWnd::FromHandle(m_hWnd));
  if (dialog.DoModal() == -1) AfxMessageBox("Dialog box could not be created!");
}

void CVelmoranDlg::OnHotPoint() {
  BYTE& state = g_lpApp->b_HotPointState;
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
  if (!m_hDriveToolTip || !child) return;
  w32::TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = w32::TTF_IDISHWND;
  info.hwnd = m_hWnd;
  info.uId = static_cast<w32::UINT_PTR>(child);
  info.lpszText = const_cast<char*>(text);
  w32::SendMessage(m_hDriveToolTip, w32::TTM_UPDATETIPTEXTA, 0,
                   reinterpret_cast<w32::LPARAM>(&info));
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
