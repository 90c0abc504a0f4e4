#include "config/general_page.h"

#include <cstring>
#include <mutex>
#include <string>

#include "config/block_fields.h"
#include "config/page_controls.h"
#include "config/progress_request.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

enum : int {
  kMaxLog = 1042,
  kServerLog = 1068,
  kTurbo = 1195,
  kFirmware = 1305,
  kMac = 1316,
  kFirmwareLabel = 1436,
  kMaxLogLabel = 1443,
  kTitleLabel = 1473,
  kTitle = 1474,
  kChannel1 = 1475,
  kChannel2 = 1476,
  kChannel1Label = 1504,
  kChannel2Label = 1505,
};

// How long a cancelled fetch gets to end by itself before it is terminated.
constexpr DWORD kStopGrace = 110;

const char kLogFetchFailed[] = "The server log could not be fetched from the device.";

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(ToolBoxPropertyPage::IDD, "General");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL;
    DialogItemTemplate turbo =
        DialogItem(WC_COMBOBOX, kTurbo, "", 82, 24, 40, 100, tab | CBS_DROPDOWNLIST | WS_VSCROLL);
    for (int i = 1; i <= 30; ++i) turbo.listItems.push_back(std::to_string(i));
    t.items = {
        DialogItem("Static", kFirmwareLabel, "Firmware Version:", 10, 10, 70, 10, v),
        DialogItem("Static", kFirmware, "", 82, 10, 70, 10, v),
        DialogItem("Static", 0, "Turbo step :", 10, 26, 70, 10, v),
        turbo,
        DialogItem("Static", 0, "Mac address :", 10, 42, 70, 10, v),
        DialogItem("Static", kMac, "", 82, 42, 90, 10, v),
        DialogItem("Static", kTitleLabel, "Title :", 10, 58, 70, 10, v),
        DialogItem("Edit", kTitle, "", 82, 56, 60, 12, edit),
        DialogItem("Static", kChannel1Label, "CH1 Name:", 10, 74, 40, 10, v),
        DialogItem("Edit", kChannel1, "", 52, 72, 28, 12, edit),
        DialogItem("Static", kChannel2Label, "CH2 Name:", 90, 74, 40, 10, v),
        DialogItem("Edit", kChannel2, "", 132, 72, 28, 12, edit),
        DialogItem("Static", kMaxLogLabel, "MAX LOG LIST :", 10, 94, 70, 10, v),
        DialogItem("Edit", kMaxLog, "", 82, 92, 40, 12, edit | ES_NUMBER),
        DialogItem("Button", kServerLog, "Server Log", 150, 88, 70, 24, tab | BS_MULTILINE),
    };
    RegisterDialogTemplate(t);
  });
}

// The characters of a text that is meant to have `count`, each followed by
// its separator where `separatorAfter` says so: a shorter text formats from
// the characters it has.
CString Spaced(const char* text, size_t length, size_t count, size_t group, char separator) {
  std::string out;
  const size_t n = length < count ? length : count;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && i % group == 0) out += separator;
    out += text[i];
  }
  return out.c_str();
}

}  // namespace

IMPLEMENT_DYNCREATE(ToolBoxPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(ToolBoxPropertyPage, CPropertyPage)
ON_BN_CLICKED(kServerLog, &ToolBoxPropertyPage::OnButtonServerLog)
ON_MESSAGE(WM_SERVERLOGRESULT, &ToolBoxPropertyPage::OnServerLogFetched)
ON_EN_CHANGE(kMaxLog, &ToolBoxPropertyPage::OnChangeEdit1042)
ON_EN_CHANGE(kTitle, &ToolBoxPropertyPage::OnChangeEdit1474)
ON_EN_CHANGE(kChannel1, &ToolBoxPropertyPage::OnChangeEdit1475)
ON_EN_CHANGE(kChannel2, &ToolBoxPropertyPage::OnChangeEdit1476)
ON_WM_DESTROY()
END_MESSAGE_MAP()

ToolBoxPropertyPage::ToolBoxPropertyPage() : CPropertyPage(IDD) { RegisterTemplate(); }

ToolBoxPropertyPage::~ToolBoxPropertyPage() { StopLogThread(); }

void ToolBoxPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, kFirmware, m_strFirmwareVersion);
  DDX_CBIndex(dx, kTurbo, m_iTurboStepIndex);
  DDX_Text(dx, kMac, m_strMacAddress);
  DDX_Text(dx, kMaxLog, m_iMaxLogList);
  DDX_Text(dx, kTitle, m_strTitle);
  DDV_MaxChars(dx, m_strTitle, 8);
  DDX_Text(dx, kChannel1, m_strChannel1Name);
  DDV_MaxChars(dx, m_strChannel1Name, 3);
  DDX_Text(dx, kChannel2, m_strChannel2Name);
  DDV_MaxChars(dx, m_strChannel2Name, 3);
}

BOOL ToolBoxPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!g_lpApp) return TRUE;
  CAppState& app = *g_lpApp;
  const CString& fw = app.str_FWVersion;
  m_strFirmwareVersion = Spaced(fw, static_cast<size_t>(fw.GetLength()), 4, 1, '.');
  if (app.b_TurboRepeatStep >= 1 && app.b_TurboRepeatStep <= 30)
    m_iTurboStepIndex = app.b_TurboRepeatStep - 1;
  m_strMacAddress = Spaced(app.str_MacAddress,
                           strnlen(app.str_MacAddress, sizeof app.str_MacAddress), 12, 2, ':');
  if ((IsModel652M() || IsModel351HFamily()) && CompareFWVersion("1007", fw) == 2)
    pagectl::Show(m_hWnd, {kServerLog, kMaxLogLabel, kMaxLog}, false);
  const SysCfgBlockSet& b = app.SysCfgBlocks;
  if (IsModel626MFamily() || IsModel652M()) {
    m_strTitle = LoadedTitle();  // what APPLY compares with
    if (IsModel652M() && CompareFWVersion("1010", fw) != 2) {
      m_strChannel1Name = BlockText(b.RS485, 44, 8).Left(3);
      m_strChannel2Name = BlockText(b.RS485, 52, 8).Left(3);
    } else {
      pagectl::Show(m_hWnd, {kChannel1Label, kChannel2Label, kChannel1, kChannel2}, false);
    }
  } else {
    pagectl::Show(
        m_hWnd, {kTitleLabel, kTitle, kChannel1Label, kChannel2Label, kChannel1, kChannel2}, false);
  }
  UpdateData(FALSE);
  return TRUE;
}

void ToolBoxPropertyPage::OnChangeEdit1042() {
  CString text;
  GetDlgItemText(kMaxLog, text);
  if (text.IsEmpty()) return;
  const long long value = pagectl::ReadDigits(text, 100000);
  if (value < 0) return;
  m_iMaxLogList = value > 2048 ? 2048 : static_cast<int>(value);
  UpdateData(FALSE);
}

void ToolBoxPropertyPage::SetLogCaption(bool busy) {
  char idle[kToggleCaptionSize], cancel[kToggleCaptionSize];
  LoadToggleCaptions(kServerLog, idle, cancel);
  SetDlgItemText(kServerLog, busy ? cancel : idle);
}

void ToolBoxPropertyPage::StopLogThread() {
  if (m_hLogCancelEvent) SetEvent(m_hLogCancelEvent);
  if (!m_hLogThread) return;
  if (WaitForSingleObject(m_hLogThread, kStopGrace) != WAIT_OBJECT_0) {
    TerminateThread(m_hLogThread, 31);
    WaitForSingleObject(m_hLogThread, INFINITE);
  }
  CloseHandle(m_hLogThread);
  m_hLogThread = 0;
  m_dwLogThreadId = 0;
}

void ToolBoxPropertyPage::EndFetch() {
  SetLogCaption(false);
  StopLogThread();
  m_bLogState = 2;
}

void ToolBoxPropertyPage::OnButtonServerLog() {
  UpdateData(TRUE);
  if (m_bLogState == 2) {
    SetLogCaption(true);
    std::memset(m_pLogBuffer, 0, kMaxLogRecords * kLogRecordSize);
    m_dwLogRecordCount = 0;
    StopLogThread();
    // The event of the last fetch stays signalled: each fetch gets a new one.
    if (m_hLogCancelEvent) CloseHandle(m_hLogCancelEvent);
    m_hLogCancelEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hResultWindow = m_hWnd;
    m_hLogThread = CreateThread(nullptr, 0, GetLogThread, static_cast<ServerLogStore*>(this), 0,
                                &m_dwLogThreadId);
    m_bLogState = 1;
  } else if (m_bLogState == 1) {
    EndFetch();
    SendProgressRequest(kProgressHide);
  }
}

LRESULT ToolBoxPropertyPage::OnServerLogFetched(WPARAM wParam, LPARAM) {
  if (m_bLogState != 1) return 0;  // a report of a fetch that was stopped
  if (wParam == 1) {
    if (IsModel626MFamily()) {
      CDvrServerLogDlg viewer(this);
      viewer.m_dwRecordCount = m_dwLogRecordCount;
      viewer.m_pRecords = m_pLogBuffer;
      viewer.DoModal();
    } else {
      CServerLogDialog viewer(this);
      viewer.m_dwRecordCount = m_dwLogRecordCount;
      viewer.m_pRecords = m_pLogBuffer;
      viewer.DoModal();
    }
    EndFetch();
  } else if (wParam == 2) {
    EndFetch();  // the device holds no records: nothing to show
  } else if (wParam == 4) {
    // A failed fetch must not look like an empty log.
    EndFetch();
    MessageBox(kLogFetchFailed);
  }
  return 0;
}

void ToolBoxPropertyPage::OnDestroy() {
  // Closing the sheet stops a fetch in progress.
  if (m_bLogState == 1) EndFetch();
  CPropertyPage::OnDestroy();
}
