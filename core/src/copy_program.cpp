#include "core/copy_program.h"

#include <mutex>
#include <string>

#include "w32/cfg.h"
#include "w32/dialogs.h"
#include "w32/fs.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_COPY_PROGRESS = 1354;
constexpr int IDC_COPY_TEXT = 1355;
constexpr UINT_PTR kCopyTimer = 4096;

void RegisterCopyTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = IDD_COPY_PROGRAM;
    t.caption = "Copy Program";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 186;
    t.cy = 62;
    DialogItemTemplate bar;
    bar.className = "msctls_progress32";
    bar.id = IDC_COPY_PROGRESS;
    bar.x = 8;
    bar.y = 10;
    bar.cx = 140;
    bar.cy = 12;
    bar.style = WS_VISIBLE | WS_BORDER;
    DialogItemTemplate text;
    text.className = "Static";
    text.id = IDC_COPY_TEXT;
    text.x = 152;
    text.y = 12;
    text.cx = 28;
    text.cy = 10;
    text.style = WS_VISIBLE | SS_LEFT;
    DialogItemTemplate ok;
    ok.className = "Button";
    ok.id = IDOK;
    ok.text = "OK";
    ok.x = 68;
    ok.y = 36;
    ok.cx = 50;
    ok.cy = 16;
    ok.style = WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP;
    t.items = {bar, text, ok};
    RegisterDialogTemplate(t);
  });
}

}  // namespace

int CopyProgressPercent(int filesDone) { return filesDone * 100 / kCopyFileCount; }

BEGIN_MESSAGE_MAP(CCopyProgramDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CCopyProgramDlg::CCopyProgramDlg(CWnd* parent, CString sourceDir, CString targetDir)
    : CDialog((RegisterCopyTemplate(), IDD_COPY_PROGRAM), parent),
      m_strSourceDir(std::move(sourceDir)),
      m_strTargetDir(std::move(targetDir)) {}

CCopyProgramDlg::CCopyProgramDlg(CWnd* parent) : CCopyProgramDlg(parent, CString(), CString()) {}

CCopyProgramDlg::~CCopyProgramDlg() = default;

void CCopyProgramDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_COPY_PROGRESS, m_ctlProgress);
  DDX_Text(dx, IDC_COPY_TEXT, m_strProgressText);
}

BOOL CCopyProgramDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_ctlProgress.SetRange(0, 100);
  m_ctlProgress.SetPos(0);
  m_strProgressText = "  0%";
  UpdateData(FALSE);
  m_nTimerID = SetTimer(kCopyTimer, 500, &CCopyProgramDlg::CopyProgramTimerProc);
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  return TRUE;
}

void CCopyProgramDlg::OnTimer(UINT_PTR id) {
  if (id == m_nTimerID) KillTimer(m_nTimerID);
  CDialog::OnTimer(id);
}

void CCopyProgramDlg::CopyProgramTimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
  auto* dlg = dynamic_cast<CCopyProgramDlg*>(CWnd::FromHandlePermanent(hwnd));
  if (dlg == nullptr) return;
  ::w32::KillTimer(hwnd, dlg->m_nTimerID);
  dlg->Copy();
}

void CCopyProgramDlg::Copy() {
  if (m_strSourceDir.Right(1) != "\\") m_strSourceDir += "\\";
  if (m_strTargetDir.Right(1) != "\\") m_strTargetDir += "\\";
  // Every folder the list names, in list order (an existing one, or one that
  // cannot be made, is passed over).
  for (int i = 0; i < kCopyFileCount; ++i) {
    const std::string entry = g_CopyFileList[i];
    for (std::size_t at = entry.find('\\'); at != std::string::npos; at = entry.find('\\', at + 1))
      CreateDirectory(m_strTargetDir + entry.substr(0, at + 1).c_str(), nullptr);
  }
  for (int i = 0; i < kCopyFileCount; ++i) {
    // A file that is missing here or cannot be written there is passed over.
    // The copy takes the name the file has here: file names are found
    // without regard to case, and the program looks for this one.
    const CString source = m_strSourceDir + g_CopyFileList[i];
    WIN32_FIND_DATA found;
    const HANDLE find = FindFirstFile(source, &found);
    if (find != INVALID_HANDLE_VALUE && find != 0) {
      FindClose(find);
      const std::string entry = g_CopyFileList[i];
      const std::size_t slash = entry.rfind('\\');
      const std::string folder = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
      CopyFile(source, m_strTargetDir + (folder + found.cFileName).c_str(), FALSE);
    }
    const int percent = CopyProgressPercent(i + 1);
    m_strProgressText.Format("%3d%%", percent);
    m_ctlProgress.SetPos(percent);
    UpdateData(FALSE);
  }
  const CString settings = m_strTargetDir + "Setting.ini";
  WritePrivateProfileString("Tolvane", "Record Path", m_strTargetDir, settings);
  WritePrivateProfileString("Tolvane", "Snapshot Path", m_strTargetDir, settings);
  WritePrivateProfileString("Tolvane", "Trigger Wav Path", m_strTargetDir + "alarm.wav", settings);
  GetDlgItem(IDOK)->EnableWindow(TRUE);
}
