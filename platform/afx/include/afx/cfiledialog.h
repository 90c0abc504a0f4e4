// CFileDialog: the framework's file-open and file-save dialog.
#pragma once

#include "afx/afxwin.h"
#include "w32/filedialog.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  // The filter is written "Text|patterns|...|" and ends with "||".
  explicit CFileDialog(w32::BOOL openFileDialog, w32::LPCSTR defExt = nullptr,
                       w32::LPCSTR fileName = nullptr,
                       w32::DWORD flags = w32::OFN_HIDEREADONLY | w32::OFN_OVERWRITEPROMPT,
                       w32::LPCSTR filter = nullptr, CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK with a chosen file, IDCANCEL otherwise.
  w32::INT_PTR DoModal() override;
  CString GetPathName() const { return CString(m_szFileName); }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;

  w32::OPENFILENAMEA m_ofn;
  w32::BOOL m_bOpenFileDialog;

 private:
  std::string m_filter, m_defExt;
  char m_szFileName[4 * w32::MAX_PATH] = {};
  char m_szFileTitle[w32::MAX_PATH] = {};
};
