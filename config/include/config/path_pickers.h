// The two pickers of the firmware upgrade dialog: the folder picker
// `CFolderPathDlg` and the firmware file chooser. Each is a small modal dialog
// holding the path in an edit field ("PathPickerEdit", id 1000) with OK and
// Cancel, so the operator types or pastes the path and tests drive it
// through the test kit.
#pragma once

#include "afx/afxwin.h"
#include "afx/cstring.h"

constexpr int IDC_PICKER_PATH = 1000;

class CFolderPathDlg : public CDialog {
 public:
  // The dialog starts showing `start`; after OK, m_strPath holds the path.
  CFolderPathDlg(CWnd* parent, const CString& start);
  CString m_strPath;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
};

// Asks for a firmware image file: the caption "Open", the field starting at
// `startFolder`; a name without an extension gets ".BIN". 1 with the path
// in `path` after OK with a non-empty path, else 0.
int ChooseFirmwareFile(CWnd* parent, const CString& startFolder, CString* path);
