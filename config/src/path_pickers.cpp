#include "config/path_pickers.h"

#include <mutex>

#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr char kFolderTemplate[] = "FOLDER_PICKER";
constexpr char kFileTemplate[] = "FIRMWARE_FILE_PICKER";

DialogItemTemplate Item(const char* cls, int id, const char* text, int x, int y, int cx, int cy,
                        DWORD style) {
  DialogItemTemplate it;
  it.className = cls;
  it.id = id;
  it.text = text;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.style = style | WS_VISIBLE;
  return it;
}

void RegisterPickerTemplate(UINT id, const char* name, const char* caption, const char* label) {
  DialogTemplate t;
  t.id = id;  // templates are told apart by id, so each has its own
  t.name = name;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 220;
  t.cy = 52;
  t.items = {
      Item("Static", -1, label, 7, 7, 206, 9, SS_LEFT),
      Item("Edit", IDC_PICKER_PATH, "", 7, 17, 206, 13, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
      Item("Button", IDOK, "OK", 109, 34, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
      Item("Button", IDCANCEL, "Cancel", 163, 34, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  RegisterDialogTemplate(t);
}

void RegisterPickerTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPickerTemplate(31601, kFolderTemplate, "Browse for Folder", "Folder:");
    RegisterPickerTemplate(31602, kFileTemplate, "Open",
                           "File name (Kernel Firmware files (*.BIN)):");
  });
}

}  // namespace

CFolderPathDlg::CFolderPathDlg(CWnd* parent, const CString& start)
    : CDialog((RegisterPickerTemplates(), kFolderTemplate), parent), m_strPath(start) {}

void CFolderPathDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_PICKER_PATH, m_strPath);
}

namespace {

class CFirmwareFileDlg : public CDialog {
 public:
  CFirmwareFileDlg(CWnd* parent, const CString& start)
      : CDialog((RegisterPickerTemplates(), kFileTemplate), parent), m_strPath(start) {}
  CString m_strPath;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PICKER_PATH, m_strPath);
  }
};

}  // namespace

int ChooseFirmwareFile(CWnd* parent, const CString& startFolder, CString* path) {
  CFirmwareFileDlg dlg(parent, startFolder);
  if (dlg.DoModal() != IDOK || dlg.m_strPath.IsEmpty()) return 0;
  CString chosen = dlg.m_strPath;
  const int slash = chosen.ReverseFind('\\');
  if (chosen.Find('.', slash + 1) < 0) chosen += ".BIN";
  *path = chosen;
  return 1;
}
