// CImageList: the framework's wrapper of an image list (owns it unless detached).
#pragma once

#include "afx/afxwin.h"
#include "afx/gdi.h"

class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  w32::HIMAGELIST m_hImageList = nullptr;
  operator w32::HIMAGELIST() const { return m_hImageList; }  // NOLINT
  w32::HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  w32::BOOL Create(int cx, int cy, w32::UINT flags, int initial, int grow);
  w32::BOOL Attach(w32::HIMAGELIST list);
  w32::HIMAGELIST Detach();
  w32::BOOL DeleteImageList();
  int GetImageCount() const { return w32::ImageList_GetImageCount(m_hImageList); }
  int Add(CBitmap* image, CBitmap* mask);
  int Add(CBitmap* image, w32::COLORREF maskColor);
  int Add(w32::HICON icon) { return w32::ImageList_AddIcon(m_hImageList, icon); }
  int Replace(int i, w32::HICON icon) { return w32::ImageList_ReplaceIcon(m_hImageList, i, icon); }
  w32::BOOL Remove(int i) { return w32::ImageList_Remove(m_hImageList, i); }
  // A new icon of image i; the caller destroys it.
  w32::HICON ExtractIcon(int i) {
    return w32::ImageList_GetIcon(m_hImageList, i, w32::ILD_TRANSPARENT);
  }
  w32::BOOL Draw(CDC* dc, int i, w32::POINT pt, w32::UINT style);
  w32::COLORREF SetBkColor(w32::COLORREF color) {
    return w32::ImageList_SetBkColor(m_hImageList, color);
  }
  w32::BOOL GetIconSize(int* cx, int* cy) const {
    return w32::ImageList_GetIconSize(m_hImageList, cx, cy);
  }
};
