#include "config/network_page.h"

#include <cstdio>
#include <mutex>

#include "config/block_fields.h"
#include "config/page_controls.h"
#include "config/sys_cfg.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"

using namespace w32;

BYTE g_bNetworkAddressType = 0;

namespace {

enum : int {
  kIpAddress = 1248,
  kGateway = 1249,
  kMask = 1250,
  kPort = 1040,
  kPppoeUser = 1043,
  kPppoePassword = 1044,
  kStatic = 1252,
  kPppoe = 1253,
  kDhcp = 1254,
  kPppoeGroup = 1394,
  kUserLabel = 1395,
  kPasswordLabel = 1396,
  kIpLabel = 1397,
  kGatewayLabel = 1398,
  kMaskLabel = 1399,
  kTypeGroup = 1462,
  kPortLabel = 1463,
};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(NetworkConfigPage::IDD, "Network");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL;
    t.items = {
        DialogItem("Static", kIpLabel, "Server IP :", 10, 10, 50, 10, v),
        DialogItem(WC_IPADDRESS, kIpAddress, "", 62, 8, 90, 13, tab),
        DialogItem("Static", kGatewayLabel, "Gateway :", 10, 26, 50, 10, v),
        DialogItem(WC_IPADDRESS, kGateway, "", 62, 24, 90, 13, tab),
        DialogItem("Static", kMaskLabel, "Net Mask :", 10, 42, 50, 10, v),
        DialogItem(WC_IPADDRESS, kMask, "", 62, 40, 90, 13, tab),
        DialogItem("Static", kPortLabel, "Web Port :", 10, 58, 50, 10, v),
        DialogItem("Edit", kPort, "", 62, 56, 40, 12, edit | ES_NUMBER),
        DialogItem("Button", kTypeGroup, "IP TYPE", 160, 4, 64, 58, v | BS_GROUPBOX),
        DialogItem("Button", kStatic, "    Static IP", 164, 16, 56, 10,
                   tab | WS_GROUP | BS_AUTORADIOBUTTON),
        DialogItem("Button", kPppoe, "    PPPOE", 164, 30, 56, 10, tab | BS_AUTORADIOBUTTON),
        DialogItem("Button", kDhcp, "    DHCP", 164, 44, 56, 10, tab | BS_AUTORADIOBUTTON),
        DialogItem("Button", kPppoeGroup, "PPPOE", 10, 74, 214, 50, v | BS_GROUPBOX | WS_GROUP),
        DialogItem("Static", kUserLabel, "User Name :", 18, 88, 54, 10, v),
        DialogItem("Edit", kPppoeUser, "", 74, 86, 140, 12, edit),
        DialogItem("Static", kPasswordLabel, "Password :", 18, 104, 54, 10, v),
        DialogItem("Edit", kPppoePassword, "", 74, 102, 140, 12, edit | ES_PASSWORD),
    };
    RegisterDialogTemplate(t);
  });
}

DWORD BlockAddress(const BYTE* b) {
  return (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
}

}  // namespace

IMPLEMENT_DYNCREATE(NetworkConfigPage, CPropertyPage)

BEGIN_MESSAGE_MAP(NetworkConfigPage, CPropertyPage)
ON_BN_CLICKED(kStatic, &NetworkConfigPage::OnRadio1252)
ON_BN_CLICKED(kPppoe, &NetworkConfigPage::OnRadio1253)
ON_BN_CLICKED(kDhcp, &NetworkConfigPage::OnRadio1254)
ON_EN_CHANGE(kPort, &NetworkConfigPage::OnChangeEdit1040)
ON_EN_CHANGE(kPppoeUser, &NetworkConfigPage::OnChangeEdit1043)
ON_EN_CHANGE(kPppoePassword, &NetworkConfigPage::OnChangeEdit1044)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

NetworkConfigPage::NetworkConfigPage() : CPropertyPage(IDD) { RegisterTemplate(); }

void NetworkConfigPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kMask, m_ctlSubnetMask);
  DDX_Control(dx, kIpAddress, m_ctlIpAddress);
  DDX_Control(dx, kGateway, m_ctlGateway);
  DDX_Text(dx, kPort, m_iWebPort);
  DDV_MinMaxInt(dx, m_iWebPort, 1, 65535);
  // The length limit is for typed texts: a stored one of the field's full
  // length (32 characters, no zero) passes as it came.
  DDX_Text(dx, kPppoePassword, m_strPppoePassword);
  if (!dx->m_bSaveAndValidate || m_strPppoePassword != m_strStoredPppoePassword)
    DDV_MaxChars(dx, m_strPppoePassword, 31);
  DDX_Text(dx, kPppoeUser, m_strPppoeUser);
  if (!dx->m_bSaveAndValidate || m_strPppoeUser != m_strStoredPppoeUser)
    DDV_MaxChars(dx, m_strPppoeUser, 31);
}

BOOL NetworkConfigPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!g_lpApp) return TRUE;
  const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  const BYTE* pppoe = CurrentPppoeBlock();
  const bool newLayout = IsNewPppoeLayout() != 0;
  auto loadMembers = [&] {
    m_bAddressType = b.IP[22];
    m_iWebPort = b.IP[16] | (b.IP[17] << 8);
    m_strPppoeUser = BlockText(pppoe, newLayout ? 4 : 36, newLayout ? 32 : 16);
    m_strPppoePassword = BlockText(pppoe, newLayout ? 36 : 52, newLayout ? 32 : 16);
    m_strStoredPppoeUser = m_strPppoeUser;
    m_strStoredPppoePassword = m_strPppoePassword;
  };
  if (IsModel351HFamily()) {
    pagectl::Show(m_hWnd,
                  {kTypeGroup, kStatic, kPppoe, kDhcp, kIpLabel, kGatewayLabel, kMaskLabel,
                   kPortLabel, kIpAddress, kGateway, kMask, kPort, kPppoeGroup, kUserLabel,
                   kPasswordLabel, kPppoeUser, kPppoePassword},
                  false);
    loadMembers();
  } else {
    loadMembers();
    g_bNetworkAddressType = m_bAddressType;
    ShowAddressType(m_bAddressType);
    m_ctlIpAddress.SetAddress(BlockAddress(b.IP + 4));
    m_ctlGateway.SetAddress(BlockAddress(b.IP + 12));
    m_ctlSubnetMask.SetAddress(BlockAddress(b.IP + 8));
  }
  // The loaded port shows as the device holds it: the port rules are for
  // what the operator types.
  m_fExchanging = true;
  UpdateData(FALSE);
  m_fExchanging = false;
  return TRUE;
}

void NetworkConfigPage::ShowAddressType(BYTE type) {
  const int checked = type == 0 ? kStatic : type == 2 ? kDhcp : kPppoe;
  for (int id : {kStatic, kPppoe, kDhcp})
    ::w32::CheckDlgButton(m_hWnd, id, id == checked ? BST_CHECKED : BST_UNCHECKED);
  pagectl::Enable(m_hWnd, {kIpLabel, kGatewayLabel, kMaskLabel, kIpAddress, kGateway, kMask},
                  type == 0);
  pagectl::Show(m_hWnd, {kPppoeGroup, kUserLabel, kPasswordLabel, kPppoeUser, kPppoePassword},
                type != 0 && type != 2);
}

void NetworkConfigPage::OnRadio1252() {
  m_bAddressType = g_bNetworkAddressType = 0;
  ShowAddressType(0);
}

void NetworkConfigPage::OnRadio1253() {
  m_bAddressType = g_bNetworkAddressType = 1;
  ShowAddressType(1);
}

void NetworkConfigPage::OnRadio1254() {
  m_bAddressType = g_bNetworkAddressType = 2;
  ShowAddressType(2);
}

void NetworkConfigPage::OnChangeEdit1040() {
  if (m_fExchanging) return;
  CString text;
  GetDlgItemText(kPort, text);
  if (text.IsEmpty()) return;
  // Read without wrapping: a long digit string is a large port, capped to 9999.
  const long long value = pagectl::ReadDigits(text, 100000);
  if (value < 0) return;
  m_iWebPort = value > 9999 ? 9999 : value == 0 ? 1 : static_cast<int>(value);
  m_fExchanging = true;
  UpdateData(FALSE);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", m_iWebPort);
  HWND edit = ::w32::GetDlgItem(m_hWnd, kPort);
  if (text != digits) ::w32::SetWindowText(edit, digits);
  m_fExchanging = false;
  pagectl::CaretToEnd(edit);
}

// The cut is for what the operator types: a stored text the page shows is
// left whole, so an untouched APPLY sends nothing for it.
void NetworkConfigPage::OnChangeEdit1043() {
  if (m_fExchanging) return;
  pagectl::CutEditText(::w32::GetDlgItem(m_hWnd, kPppoeUser), IsNewPppoeLayout() ? 31 : 15);
}

void NetworkConfigPage::OnChangeEdit1044() {
  if (m_fExchanging) return;
  pagectl::CutEditText(::w32::GetDlgItem(m_hWnd, kPppoePassword), IsNewPppoeLayout() ? 31 : 15);
}

BOOL NetworkConfigPage::OnKillActive() {
  if (::w32::GetWindowTextLength(::w32::GetDlgItem(m_hWnd, kPort)) == 0) {
    AfxMessageBox("You should type the port number");
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

void NetworkConfigPage::OnPaint() { CPaintDC dc(this); }

void NetworkConfigPage::OnDestroy() { CPropertyPage::OnDestroy(); }
