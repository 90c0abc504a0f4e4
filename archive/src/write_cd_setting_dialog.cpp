#include "archive/write_cd_setting_dialog.h"

#include <mutex>

#include "archive/disc_burner.h"
#include "core/app_state.h"
#include "core/dialog_template.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int kDrives = 1195, kCloseDisc = 1506, kImportLastSession = 1507, kCD = 1508, kDVD = 1509,
              kAppendPlayer = 1510, kSourceFile = 1040, kFileName = 1041, kCancelWriting = 1068;

constexpr auto Item = DialogItem;

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t =
        SansSerifFrame(CWriteCDSettingDialog::IDD, "Write CD Setting", kSansDialogStyle, 250, 150);
    const DWORD visible = WS_VISIBLE, tab = WS_TABSTOP;
    t.items = {
        Item("Static", -1, "Available Device :", 10, 12, 70, 10, visible),
        Item("ComboBox", kDrives, "", 85, 10, 155, 80,
             visible | tab | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("Button", kCloseDisc, "Close Disc", 10, 32, 80, 10, visible | tab | BS_AUTOCHECKBOX),
        Item("Button", kImportLastSession, "Import Last Session", 100, 32, 90, 10,
             tab | BS_AUTOCHECKBOX),
        Item("Button", kCD, "CD", 10, 46, 40, 10, WS_GROUP | tab | BS_AUTORADIOBUTTON),
        Item("Button", kDVD, "DVD", 60, 46, 40, 10, BS_AUTORADIOBUTTON),
        Item("Button", kAppendPlayer, "Append Player ", 10, 60, 90, 10,
             visible | WS_GROUP | tab | BS_AUTOCHECKBOX),
        Item("Static", -1, "SOURCE FILE :", 10, 80, 70, 10, visible),
        Item("Edit", kSourceFile, "", 85, 78, 155, 13,
             visible | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL),
        Item("Static", -1, "FILE NAME :", 10, 100, 70, 10, visible),
        Item("Edit", kFileName, "", 85, 98, 155, 13, visible | WS_BORDER | tab | ES_AUTOHSCROLL),
        Item("Button", IDOK, "OK", 40, 124, 70, 16, visible | tab | BS_DEFPUSHBUTTON),
        Item("Button", kCancelWriting, "CANCEL WRITING CD", 130, 124, 90, 16, visible | tab),
    };
    RegisterDialogTemplate(t);
  });
}

CSettingINI* Settings() { return g_lpApp ? &g_lpApp->C_SettingINI : nullptr; }

}  // namespace

BEGIN_MESSAGE_MAP(CWriteCDSettingDialog, CDialog)
ON_CBN_SELCHANGE(kDrives, &CWriteCDSettingDialog::OnSelectDrive)
ON_CBN_DBLCLK(kDrives, &CWriteCDSettingDialog::OnSelectDrive)
ON_BN_CLICKED(kCloseDisc, &CWriteCDSettingDialog::OnCloseDisc)
ON_BN_CLICKED(kImportLastSession, &CWriteCDSettingDialog::OnImportLastSession)
ON_BN_CLICKED(kAppendPlayer, &CWriteCDSettingDialog::OnAppendPlayer)
ON_BN_CLICKED(kCD, &CWriteCDSettingDialog::OnCD)
ON_BN_CLICKED(kDVD, &CWriteCDSettingDialog::OnDVD)
ON_EN_CHANGE(kFileName, &CWriteCDSettingDialog::OnChangeFileName)
ON_BN_CLICKED(kCancelWriting, &CWriteCDSettingDialog::OnCancelWriting)
END_MESSAGE_MAP()

CWriteCDSettingDialog::CWriteCDSettingDialog(CWnd* parent) : CDialog(IDD, parent) {
  RegisterTemplate();
}

int CWriteCDSettingDialog::SetBurnSource(const CString& sourcePath, char** driveNames,
                                         int driveCount, DWORD mediaType, std::uint64_t sizeBytes) {
  m_strSourceFile = sourcePath;
  m_dwMediaType = mediaType;
  m_ppDriveNames = driveNames;
  m_nDriveCount = driveCount;
  if (g_lpApp) g_lpApp->C_DiscBurner.m_dwSourceBytes = sizeBytes;
  int cut = sourcePath.ReverseFind('\\') + 1;
  m_strFileName = sourcePath.Mid(cut);
  m_strFolder = sourcePath.Left(cut);
  return driveCount == 0 ? 0 : 1;
}

void CWriteCDSettingDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kDrives, m_cbDrives);
  DDX_Check(dx, kCloseDisc, m_bCloseDisc);
  DDX_Check(dx, kImportLastSession, m_bImportLastSession);
  DDX_Text(dx, kSourceFile, m_strSourceFile);
  DDX_Check(dx, kAppendPlayer, m_bAppendPlayer);
  DDX_Text(dx, kFileName, m_strFileName);
}

BOOL CWriteCDSettingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < m_nDriveCount; ++i) m_cbDrives.AddString(m_ppDriveNames[i]);
  m_cbDrives.SetCurSel(0);
  m_iDriveIndex = 0;
  CSettingINI* settings = Settings();
  m_bCloseDisc = settings ? settings->m_nWriteCDCloseOption : 0;
  CheckRadioButton(kCD, kDVD, m_dwMediaType == 1 ? kCD : kDVD);
  m_bAppendPlayer = 0;
  if (settings) settings->m_dwAppendPlayer = 0;
  UpdateData(FALSE);
  return TRUE;
}

void CWriteCDSettingDialog::OnSelectDrive() { m_iDriveIndex = m_cbDrives.GetCurSel(); }

void CWriteCDSettingDialog::OnCloseDisc() {
  m_bCloseDisc = !m_bCloseDisc;
  if (CSettingINI* settings = Settings()) settings->m_nWriteCDCloseOption = m_bCloseDisc;
  CheckDlgButton(kCloseDisc, m_bCloseDisc ? BST_CHECKED : BST_UNCHECKED);
}

void CWriteCDSettingDialog::OnImportLastSession() {}

void CWriteCDSettingDialog::OnAppendPlayer() {
  m_bAppendPlayer = !m_bAppendPlayer;
  if (CSettingINI* settings = Settings()) settings->m_dwAppendPlayer = DWORD(m_bAppendPlayer);
  CheckDlgButton(kAppendPlayer, m_bAppendPlayer ? BST_CHECKED : BST_UNCHECKED);
}

void CWriteCDSettingDialog::OnCD() { m_dwMediaType = 1; }

void CWriteCDSettingDialog::OnDVD() { m_dwMediaType = 0xC001C; }

void CWriteCDSettingDialog::OnChangeFileName() { UpdateData(TRUE); }

void CWriteCDSettingDialog::OnCancelWriting() { EndDialog(2); }

int ChooseBurnTarget(CDiscBurner& burner, const CString& sourcePath, std::uint64_t sizeBytes,
                     CWnd* parent) {
  for (;;) {
    CWriteCDSettingDialog dlg(parent);
    if (!dlg.SetBurnSource(sourcePath, burner.m_ppDriveNames, burner.m_nDriveCount,
                           burner.m_dwMediaType, sizeBytes))
      return 0;
    if (dlg.DoModal() != IDOK) return 0;
    burner.m_bCloseDisc = dlg.m_bCloseDisc;
    burner.m_iDriveIndex = dlg.m_iDriveIndex;
    burner.m_strBurnPath = dlg.m_strFolder + dlg.m_strFileName;
    if (burner.CheckTarget()) return 1;
  }
}
