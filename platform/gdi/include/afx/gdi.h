// The framework's drawing classes: CPoint, CSize, CRect, CGdiObject with
// CPen, CBrush, CFont, CBitmap, CRgn, and CDC. Thin wrappers over <w32/gdi.h>.
// Window contexts (CPaintDC, CClientDC, CWindowDC) come with the window
// module.
#pragma once

#include <memory>
#include <typeinfo>
#include <utility>

#include "afx/cstring.h"
#include "w32/gdi.h"

// ---- geometry ----
class CSize : public w32::SIZE {
 public:
  CSize() = default;
  CSize(int x, int y) { cx = x, cy = y; }
  CSize(const w32::SIZE& s) : w32::SIZE(s) {}  // NOLINT
  bool operator==(const w32::SIZE& o) const { return cx == o.cx && cy == o.cy; }
};

class CPoint : public w32::POINT {
 public:
  CPoint() = default;
  CPoint(int px, int py) { x = px, y = py; }
  CPoint(const w32::POINT& p) : w32::POINT(p) {}  // NOLINT
  void Offset(int dx, int dy) { x += dx, y += dy; }
  bool operator==(const w32::POINT& o) const { return x == o.x && y == o.y; }
  CPoint operator+(const w32::SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(const w32::SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
};

class CRect : public w32::RECT {
 public:
  CRect() = default;
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  CRect(const w32::RECT& r) : w32::RECT(r) {}  // NOLINT
  CRect(const w32::POINT& p, const w32::SIZE& s) {
    *this = CRect(p.x, p.y, p.x + s.cx, p.y + s.cy);
  }
  operator w32::RECT*() { return this; }              // NOLINT: LPRECT
  operator const w32::RECT*() const { return this; }  // NOLINT: LPCRECT
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  bool IsRectEmpty() const { return w32::IsRectEmpty(this) != 0; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool PtInRect(w32::POINT p) const { return w32::PtInRect(this, p) != 0; }
  void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
  void SetRectEmpty() { *this = CRect(); }
  void OffsetRect(int dx, int dy) { w32::OffsetRect(this, dx, dy); }
  void OffsetRect(w32::POINT p) { OffsetRect(p.x, p.y); }
  void InflateRect(int dx, int dy) { w32::InflateRect(this, dx, dy); }
  void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
  void DeflateRect(int dx, int dy) { w32::InflateRect(this, -dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  bool IntersectRect(const w32::RECT* a, const w32::RECT* b) {
    return w32::IntersectRect(this, a, b) != 0;
  }
  bool UnionRect(const w32::RECT* a, const w32::RECT* b) { return w32::UnionRect(this, a, b) != 0; }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  bool EqualRect(const w32::RECT* o) const { return w32::EqualRect(this, o) != 0; }
  bool operator==(const w32::RECT& o) const { return EqualRect(&o); }
  bool operator!=(const w32::RECT& o) const { return !EqualRect(&o); }
};

// ---- objects ----
// Owns its handle (deleted by the destructor) unless Detach is called.
// FromHandle gives a temporary wrapper that does not own the handle; the
// wrappers live until DeleteTempMap (the window module calls it when idle).
class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject();

  w32::HGDIOBJ m_hObject = 0;
  w32::HGDIOBJ GetSafeHandle() const { return m_hObject; }
  operator w32::HGDIOBJ() const { return m_hObject; }  // NOLINT
  w32::BOOL Attach(w32::HGDIOBJ h);
  w32::HGDIOBJ Detach();
  w32::BOOL DeleteObject();
  int GetObject(int size, void* buf) const { return w32::GetObjectA(m_hObject, size, buf); }
  w32::BOOL CreateStockObject(int index);

  static CGdiObject* FromHandle(w32::HGDIOBJ h) { return FromHandleAs<CGdiObject>(h); }
  static void DeleteTempMap();

 protected:
  // The permanent wrapper of h when it is a T, else a temporary T.
  template <class T>
  static T* FromHandleAs(w32::HGDIOBJ h) {
    if (!h) return nullptr;
    if (auto* p = dynamic_cast<T*>(FindWrapper(h, typeid(T)))) return p;
    auto t = std::make_unique<T>();
    t->m_hObject = h;
    t->temporary_ = true;
    T* raw = t.get();
    AddTemp(std::move(t), typeid(T));
    return raw;
  }
  static CGdiObject* FindWrapper(w32::HGDIOBJ h, const std::type_info& type);
  static void AddTemp(std::unique_ptr<CGdiObject> o, const std::type_info& type);
  bool temporary_ = false;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, w32::COLORREF color) { CreatePen(style, width, color); }
  w32::BOOL CreatePen(int style, int width, w32::COLORREF color) {
    return Attach(w32::CreatePen(style, width, color));
  }
  operator w32::HPEN() const { return m_hObject; }  // NOLINT
  static CPen* FromHandle(w32::HPEN h) { return FromHandleAs<CPen>(h); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(w32::COLORREF color) { CreateSolidBrush(color); }
  w32::BOOL CreateSolidBrush(w32::COLORREF color) { return Attach(w32::CreateSolidBrush(color)); }
  // A brush of a system colour; the handle is shared and never deleted.
  w32::BOOL CreateSysColorBrush(int index) { return Attach(w32::GetSysColorBrush(index)); }
  operator w32::HBRUSH() const { return m_hObject; }  // NOLINT
  static CBrush* FromHandle(w32::HBRUSH h) { return FromHandleAs<CBrush>(h); }
};

class CFont : public CGdiObject {
 public:
  w32::BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                       w32::BYTE italic, w32::BYTE underline, w32::BYTE strikeOut,
                       w32::BYTE charSet, w32::BYTE outPrecision, w32::BYTE clipPrecision,
                       w32::BYTE quality, w32::BYTE pitchAndFamily, const char* face) {
    return Attach(w32::CreateFontA(height, width, escapement, orientation, weight, italic,
                                   underline, strikeOut, charSet, outPrecision, clipPrecision,
                                   quality, pitchAndFamily, face));
  }
  w32::BOOL CreateFontIndirect(const w32::LOGFONTA* lf) {
    return Attach(w32::CreateFontIndirectA(lf));
  }
  // Tenths of a point at the screen's 96 dots per inch.
  w32::BOOL CreatePointFont(int tenthsOfPoint, const char* face);
  int GetLogFont(w32::LOGFONTA* lf) const { return GetObject(sizeof(*lf), lf); }
  operator w32::HFONT() const { return m_hObject; }  // NOLINT
  static CFont* FromHandle(w32::HFONT h) { return FromHandleAs<CFont>(h); }
};

class CBitmap : public CGdiObject {
 public:
  w32::BOOL CreateBitmap(int w, int h, unsigned planes, unsigned bits, const void* data) {
    return Attach(w32::CreateBitmap(w, h, planes, bits, data));
  }
  w32::BOOL CreateCompatibleBitmap(class CDC* dc, int w, int h);
  int GetBitmap(w32::BITMAP* bm) const { return GetObject(sizeof(*bm), bm); }
  operator w32::HBITMAP() const { return m_hObject; }  // NOLINT
  static CBitmap* FromHandle(w32::HBITMAP h) { return FromHandleAs<CBitmap>(h); }
};

class CRgn : public CGdiObject {
 public:
  w32::BOOL CreateRectRgn(int l, int t, int r, int b) {
    return Attach(w32::CreateRectRgn(l, t, r, b));
  }
  w32::BOOL CreateRectRgnIndirect(const w32::RECT* rc) {
    return Attach(w32::CreateRectRgnIndirect(rc));
  }
  w32::BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(w32::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  w32::BOOL CreateEllipticRgn(int l, int t, int r, int b) {
    return Attach(w32::CreateEllipticRgn(l, t, r, b));
  }
  w32::BOOL CreatePolygonRgn(const w32::POINT* pts, int count, int mode) {
    return Attach(w32::CreatePolygonRgn(pts, count, mode));
  }
  void SetRectRgn(int l, int t, int r, int b) { w32::SetRectRgn(m_hObject, l, t, r, b); }
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return w32::CombineRgn(m_hObject, a ? a->m_hObject : 0, b ? b->m_hObject : 0, mode);
  }
  int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, w32::RGN_COPY); }
  int OffsetRgn(int dx, int dy) { return w32::OffsetRgn(m_hObject, dx, dy); }
  w32::BOOL PtInRegion(int x, int y) const { return w32::PtInRegion(m_hObject, x, y); }
  w32::BOOL PtInRegion(w32::POINT p) const { return PtInRegion(p.x, p.y); }
  int GetRgnBox(w32::RECT* rc) const { return w32::GetRgnBox(m_hObject, rc); }
  w32::BOOL EqualRgn(const CRgn* o) const { return w32::EqualRgn(m_hObject, o ? o->m_hObject : 0); }
  operator w32::HRGN() const { return m_hObject; }  // NOLINT
  static CRgn* FromHandle(w32::HRGN h) { return FromHandleAs<CRgn>(h); }
};

// ---- device context ----
class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();

  w32::HDC m_hDC = 0;
  w32::HDC m_hAttribDC = 0;
  w32::HDC GetSafeHdc() const { return m_hDC; }
  operator w32::HDC() const { return m_hDC; }  // NOLINT
  w32::BOOL Attach(w32::HDC h);
  w32::HDC Detach();
  w32::BOOL CreateCompatibleDC(CDC* dc) {
    return Attach(w32::CreateCompatibleDC(dc ? dc->m_hDC : 0));
  }
  w32::BOOL CreateDC(const char* driver, const char* device, const char* output, const void* init) {
    return Attach(w32::CreateDCA(driver, device, output, init));
  }
  w32::BOOL CreateIC(const char* driver, const char* device, const char* output, const void* init) {
    return Attach(w32::CreateICA(driver, device, output, init));
  }
  w32::BOOL DeleteDC();
  static CDC* FromHandle(w32::HDC h);
  static void DeleteTempMap();

  // Objects.
  CPen* SelectObject(CPen* p) { return CPen::FromHandle(w32::SelectObject(m_hDC, Handle(p))); }
  CBrush* SelectObject(CBrush* b) {
    return CBrush::FromHandle(w32::SelectObject(m_hDC, Handle(b)));
  }
  CFont* SelectObject(CFont* f) { return CFont::FromHandle(w32::SelectObject(m_hDC, Handle(f))); }
  CBitmap* SelectObject(CBitmap* b) {
    return CBitmap::FromHandle(w32::SelectObject(m_hDC, Handle(b)));
  }
  int SelectObject(CRgn* r) { return w32::SelectClipRgn(m_hDC, Handle(r)); }
  CGdiObject* SelectObject(CGdiObject* o) {
    return CGdiObject::FromHandle(w32::SelectObject(m_hDC, Handle(o)));
  }
  CGdiObject* SelectStockObject(int index) {
    return CGdiObject::FromHandle(w32::SelectObject(m_hDC, w32::GetStockObject(index)));
  }
  CFont* GetCurrentFont() const {
    return CFont::FromHandle(w32::GetCurrentObject(m_hDC, w32::OBJ_FONT));
  }
  int GetDeviceCaps(int index) const { return w32::GetDeviceCaps(m_hDC, index); }
  int SaveDC() { return w32::SaveDC(m_hDC); }
  w32::BOOL RestoreDC(int saved) { return w32::RestoreDC(m_hDC, saved); }

  // State.
  w32::COLORREF SetTextColor(w32::COLORREF c) { return w32::SetTextColor(m_hDC, c); }
  w32::COLORREF GetTextColor() const { return w32::GetTextColor(m_hDC); }
  w32::COLORREF SetBkColor(w32::COLORREF c) { return w32::SetBkColor(m_hDC, c); }
  w32::COLORREF GetBkColor() const { return w32::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return w32::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return w32::GetBkMode(m_hDC); }
  int SetStretchBltMode(int mode) { return w32::SetStretchBltMode(m_hDC, mode); }
  int SetROP2(int mode) { return w32::SetROP2(m_hDC, mode); }
  unsigned SetTextAlign(unsigned a) { return w32::SetTextAlign(m_hDC, a); }
  CPoint SetViewportOrg(int x, int y) {
    CPoint old;
    w32::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint GetViewportOrg() const {
    CPoint p;
    w32::GetViewportOrgEx(m_hDC, &p);
    return p;
  }
  CPoint SetWindowOrg(int x, int y) {
    CPoint old;
    w32::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
  }

  // Clipping.
  int SelectClipRgn(CRgn* r) { return w32::SelectClipRgn(m_hDC, Handle(r)); }
  int IntersectClipRect(int l, int t, int r, int b) {
    return w32::IntersectClipRect(m_hDC, l, t, r, b);
  }
  int IntersectClipRect(const w32::RECT* rc) {
    return IntersectClipRect(rc->left, rc->top, rc->right, rc->bottom);
  }
  int ExcludeClipRect(int l, int t, int r, int b) {
    return w32::ExcludeClipRect(m_hDC, l, t, r, b);
  }
  int GetClipBox(w32::RECT* rc) const { return w32::GetClipBox(m_hDC, rc); }

  // Blits.
  w32::BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, w32::DWORD rop) {
    return w32::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : 0, xs, ys, rop);
  }
  w32::BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                       w32::DWORD rop) {
    return w32::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : 0, xs, ys, ws, hs, rop);
  }
  w32::BOOL PatBlt(int x, int y, int w, int h, w32::DWORD rop) {
    return w32::PatBlt(m_hDC, x, y, w, h, rop);
  }
  w32::COLORREF SetPixel(int x, int y, w32::COLORREF c) { return w32::SetPixel(m_hDC, x, y, c); }
  w32::COLORREF GetPixel(int x, int y) const { return w32::GetPixel(m_hDC, x, y); }

  // Lines and shapes.
  CPoint MoveTo(int x, int y) {
    CPoint old;
    w32::MoveToEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint MoveTo(w32::POINT p) { return MoveTo(p.x, p.y); }
  w32::BOOL LineTo(int x, int y) { return w32::LineTo(m_hDC, x, y); }
  w32::BOOL LineTo(w32::POINT p) { return LineTo(p.x, p.y); }
  w32::BOOL Polyline(const w32::POINT* pts, int n) { return w32::Polyline(m_hDC, pts, n); }
  w32::BOOL Polygon(const w32::POINT* pts, int n) { return w32::Polygon(m_hDC, pts, n); }
  w32::BOOL Rectangle(int l, int t, int r, int b) { return w32::Rectangle(m_hDC, l, t, r, b); }
  w32::BOOL Rectangle(const w32::RECT* rc) {
    return Rectangle(rc->left, rc->top, rc->right, rc->bottom);
  }
  w32::BOOL RoundRect(int l, int t, int r, int b, int w, int h) {
    return w32::RoundRect(m_hDC, l, t, r, b, w, h);
  }
  w32::BOOL Ellipse(int l, int t, int r, int b) { return w32::Ellipse(m_hDC, l, t, r, b); }
  w32::BOOL Ellipse(const w32::RECT* rc) {
    return Ellipse(rc->left, rc->top, rc->right, rc->bottom);
  }
  void FillRect(const w32::RECT* rc, CBrush* b) { w32::FillRect(m_hDC, rc, Handle(b)); }
  void FrameRect(const w32::RECT* rc, CBrush* b) { w32::FrameRect(m_hDC, rc, Handle(b)); }
  void InvertRect(const w32::RECT* rc) { w32::InvertRect(m_hDC, rc); }
  void DrawFocusRect(const w32::RECT* rc) { w32::DrawFocusRect(m_hDC, rc); }
  w32::BOOL DrawEdge(w32::RECT* rc, unsigned edge, unsigned flags) {
    return w32::DrawEdge(m_hDC, rc, edge, flags);
  }
  // Fills with a colour through an opaque ExtTextOut, so the background
  // colour of the context becomes that colour.
  void FillSolidRect(const w32::RECT* rc, w32::COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, w32::COLORREF c);
  void Draw3dRect(const w32::RECT* rc, w32::COLORREF topLeft, w32::COLORREF bottomRight) {
    Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft, bottomRight);
  }
  void Draw3dRect(int x, int y, int cx, int cy, w32::COLORREF topLeft, w32::COLORREF bottomRight);
  w32::BOOL FillRgn(CRgn* r, CBrush* b) { return w32::FillRgn(m_hDC, Handle(r), Handle(b)); }
  w32::BOOL FrameRgn(CRgn* r, CBrush* b, int w, int h) {
    return w32::FrameRgn(m_hDC, Handle(r), Handle(b), w, h);
  }
  w32::BOOL PaintRgn(CRgn* r) { return w32::PaintRgn(m_hDC, Handle(r)); }

  // Text.
  w32::BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }
  w32::BOOL TextOut(int x, int y, const char* s, int n) { return w32::TextOutA(m_hDC, x, y, s, n); }
  w32::BOOL ExtTextOut(int x, int y, unsigned options, const w32::RECT* rc, const CString& s,
                       const int* dx) {
    return w32::ExtTextOutA(m_hDC, x, y, options, rc, s, static_cast<unsigned>(s.GetLength()), dx);
  }
  int DrawText(const CString& s, w32::RECT* rc, unsigned format) {
    return w32::DrawTextA(m_hDC, s, s.GetLength(), rc, format);
  }
  int DrawText(const char* s, int n, w32::RECT* rc, unsigned format) {
    return w32::DrawTextA(m_hDC, s, n, rc, format);
  }
  CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
  CSize GetTextExtent(const char* s, int n) const {
    CSize size;
    w32::GetTextExtentPoint32A(m_hDC, s, n, &size);
    return size;
  }
  w32::BOOL GetTextMetrics(w32::TEXTMETRICA* tm) const { return w32::GetTextMetricsA(m_hDC, tm); }

 protected:
  static w32::HGDIOBJ Handle(const CGdiObject* o) { return o ? o->m_hObject : 0; }
  bool temporary_ = false;
};
