#include "config/mail_page.h"

#include <mutex>

#include "config/block_fields.h"
#include "config/page_controls.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

enum : int {
  kAddress = 1040,
  kSmtpUser = 1042,
  kSmtpPassword = 1043,
  kServer = 1044,
  kSender = 1045,
  kDelete = 1117,
  kAdd = 1118,
  kEdit = 1119,
  kList = 1267,
  kYes = 1268,
  kNo = 1269,
  kPrompt = 1274,
};

// The name before the at sign is copied within this many characters.
constexpr int kNameBound = 49;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(MailPropertyPage::IDD, "Mail");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL;
    t.items = {
        DialogItem("Static", 0, "Server :", 10, 8, 40, 10, v),
        DialogItem("Edit", kServer, "", 52, 6, 170, 12, edit),
        DialogItem("Static", 0, "Mail from :", 10, 22, 40, 10, v),
        DialogItem("Edit", kSender, "", 52, 20, 170, 12, edit),
        DialogItem("Button", 0, "Verify Password", 6, 34, 218, 42, v | BS_GROUPBOX),
        DialogItem("Static", 0, "Verify :", 12, 46, 30, 10, v),
        DialogItem("Button", kYes, "Yes", 46, 46, 30, 10, tab | WS_GROUP | BS_RADIOBUTTON),
        DialogItem("Button", kNo, "No", 80, 46, 30, 10, tab | BS_RADIOBUTTON),
        DialogItem("Static", 0, "User :", 12, 61, 30, 10, v),
        DialogItem("Edit", kSmtpUser, "", 46, 59, 70, 12, edit | WS_GROUP),
        DialogItem("Static", 0, "Password :", 120, 61, 38, 10, v),
        DialogItem("Edit", kSmtpPassword, "", 158, 59, 62, 12, edit | ES_PASSWORD),
        DialogItem("Button", 0, "Modify alarm email address ", 6, 78, 218, 50, v | BS_GROUPBOX),
        DialogItem(WC_LISTVIEW, kList, "", 12, 88, 150, 36,
                   tab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        DialogItem("Button", kAdd, "ADD", 168, 88, 50, 11, tab),
        DialogItem("Button", kDelete, "DELETE", 168, 101, 50, 11, tab),
        DialogItem("Button", kEdit, "EDIT", 168, 114, 50, 11, tab),
    };
    RegisterDialogTemplate(t);

    DialogTemplate d;
    d.id = CMailAccountEditDialog::IDD;
    d.caption = "Mail Account Edit";
    d.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    d.cx = 220;
    d.cy = 50;
    d.items = {
        DialogItem("Static", kPrompt, "", 7, 9, 36, 10, v),
        DialogItem("Edit", kAddress, "", 44, 7, 168, 12, edit),
        DialogItem("Button", IDOK, "OK", 44, 28, 50, 14, tab | BS_DEFPUSHBUTTON),
        DialogItem("Button", IDCANCEL, "CANCEL", 110, 28, 50, 14, tab),
    };
    RegisterDialogTemplate(d);
  });
}

CString Loaded(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

bool NewerFirmware() {
  if (!g_lpApp) return false;
  const CString& fw = g_lpApp->str_FWVersion;
  if (IsModel626MFamily()) return CompareFWVersion("1027", fw) != 2;
  if (IsModel652M() || IsModel830T() || IsModel351HFamily())
    return CompareFWVersion("1003", fw) != 2;
  return false;
}

}  // namespace

CMailAccountEditDialog::CMailAccountEditDialog(CWnd* parent) : CDialog(IDD, parent) {
  RegisterTemplates();
}

void CMailAccountEditDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kPrompt, m_strPrompt);
  DDX_Text(dx, kAddress, m_strAddress);
  DDV_MaxChars(dx, m_strAddress, 63);
}

void CMailAccountEditDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (MailPropertyPage::FormatMailAddress(m_strAddress, 0).GetLength() >
      MailPropertyPage::kStoredAddressLimit) {
    AfxMessageBox(
        "This mail address is too long: the device keeps 47 characters of \"name <address>\".");
    return;
  }
  EndDialog(IDOK);
}

IMPLEMENT_DYNCREATE(MailPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(MailPropertyPage, CPropertyPage)
ON_BN_CLICKED(kAdd, &MailPropertyPage::OnButtonAdd)
ON_BN_CLICKED(kDelete, &MailPropertyPage::OnButtonDelete)
ON_BN_CLICKED(kEdit, &MailPropertyPage::OnButtonEdit)
ON_BN_CLICKED(kYes, &MailPropertyPage::OnRadio1268)
ON_BN_CLICKED(kNo, &MailPropertyPage::OnRadio1269)
ON_EN_CHANGE(kSender, &MailPropertyPage::OnChangeEdit1045)
END_MESSAGE_MAP()

MailPropertyPage::MailPropertyPage() : CPropertyPage(IDD) { RegisterTemplates(); }

CString MailPropertyPage::FormatMailAddress(const CString& text, int mode) {
  if (mode == 0) {
    const int at = text.Find('@');
    if (at > 0) return text.Left(at < kNameBound ? at : kNameBound) + " <" + text + ">";
    return "<" + text + ">";
  }
  const int open = text.Find('<');
  const int close = text.ReverseFind('>');
  if (open < 0 || close <= open) return text;
  return text.Mid(open + 1, close - open - 1);
}

int MailPropertyPage::SenderLimit() {
  if (!NewerFirmware()) return 15;
  // The 652M's continuation ends where the device title begins.
  return IsModel652M() ? 30 : 42;
}

void MailPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_RecipientList);
  DDX_Text(dx, kSender, m_strMailFrom);
  DDX_Text(dx, kServer, m_strSmtpServer);
  DDV_MaxChars(dx, m_strSmtpServer, 63);
  DDX_Text(dx, kSmtpPassword, m_strSmtpPassword);
  DDV_MaxChars(dx, m_strSmtpPassword, 31);
  DDX_Text(dx, kSmtpUser, m_strSmtpUser);
  DDV_MaxChars(dx, m_strSmtpUser, 31);
}

BOOL MailPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!g_lpApp) return TRUE;
  const SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  m_strMailFrom = LoadedMailFrom();  // with its continuation on newer firmware
  m_strSmtpServer = BlockText(b.SMTP, 8, 64);
  m_strSmtpPassword = BlockText(b.SMTP, 408, 32);
  m_strSmtpUser = BlockText(b.SMTP, 376, 32);
  m_bVerifyPassword = b.SMTP[4];
  if (m_bVerifyPassword == 0 || m_bVerifyPassword == 2) ShowVerify(m_bVerifyPassword == 2);
  m_RecipientList.InsertColumn(0, Loaded(3014), LVCFMT_LEFT, 300);
  m_bRecipientCount = 0;
  for (int i = 0; i < 4; ++i) {
    if (b.SMTP[136 + 48 * i] == 0) continue;
    m_RecipientList.InsertItem(m_bRecipientCount,
                               FormatMailAddress(BlockText(b.SMTP, 136 + 48 * i, 48), 1));
    ++m_bRecipientCount;
  }
  m_RecipientList.SetExtendedStyle(m_RecipientList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  UpdateData(FALSE);
  return TRUE;
}

void MailPropertyPage::ShowVerify(bool verify) {
  CheckDlgButton(kYes, verify ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kNo, verify ? BST_UNCHECKED : BST_CHECKED);
  pagectl::Enable(m_hWnd, {kSmtpUser, kSmtpPassword}, verify);
}

void MailPropertyPage::OnRadio1268() {
  m_bVerifyPassword = 2;
  ShowVerify(true);
}

void MailPropertyPage::OnRadio1269() {
  m_bVerifyPassword = 0;
  ShowVerify(false);
}

void MailPropertyPage::OnChangeEdit1045() {
  pagectl::CutEditText(::w32::GetDlgItem(m_hWnd, kSender), SenderLimit());
}

int MailPropertyPage::SelectedRow() const { return m_RecipientList.GetNextItem(-1, LVNI_SELECTED); }

void MailPropertyPage::OnButtonAdd() {
  CMailAccountEditDialog dialog(this);
  dialog.m_strPrompt = Loaded(8329);
  if (m_RecipientList.GetItemCount() >= 4) {
    AfxMessageBox("Max email account number is 4");
    return;
  }
  if (dialog.DoModal() != IDOK || dialog.m_strAddress.IsEmpty()) return;
  m_RecipientList.InsertItem(m_RecipientList.GetItemCount(), dialog.m_strAddress);
  ++m_bRecipientCount;
  m_fRecipientsChanged = 1;
}

void MailPropertyPage::OnButtonDelete() {
  const int row = SelectedRow();
  if (row < 0) {
    AfxMessageBox("You should select a email address before press delete button");
    return;
  }
  if (m_bRecipientCount > 0) --m_bRecipientCount;
  m_RecipientList.DeleteItem(row);
  m_fRecipientsChanged = 1;
}

void MailPropertyPage::OnButtonEdit() {
  const int row = SelectedRow();
  if (row < 0) {
    AfxMessageBox("You should select a email address before press edit button");
    return;
  }
  CMailAccountEditDialog dialog(this);
  dialog.m_strPrompt = Loaded(8330);
  dialog.m_strAddress = m_RecipientList.GetItemText(row, 0);
  if (dialog.DoModal() != IDOK) return;
  m_RecipientList.SetItemText(row, 0, dialog.m_strAddress);
  m_fRecipientsChanged = 1;
}
