// CDlgGetPath: the modal "Destination Path" dialog in which the user picks
// a folder from a tree of the drives the file layer maps, the mounted
// removable, optical and network volumes (by their root, such as
// "Z:\media\usb") and their folders, read when an item is first expanded,
// and a "Network Neighborhood" item listed through the WNet calls. The
// chosen path always ends with a backslash.
#pragma once

#include <map>
#include <string>

#include "afx/afxcmn.h"

class CDlgGetPath : public CDialog {
 public:
  static constexpr w32::UINT IDD = 280;
  static constexpr int kTreeId = 1315;

  explicit CDlgGetPath(CWnd* parent = nullptr);

  void SetPath(CString path) { m_strPath = path; }
  CString GetPath() const { return m_strPath; }

  w32::HTREEITEM InsertItem(w32::HTREEITEM parent, void* resource, const CString& text, int image,
                            int selectedImage = -1);
  bool PopulateTree(const CString& path, w32::HTREEITEM item);
  bool EnumNetwork(w32::HTREEITEM item);
  CString GetItemPath(w32::HTREEITEM item);

  CTreeCtrl m_Tree;
  CImageList m_ImageList;
  w32::HTREEITEM m_hNetworkRoot = nullptr;
  CString m_strPath;

 protected:
  // Each item's name as on disk (its shown text may differ in case).
  std::map<w32::HTREEITEM, std::string> m_names;
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnItemexpandingTree(w32::NMHDR* header, w32::LRESULT* result);
  afx_msg void OnSelchangingTree1315(w32::NMHDR* header, w32::LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// Bitmap 281: the 15 item images, 17 x 16 each, white as mask colour, read
// from the program folder (made there by the skin generator); 0 when the
// file is missing or unreadable.
inline constexpr const char* kFolderPickerImageFile = "res\\folder_picker.bmp";
w32::HBITMAP LoadFolderPickerImages();
// A new heap copy of a text (delete[]), null for null.
char* MakeObjectDynamic(const char* text);
// The shown form of a name: one without a lower-case letter is lowered and
// then capitalised; any other is unchanged.
CString FormatItemText(const CString& text);
// The part of a path after its level-th backslash (the start for level 0)
// up to the next one; false when the path has fewer backslashes.
bool ParsePath(const CString& path, int level, CString* out);
