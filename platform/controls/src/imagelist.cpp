// Image lists.

#include <mutex>
#include <vector>

#include "internal.h"
#include "w32/ctl_imagelist.h"
#include "w32/resources.h"

namespace w32::controls {

class ImageList {
 public:
  struct Image {
    HBITMAP color = 0;  // black where transparent
    HBITMAP mask = 0;   // black where opaque, white where transparent
  };
  ImageList(int cx, int cy, UINT flags) : cx_(cx), cy_(cy), flags_(flags) {}
  ~ImageList() { Clear(); }

  int cx_, cy_;
  UINT flags_;
  COLORREF bk_ = CLR_NONE;
  std::mutex lock_;
  std::vector<Image> images_;

  void Clear() {
    for (Image& im : images_) {
      DeleteObject(im.color);
      DeleteObject(im.mask);
    }
    images_.clear();
  }
};

namespace {

struct Dcs {
  HDC screen, a, b;
  Dcs()
      : screen(CreateCompatibleDC(0)),
        a(CreateCompatibleDC(screen)),
        b(CreateCompatibleDC(screen)) {}
  ~Dcs() {
    DeleteDC(a);
    DeleteDC(b);
    DeleteDC(screen);
  }
};

// Cuts image k out of `src` (and its mask, or the mask colour, or none).
ImageList::Image Cut(const ImageList& list, HBITMAP src, HBITMAP srcMask, COLORREF maskColor,
                     bool useColor, int k) {
  Dcs d;
  ImageList::Image im;
  int cx = list.cx_, cy = list.cy_;
  im.color = CreateCompatibleBitmap(d.screen, cx, cy);
  im.mask = CreateCompatibleBitmap(d.screen, cx, cy);
  HGDIOBJ oa = SelectObject(d.a, im.color), ob = SelectObject(d.b, src);
  BitBlt(d.a, 0, 0, cx, cy, d.b, k * cx, 0, SRCCOPY);
  SelectObject(d.a, im.mask);
  PatBlt(d.a, 0, 0, cx, cy, BLACKNESS);
  if (srcMask != 0) {
    SelectObject(d.b, srcMask);
    BitBlt(d.a, 0, 0, cx, cy, d.b, k * cx, 0, SRCCOPY);
  } else if (useColor) {
    SelectObject(d.b, im.color);
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x)
        if ((GetPixel(d.b, x, y) & 0xFFFFFF) == (maskColor & 0xFFFFFF)) {
          SetPixel(d.a, x, y, RGB(255, 255, 255));
          SetPixel(d.b, x, y, RGB(0, 0, 0));
        }
  }
  if (srcMask != 0) {  // the colour is black outside the shape
    SelectObject(d.b, im.mask);
    SelectObject(d.a, im.color);
    BitBlt(d.a, 0, 0, cx, cy, d.b, 0, 0, 0x00220326 /* DSna */);
  }
  SelectObject(d.a, oa);
  SelectObject(d.b, ob);
  return im;
}

int AddStrip(HIMAGELIST list, HBITMAP image, HBITMAP mask, COLORREF maskColor, bool useColor) {
  if (list == nullptr || image == 0) return -1;
  BITMAP bm;
  if (GetObject(image, sizeof(bm), &bm) == 0 || bm.bmWidth < list->cx_) return -1;
  if (!(list->flags_ & ILC_MASK)) {
    mask = 0;
    useColor = false;
  }
  int n = bm.bmWidth / list->cx_;
  std::vector<ImageList::Image> made;
  for (int k = 0; k < n; ++k) made.push_back(Cut(*list, image, mask, maskColor, useColor, k));
  std::lock_guard<std::mutex> g(list->lock_);
  int first = static_cast<int>(list->images_.size());
  list->images_.insert(list->images_.end(), made.begin(), made.end());
  return first;
}

}  // namespace
}  // namespace w32::controls

namespace w32 {

using controls::ImageList;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  return new ImageList(cx, cy, flags);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (list == nullptr) return FALSE;
  delete list;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  if (list == nullptr) return 0;
  std::lock_guard<std::mutex> g(list->lock_);
  return static_cast<int>(list->images_.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (list == nullptr) return FALSE;
  if (cx != nullptr) *cx = list->cx_;
  if (cy != nullptr) *cy = list->cy_;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  return controls::AddStrip(list, image, mask, 0, false);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  return controls::AddStrip(list, image, 0, maskColor, true);
}

int ImageList_ReplaceIcon(HIMAGELIST list, int i, HICON icon) {
  if (list == nullptr) return -1;
  ICONINFO info;
  if (!GetIconInfo(icon, &info)) return -1;
  int icx = 0, icy = 0;
  GetIconSize(icon, &icx, &icy);
  // The icon is stretched to the list's size.
  controls::Dcs d;
  ImageList::Image im;
  im.color = CreateCompatibleBitmap(d.screen, list->cx_, list->cy_);
  im.mask = CreateCompatibleBitmap(d.screen, list->cx_, list->cy_);
  HGDIOBJ oa = SelectObject(d.a, im.color), ob = SelectObject(d.b, info.hbmColor);
  SetStretchBltMode(d.a, COLORONCOLOR);
  StretchBlt(d.a, 0, 0, list->cx_, list->cy_, d.b, 0, 0, icx, icy, SRCCOPY);
  SelectObject(d.a, im.mask);
  SelectObject(d.b, info.hbmMask);
  StretchBlt(d.a, 0, 0, list->cx_, list->cy_, d.b, 0, 0, icx, icy, SRCCOPY);
  SelectObject(d.a, oa);
  SelectObject(d.b, ob);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  std::lock_guard<std::mutex> g(list->lock_);
  int n = static_cast<int>(list->images_.size());
  if (i == -1) {
    list->images_.push_back(im);
    return n;
  }
  if (i < 0 || i >= n) {
    DeleteObject(im.color);
    DeleteObject(im.mask);
    return -1;
  }
  DeleteObject(list->images_[static_cast<size_t>(i)].color);
  DeleteObject(list->images_[static_cast<size_t>(i)].mask);
  list->images_[static_cast<size_t>(i)] = im;
  return i;
}

HICON ImageList_GetIcon(HIMAGELIST list, int i, UINT) {
  if (list == nullptr) return 0;
  ICONINFO info;
  {
    std::lock_guard<std::mutex> g(list->lock_);
    if (i < 0 || i >= static_cast<int>(list->images_.size())) return 0;
    info.hbmColor = list->images_[static_cast<size_t>(i)].color;
    info.hbmMask = list->images_[static_cast<size_t>(i)].mask;
    return CreateIconIndirect(&info);  // copies the bitmaps
  }
}

BOOL ImageList_Remove(HIMAGELIST list, int i) {
  if (list == nullptr) return FALSE;
  std::lock_guard<std::mutex> g(list->lock_);
  if (i == -1) {
    list->Clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(list->images_.size())) return FALSE;
  DeleteObject(list->images_[static_cast<size_t>(i)].color);
  DeleteObject(list->images_[static_cast<size_t>(i)].mask);
  list->images_.erase(list->images_.begin() + i);
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style) {
  if (list == nullptr) return FALSE;
  std::lock_guard<std::mutex> g(list->lock_);
  if (i < 0 || i >= static_cast<int>(list->images_.size())) return FALSE;
  const ImageList::Image& im = list->images_[static_cast<size_t>(i)];
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, im.mask);
  int cx = list->cx_, cy = list->cy_;
  bool masked = (list->flags_ & ILC_MASK) != 0;
  if (style & ILD_MASK) {
    BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
  } else if (masked && ((style & ILD_TRANSPARENT) || list->bk_ == CLR_NONE)) {
    BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCAND);
    SelectObject(mem, im.color);
    BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCPAINT);
  } else {
    if (masked) {  // the background colour shows through the transparent pixels
      RECT rc;
      SetRect(&rc, x, y, x + cx, y + cy);
      HBRUSH b = CreateSolidBrush(list->bk_);
      FillRect(dc, &rc, b);
      DeleteObject(b);
      BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCAND);
      SelectObject(mem, im.color);
      BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCPAINT);
    } else {
      SelectObject(mem, im.color);
      BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
    }
  }
  if (style & ILD_BLEND50) {  // the selected look: every other pixel in the highlight colour
    COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    SelectObject(mem, im.mask);
    for (int yy = 0; yy < cy; ++yy)
      for (int xx = (yy & 1); xx < cx; xx += 2)
        if (!masked || GetPixel(mem, xx, yy) == 0) SetPixel(dc, x + xx, y + yy, hl);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  if (list == nullptr) return CLR_NONE;
  COLORREF old = list->bk_;
  list->bk_ = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) { return list == nullptr ? CLR_NONE : list->bk_; }

}  // namespace w32
