#include "core/unreferenced_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/dialog_template.h"
#include "core/program_folder.h"
#include "core/transport.h"
#include "w32/dialogs.h"
#include "w32/resources.h"

using namespace w32;

int g_nDetectDots = 1;

namespace {

constexpr UINT_PTR kDetectAnimate = 1037, kDetectGiveUp = 1038;
constexpr int IDC_DETECT_TEXT = 1092, IDC_DETECT_NOTE = 1002, IDC_DETECT_CANCEL = 1197;
constexpr int IDC_MULTI_CH = 1468, IDC_LONG_BUZZER = 1068, IDC_SHORT_BUZZER = 1069;
constexpr int IDC_BIT_RATE = 1041, IDC_GOP = 1266, IDC_WIDTH = 1267, IDC_HEIGHT = 1268;
constexpr int IDC_ADDRESS_LIST = 1470;
constexpr UINT kDetectIcon = 157;

constexpr auto Item = ShownItem;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The detect-server icon: a round lamp.
    RegisterIcon(kDetectIcon, [](HDC dc, HDC mask, int size) {
      HBRUSH lamp = CreateSolidBrush(RGB(0, 160, 0));
      HGDIOBJ old = SelectObject(dc, lamp);
      Ellipse(dc, 2, 2, size - 2, size - 2);
      SelectObject(dc, old);
      DeleteObject(lamp);
      HGDIOBJ white = SelectObject(mask, GetStockObject(WHITE_BRUSH));
      Ellipse(mask, 2, 2, size - 2, size - 2);
      SelectObject(mask, white);
    });
    DialogTemplate d =
        DialogFrame(IDD_DETECT_SERVER, "", WS_POPUP | DS_MODALFRAME | DS_CENTER, 180, 60);
    d.items = {Item("Static", -1, "#157", 6, 6, 20, 20, SS_ICON),
               Item("Static", -1, "#157", 154, 6, 20, 20, SS_ICON),
               Item("Static", IDC_DETECT_TEXT, "", 32, 8, 118, 10, SS_LEFT),
               Item("Static", IDC_DETECT_NOTE, "", 32, 22, 118, 10, SS_LEFT),
               Item("Button", IDC_DETECT_CANCEL, "Cancel", 65, 38, 50, 15, BS_PUSHBUTTON)};
    RegisterDialogTemplate(d);

    DialogTemplate b = DialogFrame(IDD_BUZZER_TEST, "", WS_POPUP | WS_BORDER, 150, 50);
    b.items = {Item("Button", IDC_MULTI_CH, "test multi ch", 8, 4, 80, 10, BS_CHECKBOX),
               Item("Button", IDC_LONG_BUZZER, "LONG BUZZER", 8, 22, 64, 16, BS_PUSHBUTTON),
               Item("Button", IDC_SHORT_BUZZER, "SHORT BUZZER", 78, 22, 64, 16, BS_PUSHBUTTON)};
    b.items[0].style &= ~WS_VISIBLE;  // made hidden
    RegisterDialogTemplate(b);

    DialogTemplate m = DialogFrame(IDD_MPEG4_STREAM, "MPEG4 Stream Setting",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 170, 100);
    const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    m.items = {Item("Static", -1, "Target Bit Rate :", 8, 10, 60, 10, SS_LEFT),
               Item("Edit", IDC_BIT_RATE, "", 72, 8, 50, 13, edit),
               Item("Static", -1, "kbps", 126, 10, 30, 10, SS_LEFT),
               Item("Static", -1, "GOP :", 8, 26, 60, 10, SS_LEFT),
               Item("Edit", IDC_GOP, "", 72, 24, 50, 13, edit),
               Item("Static", -1, "Image Width :", 8, 42, 60, 10, SS_LEFT),
               Item("Edit", IDC_WIDTH, "", 72, 40, 50, 13, edit),
               Item("Static", -1, "Image Height :", 8, 58, 60, 10, SS_LEFT),
               Item("Edit", IDC_HEIGHT, "", 72, 56, 50, 13, edit),
               Item("Button", IDOK, "OK", 60, 78, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP)};
    RegisterDialogTemplate(m);

    DialogTemplate a = DialogFrame(IDD_APPLICATION_INFO, "", WS_POPUP, 200, 150);
    a.exStyle = WS_EX_TOOLWINDOW;
    // The OK button is a skinned button: owner-drawn from its bitmaps.
    a.items = {Item("Button", IDOK, "OK", 160, 130, 30, 14, BS_OWNERDRAW | WS_TABSTOP)};
    RegisterDialogTemplate(a);

    DialogTemplate l = DialogFrame(IDD_ADDRESS_LIST, "Address Book",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 120);
    l.items = {Item("SysListView32", IDC_ADDRESS_LIST, "", 6, 6, 188, 108, WS_BORDER | LVS_REPORT)};
    RegisterDialogTemplate(l);
  });
}

// Ends the process at once with exit code 0. The standard streams are
// flushed, and nothing else runs: no static destructor, while other threads
// of the process may still be running.
[[noreturn]] void EndProcessAtOnce() {
  std::fflush(nullptr);
  std::_Exit(0);
}

// Lets a press anywhere on a captionless window drag it.
void DragByClient(CWnd* wnd, CPoint point) {
  wnd->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

}  // namespace

// ---- detect server ----

BEGIN_MESSAGE_MAP(CDetectServerDlg, CDialog)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_DETECT_CANCEL, &CDetectServerDlg::OnButtonCancel)
END_MESSAGE_MAP()

CDetectServerDlg::CDetectServerDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_DETECT_SERVER), parent) {}
CDetectServerDlg::~CDetectServerDlg() = default;
INT_PTR CDetectServerDlg::DoModal() { return CDialog::DoModal(); }
void CDetectServerDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CDetectServerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetTimer(kDetectAnimate, 100, nullptr);
  SetTimer(kDetectGiveUp, 20000, nullptr);
  return TRUE;
}

void CDetectServerDlg::OnTimer(UINT_PTR id) {
  if (id == kDetectAnimate) {
    CString text;
    text.LoadString(3029);
    static const char kDots[] = "........................................";  // 40
    text += CString(kDots).Left(g_nDetectDots < 11 ? g_nDetectDots : 11);
    SetDlgItemText(IDC_DETECT_TEXT, text);
    g_nDetectDots = g_nDetectDots >= 11 ? 1 : g_nDetectDots + 1;
    if (g_lpApp != nullptr &&
        WaitForSingleObject(g_lpApp->h_DetectServerEvent, 10) == WAIT_OBJECT_0)
      m_bDetected = 1;
  } else if (id == kDetectGiveUp) {
    AfxMessageBox(4008, MB_OK);
    EndProcessAtOnce();
  }
  UpdateWindow();
  if (m_bDetected) {
    KillTimer(kDetectAnimate);
    KillTimer(kDetectGiveUp);
    EndDialog(0);
  }
  CDialog::OnTimer(id);
}

void CDetectServerDlg::OnButtonCancel() { EndProcessAtOnce(); }

// ---- buzzer test panel ----

BEGIN_MESSAGE_MAP(CBuzzerTestDlg, CDialog)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_BN_CLICKED(IDC_MULTI_CH, &CBuzzerTestDlg::OnCheckTestMultiCh)
ON_BN_CLICKED(IDC_LONG_BUZZER, &CBuzzerTestDlg::OnButtonLongBuzzer)
ON_BN_CLICKED(IDC_SHORT_BUZZER, &CBuzzerTestDlg::OnButtonShortBuzzer)
ON_MESSAGE(WM_USER + 3328, &CBuzzerTestDlg::OnNothing)
ON_MESSAGE(WM_USER + 3329, &CBuzzerTestDlg::OnNothing)
ON_MESSAGE(WM_USER + 3330, &CBuzzerTestDlg::OnNothing)
ON_MESSAGE(WM_USER + 3331, &CBuzzerTestDlg::OnShowMultiChannelBox)
ON_MESSAGE(WM_USER + 3332, &CBuzzerTestDlg::OnHideMultiChannelBox)
ON_MESSAGE(WM_USER + 3333, &CBuzzerTestDlg::OnNothing)
END_MESSAGE_MAP()

CBuzzerTestDlg::CBuzzerTestDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_BUZZER_TEST), parent) {}
CBuzzerTestDlg::~CBuzzerTestDlg() = default;
void CBuzzerTestDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

int CBuzzerTestDlg::OnCreate(LPCREATESTRUCT cs) {
  if (CDialog::OnCreate(cs) == -1) return -1;
  m_nPollTimer = SetTimer(1, 5000, nullptr);
  return 0;
}

void CBuzzerTestDlg::OnClose() {
  if (m_nPollTimer != 0) KillTimer(m_nPollTimer);
  CDialog::OnClose();
}

BOOL CBuzzerTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

void CBuzzerTestDlg::OnTimer(UINT_PTR id) {
  if (g_lpApp != nullptr && g_lpApp->f_VideoActive) PostMessage(WM_USER + 3333, 0, 0);
  CDialog::OnTimer(id);
}

void CBuzzerTestDlg::OnLButtonDown(UINT flags, CPoint point) {
  DragByClient(this, point);
  CDialog::OnLButtonDown(flags, point);
}

void CBuzzerTestDlg::OnPaint() {
  CPaintDC dc(this);
  const float scale = g_lpApp != nullptr ? g_lpApp->fl_UIScale : 1.0f;
  HFONT font = CreateFontA(static_cast<int>(-18 * scale), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc.m_hDC, font);
  SetBkMode(dc.m_hDC, TRANSPARENT);
  SelectObject(dc.m_hDC, old);
  DeleteObject(font);
}

void CBuzzerTestDlg::OnCheckTestMultiCh() {
  m_bTestMultiChannel = !m_bTestMultiChannel;
  ::w32::CheckDlgButton(m_hWnd, IDC_MULTI_CH, m_bTestMultiChannel ? BST_CHECKED : BST_UNCHECKED);
}

LRESULT CBuzzerTestDlg::OnShowMultiChannelBox(WPARAM, LPARAM) {
  GetDlgItem(IDC_MULTI_CH)->ShowWindow(SW_SHOW);
  return 0;
}

LRESULT CBuzzerTestDlg::OnHideMultiChannelBox(WPARAM, LPARAM) {
  GetDlgItem(IDC_MULTI_CH)->ShowWindow(SW_HIDE);
  return 0;
}

void CBuzzerTestDlg::Buzz(bool longBuzz) {
  CCgiRequest request(CGI_SET_BUZZER);
  const CString cookie = GetSessionCookie();
  auto send = [&] {
    IxtalSendCommand(CGI_SET_BUZZER, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                     15, 15);
  };
  if (m_byBuzzerState != 0) {
    // The long button names the time first, the short one the cookie first.
    if (longBuzz) {
      request.AddParam("time", "stop");
      if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
    } else {
      if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
      request.AddParam("time", "stop");
    }
    send();
    m_byBuzzerState = 0;
    request.Reset();
  }
  request.AddParam("time", longBuzz ? "long" : "short");
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  send();
  m_byBuzzerState = longBuzz ? 1 : 2;
  m_dwBuzzerStartTick = GetTickCount();
}

void CBuzzerTestDlg::OnButtonLongBuzzer() { Buzz(true); }
void CBuzzerTestDlg::OnButtonShortBuzzer() { Buzz(false); }

// ---- MPEG-4 stream setting ----

BEGIN_MESSAGE_MAP(CMpeg4StreamDlg, CDialog)
END_MESSAGE_MAP()

CMpeg4StreamDlg::CMpeg4StreamDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_MPEG4_STREAM), parent) {}
CMpeg4StreamDlg::~CMpeg4StreamDlg() = default;

void CMpeg4StreamDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_BIT_RATE, m_dwTargetBitRate);
  DDV_MinMaxDWord(dx, m_dwTargetBitRate, 50, 2000);
  DDX_Text(dx, IDC_GOP, m_dwGOP);
  DDV_MinMaxDWord(dx, m_dwGOP, 1, 65535);
  DDX_Text(dx, IDC_WIDTH, m_dwImageWidth);
  DDV_MinMaxDWord(dx, m_dwImageWidth, 1, 720);
  DDX_Text(dx, IDC_HEIGHT, m_dwImageHeight);
  DDV_MinMaxDWord(dx, m_dwImageHeight, 1, 576);
}

BOOL CMpeg4StreamDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

// ---- application information ----

BEGIN_MESSAGE_MAP(CApplicationInfoDialog, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CApplicationInfoDialog::CApplicationInfoDialog(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_APPLICATION_INFO), parent) {}

CApplicationInfoDialog::~CApplicationInfoDialog() {
  if (m_hBackground) DeleteObject(m_hBackground);
  if (m_hLogo) DeleteObject(m_hLogo);
}

void CApplicationInfoDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_btnOK);
}

BOOL CApplicationInfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, 304, 238, SWP_NOMOVE | SWP_NOZORDER);
  ::w32::SetWindowRgn(m_hWnd, CreateRoundRectRgn(0, 0, 304, 238, 10, 10), TRUE);
  // The pictures come from the skin folder, as every skinned window's do;
  // without either the window stays as it is so far.
  m_hBackground = static_cast<HBITMAP>(LoadImageA(0, ProgramFolderFile("BMP\\login_background.bmp"),
                                                  IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (m_hBackground == 0) return FALSE;
  GetObject(m_hBackground, sizeof(m_bmBackground), &m_bmBackground);
  m_hLogo = static_cast<HBITMAP>(LoadImageA(0, ProgramFolderFile("BMP\\KORVEX_LOGO.bmp"),
                                            IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (m_hLogo == 0) return FALSE;
  GetObject(m_hLogo, sizeof(m_bmLogo), &m_bmLogo);
  m_btnOK.SetWindowPos(nullptr, 250, 200, 49, 25, SWP_NOZORDER);
  m_btnOK.LoadButtonBitmap("BMP\\login_ok.bmp", "BMP\\login_ok_over.bmp", "BMP\\login_ok_over.bmp",
                           VTX_TOGGLE);
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  ::w32::SetWindowPos(m_hWnd, HWND_NOTOPMOST, ((work.right - work.left) - 304) / 2,
                      ((work.bottom - work.top) - 238) / 2, 0, 0, SWP_NOSIZE);
  m_strVersion = "Version : 0.0.1.8";
  return TRUE;
}

void CApplicationInfoDialog::OnPaint() {
  CPaintDC dc(this);
  HDC mem = CreateCompatibleDC(dc.m_hDC);
  if (m_hBackground) {
    HGDIOBJ old = SelectObject(mem, m_hBackground);
    StretchBlt(dc.m_hDC, 0, 0, 304, 238, mem, 0, 0, m_bmBackground.bmWidth, m_bmBackground.bmHeight,
               SRCCOPY);
    SelectObject(mem, old);
  }
  if (m_hLogo) {
    HGDIOBJ old = SelectObject(mem, m_hLogo);
    StretchBlt(dc.m_hDC, 12, 38, 71, 74, mem, 0, 0, m_bmLogo.bmWidth, m_bmLogo.bmHeight, SRCCOPY);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  SetBkMode(dc.m_hDC, TRANSPARENT);
  SetTextColor(dc.m_hDC, RGB(0, 0, 0));
  TextOutA(dc.m_hDC, 160, 50, m_strVersion, m_strVersion.GetLength());
}

void CApplicationInfoDialog::OnLButtonDown(UINT flags, CPoint point) {
  DragByClient(this, point);
  CDialog::OnLButtonDown(flags, point);
}

// ---- address list ----

BEGIN_MESSAGE_MAP(CAddressListDlg, CDialog)
END_MESSAGE_MAP()

CAddressListDlg::CAddressListDlg(CWnd* parent)
    : CDialog((RegisterTemplates(), IDD_ADDRESS_LIST), parent) {}
CAddressListDlg::~CAddressListDlg() = default;
void CAddressListDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CAddressListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}
