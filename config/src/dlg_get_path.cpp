#include "config/dlg_get_path.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/resources.h"
#include "w32/wnet.h"

using namespace w32;

BEGIN_MESSAGE_MAP(CDlgGetPath, CDialog)
ON_NOTIFY(TVN_ITEMEXPANDINGA, CDlgGetPath::kTreeId, &CDlgGetPath::OnItemexpandingTree)
ON_NOTIFY(TVN_SELCHANGINGA, CDlgGetPath::kTreeId, &CDlgGetPath::OnSelchangingTree1315)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr int kImageFolderOpen = 0, kImageFolder = 1, kImageNetwork = 7;
constexpr DWORD kEnumBufferSize = 16384;

// An item's own copy of a network resource entry, texts included.
NETRESOURCEA* CopyResource(const NETRESOURCEA& r) {
  auto* copy = new NETRESOURCEA(r);
  copy->lpLocalName = MakeObjectDynamic(r.lpLocalName);
  copy->lpRemoteName = MakeObjectDynamic(r.lpRemoteName);
  copy->lpComment = MakeObjectDynamic(r.lpComment);
  copy->lpProvider = MakeObjectDynamic(r.lpProvider);
  return copy;
}

void FreeResource(NETRESOURCEA* r) {
  if (r == nullptr) return;
  delete[] r->lpLocalName;
  delete[] r->lpRemoteName;
  delete[] r->lpComment;
  delete[] r->lpProvider;
  delete r;
}

void RegisterTemplate() {
  DialogTemplate t;
  t.id = CDlgGetPath::IDD;
  t.caption = "Destination Path";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 200;
  t.cy = 200;
  DialogItemTemplate tree;
  tree.className = "SysTreeView32";
  tree.id = CDlgGetPath::kTreeId;
  tree.x = 7;
  tree.y = 7;
  tree.cx = 186;
  tree.cy = 160;
  tree.style = WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
               TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_INFOTIP | TVS_DISABLEDRAGDROP;
  DialogItemTemplate ok;
  ok.className = "Button";
  ok.id = IDOK;
  ok.text = "OK";
  ok.x = 40;
  ok.y = 176;
  ok.cx = 50;
  ok.cy = 14;
  ok.style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
  DialogItemTemplate cancel = ok;
  cancel.id = IDCANCEL;
  cancel.text = "CANCEL";
  cancel.x = 110;
  cancel.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  t.items = {tree, ok, cancel};
  RegisterDialogTemplate(t);
}

}  // namespace

HBITMAP LoadFolderPickerImages() {
  // The skin generator draws the strip beside the program.
  return static_cast<HBITMAP>(LoadImageA(0, ProgramFolderFile(kFolderPickerImageFile), IMAGE_BITMAP,
                                         0, 0, LR_LOADFROMFILE));
}

char* MakeObjectDynamic(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

CString FormatItemText(const CString& text) {
  std::string s = static_cast<const char*>(text);
  for (char c : s)
    if (c >= 'a' && c <= 'z') return text;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s.c_str();
}

bool ParsePath(const CString& path, int level, CString* out) {
  const std::string s = static_cast<const char*>(path);
  size_t start = 0;
  for (int i = 0; i < level; ++i) {
    const size_t slash = s.find('\\', start);
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
  const size_t end = s.find('\\', start);
  *out = s.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str();
  return true;
}

CDlgGetPath::CDlgGetPath(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

void CDlgGetPath::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_Tree);
}

BOOL CDlgGetPath::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without the picture file the tree shows its items without images.
  if (HBITMAP images = LoadFolderPickerImages()) {
    CBitmap strip;
    strip.Attach(images);
    if (m_ImageList.Create(17, 16, ILC_COLOR24 | ILC_MASK, 0, 1)) {
      m_ImageList.Add(&strip, RGB(255, 255, 255));
      m_Tree.SetImageList(&m_ImageList, TVSIL_NORMAL);
    }
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char root[4] = {letter, ':', '\\', 0};
    const UINT type = GetDriveType(root);
    if (type >= DRIVE_REMOVABLE && type <= DRIVE_RAMDISK) {
      const char text[3] = {letter, ':', 0};
      InsertItem(TVI_ROOT, nullptr, text, static_cast<int>(type));
    }
  }
  // Removable, optical and network volumes mounted below a drive, by their root.
  for (const fs::Volume& volume : fs::MountedVolumes()) {
    const std::string name = volume.root.substr(0, volume.root.size() - 1);
    InsertItem(TVI_ROOT, nullptr, name.c_str(), static_cast<int>(volume.type));
  }
  m_hNetworkRoot = InsertItem(TVI_ROOT, nullptr, "Network Neighborhood", kImageNetwork);
  return TRUE;
}

HTREEITEM CDlgGetPath::InsertItem(HTREEITEM parent, void* resource, const CString& text, int image,
                                  int selectedImage) {
  const CString shown = FormatItemText(text);
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_SORT;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  is.item.pszText = const_cast<char*>(static_cast<const char*>(shown));
  is.item.iImage = image;
  is.item.iSelectedImage = selectedImage < 0 ? image : selectedImage;
  is.item.lParam = reinterpret_cast<LPARAM>(resource);
  is.item.cChildren = 1;
  HTREEITEM item = m_Tree.InsertItem(&is);
  if (item != nullptr) m_names[item] = static_cast<const char*>(text);
  return item;
}

bool CDlgGetPath::EnumNetwork(HTREEITEM item) {
  auto* container = reinterpret_cast<NETRESOURCEA*>(m_Tree.GetItemData(item));
  HANDLE handle = 0;
  if (WNetOpenEnum(container == nullptr ? RESOURCE_CONTEXT : RESOURCE_GLOBALNET, RESOURCETYPE_ANY,
                   0, container, &handle) != 0)
    return false;
  bool added = false;
  for (;;) {
    std::vector<char> buffer(kEnumBufferSize, 0);
    DWORD count = 0xFFFFFFFF, size = kEnumBufferSize;
    const DWORD result = WNetEnumResource(handle, &count, buffer.data(), &size);
    if (result != 0) break;  // the end (ERROR_NO_MORE_ITEMS) or an error
    const auto* entries = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const NETRESOURCEA& r = entries[i];
      std::string name = r.lpRemoteName != nullptr && r.lpRemoteName[0] != 0 ? r.lpRemoteName
                         : r.lpComment != nullptr                            ? r.lpComment
                                                                             : "";
      for (int n = 0; n < 2 && !name.empty() && name[0] == '\\'; ++n) name.erase(0, 1);
      if (r.dwDisplayType == RESOURCEDISPLAYTYPE_SHARE) {
        // A share is a folder: its name after the server's.
        const size_t slash = name.find('\\');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        InsertItem(item, nullptr, name.c_str(), kImageFolder, kImageFolderOpen);
      } else {
        InsertItem(item, CopyResource(r), name.c_str(),
                   static_cast<int>(r.dwDisplayType) + kImageNetwork);
      }
      added = true;
    }
  }
  WNetCloseEnum(handle);
  return added;
}

bool CDlgGetPath::PopulateTree(const CString& path, HTREEITEM item) {
  bool added = false;
  if (item == m_hNetworkRoot || m_Tree.GetItemData(item) != 0) {
    added = EnumNetwork(item);
  } else {
    WIN32_FIND_DATA data;
    const CString pattern = path + "*.*";
    HANDLE h = FindFirstFile(pattern, &data);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
          continue;
        InsertItem(item, nullptr, data.cFileName, kImageFolder, kImageFolderOpen);
        added = true;
      } while (FindNextFile(h, &data));
      FindClose(h);
    }
  }
  if (!added) {
    TVITEMA tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    tv.cChildren = 0;
    m_Tree.SetItem(&tv);
  }
  return added;
}

CString CDlgGetPath::GetItemPath(HTREEITEM item) {
  CString path;
  for (; item != nullptr; item = m_Tree.GetParentItem(item)) {
    // A network container's remote name is a whole path already.
    if (const auto* r = reinterpret_cast<const NETRESOURCEA*>(m_Tree.GetItemData(item))) {
      path = CString(r->lpRemoteName != nullptr ? r->lpRemoteName : "") + "\\" + path;
      break;
    }
    auto name = m_names.find(item);
    const CString text =
        name != m_names.end() ? CString(name->second.c_str()) : m_Tree.GetItemText(item);
    path = text + "\\" + path;
  }
  return path;
}

void CDlgGetPath::OnItemexpandingTree(NMHDR* header, LRESULT* result) {
  *result = 0;
  // Reading folders or the network may take a while: the wait cursor says so.
  CWaitCursor wait;
  const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(header);
  if (!(tv->action & TVE_EXPAND)) return;
  HTREEITEM item = tv->itemNew.hItem;
  const CString path = GetItemPath(item);
  if (m_Tree.GetChildItem(item) == nullptr) {
    PopulateTree(path, item);
    if (m_Tree.GetSelectedItem() != item) m_Tree.SelectItem(item);
  }
}

void CDlgGetPath::OnSelchangingTree1315(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* tv = reinterpret_cast<const NMTREEVIEWA*>(header);
  HTREEITEM item = tv->itemNew.hItem;
  const bool container = item == m_hNetworkRoot || m_Tree.GetItemData(item) != 0;
  ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, IDOK), container ? FALSE : TRUE);
}

void CDlgGetPath::OnDestroy() {
  if (HTREEITEM selected = m_Tree.GetSelectedItem()) m_strPath = GetItemPath(selected);
  // Every item's resource copy goes with the tree.
  for (const auto& [item, name] : m_names)
    FreeResource(reinterpret_cast<NETRESOURCEA*>(m_Tree.GetItemData(item)));
  m_Tree.DeleteAllItems();
  m_names.clear();
  CDialog::OnDestroy();
}
