// The copy-program dialog: copies the client's own files (program, player,
// data and settings files, the disc-writing library, every skin bitmap of a
// fixed list) from the program folder into another folder, showing a
// percentage and a progress bar, and points the copy's "Setting.ini" at its
// new folder. Each file keeps the name it has in the program folder, and the
// folders of the list are made in the target first.
#pragma once

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"

constexpr w32::UINT IDD_COPY_PROGRAM = 295;
constexpr int kCopyFileCount = 595;
extern const char* const g_CopyFileList[kCopyFileCount];

// The percentage shown after file n (from 1): n * 100 / kCopyFileCount,
// rounded down.
int CopyProgressPercent(int filesDone);

class CCopyProgramDlg : public CDialog {
 public:
  CCopyProgramDlg(CWnd* parent, CString sourceDir, CString targetDir);
  explicit CCopyProgramDlg(CWnd* parent = nullptr);
  ~CCopyProgramDlg() override;

  // The timer's callback: finds the dialog of the window and copies, once.
  static void CopyProgramTimerProc(w32::HWND hwnd, w32::UINT msg, w32::UINT_PTR id,
                                   w32::DWORD time);

  CString m_strSourceDir;
  CString m_strTargetDir;
  w32::UINT_PTR m_nTimerID = 0;
  CProgressCtrl m_ctlProgress;
  CString m_strProgressText;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL OnInitDialog() override;
  afx_msg void OnTimer(w32::UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void Copy();
};
