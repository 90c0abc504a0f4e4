// The "DDNS" page: DNS block bytes 3-7 and the dynamic DNS account of the
// SMTP block.
#include "config/ddns_page.h"

#include <mutex>

#include "config/block_fields.h"
#include "config/network_page.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = vis | WS_BORDER | ES_AUTOHSCROLL;
    DialogTemplate t;
    t.id = CDNSPage::IDD;
    t.caption = "DDNS";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    DialogItemTemplate providers =
        DialogItem("ComboBox", 1195, "", 62, 44, 80, 60, vis | WS_VSCROLL | CBS_DROPDOWNLIST);
    providers.listItems = {"custom", "dyndns", "statdns"};
    t.items = {
        DialogItem("Static", -1, "DNS:", 8, 10, 50, 10, WS_VISIBLE),
        DialogItem(WC_IPADDRESS, 1251, "", 62, 8, 100, 13, vis),
        DialogItem("Button", 1469, "AUTO", 168, 10, 40, 10, WS_TABSTOP | BS_AUTOCHECKBOX),
        DialogItem("Static", -1, "DDNS:", 8, 28, 50, 10, WS_VISIBLE),
        DialogItem("Button", 1380, "Enable", 62, 28, 45, 10, vis | BS_RADIOBUTTON | WS_GROUP),
        DialogItem("Button", 1381, "Disable", 110, 28, 45, 10, vis | BS_RADIOBUTTON),
        DialogItem("Static", -1, "System Name:", 8, 46, 52, 10, WS_VISIBLE),
        providers,
        DialogItem("Static", -1, "User Name:", 8, 64, 52, 10, WS_VISIBLE),
        DialogItem("Edit", 1040, "", 62, 62, 100, 13, edit | WS_GROUP),
        DialogItem("Static", -1, "Password:", 8, 82, 52, 10, WS_VISIBLE),
        DialogItem("Edit", 1041, "", 62, 80, 100, 13, edit | ES_PASSWORD),
        DialogItem("Static", -1, "Domain:", 8, 100, 52, 10, WS_VISIBLE),
        DialogItem("Edit", 1042, "", 62, 98, 160, 13, edit),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

IMPLEMENT_DYNCREATE(CDNSPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDNSPage, CPropertyPage)
ON_BN_CLICKED(1380, &CDNSPage::OnRadio1380)
ON_BN_CLICKED(1381, &CDNSPage::OnRadio1381)
ON_BN_CLICKED(1469, &CDNSPage::OnAutoDns)
END_MESSAGE_MAP()

CDNSPage::CDNSPage() : CPropertyPage(IDD) { RegisterTemplate(); }

CDNSPage::~CDNSPage() = default;

void CDNSPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, kProvider, m_iProvider);
  // The length limits are for typed texts: a stored one of its field's full
  // length (no zero) passes as it came, and APPLY leaves it alone.
  const bool typed = !dx->m_bSaveAndValidate;
  DDX_Text(dx, kUser, m_strUser);
  if (typed || m_strUser != m_strStoredUser) DDV_MaxChars(dx, m_strUser, 15);
  DDX_Text(dx, kPassword, m_strPassword);
  if (typed || m_strPassword != m_strStoredPassword) DDV_MaxChars(dx, m_strPassword, 15);
  DDX_Text(dx, kDomain, m_strDomain);
  if (typed || m_strDomain != m_strStoredDomain) DDV_MaxChars(dx, m_strDomain, 47);
  DDX_Control(dx, kAddress, m_DnsAddress);
  DDX_Check(dx, kAuto, m_fAutoDns);
}

void CDNSPage::EnableAccount(BOOL enable) {
  for (int id : {kUser, kPassword, kDomain, kProvider})
    if (HWND h = ::w32::GetDlgItem(m_hWnd, id)) ::w32::EnableWindow(h, enable);
}

BOOL CDNSPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  static const BYTE kNone[440] = {};
  const BYTE* dns = g_lpApp != nullptr ? g_lpApp->SysCfgBlocks.DNS : kNone;
  const BYTE* smtp = g_lpApp != nullptr ? g_lpApp->SysCfgBlocks.SMTP : kNone;
  m_DnsAddress.SetAddress(dns[4], dns[5], dns[6], dns[7]);
  m_fDdnsEnable = smtp[5];
  CheckDlgButton(kEnable, m_fDdnsEnable ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kDisable, m_fDdnsEnable ? BST_UNCHECKED : BST_CHECKED);
  EnableAccount(m_fDdnsEnable != 0);
  m_strUser = BlockText(smtp, 104, 16);
  m_strPassword = BlockText(smtp, 120, 16);
  m_strDomain = BlockText(smtp, 328, 48);
  m_strStoredUser = m_strUser;
  m_strStoredPassword = m_strPassword;
  m_strStoredDomain = m_strDomain;
  const bool single = HasCapability(128) != 0;
  m_iProvider = ShownDdnsProvider(BlockText(smtp, 88, 16), single, m_iProvider);
  if (single) {
    SendDlgItemMessage(kProvider, CB_RESETCONTENT);
    SendDlgItemMessage(kProvider, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("pellmarsh"));
  }
  m_fAutoDns = dns[3];
  for (int id : {kUser, kPassword}) SendDlgItemMessage(id, EM_LIMITTEXT, 15);
  SendDlgItemMessage(kDomain, EM_LIMITTEXT, 47);
  ApplyAutoRule();
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDNSPage::OnSetActive() {
  ApplyAutoRule();
  return CPropertyPage::OnSetActive();
}

void CDNSPage::ApplyAutoRule() {
  if (m_hWnd == 0) return;
  HWND box = ::w32::GetDlgItem(m_hWnd, kAuto);
  if (IsModel626MFamily() && g_bNetworkAddressType == 2) {
    ::w32::ShowWindow(box, SW_SHOW);
    m_DnsAddress.EnableWindow(m_fAutoDns == 0);
  } else if (IsModel626MFamily()) {
    ::w32::ShowWindow(box, SW_HIDE);
    m_DnsAddress.EnableWindow(TRUE);
  } else {
    ::w32::ShowWindow(box, SW_HIDE);
  }
}

void CDNSPage::OnRadio1380() {
  CheckDlgButton(kEnable, BST_CHECKED);
  CheckDlgButton(kDisable, BST_UNCHECKED);
  EnableAccount(TRUE);
  m_fDdnsEnable = 1;
}

void CDNSPage::OnRadio1381() {
  CheckDlgButton(kEnable, BST_UNCHECKED);
  CheckDlgButton(kDisable, BST_CHECKED);
  EnableAccount(FALSE);
  m_fDdnsEnable = 0;
}

void CDNSPage::OnAutoDns() {
  m_fAutoDns = !m_fAutoDns;
  if (IsModel626MFamily()) m_DnsAddress.EnableWindow(m_fAutoDns == 0);
}
