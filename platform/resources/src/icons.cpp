// Icons: drawn once by their painters into a colour picture and a mask,
// then copied through the mask wherever they are drawn.

#include <map>
#include <mutex>
#include <vector>

#include "w32/gdi.h"
#include "w32/resources.h"

namespace w32 {
namespace {

constexpr int kIconSize = 32;
// Icon handles live in a range of their own; 0 is no icon.
constexpr HICON kStandardBase = 0x7E000000u;
constexpr HICON kAppBase = 0x7E100000u;

constexpr HICON kCreatedBase = 0x7E200000u;

struct Icon {
  HBITMAP color = 0;
  HBITMAP andMask = 0;  // black where the icon is opaque, white elsewhere
  int cx = kIconSize, cy = kIconSize;
  bool owned = false;  // made by CreateIconIndirect: DestroyIcon frees it
};

struct IconRegistry {
  std::mutex lock;
  HICON nextCreated = kCreatedBase;
  std::map<UINT, IconPainter> painters;  // by application id
  std::map<HICON, Icon> made;
};

IconRegistry& Icons() {
  static IconRegistry* r = new IconRegistry;
  return *r;
}

HFONT GlyphFont() {
  static HFONT f =
      CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
  return f;
}

void Disc(HDC dc, HDC mask, COLORREF fill, COLORREF edge) {
  HBRUSH b = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, 1, edge);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
  Ellipse(dc, 1, 1, 30, 30);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(p);
  HGDIOBJ mb = SelectObject(mask, GetStockObject(WHITE_BRUSH));
  HGDIOBJ mp = SelectObject(mask, GetStockObject(WHITE_PEN));
  Ellipse(mask, 1, 1, 30, 30);
  SelectObject(mask, mb);
  SelectObject(mask, mp);
}

void Glyph(HDC dc, const char* text, COLORREF color) {
  HGDIOBJ of = SelectObject(dc, GlyphFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  RECT rc;
  SetRect(&rc, 0, 0, kIconSize, kIconSize);
  DrawTextA(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, of);
}

IconPainter StandardPainter(UINT id) {
  switch (id) {
    case 32513:  // stop: a red disc with a white cross
      return [](HDC dc, HDC mask, int) {
        Disc(dc, mask, RGB(208, 32, 32), RGB(128, 0, 0));
        HPEN p = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
        HGDIOBJ op = SelectObject(dc, p);
        MoveToEx(dc, 10, 10, nullptr);
        LineTo(dc, 21, 21);
        MoveToEx(dc, 21, 10, nullptr);
        LineTo(dc, 10, 21);
        SelectObject(dc, op);
        DeleteObject(p);
      };
    case 32514:  // question: a blue disc with "?"
      return [](HDC dc, HDC mask, int) {
        Disc(dc, mask, RGB(40, 96, 200), RGB(16, 48, 128));
        Glyph(dc, "?", RGB(255, 255, 255));
      };
    case 32515:  // exclamation: a yellow triangle with "!"
      return [](HDC dc, HDC mask, int) {
        POINT pts[3];
        pts[0].x = 15;
        pts[0].y = 1;
        pts[1].x = 30;
        pts[1].y = 29;
        pts[2].x = 1;
        pts[2].y = 29;
        HBRUSH b = CreateSolidBrush(RGB(248, 200, 32));
        HPEN p = CreatePen(PS_SOLID, 1, RGB(96, 72, 0));
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
        Polygon(dc, pts, 3);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(b);
        DeleteObject(p);
        HGDIOBJ mb = SelectObject(mask, GetStockObject(WHITE_BRUSH));
        HGDIOBJ mp = SelectObject(mask, GetStockObject(WHITE_PEN));
        Polygon(mask, pts, 3);
        SelectObject(mask, mb);
        SelectObject(mask, mp);
        RECT rc;
        SetRect(&rc, 0, 6, kIconSize, kIconSize + 2);
        HGDIOBJ of = SelectObject(dc, GlyphFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextA(dc, "!", 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, of);
      };
    case 32516:  // information: a blue disc with "i"
      return [](HDC dc, HDC mask, int) {
        Disc(dc, mask, RGB(40, 96, 200), RGB(16, 48, 128));
        Glyph(dc, "i", RGB(255, 255, 255));
      };
    case 32512:  // application: a grey window with a blue title band
      return [](HDC dc, HDC mask, int) {
        RECT rc;
        SetRect(&rc, 2, 4, 30, 28);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        RECT band;
        SetRect(&band, 3, 5, 29, 10);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 128));
        FillRect(dc, &band, b);
        DeleteObject(b);
        FillRect(mask, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      };
    default:
      return {};
  }
}

// Renders a painter into a colour bitmap and an AND mask.
Icon Render(const IconPainter& painter) {
  Icon icon;
  HDC screen = CreateCompatibleDC(0);
  icon.color = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
  HBITMAP shape = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
  icon.andMask = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
  HDC dc = CreateCompatibleDC(screen);
  HDC mask = CreateCompatibleDC(screen);
  HGDIOBJ oc = SelectObject(dc, icon.color);
  HGDIOBJ om = SelectObject(mask, shape);
  PatBlt(dc, 0, 0, kIconSize, kIconSize, BLACKNESS);
  PatBlt(mask, 0, 0, kIconSize, kIconSize, BLACKNESS);
  painter(dc, mask, kIconSize);
  // Outside the shape the colour picture must be black for the OR step.
  BitBlt(dc, 0, 0, kIconSize, kIconSize, mask, 0, 0, SRCAND);
  SelectObject(dc, icon.andMask);
  BitBlt(dc, 0, 0, kIconSize, kIconSize, mask, 0, 0, NOTSRCCOPY);
  SelectObject(dc, oc);
  SelectObject(mask, om);
  DeleteDC(dc);
  DeleteDC(mask);
  DeleteDC(screen);
  DeleteObject(shape);
  return icon;
}

HICON Make(HICON handle, const IconPainter& painter) {
  IconRegistry& r = Icons();
  {
    std::lock_guard<std::mutex> g(r.lock);
    if (r.made.count(handle) != 0) return handle;
  }
  Icon icon = Render(painter);
  std::lock_guard<std::mutex> g(r.lock);
  if (r.made.count(handle) != 0) {  // another thread was quicker
    DeleteObject(icon.color);
    DeleteObject(icon.andMask);
    return handle;
  }
  r.made[handle] = icon;
  return handle;
}

}  // namespace

void RegisterIcon(UINT id, IconPainter painter) {
  IconRegistry& r = Icons();
  std::lock_guard<std::mutex> g(r.lock);
  r.painters[id] = std::move(painter);
  auto it = r.made.find(kAppBase + id);
  if (it != r.made.end()) {  // drawn again on the next load
    DeleteObject(it->second.color);
    DeleteObject(it->second.andMask);
    r.made.erase(it);
  }
}

HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
  if (name == nullptr || !IS_INTRESOURCE(name)) return 0;
  UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
  if (inst == 0 || (id >= 32512 && id <= 32516)) {
    IconPainter p = StandardPainter(id);
    if (!p) return 0;
    return Make(kStandardBase + id, p);
  }
  IconPainter p;
  {
    IconRegistry& r = Icons();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.painters.find(id);
    if (it == r.painters.end()) return 0;
    p = it->second;
  }
  return Make(kAppBase + id, p);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON handle) {
  Icon icon;
  {
    IconRegistry& r = Icons();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.made.find(handle);
    if (it == r.made.end()) return FALSE;
    icon = it->second;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, icon.andMask);
  BitBlt(hdc, x, y, icon.cx, icon.cy, mem, 0, 0, SRCAND);
  SelectObject(mem, icon.color);
  BitBlt(hdc, x, y, icon.cx, icon.cy, mem, 0, 0, SRCPAINT);
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

BOOL DestroyIcon(HICON handle) {
  IconRegistry& r = Icons();
  Icon icon;
  {
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.made.find(handle);
    if (it == r.made.end() || !it->second.owned) return TRUE;  // shared icons stay
    icon = it->second;
    r.made.erase(it);
  }
  DeleteObject(icon.color);
  DeleteObject(icon.andMask);
  return TRUE;
}

namespace {

// A copy of `count` pixels of a bitmap as a new 32-bit bitmap.
HBITMAP CopyBitmap(HBITMAP src, int cx, int cy) {
  HDC screen = CreateCompatibleDC(0);
  HBITMAP out = CreateCompatibleBitmap(screen, cx, cy);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HGDIOBJ of = SelectObject(from, src), ot = SelectObject(to, out);
  BitBlt(to, 0, 0, cx, cy, from, 0, 0, SRCCOPY);
  SelectObject(from, of);
  SelectObject(to, ot);
  DeleteDC(from);
  DeleteDC(to);
  DeleteDC(screen);
  return out;
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
  if (info == nullptr || info->hbmMask == 0) return 0;
  BITMAP bm;
  if (GetObject(info->hbmMask, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return 0;
  Icon icon;
  icon.cx = bm.bmWidth;
  icon.cy = bm.bmHeight;
  icon.owned = true;
  icon.andMask = CopyBitmap(info->hbmMask, icon.cx, icon.cy);
  if (info->hbmColor != 0) {
    // The colour must be black outside the shape for the OR step.
    icon.color = CopyBitmap(info->hbmColor, icon.cx, icon.cy);
    HDC screen = CreateCompatibleDC(0);
    HDC c = CreateCompatibleDC(screen), m = CreateCompatibleDC(screen);
    HGDIOBJ oc = SelectObject(c, icon.color), om = SelectObject(m, icon.andMask);
    BitBlt(c, 0, 0, icon.cx, icon.cy, m, 0, 0, 0x00220326 /* DSna */);
    SelectObject(c, oc);
    SelectObject(m, om);
    DeleteDC(c);
    DeleteDC(m);
    DeleteDC(screen);
  } else {
    HDC screen = CreateCompatibleDC(0);
    icon.color = CreateCompatibleBitmap(screen, icon.cx, icon.cy);
    DeleteDC(screen);
  }
  IconRegistry& r = Icons();
  std::lock_guard<std::mutex> g(r.lock);
  HICON h = r.nextCreated++;
  r.made[h] = icon;
  return h;
}

BOOL GetIconInfo(HICON handle, ICONINFO* info) {
  if (info == nullptr) return FALSE;
  Icon icon;
  {
    IconRegistry& r = Icons();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.made.find(handle);
    if (it == r.made.end()) return FALSE;
    icon = it->second;
  }
  info->fIcon = TRUE;
  info->xHotspot = static_cast<DWORD>(icon.cx / 2);
  info->yHotspot = static_cast<DWORD>(icon.cy / 2);
  info->hbmMask = CopyBitmap(icon.andMask, icon.cx, icon.cy);
  info->hbmColor = CopyBitmap(icon.color, icon.cx, icon.cy);
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH, UINT flags) {
  Icon icon;
  {
    IconRegistry& r = Icons();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.made.find(handle);
    if (it == r.made.end()) return FALSE;
    icon = it->second;
  }
  if (cx <= 0) cx = icon.cx;
  if (cy <= 0) cy = icon.cy;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, icon.andMask);
  const bool both = (flags & DI_NORMAL) == DI_NORMAL;
  if (flags & DI_MASK)
    StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, icon.cx, icon.cy, both ? SRCAND : SRCCOPY);
  if (flags & DI_IMAGE) {
    SelectObject(mem, icon.color);
    StretchBlt(hdc, x, y, cx, cy, mem, 0, 0, icon.cx, icon.cy, both ? SRCPAINT : SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

BOOL DrawState(HDC hdc, HBRUSH, void*, LPARAM lData, WPARAM, int x, int y, int cx, int cy,
               UINT flags) {
  const UINT type = flags & 0x000F;
  int w = 0, h = 0;
  if (type == DST_ICON) {
    if (!GetIconSize(static_cast<HICON>(lData), &w, &h)) return FALSE;
  } else if (type == DST_BITMAP) {
    BITMAP bm;
    if (GetObject(static_cast<HBITMAP>(lData), sizeof(bm), &bm) == 0) return FALSE;
    w = bm.bmWidth;
    h = bm.bmHeight;
  } else {
    return FALSE;
  }
  if (cx <= 0) cx = w;
  if (cy <= 0) cy = h;
  // The image on a white ground, and for an icon its mask.
  HDC screen = CreateCompatibleDC(0);
  HBITMAP picture = CreateCompatibleBitmap(screen, cx, cy);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, picture);
  PatBlt(mem, 0, 0, cx, cy, WHITENESS);
  if (type == DST_ICON) {
    DrawIconEx(mem, 0, 0, static_cast<HICON>(lData), cx, cy, 0, 0, DI_NORMAL);
  } else {
    HDC src = CreateCompatibleDC(screen);
    HGDIOBJ os = SelectObject(src, static_cast<HBITMAP>(lData));
    BitBlt(mem, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
    SelectObject(src, os);
    DeleteDC(src);
  }
  if (!(flags & DSS_DISABLED)) {
    if (type == DST_ICON)
      DrawIconEx(hdc, x, y, static_cast<HICON>(lData), cx, cy, 0, 0, DI_NORMAL);
    else
      BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
  } else {
    // The shape: pixels other than the white ground (for an icon, inside its mask).
    std::vector<bool> shape(static_cast<size_t>(cx) * static_cast<size_t>(cy));
    HBITMAP maskBits = 0;
    HDC maskDc = 0;
    if (type == DST_ICON) {
      maskBits = CreateCompatibleBitmap(screen, cx, cy);
      maskDc = CreateCompatibleDC(screen);
      SelectObject(maskDc, maskBits);
      PatBlt(maskDc, 0, 0, cx, cy, WHITENESS);
      DrawIconEx(maskDc, 0, 0, static_cast<HICON>(lData), cx, cy, 0, 0, DI_MASK);
    }
    for (int j = 0; j < cy; ++j)
      for (int i = 0; i < cx; ++i) {
        const bool in = maskDc ? (GetPixel(maskDc, i, j) & 0xFFFFFF) == 0
                               : (GetPixel(mem, i, j) & 0xFFFFFF) != 0xFFFFFF;
        shape[static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i)] = in;
      }
    if (maskDc) {
      DeleteDC(maskDc);
      DeleteObject(maskBits);
    }
    for (int pass = 0; pass < 2; ++pass) {
      const COLORREF c = GetSysColor(pass == 0 ? COLOR_3DHILIGHT : COLOR_3DSHADOW);
      const int d = pass == 0 ? 1 : 0;
      for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i)
          if (shape[static_cast<size_t>(j) * static_cast<size_t>(cx) + static_cast<size_t>(i)])
            SetPixel(hdc, x + i + d, y + j + d, c);
    }
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(picture);
  DeleteDC(screen);
  return TRUE;
}

BOOL GetIconSize(HICON handle, int* cx, int* cy) {
  IconRegistry& r = Icons();
  std::lock_guard<std::mutex> g(r.lock);
  if (r.made.count(handle) == 0) return FALSE;
  if (cx) *cx = r.made[handle].cx;
  if (cy) *cy = r.made[handle].cy;
  return TRUE;
}

}  // namespace w32
