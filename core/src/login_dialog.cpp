#include "core/login_dialog.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "config/dlg_get_path.h"
#include "config/upgrade_fw_dlg.h"
#include "core/address_book.h"
#include "core/app_state.h"
#include "core/connect_dlg.h"
#include "core/copy_program.h"
#include "core/device_search.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "core/program_folder.h"
#include "core/text_helpers.h"
#include "core/utilities.h"
#include "w32/fs.h"
#include "w32/proc.h"
#include "w32/resources.h"

using w32::DWORD;

namespace {
constexpr w32::UINT IDS_BAD_CREDENTIALS = 4081;
constexpr w32::UINT IDS_EXECUTE_PLAYER_PROGRAM_FAILED = 4098;
constexpr w32::COLORREF kTrackColour = w32::RGB(157, 216, 244);
constexpr w32::COLORREF kMessageColour = w32::RGB(0, 20, 255);
constexpr int kTrackX = 74, kTrackY = 245;

const char* const kFrameFiles[11] = {
    "BMP\\LOGIN\\spacer.bmp",       "BMP\\LOGIN\\left_top.bmp",    "BMP\\LOGIN\\right_top.bmp",
    "BMP\\LOGIN\\top_middle1.bmp",  "BMP\\LOGIN\\top_middle2.bmp", "BMP\\LOGIN\\left_middle.bmp",
    "BMP\\LOGIN\\right_middle.bmp", "BMP\\LOGIN\\left_down.bmp",   "BMP\\LOGIN\\right_down.bmp",
    "BMP\\LOGIN\\down_middle.bmp",  "BMP\\LOGIN\\running.bmp"};
enum {
  kSpacer,
  kLeftTop,
  kRightTop,
  kTopMiddle1,
  kTopMiddle2,
  kLeftMiddle,
  kRightMiddle,
  kLeftDown,
  kRightDown,
  kDownMiddle,
  kRunning
};

// Ends a worker: a short wait, then termination; the handle is closed.
void EndWorker(w32::HANDLE& thread) {
  if (!thread) return;
  if (w32::WaitForSingleObject(thread, 30) != w32::WAIT_OBJECT_0) w32::TerminateThread(thread, 31);
  w32::CloseHandle(thread);
  thread = 0;
}

// An edit of the template, at its place in dialog units (two pixels each).
w32::DialogItemTemplate Edit(int id, DWORD extra, int x = 0, int y = 0, int cx = 100, int cy = 14) {
  w32::DialogItemTemplate item;
  item.className = "Edit";
  item.id = id;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = w32::WS_VISIBLE | w32::WS_BORDER | w32::WS_TABSTOP | w32::ES_AUTOHSCROLL | extra;
  return item;
}
}  // namespace

const LoginSkinButton g_LoginSkinButtons[7] = {
    {30,
     50,
     64,
     84,
     8440,
     8440,
     {"BMP\\LOGIN\\address.bmp", "BMP\\LOGIN\\address_over.bmp", "BMP\\LOGIN\\address_down.bmp",
      "BMP\\LOGIN\\address.bmp"},
     0},
    {80,
     50,
     114,
     84,
     8441,
     8441,
     {"BMP\\LOGIN\\search.bmp", "BMP\\LOGIN\\search_over.bmp", "BMP\\LOGIN\\search_down.bmp",
      "BMP\\LOGIN\\search.bmp"},
     0},
    {130,
     50,
     164,
     84,
     8442,
     8442,
     {"BMP\\LOGIN\\player.bmp", "BMP\\LOGIN\\player_over.bmp", "BMP\\LOGIN\\player_down.bmp",
      "BMP\\LOGIN\\player.bmp"},
     0},
    {230,
     50,
     264,
     84,
     8527,
     8527,
     {"BMP\\LOGIN\\download.BMP", "BMP\\LOGIN\\download_over.bmp", "BMP\\LOGIN\\download_down.bmp",
      "BMP\\LOGIN\\download.bmp"},
     0},
    {180,
     50,
     214,
     84,
     8443,
     8443,
     {"BMP\\LOGIN\\copy.bmp", "BMP\\LOGIN\\copy_over.bmp", "BMP\\LOGIN\\copy_down.bmp",
      "BMP\\LOGIN\\copy.bmp"},
     0},
    {50,
     275,
     82,
     307,
     8444,
     8444,
     {"BMP\\LOGIN\\enter.bmp", "BMP\\LOGIN\\enter_over.bmp", "BMP\\LOGIN\\enter_down.bmp",
      "BMP\\LOGIN\\enter.bmp"},
     0},
    {215,
     275,
     247,
     307,
     8445,
     8445,
     {"BMP\\LOGIN\\cancel.bmp", "BMP\\LOGIN\\cancel_over.bmp", "BMP\\LOGIN\\cancel_down.bmp",
      "BMP\\LOGIN\\cancel.bmp"},
     0},
};

const LoginFieldIcon g_LoginFieldIcons[4] = {
    {30, 100, 58, 128, 8528, 8528, "BMP\\LOGIN\\name.BMP", 0},
    {30, 136, 58, 164, 8529, 8529, "BMP\\LOGIN\\password.BMP", 1},
    {30, 172, 58, 200, 8530, 8530, "BMP\\LOGIN\\ip.BMP", 2},
    {30, 208, 58, 236, 8531, 8531, "BMP\\LOGIN\\port.BMP", 3},
};

void RegisterLoginDialogResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    w32::DialogTemplate t;
    t.id = IDD_LOGIN_DIALOG;
    t.style = w32::WS_POPUP | w32::WS_VISIBLE;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    t.cx = 203;
    t.cy = 227;
    // The user-name edit comes first so that it takes the focus. The edits
    // stand in their places already (within the pixel that dialog units
    // allow), so that a dialog whose skin files are missing, and whose set-up
    // therefore ends before it moves them, can still be typed into.
    t.items = {Edit(IDC_LOGIN_USER, 0, 46, 50, 90, 14),
               Edit(IDC_LOGIN_PASSWORD, w32::ES_PASSWORD, 46, 68, 90, 14),
               Edit(IDC_LOGIN_ADDRESS, 0, 46, 86, 90, 14),
               Edit(IDC_LOGIN_PORT, 0, 46, 104, 50, 14)};
    w32::DialogItemTemplate bitrate = Edit(IDC_LOGIN_BITRATE, w32::WS_DISABLED);
    bitrate.style &= ~w32::WS_VISIBLE;
    t.items.push_back(bitrate);
    w32::DialogItemTemplate label;
    label.className = "Static";
    label.id = -1;
    label.text = "BitRate:";
    t.items.push_back(label);
    w32::RegisterDialogTemplate(t);
    // The two field icons without a text of their own in the table.
    w32::RegisterString(8530, "IP");
    w32::RegisterString(8531, "Port");
  });
}

BEGIN_MESSAGE_MAP(LoginDialog, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_BN_CLICKED(8440, &LoginDialog::OnAddressBookButton)
ON_BN_CLICKED(8441, &LoginDialog::OnSearchButton)
ON_BN_CLICKED(8442, &LoginDialog::OnPlayerButton)
ON_BN_CLICKED(8443, &LoginDialog::OnCopyProgramButton)
ON_BN_CLICKED(8444, &LoginDialog::OnConnectButton)
ON_BN_CLICKED(8445, &LoginDialog::OnCancelButton)
ON_BN_CLICKED(8527, &LoginDialog::OnUpgradeFirmwareButton)
ON_EN_CHANGE(IDC_LOGIN_PORT, &LoginDialog::OnChangePort)
ON_MESSAGE(WM_LOGINRESULT, &LoginDialog::OnLoginResult)
ON_MESSAGE(WM_LOGINANIMATE, &LoginDialog::OnAnimate)
ON_MESSAGE(WM_STARTCONNECT, &LoginDialog::OnStartConnect)
ON_MESSAGE(WM_LOGINDONE, &LoginDialog::OnLoginSucceeded)
ON_WM_DESTROY()
END_MESSAGE_MAP()

LoginDialog::LoginDialog(CWnd* parent)
    : CDialog((RegisterLoginDialogResources(), IDD_LOGIN_DIALOG), parent) {
  m_hStopEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  const Rect16 frame[7] = {{0, 0, 304, 341},  {0, 0, 21, 34},       {278, 0, 304, 34},
                           {0, 319, 25, 341}, {280, 319, 304, 341}, {21, 0, 278, 12},
                           {21, 12, 278, 34}};
  std::memcpy(m_rcFrame, frame, sizeof(frame));
}

// Signals the stop event and ends the login and animation threads.
void LoginDialog::StopWorkers() {
  if (m_hStopEvent) w32::SetEvent(m_hStopEvent);
  EndWorker(m_hLoginThread);
  EndWorker(m_hAnimateThread);
}

// The login and animation threads read the dialog's window handle, which
// the window's end clears: they end before the window does.
void LoginDialog::OnDestroy() {
  StopWorkers();
  CDialog::OnDestroy();
}

LoginDialog::~LoginDialog() {
  StopWorkers();
  if (m_hStopEvent) w32::CloseHandle(m_hStopEvent);
  m_hStopEvent = 0;
  m_pToolTip.reset();
  for (FrameBitmap& b : m_FrameBitmaps)
    if (b.handle) w32::DeleteObject(b.handle);
  for (FrameBitmap& b : m_DigitBitmaps)
    if (b.handle) w32::DeleteObject(b.handle);
}

void LoginDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_LOGIN_ADDRESS, m_strAddress);
  DDX_Text(dx, IDC_LOGIN_USER, m_strUserName);
  DDX_Text(dx, IDC_LOGIN_PASSWORD, m_strPassword);
  DDX_Text(dx, IDC_LOGIN_PORT, m_strPort);
  DDX_Text(dx, IDC_LOGIN_BITRATE, m_strBitRate);
}

w32::BOOL LoginDialog::PreTranslateMessage(w32::MSG* msg) {
  if (m_pToolTip) m_pToolTip->RelayEvent(msg);
  if (msg->message == w32::WM_KEYDOWN && msg->wParam == w32::VK_RETURN) {
    PostMessage(WM_STARTCONNECT, 0, 0);
    return w32::TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

w32::BOOL LoginDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  MoveWindow(0, 0, 304, 341);
  m_rgnWindow.CreateRoundRectRgn(0, 0, 304, 341, 15, 15);
  // The window keeps a region of its own; ours stays for the painting.
  w32::HRGN shape = w32::CreateRectRgn(0, 0, 0, 0);
  w32::CombineRgn(shape, static_cast<w32::HRGN>(m_rgnWindow.m_hObject), 0, w32::RGN_COPY);
  SetWindowRgn(shape, w32::TRUE);
  CenterWindow();
  auto load = [](const char* path, FrameBitmap& out) {
    out.handle = static_cast<w32::HBITMAP>(
        w32::LoadImageA(0, ProgramFolderFile(path), w32::IMAGE_BITMAP, 0, 0, w32::LR_LOADFROMFILE));
    if (!out.handle) return false;
    w32::GetObject(out.handle, sizeof(out.info), &out.info);
    return true;
  };
  for (int i = 0; i < 11; ++i)
    if (!load(kFrameFiles[i], m_FrameBitmaps[i])) return w32::FALSE;
  for (int i = 0; i < 11; ++i) {
    CString path;
    if (i < 10)
      path.Format("BMP\\LOGIN\\login_%d.bmp", i);
    else
      path = "BMP\\LOGIN\\login_point.bmp";
    if (!load(path, m_DigitBitmaps[i])) return w32::FALSE;
  }
  m_pToolTip = std::make_unique<CToolTipCtrl>();
  if (!m_pToolTip->Create(this, w32::TTS_ALWAYSTIP)) {
    m_pToolTip.reset();
    return w32::FALSE;
  }
  m_pToolTip->AddTool(this, "LOGIN");
  for (int i = 0; i < 7; ++i) {
    const LoginSkinButton& row = g_LoginSkinButtons[i];
    m_Buttons[i].Create(
        "", w32::WS_CHILD | w32::WS_VISIBLE | w32::WS_TABSTOP | w32::BS_OWNERDRAW | w32::BS_BITMAP,
        CRect(row.left, row.top, row.right, row.bottom), this, row.id);
    m_pToolTip->AddTool(&m_Buttons[i], row.textId);
  }
  for (int i = 0; i < 4; ++i) {
    const LoginFieldIcon& row = g_LoginFieldIcons[i];
    m_FieldIcons[i].Create("", w32::WS_CHILD | w32::WS_VISIBLE | w32::BS_OWNERDRAW | w32::BS_BITMAP,
                           CRect(row.left, row.top, row.right, row.bottom), this, row.id);
    m_pToolTip->AddTool(&m_FieldIcons[i], row.textId);
    m_FieldIcons[i].LoadButtonBitmap(row.bitmap, VTX_SINGLE);
  }
  for (int i = 0; i < 7; ++i) {
    const LoginSkinButton& row = g_LoginSkinButtons[i];
    if (row.type == 0) {
      m_Buttons[i].LoadButtonBitmap(row.bitmaps[0], row.bitmaps[1], row.bitmaps[2],
                                    VTX_HOVER_TOGGLE);
    } else {
      const VtxImagePair pairs[2] = {{row.bitmaps[0], row.bitmaps[1]},
                                     {row.bitmaps[2], row.bitmaps[3]}};
      m_Buttons[i].LoadButtonBitmap(2, pairs, VTX_PAIR_CYCLE);
    }
  }
  const struct {
    int id, x, y, w, h;
  } edits[] = {{IDC_LOGIN_USER, 93, 100, 180, 28},
               {IDC_LOGIN_PASSWORD, 93, 136, 180, 28},
               {IDC_LOGIN_ADDRESS, 93, 172, 180, 28},
               {IDC_LOGIN_PORT, 93, 208, 100, 28}};
  for (const auto& e : edits)
    w32::MoveWindow(w32::GetDlgItem(m_hWnd, e.id), e.x, e.y, e.w, e.h, w32::TRUE);
  return w32::TRUE;
}

void LoginDialog::OnLButtonDown(w32::UINT flags, CPoint point) {
  PostMessage(w32::WM_NCLBUTTONDOWN, static_cast<w32::WPARAM>(w32::HTCAPTION),
              w32::MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(flags, point);
}

void LoginDialog::OnMouseMove(w32::UINT flags, CPoint point) { CDialog::OnMouseMove(flags, point); }

void LoginDialog::OnPaint() {
  CPaintDC dc(this);
  w32::HDC paint = dc.GetSafeHdc();
  w32::HDC mem = w32::CreateCompatibleDC(paint);
  w32::HGDIOBJ old = 0;
  auto piece = [&](const FrameBitmap& b, int x, int y, int w, int h) {
    if (!b.handle) return;
    w32::HGDIOBJ prev = w32::SelectObject(mem, b.handle);
    if (!old) old = prev;
    w32::StretchBlt(paint, x, y, w, h, mem, 0, 0, b.info.bmWidth, b.info.bmHeight, w32::SRCCOPY);
  };
  piece(m_FrameBitmaps[kSpacer], 0, 0, 304, 341);
  piece(m_FrameBitmaps[kLeftTop], 0, 0, 21, 34);
  piece(m_FrameBitmaps[kRightTop], 278, 0, 26, 34);
  piece(m_FrameBitmaps[kLeftDown], 0, 319, 25, 22);
  piece(m_FrameBitmaps[kRightDown], 280, 319, 24, 22);
  piece(m_FrameBitmaps[kTopMiddle1], 21, 0, 257, 12);
  piece(m_FrameBitmaps[kTopMiddle2], 21, 12, 257, 22);
  piece(m_FrameBitmaps[kLeftMiddle], 0, 34, 21, 285);
  piece(m_FrameBitmaps[kRightMiddle], 278, 34, 26, 285);
  piece(m_FrameBitmaps[kDownMiddle], 25, 319, 255, 22);
  // The version as glyphs: a digit's own bitmap, the point for anything else.
  char version[11] = {};
  std::strncpy(version, g_lpApp ? g_lpApp->str_AppVersion.GetString() : "", 10);
  for (int i = 0; version[i]; ++i) {
    const char c = version[i];
    piece(m_DigitBitmaps[c >= '0' && c <= '9' ? c - '0' : 10], 182 + 10 * i, 13, 10, 20);
  }
  const FrameBitmap& running = m_FrameBitmaps[kRunning];
  if (m_bAnimating && running.handle) {
    const int half = running.info.bmWidth / 2;
    w32::HBRUSH brush = w32::CreateSolidBrush(kTrackColour);
    w32::HPEN pen = w32::CreatePen(w32::PS_SOLID, 1, kTrackColour);
    w32::HGDIOBJ ob = w32::SelectObject(paint, brush);
    w32::HGDIOBJ op = w32::SelectObject(paint, pen);
    w32::Rectangle(paint, kTrackX, kTrackY, kTrackX + 18 * half, kTrackY + running.info.bmHeight);
    w32::SelectObject(paint, ob);
    w32::SelectObject(paint, op);
    w32::DeleteObject(brush);
    w32::DeleteObject(pen);
    piece(running, kTrackX + m_byFrame * half, kTrackY, running.info.bmWidth,
          running.info.bmHeight);
  }
  if (old) w32::SelectObject(mem, old);
  w32::DeleteDC(mem);
  w32::SetBkMode(paint, w32::TRANSPARENT);
  w32::SetTextColor(paint, kMessageColour);
  if (m_bShowMessage) {
    w32::HGDIOBJ of =
        w32::SelectObject(paint, static_cast<w32::HGDIOBJ>(SendMessage(w32::WM_GETFONT)));
    w32::TextOutA(paint, kTrackX, kTrackY, m_strMessage, m_strMessage.GetLength());
    w32::SelectObject(paint, of);
  }
}

void LoginDialog::OnConnectButton() {
  UpdateData(w32::TRUE);
  if (m_strUserName.IsEmpty() || m_strPassword.IsEmpty()) {
    AfxMessageBox(IDS_BAD_CREDENTIALS, w32::MB_OK);
    return;
  }
  m_bShowMessage = 0;
  m_bAnimating = 0;
  m_byFrame = 0;
  StopWorkers();
  w32::CloseHandle(m_hStopEvent);
  m_hStopEvent = w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr);
  m_hLoginThread = w32::CreateThread(nullptr, 512, LoginThread, this, 0, &m_dwLoginThreadId);
  if (!m_hLoginThread) return;
  m_bLoginRunning = 1;
  m_hAnimateThread = w32::CreateThread(nullptr, 512, AnimateThread, this, 0, &m_dwAnimateThreadId);
  if (m_hAnimateThread) Invalidate(w32::TRUE);
}

void LoginDialog::OnCancelButton() { EndDialog(2); }

DWORD LoginDialog::AnimateThread(w32::LPVOID param) {
  auto* self = static_cast<LoginDialog*>(param);
  const w32::HWND window = self->m_hWnd;
  const w32::HANDLE stop = self->m_hStopEvent;
  for (;;) {
    w32::PostMessage(window, WM_LOGINANIMATE, 0, 0);
    if (w32::WaitForSingleObject(stop, 350) == w32::WAIT_OBJECT_0) return 0;
  }
}

DWORD LoginDialog::LoginThread(w32::LPVOID param) {
  auto* self = static_cast<LoginDialog*>(param);
  CAppState* app = g_lpApp;
  CSettingINI& settings = app->C_SettingINI;
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    settings.m_strServerName = self->m_strAddress;
  }
  settings.m_strUsername = self->m_strUserName;
  settings.m_strPassword = self->m_strPassword;
  settings.m_wWebPort = static_cast<w32::WORD>(std::strtoul(self->m_strPort, nullptr, 10));
  LoginExchangeParams params;
  params.flavour = LoginFlavour::kLoginDialog;
  const LoginOutcome outcome = PerformLoginExchange(params);
  if (outcome == LoginOutcome::kSuccess) {
    w32::PostMessage(self->m_hWnd, WM_LOGINDONE, 0, 0);
    return 0;
  }
  self->m_bAnimating = 0;
  w32::SetEvent(self->m_hStopEvent);
  const w32::WPARAM code = outcome == LoginOutcome::kBusy                ? 2
                           : outcome == LoginOutcome::kUnsupportedDevice ? 3
                                                                         : 1;
  w32::PostMessage(self->m_hWnd, WM_LOGINRESULT, code, 0);
  return 0;
}

w32::LRESULT LoginDialog::OnLoginResult(w32::WPARAM wParam, w32::LPARAM) {
  static const char* const texts[] = {"Login procedure failed", "Too many user",
                                      "No support this device"};
  // The login has ended: the bar goes, also when a step its thread posted
  // before it saw the end is still on its way (OnAnimate passes it over).
  m_bLoginRunning = 0;
  m_bAnimating = 0;
  if (wParam >= 1 && wParam <= 3) {
    m_strMessage = texts[wParam - 1];
    m_bShowMessage = 1;
  }
  Invalidate(w32::TRUE);
  return 0;
}

w32::LRESULT LoginDialog::OnAnimate(w32::WPARAM, w32::LPARAM) {
  if (!m_bLoginRunning) return 0;
  m_bAnimating = 1;
  m_byFrame = m_byFrame >= 17 ? 0 : m_byFrame + 1;
  const FrameBitmap& running = m_FrameBitmaps[kRunning];
  const w32::RECT rc{kTrackX, kTrackY, kTrackX + 18 * (running.info.bmWidth / 2),
                     kTrackY + running.info.bmHeight};
  InvalidateRect(&rc, w32::TRUE);
  return 0;
}

w32::LRESULT LoginDialog::OnStartConnect(w32::WPARAM, w32::LPARAM) {
  OnConnectButton();
  return 0;
}

w32::LRESULT LoginDialog::OnLoginSucceeded(w32::WPARAM, w32::LPARAM) {
  EndDialog(1);
  return 0;
}

void LoginDialog::OnChangePort() {
  UpdateData(w32::TRUE);
  char text[256] = {};
  w32::GetDlgItemText(m_hWnd, IDC_LOGIN_PORT, text, sizeof(text));
  if (!text[0]) return;
  FilterNumberString(text, 1);
  // Only digits are left; a number too long for any port stops growing at
  // once, so that a long pasted number reads as above 9999, never wraps.
  if (text[0]) {
    int value = 0;
    for (const char* c = text; *c && value <= 9999; ++c) value = value * 10 + (*c - '0');
    m_nPort = value;
  }
  if (m_nPort > 9999) m_nPort = 9999;
  if (m_nPort <= 0) m_nPort = 0;
  m_strPort.Format("%d", m_nPort);
  UpdateData(w32::FALSE);
  const int end = m_strPort.GetLength();
  w32::SendDlgItemMessage(m_hWnd, IDC_LOGIN_PORT, w32::EM_SETSEL, end, end);
}

CString FindNewestRecordFile(const CString& folder) {
  CString pattern = folder;
  pattern += folder.Right(1) == "\\" ? "*.qmk" : "\\*.qmk";
  w32::WIN32_FIND_DATA data;
  w32::HANDLE find = w32::FindFirstFile(pattern, &data);
  if (find == w32::INVALID_HANDLE_VALUE || !find) return CString();
  CString name;
  w32::FILETIME newest{};
  bool found = false;
  do {
    if (!found || w32::CompareFileTime(&data.ftLastWriteTime, &newest) > 0) {
      newest = data.ftLastWriteTime;
      name = data.cFileName;
      found = true;
    }
  } while (w32::FindNextFile(find, &data));
  w32::FindClose(find);
  if (!found) return CString();
  CString path = folder;
  if (folder.Right(1) != "\\") path += "\\";
  path += name;
  path.MakeUpper();
  return path;
}

void LoginDialog::OnPlayerButton() {
  const CString file = FindNewestRecordFile(g_lpApp->C_SettingINI.m_strRecordPath);
  if (!StartPlayerProgram(file, nullptr,
                          w32::CREATE_DEFAULT_ERROR_MODE | w32::CREATE_NEW_PROCESS_GROUP |
                              w32::NORMAL_PRIORITY_CLASS))
    AfxMessageBox(IDS_EXECUTE_PLAYER_PROGRAM_FAILED);
}

void LoginDialog::OnAddressBookButton() {
  // What the operator typed is taken first, so the refresh after a pick
  // keeps the password field as it stands.
  UpdateData(w32::TRUE);
  CAddressBookDialog book;
  if (book.DoModal() != CAddressBookDialog::kSelected) return;
  m_strUserName = book.m_strUserName;
  m_strAddress = book.m_strAddress;
  m_strPort = book.m_strPort;
  UpdateData(w32::FALSE);
}

void LoginDialog::OnSearchButton() {
  // What the operator typed is taken first: the refresh below writes the
  // members back into every edit.
  UpdateData(w32::TRUE);
  CDeviceSearchDlg search(this);
  search.DoModal();
  if (search.m_fResult) {
    m_strPort.Format("%d", search.m_nWebPort);
    std::lock_guard<std::mutex> g(SessionTextLock());
    g_lpApp->C_SettingINI.m_wWebPort = static_cast<w32::WORD>(search.m_nWebPort);
    g_lpApp->C_SettingINI.m_strServerName = search.m_strResultAddress;
    m_strAddress = search.m_strResultAddress;
  }
  UpdateData(w32::FALSE);
}

void LoginDialog::OnCopyProgramButton() {
  // The picker starts at the root of the system's drive.
  char system[w32::MAX_PATH] = {};
  w32::GetSystemDirectory(system, sizeof(system));
  CDlgGetPath picker(this);
  picker.SetPath(CString(std::string(system).substr(0, 3).c_str()));
  if (picker.DoModal() != w32::IDOK) return;
  // The chosen path ends with a backslash.
  CString folder = picker.GetPath();
  if (folder.GetLength() > 0 && folder[folder.GetLength() - 1] == '\\')
    folder = folder.Left(folder.GetLength() - 1);
  w32::CreateDirectory(folder + "\\BMP", nullptr);
  CCopyProgramDlg copy(this, g_lpApp->C_SettingINI.m_strProgramPath, folder);
  copy.DoModal();
}

void LoginDialog::OnUpgradeFirmwareButton() {
  UpdateData(w32::TRUE);
  if (m_strUserName.IsEmpty() || m_strPassword.IsEmpty()) {
    AfxMessageBox(IDS_BAD_CREDENTIALS, w32::MB_OK);
    return;
  }
  CConnectDlg connect(nullptr, this);
  connect.m_strText = "Connect " + m_strAddress;
  if (connect.DoModal() != 1) return;
  CAppState* app = g_lpApp;
  if (app->w_UserLevel != 30) {
    AfxMessageBox("Only administrator could use upgrade firmware function", w32::MB_OK);
    return;
  }
  const std::string product(static_cast<const char*>(app->str_ProductID));
  const bool family626 = IsModel626MFamily(product);
  if (!(family626 || IsModel652M(product) || IsModel351HFamily(product) || IsModel830T(product)) ||
      (family626 && CompareFWVersion("1031", app->str_FWVersion) == 2)) {
    AfxMessageBox("Device doesn't support network upgrade FW", w32::MB_OK);
    return;
  }
  // The session the connect dialog opened serves the upgrade.
  CUpgradeFWDlg* upgrade = new CUpgradeFWDlg(nullptr);
  upgrade->DoModal();
  delete upgrade;
}
