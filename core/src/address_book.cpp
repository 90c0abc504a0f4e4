#include "core/address_book.h"

#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "core/dialog_template.h"
#include "core/program_folder.h"
#include "w32/dialogs.h"
#include "w32/fs.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int IDC_LIST_USER = 1232, IDC_LIST_ADDRESS = 1233, IDC_LIST_PORT = 1242,
              IDC_LIST_COMMENT = 1235, IDC_SCROLL = 1234, IDC_EDIT_USER = 1238,
              IDC_EDIT_ADDRESS = 1042, IDC_EDIT_PORT = 1240, IDC_EDIT_COMMENT = 1239,
              IDC_OK_ENTRY = 1244, IDC_ADD = 1118, IDC_DELETE = 1117, IDC_EDIT = 1119,
              IDC_SELECT = 1029;
constexpr char kFileName[] = "IPRecord.dat";
constexpr char kTempName[] = "IPRecord.dat.new";

constexpr auto Item = ShownItem;

void RegisterAddressBookTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate t = DialogFrame(IDD_ADDRESS_BOOK, "IP Address Book",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 229, 126);
    const DWORD list = WS_BORDER | LBS_NOTIFY | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    const DWORD edit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    t.items = {
        Item("Static", -1, "User", 5, 3, 35, 12, SS_CENTER),
        Item("Static", -1, "IP Address", 40, 3, 90, 12, SS_CENTER),
        Item("Static", -1, "Port", 130, 3, 25, 12, SS_CENTER),
        Item("Static", -1, "Comment", 155, 3, 50, 12, SS_CENTER),
        Item("ListBox", IDC_LIST_USER, "", 5, 15, 35, 85, list),
        Item("ListBox", IDC_LIST_ADDRESS, "", 40, 15, 90, 85, list),
        Item("ListBox", IDC_LIST_PORT, "", 130, 15, 25, 85, list),
        Item("ListBox", IDC_LIST_COMMENT, "", 155, 15, 50, 85, list),
        Item("ScrollBar", IDC_SCROLL, "", 205, 3, 14, 97, SBS_VERT),
        Item("Edit", IDC_EDIT_USER, "", 5, 100, 35, 15, edit),
        Item("Edit", IDC_EDIT_ADDRESS, "", 40, 100, 90, 15, edit),
        Item("Edit", IDC_EDIT_PORT, "", 130, 100, 25, 15, edit | ES_NUMBER),
        Item("Edit", IDC_EDIT_COMMENT, "", 155, 100, 50, 15, edit),
        Item("Button", IDC_OK_ENTRY, "OK", 205, 100, 14, 15, button),
        Item("Button", IDC_ADD, "ADD", 4, 107, 35, 15, button),
        Item("Button", IDC_DELETE, "DELETE", 49, 107, 35, 15, button),
        Item("Button", IDC_EDIT, "EDIT", 94, 107, 35, 15, button),
        Item("Button", IDC_SELECT, "SELECT", 139, 107, 35, 15, button),
        Item("Button", IDOK, "CANCEL", 184, 107, 35, 15, BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    RegisterDialogTemplate(t);
  });
}

DWORD Get32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

CString TextAt(const BYTE* p) {
  // At most 127 characters: the last byte of the field is its terminator.
  const std::size_t n = strnlen(reinterpret_cast<const char*>(p), kAddressTextSize - 1);
  return CString(std::string(reinterpret_cast<const char*>(p), n).c_str());
}

void PutText(BYTE* p, const CString& text) {
  const std::size_t n = std::min<std::size_t>(text.GetLength(), kAddressTextSize - 1);
  std::memcpy(p, static_cast<const char*>(text), n);
}

// The leading decimal digits of a text (0 when there are none), as the
// port column stores them.
int LeadingNumber(const CString& text) {
  int value = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

CString Decimal(long value) {
  CString s;
  s.Format("%ld", value);
  return s;
}

}  // namespace

bool ParseAddressRecord(const BYTE (&r)[kAddressRecordSize], AddressBookEntry* entry) {
  if (Get32(r) != kAddressCheckUser || Get32(r + 132) != kAddressCheckAddress ||
      Get32(r + 264) != kAddressCheckComment)
    return false;
  entry->user = TextAt(r + 4);
  entry->address = TextAt(r + 136);
  entry->comment = TextAt(r + 268);
  entry->port = static_cast<WORD>(r[396] | r[397] << 8);
  return true;
}

void BuildAddressRecord(const AddressBookEntry& entry, BYTE (&r)[kAddressRecordSize]) {
  std::memset(r, 0, sizeof(r));
  Put32(r, kAddressCheckUser);
  PutText(r + 4, entry.user);
  Put32(r + 132, kAddressCheckAddress);
  PutText(r + 136, entry.address);
  Put32(r + 264, kAddressCheckComment);
  PutText(r + 268, entry.comment);
  r[396] = static_cast<BYTE>(entry.port);
  r[397] = static_cast<BYTE>(entry.port >> 8);
}

BEGIN_MESSAGE_MAP(CAddressBookDialog, CDialog)
ON_BN_CLICKED(IDC_ADD, &CAddressBookDialog::OnAdd)
ON_BN_CLICKED(IDC_OK_ENTRY, &CAddressBookDialog::OnOkButton)
ON_BN_CLICKED(IDC_EDIT, &CAddressBookDialog::OnEditButton)
ON_BN_CLICKED(IDC_DELETE, &CAddressBookDialog::OnButtonDelete)
ON_BN_CLICKED(IDC_SELECT, &CAddressBookDialog::OnSelect)
ON_WM_VSCROLL()
ON_LBN_SELCHANGE(IDC_LIST_USER, &CAddressBookDialog::OnSelchangeUserList)
ON_LBN_SELCHANGE(IDC_LIST_ADDRESS, &CAddressBookDialog::OnSelchangeIpAddressList)
ON_LBN_SELCHANGE(IDC_LIST_PORT, &CAddressBookDialog::OnSelchangeMajorPortList)
ON_LBN_SELCHANGE(IDC_LIST_COMMENT, &CAddressBookDialog::OnSelchangeCommentList)
ON_LBN_DBLCLK(IDC_LIST_USER, &CAddressBookDialog::OnDblclkList)
ON_LBN_DBLCLK(IDC_LIST_ADDRESS, &CAddressBookDialog::OnDblclkList)
ON_LBN_DBLCLK(IDC_LIST_COMMENT, &CAddressBookDialog::OnDblclkList)
END_MESSAGE_MAP()

CAddressBookDialog::CAddressBookDialog(CWnd* parent)
    : CDialog((RegisterAddressBookTemplate(), IDD_ADDRESS_BOOK), parent) {}

CAddressBookDialog::~CAddressBookDialog() {
  Save();
  m_arrUser.clear();
  m_arrAddress.clear();
  m_arrPort.clear();
  m_arrComment.clear();
}

CString CAddressBookDialog::FilePath() const { return ProgramFolderFile(kFileName); }

void CAddressBookDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SCROLL, m_scrollBar);
  DDX_Control(dx, IDC_LIST_USER, m_listUser);
  DDX_Control(dx, IDC_LIST_ADDRESS, m_listAddress);
  DDX_Control(dx, IDC_LIST_PORT, m_listPort);
  DDX_Control(dx, IDC_LIST_COMMENT, m_listComment);
  DDX_Text(dx, IDC_EDIT_COMMENT, m_strComment);
  DDX_Text(dx, IDC_EDIT_USER, m_strUserName);
  DDV_MaxChars(dx, m_strUserName, 15);
  DDX_Text(dx, IDC_EDIT_ADDRESS, m_strAddress);
  DDX_Text(dx, IDC_EDIT_PORT, m_iMajorPort);
}

void CAddressBookDialog::ShowEditGroup(bool edit) {
  for (int id : {IDC_OK_ENTRY, IDC_EDIT_USER, IDC_EDIT_ADDRESS, IDC_EDIT_PORT, IDC_EDIT_COMMENT})
    GetDlgItem(id)->ShowWindow(edit ? SW_SHOW : SW_HIDE);
  for (int id : {IDC_ADD, IDC_DELETE, IDC_SELECT, IDOK, IDC_EDIT})
    GetDlgItem(id)->ShowWindow(edit ? SW_HIDE : SW_SHOW);
}

void CAddressBookDialog::SelectRow(int row) {
  m_listUser.SetCurSel(row);
  m_listAddress.SetCurSel(row);
  m_listPort.SetCurSel(row);
  m_listComment.SetCurSel(row);
}

void CAddressBookDialog::UpdateScroll(int position) {
  m_scrollBar.SetScrollRange(0, m_iUserNumber - 1);
  m_scrollBar.SetScrollPos(position);
  m_scrollBar.EnableWindow(m_iUserNumber >= 11);
}

void CAddressBookDialog::AppendEntry(const CString& user, const CString& address,
                                     const CString& port, const CString& comment) {
  m_arrUser.push_back(user);
  m_listUser.AddString(user);
  m_arrAddress.push_back(address);
  m_listAddress.AddString(address);
  m_arrComment.push_back(comment);
  m_listComment.AddString(comment);
  m_arrPort.push_back(port);
  m_listPort.AddString(port);
  ++m_iUserNumber;
  UpdateScroll(m_iUserNumber - 1);
  SelectRow(m_iUserNumber - 1);
}

BOOL CAddressBookDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_scrollBar.EnableWindow(FALSE);
  ShowEditGroup(false);
  GetDlgItem(IDC_ADD)->ShowWindow(SW_SHOW);
  m_listAddress.SetColumnWidth(300);
  // The user names and the comments run to the edge of their boxes like the
  // addresses, rather than being cut at the lists' default column width.
  m_listUser.SetColumnWidth(300);
  m_listComment.SetColumnWidth(300);

  m_hFile = CreateFile(FilePath(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (m_hFile == INVALID_HANDLE_VALUE) {
    m_hFile = 0;
    EndDialog(-1);
    return TRUE;
  }
  const DWORD count = GetFileSize(m_hFile, nullptr) / kAddressRecordSize;
  for (DWORD i = 0; i < count; ++i) {
    BYTE record[kAddressRecordSize] = {};
    DWORD read = 0;
    AddressBookEntry entry;
    if (!ReadFile(m_hFile, record, sizeof(record), &read, nullptr) || read != sizeof(record) ||
        !ParseAddressRecord(record, &entry)) {
      // The file is left as it was: nothing is written back.
      CloseHandle(m_hFile);
      m_hFile = 0;
      EndDialog(-1);
      return TRUE;
    }
    m_iMajorPort = entry.port;
    AppendEntry(entry.user, entry.address, Decimal(entry.port), entry.comment);
  }
  return TRUE;
}

// Writes the whole book to a new file beside the old one and puts it in the
// old one's place only when every record was written, so a failed write
// (a full disc) leaves the previous book whole.
void CAddressBookDialog::Save() {
  if (m_hFile == 0) return;
  CloseHandle(m_hFile);
  m_hFile = 0;
  const CString temp = ProgramFolderFile(kTempName);
  HANDLE out = CreateFile(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (out == INVALID_HANDLE_VALUE) return;
  bool written = true;
  for (std::size_t i = 0; i < m_arrUser.size() && written; ++i) {
    AddressBookEntry entry;
    entry.user = m_arrUser[i];
    entry.address = i < m_arrAddress.size() ? m_arrAddress[i] : CString();
    entry.comment = i < m_arrComment.size() ? m_arrComment[i] : CString();
    entry.port = static_cast<WORD>(i < m_arrPort.size() ? LeadingNumber(m_arrPort[i]) : 0);
    BYTE record[kAddressRecordSize];
    BuildAddressRecord(entry, record);
    DWORD done = 0;
    written = WriteFile(out, record, sizeof(record), &done, nullptr) && done == sizeof(record);
  }
  CloseHandle(out);
  if (!written || !MoveFileEx(temp, FilePath(), MOVEFILE_REPLACE_EXISTING)) DeleteFile(temp);
}

void CAddressBookDialog::OnOK() { CDialog::OnOK(); }

void CAddressBookDialog::OnAdd() {
  m_wEditKind = 1;
  if (m_fAddMode == 0) {
    // A new entry starts blank, whatever an earlier entry or EDIT left in
    // the edits (the port as the book opens, "0").
    m_strUserName.Empty();
    m_strAddress.Empty();
    m_strComment.Empty();
    m_iMajorPort = 0;
    UpdateData(FALSE);
    ShowEditGroup(true);
    m_fAddMode = 1;
  }
}

void CAddressBookDialog::OnOkButton() {
  if (m_wEditKind == 1) {
    // A refused entry keeps the edits open with what was typed, and the
    // field to correct takes the focus.
    if (!UpdateData(TRUE)) return;  // the framework's prompt has named the field
    int refused = 0;
    if (m_strUserName.IsEmpty() || m_strAddress.IsEmpty()) {
      AfxMessageBox(4079, MB_OK);
      refused = m_strUserName.IsEmpty() ? IDC_EDIT_USER : IDC_EDIT_ADDRESS;
    } else if (m_iMajorPort < 1 || m_iMajorPort > 9999) {
      AfxMessageBox(4053, MB_OK);
      refused = IDC_EDIT_PORT;
    }
    if (refused != 0) {
      GetDlgItem(refused)->SetFocus();
      return;
    }
    ShowEditGroup(false);
    m_strPort = Decimal(m_iMajorPort);
    AppendEntry(m_strUserName, m_strAddress, m_strPort, m_strComment);
    m_fAddMode = 0;
  } else if (m_wEditKind == 2) {
    const int row = m_listUser.GetCurSel();
    if (!UpdateData(TRUE)) return;
    m_strPort = Decimal(m_iMajorPort);
    if (row >= 0 && row < m_iUserNumber) {
      m_arrUser[row] = m_strUserName;
      m_arrAddress[row] = m_strAddress;
      m_arrPort[row] = m_strPort;
      m_arrComment[row] = m_strComment;
      const std::pair<CListBox*, const CString*> lists[] = {{&m_listUser, &m_strUserName},
                                                            {&m_listAddress, &m_strAddress},
                                                            {&m_listPort, &m_strPort},
                                                            {&m_listComment, &m_strComment}};
      for (const auto& [list, text] : lists) {
        list->DeleteString(row);
        list->InsertString(row, *text);
      }
    }
    ShowEditGroup(false);
    for (CListBox* list : {&m_listUser, &m_listAddress, &m_listPort, &m_listComment})
      list->EnableWindow(TRUE);
    SelectRow(row);
  }
}

void CAddressBookDialog::OnEditButton() {
  const int row = m_listUser.GetCurSel();
  if (row < 0) {
    AfxMessageBox(4052, MB_OK);
    return;
  }
  m_wEditKind = 2;
  m_strUserName = m_arrUser[row];
  m_strAddress = m_arrAddress[row];
  m_strPort = m_arrPort[row];
  m_strComment = m_arrComment[row];
  m_iMajorPort = LeadingNumber(m_strPort);
  UpdateData(FALSE);
  ShowEditGroup(true);
  for (CListBox* list : {&m_listUser, &m_listAddress, &m_listPort, &m_listComment})
    list->EnableWindow(FALSE);
}

void CAddressBookDialog::OnButtonDelete() {
  const int row = m_listUser.GetCurSel();
  if (row < 0) {
    AfxMessageBox(4052, MB_OK);
    return;
  }
  m_arrUser.erase(m_arrUser.begin() + row);
  m_arrAddress.erase(m_arrAddress.begin() + row);
  m_arrPort.erase(m_arrPort.begin() + row);
  m_arrComment.erase(m_arrComment.begin() + row);
  for (CListBox* list : {&m_listUser, &m_listAddress, &m_listPort, &m_listComment})
    list->DeleteString(row);
  --m_iUserNumber;
  if (m_iUserNumber > 0) {
    UpdateScroll(m_iUserNumber - 1);
    SelectRow(m_iUserNumber - 1);
  }
}

void CAddressBookDialog::OnSelect() {
  m_nCurSel = m_listUser.GetCurSel();
  if (m_nCurSel < 0) {
    AfxMessageBox(4050, MB_OK);
    return;
  }
  m_strUserName = m_arrUser[m_nCurSel];
  m_strComment = m_arrComment[m_nCurSel];
  m_strAddress = m_arrAddress[m_nCurSel];
  m_strPort = m_arrPort[m_nCurSel];
  m_iMajorPort = LeadingNumber(m_strPort);
  EndDialog(kSelected);
}

void CAddressBookDialog::OnVScroll(UINT code, SHORT pos, CScrollBar* bar) {
  if (bar != nullptr && bar->m_hWnd == m_scrollBar.m_hWnd) {
    int row = m_scrollBar.GetScrollPos();
    switch (code) {
      case SB_LINEUP:
        row -= 1;
        break;
      case SB_LINEDOWN:
        row += 1;
        break;
      case SB_PAGEUP:
        row -= 5;
        break;
      case SB_PAGEDOWN:
        row += 5;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        row = pos;
        break;
      default:
        break;
    }
    if (row > m_iUserNumber - 1) row = m_iUserNumber - 1;
    if (row < 0) row = 0;
    m_scrollBar.SetScrollPos(row);
    SelectRow(row);
  }
  Default();
}

void CAddressBookDialog::SyncRows(CListBox& source) {
  m_nCurSel = source.GetCurSel();
  if (m_nCurSel >= 0 && m_nCurSel < m_iUserNumber) {
    for (CListBox* list : {&m_listUser, &m_listAddress, &m_listPort, &m_listComment})
      if (list != &source) list->SetCurSel(m_nCurSel);
  }
  m_scrollBar.SetScrollPos(m_nCurSel);
  m_scrollBar.EnableWindow(m_iUserNumber >= 11);
}

void CAddressBookDialog::OnSelchangeUserList() { SyncRows(m_listUser); }
void CAddressBookDialog::OnSelchangeIpAddressList() { SyncRows(m_listAddress); }
void CAddressBookDialog::OnSelchangeMajorPortList() { SyncRows(m_listPort); }
void CAddressBookDialog::OnSelchangeCommentList() { SyncRows(m_listComment); }

int PrepareIPRecordFile() {
  // There is no system folder copy to fall back on here: a missing book
  // starts empty.
  const CString path = ProgramFolderFile(kFileName);
  if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) return 1;
  HANDLE h = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return 1;
}
