#include "config/alarm_trigger_page.h"

#include <mutex>

#include "config/number_edit.h"
#include "config/page_controls.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

IMPLEMENT_DYNCREATE(CAlarmTriggerPage, CPropertyPage)

namespace {

constexpr int IDC_ENABLE = 1348, IDC_DISABLE = 1349, IDC_DAY = 1351, IDC_HOUR = 1040,
              IDC_MINUTE = 1041, IDC_CHECK_IP = 1055, IDC_HIGH = 1340, IDC_MIDDLE = 1341,
              IDC_LOW = 1342, IDC_VGA = 1343, IDC_QVGA = 1344, IDC_ON = 1346, IDC_OFF = 1347,
              IDC_TRIGGER_TIME = 1195;

void RegisterAlarmTriggerTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(CAlarmTriggerPage::IDD, "R.E.T.R.");
    const DWORD v = WS_VISIBLE;
    const DWORD label = v | SS_LEFT;
    const DWORD radio = v | BS_RADIOBUTTON | WS_TABSTOP;
    const DWORD hiddenRadio = BS_RADIOBUTTON | WS_DISABLED;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = v | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_CENTER;
    DialogItemTemplate day = DialogItem("ComboBox", IDC_DAY, "", 80, 24, 40, 100, v | list);
    day.listItems = {"DAILY", "OFF", "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    DialogItemTemplate trigger =
        DialogItem("ComboBox", IDC_TRIGGER_TIME, "", 80, 110, 40, 80, list | WS_DISABLED);
    trigger.listItems = {"AUTO", "3     SEC", "15   SEC", "30   SEC", "1     MIN", "30   MIN"};
    t.items = {
        DialogItem("Static", -1, "Remote Record :", 4, 8, 70, 9, label),
        DialogItem("Button", IDC_ENABLE, "Enable", 80, 7, 40, 10, radio | WS_GROUP),
        DialogItem("Button", IDC_DISABLE, "Disable", 124, 7, 40, 10, radio),
        DialogItem("Static", -1, "R.E.T.R :  \nTime Limit ", 4, 24, 70, 18, label),
        day,
        DialogItem("Edit", IDC_HOUR, "", 124, 24, 20, 12, edit),
        DialogItem("Static", -1, ":", 146, 26, 4, 9, label),
        DialogItem("Edit", IDC_MINUTE, "", 152, 24, 20, 12, edit),
        DialogItem("Static", -1, "Connection Check IP :\n(GATEWAY)", 4, 48, 74, 18, label),
        DialogItem(WC_IPADDRESS, IDC_CHECK_IP, "", 80, 48, 90, 13, v | WS_TABSTOP),
        DialogItem("Static", -1, "Quality :", 4, 72, 40, 9, SS_LEFT),
        DialogItem("Button", IDC_HIGH, "High", 80, 72, 30, 10, hiddenRadio | WS_GROUP),
        DialogItem("Button", IDC_MIDDLE, "Middle", 112, 72, 30, 10, hiddenRadio),
        DialogItem("Button", IDC_LOW, "Low", 144, 72, 30, 10, hiddenRadio),
        DialogItem("Static", -1, "Resolution :", 4, 86, 40, 9, SS_LEFT),
        DialogItem("Button", IDC_VGA, "VGA", 80, 86, 30, 10, hiddenRadio | WS_GROUP),
        DialogItem("Button", IDC_QVGA, "QVGA", 112, 86, 30, 10, hiddenRadio),
        DialogItem("Button", IDC_ON, "ON", 80, 98, 30, 10, hiddenRadio | WS_GROUP),
        DialogItem("Button", IDC_OFF, "OFF", 112, 98, 30, 10, hiddenRadio),
        trigger,
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

BEGIN_MESSAGE_MAP(CAlarmTriggerPage, CPropertyPage)
ON_BN_CLICKED(IDC_ENABLE, &CAlarmTriggerPage::OnRadio1348)
ON_BN_CLICKED(IDC_DISABLE, &CAlarmTriggerPage::OnRadio1349)
ON_EN_CHANGE(IDC_HOUR, &CAlarmTriggerPage::OnChangeEdit1040)
ON_EN_CHANGE(IDC_MINUTE, &CAlarmTriggerPage::OnChangeEdit1041)
ON_BN_CLICKED(IDC_HIGH, &CAlarmTriggerPage::OnRadio1340)
ON_BN_CLICKED(IDC_MIDDLE, &CAlarmTriggerPage::OnRadio1341)
ON_BN_CLICKED(IDC_LOW, &CAlarmTriggerPage::OnRadio1342)
ON_BN_CLICKED(IDC_VGA, &CAlarmTriggerPage::OnRadio1343)
ON_BN_CLICKED(IDC_QVGA, &CAlarmTriggerPage::OnRadio1344)
ON_BN_CLICKED(IDC_ON, &CAlarmTriggerPage::OnRadio1346)
ON_BN_CLICKED(IDC_OFF, &CAlarmTriggerPage::OnRadio1347)
END_MESSAGE_MAP()

CAlarmTriggerPage::CAlarmTriggerPage() : CPropertyPage((RegisterAlarmTriggerTemplate(), IDD)) {}

void CAlarmTriggerPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_CHECK_IP, m_IPAddress);
  DDX_CBIndex(dx, IDC_TRIGGER_TIME, m_iTriggerTime);
  DDX_CBIndex(dx, IDC_DAY, m_iTimeLimitDay);
  DDX_Text(dx, IDC_HOUR, m_nLimitHour);
  DDX_Text(dx, IDC_MINUTE, m_nLimitMinute);
}

BOOL CAlarmTriggerPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (m_dwCheckIP) m_IPAddress.SetAddress(m_dwCheckIP);
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, m_fRemoteRecord != 0);
  UpdateData(FALSE);
  return TRUE;
}

void CAlarmTriggerPage::OnRadio1348() {
  m_fRemoteRecord = 1;
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, true);
}

void CAlarmTriggerPage::OnRadio1349() {
  m_fRemoteRecord = 0;
  pagectl::CheckPair(m_hWnd, IDC_ENABLE, IDC_DISABLE, false);
}

// The refresh pushes every member, so the day list shows m_iTimeLimitDay
// again: a day chosen since is undone (only a pull would keep it).
void CAlarmTriggerPage::LimitChanged(int id, UINT high, UINT& member) {
  int value = 0;
  if (!ReadDigitsClamped(::w32::GetDlgItem(m_hWnd, id), 0, static_cast<int>(high), &value)) return;
  member = static_cast<UINT>(value);
  UpdateData(FALSE);
}

void CAlarmTriggerPage::OnChangeEdit1040() { LimitChanged(IDC_HOUR, 23, m_nLimitHour); }
void CAlarmTriggerPage::OnChangeEdit1041() { LimitChanged(IDC_MINUTE, 59, m_nLimitMinute); }

void CAlarmTriggerPage::OnRadio1340() {
  m_iTriggerQuality = 0;
  CheckDlgButton(IDC_HIGH, BST_CHECKED);
  CheckDlgButton(IDC_MIDDLE, BST_UNCHECKED);
  CheckDlgButton(IDC_LOW, BST_UNCHECKED);
}

void CAlarmTriggerPage::OnRadio1341() {
  m_iTriggerQuality = 1;
  CheckDlgButton(IDC_HIGH, BST_UNCHECKED);
  CheckDlgButton(IDC_MIDDLE, BST_CHECKED);
  CheckDlgButton(IDC_LOW, BST_UNCHECKED);
}

void CAlarmTriggerPage::OnRadio1342() {
  m_iTriggerQuality = 2;
  CheckDlgButton(IDC_HIGH, BST_UNCHECKED);
  CheckDlgButton(IDC_MIDDLE, BST_UNCHECKED);
  CheckDlgButton(IDC_LOW, BST_CHECKED);
}

void CAlarmTriggerPage::ShowResolution() {
  if (m_iTriggerResolution == 0 || m_iTriggerResolution == 1)
    pagectl::CheckPair(m_hWnd, IDC_VGA, IDC_QVGA, m_iTriggerResolution == 0);
}

void CAlarmTriggerPage::OnRadio1343() {
  m_iTriggerResolution = 0;
  pagectl::CheckPair(m_hWnd, IDC_VGA, IDC_QVGA, true);
  pagectl::CheckPair(m_hWnd, IDC_ON, IDC_OFF, m_fTriggerOn != 0);
}

void CAlarmTriggerPage::OnRadio1344() {
  m_iTriggerResolution = 1;
  pagectl::CheckPair(m_hWnd, IDC_VGA, IDC_QVGA, false);
  pagectl::CheckPair(m_hWnd, IDC_ON, IDC_OFF, m_fTriggerOn != 0);
}

void CAlarmTriggerPage::OnRadio1346() {
  m_fTriggerOn = 1;
  pagectl::CheckPair(m_hWnd, IDC_ON, IDC_OFF, true);
  ShowResolution();
}

void CAlarmTriggerPage::OnRadio1347() {
  m_fTriggerOn = 0;
  pagectl::CheckPair(m_hWnd, IDC_ON, IDC_OFF, false);
  ShowResolution();
}
