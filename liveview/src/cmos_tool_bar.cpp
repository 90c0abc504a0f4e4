// The sensor toolbar of the single-camera unit.
#include "liveview/cmos_tool_bar.h"

#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/program_folder.h"
#include "core/transport.h"
#include "liveview/window_messages.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr UINT kSendTimeout = 4064;
constexpr int kWidth = 45, kHeight = 300;
constexpr int kFirstButton = 8600;

struct ToolButton {
  UINT id;
  int x, y, w, h;
  const char* up;
  const char* down;
  WORD kind;
};
const ToolButton kButtons[8] = {
    {8600, 6, 10, 30, 30, "BMP\\CMOS\\FullFrame_UP.bmp", "BMP\\CMOS\\FullFrame_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8601, 6, 44, 30, 30, "BMP\\CMOS\\QFrame_LT_UP.bmp", "BMP\\CMOS\\QFrame_LT_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8602, 6, 78, 30, 30, "BMP\\CMOS\\QFrame_RT_UP.bmp", "BMP\\CMOS\\QFrame_RT_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8603, 6, 112, 30, 30, "BMP\\CMOS\\QFrame_LB_UP.bmp", "BMP\\CMOS\\QFrame_LB_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8604, 6, 146, 30, 30, "BMP\\CMOS\\QFrame_RB_UP.bmp", "BMP\\CMOS\\QFrame_RB_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8605, 6, 180, 30, 30, "BMP\\CMOS\\QFrame_CN_UP.bmp", "BMP\\CMOS\\QFrame_CN_DOWN.bmp",
     VTX_PAIR_CYCLE},
    {8606, 6, 214, 30, 30, "BMP\\CMOS\\CMOS_HR_UP.bmp", "BMP\\CMOS\\CMOS_HR_DOWN.bmp", VTX_TOGGLE},
    {8607, 6, 248, 30, 30, "BMP\\CMOS\\CMOS_VR_UP.bmp", "BMP\\CMOS\\CMOS_VR_DOWN.bmp", VTX_TOGGLE},
};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CCmosToolBar::IDD;
    t.caption = "Sensor";
    t.style = DS_SETFONT | WS_POPUP;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 30;
    t.cy = 200;
    RegisterDialogTemplate(t);
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(CCmosToolBar, CDialog)
ON_WM_PAINT()
ON_BN_CLICKED(8600, &CCmosToolBar::OnFullFrame)
ON_BN_CLICKED(8601, &CCmosToolBar::OnQFrameLT)
ON_BN_CLICKED(8602, &CCmosToolBar::OnQFrameRT)
ON_BN_CLICKED(8603, &CCmosToolBar::OnQFrameLB)
ON_BN_CLICKED(8604, &CCmosToolBar::OnQFrameRB)
ON_BN_CLICKED(8605, &CCmosToolBar::OnQFrameCN)
ON_BN_CLICKED(8606, &CCmosToolBar::OnCmosHR)
ON_BN_CLICKED(8607, &CCmosToolBar::OnCmosVR)
ON_MESSAGE(WM_SENSORSTATE, &CCmosToolBar::OnCmosState)
END_MESSAGE_MAP()

CCmosToolBar::CCmosToolBar(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

CCmosToolBar::~CCmosToolBar() {
  if (m_hBackground) DeleteObject(m_hBackground);
  delete m_pToolTip;
  for (CVtxButton& b : m_Buttons)
    if (b.m_hWnd) b.DestroyWindow();
}

BOOL CCmosToolBar::Create(CWnd* parent) { return CDialog::Create(IDD, parent); }

BOOL CCmosToolBar::OnInitDialog() {
  CDialog::OnInitDialog();
  ::w32::SetWindowPos(m_hWnd, 0, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  m_pToolTip = new CToolTipCtrl;
  if (!m_pToolTip->Create(this)) return FALSE;
  m_hBackground = static_cast<HBITMAP>(LoadImageA(0, ProgramFolderFile("BMP\\CMOS\\ToolBarBG.bmp"),
                                                  IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!m_hBackground) return FALSE;
  BITMAP info{};
  GetObject(m_hBackground, sizeof info, &info);
  m_nBackgroundWidth = info.bmWidth;
  m_nBackgroundHeight = info.bmHeight;
  for (int i = 0; i < 8; ++i) {
    const ToolButton& b = kButtons[i];
    const RECT r{b.x, b.y, b.x + b.w, b.y + b.h};
    m_Buttons[i].Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, this, b.id);
    char tip[80] = {};
    LoadStringA(0, b.id, tip, sizeof tip);
    m_pToolTip->AddTool(&m_Buttons[i], tip);
    if (b.kind == VTX_PAIR_CYCLE) {
      const VtxImagePair pairs[2] = {{b.up, b.up}, {b.down, b.down}};
      m_Buttons[i].LoadButtonBitmap(2, pairs, b.kind);
    } else {
      m_Buttons[i].LoadButtonBitmap(b.up, b.down, b.down, b.kind);
    }
  }
  m_bButtonsMade = true;
  ShowFramingButtons();
  m_pToolTip->Activate(TRUE);
  return TRUE;
}

void CCmosToolBar::ShowFramingButtons() {
  if (!m_bButtonsMade) return;
  for (int n = 0; n < 6; ++n) m_Buttons[n].SetImageIndex(n == m_bFramingMode ? 1 : 0);
}

void CCmosToolBar::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (m_hBackground) {
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, m_hBackground);
    StretchBlt(hdc, 0, 0, kWidth, kHeight, mem, 0, 0, m_nBackgroundWidth, m_nBackgroundHeight,
               SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  EndPaint(m_hWnd, &ps);
}

void CCmosToolBar::SendZoomMode(int mode) {
  // The pictures keep the mode the device last reported until it reports the new one.
  ShowFramingButtons();
  CCgiRequest request(CGI_OV9653_ZOOM);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddIntParam("MODE", mode);
  if (!IxtalSendCommand(CGI_OV9653_ZOOM, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0,
                        nullptr, kTimeout, kTimeout))
    AfxMessageBox(kSendTimeout);
}

void CCmosToolBar::OnFullFrame() { SendZoomMode(0); }
void CCmosToolBar::OnQFrameLT() { SendZoomMode(1); }
void CCmosToolBar::OnQFrameRT() { SendZoomMode(2); }
void CCmosToolBar::OnQFrameLB() { SendZoomMode(3); }
void CCmosToolBar::OnQFrameRB() { SendZoomMode(4); }
void CCmosToolBar::OnQFrameCN() { SendZoomMode(5); }

void CCmosToolBar::SendRotate(bool horizontalFirst, int first, int second) {
  CCgiRequest request(CGI_OV9653_ROTATE);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddIntParam(horizontalFirst ? "HR" : "VR", first);
  request.AddIntParam(horizontalFirst ? "VR" : "HR", second);
  if (!IxtalSendCommand(CGI_OV9653_ROTATE, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0,
                        nullptr, kTimeout, kTimeout))
    AfxMessageBox(kSendTimeout);
}

void CCmosToolBar::OnCmosHR() { SendRotate(true, m_bHorizontalFlip ? 0 : 1, m_bVerticalFlip); }
void CCmosToolBar::OnCmosVR() { SendRotate(false, m_bVerticalFlip ? 0 : 1, m_bHorizontalFlip); }

LRESULT CCmosToolBar::OnCmosState(WPARAM wParam, LPARAM) {
  const BYTE mode = BYTE(wParam & 0x0F);
  const BYTE h = (wParam & 0x80) ? 1 : 0;
  const BYTE v = (wParam & 0x40) ? 1 : 0;
  if (mode == m_bFramingMode && h == m_bHorizontalFlip && v == m_bVerticalFlip) return 0;
  m_bFramingMode = mode;
  m_bHorizontalFlip = h;
  m_bVerticalFlip = v;
  ShowFramingButtons();
  return 0;
}

BOOL CCmosToolBar::PreTranslateMessage(MSG* msg) {
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->RelayEvent(msg);
  // Enter and Esc would close the modeless toolbar.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
      (msg->hwnd == m_hWnd || ::w32::IsChild(m_hWnd, msg->hwnd)))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}
