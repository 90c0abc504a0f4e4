// PTZ control from the main window: the recorder's PTZ query, the PTZ_CONTROL
// button with its "Select PTZ device" dialog, TURBO, and the hot point, a
// click on the picture that turns a PTZ camera towards one cell of a 16 x 12
// grid.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/login_exchange.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/main_window_tables.h"
#include "liveview/rs485_keys.h"
#include "liveview/select_ptz_dlg.h"
#include "liveview/velmoran_dlg.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr UINT kPtzCaptions = 8312;
constexpr UINT kTurboCaptions = 8310;
constexpr int kPtzControlButton = 8312;
constexpr int kTurboButton = 8310;
constexpr int kEscButton = 1068;
constexpr UINT kEscTip = 3204;
constexpr const char* kSendFailed = "Send command to device is failed !!";

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CSelectPTZDlg::IDD;
    t.caption = "Select PTZ device";
    t.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 190;
    t.cy = 62;
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    t.items = {
        DialogItem("Static", 1334, "SELECT  NO :", 12, 12, 52, 10, WS_VISIBLE),
        DialogItem("Edit", 1040, "", 66, 10, 40, 13, vis | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL),
        DialogItem("Static", 1335, "PTZ", 112, 12, 30, 10, WS_VISIBLE),
        DialogItem("Button", IDOK, "OK", 8, 34, 54, 20, vis | BS_DEFPUSHBUTTON),
        DialogItem("Button", IDCANCEL, "CANCEL", 68, 34, 54, 20, vis),
        DialogItem("Button", kEscButton, "ESC", 128, 34, 54, 20, vis),
    };
    RegisterDialogTemplate(t);
  });
}

// "/PTZReset.cgi"; the reply text in `reply`. 1 answered, 0 failed.
int RequestPtzReset(std::string* reply) {
  CCgiRequest request(CGI_PTZ_RESET);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  std::vector<char> buffer(8192, 0);
  LONG length = 0;
  if (!IxtalSendCommand(CGI_PTZ_RESET, request.GetBuffer(), nullptr, 0, nullptr, buffer.data(),
                        DWORD(buffer.size() - 1), &length, kTimeout, kTimeout))
    return 0;
  if (reply) *reply = buffer.data();
  return 1;
}

struct PtzUnit {
  BYTE id;
  BYTE type;
};

// The units of a "/PTZReset.cgi" reply. The per-unit keys are searched from
// a cursor past the last value read; a missing key keeps the previous unit's
// value. Type 1 stands for 11 ("PTZ SLAVE"), and 11 with protocol 1 for 18.
std::vector<PtzUnit> ParsePtzUnits(const std::string& reply) {
  std::vector<PtzUnit> units;
  char value[REPLY_VALUE_SIZE];
  const char* pos = reply.c_str();
  if (!FindReplyValue(pos, "SLAVENUM", true, value, sizeof value)) return units;
  const int count = BYTE(std::strtol(value, nullptr, 10));
  BYTE id = 0, type = 0;
  long protocol = 0;
  for (int i = 0; i < count; ++i) {
    if (const char* end = FindReplyValue(pos, "SID", true, value, sizeof value)) {
      id = BYTE(std::strtol(value, nullptr, 10));
      pos = end;
    }
    if (const char* end = FindReplyValue(pos, "STYPE", true, value, sizeof value)) {
      const long t = std::strtol(value, nullptr, 10);
      type = t == 1 ? 11 : BYTE(t);
      pos = end;
    }
    if (const char* end = FindReplyValue(pos, "SPROTOCOL", true, value, sizeof value)) {
      protocol = std::strtol(value, nullptr, 10);
      pos = end;
    }
    units.push_back({id, BYTE(type == 11 && protocol == 1 ? 18 : type)});
  }
  return units;
}

// The hot point is on for the PTZ types that take it; newer 626M-family
// firmware also asks the device's capability.
void SetHotPointFor(BYTE type) {
  CAppState* app = g_lpApp;
  const bool ptzType = type == 11 || type == 18;
  if (IsModel626MFamily() && CompareFWVersion("1035", app->str_FWVersion) != 2)
    app->b_HotPointState = (ptzType && HasCapability(2)) ? 2 : 1;
  else
    app->b_HotPointState = ptzType ? 2 : 1;
}

const LayoutRow& CurrentLayoutRow() {
  const int index = g_lpApp->w_LayoutIndex;
  return LayoutTable[index < kLayoutRowCount ? index : 0];
}

}  // namespace

void BuildPtzSelectBody(int d, BYTE* body) {
  BYTE a = 5, b = 0;
  if (d <= 8)
    b = BYTE(d + 5);
  else if (d == 9)
    b = 14;
  else
    a = 6, b = BYTE(d - 5);
  const BYTE bytes[5] = {2, a, b, 1, RS485_REPEAT_INTERVAL};
  std::memcpy(body, bytes, sizeof bytes);
}

int BuildHotPointBody(BYTE type, BYTE id, BYTE rank, BYTE cell, BYTE* body) {
  if (type == 8) {
    const BYTE bytes[8] = {5, 0xD0, id, 0x52, cell, 0, 1, RS485_REPEAT_INTERVAL};
    std::memcpy(body, bytes, sizeof bytes);
    return 8;
  }
  if (type == 11 || type == 18 || type == 25) {
    const BYTE sum = BYTE(0xD0 + id + rank + 0x52 + cell);
    const BYTE bytes[10] = {7, 0xD0, id, rank, 0x52, cell, 0, sum, 1, RS485_REPEAT_INTERVAL};
    std::memcpy(body, bytes, sizeof bytes);
    return 10;
  }
  std::memset(body, 0, 3);
  return 3;
}

// ---------------------------------------------------------------- dialog

BEGIN_MESSAGE_MAP(CSelectPTZDlg, CDialog)
ON_BN_CLICKED(kEscButton, &CSelectPTZDlg::OnButtonEsc)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFF, &CSelectPTZDlg::OnToolTipNeedText)
END_MESSAGE_MAP()

CSelectPTZDlg::CSelectPTZDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

CSelectPTZDlg::~CSelectPTZDlg() = default;

void CSelectPTZDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1040, m_nPtzNumber);
}

BOOL CSelectPTZDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CAppState* app = g_lpApp;
  const HWND esc = ::w32::GetDlgItem(m_hWnd, kEscButton);
  if (app->C_ControlD.IsCurrentDvr()) {
    // With the recorder in control there is nothing to leave: CANCEL takes
    // ESC's place.
    const float s = app->fl_UIScale;
    ::w32::SetWindowPos(::w32::GetDlgItem(m_hWnd, IDCANCEL), 0, int(172 * s), int(42 * s),
                        int(98 * s), int(37 * s), SWP_NOZORDER);
    ::w32::ShowWindow(esc, SW_HIDE);
  }
  m_hEscButton = esc;
  m_nPtzNumber = app->C_ControlD.GetCurrentIndexInKind() + 1;
  if (m_ToolTip.Create(this)) {
    m_ToolTip.AddTool(CWnd::FromHandle(esc));
    m_ToolTip.Activate(TRUE);
  }
  UpdateData(FALSE);
  return TRUE;
}

void CSelectPTZDlg::OnButtonEsc() { EndDialog(PTZ_ESC_RESULT); }

BOOL CSelectPTZDlg::OnToolTipNeedText(UINT id, NMHDR* hdr, LRESULT* result) {
  if (!m_hEscButton || id != UINT(m_hEscButton)) return FALSE;
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(hdr);
  char text[81] = {};
  LoadStringA(0, kEscTip, text, 80);
  lstrcpynA(info->szText, text, 80);
  info->lpszText = info->szText;
  if (result) *result = 0;
  return TRUE;
}

// ---------------------------------------------------------------- window

int CVelmoranDlg::QueryPtzSetting() {
  if (!IsModel626MFamily() || !IsMultiChannel()) return 1;
  std::string reply;
  if (!RequestPtzReset(&reply)) {
    AfxMessageBox(kSendFailed);
    return 0;
  }
  CControlDevice& units = g_lpApp->C_ControlD;
  const BYTE type = units.GetDvrType(0);
  units.Reset();
  units.AddDevice(0, 0, type, UNIT_KIND_DVR);
  for (const PtzUnit& u : ParsePtzUnits(reply)) units.AddDevice(2400, u.id, u.type, UNIT_KIND_DVR);
  return 1;
}

void CVelmoranDlg::OnPtzControl() {
  CAppState* app = g_lpApp;
  CControlDevice& units = app->C_ControlD;
  if (app->b_UserLevelRow > 1 && IsModel626MFamily()) return;
  if (IsModel626MFamily()) {
    std::string reply;
    if (!RequestPtzReset(&reply)) {
      AfxMessageBox(kSendFailed);
      return;
    }
    BYTE n = 0;
    for (const PtzUnit& u : ParsePtzUnits(reply)) units.SetExternalDevice(n++, u.type, u.id);
  }
  char on[50], off[50];
  LoadToggleCaptions(kPtzCaptions, on, off);
  CSelectPTZDlg dialog(this);
  const INT_PTR r = dialog.DoModal();
  const int d = dialog.m_nPtzNumber;

  if (r == IDCANCEL) {
    SetDriveButtonImage(kPtzControlButton, units.IsCurrentDvr() ? 0 : 1);
    if (IsModel626MFamily() && !RequestPtzReset(nullptr)) AfxMessageBox(kSendFailed);
    return;
  }
  const bool dvr = units.IsCurrentDvr() != 0;
  // A dialog that did not run (or any other ending) asks for nothing.
  if (r != IDOK && r != PTZ_ESC_RESULT) return;

  BYTE body[RS485_BODY_SIZE] = {};
  DWORD length = 0;
  if (dvr || r == IDOK) {
    if (d < 1 || d > 16 || units.GetExternalType(BYTE(d - 1)) == 0) {
      AfxMessageBox("PTZ number is not valid.");
      return;
    }
    units.MakeCurrent(UNIT_KIND_EXTERNAL, BYTE(d - 1));
    if (dvr) SetDriveButtonTip(kPtzControlButton, off);
    SetDriveButtonImage(kPtzControlButton, 1);
    BuildPtzSelectBody(d, body);
    length = 5;
    SetHotPointFor(units.GetExternalType(BYTE(d - 1)));
  } else {
    // ESC: back to the recorder.
    SetDriveButtonTip(kPtzControlButton, on);
    units.MakeCurrent(UNIT_KIND_DVR, 0);
    SetDriveButtonImage(kPtzControlButton, 0);
    if (app->b_HotPointState == 2) app->b_HotPointState = 1;
    const BYTE leave[4] = {1, 0x10, 1, RS485_REPEAT_INTERVAL};
    std::memcpy(body, leave, sizeof leave);
    length = 4;
  }
  CCgiRequest request(CGI_RS485_COMMAND);
  request.AddParam("Control", "626M");
  request.AddParam("MASTER", "1");
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  if (IxtalSendCommand(CGI_RS485_COMMAND, request.GetBuffer(), body, length, nullptr, nullptr, 0,
                       nullptr, kTimeout, kTimeout)) {
    UpdateControlButtons();
  } else {
    app->w_HotPointShowFrames = 2;
    AfxMessageBox(kSendFailed);
  }
}

void CVelmoranDlg::OnPtzTurbo() {
  CAppState* app = g_lpApp;
  char on[50], off[50];
  LoadToggleCaptions(kTurboCaptions, on, off);
  app->f_PtzTurbo = app->f_PtzTurbo ? 0 : 1;
  const bool turbo = app->f_PtzTurbo != 0;
  SetDriveButtonImage(kTurboButton, turbo ? 1 : 0);
  SetDriveButtonTip(kTurboButton, turbo ? on : off);

  static const char* const kGroups[6] = {"N_VGA", "N_QVGA", "P_VGA", "P_QVGA", "N_QVGA", "P_QVGA"};
  const char* group = kGroups[app->w_LayoutIndex % 6];
  const struct {
    int id;
    const char* name;
  } arrows[] = {{8240, "LEFT"}, {8241, "UP"}, {8243, "DOWN"}, {8244, "RIGHT"}};
  const char* suffix = turbo ? "_TURBO" : "";
  for (const auto& a : arrows) {
    char normal[64], over[64];
    std::snprintf(normal, sizeof normal, "BMP\\%s_%s%s.bmp", group, a.name, suffix);
    std::snprintf(over, sizeof over, "BMP\\%s_%s%s_OVER.bmp", group, a.name, suffix);
    ReloadDriveButton(a.id, normal, over);
  }
  const struct {
    int id;
    const char* kind;
    const char* way;
  } lenses[] = {
      {8291, "zoom", "in"}, {8292, "zoom", "out"}, {8289, "focus", "in"}, {8290, "focus", "out"}};
  for (const auto& l : lenses) {
    char normal[64], over[64];
    std::snprintf(normal, sizeof normal, "BMP\\2Col_%s%s_%s.bmp", l.kind, turbo ? "_turbo" : "",
                  l.way);
    std::snprintf(over, sizeof over, "BMP\\2Col_%s%s_%s_a.bmp", l.kind, turbo ? "_turbo" : "",
                  l.way);
    ReloadDriveButton(l.id, normal, over);
  }
  // The panel strip below the picture shows the new buttons.
  const auto& w = CurrentLayoutRow().w;
  const RECT strip{w[4], w[5] + w[15], w[6], w[7]};
  if (m_hWnd) ::w32::InvalidateRect(m_hWnd, &strip, TRUE);
}

LRESULT CVelmoranDlg::OnHotPointClick(WPARAM, LPARAM) {
  CAppState* app = g_lpApp;
  const auto& w = CurrentLayoutRow().w;
  const RECT picture{w[12], w[13], w[14], w[15]};
  // In full screen the picture fills the window, which covers the work area:
  // in the window's own coordinates, as the click's position is.
  const RECT screen{0, 0, m_rcWorkArea.right - m_rcWorkArea.left,
                    m_rcWorkArea.bottom - m_rcWorkArea.top};
  const RECT p = m_bFullScreen ? screen : picture;
  const int cw = (p.right - p.left) / 16, ch = (p.bottom - p.top) / 12;
  const int x = app->w_HotPointClickX, y = app->w_HotPointClickY;
  const int margin = m_bFullScreen ? 8 : 0;
  if (!(p.left + margin < x && x < p.right - margin && p.top + margin < y && y < p.bottom - margin))
    return 0;
  int c = 0, r = 0;
  while (c < 15 && p.left + (c + 1) * cw < x) ++c;
  while (r < 11 && p.top + (r + 1) * ch < y) ++r;

  // The mark, in the picture's own pixels.
  const int pw = picture.right - picture.left, ph = picture.bottom - picture.top;
  if (m_bFullScreen) {
    app->w_HotPointRect[0] = WORD((x - p.left) * pw / (p.right - p.left));
    app->w_HotPointRect[1] = WORD((y - p.top) * ph / (p.bottom - p.top));
  } else {
    app->w_HotPointRect[0] = WORD(x - picture.left);
    app->w_HotPointRect[1] = WORD(y - picture.top);
  }
  const BYTE cell = BYTE(r * 16 + c);
  const BYTE row = app->b_UserLevelRow < UserLevelTable.size() ? app->b_UserLevelRow : 0;
  BYTE body[10];
  const int length =
      BuildHotPointBody(app->C_ControlD.GetCurrentType(), app->C_ControlD.GetCurrentId(),
                        UserLevelTable[row].rank, cell, body);
  CCgiRequest request(CGI_RS485_COMMAND);
  request.AddParam("Control", "626M");
  AddRs485UnitParams(request, false, false);
  if (IxtalSendCommand(CGI_RS485_COMMAND, request.GetBuffer(), body, DWORD(length), nullptr,
                       nullptr, 0, nullptr, kTimeout, kTimeout))
    app->w_HotPointShowFrames = 4;
  else
    AfxMessageBox(kSendFailed);
  return 0;
}

LRESULT CVelmoranDlg::OnPtzControlReset(WPARAM, LPARAM) {
  CAppState* app = g_lpApp;
  if (!app->C_ControlD.IsCurrentDvr()) {
    char on[50], off[50];
    LoadToggleCaptions(kPtzCaptions, on, off);
    SetDriveButtonTip(kPtzControlButton, on);
    app->C_ControlD.MakeCurrent(UNIT_KIND_DVR, 0);
    SetDriveButtonImage(kPtzControlButton, 0);
    if (app->b_HotPointState == 2) app->b_HotPointState = 1;
    UpdateControlButtons();
  }
  return 0;
}
