// The "Server Time Config" page: the SNTP block's mode, zone and server,
// the user-mode date and time pickers, and "Sync Time".
#include "config/server_time_page.h"

#include <mutex>

#include "config/block_fields.h"
#include "config/system_sheet.h"
#include "config/time_zone_table.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "w32/controls.h"
#include "w32/msgbox.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr int kSntpControls[] = {CSNTPPage::kGmtLabel,  CSNTPPage::kServerLabel,
                                 CSNTPPage::kAutomatic, CSNTPPage::kGivenServer,
                                 CSNTPPage::kServer,    CSNTPPage::kZones};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    DialogTemplate t;
    t.id = CSNTPPage::IDD;
    t.caption = "Server Time Config";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    t.items = {
        DialogItem("Button", 1449, "Correct time from SNTP server", 8, 6, 150, 10,
                   vis | BS_RADIOBUTTON | WS_GROUP),
        DialogItem("Button", 1450, "Correct time by user", 8, 20, 150, 10, vis | BS_RADIOBUTTON),
        DialogItem("Button", 1068, "Sync Time", 166, 6, 56, 14, vis | BS_PUSHBUTTON),
        DialogItem("Button", -1, "Setting", 4, 34, 222, 92, WS_VISIBLE | BS_GROUPBOX),
        DialogItem("Static", 1454, "GMT:", 12, 50, 42, 10, WS_VISIBLE),
        DialogItem("ComboBox", 1195, "", 56, 48, 164, 120,
                   vis | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL),
        DialogItem("Static", 1455, "SNTP Server:", 12, 70, 42, 10, WS_VISIBLE),
        DialogItem("Button", 1452, "", 56, 70, 10, 10, vis | BS_RADIOBUTTON | WS_GROUP),
        DialogItem("Edit", 1040, "", 68, 68, 120, 13, vis | WS_BORDER | ES_AUTOHSCROLL),
        DialogItem("Button", 1453, "  Automatic", 56, 88, 80, 10, vis | BS_RADIOBUTTON),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

bool IsPlainServerName(const char* name) {
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_' || c == ':';
    if (!ok) return false;
  }
  return true;
}

IMPLEMENT_DYNCREATE(CSNTPPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CSNTPPage, CPropertyPage)
ON_BN_CLICKED(1449, &CSNTPPage::OnRadio1449)
ON_BN_CLICKED(1450, &CSNTPPage::OnRadio1450)
ON_BN_CLICKED(1452, &CSNTPPage::OnRadio1452)
ON_BN_CLICKED(1453, &CSNTPPage::OnRadio1453)
ON_BN_CLICKED(1068, &CSNTPPage::OnSyncTime)
END_MESSAGE_MAP()

CSNTPPage::CSNTPPage() : CPropertyPage(IDD) { RegisterTemplate(); }

CSNTPPage::~CSNTPPage() {
  delete m_pDateCtrl;
  delete m_pTimeCtrl;
  delete m_pDateLabel;
  delete m_pTimeLabel;
}

void CSNTPPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, kServer, m_strServer);
  DDV_MaxChars(dx, m_strServer, 27);
  DDX_CBIndex(dx, kZones, m_iTimeZone);
}

void CSNTPPage::ShowModeControls(bool sntp) {
  for (CWnd* w : {static_cast<CWnd*>(m_pDateCtrl), static_cast<CWnd*>(m_pTimeCtrl),
                  static_cast<CWnd*>(m_pDateLabel), static_cast<CWnd*>(m_pTimeLabel)})
    if (w != nullptr && w->m_hWnd != 0) w->ShowWindow(sntp ? SW_HIDE : SW_SHOW);
  for (int id : kSntpControls)
    if (HWND h = ::w32::GetDlgItem(m_hWnd, id)) ::w32::ShowWindow(h, sntp ? SW_SHOW : SW_HIDE);
}

BOOL CSNTPPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const BYTE* sntp = g_lpApp != nullptr ? g_lpApp->SysCfgBlocks.SNTP : nullptr;
  static const BYTE kEmpty[36] = {};
  if (sntp == nullptr) sntp = kEmpty;
  m_fSntpMode = sntp[6];
  m_strServer = BlockText(sntp, 8, 28);
  // Inserted at their places, so the list keeps the table's order despite its sorted style.
  SendDlgItemMessage(kZones, CB_RESETCONTENT);
  for (int row = 0; row < kTimeZoneCount; ++row) {
    CString name;
    name.LoadString(g_TimeZoneTable[row].dwNameId);
    SendDlgItemMessage(kZones, CB_INSERTSTRING, static_cast<WPARAM>(row),
                       reinterpret_cast<LPARAM>(static_cast<LPCSTR>(name)));
  }
  m_iTimeZone = sntp[5];  // beyond the table: no selection
  // The user-mode controls, placed in pixels by the display's scale.
  const float s = g_lpApp != nullptr ? g_lpApp->fl_UIScale : 1.0f;
  auto px = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  delete m_pDateCtrl;
  delete m_pTimeCtrl;
  delete m_pDateLabel;
  delete m_pTimeLabel;
  m_pDateCtrl = new CDateTimeCtrl;
  m_pDateCtrl->Create(style | DTS_SHORTDATEFORMAT,
                      RECT{px(100), px(100), px(100) + 120, px(100) + 20}, this, kDatePicker);
  m_pDateLabel = new CStatic;
  m_pDateLabel->Create("Date", style, RECT{px(40), px(100), px(40) + 50, px(100) + 20}, this,
                       kDateLabel);
  m_pTimeCtrl = new CDateTimeCtrl;
  m_pTimeCtrl->Create(style | DTS_TIMEFORMAT,
                      RECT{px(100), px(100) + 40, px(100) + 120, px(100) + 60}, this, kTimePicker);
  m_pTimeLabel = new CStatic;
  m_pTimeLabel->Create("Time", style, RECT{px(40), px(100) + 40, px(40) + 50, px(100) + 60}, this,
                       kTimeLabel);
  m_pDateCtrl->SetFormat("yyyy / MM / dd");
  m_pTimeCtrl->SetFormat("HH : mm : ss");
  CheckDlgButton(kSntpMode, m_fSntpMode ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kUserMode, m_fSntpMode ? BST_UNCHECKED : BST_CHECKED);
  ShowModeControls(m_fSntpMode != 0);
  m_fAutoServer = m_strServer.IsEmpty() ? 1 : 0;
  CheckDlgButton(kAutomatic, m_fAutoServer ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kGivenServer, m_fAutoServer ? BST_UNCHECKED : BST_CHECKED);
  GetDlgItem(kServer)->EnableWindow(!m_fAutoServer);
  SendDlgItemMessage(kServer, EM_LIMITTEXT, 27);
  UpdateData(FALSE);
  return TRUE;
}

void CSNTPPage::OnRadio1449() {
  CheckDlgButton(kSntpMode, BST_CHECKED);
  CheckDlgButton(kUserMode, BST_UNCHECKED);
  m_fSntpMode = 1;
  ShowModeControls(true);
}

void CSNTPPage::OnRadio1450() {
  CheckDlgButton(kSntpMode, BST_UNCHECKED);
  CheckDlgButton(kUserMode, BST_CHECKED);
  m_fSntpMode = 0;
  ShowModeControls(false);
}

void CSNTPPage::OnRadio1452() {
  CheckDlgButton(kAutomatic, BST_UNCHECKED);
  CheckDlgButton(kGivenServer, BST_CHECKED);
  GetDlgItem(kServer)->EnableWindow(TRUE);
  m_fAutoServer = 0;
}

void CSNTPPage::OnRadio1453() {
  CheckDlgButton(kAutomatic, BST_CHECKED);
  CheckDlgButton(kGivenServer, BST_UNCHECKED);
  GetDlgItem(kServer)->EnableWindow(FALSE);
  m_fAutoServer = 1;
}

void CSNTPPage::OnSyncTime() {
  CCgiRequest request(CGI_SYNC_TIME);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  if (!UpdateData(TRUE)) return;
  // What the request cannot carry is refused before anything is posted or sent.
  if (m_fSntpMode) {
    if (m_iTimeZone < 0 || m_iTimeZone >= kTimeZoneCount) {
      AfxMessageBox("Please select a time zone.");
      return;
    }
    if (!m_fAutoServer && !IsPlainServerName(m_strServer)) {
      AfxMessageBox("The server name may hold only letters, digits and \". - _ :\".");
      return;
    }
  }
  request.AddIntParam("Mode", m_fSntpMode);
  if (m_fSntpMode) {
    request.AddIntParam("ServerMode", m_fAutoServer);
    if (!m_fAutoServer)
      request.AddParam("Server", m_strServer);
    else {
      // The automatic server has no name, in the member and in its (disabled) edit.
      m_strServer.Empty();
      SetDlgItemText(kServer, "");
    }
    const TimeZoneRow& zone = g_TimeZoneTable[m_iTimeZone];
    request.AddIntParam("NationID", m_iTimeZone);
    request.AddIntParam("Hour", zone.cHour);
    request.AddIntParam("Minute", zone.cMinute);
  } else {
    SYSTEMTIME date{}, time{};
    if (m_pDateCtrl != nullptr) m_pDateCtrl->GetTime(&date);
    if (m_pTimeCtrl != nullptr) m_pTimeCtrl->GetTime(&time);
    request.AddIntParam("Year", date.wYear);
    request.AddIntParam("Month", date.wMonth);
    request.AddIntParam("Day", date.wDay);
    request.AddIntParam("Hour", time.wHour);
    request.AddIntParam("Minute", time.wMinute);
    request.AddIntParam("Second", time.wSecond);
  }
  ::w32::PostMessage(::w32::GetParent(m_hWnd), WM_APPLYSNTP, 0, 0);
  // Nothing of the reply is used: a 200 is the answer, however long its body.
  if (!IxtalSendCommand(CGI_SYNC_TIME, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0,
                        nullptr, kTimeout, kTimeout))
    AfxMessageBox(4064);
}
