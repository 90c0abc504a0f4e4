// Picture settings of the main window: resolution, quality and the colour
// adjustment dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/program_folder.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "liveview/color_adjust_dialog.h"
#include "liveview/velmoran_dlg.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr int kResolutionButton = 1007;
constexpr int kQualityButton = 1008;
constexpr UINT kSendTimeout = 4064;
constexpr UINT kConnectFirst = 4085;

constexpr int kSliderBri = 1313, kSliderSat = 1314, kSliderCon = 1315, kSliderHue = 1316;
constexpr int kEditBri = 1040, kEditCon = 1041, kEditHue = 1042, kEditSat = 1043;
constexpr int kDefault = 1306, kClose = 8300;
constexpr int kWidth = 304, kHeight = 196;

bool ShiftedModel() { return IsModel652M() || IsModel351HFamily() || IsModel830T(); }
bool MultiChannel626M() { return IsModel626MFamily() && IsMultiChannel(); }

// Sends one request with the cookie and at most one more parameter pair.
int SendSimple(BYTE command, const char* name, int value) {
  CCgiRequest request(command);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  if (name) request.AddIntParam(name, value);
  return IxtalSendCommand(command, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                          kTimeout, kTimeout);
}

// The value of a key in a "/GetColor.cgi" reply: from four characters after
// the key's start to the next ";", as a decimal number; `fallback` when the
// key is missing.
int ColorValue(const char* reply, const char* key, int fallback) {
  const char* at = std::strstr(reply, key);
  if (!at) return fallback;
  const char* start = at;
  for (int i = 0; i < 4 && *start; ++i) ++start;
  char value[256] = {};
  const char* end = std::strchr(start, ';');
  std::size_t n = end ? std::size_t(end - start) : std::strlen(start);
  if (n > sizeof value - 1) n = sizeof value - 1;
  std::memcpy(value, start, n);
  return std::atoi(value);
}

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CColorAdjustDialog::IDD;
    t.caption = "Color Adjust";
    t.style = DS_SETFONT | WS_POPUP;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 200;
    t.cy = 120;
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    const DWORD slider = TBS_HORZ | TBS_NOTICKS | TBS_BOTH;
    const DWORD edit = WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL;
    // Positions are set in pixels when the dialog starts.
    t.items = {
        DialogItem(TRACKBAR_CLASS, kSliderBri, "", 0, 0, 10, 10, vis | slider),
        DialogItem("Edit", kEditBri, "", 0, 0, 10, 10, vis | edit),
        DialogItem(TRACKBAR_CLASS, kSliderCon, "", 0, 0, 10, 10, vis | slider),
        DialogItem("Edit", kEditCon, "", 0, 0, 10, 10, vis | edit),
        DialogItem(TRACKBAR_CLASS, kSliderHue, "", 0, 0, 10, 10, vis | slider),
        DialogItem("Edit", kEditHue, "", 0, 0, 10, 10, vis | edit),
        DialogItem(TRACKBAR_CLASS, kSliderSat, "", 0, 0, 10, 10, slider),
        DialogItem("Edit", kEditSat, "", 0, 0, 10, 10, edit),
        DialogItem("Button", kDefault, "Default", 0, 0, 10, 10, vis | BS_OWNERDRAW),
        DialogItem("Button", IDOK, "Apply", 0, 0, 10, 10, vis | BS_OWNERDRAW),
        DialogItem("Button", IDCANCEL, "OK", 0, 0, 10, 10, vis | BS_OWNERDRAW),
        DialogItem("Button", kClose, "", 0, 0, 10, 10, WS_VISIBLE | BS_OWNERDRAW),
    };
    RegisterDialogTemplate(t);
  });
}

HBITMAP LoadSkin(const char* path) {
  return static_cast<HBITMAP>(
      LoadImageA(0, ProgramFolderFile(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

SIZE BitmapSize(HBITMAP b) {
  BITMAP info{};
  if (b) GetObject(b, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

void Blit(HDC hdc, HBITMAP b, int x, int y, int w, int h) {
  if (!b || w <= 0 || h <= 0) return;
  const SIZE s = BitmapSize(b);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, b);
  StretchBlt(hdc, x, y, w, h, mem, 0, 0, s.cx, s.cy, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace

// ---------------------------------------------------------------- window

void CVelmoranDlg::OnResol() {
  int& setting = g_lpApp->C_SettingINI.m_nImageResolution;
  const int old = setting;
  if (old == 0 || old == 1) {
    setting = old == 0 ? 1 : 0;
    if (!SendSimple(CGI_SET_RESOLUTION, "RES", setting)) {
      setting = old;
      SetDriveButtonImage(kResolutionButton, setting);
      AfxMessageBox("Send the change resolution command is failed");
    }
  }
  SetDriveButtonImage(kResolutionButton, setting);
}

void CVelmoranDlg::OnQuility() {
  int& setting = g_lpApp->C_SettingINI.m_nAlarmTriggerQuality;
  const int old = setting;
  if (old >= 0 && old <= 2) {
    setting = (old + 1) % 3;
    if (!SendSimple(CGI_SET_QUALITY, "QUA", setting)) {
      setting = old;
      SetDriveButtonImage(kQualityButton, setting);
      AfxMessageBox("change image quality is failed !!");
    }
  }
  SetDriveButtonImage(kQualityButton, setting);
}

void CVelmoranDlg::OnColorAdjust() {
  if (!g_lpApp->f_VideoActive) {
    AfxMessageBox(kConnectFirst);
    return;
  }
  CCgiRequest request(CGI_GET_COLOR);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  char reply[257] = {};
  LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_COLOR, request.GetBuffer(), nullptr, 0, nullptr, reply, 256,
                        &length, kTimeout, kTimeout)) {
    AfxMessageBox(kSendTimeout);
    return;
  }
  CColorAdjustDialog dialog(this);
  dialog.m_nDeviceContrast = ColorValue(reply, "CON", 128);
  dialog.m_nDeviceBrightness = ColorValue(reply, "BRI", 0);
  dialog.m_nDeviceHue = ColorValue(reply, "HUE", 0);
  dialog.DoModal();
}

// ---------------------------------------------------------------- dialog

BEGIN_MESSAGE_MAP(CColorAdjustDialog, CDialog)
ON_BN_CLICKED(kClose, &CColorAdjustDialog::OnCloseButton)
ON_BN_CLICKED(kDefault, &CColorAdjustDialog::OnButtonDefault)
ON_WM_HSCROLL()
ON_EN_CHANGE(kEditBri, &CColorAdjustDialog::OnChangeEdit1040)
ON_EN_CHANGE(kEditCon, &CColorAdjustDialog::OnChangeEdit1041)
ON_EN_CHANGE(kEditHue, &CColorAdjustDialog::OnChangeEdit1042)
ON_EN_CHANGE(kEditSat, &CColorAdjustDialog::OnChangeEdit1043)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CColorAdjustDialog::CColorAdjustDialog(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

CColorAdjustDialog::~CColorAdjustDialog() {
  for (HBITMAP& b : m_hFrame)
    if (b) DeleteObject(b);
}

void CColorAdjustDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Slider(dx, kSliderBri, m_nSliderBrightness);
  DDX_Slider(dx, kSliderCon, m_nSliderContrast);
  DDX_Slider(dx, kSliderHue, m_nSliderHue);
  DDX_Slider(dx, kSliderSat, m_nSliderSaturation);
  DDX_Text(dx, kEditBri, m_nEditBrightness);
  DDX_Text(dx, kEditCon, m_nEditContrast);
  DDX_Text(dx, kEditHue, m_nEditHue);
  DDX_Text(dx, kEditSat, m_nEditSaturation);
}

BOOL CColorAdjustDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The window: 304 x 196 with round corners, centred in the work area.
  RECT work{0, 0, 1024, 768};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  ::w32::SetWindowPos(m_hWnd, 0, work.left + (work.right - work.left - kWidth) / 2,
                      work.top + (work.bottom - work.top - kHeight) / 2, kWidth, kHeight,
                      SWP_NOZORDER);
  ::w32::SetWindowRgn(m_hWnd, CreateRoundRectRgn(0, 0, kWidth, kHeight, 5, 5), TRUE);

  static const char* const kFrame[9] = {
      "BMP\\TitleLeft.bmp",    "BMP\\TitleRight.bmp",    "BMP\\TilteBar_ess.bmp",
      "BMP\\LeftSide_ess.bmp", "BMP\\RightSide_ess.bmp", "BMP\\BottomLeft.bmp",
      "BMP\\BottomRight.bmp",  "BMP\\Bottom_ess.bmp",    "BMP\\Player_Logo.bmp"};
  for (int i = 0; i < 9; ++i) {
    m_hFrame[i] = LoadSkin(kFrame[i]);
    if (!m_hFrame[i]) return TRUE;  // without its frame the dialog stays plain
  }
  m_bSkinned = true;

  auto place = [this](int id, int x, int y, int w, int h) {
    ::w32::SetWindowPos(::w32::GetDlgItem(m_hWnd, id), 0, x, y, w, h, SWP_NOZORDER);
  };
  place(kSliderBri, 60, 47, 150, 20);
  place(kEditBri, 240, 47, 40, 20);
  place(kSliderCon, 60, 87, 150, 20);
  place(kEditCon, 240, 87, 40, 20);
  place(kSliderHue, 60, 127, 150, 20);
  place(kEditHue, 240, 127, 40, 20);
  place(IDOK, 125, 160, 88, 25);
  place(IDCANCEL, 216, 160, 44, 25);
  place(kDefault, 34, 160, 88, 25);
  place(kClose, 280, 8, 13, 13);
  m_Apply.SubclassDlgItem(IDOK, this);
  m_Apply.LoadButtonBitmap("BMP\\Dialog_apply.bmp", "BMP\\Dialog_apply_over.bmp",
                           "BMP\\Dialog_apply_over.bmp", VTX_HOVER);
  m_Ok.SubclassDlgItem(IDCANCEL, this);
  m_Ok.LoadButtonBitmap("BMP\\Dialog_ok.bmp", "BMP\\Dialog_ok_over.bmp", "BMP\\Dialog_ok_over.bmp",
                        VTX_HOVER);
  m_Default.SubclassDlgItem(kDefault, this);
  m_Default.LoadButtonBitmap("BMP\\Dialog_default.bmp", "BMP\\Dialog_default_over.bmp",
                             "BMP\\Dialog_default_over.bmp", VTX_HOVER);
  m_Close.SubclassDlgItem(kClose, this);
  m_Close.LoadButtonBitmap("BMP\\Title_Bar_Close.bmp", "BMP\\Title_Bar_Close_a.bmp",
                           "BMP\\Title_Bar_Close_a.bmp", VTX_HOVER);

  for (int id : {kSliderBri, kSliderCon, kSliderHue}) {
    const HWND slider = ::w32::GetDlgItem(m_hWnd, id);
    ::w32::SendMessage(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 255));
    ::w32::SendMessage(slider, TBM_SETPAGESIZE, 0, 10);
    ::w32::SendMessage(slider, TBM_SETTICFREQ, 1, 0);
  }
  if (ShiftedModel()) {
    m_nEditBrightness = ShiftColorValue(m_nDeviceBrightness);
    m_nEditContrast = m_nDeviceContrast;
    m_nEditHue = ShiftColorValue(m_nDeviceHue);
  } else if (MultiChannel626M()) {
    m_nEditBrightness = m_nDeviceBrightness;
    m_nEditContrast = m_nDeviceContrast;
    m_nEditHue = m_nDeviceHue;
  } else {
    m_nEditContrast = m_nDeviceContrast;
  }
  m_nSliderBrightness = m_nEditBrightness;
  m_nSliderContrast = m_nEditContrast;
  m_nSliderHue = m_nEditHue;
  m_nSliderSaturation = m_nEditSaturation;

  m_ToolTip.Create(this);
  static const struct {
    int id;
    const char* bitmap;
    int y;
  } kIcons[3] = {{8523, "BMP\\Dialog_Brightness.bmp", 47},
                 {8524, "BMP\\Dialog_Contrast.bmp", 87},
                 {8525, "BMP\\Dialog_Hue.bmp", 127}};
  for (int i = 0; i < 3; ++i) {
    const RECT r{15, kIcons[i].y, 35, kIcons[i].y + 20};
    m_Icons[i].Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, kIcons[i].id);
    m_Icons[i].LoadButtonBitmap(kIcons[i].bitmap, VTX_SINGLE);
    char tip[80] = {};
    LoadStringA(0, kIcons[i].id, tip, sizeof tip);
    m_ToolTip.AddTool(&m_Icons[i], tip);
  }
  m_ToolTip.Activate(TRUE);
  UpdateData(FALSE);
  return TRUE;
}

void CColorAdjustDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  int brightness = m_nDeviceBrightness;
  int hue = ShiftColorValue(m_nEditHue);
  if (ShiftedModel()) {
    brightness = ShiftColorValue(m_nEditBrightness);
  } else if (MultiChannel626M()) {
    brightness = m_nEditBrightness;
    hue = m_nEditHue;
  }
  m_nDeviceBrightness = brightness;
  m_nDeviceContrast = m_nEditContrast;
  m_nDeviceHue = hue;
  CCgiRequest request(CGI_SET_COLOR);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddIntParam("CON", m_nDeviceContrast);
  request.AddIntParam("BRI", m_nDeviceBrightness);
  request.AddIntParam("HUE", m_nDeviceHue);
  if (!IxtalSendCommand(CGI_SET_COLOR, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0,
                        nullptr, kTimeout, kTimeout))
    AfxMessageBox(kSendTimeout);
}

void CColorAdjustDialog::OnCancel() { EndDialog(IDCANCEL); }

void CColorAdjustDialog::OnCloseButton() { EndDialog(IDCANCEL); }

void CColorAdjustDialog::OnButtonDefault() {
  if (ShiftedModel()) {
    m_nEditBrightness = 175;
    m_nEditContrast = 150;
    m_nEditHue = 130;
    m_nEditSaturation = 128;
  } else if (MultiChannel626M()) {
    m_nEditBrightness = m_nEditContrast = m_nEditHue = m_nEditSaturation = 128;
  }
  m_nSliderBrightness = m_nEditBrightness;
  m_nSliderContrast = m_nEditContrast;
  m_nSliderHue = m_nEditHue;
  m_nSliderSaturation = m_nEditSaturation;
  UpdateData(FALSE);
}

void CColorAdjustDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (!bar) return;
  const HWND slider = bar->m_hWnd;
  const int current = int(::w32::SendMessage(slider, TBM_GETPOS, 0, 0));
  const int page = int(::w32::SendMessage(slider, TBM_GETPAGESIZE, 0, 0));
  int value;
  switch (code) {
    case 0:
    case 1:
      value = current;
      break;
    case 2:
      value = current - page;
      break;
    case 3:
      value = current + page;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      value = int(short(pos));
      break;
    default:
      return;
  }
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  switch (::w32::GetDlgCtrlID(bar->m_hWnd)) {
    case kSliderBri:
      m_nSliderBrightness = m_nEditBrightness = value;
      break;
    case kSliderCon:
      m_nSliderContrast = m_nEditContrast = value;
      break;
    case kSliderHue:
      m_nSliderHue = m_nEditHue = value;
      break;
    case kSliderSat:
      m_nSliderSaturation = m_nEditSaturation = value;
      break;
    default:
      return;
  }
  UpdateData(FALSE);
}

void CColorAdjustDialog::EditChanged(int editId, int& editValue, int& sliderValue) {
  char text[32] = {};
  ::w32::GetDlgItemText(m_hWnd, editId, text, sizeof text);
  int value = editValue;
  if (std::sscanf(text, "%d", &value) != 1) return;  // not a number: the value stays
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  editValue = sliderValue = value;
  UpdateData(FALSE);
}

void CColorAdjustDialog::OnChangeEdit1040() {
  EditChanged(kEditBri, m_nEditBrightness, m_nSliderBrightness);
}
void CColorAdjustDialog::OnChangeEdit1041() {
  EditChanged(kEditCon, m_nEditContrast, m_nSliderContrast);
}
void CColorAdjustDialog::OnChangeEdit1042() { EditChanged(kEditHue, m_nEditHue, m_nSliderHue); }
void CColorAdjustDialog::OnChangeEdit1043() {
  EditChanged(kEditSat, m_nEditSaturation, m_nSliderSaturation);
}

void CColorAdjustDialog::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(m_hWnd, &ps);
  const RECT all{0, 0, kWidth, kHeight};
  HBRUSH back = CreateSolidBrush(RGB(0xDD, 0xDD, 0xDD));
  FillRect(hdc, &all, back);
  DeleteObject(back);
  if (m_bSkinned) {
    const SIZE tl = BitmapSize(m_hFrame[0]), tr = BitmapSize(m_hFrame[1]);
    const SIZE ls = BitmapSize(m_hFrame[3]), rs = BitmapSize(m_hFrame[4]);
    const SIZE bl = BitmapSize(m_hFrame[5]), br = BitmapSize(m_hFrame[6]);
    const SIZE logo = BitmapSize(m_hFrame[8]);
    Blit(hdc, m_hFrame[0], 0, 0, tl.cx, tl.cy);
    Blit(hdc, m_hFrame[2], tl.cx, 0, kWidth - tl.cx - tr.cx, tl.cy);
    Blit(hdc, m_hFrame[1], kWidth - tr.cx, 0, tr.cx, tr.cy);
    Blit(hdc, m_hFrame[3], 0, tl.cy, ls.cx, kHeight - tl.cy - bl.cy);
    Blit(hdc, m_hFrame[4], kWidth - rs.cx, tr.cy, rs.cx, kHeight - tr.cy - br.cy);
    Blit(hdc, m_hFrame[5], 0, kHeight - bl.cy, bl.cx, bl.cy);
    Blit(hdc, m_hFrame[7], bl.cx, kHeight - bl.cy, kWidth - bl.cx - br.cx, bl.cy);
    Blit(hdc, m_hFrame[6], kWidth - br.cx, kHeight - br.cy, br.cx, br.cy);
    Blit(hdc, m_hFrame[8], 8, (tl.cy - logo.cy) / 2, logo.cx, logo.cy);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0, 0, 0));
  for (int y : {47, 87, 127}) {
    TextOutA(hdc, 50, y, "-", 1);
    TextOutA(hdc, 215, y, "+", 1);
  }
  EndPaint(m_hWnd, &ps);
}

void CColorAdjustDialog::OnLButtonDown(UINT, CPoint point) {
  // Anywhere in the client area drags the window, as its caption would.
  ::w32::PostMessage(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

BOOL CColorAdjustDialog::PreTranslateMessage(MSG* msg) {
  if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}
