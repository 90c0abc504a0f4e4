#include "archive/alarm_data_page.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "archive/system_config.h"
#include "core/app_state.h"
#include "core/dialog_template.h"
#include "core/process_threads.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/msgbox.h"
#include "w32/proc.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int kList = 1364, kDelete = 1068, kClearAll = 1365, kPlay = 1367, kRefresh = 1311,
              kPath = 1040;
const char kNotFound[] = " (File not found)";
const char* const kWriteFailed = kAlarmDbWriteFailedText;
const char* const kReadFailed = kAlarmDbReadFailedText;

constexpr auto Item = DialogItem;

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    // named templates keep ids of their own: the registry is by id
    DialogTemplate t = SansSerifFrame(3001, "Alarm List", kSansPageStyle, 260, 170);
    t.name = "Alarm List";
    t.items = {
        Item(WC_LISTVIEW, kList, "", 5, 5, 250, 110,
             vis | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        Item("Static", -1, "Path : ", 5, 120, 25, 10, WS_VISIBLE),
        Item("Edit", kPath, "", 32, 118, 223, 22,
             vis | WS_BORDER | ES_READONLY | ES_MULTILINE | WS_VSCROLL),
        Item("Button", kDelete, "Delete", 5, 148, 55, 16, vis),
        Item("Button", kClearAll, "Clear All", 68, 148, 55, 16, vis | BS_MULTILINE),
        Item("Button", kPlay, "Play", 131, 148, 55, 16, vis),
        Item("Button", kRefresh, "Refresh", 194, 148, 55, 16, vis),
    };
    RegisterDialogTemplate(t);
  });
}

bool FileOpens(const char* path) {
  HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

CString Field(const char* text, size_t size) { return CString(text, int(strnlen(text, size))); }
CString PathOf(const AlarmDbRecord& r) { return Field(r.szPath, sizeof r.szPath); }

// The entry at visible row `row`: deleted entries are not counted.
AlarmDbRecord* EntryAt(int row) {
  AlarmDbRecord* items = g_SystemConfig.AlarmDB_Items();
  if (!items || row < 0) return nullptr;
  int visible = 0;
  for (DWORD i = 0; i < g_SystemConfig.m_dwAlarmDBItemCount; ++i) {
    if (items[i].bFlags & kAlarmItemDeleted) continue;
    if (visible++ == row) return &items[i];
  }
  return nullptr;
}

bool HasRecords() {
  return g_SystemConfig.AlarmDB_Items() && g_SystemConfig.m_dwAlarmDBItemCount > 0;
}

void AddRow(CListCtrl& list, int row, int number, const AlarmDbRecord& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d", number);
  list.InsertItem(row, text);
  list.SetItemText(row, 1, Field(r.szServer, sizeof r.szServer));
  std::snprintf(text, sizeof text, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", r.stStart.wYear,
                r.stStart.wMonth, r.stStart.wDay, r.stStart.wHour, r.stStart.wMinute,
                r.stStart.wSecond);
  list.SetItemText(row, 2, text);
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(r.dwFrames));
  list.SetItemText(row, 3, text);
}

void StartPlayer(HWND owner, const CString& path) {
  if (!StartPlayerProgram(
          path, nullptr,
          CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS))
    // Titled as the program's other boxes of a player that did not start.
    MessageBox(owner, "Execuate player is failed", GetMessageBoxAppName().c_str(), MB_OK);
}

void Columns(CListCtrl& list) {
  while (list.DeleteColumn(0)) {
  }
  list.DeleteAllItems();
  list.InsertColumn(0, "NO.", LVCFMT_LEFT, 40);
  list.InsertColumn(1, "IP Address", LVCFMT_LEFT, 90);
  list.InsertColumn(2, "Time", LVCFMT_LEFT, 130);
  list.InsertColumn(3, "Frame", LVCFMT_LEFT, 100);
}

}  // namespace

BEGIN_MESSAGE_MAP(AlarmDataPage, CPropertyPage)
ON_BN_CLICKED(kRefresh, &AlarmDataPage::OnButtonRefresh)
ON_NOTIFY(NM_CLICK, kList, &AlarmDataPage::OnClickList1364)
ON_NOTIFY(NM_DBLCLK, kList, &AlarmDataPage::OnDblclkList1364)
ON_BN_CLICKED(kPlay, &AlarmDataPage::OnButtonPlay)
ON_BN_CLICKED(kDelete, &AlarmDataPage::OnButtonDelete)
ON_BN_CLICKED(kClearAll, &AlarmDataPage::OnButtonClearAll)
END_MESSAGE_MAP()

AlarmDataPage::AlarmDataPage() : CPropertyPage("Alarm List") { RegisterTemplate(); }

void AlarmDataPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_List);
  DDX_Text(dx, kPath, m_strPath);
}

BOOL AlarmDataPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_bInitialized = 1;
  LoadAlarmList();
  return TRUE;
}

BOOL AlarmDataPage::OnSetActive() {
  m_bInitialized = 0;
  return CPropertyPage::OnSetActive();
}

int AlarmDataPage::LoadAlarmList() {
  Columns(m_List);
  const CString path = SystemConfig::AlarmDB_DefaultPath();
  g_SystemConfig.m_strAlarmDBPath = path;
  HANDLE f = INVALID_HANDLE_VALUE;
  AlarmDbHeader header = {};
  // A missing list is created empty by the opener, under the list's lock.
  switch (g_SystemConfig.AlarmDB_OpenList(path, &f, &header, true)) {
    case AlarmDbFile::kMissing:
    case AlarmDbFile::kNotOpened:
      // Something that cannot be opened is left as it is: an empty list.
      g_SystemConfig.AlarmDB_FreeBuffer();
      m_strPath.Empty();
      UpdateData(FALSE);
      return 1;
    case AlarmDbFile::kShort:
      // Too short for a header, it holds no entry. It is kept: the recorder
      // writes its new list over it, maybe while the box is up.
      CloseHandle(f);
      g_SystemConfig.AlarmDB_FreeBuffer();
      MessageBox(kReadFailed);
      return 0;
    case AlarmDbFile::kUnreadable:
      // A read error: the list may be whole and readable later, so it is kept.
      g_SystemConfig.AlarmDB_FreeBuffer();
      MessageBox(kReadFailed);
      return 0;
    case AlarmDbFile::kMovedAside:
    case AlarmDbFile::kNotMoved:
      // Not an alarm list: moved aside whole where it could be, and the next
      // alarm starts a new list.
      g_SystemConfig.m_Header = header;
      g_SystemConfig.AlarmDB_FreeBuffer();
      return 0;
    case AlarmDbFile::kList:
      break;
  }
  g_SystemConfig.m_Header = header;
  if (header.wCount == 0) {
    g_SystemConfig.AlarmDB_FreeBuffer();
    CloseHandle(f);
    m_strPath.Empty();
    UpdateData(FALSE);
    return 1;
  }
  g_SystemConfig.AlarmDB_AllocateBuffer();
  AlarmDbRecord* items = g_SystemConfig.AlarmDB_Items();
  DWORD read = 0, got = 0;
  for (; items && read < g_SystemConfig.m_dwAlarmDBItemCount; ++read) {
    AlarmDbRecord& r = items[read];
    if (!ReadFile(f, &r, sizeof r, &got, nullptr) || got != sizeof r) break;
    AddRow(m_List, int(read), int(read) + 1, r);
    r.bFlags = FileOpens(PathOf(r)) ? 0 : kAlarmItemFileMissing;
  }
  // A file shorter than its count: only the records read are listed and kept.
  g_SystemConfig.m_dwAlarmDBItemCount = read;
  if (read > 0) {
    m_strPath = PathOf(items[0]);
    if (items[0].bFlags == kAlarmItemFileMissing) m_strPath += kNotFound;
    m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    m_strPath.Empty();
  }
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CloseHandle(f);
  UpdateData(FALSE);
  return 1;
}

void AlarmDataPage::OnClickList1364(NMHDR*, LRESULT* result) {
  *result = 0;
  if (!HasRecords()) return;
  const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  m_iSelectedRow = row;
  const AlarmDbRecord* r = EntryAt(row);
  if (!r) return;
  m_strPath = PathOf(*r);
  if (!FileOpens(m_strPath)) m_strPath += kNotFound;
  UpdateData(FALSE);
}

void AlarmDataPage::OnDblclkList1364(NMHDR*, LRESULT* result) {
  *result = 0;
  if (!HasRecords()) return;
  const AlarmDbRecord* r = EntryAt(m_List.GetNextItem(-1, LVNI_SELECTED));
  if (!r || !FileOpens(PathOf(*r))) return;
  m_strPath = PathOf(*r);
  StartPlayer(m_hWnd, m_strPath);
  UpdateData(FALSE);
}

void AlarmDataPage::OnButtonPlay() {
  if (!HasRecords()) return;
  if (!FileOpens(m_strPath)) return;
  StartPlayer(m_hWnd, m_strPath);
}

void AlarmDataPage::OnButtonDelete() {
  if (!HasRecords()) {
    MessageBox("No item could be deleted");
    return;
  }
  g_SystemConfig.m_fDirty = 1;
  const int selected = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (selected < 0) {
    MessageBox("You should select a account before press delete button");
    return;
  }
  m_List.DeleteAllItems();
  if (AlarmDbRecord* victim = EntryAt(selected)) victim->bFlags = kAlarmItemDeleted;
  int rows = 0;
  AlarmDbRecord* items = g_SystemConfig.AlarmDB_Items();
  for (DWORD i = 0; i < g_SystemConfig.m_dwAlarmDBItemCount; ++i) {
    AlarmDbRecord& r = items[i];
    if (r.bFlags & kAlarmItemDeleted) continue;
    if (FileOpens(PathOf(r)))
      r.bFlags &= ~kAlarmItemFileMissing;
    else
      r.bFlags |= kAlarmItemFileMissing;
    AddRow(m_List, rows, rows + 1, r);
    ++rows;
  }
  const int choose = selected < rows - 1 ? selected : 0;
  // A list that cannot be written stays as it was; the reload shows it.
  if (!g_SystemConfig.AlarmDB_SaveFile()) MessageBox(kWriteFailed);
  // The rewrite releases the copy: the list is read again, so the rows keep
  // a copy behind them and a second Delete reaches the file too.
  LoadAlarmList();
  if (const AlarmDbRecord* r = EntryAt(choose)) {
    m_strPath = PathOf(*r);
    if (r->bFlags & kAlarmItemFileMissing) m_strPath += kNotFound;
    m_List.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.SetItemState(choose, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    m_strPath.Empty();
  }
  UpdateData(FALSE);
}

void AlarmDataPage::OnButtonClearAll() {
  if (!HasRecords()) return;
  g_SystemConfig.m_fDirty = 1;
  m_List.DeleteAllItems();
  AlarmDbRecord* items = g_SystemConfig.AlarmDB_Items();
  for (DWORD i = 0; i < g_SystemConfig.m_dwAlarmDBItemCount; ++i)
    items[i].bFlags = kAlarmItemDeleted;
  m_strPath.Empty();
  if (!g_SystemConfig.AlarmDB_SaveFile()) MessageBox(kWriteFailed);
  LoadAlarmList();
  UpdateData(FALSE);
}

void AlarmDataPage::RefillList() {
  Columns(m_List);
  if (g_SystemConfig.m_Header.wMagic != kAlarmDbMagic) {
    MessageBox("File format is wrong");
    return;
  }
  AlarmDbRecord* items = g_SystemConfig.AlarmDB_Items();
  if (!items) return;
  for (DWORD i = 0; i < g_SystemConfig.m_dwAlarmDBItemCount; ++i)
    AddRow(m_List, int(i), int(i), items[i]);
  if (g_SystemConfig.m_dwAlarmDBItemCount > 0) {
    m_strPath = PathOf(items[0]);
    if (!FileOpens(m_strPath)) m_strPath += kNotFound;
  }
  UpdateData(FALSE);
}
