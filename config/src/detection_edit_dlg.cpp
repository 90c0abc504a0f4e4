// The motion area editor: its values, the Setup that arms the capture
// hand-off, the frame thread, the grid's paint and its mouse states.
#include "config/detection_edit_dlg.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "afx/ccombobox.h"
#include "config/number_edit.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_CH_NO = 1413, IDC_DETECT = 1416, IDC_SETUP = 1068, IDC_LS = 1417, IDC_SS = 1418,
              IDC_TS = 1419, IDC_RE = 1420, IDC_ALARM = 1421, IDC_SELECT_ALL = 1423,
              IDC_CLEAR_ALL = 1424;
constexpr DWORD kThreadExitCode = 31;
constexpr int kCellWidth = 20;
constexpr int kColumns = 16, kRows = 12;

void RegisterDetectionEditTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = CDetectionEditDlg::IDD;
    t.caption = "Edit";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // Wide enough for the 320-pixel picture centred, with the two buttons
    // Setup puts right of it.
    t.cx = 250;
    t.cy = 40;
    const DWORD v = WS_VISIBLE;
    const DWORD label = v | SS_CENTER;
    const DWORD list = v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = v | WS_BORDER | WS_TABSTOP | ES_CENTER | ES_NUMBER | ES_AUTOHSCROLL;
    DialogItemTemplate detect = DialogItem("ComboBox", IDC_DETECT, "", 24, 18, 30, 40, list);
    detect.listItems = {"OFF", "ON"};
    t.items = {
        DialogItem("Static", 1414, "NO.", 4, 6, 18, 9, label),
        DialogItem("Static", 1406, "DETECT", 24, 6, 30, 9, label),
        DialogItem("Static", 1407, "AREA", 56, 6, 34, 9, label),
        DialogItem("Static", 1408, "LS", 92, 6, 20, 9, label),
        DialogItem("Static", 1409, "SS", 114, 6, 20, 9, label),
        DialogItem("Static", 1410, "TS", 136, 6, 20, 9, label),
        DialogItem("Static", 1411, "RE", 158, 6, 20, 9, label),
        DialogItem("Static", 1412, "ALARM", 180, 6, 30, 9, label),
        DialogItem("Static", IDC_CH_NO, "", 4, 20, 18, 9, label),
        detect,
        DialogItem("Button", IDC_SETUP, "Setup", 56, 17, 34, 14, v | WS_TABSTOP | BS_PUSHBUTTON),
        DialogItem("Edit", IDC_LS, "", 92, 18, 20, 12, edit),
        DialogItem("Edit", IDC_SS, "", 114, 18, 20, 12, edit),
        DialogItem("Edit", IDC_TS, "", 136, 18, 20, 12, edit),
        DialogItem("Edit", IDC_RE, "", 158, 18, 20, 12, edit),
        DialogItem("ComboBox", IDC_ALARM, "", 180, 18, 30, 50, list),
        DialogItem("Button", IDOK, "OK", 214, 17, 32, 14, v | WS_TABSTOP | BS_DEFPUSHBUTTON),
        DialogItem("Button", IDC_SELECT_ALL, "( + )\nSELECT\nALL", 0, 0, 32, 30,
                   WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE),
        DialogItem("Button", IDC_CLEAR_ALL, "( - )\nCLEAR\nALL", 0, 0, 32, 30,
                   WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE),
    };
    RegisterDialogTemplate(t);
  });
}

volatile LONG* CaptureRequest(CAppState* app) {
  return reinterpret_cast<volatile LONG*>(&app->f_CaptureRequest);
}

// Bytes of one row of the paint's scratch image (DIB rows end on 4 bytes).
int ScratchRow(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

BEGIN_MESSAGE_MAP(CDetectionEditDlg, CDialog)
ON_BN_CLICKED(IDC_SETUP, &CDetectionEditDlg::OnButtonSetup)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_BN_CLICKED(IDC_SELECT_ALL, &CDetectionEditDlg::OnButtonSelectAll)
ON_BN_CLICKED(IDC_CLEAR_ALL, &CDetectionEditDlg::OnButtonClearAll)
ON_EN_CHANGE(IDC_LS, &CDetectionEditDlg::OnChangeEdit1417)
ON_EN_CHANGE(IDC_SS, &CDetectionEditDlg::OnChangeEdit1418)
ON_EN_CHANGE(IDC_TS, &CDetectionEditDlg::OnChangeEdit1419)
ON_EN_CHANGE(IDC_RE, &CDetectionEditDlg::OnChangeEdit1420)
END_MESSAGE_MAP()

CDetectionEditDlg::CDetectionEditDlg(CWnd* parent)
    : CDialog((RegisterDetectionEditTemplate(), IDD), parent) {
  m_pFrameCopy = new BYTE[kFrameCopySize]();
  m_hStartEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  InitializeCriticalSection(&m_FrameLock);
  m_wViewHeight = (g_lpApp && g_lpApp->b_VideoMode) ? 276 : 228;
}

CDetectionEditDlg::~CDetectionEditDlg() {
  SetEvent(m_hStopEvent);
  if (g_lpApp) InterlockedExchange(CaptureRequest(g_lpApp), 0);
  if (m_hFrameThread) {
    if (WaitForSingleObject(m_hFrameThread, 100) != WAIT_OBJECT_0)
      TerminateThread(m_hFrameThread, kThreadExitCode);
    CloseHandle(m_hFrameThread);
    m_hFrameThread = 0;
    // The thread may have asked again just before it saw the stop.
    if (g_lpApp) InterlockedExchange(CaptureRequest(g_lpApp), 0);
    // A frame drawing that took the request just before it was cleared
    // finishes its copy into the shared buffer meanwhile.
    Sleep(300);
  }
  CloseHandle(m_hStartEvent);
  CloseHandle(m_hStopEvent);
  DeleteCriticalSection(&m_FrameLock);
  delete[] m_pFrameCopy;
  if (m_hMemDC) DeleteDC(m_hMemDC);
  if (m_hMemBitmap) DeleteObject(m_hMemBitmap);
}

void CDetectionEditDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SELECT_ALL, m_btnSelectAll);
  DDX_Control(dx, IDC_CLEAR_ALL, m_btnClearAll);
  DDX_CBIndex(dx, IDC_ALARM, m_iAlarmMode);
  DDX_CBIndex(dx, IDC_DETECT, m_iDetect);
  DDX_Text(dx, IDC_CH_NO, m_strChannelNo);
  DDX_Text(dx, IDC_LS, m_iLS);
  DDX_Text(dx, IDC_RE, m_iRE);
  DDX_Text(dx, IDC_SS, m_iSS);
  DDX_Text(dx, IDC_TS, m_iTS);
}

BOOL CDetectionEditDlg::OnInitDialog() {
  // Filled one by one: the edits' change handlers wait until all are shown.
  m_bFilling = true;
  CDialog::OnInitDialog();
  m_hTarget = m_hWnd;
  m_iGivenAlarmMode = m_iAlarmMode;
  m_iGivenDetect = m_iDetect;
  m_hFrameThread =
      CreateThread(nullptr, 2048, &CDetectionEditDlg::FrameCopyThread, this, 0, &m_dwFrameThreadId);
  SendDlgItemMessage(IDC_ALARM, CB_RESETCONTENT);
  const bool contacts = HasCapability(128) != 0;
  for (const char* s : {contacts ? "N.O." : "LOW", contacts ? "N.C." : "HIGH", "OFF"})
    SendDlgItemMessage(IDC_ALARM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  UpdateData(FALSE);
  m_bFilling = false;
  return TRUE;
}

void CDetectionEditDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A list that opened without a selection and was left so gives back the
  // value it was given.
  if (m_iAlarmMode < 0) m_iAlarmMode = m_iGivenAlarmMode;
  if (m_iDetect < 0) m_iDetect = m_iGivenDetect;
  EndDialog(IDOK);
}

int CDetectionEditDlg::RowHeight() const { return (g_lpApp && g_lpApp->b_VideoStandard) ? 23 : 19; }

void CDetectionEditDlg::OnButtonSetup() {
  CAppState* app = g_lpApp;
  if (!app) return;
  RECT wr;
  ::w32::GetWindowRect(m_hWnd, &wr);
  const int windowWidth = wr.right - wr.left;
  ::w32::MoveWindow(m_hWnd, wr.left, wr.top, windowWidth, wr.bottom - wr.top + m_wViewHeight + 20,
                    TRUE);
  if (CWnd* setup = GetDlgItem(IDC_SETUP)) setup->EnableWindow(FALSE);

  // Arm the hand-off: the one capture semaphore is drained (the frame
  // drawing may be releasing it at this moment, so it is never replaced).
  InterlockedExchange(CaptureRequest(app), 0);
  if (app->h_CaptureSemaphore)
    while (WaitForSingleObject(app->h_CaptureSemaphore, 0) == WAIT_OBJECT_0) {
    }
  InterlockedExchange(CaptureRequest(app), 1);

  // The decode thread writes the frame size as it goes.
  m_wPicWidth = std::atomic_ref<WORD>(app->w_FrameWidth).load(std::memory_order_relaxed);
  m_wPicHeight = std::atomic_ref<WORD>(app->w_FrameHeight).load(std::memory_order_relaxed);
  if (m_wPicWidth > 320) m_wPicWidth = 320;
  // The picture must fit the editor's frame copy.
  if (m_wPicWidth > 0 && DWORD(m_wPicWidth) * m_wPicHeight * 3 > kFrameCopySize)
    m_wPicHeight = static_cast<WORD>(kFrameCopySize / (3u * m_wPicWidth));
  m_Scratch.assign(size_t(ScratchRow(m_wPicWidth)) * m_wPicHeight, 0);

  const float scale = app->fl_UIScale;
  m_wViewX = static_cast<WORD>((windowWidth - m_wPicWidth) / 2);
  m_wViewY = static_cast<WORD>(60.0f * scale);
  const int x = m_wViewX + m_wPicWidth * 65 / 64;
  const int w = static_cast<int>(65.0f * scale), h = static_cast<int>(60.0f * scale);
  m_btnSelectAll.MoveWindow(x, m_wViewY + m_wPicHeight / 8, w, h);
  m_btnClearAll.MoveWindow(x, m_wViewY + m_wPicHeight * 5 / 8, w, h);
  m_btnSelectAll.ShowWindow(SW_SHOW);
  m_btnClearAll.ShowWindow(SW_SHOW);
  InvalidateRect(nullptr, TRUE);
  SetEvent(m_hStartEvent);
}

DWORD CDetectionEditDlg::FrameCopyThread(LPVOID param) {
  auto* self = static_cast<CDetectionEditDlg*>(param);
  CAppState* app = g_lpApp;
  const HANDLE start[2] = {self->m_hStopEvent, self->m_hStartEvent};
  if (WaitForMultipleObjects(2, start, FALSE, INFINITE) != WAIT_OBJECT_0 + 1 || !app) return 0;
  const HANDLE waits[2] = {self->m_hStopEvent, app->h_CaptureSemaphore};
  for (;;) {
    InterlockedExchange(CaptureRequest(app), 1);
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return 0;
    self->TakeFrame();
    ::w32::InvalidateRect(self->m_hTarget.load(), nullptr, FALSE);
  }
}

// Copies the capture into the frame copy. Captures wider than 320 pixels
// are reduced 2:1 both ways (the frame drawing doubled their lines), taking
// at most 320 columns whatever the width.
void CDetectionEditDlg::TakeFrame() {
  CAppState* app = g_lpApp;
  m_pCaptureBuffer = app->p_CaptureBuffer;
  if (!m_pCaptureBuffer) return;
  int w = app->w_CaptureWidth, h = app->w_CaptureHeight;
  if (DWORD(w) * DWORD(h) * 3 > IMAGE_BUFFER_SIZE) h = w ? int(IMAGE_BUFFER_SIZE / (3u * w)) : 0;
  EnterCriticalSection(&m_FrameLock);
  if (w > 320) {
    const int outH = std::min(h / 2, int(kFrameCopySize / 960));
    for (int y = 0; y < outH; ++y) {
      const BYTE* src = m_pCaptureBuffer + size_t(2 * y) * w * 3;
      BYTE* dst = m_pFrameCopy + size_t(y) * 960;
      for (int x = 0; x < 320 && 2 * x < w; ++x) std::memcpy(dst + 3 * x, src + 6 * x, 3);
    }
  } else {
    std::memcpy(m_pFrameCopy, m_pCaptureBuffer,
                std::min<size_t>(size_t(w) * h * 3, kFrameCopySize));
  }
  LeaveCriticalSection(&m_FrameLock);
  m_fFrameReady = 1;
}

RECT CDetectionEditDlg::CellRect(int cell) const {
  const int rowH = RowHeight();
  RECT r;
  r.left = m_wViewX + kCellWidth * (cell % kColumns);
  r.top = m_wViewY + rowH * (cell / kColumns);
  r.right = r.left + kCellWidth;
  r.bottom = r.top + rowH;
  return r;
}

int CDetectionEditDlg::CellAt(POINT p) const {
  if (!m_fFrameReady) return -1;
  if (p.x < m_wViewX || p.x >= m_wViewX + 320 || p.y < m_wViewY || p.y >= m_wViewY + m_wPicHeight)
    return -1;
  const int column = (p.x - m_wViewX) / kCellWidth, row = (p.y - m_wViewY) / RowHeight();
  // The picture may be taller than the twelve rows: below them is outside.
  if (column >= kColumns || row >= kRows) return -1;
  return row * kColumns + column;
}

void CDetectionEditDlg::OnPaint() {
  CPaintDC dc(this);
  if (!m_fFrameReady || m_wPicWidth == 0 || m_wPicHeight == 0) return;
  const int pw = m_wPicWidth, ph = m_wPicHeight, stride = ScratchRow(pw);
  EnterCriticalSection(&m_FrameLock);
  for (int y = 0; y < ph; ++y)
    std::memcpy(&m_Scratch[size_t(y) * stride], m_pFrameCopy + size_t(y) * pw * 3, size_t(pw) * 3);
  LeaveCriticalSection(&m_FrameLock);
  if (!m_hMemDC) {
    m_hMemDC = CreateCompatibleDC(dc.m_hDC);
    m_hMemBitmap = CreateCompatibleBitmap(dc.m_hDC, m_wViewWidth, m_wViewHeight);
    SelectObject(m_hMemDC, m_hMemBitmap);
  }
  const int cw = pw / kColumns, chh = ph / kRows;
  auto pixel = [&](int x, int k) {
    return &m_Scratch[size_t(ph - 1 - k) * stride + size_t(x) * 3];
  };
  auto put = [&](int x, int k, BYTE b, BYTE g, BYTE r) {
    BYTE* p = pixel(x, k);
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  for (int cell = 0; cell < MotionAreaMask::kCells; ++cell) {
    const int x0 = (cell % kColumns) * cw, k0 = (cell / kColumns) * chh;
    const bool set = m_AreaMask.Get(cell), marked = m_MarkMask.Get(cell);
    if (set)
      for (int k = k0; k < k0 + chh; ++k)
        for (int x = x0; x < x0 + cw; ++x) {
          BYTE* p = pixel(x, k);
          p[0] = static_cast<BYTE>(p[0] * 155 / 255);
          p[1] = static_cast<BYTE>(p[1] * 155 / 255);
          p[2] = static_cast<BYTE>(100 + p[2] * 155 / 255);
        }
    if (!(set || marked) || cw == 0 || chh == 0) continue;
    const BYTE b = marked ? 255 : 0, g = marked ? 0 : 255, r = marked ? 0 : 255;
    for (int x = x0; x < x0 + cw; ++x) {
      put(x, k0, b, g, r);
      put(x, k0 + chh - 1, b, g, r);
    }
    for (int k = k0; k < k0 + chh; ++k) {
      put(x0, k, b, g, r);
      put(x0 + cw - 1, k, b, g, r);
    }
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = pw;
  bi.bmiHeader.biHeight = ph;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  bi.bmiHeader.biSizeImage = static_cast<DWORD>(pw * ph * 3);
  StretchDIBits(m_hMemDC, 0, 0, m_wViewWidth, m_wViewHeight, 0, 0, pw, ph, m_Scratch.data(), &bi,
                DIB_RGB_COLORS, SRCCOPY);
  BitBlt(dc.m_hDC, m_wViewX, m_wViewY, m_wViewWidth, m_wViewHeight, m_hMemDC, 0, 0, SRCCOPY);
}

void CDetectionEditDlg::ClearMarks() {
  if (!m_MarkMask.Any()) return;
  m_MarkMask = MotionAreaMask();
  InvalidateRect(nullptr, FALSE);
}

// Frames the pointer's cell: the repaint covers it and every cell marked before.
void CDetectionEditDlg::MarkPointerCell(int cell) {
  auto grown = [this](int c) {
    RECT r = CellRect(c);
    r.left -= 5;
    r.top -= 5;
    r.right += 1;  // cell edges are inclusive
    r.bottom += 1;
    return r;
  };
  RECT area = grown(cell);
  for (int c = 0; c < MotionAreaMask::kCells; ++c)
    if (m_MarkMask.Get(c)) {
      const RECT r = grown(c);
      area.left = std::min(area.left, r.left);
      area.top = std::min(area.top, r.top);
      area.right = std::max(area.right, r.right);
      area.bottom = std::max(area.bottom, r.bottom);
    }
  m_MarkMask = MotionAreaMask();
  m_MarkMask.Set(cell, true);
  InvalidateRect(&area, FALSE);
}

void CDetectionEditDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (m_bMouseState == 1 && CellAt(point) >= 0) m_bMouseState = 4;
  CDialog::OnLButtonDown(flags, point);
}

void CDetectionEditDlg::OnMouseMove(UINT flags, CPoint point) {
  const int cell = CellAt(point);
  if (cell >= 0) {
    if (m_bMouseState == 1) {
      if (!m_MarkMask.Get(cell)) MarkPointerCell(cell);
    } else if (m_bMouseState == 4) {
      m_MarkMask = MotionAreaMask();
      m_bMouseState = 2;
      m_ptDragStart = point;
      MarkPointerCell(cell);
    } else if (m_bMouseState == 2) {
      m_ptDragNow = point;
      if (m_ptDragNow.x != m_ptDragStart.x || m_ptDragNow.y != m_ptDragStart.y) {
        const int l = std::min(m_ptDragStart.x, m_ptDragNow.x);
        const int r = std::max(m_ptDragStart.x, m_ptDragNow.x);
        const int t = std::min(m_ptDragStart.y, m_ptDragNow.y);
        const int b = std::max(m_ptDragStart.y, m_ptDragNow.y);
        for (int c = 0; c < MotionAreaMask::kCells; ++c) {
          const RECT cr = CellRect(c);
          m_MarkMask.Set(c, l <= cr.right && cr.left <= r && t <= cr.bottom && cr.top <= b);
        }
        InvalidateRect(nullptr, FALSE);
      }
    }
  } else if (m_bMouseState == 4 || m_bMouseState == 1) {
    ClearMarks();
  }
  CDialog::OnMouseMove(flags, point);
}

void CDetectionEditDlg::OnLButtonUp(UINT flags, CPoint point) {
  const int cell = CellAt(point);
  if (m_bMouseState == 4 && cell >= 0) {
    m_AreaMask.Invert(cell);
    m_bMouseState = 1;
    InvalidateRect(nullptr, FALSE);
  }
  if (m_bMouseState == 2) {
    for (int c = 0; c < MotionAreaMask::kCells; ++c)
      if (m_MarkMask.Get(c)) m_AreaMask.Invert(c);
    m_bMouseState = 1;
    m_MarkMask = MotionAreaMask();
    InvalidateRect(nullptr, FALSE);
  }
  CDialog::OnLButtonUp(flags, point);
}

void CDetectionEditDlg::OnButtonSelectAll() {
  std::memset(m_AreaMask.bytes, 0, sizeof(m_AreaMask.bytes));
  InvalidateRect(nullptr, FALSE);
}

void CDetectionEditDlg::OnButtonClearAll() {
  std::memset(m_AreaMask.bytes, 0xFF, sizeof(m_AreaMask.bytes));
  InvalidateRect(nullptr, FALSE);
}

void CDetectionEditDlg::NumberChanged(int id, int high, int& field) {
  if (m_bFilling) return;
  // The lists first, so that a choice made in them before is kept by the refresh.
  m_iDetect = static_cast<int>(SendDlgItemMessage(IDC_DETECT, CB_GETCURSEL));
  m_iAlarmMode = static_cast<int>(SendDlgItemMessage(IDC_ALARM, CB_GETCURSEL));
  if (!ReadDigitsClamped(::w32::GetDlgItem(m_hWnd, id), 0, high, &field)) return;
  UpdateData(FALSE);
}

void CDetectionEditDlg::OnChangeEdit1417() { NumberChanged(IDC_LS, 15, m_iLS); }
void CDetectionEditDlg::OnChangeEdit1418() { NumberChanged(IDC_SS, 15, m_iSS); }
void CDetectionEditDlg::OnChangeEdit1419() { NumberChanged(IDC_TS, 15, m_iTS); }
void CDetectionEditDlg::OnChangeEdit1420() { NumberChanged(IDC_RE, 61, m_iRE); }
