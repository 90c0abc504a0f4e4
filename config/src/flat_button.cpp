#include "config/flat_button.h"

#include <algorithm>
#include <cstring>

#include "core/program_folder.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/gdi.h"
#include "w32/resources.h"
#include "w32/shell.h"
#include "w32/user.h"

using namespace w32;

namespace {

constexpr DWORD kTypeMask = 0x1F;

// Two memory DCs for working on a pair of bitmaps pixel by pixel, beside a
// screen-compatible DC that also makes new bitmaps; what was selected is put
// back and every DC deleted when it goes out of scope.
class BitmapPairDcs {
 public:
  BitmapPairDcs() : screen_(CreateCompatibleDC(0)) {}
  BitmapPairDcs(const BitmapPairDcs&) = delete;
  BitmapPairDcs& operator=(const BitmapPairDcs&) = delete;
  ~BitmapPairDcs() {
    for (int i = 0; i < 2; ++i) {
      if (dc_[i] == 0) continue;
      SelectObject(dc_[i], old_[i]);
      DeleteDC(dc_[i]);
    }
    DeleteDC(screen_);
  }
  HBITMAP NewBitmap(int cx, int cy) { return CreateCompatibleBitmap(screen_, cx, cy); }
  // Selects each bitmap into a DC of its own.
  void Select(HBITMAP first, HBITMAP second) {
    dc_[0] = CreateCompatibleDC(screen_);
    dc_[1] = CreateCompatibleDC(screen_);
    old_[0] = SelectObject(dc_[0], first);
    old_[1] = SelectObject(dc_[1], second);
  }
  HDC First() const { return dc_[0]; }
  HDC Second() const { return dc_[1]; }

 private:
  HDC screen_;
  HDC dc_[2] = {};
  HGDIOBJ old_[2] = {};
};

// A 32-bit copy of a bitmap with every pixel passed through `f`.
HBITMAP TransformedCopy(HBITMAP src, int cx, int cy, COLORREF (*f)(COLORREF), bool keepBlack,
                        COLORREF transparent, bool hasTransparent) {
  BitmapPairDcs dcs;
  HBITMAP out = dcs.NewBitmap(cx, cy);
  dcs.Select(src, out);
  HDC to = dcs.Second();
  BitBlt(to, 0, 0, cx, cy, dcs.First(), 0, 0, SRCCOPY);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      const COLORREF c = GetPixel(to, x, y) & 0xFFFFFF;
      if (hasTransparent && c == (transparent & 0xFFFFFF)) continue;
      if (keepBlack && c == 0) continue;
      SetPixel(to, x, y, f(c));
    }
  return out;
}

bool BitmapSize(HBITMAP b, int* cx, int* cy) {
  BITMAP bm;
  if (b == 0 || GetObject(b, sizeof(bm), &bm) == 0) return false;
  *cx = bm.bmWidth;
  *cy = bm.bmHeight;
  return true;
}

}  // namespace

COLORREF FlatGrey(COLORREF c) {
  const int g =
      static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
  return RGB(g, g, g);
}

COLORREF FlatDarker(COLORREF c) {
  constexpr double kFactor = 0.25;  // applied only for factors in (0, 1]
  auto d = [](int v) { return static_cast<int>(v - v * kFactor); };
  return RGB(d(GetRValue(c)), d(GetGValue(c)), d(GetBValue(c)));
}

BEGIN_MESSAGE_MAP(CFlatButton, CButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, &CFlatButton::OnMouseLeaveMsg)
ON_WM_KILLFOCUS()
ON_WM_CANCELMODE()
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
ON_WM_GETDLGCODE()
ON_MESSAGE(BM_SETSTYLE, &CFlatButton::OnSetStyle)
ON_MESSAGE(BM_SETCHECK, &CFlatButton::OnSetCheck)
ON_MESSAGE(BM_GETCHECK, &CFlatButton::OnGetCheck)
ON_CONTROL_REFLECT(BN_CLICKED, &CFlatButton::OnClicked)
END_MESSAGE_MAP()

CFlatButton::CFlatButton() { ResetColors(FALSE); }

CFlatButton::~CFlatButton() {
  FreeImages();
  if (m_hMenu) DestroyMenu(m_hMenu);
  if (m_hFont) DeleteObject(m_hFont);
  DropBackground();
}

void CFlatButton::FreeImages() {
  for (Image* im : {&m_In, &m_Out}) {
    if (im->icon) DestroyIcon(im->icon);
    if (im->bitmap) DeleteObject(im->bitmap);
    if (im->mask) DeleteObject(im->mask);
    *im = Image{};
  }
}

void CFlatButton::Redraw(BOOL redraw) {
  if (redraw && m_hWnd) Invalidate();
}

int CFlatButton::Redrawn(BOOL redraw) {
  Redraw(redraw);
  return kOk;
}

void CFlatButton::PreSubclassWindow() {
  DWORD style = static_cast<DWORD>(::w32::GetWindowLongPtr(m_hWnd, GWL_STYLE));
  DWORD type = style & kTypeMask;
  if (type & 0x2) m_bCheckBoxMode = TRUE;  // the check-box types
  if (type == BS_DEFPUSHBUTTON) {
    m_bDefault = TRUE;
    type = BS_PUSHBUTTON;
  }
  (void)type;
  ::w32::SetWindowLongPtr(m_hWnd, GWL_STYLE, (style & ~kTypeMask) | BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

LRESULT CFlatButton::OnSetStyle(WPARAM wParam, LPARAM lParam) {
  m_bDefault = (wParam & kTypeMask) == BS_DEFPUSHBUTTON;
  return DefWindowProc(BM_SETSTYLE, (wParam & ~kTypeMask) | BS_OWNERDRAW, lParam);
}

LRESULT CFlatButton::OnSetCheck(WPARAM wParam, LPARAM) {
  SetChecked(wParam == 1 || wParam == 2 ? 1 : 0);
  return 0;
}

LRESULT CFlatButton::OnGetCheck(WPARAM, LPARAM) { return m_nCheck; }

UINT CFlatButton::OnGetDlgCode() {
  return DLGC_BUTTON | (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

BOOL CFlatButton::PreTranslateMessage(MSG* msg) {
  if (m_ToolTip.m_hWnd == 0 && !m_strTip.IsEmpty()) SetTipText(m_strTip, TRUE);
  if (m_ToolTip.m_hWnd) m_ToolTip.RelayEvent(msg);
  // A double click is two clicks.
  if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(msg);
}

void CFlatButton::OnMouseMove(UINT flags, CPoint pt) {
  CButton::OnMouseMove(flags, pt);
  if (!m_bFlat) return;
  if ((flags & MK_LBUTTON) && !m_bHover) return;
  POINT screen = pt;
  ::w32::ClientToScreen(m_hWnd, &screen);
  const bool over =
      ::w32::WindowFromPoint(screen) == m_hWnd && (m_bAlwaysTrack || ::w32::GetActiveWindow() != 0);
  if (!over) {
    EndHover();
    return;
  }
  if (!m_bHover) {
    m_bHover = TRUE;
    Invalidate();
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::w32::_TrackMouseEvent(&tme);
  }
}

void CFlatButton::EndHover() {
  if (!m_bHover) return;
  m_bHover = FALSE;
  Invalidate();
}

LRESULT CFlatButton::OnMouseLeaveMsg(WPARAM, LPARAM) {
  EndHover();
  return 0;
}

void CFlatButton::OnKillFocus(CWnd* next) {
  CButton::OnKillFocus(next);
  EndHover();
}

void CFlatButton::OnCancelMode() {
  CButton::OnCancelMode();
  EndHover();
}

void CFlatButton::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CButton::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) EndHover();
}

void CFlatButton::OnEnable(BOOL enable) {
  CButton::OnEnable(enable);
  if (!enable) {
    HWND parent = ::w32::GetParent(m_hWnd);
    HWND next = parent ? ::w32::GetNextDlgTabItem(parent, m_hWnd, FALSE) : 0;
    ::w32::SetFocus(next ? next : parent);
    EndHover();
  }
}

BOOL CFlatButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_hCursor) {
    ::w32::SetCursor(m_hCursor);
    return TRUE;
  }
  return CButton::OnSetCursor(wnd, hitTest, message);
}

void CFlatButton::OnSysColorChange() {
  CButton::OnSysColorChange();
  DropBackground();
  ResetColors(TRUE);
}

void CFlatButton::OnClicked() {
  SetFocus();
  if (m_bCheckBoxMode) {
    m_nCheck = !m_nCheck;
    Invalidate();
    return;
  }
  if (m_hMenu) {
    RECT rc;
    GetWindowRect(&rc);
    HMENU sub = ::w32::GetSubMenu(m_hMenu, 0);
    if (m_hNotifyWnd)
      ::w32::SendMessage(m_hNotifyWnd, m_uNotifyMessage, static_cast<WPARAM>(sub), m_lNotifyParam);
    m_bMenuOpen = TRUE;
    Invalidate();
    UpdateWindow();
    const UINT command = static_cast<UINT>(::w32::TrackPopupMenu(
        sub, TPM_LEFTALIGN | TPM_RETURNCMD, rc.left, rc.bottom, 0, m_hMenuOwner, nullptr));
    m_bMenuOpen = FALSE;
    Invalidate();
    if (command != 0 && m_hMenuOwner)
      ::w32::PostMessage(m_hMenuOwner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return;
  }
  if (m_szLink[0]) ::w32::ShellExecute(0, "open", m_szLink, nullptr, nullptr, SW_SHOWMAXIMIZED);
}

// ---- set-up ----

int CFlatButton::SetIconPair(HICON in, HICON out) {
  FreeImages();
  if (in == 0) {
    return Redrawn(TRUE);
  }
  auto take = [](HICON icon, Image* im) {
    ICONINFO info;
    if (!GetIconInfo(icon, &info)) return false;
    im->icon = icon;
    im->cx = static_cast<int>(info.xHotspot * 2);
    im->cy = static_cast<int>(info.yHotspot * 2);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return true;
  };
  if (!take(in, &m_In)) {
    m_In = Image{};
    return kInvalidResource;
  }
  const UINT_PTR outValue = static_cast<UINT_PTR>(out);
  if (outValue == (kGreyCopy & 0xFFFFFFFFu) || outValue == (kDarkerCopy & 0xFFFFFFFFu)) {
    ICONINFO info;
    GetIconInfo(in, &info);
    HBITMAP color = TransformedCopy(info.hbmColor, m_In.cx, m_In.cy,
                                    outValue == (kGreyCopy & 0xFFFFFFFFu) ? FlatGrey : FlatDarker,
                                    true, 0, false);
    DeleteObject(info.hbmColor);
    info.hbmColor = color;
    m_Out.icon = CreateIconIndirect(&info);
    m_Out.cx = m_In.cx;
    m_Out.cy = m_In.cy;
    DeleteObject(info.hbmMask);
    DeleteObject(color);
  } else if (out != 0 && !take(out, &m_Out)) {
    FreeImages();
    return kInvalidResource;
  }
  return Redrawn(TRUE);
}

int CFlatButton::SetIconPairById(UINT in, UINT out) {
  HICON i = LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(in));
  HICON o = out ? LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(out)) : 0;
  return SetIconPair(i, o);
}

int CFlatButton::SetIconPairFromFile(const char*, const char*) {
  // No icon files are read here: icons come from the resource registry.
  return kInvalidResource;
}

int CFlatButton::SetBitmapPair(HBITMAP in, COLORREF inTransparent, HBITMAP out,
                               COLORREF outTransparent) {
  FreeImages();
  if (in == 0) {
    return Redrawn(TRUE);
  }
  auto take = [](HBITMAP b, COLORREF transparent, Image* im) -> int {
    if (!BitmapSize(b, &im->cx, &im->cy)) return kInvalidResource;
    im->transparent = transparent;
    // The picture with its transparent pixels black, and the mask white there.
    im->bitmap = TransformedCopy(
        b, im->cx, im->cy, [](COLORREF c) { return c; }, false, 0, false);
    BitmapPairDcs dcs;
    im->mask = dcs.NewBitmap(im->cx, im->cy);
    dcs.Select(im->bitmap, im->mask);
    if (im->mask == 0) return kFailedMask;
    HDC pic = dcs.First(), mask = dcs.Second();
    for (int y = 0; y < im->cy; ++y)
      for (int x = 0; x < im->cx; ++x) {
        const bool clear = (GetPixel(pic, x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF);
        SetPixel(mask, x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
        if (clear) SetPixel(pic, x, y, RGB(0, 0, 0));
      }
    return kOk;
  };
  int r = take(in, inTransparent, &m_In);
  if (r != kOk) {
    FreeImages();
    return r;
  }
  const UINT_PTR outValue = static_cast<UINT_PTR>(out);
  if (outValue == (kGreyCopy & 0xFFFFFFFFu) || outValue == (kDarkerCopy & 0xFFFFFFFFu)) {
    HBITMAP copy = TransformedCopy(in, m_In.cx, m_In.cy,
                                   outValue == (kGreyCopy & 0xFFFFFFFFu) ? FlatGrey : FlatDarker,
                                   false, inTransparent, true);
    r = take(copy, inTransparent, &m_Out);
    DeleteObject(copy);
  } else if (out != 0) {
    r = take(out, outTransparent, &m_Out);
  }
  if (r != kOk) {
    FreeImages();
    return r;
  }
  return Redrawn(TRUE);
}

int CFlatButton::SetBitmapPairById(UINT, COLORREF, UINT, COLORREF) {
  // Bitmaps come from files here; there are no bitmap resources.
  return kInvalidResource;
}

int CFlatButton::SetBitmapsFromFile(const char* in, COLORREF inTransparent, const char* out,
                                    COLORREF outTransparent) {
  HBITMAP i = static_cast<HBITMAP>(
      LoadImageA(0, ProgramFolderFile(in), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (i == 0) return kInvalidResource;
  HBITMAP o = out ? static_cast<HBITMAP>(
                        LoadImageA(0, ProgramFolderFile(out), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
                  : 0;
  const int r = SetBitmapPair(i, inTransparent, o, outTransparent);
  DeleteObject(i);
  if (o) DeleteObject(o);
  return r;
}

int CFlatButton::SetFlatLook(BOOL flat, BOOL redraw) {
  m_bFlat = flat;
  return Redrawn(redraw);
}

int CFlatButton::SetContentAlign(BYTE align, BOOL redraw) {
  if (align > kAlignOverlap) return kInvalidAlign;
  m_bAlign = align;
  return Redrawn(redraw);
}

int CFlatButton::SetPressShift(BYTE mode, BOOL redraw) {
  if (mode == 0)
    m_ptPressedShift = {1, 1};
  else if (mode == 1)
    m_ptPressedShift = {0, 2};
  else
    return kInvalidPressedStyle;
  return Redrawn(redraw);
}

int CFlatButton::SetChecked(int checked, BOOL redraw) {
  if (m_bCheckBoxMode) {
    m_nCheck = checked ? 1 : 0;
    Redraw(redraw);
  }
  return kOk;
}

int CFlatButton::ResetColors(BOOL redraw) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
  for (int i = 0; i < kColorCount; ++i) m_crColors[i] = (i % 2 == 0) ? face : text;
  return Redrawn(redraw);
}

int CFlatButton::SetStateColor(BYTE index, COLORREF color, BOOL redraw) {
  if (index >= kColorCount) return kInvalidIndex;
  m_crColors[index] = color;
  return Redrawn(redraw);
}

int CFlatButton::GetStateColor(BYTE index, COLORREF* color) const {
  if (index >= kColorCount) return kInvalidIndex;
  *color = m_crColors[index];
  return kOk;
}

int CFlatButton::ShadeStateColor(BYTE index, short shade, BOOL redraw) {
  if (index >= kColorCount) return kInvalidIndex;
  if (shade < -255 || shade > 255) return kBadParam;
  const COLORREF c = m_crColors[index];
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  // The shade is cut so that no channel leaves 0..255.
  int s = shade;
  if (s > 0) s = std::min({s, 255 - r, 255 - g, 255 - b});
  if (s < 0) s = std::max({s, -r, -g, -b});
  m_crColors[index] = RGB(r + s, g + s, b + s);
  return Redrawn(redraw);
}

int CFlatButton::SetHoverAlways(BOOL always) {
  m_bAlwaysTrack = always;
  return kOk;
}

int CFlatButton::SetBorderShown(BOOL shown, BOOL redraw) {
  m_bDrawBorder = shown;
  return Redrawn(redraw);
}

int CFlatButton::SetFlatFocusShown(BOOL shown, BOOL redraw) {
  m_bFlatFocus = shown;
  return Redrawn(redraw);
}

int CFlatButton::SetHoverCursor(UINT cursorId, BOOL redraw) {
  HCURSOR c = LoadAppCursor(cursorId);
  if (c == 0) return kInvalidResource;
  m_hCursor = c;
  return Redrawn(redraw);
}

int CFlatButton::SetHoverCursorHandle(HCURSOR cursor) {
  m_hCursor = cursor;
  return kOk;
}

int CFlatButton::SetTipText(const char* text, BOOL activate) {
  m_strTip = text ? text : "";
  if (m_hWnd == 0 || m_strTip.IsEmpty()) return kOk;
  if (m_ToolTip.m_hWnd == 0) {
    m_ToolTip.Create(this, m_bBalloon ? TTS_BALLOON : 0);
    m_ToolTip.SetMaxTipWidth(400);
    RECT rc;
    GetClientRect(&rc);
    m_ToolTip.AddTool(this, m_strTip, &rc, 1);
  } else {
    m_ToolTip.UpdateTipText(m_strTip, this, 1);
  }
  m_ToolTip.Activate(activate);
  return kOk;
}

int CFlatButton::SetTipText(UINT stringId, BOOL activate) {
  CString s;
  s.LoadString(stringId);
  return SetTipText(s, activate);
}

int CFlatButton::ShowTip(BOOL show) {
  if (m_ToolTip.m_hWnd) m_ToolTip.Activate(show);
  return kOk;
}

int CFlatButton::UseBalloonTip(BOOL balloon) {
  m_bBalloon = balloon;
  if (m_ToolTip.m_hWnd) {
    const LONG_PTR s = ::w32::GetWindowLongPtr(m_ToolTip.m_hWnd, GWL_STYLE);
    ::w32::SetWindowLongPtr(
        m_ToolTip.m_hWnd, GWL_STYLE,
        balloon ? (s | TTS_BALLOON) : (s & ~static_cast<LONG_PTR>(TTS_BALLOON)));
  }
  return kOk;
}

int CFlatButton::SetCaptionFont(int pointSize, const char* face) {
  if (m_hFont) DeleteObject(m_hFont);
  HDC screen = ::w32::GetDC(0);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ::w32::ReleaseDC(0, screen);
  LOGFONTA lf{};
  lf.lfHeight = -(pointSize * dpi + 36) / 72;
  lf.lfWeight = FW_NORMAL;
  std::strncpy(lf.lfFaceName, face ? face : "", sizeof lf.lfFaceName - 1);
  m_hFont = CreateFontIndirectA(&lf);
  if (m_hWnd) SendMessage(WM_SETFONT, static_cast<WPARAM>(m_hFont), TRUE);
  return kOk;
}

int CFlatButton::SetLinkTarget(const char* target) {
  std::memset(m_szLink, 0, sizeof m_szLink);
  if (target) std::strncpy(m_szLink, target, sizeof m_szLink - 1);
  return kOk;
}

int CFlatButton::AttachMenu(UINT menuId, CWnd* owner, BOOL redraw) {
  if (m_hMenu) DestroyMenu(m_hMenu);
  m_hMenu = 0;
  m_hMenuOwner = 0;
  if (menuId == 0) return kOk;
  m_hMenu = LoadMenu(AfxGetInstanceHandle(), MAKEINTRESOURCE(menuId));
  if (m_hMenu == 0) return kInvalidResource;
  m_hMenuOwner = owner ? owner->m_hWnd : 0;
  return Redrawn(redraw);
}

int CFlatButton::SetMenuNotify(CWnd* wnd, UINT message, LPARAM param) {
  m_hNotifyWnd = wnd ? wnd->m_hWnd : 0;
  m_uNotifyMessage = message;
  m_lNotifyParam = param;
  return kOk;
}

int CFlatButton::DrawTransparent(BOOL redraw) {
  m_bTransparent = TRUE;
  DropBackground();
  return Redrawn(redraw);
}

void CFlatButton::DropBackground() {
  if (m_hBackDC == 0) return;
  SelectObject(m_hBackDC, m_hBackOld);
  DeleteDC(m_hBackDC);
  DeleteObject(m_hBackBitmap);
  m_hBackDC = 0;
  m_hBackBitmap = 0;
}

void CFlatButton::CaptureBackground(HDC dc) {
  if (m_hBackDC) return;
  RECT rc;
  GetClientRect(&rc);
  m_hBackDC = CreateCompatibleDC(dc);
  m_hBackBitmap = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
  m_hBackOld = SelectObject(m_hBackDC, m_hBackBitmap);
  BitBlt(m_hBackDC, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
}

int CFlatButton::SetBackgroundFrom(HDC dc) {
  if (!m_bTransparent) return kBadParam;
  CaptureBackground(dc);
  return kOk;
}

int CFlatButton::FitToImage() {
  const Image& im = m_In.icon || m_In.bitmap ? m_In : m_In;
  if (im.cx > 0 && im.cy > 0 && m_hWnd)
    SetWindowPos(nullptr, 0, 0, im.cx, im.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_ptMargins = {0, 0};
  return kOk;
}

// ---- painting ----

const CFlatButton::Image& CFlatButton::CurrentImage() const {
  const bool in = m_bCheckBoxMode ? m_bPressed : (m_bPressed || m_bHover);
  if (in) return m_In;
  return (m_Out.icon || m_Out.bitmap) ? m_Out : m_In;
}

void CFlatButton::ImageRect(bool hasCaption, const RECT* item, RECT* caption, int cx, int cy,
                            RECT* image) const {
  const int w = item->right - item->left, h = item->bottom - item->top;
  *image = *item;
  switch (m_bAlign) {
    case kAlignHoriz:
      if (!hasCaption) {
        image->left += (w - cx) / 2;
      } else {
        image->left += m_ptMargins.x;
        caption->left += cx + m_ptMargins.x;
      }
      image->top += (h - cy) / 2;
      break;
    case kAlignHorizRight:
      if (!hasCaption) {
        image->left += (w - cx) / 2;
      } else {
        image->left = item->right - cx - m_ptMargins.x;
        caption->right = image->left - m_ptMargins.x;
        caption->left += m_ptMargins.x;
      }
      image->top += (h - cy) / 2;
      break;
    case kAlignVert:
      image->left += (w - cx) / 2;
      if (!hasCaption) {
        image->top += (h - cy) / 2;
      } else {
        image->top += m_ptMargins.y;
        caption->top += cy + m_ptMargins.y;
      }
      break;
    default:  // overlap: both centred
      image->left += (w - cx) / 2;
      image->top += (h - cy) / 2;
  }
  if (m_bPressed && !m_bCheckBoxMode) OffsetRect(image, m_ptPressedShift.x, m_ptPressedShift.y);
  image->right = image->left + cx;
  image->bottom = image->top + cy;
}

void CFlatButton::PaintBackground(HDC dc, RECT* rc) {
  if (!m_bFlat && (m_bFocused || m_bDefault)) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, rc, black);
    DeleteObject(black);
    InflateRect(rc, -1, -1);
  }
  const COLORREF c = (m_bHover || m_bPressed) ? m_crColors[kBkIn]
                     : m_bFocused             ? m_crColors[kBkFocus]
                                              : m_crColors[kBkOut];
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, rc, brush);
  DeleteObject(brush);
}

void CFlatButton::PaintBorder(HDC dc, RECT* rc) {
  auto line = [&](int x0, int y0, int x1, int y1, int colorIndex) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colorIndex));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  const RECT r = *rc;
  if (m_bPressed) {
    if (!m_bFlat) {
      FrameRect(dc, rc, GetSysColorBrush(COLOR_BTNSHADOW));
    } else if (m_bDrawBorder) {
      line(r.left, r.bottom - 1, r.left, r.top, COLOR_BTNSHADOW);
      line(r.left, r.top, r.right - 1, r.top, COLOR_BTNSHADOW);
      line(r.right - 1, r.top, r.right - 1, r.bottom - 1, COLOR_BTNHILIGHT);
      line(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, COLOR_BTNHILIGHT);
    }
    return;
  }
  if (!m_bFlat) {
    // Two lines on each side: highlight and 3-D light top-left, dark shadow and shadow
    // bottom-right.
    line(r.left, r.bottom - 1, r.left, r.top, COLOR_BTNHILIGHT);
    line(r.left, r.top, r.right - 1, r.top, COLOR_BTNHILIGHT);
    line(r.left + 1, r.bottom - 2, r.left + 1, r.top + 1, COLOR_3DLIGHT);
    line(r.left + 1, r.top + 1, r.right - 2, r.top + 1, COLOR_3DLIGHT);
    line(r.right - 1, r.top, r.right - 1, r.bottom - 1, COLOR_3DDKSHADOW);
    line(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, COLOR_3DDKSHADOW);
    line(r.right - 2, r.top + 1, r.right - 2, r.bottom - 2, COLOR_BTNSHADOW);
    line(r.right - 2, r.bottom - 2, r.left, r.bottom - 2, COLOR_BTNSHADOW);
  } else if (m_bHover && m_bDrawBorder) {
    line(r.left, r.bottom - 1, r.left, r.top, COLOR_BTNHILIGHT);
    line(r.left, r.top, r.right - 1, r.top, COLOR_BTNHILIGHT);
    line(r.right - 1, r.top, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
    line(r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, COLOR_BTNSHADOW);
  }
}

void CFlatButton::PaintIcon(HDC dc, bool hasCaption, RECT* item, RECT* caption) {
  const Image& im = CurrentImage();
  RECT place;
  ImageRect(hasCaption, item, caption, im.cx, im.cy, &place);
  DrawState(dc, 0, nullptr, static_cast<LPARAM>(im.icon), 0, place.left, place.top, im.cx, im.cy,
            DST_ICON | (m_bDisabled ? DSS_DISABLED : DSS_NORMAL));
}

void CFlatButton::PaintBitmap(HDC dc, bool hasCaption, RECT* item, RECT* caption) {
  const Image& im = CurrentImage();
  RECT place;
  ImageRect(hasCaption, item, caption, im.cx, im.cy, &place);
  HDC mem = CreateCompatibleDC(dc);
  if (m_bDisabled && m_bDisabledByState) {
    // A copy with its transparent parts white, drawn disabled.
    HBITMAP copy = CreateCompatibleBitmap(dc, im.cx, im.cy);
    HGDIOBJ old = SelectObject(mem, copy);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ os = SelectObject(src, im.mask);
    BitBlt(mem, 0, 0, im.cx, im.cy, src, 0, 0, SRCCOPY);
    SelectObject(src, im.bitmap);
    BitBlt(mem, 0, 0, im.cx, im.cy, src, 0, 0, SRCPAINT);
    SelectObject(src, os);
    DeleteDC(src);
    SelectObject(mem, old);
    DrawState(dc, 0, nullptr, static_cast<LPARAM>(copy), 0, place.left, place.top, im.cx, im.cy,
              DST_BITMAP | DSS_DISABLED);
    DeleteObject(copy);
  } else {
    HGDIOBJ old = SelectObject(mem, im.mask);
    BitBlt(dc, place.left, place.top, im.cx, im.cy, mem, 0, 0, SRCAND);
    SelectObject(mem, im.bitmap);
    BitBlt(dc, place.left, place.top, im.cx, im.cy, mem, 0, 0, SRCPAINT);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
}

void CFlatButton::PaintText(HDC dc, const char* text, RECT* rc) {
  RECT r = *rc;
  if (m_bPressed && !m_bCheckBoxMode) OffsetRect(&r, m_ptPressedShift.x, m_ptPressedShift.y);
  RECT measured = r;
  DrawTextA(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  const int w = measured.right - measured.left, h = measured.bottom - measured.top;
  OffsetRect(&measured, (r.right - r.left - w) / 2 + r.left - measured.left,
             (r.bottom - r.top - h) / 2 + r.top - measured.top);
  SetBkMode(dc, TRANSPARENT);
  if (m_bDisabled) {
    OffsetRect(&measured, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER);
    OffsetRect(&measured, -1, -1);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    DrawTextA(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER);
    return;
  }
  const bool in = m_bHover || m_bPressed;
  SetTextColor(dc, in ? m_crColors[kFgIn] : m_bFocused ? m_crColors[kFgFocus] : m_crColors[kFgOut]);
  SetBkColor(dc, in ? m_crColors[kBkIn] : m_bFocused ? m_crColors[kBkFocus] : m_crColors[kBkOut]);
  DrawTextA(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER);
}

void CFlatButton::DrawItem(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  m_bPressed = m_bCheckBoxMode ? (selected || m_nCheck) : (selected || m_bMenuOpen);
  m_bFocused = (dis->itemState & ODS_FOCUS) != 0;
  m_bDisabled = (dis->itemState & ODS_DISABLED) != 0;
  RECT item = dis->rcItem;
  SetBkMode(dc, TRANSPARENT);
  if (m_bTransparent) {
    CaptureBackground(dc);
    BitBlt(dc, item.left, item.top, item.right - item.left, item.bottom - item.top, m_hBackDC, 0, 0,
           SRCCOPY);
  } else {
    PaintBackground(dc, &item);  // inside the black frame of a focused or default button
  }
  PaintBorder(dc, &item);
  char text[256] = {};
  ::w32::GetWindowText(m_hWnd, text, sizeof text);
  const bool hasCaption = text[0] != '\0';
  RECT caption = dis->rcItem;
  if (m_In.icon) {
    PaintIcon(dc, hasCaption, &item, &caption);
  } else if (m_In.bitmap) {
    SetTextColor(dc, RGB(255, 255, 255));
    PaintBitmap(dc, hasCaption, &item, &caption);
  }
  if (hasCaption) {
    HGDIOBJ oldFont =
        SelectObject(dc, m_hFont ? m_hFont : static_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    PaintText(dc, text, &caption);
    SelectObject(dc, oldFont);
  }
  if (m_bFocused && (!m_bFlat || m_bFlatFocus)) {
    RECT focus = dis->rcItem;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}
