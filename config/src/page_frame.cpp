// The tree sheet's page frame: caption band with gradient, icon and text,
// and the message below it.
#include "config/page_frame.h"

#include <cstring>

#include "w32/dl.h"
#include "w32/resources.h"

using namespace w32;

CThemeApi g_ThemeApi;

CThemeApi::~CThemeApi() {
  if (m_hThemeModule != 0) FreeLibrary(m_hThemeModule);
}

// ---- CPageFrame ----

void CPageFrame::SetShowCaption(BOOL show) {
  m_bShowCaption = show;
  InvalidateArea(CalcCaptionRect());
}

void CPageFrame::SetCaptionHeight(int height) {
  m_nCaptionHeight = height;
  InvalidateArea(CalcCaptionRect());
}

void CPageFrame::SetCaption(LPCSTR text, HICON icon) {
  m_strCaption = text != nullptr ? text : "";
  m_hCaptionIcon = icon;
  InvalidateArea(CalcCaptionRect());
}

void CPageFrame::SetMsgText(LPCSTR text) {
  m_strMsg = text != nullptr ? text : "";
  InvalidateArea(CalcMsgRect());
}

void CPageFrame::SetMsgFormat(DWORD format) {
  m_dwMsgFormat = format;
  InvalidateArea(CalcMsgRect());
}

CString CPageFrame::GetCaption(HICON* icon) const {
  if (icon != nullptr) *icon = m_hCaptionIcon;
  return m_strCaption;
}

BOOL CPageFrame::InvalidateArea(const RECT& rect) {
  CWnd* wnd = GetWnd();
  if (wnd == nullptr || wnd->m_hWnd == 0 || !::w32::IsWindow(wnd->m_hWnd)) return 0;
  return ::w32::InvalidateRect(wnd->m_hWnd, &rect, TRUE);
}

void CPageFrame::Draw(CDC* dc) {
  if (m_bShowCaption) DrawCaption(dc, CalcCaptionRect(), m_strCaption, m_hCaptionIcon);
  DrawMsg(dc, CalcMsgRect(), m_strMsg, m_dwMsgFormat);
}

RECT CPageFrame::CalcMsgRect() {
  RECT r{0, 0, 0, 0};
  CWnd* wnd = GetWnd();
  if (wnd != nullptr && wnd->m_hWnd != 0) ::w32::GetClientRect(wnd->m_hWnd, &r);
  if (m_bShowCaption) r.top += m_nCaptionHeight;
  return r;
}

RECT CPageFrame::CalcCaptionRect() {
  RECT r{0, 0, 0, 0};
  CWnd* wnd = GetWnd();
  if (wnd != nullptr && wnd->m_hWnd != 0) ::w32::GetClientRect(wnd->m_hWnd, &r);
  r.bottom = m_bShowCaption ? r.top + m_nCaptionHeight : r.top;
  return r;
}

void CPageFrame::DrawMsg(CDC* dc, RECT rect, LPCSTR, DWORD) {
  // The frame's own message and flags (the arguments carry the same).
  const HDC hdc = dc->GetSafeHdc();
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  DrawTextA(hdc, m_strMsg, m_strMsg.GetLength(), &rect, m_dwMsgFormat);
  SetBkMode(hdc, oldMode);
  SelectObject(hdc, oldFont);
}

void CPageFrame::DrawCaption(CDC*, RECT, LPCSTR, HICON) {}

// ---- CPageFrameWnd ----

BEGIN_MESSAGE_MAP(CPageFrameWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPageFrameWnd::~CPageFrameWnd() {
  if (m_hWnd != 0 && ::w32::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CPageFrameWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(0, IDC_ARROW),
                                   GetSysColorBrush(COLOR_BTNFACE), 0);
  return CWnd::Create(cls, "Page Frame", style, rect, parent, id);
}

void CPageFrameWnd::SetCaption(LPCSTR text, HICON icon) {
  CPageFrame::SetCaption(text, icon);
  m_CaptionImages.DeleteImageList();
  ICONINFO info{};
  if (icon == 0 || !GetIconInfo(icon, &info)) return;
  if (info.hbmColor != 0) DeleteObject(info.hbmColor);
  BITMAP mask{};
  if (info.hbmMask != 0 && GetObject(info.hbmMask, sizeof(mask), &mask) != 0 &&
      m_CaptionImages.Create(mask.bmWidth, mask.bmHeight, ILC_COLOR | ILC_MASK, 0, 1)) {
    if (m_CaptionImages.Add(icon) < 0) m_CaptionImages.DeleteImageList();
  }
  if (info.hbmMask != 0) DeleteObject(info.hbmMask);
}

RECT CPageFrameWnd::CalcMsgRect() {
  RECT r{0, 0, 0, 0};
  if (m_hWnd != 0) ::w32::GetClientRect(m_hWnd, &r);
  // One line of space under the band.
  if (m_bShowCaption) r.top += m_nCaptionHeight + 1;
  return r;
}

RECT CPageFrameWnd::CalcCaptionRect() { return CPageFrame::CalcCaptionRect(); }

void CPageFrameWnd::FillHorizontalGradient(CDC* dc, RECT r, COLORREF from, COLORREF to) {
  const HDC hdc = dc->GetSafeHdc();
  const int w = r.right - r.left;
  const double start[3] = {double(GetRValue(from)), double(GetGValue(from)),
                           double(GetBValue(from))};
  const double end[3] = {double(GetRValue(to)), double(GetGValue(to)), double(GetBValue(to))};
  double step[3] = {0, 0, 0}, value[3] = {start[0], start[1], start[2]};
  for (int c = 0; c < 3 && w != 0; ++c) step[c] = (end[c] - start[c]) / w;
  for (int x = r.left; x <= r.right; ++x) {
    const COLORREF colour =
        RGB(static_cast<int>(value[0]) & 0xFF, static_cast<int>(value[1]) & 0xFF,
            static_cast<int>(value[2]) & 0xFF);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveToEx(hdc, x, r.top, nullptr);
    LineTo(hdc, x, r.bottom);
    SelectObject(hdc, old);
    DeleteObject(pen);
    for (int c = 0; c < 3; ++c) value[c] += step[c];
  }
}

void CPageFrameWnd::DrawCaption(CDC* dc, RECT r, LPCSTR text, HICON icon) {
  const HDC hdc = dc->GetSafeHdc();
  const COLORREF start = GetSysColor(COLOR_INACTIVECAPTION);
  const COLORREF end = GetPixel(hdc, r.right - 1, r.top);
  FillHorizontalGradient(dc, r, start, end);
  if (icon != 0 && m_CaptionImages.GetSafeHandle() != nullptr &&
      m_CaptionImages.GetImageCount() == 1) {
    int cx = 0, cy = 0;
    m_CaptionImages.GetIconSize(&cx, &cy);
    const int y = (r.top + r.bottom) / 2 - cy / 2;
    ImageList_Draw(m_CaptionImages, 0, hdc, 3, y, ILD_TRANSPARENT);
    r.left += cx + 3;
  }
  r.left += 2;
  const COLORREF oldColour = SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  DrawTextA(hdc, text, static_cast<int>(std::strlen(text)), &r,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  SelectObject(hdc, oldFont);
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldColour);
}

void CPageFrameWnd::OnPaint() {
  CPaintDC dc(this);
  Draw(&dc);
}

BOOL CPageFrameWnd::OnEraseBkgnd(CDC* dc) {
  // Without a theme module the class brush fills the client area.
  if (g_ThemeApi.IsLoaded()) return TRUE;
  return CWnd::OnEraseBkgnd(dc);
}
