// CFileDialog.

#include <algorithm>
#include <cstring>

#include "afx/cfiledialog.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

using namespace w32;

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
  m_pParentWnd = parent;
  if (filter != nullptr) {
    m_filter = filter;
    std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
  }
  m_filter.push_back('\0');
  m_filter.push_back('\0');
  if (defExt != nullptr) m_defExt = defExt;
  if (fileName != nullptr) lstrcpynA(m_szFileName, fileName, sizeof(m_szFileName));
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrFilter = m_filter.c_str();
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof(m_szFileName);
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
  m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
  m_ofn.hInstance = AfxGetInstanceHandle();
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : 0;
  BOOL ok = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
  const char* slash = std::strrchr(m_szFileName, '\\');
  return CString(slash != nullptr ? slash + 1 : m_szFileName);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  const char* s = name;
  const char* dot = std::strrchr(s, '.');
  return CString(dot != nullptr ? dot + 1 : "");
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  std::string s = static_cast<const char*>(name);
  size_t dot = s.find_last_of('.');
  return CString(s.substr(0, dot).c_str());
}
