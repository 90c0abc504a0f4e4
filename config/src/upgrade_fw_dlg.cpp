#include "config/upgrade_fw_dlg.h"

#include <mutex>
#include <vector>

#include "afx/ccombobox.h"
#include "config/dlg_get_path.h"
#include "config/firmware_workers.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/kernel.h"
#include "w32/msgbox.h"
#include "w32/resources.h"
#include "w32/session_end.h"

using namespace w32;

namespace {

constexpr UINT IDS_UPGRADE_ERROR = 4077;
constexpr DWORD kWorkerExitCode = 31;
// The version reply is shown up to this many characters.
constexpr int kVersionTextMax = 1023;
// The transport refuses a body larger than its buffer: ask with room to
// spare and show what fits.
constexpr DWORD kVersionReplyCapacity = 64 * 1024;

constexpr auto Item = DialogItem;

void RegisterUpgradeTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t;
    t.id = IDD_UPGRADE_FW;
    t.caption = "Upgrade Firware";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.fontFace = "System";
    t.pointSize = 10;
    t.cx = 198;
    t.cy = 82;
    const DWORD v = WS_VISIBLE;
    t.items = {
        Item("Static", -1, "Version:", 7, 8, 40, 9, v | SS_LEFT),
        Item("Static", IDC_FW_VERSION, "", 50, 8, 141, 9, v | SS_LEFT),
        Item("Static", 1459, "File path:", 7, 25, 40, 9, v | SS_LEFT),
        Item("Edit", IDC_FW_FILE_PATH, "", 50, 23, 99, 13,
             v | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP),
        Item("Button", IDC_FW_FIND, "Find...", 153, 23, 38, 13, v | BS_PUSHBUTTON | WS_TABSTOP),
        Item("msctls_progress32", IDC_FW_PROGRESS, "", 7, 42, 184, 10, v | PBS_SMOOTH | WS_BORDER),
        Item("Button", IDC_FW_UPGRADE, "Upgrade", 40, 60, 50, 14,
             v | BS_DEFPUSHBUTTON | WS_TABSTOP),
        Item("Button", IDC_FW_CANCEL, "Cancel", 108, 60, 50, 14, v | BS_PUSHBUTTON | WS_TABSTOP),
        Item("ComboBox", IDC_FW_COMPONENT, "", 7, 60, 28, 60,
             CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        Item("Button", IDC_FW_SUCCESS, "Success", 162, 60, 29, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(t);
  });
}

CString FWVersion() { return g_lpApp ? g_lpApp->str_FWVersion : CString(); }
CString ProductID() { return g_lpApp ? g_lpApp->str_ProductID : CString(); }
bool IsImageModel() { return IsModel652M() || IsModel351HFamily() || IsModel830T(); }

// Waits `waitMs` for the thread, terminates it when it still runs, closes
// the handle and clears it.
void EndThread(HANDLE& thread, DWORD waitMs) {
  if (!thread) return;
  if (WaitForSingleObject(thread, waitMs) != WAIT_OBJECT_0)
    TerminateThread(thread, kWorkerExitCode);
  CloseHandle(thread);
  thread = 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpgradeFWDlg, CDialog)
ON_BN_CLICKED(IDC_FW_FIND, &CUpgradeFWDlg::OnButtonFind)
ON_BN_CLICKED(IDC_FW_UPGRADE, &CUpgradeFWDlg::OnFwdlgUpgrade)
ON_CONTROL(CBN_SELCHANGE, IDC_FW_COMPONENT, &CUpgradeFWDlg::OnSelchangeCombo1195)
ON_BN_CLICKED(IDC_FW_CANCEL, &CUpgradeFWDlg::OnCancel)
ON_MESSAGE(WM_UPGRADEENABLE, &CUpgradeFWDlg::OnEnableUpgradeButton)
ON_MESSAGE(WM_UPGRADEDISABLE, &CUpgradeFWDlg::OnDisableUpgradeButton)
ON_MESSAGE(WM_UPGRADECLOSE, &CUpgradeFWDlg::OnUpgradeFinished)
ON_BN_CLICKED(IDC_FW_SUCCESS, &CUpgradeFWDlg::OnButtonSuccess)
END_MESSAGE_MAP()

CUpgradeFWDlg::CUpgradeFWDlg(CWnd* parent)
    : CDialog((RegisterUpgradeTemplate(), IDD_UPGRADE_FW), parent) {
  m_hStopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  ChainSessionEnd();
}

void CUpgradeFWDlg::ChainSessionEnd() {
  // While the dialog is open, the end of the session (a signal, the display
  // gone), which ends the process, first cancels an upload under way, so
  // that the device does not flash what it took when the process's held
  // connection closes. Without a handler the layer ends the process as the
  // signal would, and nothing is chained.
  auto previous = std::make_shared<SessionEndChain>();
  std::lock_guard<std::mutex> guard(previous->lock);
  previous->handler =
      kernel::SetSessionEndHandler([previous](kernel::SessionEndReason reason, int signal) {
        CancelUploadAtProcessEnd();
        kernel::SessionEndHandler next;
        {
          std::lock_guard<std::mutex> held(previous->lock);
          next = previous->handler;
        }
        if (next) next(reason, signal);
      });
  if (!previous->handler) {
    kernel::SetSessionEndHandler(nullptr);
    return;
  }
  m_pSessionEnd = previous;
}

CUpgradeFWDlg::~CUpgradeFWDlg() {
  if (m_pSessionEnd) kernel::SetSessionEndHandler(m_pSessionEnd->handler);
  // The folder worker reads the component table: it ends before the rows go.
  if (m_hStopEvent) SetEvent(m_hStopEvent);
  EndFolderWorker(100);
  if (IsModel626MFamily() && m_pComponents) ResetComponentTable(m_pComponents);
  m_ImageSet.CloseFile();
  if (m_hStopEvent) CloseHandle(m_hStopEvent);
  m_hStopEvent = 0;
}

void CUpgradeFWDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_FW_PROGRESS, m_ctrlProgress);
  DDX_Text(dx, IDC_FW_FILE_PATH, m_strFilePath);
  DDX_Text(dx, IDC_FW_VERSION, m_strVersion);
  DDX_CBIndex(dx, IDC_FW_COMPONENT, m_nComponent);
}

BOOL CUpgradeFWDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* combo = GetDlgItem(IDC_FW_COMPONENT)) combo->ShowWindow(SW_HIDE);
  if (CWnd* success = GetDlgItem(IDC_FW_SUCCESS)) success->ShowWindow(SW_HIDE);
  m_nComponent = 0;
  m_ctrlProgress.ShowWindow(SW_HIDE);
  m_ctrlProgress.SetRange(0, 100);

  CSettingINI& settings = g_lpApp->C_SettingINI;
  if (IsImageModel()) {
    m_strFilePath = settings.m_strUpgradeFWPath + "KERNEL.BIN";
    // Four characters as "%c.%c.%c.%c"; a shorter text shows what it has.
    const CString fw = FWVersion();
    m_strVersion.Empty();
    for (int i = 0; i < 4 && i < fw.GetLength(); ++i) {
      if (i) m_strVersion += '.';
      m_strVersion += fw[i];
    }
  } else if (IsModel626MFamily()) {
    CCgiRequest request(CGI_GET_VERSION);
    const CString cookie = GetSessionCookie();
    if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
    std::vector<char> reply(kVersionReplyCapacity + 1, 0);
    LONG length = 0;
    if (IxtalSendCommand(CGI_GET_VERSION, request.GetBuffer(), nullptr, 0, nullptr, reply.data(),
                         kVersionReplyCapacity, &length, 15, 15)) {
      reply[kVersionTextMax] = 0;
      m_strVersion = reply.data();
      m_strFilePath = settings.m_strUpgradeDVRFWPath;
      m_pComponents = ComponentTableOf(ProductID());
      ResetComponentTable(m_pComponents);
    }
  }
  UpdateData(FALSE);
  return TRUE;
}

void CUpgradeFWDlg::OnButtonFind() {
  UpdateData(TRUE);
  CSettingINI& settings = g_lpApp->C_SettingINI;
  if (IsImageModel()) {
    CFileDialog dialog(TRUE, "BIN", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Kernel Firmware files (*.BIN)|*.BIN||", this);
    const CString start = settings.m_strUpgradeFWPath;
    if (start != "UnKnown") dialog.m_ofn.lpstrInitialDir = start;
    CString path;
    if (dialog.DoModal() == IDOK) path = dialog.GetPathName();
    if (!path.IsEmpty()) {
      m_strFilePath = path;
      const int slash = path.ReverseFind('\\');
      settings.m_strUpgradeFWPath = slash < 0 ? path : path.Left(slash + 1);
    }
  } else if (IsModel626MFamily()) {
    CDlgGetPath picker(this);
    picker.SetPath(m_strFilePath);
    if (picker.DoModal() == IDOK) {
      CString folder = picker.GetPath();
      if (folder.GetLength() > 0 && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
      m_strFilePath = folder;
      settings.m_strUpgradeDVRFWPath = folder;
    }
  }
  UpdateData(FALSE);
}

void CUpgradeFWDlg::OnFwdlgUpgrade() {
  if (IsImageModel())
    UpgradeImageFile();
  else if (IsModel626MFamily())
    UpgradeComponentFolder();
}

void CUpgradeFWDlg::EndImageWorker() {
  if (g_lpApp) EndThread(g_lpApp->h_UpgradeFirmwareThread, 10);
}

void CUpgradeFWDlg::EndFolderWorker(DWORD waitMs) {
  EndThread(m_hUpgradeThread, waitMs);
  m_dwUpgradeThreadId = 0;
}

void CUpgradeFWDlg::UpgradeImageFile() {
  // A click that came before the worker disabled the key: the upload under
  // way goes on alone.
  if (UploadUnderWayNow()) return;
  EndImageWorker();
  if (!LoadFirmwareImage(m_strFilePath, m_ImageSet)) return;
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.ShowWindow(SW_SHOW);
  m_ImageSet.dwChunkSize = 900;
  m_ImageSet.pProgress = &m_ctrlProgress;
  m_ImageSet.pDialog = this;
  const bool raw = IsModel652M() && CompareFWVersion("1013", FWVersion()) != 2;
  DWORD id = 0;
  HANDLE thread =
      CreateThread(nullptr, 1000, raw ? UpgradeImageByCgiThread : UpgradeImageByCommandThread,
                   &m_ImageSet, 0, &id);
  if (!thread) {
    m_ImageSet.Release();
    m_ImageSet.CloseFile();
    return;
  }
  g_lpApp->h_UpgradeFirmwareThread = thread;
  g_lpApp->dw_UpgradeFirmwareThreadId = id;
  g_lpApp->C_SettingINI.SaveSetting();
}

void CUpgradeFWDlg::UpgradeComponentFolder() {
  // A click that came before the worker disabled the key: the upload under
  // way goes on alone.
  if (UploadUnderWayNow()) return;
  if (m_hUpgradeThread) {
    SetEvent(m_hStopEvent);
    EndFolderWorker(10);
  }
  // The stop request was for the old worker only.
  ResetEvent(m_hStopEvent);
  if (!m_pComponents) {
    // The device's version could not be read when the dialog opened, so the
    // model's component table was never set up.
    AfxMessageBox(IDS_UPGRADE_ERROR, MB_OK);
    return;
  }
  if (!LoadComponentFolder(m_strFilePath, m_pComponents, &m_nLoadedFiles, &m_dwTotalBytes)) return;
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.ShowWindow(SW_SHOW);
  g_lpApp->C_SettingINI.SaveSetting();
  const bool raw = CompareFWVersion("1070", FWVersion()) != 2;
  m_hUpgradeThread =
      CreateThread(nullptr, 1000, raw ? UpgradeFilesByCgiThread : UpgradeFilesByCommandThread, this,
                   0, &m_dwUpgradeThreadId);
}

void CUpgradeFWDlg::OnCancel() {
  const bool newImage = CompareFWVersion("1013", FWVersion()) != 2;
  const bool newFolder = CompareFWVersion("1070", FWVersion()) != 2;
  if (IsModel652M() && newImage)
    CancelImageUploadByCgi();
  else if (IsModel652M() || IsModel351HFamily() || IsModel830T())
    CancelImageUploadByCommand();
  else if (IsModel626MFamily() && newFolder)
    CancelFolderUploadByCgi();
  else if (IsModel626MFamily())
    CancelFolderUploadByCommand();
}

void CUpgradeFWDlg::CancelUpload(bool byCgi, bool folder) {
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.ShowWindow(SW_HIDE);
  // The worker's held connection closes when the worker ends, and the
  // device flashes the units it took once it closes unless the cancel came
  // first: an upload under way is stopped before its next request and
  // cancelled, and only then the worker ended; a device that does not
  // answer the cancel holds the dialog a few seconds at most. An upload
  // that succeeded is not cancelled: the device flashes it. Without an
  // upload the road's cancel still goes, for whatever the device may hold
  // of the session.
  const UploadEnd end = EndUpload(m_hWnd);
  if (end == UploadEnd::kNone) SendUploadCancel(byCgi);
  EndWorker(folder);
  // The worker had failed and leaves the error to be said here.
  if (end == UploadEnd::kFailed) AfxMessageBox(IDS_UPGRADE_ERROR, MB_OK);
  PostMessage(WM_UPGRADEENABLE);
  EndDialog(0);
}

void CUpgradeFWDlg::EndWorker(bool folder) {
  if (folder) {
    SetEvent(m_hStopEvent);
    EndFolderWorker(10);
  } else {
    EndImageWorker();
  }
}

void CUpgradeFWDlg::CancelImageUploadByCgi() { CancelUpload(true, false); }

void CUpgradeFWDlg::CancelImageUploadByCommand() { CancelUpload(false, false); }

void CUpgradeFWDlg::CancelFolderUploadByCgi() { CancelUpload(true, true); }

void CUpgradeFWDlg::CancelFolderUploadByCommand() { CancelUpload(false, true); }

void CUpgradeFWDlg::OnSelchangeCombo1195() {
  UpdateData(TRUE);
  static const char* const kFiles[4] = {"KERNEL.BIN", "BOOT.BIN", "QK087.BIN", "QK008.BIN"};
  if (m_nComponent >= 0 && m_nComponent < 4)
    m_strFilePath = g_lpApp->C_SettingINI.m_strUpgradeFWPath + kFiles[m_nComponent];
  UpdateData(FALSE);
}

LRESULT CUpgradeFWDlg::OnEnableUpgradeButton(WPARAM, LPARAM) {
  if (CWnd* button = GetDlgItem(IDC_FW_UPGRADE)) button->EnableWindow(TRUE);
  return 1;
}

LRESULT CUpgradeFWDlg::OnDisableUpgradeButton(WPARAM, LPARAM) {
  if (CWnd* button = GetDlgItem(IDC_FW_UPGRADE)) button->EnableWindow(FALSE);
  return 1;
}

LRESULT CUpgradeFWDlg::OnUpgradeFinished(WPARAM, LPARAM) {
  EndDialog(0);
  return 1;
}

void CUpgradeFWDlg::OnButtonSuccess() { EndDialog(0); }
