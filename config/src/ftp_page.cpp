#include "config/ftp_page.h"

#include <mutex>

#include "config/block_fields.h"
#include "config/page_controls.h"
#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

enum : int {
  kUserName = 1040,
  kPort = 1042,
  kPassword = 1043,
  kList = 1275,
  kAdd = 1276,
  kDelete = 1277,
  kEdit = 1278,
  kUserLabel = 1279,
  kPasswordLabel = 1280,
  kPortLabel = 1281,
  kServerLabel = 1282,
  kServer = 1283,
  kOk = 1284,
  kDirectory = 1285,
};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(FTPPropertyPage::IDD, "FTP");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD hidden = WS_TABSTOP | WS_DISABLED;
    t.items = {
        DialogItem("Static", kServerLabel, "Server  : ", 10, 10, 42, 10, v),
        DialogItem("Edit", kServer, "", 54, 8, 130, 12, edit),
        DialogItem("Static", kUserLabel, "UserName : ", 10, 26, 42, 10, v),
        DialogItem("Edit", kUserName, "", 54, 24, 80, 12, edit),
        DialogItem("Static", kPasswordLabel, "Password : ", 10, 42, 42, 10, v),
        DialogItem("Edit", kPassword, "", 54, 40, 80, 12, edit | ES_PASSWORD),
        DialogItem("Static", kPortLabel, "Port : ", 10, 58, 42, 10, v),
        DialogItem("Edit", kPort, "", 54, 56, 40, 12, edit | ES_NUMBER),
        DialogItem("Static", 0, "Directory :", 10, 74, 42, 10, v),
        DialogItem("Edit", kDirectory, "", 54, 72, 130, 12, edit),
        DialogItem(WC_LISTVIEW, kList, "", 10, 88, 150, 38,
                   hidden | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        DialogItem("Button", kAdd, "ADD", 168, 88, 50, 12, hidden),
        DialogItem("Button", kDelete, "DELETE", 168, 101, 50, 12, hidden),
        DialogItem("Button", kEdit, "EDIT", 168, 114, 50, 12, hidden),
        DialogItem("Button", kOk, "OK", 190, 8, 34, 12, hidden),
    };
    RegisterDialogTemplate(t);
  });
}

}  // namespace

IMPLEMENT_DYNCREATE(FTPPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(FTPPropertyPage, CPropertyPage)
ON_BN_CLICKED(kAdd, &FTPPropertyPage::OnButtonAdd)
ON_BN_CLICKED(kDelete, &FTPPropertyPage::OnButtonDelete)
ON_BN_CLICKED(kEdit, &FTPPropertyPage::OnButtonEdit)
ON_BN_CLICKED(kOk, &FTPPropertyPage::OnButtonOK)
ON_EN_CHANGE(kPort, &FTPPropertyPage::OnChangeEdit1042)
END_MESSAGE_MAP()

FTPPropertyPage::FTPPropertyPage() : CPropertyPage(IDD) { RegisterTemplate(); }

void FTPPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_SiteList);
  DDX_Text(dx, kServer, m_strServer);
  DDV_MaxChars(dx, m_strServer, 31);
  DDX_Text(dx, kPassword, m_strPassword);
  DDV_MaxChars(dx, m_strPassword, 15);
  DDX_Text(dx, kPort, m_uPort);
  DDX_Text(dx, kUserName, m_strUserName);
  DDV_MaxChars(dx, m_strUserName, 15);
  DDX_Text(dx, kDirectory, m_strDirectory);
  DDV_MaxChars(dx, m_strDirectory, 31);
}

BOOL FTPPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_SiteList.InsertColumn(0, "Username", LVCFMT_LEFT, 60);
  m_SiteList.InsertColumn(1, "Ftp site", LVCFMT_LEFT, 180);
  m_SiteList.InsertColumn(2, "Port number", LVCFMT_LEFT, 40);
  m_SiteList.SetExtendedStyle(m_SiteList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (g_lpApp) {
    // A text that does not fit its edit's limit shows empty.
    const BYTE* ftp = g_lpApp->SysCfgBlocks.FTP;
    m_strServer = LoadedFtpText(4, 32);
    m_strUserName = LoadedFtpText(36, 16);
    m_strPassword = LoadedFtpText(52, 16);
    m_strDirectory = LoadedFtpText(68, 32);
    m_uPort = ftp[100] | (ftp[101] << 8);
  }
  UpdateData(FALSE);
  return TRUE;
}

void FTPPropertyPage::OnChangeEdit1042() {
  CString text;
  GetDlgItemText(kPort, text);
  if (text.IsEmpty()) return;
  // Read without wrapping: a long digit string is a port above 65535.
  const long long value = pagectl::ReadDigits(text, 100000);
  if (value < 0) return;
  m_uPort = static_cast<UINT>(value);
  if (m_uPort < 1 || m_uPort > 65535) {
    AfxMessageBox("Port number is wrong");
    m_uPort = 21;
  }
  UpdateData(FALSE);
}

BOOL FTPPropertyPage::OnKillActive() {
  if (::w32::GetWindowTextLength(::w32::GetDlgItem(m_hWnd, kPort)) == 0) {
    AfxMessageBox("You should type the port number");
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

void FTPPropertyPage::ShowSiteFields(bool show) {
  pagectl::Show(m_hWnd,
                {kUserLabel, kPasswordLabel, kPortLabel, kServerLabel, kServer, kPassword, kPort,
                 kUserName, kOk},
                show);
  pagectl::Enable(m_hWnd, {kServer, kPassword, kPort, kUserName, kOk}, show);
  pagectl::Enable(m_hWnd, {kAdd, kDelete, kEdit}, !show);
}

void FTPPropertyPage::OnButtonAdd() {
  ShowSiteFields(true);
  m_strServer.Empty();
  m_strPassword.Empty();
  m_strUserName.Empty();
  m_uPort = 21;
  UpdateData(FALSE);
  m_bEditMode = 0;
}

void FTPPropertyPage::OnButtonDelete() {
  if (m_wSiteCount == 0) AfxMessageBox("No item could be deleted");
  const int row = m_SiteList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    AfxMessageBox("You should select a email address before press delete button");
    return;
  }
  m_SiteList.DeleteItem(row);
  if (m_wSiteCount > 0) --m_wSiteCount;
}

void FTPPropertyPage::OnButtonEdit() {
  if (m_wSiteCount == 0) AfxMessageBox(4046);
  const int row = m_SiteList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    AfxMessageBox("You should select a email address before press edit button");
    return;
  }
  ShowSiteFields(true);
  m_strUserName = m_SiteList.GetItemText(row, 0);
  m_strServer = m_SiteList.GetItemText(row, 1);
  m_uPort = static_cast<UINT>(pagectl::ReadDigits(m_SiteList.GetItemText(row, 2), 65535)) & 0xFFFF;
  UpdateData(FALSE);
  m_bEditMode = 1;
  m_SiteList.EnableWindow(FALSE);
}

void FTPPropertyPage::SetSiteRow(int row) {
  CString port;
  port.Format("%d", static_cast<int>(m_uPort));
  m_SiteList.SetItemText(row, 0, m_strUserName);
  m_SiteList.SetItemText(row, 1, m_strServer);
  m_SiteList.SetItemText(row, 2, port);
}

void FTPPropertyPage::OnButtonOK() {
  ShowSiteFields(false);
  UpdateData(TRUE);
  const bool missing = m_strServer.IsEmpty() || m_strPassword.IsEmpty() ||
                       m_strUserName.IsEmpty() || m_uPort > 65535;
  if (m_bEditMode == 0) {
    if (missing) {
      AfxMessageBox("Add the ftp site is failed");
      return;
    }
    m_SiteList.InsertItem(m_wSiteCount, m_strUserName);
    SetSiteRow(m_wSiteCount);
    ++m_wSiteCount;
    return;
  }
  const int row = m_SiteList.GetNextItem(-1, LVNI_SELECTED);
  m_SiteList.EnableWindow(TRUE);
  if (missing || row < 0) {
    AfxMessageBox("Edit the ftp site is failed");
    return;
  }
  SetSiteRow(row);
}
