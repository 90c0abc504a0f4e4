// Wrappers of the tab control, image lists and the tree view.

#include "afx/afxcmn.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

using namespace w32;

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::Attach(HIMAGELIST list) {
  if (m_hImageList != nullptr || list == nullptr) return FALSE;
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}

int CImageList::Add(CBitmap* image, CBitmap* mask) {
  if (image == nullptr) return -1;
  return ImageList_Add(m_hImageList, static_cast<HBITMAP>(image->GetSafeHandle()),
                       mask != nullptr ? static_cast<HBITMAP>(mask->GetSafeHandle()) : 0);
}

int CImageList::Add(CBitmap* image, COLORREF maskColor) {
  if (image == nullptr) return -1;
  return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(image->GetSafeHandle()), maskColor);
}

BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT style) {
  if (dc == nullptr) return FALSE;
  return ImageList_Draw(m_hImageList, i, dc->GetSafeHdc(), pt.x, pt.y, style);
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int i, LPCSTR text, int image) {
  TCITEMA it;
  it.mask = TCIF_TEXT | (image >= 0 ? TCIF_IMAGE : 0);
  it.pszText = const_cast<LPSTR>(text);
  it.iImage = image;
  return InsertItem(i, &it);
}

namespace {
// Wrappers handed out for image lists that the caller does not own: one per
// thread, rebound on each call, never deleting the list.
struct TempHolder {
  CImageList list;
  ~TempHolder() { list.Detach(); }  // before the member goes: the list is not ours
};
thread_local TempHolder t_temp;
CImageList* TempList(HIMAGELIST h) {
  t_temp.list.Detach();
  if (h == nullptr) return nullptr;
  t_temp.list.Attach(h);
  return &t_temp.list;
}
}  // namespace

CImageList* CTabCtrl::GetImageList() const {
  return TempList(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  return TempList(reinterpret_cast<HIMAGELIST>(
      SendMessage(TCM_SETIMAGELIST, 0,
                  reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr))));
}

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

BOOL CTreeCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style, rect, parent, id)) return FALSE;
  if (exStyle != 0) {
    SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
    ::w32::SetWindowPos(m_hWnd, 0, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA is;
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT;
  is.item.pszText = const_cast<LPSTR>(text);
  return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent,
                                HTREEITEM after) {
  TVINSERTSTRUCTA is;
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  is.item.pszText = const_cast<LPSTR>(text);
  is.item.iImage = image;
  is.item.iSelectedImage = selectedImage;
  return InsertItem(&is);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEMA it;
  it.mask = TVIF_CHILDREN;
  it.hItem = item;
  return GetItem(&it) && it.cChildren != 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  char buf[1024] = {};
  TVITEMA it;
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = buf;
  it.cchTextMax = sizeof(buf);
  if (!GetItem(&it)) return CString();
  return CString(buf);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  TVITEMA it;
  it.mask = TVIF_TEXT;
  it.hItem = item;
  it.pszText = const_cast<LPSTR>(text);
  return SetItem(&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA it;
  it.mask = TVIF_PARAM;
  it.hItem = item;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEMA it;
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  if (!GetItem(&it)) return FALSE;
  image = it.iImage;
  selectedImage = it.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMA it;
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = item;
  it.iImage = image;
  it.iSelectedImage = selectedImage;
  return SetItem(&it);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const {
  if (rc == nullptr) return FALSE;
  *reinterpret_cast<HTREEITEM*>(rc) = item;
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rc)));
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = pt;
  SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  if (flags != nullptr) *flags = info.flags;
  return info.hItem;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  return TempList(reinterpret_cast<HIMAGELIST>(
      SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which),
                  reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr))));
}

CImageList* CTreeCtrl::GetImageList(int which) const {
  return TempList(
      reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which))));
}
