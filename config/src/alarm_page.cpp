// The alarm page: its controls by model, the method check boxes that never
// leave the method empty, the source radios of the 652M and the refresh of
// the live view's alarm indication.
#include "config/alarm_page.h"

#include <mutex>

#include "afx/ccombobox.h"
#include "config/page_controls.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(AlarmPropertyPage, CPropertyPage)

namespace {

constexpr int IDC_ENABLE = 1292, IDC_DISABLE = 1293, IDC_EMAIL = 1318, IDC_FTP = 1319,
              IDC_POST = 1296, IDC_DURATION = 1294, IDC_REFRESH = 1068, IDC_AUTO_SWITCH = 1461,
              IDC_SOURCE_GROUP = 1355, IDC_CH1_LABEL = 1476, IDC_CH2_LABEL = 1477,
              IDC_RECORD_LABEL = 1440, IDC_RECORD_ON = 1441, IDC_RECORD_OFF = 1442;
// The "CH1 Source :" radios of sources 1-4 are 1478, 1480, 1482, 1484; the
// "CH2 Source :" radios 1479, 1481, 1483, 1485.
constexpr int kFirstSourceRadio = 1478;

const char* const kLongDurations[] = {"3      SEC", "15     SEC", "30     SEC",
                                      "1      MIN", "30     MIN", "AUTO"};
const int kLongSeconds[] = {3, 15, 30, 60, 1800, 65535};
const char* const kShortDurations[] = {"5      SEC", "10     SEC", "20     SEC", "40     SEC"};
const int kShortSeconds[] = {5, 10, 20, 40};

bool LongRow() { return IsModel652M() || IsModel830T() || IsModel351HFamily(); }

void RegisterAlarmPageTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(AlarmPropertyPage::IDD, "Alarm");
    const DWORD v = WS_VISIBLE;
    const DWORD label = v | SS_LEFT;
    const DWORD radio = v | BS_RADIOBUTTON | WS_TABSTOP;
    const DWORD check = v | BS_CHECKBOX | WS_TABSTOP;
    const DWORD list = v | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    DialogItemTemplate post = DialogItem("ComboBox", IDC_POST, "", 70, 36, 30, 90, list);
    post.listItems = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    t.items = {
        DialogItem("Static", 1400, "Alarm Trigger : ", 6, 6, 62, 9, label),
        DialogItem("Button", IDC_ENABLE, "Enable", 70, 5, 40, 10, radio | WS_GROUP),
        DialogItem("Button", IDC_DISABLE, "Disable", 114, 5, 40, 10, radio),
        DialogItem("Static", 1401, "Alarm Method : ", 6, 21, 62, 9, label),
        DialogItem("Button", IDC_EMAIL, "Email", 70, 20, 40, 10, check | WS_GROUP),
        DialogItem("Button", IDC_FTP, "FTP", 114, 20, 40, 10, check),
        DialogItem("Static", 1354, "Post Numbers : ", 6, 38, 62, 9, label),
        post,
        DialogItem("Static", 1326, "Pics", 104, 38, 20, 9, label),
        DialogItem("Static", 1353, "Alarm Duration : ", 6, 54, 62, 9, label),
        DialogItem("ComboBox", IDC_DURATION, "", 70, 52, 50, 90, list),
        DialogItem("Button", IDC_REFRESH, "Alarm\nRefresh", 176, 4, 48, 24,
                   v | BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP),
        DialogItem("Button", IDC_AUTO_SWITCH, "Auto switch to alarm video", 6, 70, 120, 10, check),
        DialogItem("Static", IDC_RECORD_LABEL, "Alarm Record :", 6, 70, 62, 9, label),
        DialogItem("Button", IDC_RECORD_ON, "ON", 70, 69, 30, 10, radio | WS_GROUP),
        DialogItem("Button", IDC_RECORD_OFF, "OFF", 104, 69, 30, 10, radio),
        DialogItem("Button", IDC_SOURCE_GROUP, "Alarm Video Source Definition", 4, 84, 222, 42,
                   v | BS_GROUPBOX),
        DialogItem("Static", IDC_CH1_LABEL, "CH1 Source :", 10, 97, 50, 9, label),
        DialogItem("Static", IDC_CH2_LABEL, "CH2 Source :", 10, 111, 50, 9, label),
        // Each source's pair (its "CH1 Source :" and "CH2 Source :" radio)
        // is a group of its own: one of the two is on.
        DialogItem("Button", 1478, "1", 62, 96, 24, 10, radio | WS_GROUP),
        DialogItem("Button", 1479, "1", 62, 110, 24, 10, radio),
        DialogItem("Button", 1480, "2", 90, 96, 24, 10, radio | WS_GROUP),
        DialogItem("Button", 1481, "2", 90, 110, 24, 10, radio),
        DialogItem("Button", 1482, "3", 118, 96, 24, 10, radio | WS_GROUP),
        DialogItem("Button", 1483, "3", 118, 110, 24, 10, radio),
        DialogItem("Button", 1484, "4 (Alarm)", 146, 96, 48, 10, radio | WS_GROUP),
        DialogItem("Button", 1485, "4 (Alarm)", 146, 110, 48, 10, radio),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(AlarmPropertyPage, CPropertyPage)
ON_BN_CLICKED(IDC_ENABLE, &AlarmPropertyPage::OnRadio1292)
ON_BN_CLICKED(IDC_DISABLE, &AlarmPropertyPage::OnRadio1293)
ON_BN_CLICKED(IDC_EMAIL, &AlarmPropertyPage::OnCheckEmail)
ON_BN_CLICKED(IDC_FTP, &AlarmPropertyPage::OnCheckFtp)
ON_BN_CLICKED(IDC_RECORD_ON, &AlarmPropertyPage::OnRadio1441)
ON_BN_CLICKED(IDC_RECORD_OFF, &AlarmPropertyPage::OnRadio1442)
ON_BN_CLICKED(IDC_AUTO_SWITCH, &AlarmPropertyPage::OnCheckAutoSwitchToAlarmVideo)
ON_BN_CLICKED(1478, &AlarmPropertyPage::OnRadio1478)
ON_BN_CLICKED(1480, &AlarmPropertyPage::OnRadio1480)
ON_BN_CLICKED(1482, &AlarmPropertyPage::OnRadio1482)
ON_BN_CLICKED(1484, &AlarmPropertyPage::OnRadio1484)
ON_BN_CLICKED(1479, &AlarmPropertyPage::OnRadio1479)
ON_BN_CLICKED(1481, &AlarmPropertyPage::OnRadio1481)
ON_BN_CLICKED(1483, &AlarmPropertyPage::OnRadio1483)
ON_BN_CLICKED(1485, &AlarmPropertyPage::OnRadio1485)
ON_BN_CLICKED(IDC_REFRESH, &AlarmPropertyPage::OnButtonAlarmRefresh)
END_MESSAGE_MAP()

AlarmPropertyPage::AlarmPropertyPage() : CPropertyPage((RegisterAlarmPageTemplate(), IDD)) {}

int AlarmPropertyPage::DurationCount() {
  if (LongRow()) return 6;
  return IsModel626MFamily() ? 4 : 0;
}

int AlarmPropertyPage::DurationSeconds(int index) {
  if (index < 0 || index >= DurationCount()) return -1;
  return LongRow() ? kLongSeconds[index] : kShortSeconds[index];
}

void AlarmPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // A list left without a selection (a device value the list does not
  // hold) keeps its member, so APPLY sends the device's value back.
  auto list = [&](int id, int& member) {
    if (dx->m_bSaveAndValidate && SendDlgItemMessage(id, CB_GETCURSEL) < 0) return;
    DDX_CBIndex(dx, id, member);
  };
  list(IDC_DURATION, m_iDuration);
  list(IDC_POST, m_iPostNumber);
}

BOOL AlarmPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SendDlgItemMessage(IDC_DURATION, CB_RESETCONTENT);
  const BYTE* alarm = g_lpApp ? g_lpApp->SysCfgBlocks.ALARM : nullptr;
  BYTE none[24] = {};
  if (!alarm) alarm = none;
  const int count = DurationCount();
  if (count > 0) {
    const int seconds = alarm[6] | (alarm[7] << 8);
    m_iDuration = 0;  // a duration not in the row shows the first entry
    for (int i = 0; i < count; ++i) {
      SendDlgItemMessage(
          IDC_DURATION, CB_ADDSTRING, 0,
          reinterpret_cast<LPARAM>(LongRow() ? kLongDurations[i] : kShortDurations[i]));
      if (DurationSeconds(i) == seconds) m_iDuration = i;
    }
  }
  m_iPostNumber = alarm[2] == 0 ? 0 : alarm[2] - 1;
  m_bMethod = alarm[3];
  ShowMethod();
  const bool disabled = m_bMethod == 0;
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, !disabled);
  if (disabled) EnableMethod(FALSE);

  pagectl::CheckPair(m_hWnd, IDC_RECORD_ON, IDC_RECORD_OFF, m_fAlarmRecord != 0);
  if (!(IsModel652M() || IsModel351HFamily()))
    pagectl::Show(m_hWnd, {IDC_RECORD_ON, IDC_RECORD_OFF, IDC_RECORD_LABEL}, false);

  m_bSourceFlags = alarm[9];
  if (IsModel652M()) {
    ShowSources();
  } else {
    pagectl::Show(m_hWnd, {IDC_SOURCE_GROUP, IDC_CH1_LABEL, IDC_CH2_LABEL}, false);
    for (int i = 0; i < 8; ++i)
      ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, kFirstSourceRadio + i), SW_HIDE);
  }

  if (IsModel626MFamily() && IsMultiChannel()) {
    m_fAutoSwitch = g_lpApp ? g_lpApp->C_SettingINI.m_bAlarmAutoSwitchVideo.load() : 0;
    CheckDlgButton(IDC_AUTO_SWITCH, m_fAutoSwitch ? BST_CHECKED : BST_UNCHECKED);
  } else {
    ::w32::ShowWindow(::w32::GetDlgItem(m_hWnd, IDC_AUTO_SWITCH), SW_HIDE);
  }
  UpdateData(FALSE);
  return TRUE;
}

void AlarmPropertyPage::ShowMethod() {
  CheckDlgButton(IDC_EMAIL, (m_bMethod == 1 || m_bMethod == 3) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FTP, (m_bMethod == 2 || m_bMethod == 3) ? BST_CHECKED : BST_UNCHECKED);
}

void AlarmPropertyPage::EnableMethod(BOOL enable) {
  // The picture-size radios this list also names are not part of the page.
  for (int id : {IDC_EMAIL, IDC_FTP}) ::w32::EnableWindow(::w32::GetDlgItem(m_hWnd, id), enable);
}

void AlarmPropertyPage::OnRadio1292() {
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, true);
  pagectl::CheckPair(m_hWnd, IDC_EMAIL, IDC_FTP, true);
  m_bMethod = 1;
  EnableMethod(TRUE);
}

void AlarmPropertyPage::OnRadio1293() {
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, false);
  m_bMethod = 0;
  CheckDlgButton(IDC_EMAIL, BST_UNCHECKED);
  CheckDlgButton(IDC_FTP, BST_UNCHECKED);
  EnableMethod(FALSE);
}

// The method is a two-bit set that a click never empties.
void AlarmPropertyPage::OnCheckEmail() {
  static const BYTE next[4] = {1, 1, 3, 2};
  m_bMethod = m_bMethod < 4 ? next[m_bMethod] : m_bMethod;
  ShowMethod();
}

void AlarmPropertyPage::OnCheckFtp() {
  static const BYTE next[4] = {2, 3, 2, 1};
  m_bMethod = m_bMethod < 4 ? next[m_bMethod] : m_bMethod;
  ShowMethod();
}

void AlarmPropertyPage::OnRadio1441() {
  m_fAlarmRecord = 1;
  pagectl::CheckPair(m_hWnd, IDC_RECORD_ON, IDC_RECORD_OFF, true);
}

void AlarmPropertyPage::OnRadio1442() {
  m_fAlarmRecord = 0;
  pagectl::CheckPair(m_hWnd, IDC_RECORD_ON, IDC_RECORD_OFF, false);
}

void AlarmPropertyPage::OnCheckAutoSwitchToAlarmVideo() {
  m_fAutoSwitch = m_fAutoSwitch ? 0 : 1;
  CheckDlgButton(IDC_AUTO_SWITCH, m_fAutoSwitch ? BST_CHECKED : BST_UNCHECKED);
}

void AlarmPropertyPage::ShowSources() {
  for (int k = 0; k < 4; ++k) {
    const bool second = (m_bSourceFlags >> k) & 1;
    pagectl::CheckPair(m_hWnd, kFirstSourceRadio + 2 * k, kFirstSourceRadio + 2 * k + 1, !second);
  }
}

void AlarmPropertyPage::SourceToRow(int source, bool secondRow) {
  const BYTE bit = static_cast<BYTE>(1u << source);
  m_bSourceFlags = static_cast<BYTE>(secondRow ? m_bSourceFlags | bit : m_bSourceFlags & ~bit);
  ShowSources();
}

void AlarmPropertyPage::OnRadio1478() { SourceToRow(0, false); }
void AlarmPropertyPage::OnRadio1480() { SourceToRow(1, false); }
void AlarmPropertyPage::OnRadio1482() { SourceToRow(2, false); }
void AlarmPropertyPage::OnRadio1484() { SourceToRow(3, false); }
void AlarmPropertyPage::OnRadio1479() { SourceToRow(0, true); }
void AlarmPropertyPage::OnRadio1481() { SourceToRow(1, true); }
void AlarmPropertyPage::OnRadio1483() { SourceToRow(2, true); }
void AlarmPropertyPage::OnRadio1485() { SourceToRow(3, true); }

void AlarmPropertyPage::OnButtonAlarmRefresh() {
  if (g_lpApp) g_lpApp->C_RtphParser.ResetAlarmState();
}
