#include "config/account_page.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/block_fields.h"
#include "config/page_controls.h"
#include "config/system_sheet.h"
#include "core/app_state.h"
#include "w32/controls.h"
#include "w32/dialogs.h"
#include "w32/msgbox.h"

using namespace w32;

namespace {

enum : int {
  kMaxUsers = 1040,
  kUserName = 1041,
  kPassword = 1042,
  kExit = 1068,
  kList = 1284,
  kAdd = 1285,
  kDelete = 1286,
  kEdit = 1287,
  kOk = 1288,
  kUserLabel = 1289,
  kPasswordLabel = 1290,
  kLifeTime = 1291,
  kLifeLabel = 1292,
  kLevelLabel = 1293,
  kLevel = 1294,
};

// The 16-byte fields of the SECURE block hold 15 characters and a zero.
constexpr int kTextLimit = 15;

constexpr LONG kLifeMinutes[6] = {1, 5, 10, 60, 1440, -1};
constexpr BYTE kLevels[4] = {30, 20, 10, 0};
constexpr UINT kLevelStrings[4] = {3011, 8332, 3012, 3013};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = pagectl::PageFrame(AccountPropertyPage::IDD, "Account");
    const DWORD v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const DWORD edit = tab | WS_BORDER | ES_AUTOHSCROLL;
    t.items = {
        DialogItem(WC_LISTVIEW, kList, "", 8, 6, 152, 76,
                   tab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        DialogItem("Static", 0, "Max User(s) :", 166, 8, 58, 10, v),
        DialogItem("Edit", kMaxUsers, "", 166, 20, 30, 12, edit | ES_NUMBER),
        DialogItem("Button", kAdd, "ADD", 166, 36, 56, 14, tab),
        DialogItem("Button", kDelete, "DELETE", 166, 52, 56, 14, tab),
        DialogItem("Button", kEdit, "EDIT", 166, 68, 56, 14, tab),
        DialogItem("Static", kUserLabel, "Username :", 8, 88, 44, 10, v),
        DialogItem("Edit", kUserName, "", 52, 86, 62, 12, edit),
        DialogItem("Static", kPasswordLabel, "Password :", 8, 104, 44, 10, v),
        DialogItem("Edit", kPassword, "", 52, 102, 62, 12, edit | ES_PASSWORD),
        DialogItem("Static", kLifeLabel, "Life time :", 118, 88, 42, 10, v),
        DialogItem("Static", kLevelLabel, "User level :", 118, 104, 42, 10, v),
        DialogItem("Button", kOk, "OK", 118, 117, 50, 12, tab),
        DialogItem("Button", kExit, "EXIT", 172, 117, 50, 12, tab),
    };
    DialogItemTemplate life = DialogItem(WC_COMBOBOX, kLifeTime, "", 160, 86, 64, 80,
                                         tab | CBS_DROPDOWNLIST | WS_VSCROLL);
    life.listItems = {"1    Min", "5    Min", "10  Min", "1    Hour", "1    Day", "INFINITY"};
    DialogItemTemplate level =
        DialogItem(WC_COMBOBOX, kLevel, "", 160, 102, 64, 60, tab | CBS_DROPDOWNLIST | WS_VSCROLL);
    level.listItems = {"SUPERVISOR", "HIGH         USER", "NORMAL   USER", "GUEST"};
    t.items.insert(t.items.begin() + 11, life);
    t.items.insert(t.items.begin() + 13, level);
    RegisterDialogTemplate(t);
  });
}

CString LevelText(BYTE level) {
  CString s;
  s.LoadString(level == 0 ? 3013 : level == 10 ? 3012 : level == 20 ? 8332 : 3011);
  return s;
}

CString LifeText(LONG minutes) {
  if (minutes == -1) return "INFINITY";
  if (minutes == 1440) return "1 DAY";
  if (minutes == 60) return "1 HOUR";
  CString s;
  s.Format("%lu %s", static_cast<unsigned long>(static_cast<uint32_t>(minutes)), "MIN");
  return s;
}

}  // namespace

bool AccountPropertyPage::IsLoginName(const CString& name) const {
  // While the logged-in account's change waits for the device, its new
  // name is the own one.
  const CString own = m_fLoginChangePending
                          ? m_strPendingLoginUser
                          : (g_lpApp ? g_lpApp->C_SettingINI.m_strUsername : CString());
  return g_lpApp && strcasecmp(name, own) == 0;
}

IMPLEMENT_DYNCREATE(AccountPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(AccountPropertyPage, CPropertyPage)
ON_BN_CLICKED(kAdd, &AccountPropertyPage::OnButtonAdd)
ON_BN_CLICKED(kDelete, &AccountPropertyPage::OnButtonDelete)
ON_BN_CLICKED(kEdit, &AccountPropertyPage::OnButtonEdit)
ON_BN_CLICKED(kOk, &AccountPropertyPage::OnButtonOK)
ON_BN_CLICKED(kExit, &AccountPropertyPage::OnButtonExit)
ON_EN_CHANGE(kMaxUsers, &AccountPropertyPage::OnChangeEdit1040)
ON_EN_CHANGE(kUserName, &AccountPropertyPage::OnChangeEdit1041)
ON_EN_CHANGE(kPassword, &AccountPropertyPage::OnChangeEdit1042)
ON_NOTIFY(NM_CLICK, kList, &AccountPropertyPage::OnClickList1284)
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

AccountPropertyPage::AccountPropertyPage() : CPropertyPage(IDD) { RegisterTemplate(); }

void AccountPropertyPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_UserList);
  DDX_CBIndex(dx, kLifeTime, m_iLifeTimeIndex);
  DDX_Text(dx, kPassword, m_strPassword);
  DDX_CBIndex(dx, kLevel, m_iUserLevelIndex);
  DDX_Text(dx, kUserName, m_strUserName);
  DDX_Text(dx, kMaxUsers, m_uMaxUsers);
}

void AccountPropertyPage::ShowFields(bool show) {
  pagectl::Show(m_hWnd,
                {kUserLabel, kPasswordLabel, kLifeLabel, kLevelLabel, kUserName, kPassword,
                 kLifeTime, kLevel, kOk, kExit},
                show);
  pagectl::Enable(m_hWnd, {kUserName, kPassword, kLifeTime, kLevel, kOk, kExit}, show);
  pagectl::Enable(m_hWnd, {kAdd, kDelete, kEdit}, !show);
}

void AccountPropertyPage::SetSheetButtons(bool enable) {
  for (HWND h = ::w32::GetParent(m_hWnd); h != 0; h = ::w32::GetParent(h)) {
    if (auto* sheet = dynamic_cast<MySystemDialog*>(CWnd::FromHandlePermanent(h))) {
      if (enable)
        sheet->EnableButtons();
      else
        sheet->DisableButtons();
      return;
    }
  }
}

BOOL AccountPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ShowFields(false);
  pagectl::Enable(m_hWnd, {kAdd, kDelete, kEdit}, true);
  // The account texts are stored in 16-byte fields.
  for (int id : {kUserName, kPassword})
    ::w32::SendMessage(::w32::GetDlgItem(m_hWnd, id), EM_LIMITTEXT, kTextLimit, 0);
  if (!g_lpApp) return TRUE;
  CAppState& app = *g_lpApp;
  const BYTE* secure = app.SysCfgBlocks.SECURE;
  m_uMaxUsers = secure[2];
  const float scale = app.fl_UIScale;
  m_UserList.InsertColumn(0, "User name", LVCFMT_LEFT, static_cast<int>(80.0f * scale));
  m_UserList.InsertColumn(1, "User level", LVCFMT_LEFT, static_cast<int>(130.0f * scale));
  m_UserList.InsertColumn(2, "Life time", LVCFMT_LEFT, static_cast<int>(130.0f * scale));
  for (LinkItem& entry : app.UserAccount) entry.dwUsed = 0;
  const char* lifeFormats[3] = {"1  %s", "5  %s", "10 %s"};
  for (int i = 0; i < 3; ++i) m_strLifeTimeText[i].Format(lifeFormats[i], "MIN");
  m_strLifeTimeText[3] = "1 HOUR";
  m_strLifeTimeText[4] = "1 DAY";
  m_strLifeTimeText[5] = "INFINITY";
  for (int i = 0; i < 4; ++i) m_strUserLevelText[i].LoadString(kLevelStrings[i]);
  m_wUserCount = 0;
  for (int slot = 0; slot < 5; ++slot) {
    if (secure[8 + 16 * slot] == 0) continue;
    LinkItem& entry = app.UserAccount[m_wUserCount];
    entry.strUserName = BlockText(secure, 8 + 16 * slot, 16);
    entry.strPassword = BlockText(secure, 88 + 16 * slot, 16);
    entry.bLevel = secure[168 + slot];
    uint32_t life;
    std::memcpy(&life, secure + 176 + 4 * slot, 4);
    entry.lLifeTime = static_cast<LONG>(life);
    entry.dwUsed = 1;
    m_UserList.InsertItem(m_wUserCount, entry.strUserName);
    m_UserList.SetItemText(m_wUserCount, 1, LevelText(entry.bLevel));
    m_UserList.SetItemText(m_wUserCount, 2, LifeText(entry.lLifeTime));
    ++m_wUserCount;
  }
  m_UserList.SetExtendedStyle(m_UserList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_fOwnAccount = 0;
  UpdateData(FALSE);
  return TRUE;
}

void AccountPropertyPage::OnChangeEdit1040() {
  CString text;
  GetDlgItemText(kMaxUsers, text);
  if (text.IsEmpty()) return;
  const long long value = pagectl::ReadDigits(text, 1000);
  if (value < 0) return;
  m_uMaxUsers = static_cast<UINT>(value);
  if (m_uMaxUsers > 5 || m_uMaxUsers == 0) {
    AfxMessageBox("Max user should be 1 ~ 5");
    m_uMaxUsers = m_uMaxUsers > 5 ? 5 : 3;
  }
  UpdateData(FALSE);
}

void AccountPropertyPage::RemoveBlanks(int id, CString& field) {
  CString text;
  GetDlgItemText(id, text);
  if (text.IsEmpty()) return;
  text.Remove(' ');
  field = text;
  UpdateData(FALSE);
  pagectl::CaretToEnd(::w32::GetDlgItem(m_hWnd, id));
}

void AccountPropertyPage::OnChangeEdit1041() { RemoveBlanks(kUserName, m_strUserName); }
void AccountPropertyPage::OnChangeEdit1042() { RemoveBlanks(kPassword, m_strPassword); }

void AccountPropertyPage::OnClickList1284(NMHDR*, LRESULT* result) { *result = 0; }

void AccountPropertyPage::OnCaptureChanged(CWnd* wnd) { CPropertyPage::OnCaptureChanged(wnd); }

int AccountPropertyPage::SelectedRow() const { return m_UserList.GetNextItem(-1, LVNI_SELECTED); }

void AccountPropertyPage::OnButtonAdd() {
  if (m_wUserCount >= m_uMaxUsers) {
    AfxMessageBox("Add the account is failed");
    return;
  }
  ShowFields(true);
  m_iLifeTimeIndex = m_iUserLevelIndex = -1;
  m_strUserName.Empty();
  m_strPassword.Empty();
  UpdateData(FALSE);
  m_bEditMode = 0;
  SetSheetButtons(false);
}

void AccountPropertyPage::OnButtonEdit() {
  if (m_wUserCount == 0) AfxMessageBox(4046);
  const int row = SelectedRow();
  if (row < 0) {
    AfxMessageBox("You should select a account before press edit button");
    return;
  }
  if (!g_lpApp || row >= 5) return;
  const LinkItem& entry = g_lpApp->UserAccount[row];
  m_fOwnAccount = IsLoginName(entry.strUserName) ? 1 : 0;
  ShowFields(true);
  m_iUserLevelIndex = entry.bLevel == 30 ? 0 : entry.bLevel == 20 ? 1 : entry.bLevel == 10 ? 2 : 3;
  m_iLifeTimeIndex = 5;
  for (int i = 0; i < 5; ++i)
    if (entry.lLifeTime == kLifeMinutes[i]) m_iLifeTimeIndex = i;
  m_strPassword = entry.strPassword;
  m_strUserName = entry.strUserName;
  UpdateData(FALSE);
  m_bEditMode = 1;
  m_UserList.EnableWindow(FALSE);
  SetSheetButtons(false);
}

void AccountPropertyPage::OnButtonOK() {
  ShowFields(false);
  UpdateData(TRUE);
  if (!g_lpApp) return;
  LinkItem* accounts = g_lpApp->UserAccount;
  const bool missing = m_strPassword.IsEmpty() || m_strUserName.IsEmpty() || m_iLifeTimeIndex < 0 ||
                       m_iLifeTimeIndex > 5 || m_iUserLevelIndex < 0 || m_iUserLevelIndex > 3;
  auto nameTaken = [&](int except) {
    for (int i = 0; i < 5; ++i)
      if (i != except && accounts[i].dwUsed && accounts[i].strUserName == m_strUserName)
        return true;
    return false;
  };
  if (m_bEditMode == 0) {
    SetSheetButtons(true);
    if (missing) {
      AfxMessageBox("Add the account is failed");
      return;
    }
    if (nameTaken(-1)) {
      AfxMessageBox("Username is existed.");
      return;
    }
    if (m_wUserCount >= 5) {
      AfxMessageBox("Account memory is not enough");
      return;
    }
    if (m_wUserCount >= m_uMaxUsers) {
      AfxMessageBox("Add the account is failed");
      return;
    }
    const int n = m_wUserCount;
    m_UserList.InsertItem(n, m_strUserName);
    m_UserList.SetItemText(n, 1, m_strUserLevelText[m_iUserLevelIndex]);
    m_UserList.SetItemText(n, 2, m_strLifeTimeText[m_iLifeTimeIndex]);
    LinkItem& entry = accounts[n];
    entry.bLevel = kLevels[m_iUserLevelIndex];
    entry.lLifeTime = kLifeMinutes[m_iLifeTimeIndex];
    entry.strUserName = m_strUserName;
    entry.strPassword = m_strPassword;
    entry.dwUsed = 1;
    ++m_wUserCount;
    m_fAccountsChanged = 1;
    return;
  }
  const int row = SelectedRow();
  m_UserList.EnableWindow(TRUE);
  SetSheetButtons(true);
  if (missing || row < 0 || row >= 5) {
    AfxMessageBox("Edit the account is failed");
    return;
  }
  if (nameTaken(row)) {
    AfxMessageBox("Username is existed.");
    return;
  }
  LinkItem& entry = accounts[row];
  if (m_fOwnAccount)
    m_iUserLevelIndex = 0;  // the logged-in account keeps its level
  else
    entry.bLevel = kLevels[m_iUserLevelIndex];
  entry.lLifeTime = kLifeMinutes[m_iLifeTimeIndex];
  if (m_fOwnAccount) {
    // The client logs in with the new values once the device has them.
    m_fLoginChangePending = 1;
    m_strPendingLoginUser = m_strUserName;
    m_strPendingLoginPassword = m_strPassword;
  }
  entry.strUserName = m_strUserName;
  entry.strPassword = m_strPassword;
  m_UserList.SetItemText(row, 0, m_strUserName);
  m_UserList.SetItemText(row, 1, m_strUserLevelText[m_iUserLevelIndex]);
  m_UserList.SetItemText(row, 2, m_strLifeTimeText[m_iLifeTimeIndex]);
  m_fAccountsChanged = 1;
  m_fOwnAccount = 0;
}

void AccountPropertyPage::OnButtonExit() {
  ShowFields(false);
  m_iLifeTimeIndex = m_iUserLevelIndex = -1;
  m_strUserName.Empty();
  m_strPassword.Empty();
  UpdateData(FALSE);
  m_UserList.EnableWindow(TRUE);
  SetSheetButtons(true);
}

void AccountPropertyPage::OnButtonDelete() {
  if (m_wUserCount == 0) AfxMessageBox("No item could be deleted");
  const int row = SelectedRow();
  if (row < 0) {
    AfxMessageBox("You should select a account before press delete button");
    return;
  }
  if (!g_lpApp || row >= 5) return;
  LinkItem* accounts = g_lpApp->UserAccount;
  if (IsLoginName(accounts[row].strUserName)) {
    AfxMessageBox("This account is that you login right now.It couldn't be delete");
    return;
  }
  m_UserList.DeleteItem(row);
  for (int i = row; i < 4; ++i) {
    accounts[i].bLevel = accounts[i + 1].bLevel;
    accounts[i].lLifeTime = accounts[i + 1].lLifeTime;
    accounts[i].strUserName = accounts[i + 1].strUserName;
    accounts[i].strPassword = accounts[i + 1].strPassword;
    accounts[i].dwUsed = accounts[i + 1].dwUsed ? 1 : 0;
  }
  accounts[4].dwUsed = 0;
  if (m_wUserCount > 0) --m_wUserCount;
  m_fAccountsChanged = 1;
}

BOOL AccountPropertyPage::OnKillActive() {
  if (::w32::GetWindowTextLength(::w32::GetDlgItem(m_hWnd, kMaxUsers)) == 0) {
    AfxMessageBox("Max user setting should not be empty");
    return FALSE;
  }
  OnButtonExit();
  return CPropertyPage::OnKillActive();
}

int AccountPropertyPage::CommitLoginChange() {
  if (!m_fLoginChangePending) return 0;
  m_fLoginChangePending = 0;
  if (g_lpApp) {
    g_lpApp->C_SettingINI.m_strUsername = m_strPendingLoginUser;
    g_lpApp->C_SettingINI.m_strPassword = m_strPendingLoginPassword;
  }
  return 1;
}
