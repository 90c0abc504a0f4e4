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
