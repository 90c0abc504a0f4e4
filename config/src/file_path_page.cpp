#include "config/file_path_page.h"

#include <mutex>

#include "afx/cfiledialog.h"
#include "config/dlg_get_path.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/msgbox.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(RecordPage, CPropertyPage)

namespace {

constexpr int IDC_RECORD = 1040, IDC_SNAPSHOT = 1041, IDC_ALARM_AUDIO = 1042,
              IDC_RECORD_MODIFY = 1314, IDC_SNAPSHOT_MODIFY = 1315, IDC_AUDIO_MODIFY = 1316,
              IDC_AUDIO_LABEL = 1350;

void RegisterFilePathTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = RecordPage::IDD;
    t.caption = "File Path";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    const DWORD v = WS_VISIBLE;
    const DWORD edit = v | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = v | WS_TABSTOP | BS_PUSHBUTTON;
    t.items = {
        DialogItem("Static", -1, "Snapshot Path : ", 4, 12, 70, 9, v | SS_LEFT),
        DialogItem("Edit", IDC_SNAPSHOT, "", 76, 10, 110, 12, edit),
        DialogItem("Button", IDC_SNAPSHOT_MODIFY, "Modify", 190, 9, 36, 14, button),
        DialogItem("Static", -1, "Record Path : ", 4, 32, 70, 9, v | SS_LEFT),
        DialogItem("Edit", IDC_RECORD, "", 76, 30, 110, 12, edit),
        DialogItem("Button", IDC_RECORD_MODIFY, "Modify", 190, 29, 36, 14, button),
        DialogItem("Static", IDC_AUDIO_LABEL, "Alarm Audio Path : ", 4, 52, 70, 9, v | SS_LEFT),
        DialogItem("Edit", IDC_ALARM_AUDIO, "", 76, 50, 110, 12, edit | ES_READONLY),
        DialogItem("Button", IDC_AUDIO_MODIFY, "Modify", 190, 49, 36, 14, button),
    };
    RegisterDialogTemplate(t);
  });
}

// Creates the folder and those above it; true when it exists afterwards.
bool EnsureFolder(const CString& path) {
  std::string p(static_cast<const char*>(path));
  if (p.empty()) return true;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '\\' && p[i] != '/') continue;
    const std::string part = p.substr(0, i);
    if (part.empty() || part.back() == ':') continue;
    CreateDirectory(part.c_str(), nullptr);
  }
  const DWORD a = GetFileAttributes(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

BEGIN_MESSAGE_MAP(RecordPage, CPropertyPage)
ON_BN_CLICKED(IDC_RECORD_MODIFY, &RecordPage::OnButton1314)
ON_BN_CLICKED(IDC_SNAPSHOT_MODIFY, &RecordPage::OnButton1315)
ON_BN_CLICKED(IDC_AUDIO_MODIFY, &RecordPage::OnButton1316)
ON_EN_CHANGE(IDC_RECORD, &RecordPage::OnChangeEdit1040)
ON_EN_CHANGE(IDC_SNAPSHOT, &RecordPage::OnChangeEdit1041)
END_MESSAGE_MAP()

RecordPage::RecordPage() : CPropertyPage((RegisterFilePathTemplate(), IDD)) {}

void RecordPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_RECORD, m_strRecordPath);
  DDX_Text(dx, IDC_SNAPSHOT, m_strSnapshotPath);
  DDX_Text(dx, IDC_ALARM_AUDIO, m_strAlarmAudioPath);
}

BOOL RecordPage::OnInitDialog() {
  m_bFilling = true;  // the base initialisation fills the edits too
  CPropertyPage::OnInitDialog();
  m_bFilling = false;
  if (g_lpApp) m_strAlarmAudioPath = g_lpApp->C_SettingINI.m_strTriggerWavPath;
  const bool audio = IsModel652M() || IsModel830T() || IsModel351HFamily() ||
                     (g_lpApp && g_lpApp->C_ControlD.HasZmxSeriesDvr());
  if (!audio)
    for (int id : {IDC_AUDIO_LABEL, IDC_AUDIO_MODIFY, IDC_ALARM_AUDIO})
      ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, id), SW_HIDE);
  ShowMembers();
  return TRUE;
}

void RecordPage::ShowMembers() {
  // Each edit written here announces its change while the later ones still
  // hold their old texts: the change handlers must not read them back now.
  m_bFilling = true;
  UpdateData(FALSE);
  m_bFilling = false;
}

void RecordPage::PickFolder(CString& member) {
  CDlgGetPath dlg(this);
  dlg.SetPath(member);
  if (dlg.DoModal() != IDOK) return;
  member = dlg.GetPath();
  ShowMembers();
}

void RecordPage::OnButton1314() { PickFolder(m_strRecordPath); }
void RecordPage::OnButton1315() { PickFolder(m_strSnapshotPath); }

void RecordPage::OnButton1316() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "WAV files (*.wav)|*.wav||", nullptr);
  if (dlg.DoModal() != IDOK) return;
  const CString path = dlg.GetPathName();
  if (path.IsEmpty()) return;
  m_strAlarmAudioPath = path;
  ShowMembers();
}

void RecordPage::OnChangeEdit1040() {
  if (!m_bFilling) UpdateData(TRUE);
}
void RecordPage::OnChangeEdit1041() {
  if (!m_bFilling) UpdateData(TRUE);
}

int CreateRecordFolders(const CString& recordPath, const CString& snapshotPath) {
  int ok = 1;
  for (const CString* path : {&recordPath, &snapshotPath}) {
    if (EnsureFolder(*path)) continue;
    ok = 0;
    CString text;
    text.Format("The folder \"%s\" cannot be created.", static_cast<const char*>(*path));
    AfxMessageBox(text, MB_ICONEXCLAMATION);
  }
  return ok;
}
