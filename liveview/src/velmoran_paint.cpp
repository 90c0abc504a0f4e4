// The main window's painting and status area (skin, status texts under
// their lock, alarm and online-user indicators, the information box, the
// frame around the picture) and the frame drawing that the message-dispatch
// thread runs for every decoded frame.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "core/app_state.h"
#include "core/utilities.h"
#include "imaging/resize.h"
#include "liveview/live_threads.h"
#include "liveview/main_window_tables.h"
#include "liveview/snapshot.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/kernel.h"
#include "w32/paint.h"
#include "w32/resources.h"
#include "w32/user.h"

using w32::BYTE;
using w32::DWORD;
using w32::RGB;

namespace {

constexpr int kDrawBitmapWidth = 720;
constexpr int kDrawBitmapHeight = 576;
constexpr DWORD kRatePeriodMs = 2000;
constexpr w32::UINT kSnapshotFailed = 4116;

std::mutex g_rateTextLock;
// The rate period's counters are restarted by the frame drawing and by the
// window's rate timer; one at a time. The stream's start resets them from
// the receive thread, so every access is atomic as well.
std::mutex g_ratePeriodLock;
volatile w32::LONG* FpsLastFrames(CAppState* app) {
  return reinterpret_cast<volatile w32::LONG*>(&app->dw_FpsLastFrames);
}
CString g_strFrameRateText;
CString g_strDataRateText;

w32::BITMAPINFO Dib24(int width, int height) {
  w32::BITMAPINFO bi{};
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;  // positive: bottom-up rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = w32::BI_RGB;
  bi.bmiHeader.biSizeImage = static_cast<DWORD>(DibRowBytes24(width) * height);
  return bi;
}

// Copies packed bottom-up rows 1:1 to (x, y). A DIB's rows are padded to
// four bytes, so frames whose rows are not go row by row.
void DrawPackedRows(w32::HDC hdc, int x, int y, const BYTE* rows, int width, int height) {
  if ((width * 3) % 4 == 0) {
    const w32::BITMAPINFO bi = Dib24(width, height);
    w32::StretchDIBits(hdc, x, y, width, height, 0, 0, width, height, rows, &bi,
                       w32::DIB_RGB_COLORS, w32::SRCCOPY);
    return;
  }
  const w32::BITMAPINFO bi = Dib24(width, 1);
  for (int r = 0; r < height; ++r) {
    const BYTE* row = rows + std::size_t(height - 1 - r) * width * 3;
    w32::StretchDIBits(hdc, x, y + r, width, 1, 0, 0, width, 1, row, &bi, w32::DIB_RGB_COLORS,
                       w32::SRCCOPY);
  }
}

// The layout row of w_LayoutIndex (row 0 without shared state or out of range).
const LayoutRow& CurrentRow() {
  const int index = g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0;
  return LayoutTable[index >= 0 && index < kLayoutRowCount ? index : 0];
}

w32::RECT StatusRect() {
  const auto& w = CurrentRow().w;
  return w32::RECT{w[16], w[17], w[18], w[19]};
}

// Holds the status-text lock for a scope. Every reader and writer holds it;
// nobody goes on without it.
class TextLock {
 public:
  TextLock()
      : held_(w32::WaitForSingleObject(StatusTextSemaphore(), w32::INFINITE) ==
              w32::WAIT_OBJECT_0) {}
  ~TextLock() {
    if (held_) w32::ReleaseSemaphore(StatusTextSemaphore(), 1, nullptr);
  }
  TextLock(const TextLock&) = delete;
  TextLock& operator=(const TextLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

// Stretches a whole skin bitmap into (x, y, w, h) with a plain copy.
void Blit(w32::HDC hdc, const CVelmoranDlg::SkinBitmap& b, int x, int y, int w, int h) {
  if (!b.handle) return;
  w32::HDC mem = w32::CreateCompatibleDC(hdc);
  w32::HGDIOBJ old = w32::SelectObject(mem, b.handle);
  w32::StretchBlt(hdc, x, y, w, h, mem, 0, 0, b.width, b.height, w32::SRCCOPY);
  w32::SelectObject(mem, old);
  w32::DeleteDC(mem);
}

// "IP:a.b.c.d" when the server name is a dotted number, else empty.
CString AddressText(const CString& server) {
  const std::string s = static_cast<const char*>(server);
  if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos) return CString();
  int part[4] = {0, 0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 4 && at <= s.size(); ++i) {
    const std::size_t dot = s.find('.', at);
    const std::string piece = s.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    part[i] = piece.empty() ? 0 : std::atoi(piece.substr(0, 9).c_str());
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  CString text;
  text.Format("IP:%d.%d.%d.%d", part[0], part[1], part[2], part[3]);
  return text;
}

// The information box, whose text is drawn at its top left.
w32::RECT InfoBoxRect() {
  const auto& w = CurrentRow().w;
  return w32::RECT{w[69], w[70], w[69] + 120, w[70] + 14};
}

// How much of a rectangle an update region covers.
enum class PaintShare { kNone, kPart, kWhole };
PaintShare Share(w32::HRGN update, const w32::RECT& rc) {
  if (!w32::RectInRegion(update, &rc)) return PaintShare::kNone;
  w32::HRGN area = w32::CreateRectRgnIndirect(&rc);
  const bool whole = w32::CombineRgn(area, area, update, w32::RGN_DIFF) == w32::NULLREGION;
  w32::DeleteObject(area);
  return whole ? PaintShare::kWhole : PaintShare::kPart;
}

// The information box: the device name (626M family) or the recorder's
// clock while the time is shown, else the server's address; with its colour.
CString InfoBoxText(int showTime, w32::COLORREF* colour) {
  CString server;
  if (g_lpApp) {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = g_lpApp->C_SettingINI.m_strServerName;
  }
  const CString name = g_lpApp ? g_lpApp->str_DeviceName : CString();
  if (IsModel626MFamily() && showTime && !name.IsEmpty()) {
    *colour = RGB(255, 255, 0);
    return name;
  }
  if (!IsModel626MFamily() && showTime && g_lpApp) {
    w32::SYSTEMTIME t;
    {
      std::lock_guard<std::mutex> guard(g_lpApp->st_DvrTimeLock);
      t = g_lpApp->st_DvrTime;
    }
    CString clock;
    clock.Format("%.4d/%.2d/%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                 t.wSecond);
    *colour = RGB(255, 255, 0);
    return clock;
  }
  *colour = RGB(0, 255, 255);
  return AddressText(server);
}

// The box's text with its colour.
CString InfoBoxKey(int showTime) {
  w32::COLORREF colour = 0;
  CString key = InfoBoxText(showTime, &colour);
  key.AppendFormat("\n%lu", static_cast<unsigned long>(colour));
  return key;
}

}  // namespace

w32::HANDLE StatusTextSemaphore() {
  static w32::HANDLE semaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  return semaphore;
}

CString LastFrameRateText() {
  std::lock_guard<std::mutex> guard(g_rateTextLock);
  return g_strFrameRateText;
}
CString LastDataRateText() {
  std::lock_guard<std::mutex> guard(g_rateTextLock);
  return g_strDataRateText;
}

void CVelmoranDlg::SetAlarmText(const CString& text) {
  TextLock lock;
  m_strAlarmText = text;
}

void CVelmoranDlg::SetHeaderText(const CString& text) {
  TextLock lock;
  m_strHeaderText = text;
}

void CVelmoranDlg::ClearStatusTexts() {
  TextLock lock;
  m_strHeaderText.Empty();
  m_strAlarmText.Empty();
}

// What the status area shows besides its skin (called with the texts' lock held).
CString CVelmoranDlg::StatusAreaKey() const {
  CString key;
  key.Format("%s\n%s\n%s\n%d", static_cast<const char*>(m_strStatusText),
             static_cast<const char*>(m_strHeaderText), static_cast<const char*>(m_strAlarmText),
             g_lpApp ? g_lpApp->C_RtphParser.UsersOnline() : 0);
  return key;
}

CString CVelmoranDlg::StatusText() {
  TextLock lock;
  return m_strStatusText;
}
CString CVelmoranDlg::AlarmText() {
  TextLock lock;
  return m_strAlarmText;
}
CString CVelmoranDlg::HeaderText() {
  TextLock lock;
  return m_strHeaderText;
}

int CVelmoranDlg::SetStatusText(const char* text) {
  return PutStatusText(text, StatusKind::kPlain);
}

int CVelmoranDlg::SetFailureText(const char* text) {
  return PutStatusText(text, StatusKind::kFailure);
}

int CVelmoranDlg::PutStatusText(const char* text, StatusKind kind) {
  if (m_bFullScreen) return 1;
  TextLock lock;
  if (!lock.held()) return 0;  // the thread is being ended
  const DWORD now = w32::GetTickCount();
  if (kind == StatusKind::kRate && m_bFailureTextShown &&
      now - m_dwFailureTextTick < kFailureTextHoldMs)
    return 1;
  m_bFailureTextShown = kind == StatusKind::kFailure;
  m_dwFailureTextTick = now;
  m_strStatusText = text;
  // The area was last painted whole with these very texts and online users:
  // painting it again would draw the same pixels.
  if (m_hWnd && StatusAreaKey() != m_strStatusAreaShown) {
    const w32::RECT status = StatusRect();
    w32::InvalidateRect(m_hWnd, &status, w32::TRUE);
  }
  return 1;
}

// The skin covers the window; what it leaves (the picture before the first
// frame, a missing bitmap) is black.
w32::BOOL CVelmoranDlg::OnEraseBkgnd(CDC* dc) {
  w32::RECT client;
  GetClientRect(&client);
  w32::FillRect(dc->GetSafeHdc(), &client,
                static_cast<w32::HBRUSH>(w32::GetStockObject(w32::BLACK_BRUSH)));
  return w32::TRUE;
}

w32::LRESULT CVelmoranDlg::OnShowMessage(w32::WPARAM wParam, w32::LPARAM) {
  AfxMessageBox(static_cast<w32::UINT>(wParam));
  return 0;
}

void CVelmoranDlg::ForgetShownAreas() {
  {
    TextLock lock;
    if (lock.held()) m_strStatusAreaShown.Empty();
  }
  m_strInfoBoxShown.Empty();
}

w32::LRESULT CVelmoranDlg::OnUpdateInfoArea(w32::WPARAM, w32::LPARAM) {
  if (m_bFullScreen || !g_lpApp) return 1;
  const auto& w = CurrentRow().w;
  const w32::POINT mouse = g_lpApp->pt_MousePosition;
  const bool inside =
      mouse.x >= w[69] && mouse.x <= w[69] + 120 && mouse.y >= w[70] && mouse.y <= w[70] + 14;
  m_nShowTime = inside ? 0 : 1;
  g_lpApp->b_ShowDvrTime = static_cast<BYTE>(m_nShowTime);
  // Painted again only when what it shows changed since it was last
  // painted whole (the clock's second, the pointer over it).
  if (InfoBoxKey(m_nShowTime) == m_strInfoBoxShown) return 1;
  const w32::RECT box = InfoBoxRect();
  InvalidateRect(&box, w32::TRUE);
  return 1;
}

void CVelmoranDlg::OnPaint() {
  // How much of the status area and of the information box this paint
  // draws: what a part shows whole is then known, of a part it is not.
  w32::HRGN update = w32::CreateRectRgn(0, 0, 0, 0);
  const bool haveUpdate = w32::GetUpdateRgn(m_hWnd, update, w32::FALSE) != w32::ERROR;
  const PaintShare statusPainted = haveUpdate ? Share(update, StatusRect()) : PaintShare::kPart;
  const PaintShare boxPainted = haveUpdate ? Share(update, InfoBoxRect()) : PaintShare::kPart;
  w32::DeleteObject(update);
  w32::PAINTSTRUCT ps{};
  w32::HDC hdc = w32::BeginPaint(m_hWnd, &ps);
  if (!hdc) return;
  // The skin and texts are not drawn: what the areas show is not known.
  if (IsIconic() || m_bFullScreen) ForgetShownAreas();
  if (IsIconic()) {
    w32::RECT client;
    GetClientRect(&client);
    int cx = 32, cy = 32;
    w32::GetIconSize(m_hIcon, &cx, &cy);
    w32::DrawIcon(hdc, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, m_hIcon);
    w32::EndPaint(m_hWnd, &ps);
    return;
  }
  if (m_bFullScreen) {
    w32::EndPaint(m_hWnd, &ps);
    return;
  }
  const auto& w = CurrentRow().w;
  const int mode = LayoutModeOf(g_lpApp ? g_lpApp->w_LayoutIndex.load() : 0);
  if (m_bPanelExpanded)
    Blit(hdc, m_hBackgroundExpanded[mode], w[4], w[5], w[6] - w[4], w[7] - w[5]);
  else
    Blit(hdc, m_hBackground[mode], w[8], w[9], w[10] - w[8], w[11] - w[9]);
  Blit(hdc, m_hStatusBarBitmap[mode], w[16], w[17], w[18] - w[16], w[19] - w[17]);

  w32::HFONT font =
      w32::CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, w32::DEFAULT_CHARSET, w32::OUT_TT_PRECIS, 0,
                       w32::PROOF_QUALITY, w32::VARIABLE_PITCH | w32::FF_SWISS, "Arial");
  if (font) {
    w32::HGDIOBJ oldFont = w32::SelectObject(hdc, font);
    w32::SetBkMode(hdc, w32::TRANSPARENT);
    w32::SetTextColor(hdc, RGB(0, 0, 0));
    auto out = [hdc](int x, int y, const CString& text) {
      w32::TextOutA(hdc, x, y, text, text.GetLength());
    };
    CString status, header, alarm;
    {
      TextLock lock;
      status = m_strStatusText;
      header = m_strHeaderText;
      alarm = m_strAlarmText;
      if (statusPainted == PaintShare::kWhole)
        m_strStatusAreaShown = StatusAreaKey();
      else if (statusPainted == PaintShare::kPart)
        m_strStatusAreaShown.Empty();
    }
    out(w[16] + 5, w[17] + 2, status);
    if (!header.IsEmpty()) out(w[16] + 160, w[17] + 2, header);
    if (!alarm.IsEmpty()) {
      Blit(hdc, m_hAlarmIcon, w[75] - 34, w[76], w[77] - w[75], w[78] - w[76]);
      w32::SetTextColor(hdc, RGB(255, 0, 0));
      out(w[77] - 30, w[76] + 2, alarm);
    }
    // The online users while pictures arrive (the frame-rate text shows).
    if (status.Left(2) == "FR") {
      Blit(hdc, m_hOnlineUserIcon, w[75], w[76], w[77] - w[75], w[78] - w[76]);
      CString count;
      count.Format("%d", g_lpApp ? g_lpApp->C_RtphParser.UsersOnline() : 0);
      w32::SetTextColor(hdc, RGB(0, 0, 0));
      out(w[77] + 4, w[76] + 2, count);
    }
    w32::COLORREF infoColour = 0;
    const CString info = InfoBoxText(m_nShowTime, &infoColour);
    w32::SetTextColor(hdc, infoColour);
    out(w[69], w[70], info);
    if (boxPainted == PaintShare::kWhole)
      m_strInfoBoxShown = InfoBoxKey(m_nShowTime);
    else if (boxPainted == PaintShare::kPart)
      m_strInfoBoxShown.Empty();
    w32::SelectObject(hdc, oldFont);
    w32::DeleteObject(font);

    // The sunken frame around the picture.
    const int L = w[12], T = w[13], R = w[14], B = w[15];
    auto line = [hdc](w32::COLORREF c, int x0, int y0, int x1, int y1) {
      w32::HPEN pen = w32::CreatePen(w32::PS_SOLID, 1, c);
      w32::HGDIOBJ old = w32::SelectObject(hdc, pen);
      w32::MoveToEx(hdc, x0, y0, nullptr);
      w32::LineTo(hdc, x1, y1);
      w32::SelectObject(hdc, old);
      w32::DeleteObject(pen);
    };
    line(RGB(0, 0, 0), L - 2, T - 2, R + 2, T - 2);
    line(RGB(0, 0, 0), L - 2, T - 2, L - 2, B + 2);
    line(RGB(51, 51, 51), L - 1, T - 1, R + 1, T - 1);
    line(RGB(51, 51, 51), L - 1, T - 1, L - 1, B + 1);
    line(RGB(102, 102, 102), R, B, R, T - 1);
    line(RGB(102, 102, 102), R, B, L - 1, B);
    line(RGB(255, 255, 255), R + 1, B + 1, R + 1, T - 2);
    line(RGB(255, 255, 255), R + 1, B + 1, L - 2, B + 1);
  }
  w32::EndPaint(m_hWnd, &ps);
}

w32::POINT CVelmoranDlg::VideoOrigin() const {
  const auto& w = CurrentRow().w;
  return {w[12], w[13]};
}

w32::HDC CVelmoranDlg::GetVideoDC() {
  if (m_hWnd) return w32::GetDC(m_hWnd);
  return w32::gdi::CreateSurfaceDC(m_Surface, w32::RECT{0, 0, 722, 608});
}

void CVelmoranDlg::ReleaseVideoDC(w32::HDC hdc) {
  if (m_hWnd)
    w32::ReleaseDC(m_hWnd, hdc);
  else
    w32::DeleteDC(hdc);
}

int CVelmoranDlg::DrawVideoFrame() {
  CAppState* app = g_lpApp;
  if (!app->f_VideoActive) return 0;
  // The display buffer comes with a started window; without it the frame
  // stays in the picture rectangle.
  const bool fullScreen = m_bFullScreen && app->p_DisplayBuffer;
  w32::HDC hdc = GetVideoDC();
  int w = app->w_FrameWidth;
  int h = app->w_FrameHeight;
  BYTE* src = app->p_ShowImage;
  // Read with the frame: once its slot is given back, the decode thread
  // writes the next frame's.
  const bool videoLoss = w32::InterlockedCompareExchange(&app->dw_VideoLossFlag, 0, 0) != 0;
  // The memory context and its 720 x 576 bitmap are made once and kept.
  if (!app->h_DrawDC) {
    app->h_DrawDC = w32::CreateCompatibleDC(hdc);
    app->h_DrawBitmap = w32::CreateCompatibleBitmap(hdc, kDrawBitmapWidth, kDrawBitmapHeight);
    w32::SelectObject(app->h_DrawDC, app->h_DrawBitmap);
  }

  // The image slot goes back to the decode thread as soon as nothing here
  // reads it any more, so the next frame is decoded while this one is put on
  // the screen. Once it went back, a capture or snapshot asked for meanwhile
  // waits for the next frame.
  // The motion area editor's frame thread sets the capture request from its own thread.
  auto* captureRequest = reinterpret_cast<volatile w32::LONG*>(&app->f_CaptureRequest);
  bool slotGiven = false;
  auto giveSlotUnlessRequested = [&] {
    if (src != app->p_ShowImage || w32::InterlockedCompareExchange(captureRequest, 0, 0) ||
        app->f_SnapshotRequest.load())
      return;
    ReleaseShownImageSlot();
    slotGiven = true;
  };

  // Full-width frames have their lines doubled, when the doubled frame fits
  // the drawing buffer.
  if (w >= 640 && !IsModel830T() &&
      std::size_t(w) * 2 * std::size_t(h) * 3 <= std::size_t(IMAGE_BUFFER_SIZE)) {
    imaging::ResizeImage_8u_C3R(src, {w, h}, w * 3, {0, 0, w, h}, app->p_DrawBuffer, w * 3,
                                {w, 2 * h}, 1.0, 2.0, imaging::InterpolationLinear);
    src = app->p_DrawBuffer;
    h *= 2;
    // Everything below reads the doubled copy: the decode thread may go on.
    ReleaseShownImageSlot();
  }

  if (fullScreen) {
    if (m_bFullScreenPending) {
      // Region, position and hidden controls are the window's own work.
      PostWindowMessage(m_hWnd, WM_APPLYFULLSCREEN, 0, 0);
      m_bFullScreenPending = 0;
    }
    const int W = m_rcWorkArea.right - m_rcWorkArea.left;
    const int H = m_rcWorkArea.bottom - m_rcWorkArea.top;
    w32::SetStretchBltMode(hdc, w32::BLACKONWHITE);
    // The display buffer's rows are DIB rows, padded to four bytes.
    imaging::ResizeImage_8u_C3R(src, {w, h}, w * 3, {0, 0, w, h}, app->p_DisplayBuffer,
                                DibRowBytes24(W), {W, H}, double(W) / w, double(H) / h,
                                imaging::InterpolationNearest);
    giveSlotUnlessRequested();
    const w32::BITMAPINFO bi = Dib24(W, H);
    // Escape may have ended full screen while the frame was scaled: then the
    // restored window keeps its skin and the next frame is drawn in it.
    std::lock_guard<std::mutex> guard(m_csFullScreen);
    if (m_bFullScreen)
      w32::StretchDIBits(hdc, 0, 0, W, H, 0, 0, W, H, app->p_DisplayBuffer, &bi,
                         w32::DIB_RGB_COLORS, w32::SRCCOPY);
  } else {
    // The mark shows on the frames the hot-point click left it for; a new
    // click may set the count meanwhile, so it is counted down only while
    // above 0.
    std::atomic<w32::WORD>& frames = app->w_HotPointShowFrames;
    w32::WORD left = frames.load();
    while (app->b_HotPointState == 2 && left > 0 &&
           !frames.compare_exchange_weak(left, static_cast<w32::WORD>(left - 1))) {
    }
    if (app->b_HotPointState == 2 && left > 0)
      DrawCrossMark(src, w, h, 0xFF0000, 0, app->w_HotPointRect[0], app->w_HotPointRect[1], 0, 0);
    w32::SetStretchBltMode(hdc, w32::BLACKONWHITE);
    DrawPackedRows(app->h_DrawDC, 0, 0, src, w, h);
    giveSlotUnlessRequested();
    const w32::POINT origin = VideoOrigin();
    w32::StretchBlt(hdc, origin.x, origin.y, w, h, app->h_DrawDC, 0, 0, w, h, w32::SRCCOPY);
  }
  ReleaseVideoDC(hdc);

  if (!slotGiven && w32::InterlockedCompareExchange(captureRequest, 0, 0)) {
    const std::size_t bytes = std::size_t(w) * h * 3;
    app->w_CaptureWidth = static_cast<w32::WORD>(w);
    app->w_CaptureHeight = static_cast<w32::WORD>(h);
    std::memcpy(app->p_CaptureBuffer, src, bytes < IMAGE_BUFFER_SIZE ? bytes : IMAGE_BUFFER_SIZE);
    w32::InterlockedExchange(captureRequest, 0);
    w32::ReleaseSemaphore(app->h_CaptureSemaphore, 1, nullptr);
  }
  // The request is taken in one exchange: a click after this point is the
  // next frame's snapshot, not lost.
  if (!slotGiven && app->f_SnapshotRequest.exchange(0)) {
    CString folder = app->C_SettingINI.CompleteSnapshotPath();  // the setting is shared
    if (!SaveSnapshot(folder, src, w, h, SNAPSHOT_JPEG))
      PostWindowMessage(m_hWnd, WM_SHOWMESSAGEID, kSnapshotFailed, 0);
  }
  ReleaseShownImageSlot();  // the frame's pixels are no longer read

  // Texts: the alarm channel on every frame, the rates every two seconds.
  const DWORD now = w32::GetTickCount();
  m_dwLastFrameDrawnTick = now;
  const DWORD elapsed =
      now - static_cast<DWORD>(w32::InterlockedCompareExchange(&app->dw_StatStartTick, 0, 0));
  CString alarmText;
  if (const w32::WORD alarm = app->C_RtphParser.AlarmData()) {
    int channel = 1;
    while (!(alarm & (1u << (channel - 1)))) ++channel;
    alarmText.Format("%d", channel);
  }
  SetAlarmText(alarmText);
  if (elapsed >= kRatePeriodMs && elapsed < 0x80000000u) UpdateRateTexts(now, elapsed, videoLoss);
  w32::SetEvent(app->h_FinishShowImageJobEvent);
  return 1;
}

void CVelmoranDlg::UpdateRateTexts(DWORD now, DWORD elapsed, bool videoLoss) {
  CAppState* app = g_lpApp;
  long long shown;
  unsigned long long bytes;
  {
    std::lock_guard<std::mutex> period(g_ratePeriodLock);
    const DWORD frames =
        static_cast<DWORD>(w32::InterlockedCompareExchange(&app->dw_StatFrames, 0, 0));
    const DWORD last = static_cast<DWORD>(
        w32::InterlockedExchange(FpsLastFrames(app), static_cast<w32::LONG>(frames)));
    shown = std::llabs(static_cast<long long>(frames) - last);
    app->dw_FpsFrames = frames;
    // In 64 bits: a period's bytes times 1000 no longer wraps.
    // Read and restarted in one exchange, so no received byte is lost.
    bytes = static_cast<DWORD>(w32::InterlockedExchange(&app->dw_StatBytes, 0));
  }
  const float rate = static_cast<float>(shown * 1000) / static_cast<float>(elapsed);
  const unsigned long long kbps = ((bytes * 1000) / elapsed * 8) / 1024;
  CString frameText, dataText;
  frameText.Format("FR:%.2f fps ", rate);
  dataText.Format("DR:%llu kbps ", kbps);
  {
    std::lock_guard<std::mutex> guard(g_rateTextLock);
    g_strFrameRateText = frameText;
    g_strDataRateText = dataText;
  }
  w32::InterlockedExchange(&app->dw_StatStartTick, static_cast<w32::LONG>(now));
  if (IsModel626MFamily()) PostWindowMessage(m_hWnd, WM_UPDATETIMETEXT, 0, 0);
  const CString text = app->C_RtphParser.FrameText();
  SetHeaderText(text.IsEmpty() ? CString() : CString("HU: ") + text);
  PutStatusText(videoLoss ? CString("Video Loss!") : frameText + dataText, StatusKind::kRate);
}

void CVelmoranDlg::OnTimer(w32::UINT_PTR id) {
  if (id != kRateTimerId) {
    CDialog::OnTimer(id);
    return;
  }
  // A stalled stream: the picture stands still, and the status text must not
  // go on showing the last period's rate as if it were live. After two
  // seconds without a drawn frame the rate of the period so far is shown,
  // computed as the frame drawing computes it (so normally 0.00 fps).
  CAppState* app = g_lpApp;
  if (!app || !app->f_VideoActive || !m_bStarted) return;
  const DWORD now = w32::GetTickCount();
  if (now - m_dwLastFrameDrawnTick.load() < kRatePeriodMs) return;
  const DWORD start =
      static_cast<DWORD>(w32::InterlockedCompareExchange(&app->dw_StatStartTick, 0, 0));
  const DWORD elapsed = now - start;
  if (elapsed < kRatePeriodMs || elapsed >= 0x80000000u) return;
  // Claim the period: a frame drawn meanwhile has restarted it already.
  if (static_cast<DWORD>(w32::InterlockedCompareExchange(
          &app->dw_StatStartTick, static_cast<w32::LONG>(now), static_cast<w32::LONG>(start))) !=
      start)
    return;
  const bool videoLoss = w32::InterlockedCompareExchange(&app->dw_VideoLossFlag, 0, 0) != 0;
  UpdateRateTexts(now, elapsed, videoLoss);
}

int DrawCrossMark(BYTE* image, int width, int height, DWORD colour, int, int x, int y, int, int) {
  const int r = height - y;
  const BYTE blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
  auto put = [&](int col, int row) {
    if (col < 0 || col >= width || row < 0 || row >= height) return;
    BYTE* p = image + (std::size_t(row) * width + col) * 3;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
  };
  for (int c = x - 8; c <= x + 8; ++c)
    for (int row = r - 1; row <= r + 1; ++row) put(c, row);
  for (int row = r - 8; row <= r + 8; ++row)
    for (int c = x - 1; c <= x + 1; ++c) put(c, row);
  for (int k = 0; k < 4; ++k) {
    for (int row : {r - 8, r + 8}) {
      put(x - 8 + k, row);
      put(x + 5 + k, row);
    }
    for (int col : {x - 8, x + 8}) {
      put(col, r - 8 + k);
      put(col, r + 5 + k);
    }
  }
  return 1;
}
