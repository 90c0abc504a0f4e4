// The tree sheet's page tree: the family tables, the fill from the tab
// titles ("::" page paths), selection changes with the pages' consent, the
// Ctrl+Tab walks and the caption that follows the selection.
#include <cstring>

#include "config/tree_prop_sheet.h"
#include "core/app_state.h"
#include "core/utilities.h"

using namespace w32;

PageTreeRow* g_pTreePageTable = nullptr;

namespace {

#define NVR_PAGE_TREE_ROWS(c5, c6, c7, c8, c9, c10, c11, c12, dateRow11, recordRow12)    \
  {                                                                                      \
    {0, 0, "Network", nullptr, nullptr}, {0, 0, "DDNS", "Network", nullptr},             \
        {0, 0, "Mail", "Network", nullptr}, {0, 0, "FTP", "Network", nullptr},           \
        {0, 0, "Server Time Config", "Network", nullptr}, {0, 0, "DVR", nullptr, c5},    \
        {0, 0, "Device", "DVR", c6}, {0, 0, "Detection", "DVR", c7},                     \
        {0, 0, "Network Backup", "DVR", c8}, {0, 0, "Search List", "DVR", c9},           \
        {0, 0, "Timer Record", "DVR", c10}, {0, 0, dateRow11, "DVR", c11},               \
        {0, 0, recordRow12, "DVR", c12}, {0, 0, "Alarm", nullptr, nullptr},              \
        {0, 0, "Alarm List", "Alarm", nullptr}, {0, 0, "General", nullptr, nullptr},     \
        {0, 0, "Account", "General", nullptr}, {0, 0, "Peripheral", "General", nullptr}, \
        {0, 0, "Online User Info", "General", nullptr}, {                                \
      0, 0, "File Path", "General", nullptr                                              \
    }                                                                                    \
  }

PageTreeRow g_PageTree626M[kPageTreeRows] = NVR_PAGE_TREE_ROWS(
    "DVR-CAMERA", "DVR-Device", "DVR-Detection", "DVR-Network Backup", "DVR-Search List",
    "DVR-Timer Record", "DVR-Date", "DVR-Record", "Date", "Record Setting");
PageTreeRow g_PageTree652M[kPageTreeRows] =
    NVR_PAGE_TREE_ROWS(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       "Date", "Record Setting");
PageTreeRow g_PageTree830T[kPageTreeRows] =
    NVR_PAGE_TREE_ROWS(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       "Record Setting", "Date");
PageTreeRow g_PageTree351H[kPageTreeRows] =
    NVR_PAGE_TREE_ROWS(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       "Date", "Record Setting");

#undef NVR_PAGE_TREE_ROWS

PageTreeRow* FindRow(PageTreeRow* table, const char* page) {
  for (int i = 0; i < kPageTreeRows; ++i)
    if (std::strcmp(table[i].pszPage, page) == 0) return &table[i];
  return nullptr;
}

}  // namespace

CString CTreePropSheet::FormatEmptyPageText(const CString& format, const CString& caption) {
  CString text;
  text.Format(format, static_cast<const char*>(caption));
  return text;
}

void CTreePropSheet::RefillPageTree() {
  if (m_hWnd == 0 || m_pPageTree == nullptr) return;
  m_pPageTree->DeleteAllItems();
  const HWND tabs = static_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (tabs == 0 || !::w32::IsWindow(tabs)) return;
  const CString product = g_lpApp ? g_lpApp->str_ProductID : CString();
  PageTreeRow* table = nullptr;
  if (product == "652M")
    table = g_PageTree652M;
  else if (product == "626M" || product == "618M" || product == "614M")
    table = g_PageTree626M;
  else if (IsModel351HFamily())
    table = g_PageTree351H;
  else if (IsModel830T())
    table = g_PageTree830T;
  if (table == nullptr) return;
  g_pTreePageTable = table;
  for (int i = 0; i < kPageTreeRows; ++i) table[i].hItem = table[i].hParentItem = 0;
  const bool defaults = m_DefaultTreeIcons.GetSafeHandle() != nullptr;
  if (m_bTreeIcons && m_TreeIcons.GetSafeHandle() != nullptr) {
    // The tab images keep their indexes; the two defaults come last.
    for (int n = m_TreeIcons.GetImageCount() - 1; n >= 0; --n) m_TreeIcons.Remove(n);
    const auto tabImages =
        reinterpret_cast<HIMAGELIST>(::w32::SendMessage(tabs, TCM_GETIMAGELIST, 0, 0));
    if (tabImages != nullptr) {
      for (int n = 0; n < ImageList_GetImageCount(tabImages); ++n) {
        HICON icon = ImageList_GetIcon(tabImages, n, ILD_NORMAL);
        m_TreeIcons.Add(icon);
        if (icon != 0) DestroyIcon(icon);
      }
    }
    if (defaults) {
      for (int n = 0; n < 2; ++n) {
        HICON icon = m_DefaultTreeIcons.ExtractIcon(n);
        if (icon == 0) continue;
        m_TreeIcons.Add(icon);
        DestroyIcon(icon);
      }
    }
  }
  const int count = static_cast<int>(::w32::SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[261] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text) - 1;
    ::w32::SendMessage(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    PageTreeRow* row = FindRow(table, text);
    if (row == nullptr) break;  // later tabs get no tree item
    HTREEITEM parent = TVI_ROOT;
    if (row->pszParent != nullptr) {
      PageTreeRow* parentRow = FindRow(table, row->pszParent);
      row->hParentItem = parentRow ? parentRow->hItem : 0;
      // A parent without an item of this fill puts the page at the top.
      if (row->hParentItem != 0) parent = row->hParentItem;
    }
    row->hItem = CreatePageTreeItem(text, parent);
    if (row->hItem == 0) continue;
    m_pPageTree->SetItemData(row->hItem, static_cast<DWORD_PTR>(i));
    if (m_bTreeIcons) {
      TCITEMA image{};
      image.mask = TCIF_IMAGE;
      image.iImage = -1;
      ::w32::SendMessage(tabs, TCM_GETITEMA, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&image));
      const int images = m_TreeIcons.GetImageCount();
      const int index = image.iImage >= 0 && image.iImage < images ? image.iImage
                        : defaults                                 ? images - 1
                                                                   : -1;
      m_pPageTree->SetItemImage(row->hItem, index, index);
    }
  }
}

CString CTreePropSheet::SplitPageTreePath(CString& path) {
  const std::string full = static_cast<const char*>(path);
  size_t from = 0;
  for (;;) {
    const size_t f = full.find("::", from);
    // A separator at the very start names no node: the path is one literal node.
    if (f == std::string::npos || f == 0) {
      CString whole = path;
      path = "";
      return whole;
    }
    size_t slashes = 0;
    while (slashes < f && full[f - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 1) {
      from = f + 1;
      continue;
    }
    std::string part = full.substr(0, f), out;
    for (size_t i = 0; i < part.size();) {
      if (part.compare(i, 3, "\\::") == 0) {
        out += "::";
        i += 3;
      } else {
        out += part[i++];
      }
    }
    part.clear();
    for (size_t i = 0; i < out.size();) {
      if (out.compare(i, 2, "\\\\") == 0) {
        part += '\\';
        i += 2;
      } else {
        part += out[i++];
      }
    }
    path = full.substr(f + 2).c_str();
    return part.c_str();
  }
}

HTREEITEM CTreePropSheet::CreatePageTreeItem(const CString& pathIn, HTREEITEM parent) {
  CString path = pathIn;
  while (m_pPageTree != nullptr) {
    const CString name = SplitPageTreePath(path);
    HTREEITEM item =
        parent == TVI_ROOT ? m_pPageTree->GetRootItem() : m_pPageTree->GetChildItem(parent);
    for (; item != 0; item = m_pPageTree->GetNextSiblingItem(item))
      if (m_pPageTree->GetItemText(item) == name) break;
    if (item == 0) {
      item = m_pPageTree->InsertItem(name, parent, TVI_LAST);
      if (item == 0) return 0;
      m_pPageTree->SetItemData(item, static_cast<DWORD_PTR>(-1));
      // A node that only the path makes shows the first default icon.
      if (!path.IsEmpty() && m_bTreeIcons && m_DefaultTreeIcons.GetSafeHandle() != nullptr) {
        const int node = m_TreeIcons.GetImageCount() - 2;
        m_pPageTree->SetItemImage(item, node, node);
      }
    }
    if (path.IsEmpty()) return item;
    parent = item;
  }
  return 0;
}

HTREEITEM CTreePropSheet::FindPageTreeItem(int page, HTREEITEM first) {
  if (m_pPageTree == nullptr || page < 0 || page >= GetPageCount()) return 0;
  if (first == TVI_ROOT) first = m_pPageTree->GetRootItem();
  for (HTREEITEM item = first; item != 0; item = m_pPageTree->GetNextSiblingItem(item)) {
    if (static_cast<int>(m_pPageTree->GetItemData(item)) == page) return item;
    if (HTREEITEM child = m_pPageTree->GetChildItem(item)) {
      if (HTREEITEM found = FindPageTreeItem(page, child)) return found;
    }
  }
  return 0;
}

BOOL CTreePropSheet::SelectPageTreeItem(int page) {
  HTREEITEM item = FindPageTreeItem(page, TVI_ROOT);
  if (item == 0) return FALSE;
  return m_pPageTree->SelectItem(item);
}

BOOL CTreePropSheet::SelectCurrentPageTreeItem() {
  const HWND tabs = static_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (tabs == 0 || !::w32::IsWindow(tabs)) return FALSE;
  return SelectPageTreeItem(static_cast<int>(::w32::SendMessage(tabs, TCM_GETCURSEL, 0, 0)));
}

BOOL CTreePropSheet::KillActiveCurrentPage() {
  HWND page = static_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  if (page == 0 || !::w32::IsWindow(page) || !::w32::IsWindowVisible(page)) return TRUE;
  NMHDR hdr{};
  hdr.hwndFrom = m_hWnd;
  hdr.idFrom = static_cast<UINT_PTR>(::w32::GetDlgCtrlID(m_hWnd));
  hdr.code = PSN_KILLACTIVE;
  if (::w32::SendMessage(page, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)) != 0)
    return FALSE;
  ::w32::ShowWindow(page, SW_HIDE);
  return TRUE;
}

void CTreePropSheet::OnPageTreeSelChanging(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_bSelChanging) return;
  m_bSelChanging = 1;
  const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(header);
  const int page = static_cast<int>(m_pPageTree->GetItemData(tv->itemNew.hItem));
  BOOL ok;
  if (page < 0 || page >= static_cast<int>(m_pPageTree->GetCount()))
    ok = KillActiveCurrentPage();
  else
    ok = static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(page)));
  if (!ok) *result = 1;
  m_bSelChanging = 0;
  // A page that refused to be left may have shown a box, and the sheet may
  // have ended while it was open (the main window closed): then there is no
  // tree left to focus.
  if (m_pPageTree != nullptr && ::w32::IsWindow(m_pPageTree->m_hWnd))
    ::w32::SetFocus(m_pPageTree->m_hWnd);
}

void CTreePropSheet::OnPageTreeSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  UpdateCaption();
}

void CTreePropSheet::UpdateCaption() {
  if (m_pPageTree == nullptr) return;
  HWND page = static_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
  const bool visible = page != 0 && ::w32::IsWindow(page) && ::w32::IsWindowVisible(page);
  HTREEITEM selected = m_pPageTree->GetSelectedItem();
  if (selected == 0) return;
  CString caption;
  if (g_pTreePageTable != nullptr) {
    for (int i = 0; i < kPageTreeRows; ++i)
      if (g_pTreePageTable[i].hItem == selected && g_pTreePageTable[i].pszCaption != nullptr)
        caption = g_pTreePageTable[i].pszCaption;
  }
  if (caption.IsEmpty()) caption = m_pPageTree->GetItemText(selected);
  if (m_pPageFrame == nullptr) return;
  if (!visible) m_pPageFrame->SetMsgText(FormatEmptyPageText(m_strEmptyPageFormat, caption));
  const HWND tabs = static_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
  if (m_pPageFrame->GetShowCaption() && tabs != 0 && ::w32::IsWindow(tabs)) {
    // The tab's icon when the pages have any.
    HICON icon = 0;
    const auto images =
        reinterpret_cast<HIMAGELIST>(::w32::SendMessage(tabs, TCM_GETIMAGELIST, 0, 0));
    if (m_bTreeIcons) {
      int image = -1, selectedImage = -1;
      m_pPageTree->GetItemImage(selected, image, selectedImage);
      if (selectedImage >= 0) icon = m_TreeIcons.ExtractIcon(selectedImage);
    } else if (visible && images != nullptr) {
      TCITEMA item{};
      item.mask = TCIF_IMAGE;
      const int index = static_cast<int>(m_pPageTree->GetItemData(selected));
      if (::w32::SendMessage(tabs, TCM_GETITEMA, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&item)))
        icon = ImageList_GetIcon(images, item.iImage, ILD_NORMAL);
    }
    m_pPageFrame->SetCaption(caption, icon);
    if (icon != 0) DestroyIcon(icon);
  }
}

void CTreePropSheet::ActivateNextPage() {
  if (m_hWnd == 0) return;
  if (m_pPageTree == nullptr || !::w32::IsWindow(m_pPageTree->m_hWnd)) {
    const int i = GetActiveIndex(), n = GetPageCount();
    if (i < 0 || i >= n) return;
    SetActivePage(i + 1 < n ? i + 1 : 0);
    return;
  }
  CTreeCtrl& t = *m_pPageTree;
  HTREEITEM item = t.GetSelectedItem();
  HTREEITEM next = item ? t.GetChildItem(item) : 0;
  for (HTREEITEM up = item; next == 0 && up != 0; up = t.GetParentItem(up))
    next = t.GetNextSiblingItem(up);
  if (next == 0) next = t.GetRootItem();
  if (next != 0) t.SelectItem(next);
}

void CTreePropSheet::ActivatePreviousPage() {
  if (m_hWnd == 0) return;
  if (m_pPageTree == nullptr || !::w32::IsWindow(m_pPageTree->m_hWnd)) {
    const int i = GetActiveIndex(), n = GetPageCount();
    if (i < 0 || i >= n) return;
    SetActivePage(i > 0 ? i - 1 : n - 1);
    return;
  }
  CTreeCtrl& t = *m_pPageTree;
  auto lastDescendant = [&t](HTREEITEM item) {
    while (HTREEITEM child = t.GetChildItem(item)) {
      item = child;
      while (HTREEITEM sibling = t.GetNextSiblingItem(item)) item = sibling;
    }
    return item;
  };
  HTREEITEM item = t.GetSelectedItem();
  HTREEITEM prev = 0;
  if (item != 0) {
    if (HTREEITEM sibling = t.GetPrevSiblingItem(item))
      prev = lastDescendant(sibling);
    else
      prev = t.GetParentItem(item);
  }
  if (prev == 0) {
    HTREEITEM last = t.GetRootItem();
    if (last != 0) {
      while (HTREEITEM sibling = t.GetNextSiblingItem(last)) last = sibling;
      prev = lastDescendant(last);
    }
  }
  if (prev != 0) t.SelectItem(prev);
}

LRESULT CTreePropSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_ADDPAGE:
    case PSM_REMOVEPAGE: {
      const LRESULT r = CPropertySheet::WindowProc(message, wParam, lParam);
      if (m_bTreeMode) {
        RefillPageTree();
        SelectCurrentPageTreeItem();
      }
      return r;
    }
    case PSM_SETCURSEL:
    case PSM_SETCURSELID: {
      const LRESULT r = CPropertySheet::WindowProc(message, wParam, lParam);
      if (m_bTreeMode) {
        SelectCurrentPageTreeItem();
        UpdateCaption();
      }
      return r;
    }
    case PSM_ISDIALOGMESSAGE: {
      const MSG* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB &&
          (::w32::GetKeyState(VK_CONTROL) & 0x8000)) {
        if (::w32::GetKeyState(VK_SHIFT) & 0x8000)
          ActivatePreviousPage();
        else
          ActivateNextPage();
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return CPropertySheet::WindowProc(message, wParam, lParam);
}
