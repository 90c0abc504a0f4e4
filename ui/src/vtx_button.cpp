#include "ui/vtx_button.h"

#include <cmath>
#include <numbers>

#include "core/program_folder.h"

namespace {

w32::HBITMAP LoadSkin(const char* path) {
  return static_cast<w32::HBITMAP>(
      w32::LoadImageA(0, ProgramFolderFile(path), w32::IMAGE_BITMAP, 0, 0, w32::LR_LOADFROMFILE));
}

void DeleteBitmap(w32::HBITMAP& bitmap) {
  if (bitmap) w32::DeleteObject(bitmap);
  bitmap = 0;
}

bool HasHoverTracking(w32::WORD kind) {
  return kind & (VTX_HOVER | VTX_PAIR_CYCLE | VTX_HOVER_TOGGLE | VTX_PAIR_SET);
}

}  // namespace

BEGIN_MESSAGE_MAP(CVtxButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(w32::WM_MOUSELEAVE, &CVtxButton::OnMouseLeave)
END_MESSAGE_MAP()

CVtxButton::CVtxButton() = default;

CVtxButton::~CVtxButton() {
  FreeArrays();
  DeleteBitmap(m_hFlatBitmap);
  DeleteBitmap(m_hFocusBitmap);
  DeleteBitmap(m_hSelectedBitmap);
}

void CVtxButton::FreeArrays() {
  const int n = m_wImageCount ? m_wImageCount : 1;
  if (m_phNormalBitmaps) {
    for (int i = 0; i < n; ++i) DeleteBitmap(m_phNormalBitmaps[i]);
    delete[] m_phNormalBitmaps;
    m_phNormalBitmaps = nullptr;
  }
  if (m_phHoverBitmaps) {
    for (int i = 0; i < m_wImageCount; ++i) DeleteBitmap(m_phHoverBitmaps[i]);
    delete[] m_phHoverBitmaps;
    m_phHoverBitmaps = nullptr;
  }
}

void CVtxButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(0x0F, w32::BS_OWNERDRAW);
}

int CVtxButton::LoadButtonBitmap(const char* path, w32::WORD kind) {
  FreeArrays();
  m_wImageCount = 0;
  m_phNormalBitmaps = new w32::HBITMAP[1]();
  m_phNormalBitmaps[0] = LoadSkin(path);
  if (!m_phNormalBitmaps[0]) return 0;
  m_wButtonKind = kind;
  return 1;
}

int CVtxButton::LoadButtonBitmap(int count, const VtxImagePair* pairs, w32::WORD kind) {
  FreeArrays();
  m_wImageCount = static_cast<w32::WORD>(count);
  m_phNormalBitmaps = new w32::HBITMAP[m_wImageCount ? m_wImageCount : 1]();
  m_phHoverBitmaps = new w32::HBITMAP[m_wImageCount ? m_wImageCount : 1]();
  if (m_wImageIndex >= m_wImageCount) m_wImageIndex = 0;
  for (int i = 0; i < m_wImageCount; ++i) {
    if (!(m_phNormalBitmaps[i] = LoadSkin(pairs[i].normal))) return 0;
    if (!(m_phHoverBitmaps[i] = LoadSkin(pairs[i].hover))) return 0;
  }
  m_wButtonKind = kind;
  return 1;
}

int CVtxButton::LoadButtonBitmap(CString flat, CString focus, CString selected, w32::WORD kind) {
  DeleteBitmap(m_hFlatBitmap);
  DeleteBitmap(m_hFocusBitmap);
  DeleteBitmap(m_hSelectedBitmap);
  if (!(m_hFlatBitmap = LoadSkin(flat))) return 0;
  if (!(m_hFocusBitmap = LoadSkin(focus))) return 0;
  if (!(m_hSelectedBitmap = LoadSkin(selected))) return 0;
  m_wButtonKind = kind;
  return 1;
}

void CVtxButton::PaintBitmap(w32::HBITMAP bitmap, int width, int height) {
  if (!bitmap || !m_hWnd) return;
  if (width < 0) {
    w32::RECT rc;
    GetWindowRect(&rc);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
  }
  w32::HDC dc = w32::GetDC(m_hWnd);
  w32::HDC mem = w32::CreateCompatibleDC(dc);
  w32::HGDIOBJ old = w32::SelectObject(mem, bitmap);
  w32::BitBlt(dc, 0, 0, width, height, mem, 0, 0, w32::SRCCOPY);
  w32::SelectObject(mem, old);
  w32::DeleteDC(mem);
  w32::ReleaseDC(m_hWnd, dc);
}

w32::HBITMAP CVtxButton::NormalChoice() const {
  const w32::WORD k = m_wButtonKind;
  auto pair = [&]() -> w32::HBITMAP {
    return m_phNormalBitmaps && m_wImageIndex < m_wImageCount ? m_phNormalBitmaps[m_wImageIndex]
                                                              : 0;
  };
  if (k & VTX_SINGLE) return m_phNormalBitmaps ? m_phNormalBitmaps[0] : 0;
  if (k & VTX_STATE) {
    switch (m_wImageIndex) {
      case 1:
        return m_hFlatBitmap;
      case 2:
        return m_hFocusBitmap;
      case 3:
        return m_hSelectedBitmap;
      default:
        return 0;  // no state set yet: nothing shows
    }
  }
  if (k & (VTX_TOGGLE | VTX_HOVER_TOGGLE)) return m_bReleased ? m_hFlatBitmap : m_hSelectedBitmap;
  if (k & VTX_STATE_CYCLE) {
    const w32::HBITMAP states[] = {m_hFlatBitmap, m_hFocusBitmap, m_hSelectedBitmap};
    return m_wImageIndex < 3 ? states[m_wImageIndex] : 0;
  }
  if (k & (VTX_PAIR_CYCLE | VTX_PAIR_SET)) return pair();
  return m_bReleased ? m_hFlatBitmap : m_hSelectedBitmap;
}

void CVtxButton::DrawItem(w32::DRAWITEMSTRUCT* dis) {
  const w32::DWORD style = GetStyle();
  if (!m_bForceRedraw && style == m_dwLastStyle) return;
  m_dwLastStyle = style;
  PaintBitmap(NormalChoice(), dis->rcItem.right - dis->rcItem.left,
              dis->rcItem.bottom - dis->rcItem.top);
}

void CVtxButton::OnMouseMove(w32::UINT flags, CPoint point) {
  CButton::OnMouseMove(flags, point);
  if (m_bMouseOver || !HasHoverTracking(m_wButtonKind)) return;
  w32::RECT rc;
  GetWindowRect(&rc);
  if (point.x < 0 || point.y < 0 || point.x > rc.right - rc.left - 1 ||
      point.y > rc.bottom - rc.top - 1)
    return;
  w32::TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = w32::TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  tme.dwHoverTime = w32::HOVER_DEFAULT;
  w32::_TrackMouseEvent(&tme);
  m_bMouseOver = 1;
  if (m_wButtonKind & (VTX_PAIR_CYCLE | VTX_PAIR_SET))
    PaintBitmap(m_phHoverBitmaps && m_wImageIndex < m_wImageCount ? m_phHoverBitmaps[m_wImageIndex]
                                                                  : 0);
  else
    PaintBitmap(m_hFocusBitmap);
}

w32::LRESULT CVtxButton::OnMouseLeave(w32::WPARAM, w32::LPARAM) {
  if (m_bMouseOver && HasHoverTracking(m_wButtonKind)) {
    m_bMouseOver = 0;
    if (m_wButtonKind & (VTX_PAIR_CYCLE | VTX_PAIR_SET))
      PaintBitmap(m_phNormalBitmaps && m_wImageIndex < m_wImageCount
                      ? m_phNormalBitmaps[m_wImageIndex]
                      : 0);
    else
      PaintBitmap(m_hFlatBitmap);
  }
  return 0;
}

void CVtxButton::OnSetFocus(CWnd* old) { CButton::OnSetFocus(old); }

void CVtxButton::OnKillFocus(CWnd* next) { CButton::OnKillFocus(next); }

void CVtxButton::Toggle() {
  m_bReleased = !m_bReleased;
  PaintBitmap(m_bReleased ? m_hFlatBitmap : m_hSelectedBitmap);
}

void CVtxButton::OnLButtonDown(w32::UINT flags, CPoint point) {
  const w32::WORD k = m_wButtonKind;
  if (k & (VTX_TOGGLE | VTX_HOVER_TOGGLE)) {
    if (m_bReleased) Toggle();
  } else if (k & VTX_STATE_CYCLE) {
    m_wImageIndex = static_cast<w32::WORD>(m_wImageIndex >= 2 ? 0 : m_wImageIndex + 1);
    PaintBitmap(NormalChoice());
  } else if (k & VTX_PAIR_CYCLE) {
    if (m_wImageCount) {
      m_wImageIndex = static_cast<w32::WORD>((m_wImageIndex + 1) % m_wImageCount);
      PaintBitmap(NormalChoice());
    }
  }
  CButton::OnLButtonDown(flags, point);
}

void CVtxButton::OnLButtonUp(w32::UINT flags, CPoint point) {
  if ((m_wButtonKind & (VTX_TOGGLE | VTX_HOVER_TOGGLE)) && !m_bReleased) Toggle();
  CButton::OnLButtonUp(flags, point);
}

int CVtxButton::SetImageIndex(int n) {
  if (n == -1) return m_wImageIndex == 0 ? m_wImageCount - 1 : m_wImageIndex - 1;
  if (n >= 0 && n < m_wImageCount) m_wImageIndex = static_cast<w32::WORD>(n);
  if (!m_phNormalBitmaps) return -1;
  PaintBitmap(m_wImageIndex < m_wImageCount ? m_phNormalBitmaps[m_wImageIndex] : 0);
  return 1;
}

int CVtxButton::SetStateImage(int n) {
  m_wImageIndex = static_cast<w32::WORD>(n);
  const w32::HBITMAP images[] = {m_hFlatBitmap, m_hFocusBitmap, m_hSelectedBitmap};
  if (n >= 1 && n <= 3) PaintBitmap(images[n - 1]);
  return 1;
}

int CVtxButton::StepImageBack() {
  if (m_wImageCount)
    m_wImageIndex =
        static_cast<w32::WORD>(m_wImageIndex == 0 ? m_wImageCount - 1 : m_wImageIndex - 1);
  PaintBitmap(m_phNormalBitmaps && m_wImageIndex < m_wImageCount ? m_phNormalBitmaps[m_wImageIndex]
                                                                 : 0);
  return 1;
}

void CVtxButton::SetShapeLayers(const CVertexLayers& layers) {
  m_VertexLayers.CopyFrom(layers);
  CRgn region;
  if (m_VertexLayers.CreateRegion(&region, 0))
    SetWindowRgn(static_cast<w32::HRGN>(region.Detach()), w32::TRUE);
  m_bForceRedraw = 1;
}

void CVtxButton::SetShape(int shape) {
  w32::RECT rc;
  GetClientRect(&rc);
  m_VertexLayers.BuildShape(rc, shape);
  CRgn region;
  if (m_VertexLayers.CreateRegion(&region, 0))
    SetWindowRgn(static_cast<w32::HRGN>(region.Detach()), w32::TRUE);
  m_bForceRedraw = 1;
}

double EdgeAngle(double a, double b) {
  double angle = std::atan2(a, b);
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}

w32::COLORREF BlendColor(w32::COLORREF c1, w32::COLORREF c2, double w) {
  w32::COLORREF out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double v = w * ((c1 >> shift) & 0xFF) + (1 - w) * ((c2 >> shift) & 0xFF);
    out |= (static_cast<w32::COLORREF>(static_cast<int>(v)) & 0xFF) << shift;
  }
  return out;
}

w32::COLORREF EdgeShadeColor(w32::POINT p, w32::POINT q, w32::COLORREF dark, w32::COLORREF light) {
  const double angle = EdgeAngle(p.x - q.x, q.y - p.y);
  const double t = 2 * std::numbers::pi - angle;
  const double w = (std::cos(std::fabs(3 * std::numbers::pi / 4 - t)) + 1) / 2;
  return BlendColor(light, dark, w);
}
