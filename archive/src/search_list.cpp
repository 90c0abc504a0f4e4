#include "archive/search_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "config/progress_request.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/dialog_template.h"
#include "core/transport.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/resources.h"

using namespace w32;

BYTE g_PlaybackRequest[12] = {};

namespace {

constexpr WORD kTimeout = 15;
constexpr DWORD kReplySize = 2048;
constexpr UINT kMaxList = 2048;
constexpr int kHdd = 1195, kType = 1196, kMax = 1040, kDownloadList = 1068;
constexpr int kList = 1458, kAlarm = 1462, kManual = 1460, kMotion = 1463, kSystem = 1456,
              kTimer = 1464, kDownload = 1068;

constexpr auto Item = DialogItem;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    DialogTemplate page = SansSerifFrame(CEventPage::IDD, "Search List", kSansPageStyle, 230, 130);
    page.items = {
        Item("Static", -1, "HDD Number :", 10, 12, 70, 10, WS_VISIBLE),
        Item("ComboBox", kHdd, "", 90, 10, 100, 80, vis | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("Static", -1, "List Type :", 10, 32, 70, 10, WS_VISIBLE),
        Item("ComboBox", kType, "", 90, 30, 100, 80, vis | WS_VSCROLL | CBS_DROPDOWNLIST),
        Item("Static", -1, "Max List Number :", 10, 52, 70, 10, WS_VISIBLE),
        Item("Edit", kMax, "", 90, 50, 60, 13, vis | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL),
        Item("Button", kDownloadList, "Download HDD List", 60, 80, 100, 16, vis),
    };
    page.items[3].listItems = {"ALL", "MANUAL", "SYSTEM", "ALARM", "MOTION"};
    RegisterDialogTemplate(page);

    DialogTemplate full =
        SansSerifFrame(CFullListDialog::IDD, "Full List", kSansDialogStyle, 400, 250);
    full.items = {
        Item(WC_LISTVIEW, kList, "", 7, 7, 386, 200,
             vis | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS),
        Item("Button", kAlarm, "ALARM", 10, 212, 50, 12, vis | BS_AUTOCHECKBOX),
        Item("Button", kManual, "MANUAL", 65, 212, 50, 12, vis | BS_AUTOCHECKBOX),
        Item("Button", kMotion, "MOTION", 120, 212, 50, 12, vis | BS_AUTOCHECKBOX),
        Item("Button", kSystem, "SYSTEM", 175, 212, 50, 12, vis | BS_AUTOCHECKBOX),
        Item("Button", kTimer, "TIMER", 230, 212, 50, 12, vis | BS_AUTOCHECKBOX),
        Item("Button", kDownload, "Download", 260, 230, 60, 14, vis),
        Item("Button", IDOK, "Exit", 330, 230, 60, 14, vis | BS_DEFPUSHBUTTON),
    };
    RegisterDialogTemplate(full);
  });
}

const char* const kTitles[] = {"Full Record List",  "Manual Record List", "System Record List",
                               "Alarm Record List", "Motion Record List", "Timer Record List"};
const char* const kTypeParam[] = {"8", "3", "15", "0", "1"};

}  // namespace

CString HddName(int bit) {
  static const char* const kNames[] = {"MASTER1", "SLAVE1", "MASTER2", "SLAVE2"};
  if (bit >= 0 && bit < 4) return kNames[bit];
  char buf[16];
  std::snprintf(buf, sizeof buf, "EXT-%.2d", bit - 3);
  return buf;
}

HddList ReadHddList(const BYTE* reply) {
  HddList list;
  std::memcpy(list.map, reply, sizeof list.map);
  list.extra = reply[sizeof list.map];
  return list;
}

bool RequestHddMap(BYTE (&map)[32], BYTE& extra) {
  CCgiRequest request(CGI_GET_DVR_HDD);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  BYTE reply[1024] = {};
  LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_DVR_HDD, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        sizeof reply, &length, kTimeout, kTimeout))
    return false;
  const HddList disks = ReadHddList(reply);
  std::memcpy(map, disks.map, sizeof map);
  extra = disks.extra;
  return true;
}

int AddHddNames(CComboBox& combo, const BYTE (&map)[32],
                const std::function<void(int bit, int index)>& added) {
  int index = 0;
  for (int b = 0; b < 256; ++b) {
    if (!(map[b / 8] >> (b % 8) & 1)) continue;
    combo.AddString(HddName(b));
    if (added) added(b, index);
    ++index;
  }
  return index;
}

std::vector<RecordListEntry> ParseSearchReply(const BYTE* reply, long length) {
  std::vector<RecordListEntry> out;
  if (length < 4) return out;
  const long claimed = reply[2] | reply[3] << 8;
  const long n = std::min(claimed, length - 4) / 16;
  for (long i = 0; i < n; ++i) {
    RecordListEntry e;
    std::memcpy(e.data(), reply + 4 + i * 16, 16);
    out.push_back(e);
  }
  return out;
}

// ---------------------------------------------------------------- Full List

BEGIN_MESSAGE_MAP(CFullListDialog, CDialog)
ON_BN_CLICKED(kAlarm, &CFullListDialog::OnAlarm)
ON_BN_CLICKED(kManual, &CFullListDialog::OnManual)
ON_BN_CLICKED(kMotion, &CFullListDialog::OnMotion)
ON_BN_CLICKED(kSystem, &CFullListDialog::OnSystem)
ON_BN_CLICKED(kTimer, &CFullListDialog::OnTimer)
ON_BN_CLICKED(kDownload, &CFullListDialog::OnDownload)
ON_NOTIFY(NM_DBLCLK, kList, &CFullListDialog::OnDblClkList)
END_MESSAGE_MAP()

CFullListDialog::CFullListDialog(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplates(); }

CFullListDialog::CFullListDialog(CWnd* parent, const std::vector<RecordListEntry>* entries,
                                 const CString& title, BYTE hddIndex, BYTE listType)
    : CDialog(IDD, parent),
      m_pEntries(entries),
      m_strTitle(title),
      m_byHddIndex(hddIndex),
      m_byListType(listType) {
  RegisterTemplates();
}

void CFullListDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kList, m_List);
  DDX_Check(dx, kAlarm, m_bShowAlarm);
  DDX_Check(dx, kManual, m_bShowManual);
  DDX_Check(dx, kMotion, m_bShowMotion);
  DDX_Check(dx, kSystem, m_bShowSystem);
  DDX_Check(dx, kTimer, m_bShowTimer);
}

bool CFullListDialog::Shown(BYTE code) const {
  if (code < 16) return m_bShowAlarm;
  if (code < 32) return m_bShowMotion;
  if (code == 48) return m_bShowManual;
  if (code == 240) return m_bShowSystem;
  if (code == 32) return m_bShowAlarm && m_bShowManual && m_bShowMotion && m_bShowSystem;
  return false;
}

namespace {

void AddRow(CListCtrl& list, int row, int entryIndex, const RecordListEntry& e) {
  char text[48];
  std::snprintf(text, sizeof text, "%2d", row + 1);
  list.InsertItem(row, text);
  list.SetItemData(row, DWORD_PTR(entryIndex));
  const BYTE code = e[7];
  const char* event = "";
  char channel[8] = "";
  if (code < 32) {
    event = code < 16 ? "ALARM" : "MOTION";
    std::snprintf(channel, sizeof channel, "%2d", (code & 15) + 1);
  } else if (code == 32 || code == 48 || code == 240) {
    event = code == 32 ? "TIMER" : code == 48 ? "MANUAL" : "SYSTEM";
    std::strcpy(channel, "ALL");
  }
  list.SetItemText(row, 1, event);
  list.SetItemText(row, 2, channel);
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d  %.2d:%.2d:%.2d", e[8] + 2000, e[9], e[10],
                e[11], e[12], e[13]);
  list.SetItemText(row, 3, text);
}

}  // namespace

BOOL CFullListDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strTitle);
  m_List.InsertColumn(0, "NO.", LVCFMT_LEFT, 40);
  m_List.InsertColumn(1, "EVENT", LVCFMT_CENTER, 100);
  m_List.InsertColumn(2, "CHANNEL", LVCFMT_CENTER, 120);
  m_List.InsertColumn(3, "TIME", LVCFMT_CENTER, 250);
  // The first listing shows every entry, also those of codes without a name.
  if (m_pEntries)
    for (size_t i = 0; i < m_pEntries->size(); ++i)
      AddRow(m_List, int(i), int(i), (*m_pEntries)[i]);
  ::ShowWindow(::GetDlgItem(m_hWnd, kTimer), SW_HIDE);
  m_bShowTimer = 0;
  const int only[] = {0, kManual, kSystem, kAlarm, kMotion};
  if (m_byListType >= 1 && m_byListType <= 4) {
    const int keep = only[m_byListType];
    for (int id : {kAlarm, kManual, kMotion, kSystem})
      if (id != keep) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    m_bShowAlarm = keep == kAlarm;
    m_bShowManual = keep == kManual;
    m_bShowMotion = keep == kMotion;
    m_bShowSystem = keep == kSystem;
  } else {
    m_bShowAlarm = m_bShowManual = m_bShowMotion = m_bShowSystem = 1;
  }
  UpdateData(FALSE);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  return TRUE;
}

void CFullListDialog::Rebuild() {
  m_List.DeleteAllItems();
  if (!m_pEntries) return;
  int row = 0;
  for (size_t i = 0; i < m_pEntries->size(); ++i)
    if (Shown((*m_pEntries)[i][7])) AddRow(m_List, row++, int(i), (*m_pEntries)[i]);
}

void CFullListDialog::OnAlarm() {
  m_bShowAlarm = !m_bShowAlarm;
  Rebuild();
  UpdateData(FALSE);
}
void CFullListDialog::OnManual() {
  m_bShowManual = !m_bShowManual;
  Rebuild();
  UpdateData(FALSE);
}
void CFullListDialog::OnMotion() {
  m_bShowMotion = !m_bShowMotion;
  Rebuild();
  UpdateData(FALSE);
}
void CFullListDialog::OnSystem() {
  m_bShowSystem = !m_bShowSystem;
  Rebuild();
  UpdateData(FALSE);
}

int CFullListDialog::RowToRecordIndex(int row) const {
  if (row < 0 || row >= m_List.GetItemCount()) return 0;
  return int(m_List.GetItemData(row));
}

void CFullListDialog::OnDblClkList(NMHDR*, LRESULT* result) {
  *result = 0;
  const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (row >= 0) Choose(row);
}

void CFullListDialog::OnDownload() {
  const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    MessageBox("Please select an item");
    return;
  }
  Choose(row);
}

void CFullListDialog::Choose(int row) {
  if (!m_pEntries || m_pEntries->empty()) return;
  const RecordListEntry& e = (*m_pEntries)[size_t(RowToRecordIndex(row))];
  std::memset(g_PlaybackRequest, 0, sizeof g_PlaybackRequest);
  g_PlaybackRequest[8] = m_byHddIndex;
  const BYTE code = e[7];
  if (code < 32) {
    g_PlaybackRequest[1] = code < 16 ? 0 : 1;
    g_PlaybackRequest[9] = BYTE((code & 15) + 1);
  } else if (code == 48) {
    g_PlaybackRequest[1] = 3;
  } else if (code == 240) {
    g_PlaybackRequest[1] = 15;
  }
  std::memcpy(g_PlaybackRequest + 2, e.data() + 8, 6);
  g_PlaybackRequest[0] = 1;
  ::PostMessage(::GetParent(m_hWnd), WM_PRESETDOWNLOAD, 0, 0);
  EndDialog(0);
}

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(CEventPage, CPropertyPage)
ON_CBN_SELCHANGE(kHdd, &CEventPage::OnSelChangeHdd)
ON_CBN_SELCHANGE(kType, &CEventPage::OnSelChangeType)
ON_CBN_DBLCLK(kHdd, &CEventPage::OnDblClkHdd)
ON_CBN_DBLCLK(kType, &CEventPage::OnDblClkType)
ON_EN_CHANGE(kMax, &CEventPage::OnChangeMax)
ON_BN_CLICKED(kDownloadList, &CEventPage::OnDownloadHddList)
END_MESSAGE_MAP()

CEventPage::CEventPage() : CPropertyPage(IDD) {
  RegisterTemplates();
  std::memset(m_abHddToIndex, 0xFF, sizeof m_abHddToIndex);
  std::memset(m_abIndexToHdd, 0xFF, sizeof m_abIndexToHdd);
}

CEventPage::~CEventPage() = default;

void CEventPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kHdd, m_cbHdd);
  DDX_Control(dx, kType, m_cbType);
  DDX_CBIndex(dx, kHdd, m_iHddIndex);
  DDX_CBIndex(dx, kType, m_iListType);
  DDX_Text(dx, kMax, m_uMaxListNumber);
}

BOOL CEventPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!RequestHddMap(m_abHddMap, m_byHddExtra)) return TRUE;
  const int count = AddHddNames(m_cbHdd, m_abHddMap, [this](int bit, int index) {
    m_iHddIndex = 0;
    m_abIndexToHdd[index] = BYTE(bit);
    m_abHddToIndex[bit] = BYTE(index);
  });
  CSettingINI& s = g_lpApp->C_SettingINI;
  if (count == 0) {
    m_cbHdd.EnableWindow(FALSE);
  } else if (m_abHddToIndex[s.m_wSearchListHDD & 0xFF] != 0xFF) {
    m_iHddIndex = m_abHddToIndex[s.m_wSearchListHDD & 0xFF];
  }
  // The stored number is held to 2048 like a typed one.
  m_uMaxListNumber = std::min<UINT>(s.m_wSearchListMaxNumber, kMaxList);
  m_iListType = s.m_bSearchListType;
  UpdateData(FALSE);
  return TRUE;
}

void CEventPage::OnSelChangeHdd() {
  m_bHddChanged = 1;
  UpdateData(TRUE);
}

void CEventPage::OnSelChangeType() {
  m_bTypeChanged = 1;
  UpdateData(TRUE);
}

void CEventPage::OnChangeMax() {
  m_bMaxChanged = 1;
  char text[32] = {};
  ::GetWindowText(::GetDlgItem(m_hWnd, kMax), text, sizeof text);
  unsigned long value = 0;
  bool any = false;
  for (const char* p = text; *p; ++p)
    if (*p >= '0' && *p <= '9') {
      value = std::min(value * 10 + unsigned(*p - '0'), 0xFFFFFFFFul);
      any = true;
    }
  if (!any) return;
  m_uMaxListNumber = UINT(value);
  if (m_uMaxListNumber > kMaxList) {
    m_uMaxListNumber = kMaxList;
    ::SetWindowText(::GetDlgItem(m_hWnd, kMax), "2048");
  }
}

void CEventPage::OnDownloadHddList() {
  // A field the page refused (it said so) stops the download.
  if (!UpdateData(TRUE)) return;
  if (m_iHddIndex < 0) {
    MessageBox("HDD is not exist");
    return;
  }
  m_arrEntries.clear();
  m_wCurExitListNumber = 0;
  SendProgressRequest(kProgressShow);
  SendProgressRequest(kProgressSetRange, m_uMaxListNumber);
  const int type = std::clamp(m_iListType, 0, 4);
  const char* state = "LAST";
  auto reply = std::make_unique<BYTE[]>(kReplySize);
  while (m_arrEntries.size() < m_uMaxListNumber) {
    CCgiRequest request(CGI_GET_SEARCH_LIST);
    const CString cookie = GetSessionCookie();
    if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
    request.AddParam("STATE", state);
    request.AddIntParam("HDD", m_abIndexToHdd[m_iHddIndex & 0xFF]);
    request.AddParam("TYPE", kTypeParam[type]);
    state = "PREV";
    std::memset(reply.get(), 0, kReplySize);
    LONG length = 0;
    if (!IxtalSendCommand(CGI_GET_SEARCH_LIST, request.GetBuffer(), nullptr, 0, nullptr,
                          reply.get(), kReplySize, &length, kTimeout, kTimeout)) {
      SendProgressRequest(kProgressHide);
      MessageBox("Send command to device is failed !!");
      return;
    }
    // The count is bounded by what arrived, whatever the reply claims.
    const auto page = ParseSearchReply(reply.get(), length);
    for (const auto& e : page) {
      if (m_arrEntries.size() >= m_uMaxListNumber) break;
      m_arrEntries.push_back(e);
      ++m_wCurExitListNumber;
    }
    if (!page.empty()) SendProgressRequest(kProgressSetPosition, m_wCurExitListNumber);
    if (page.size() < 10) {
      Sleep(500);
      SendProgressRequest(kProgressHide);
      break;
    }
  }
  SendProgressRequest(kProgressHide);
  if (m_arrEntries.empty()) {
    MessageBox("NO LIST DATA");
    return;
  }
  CFullListDialog dlg(this, &m_arrEntries, kTitles[type], BYTE(m_iHddIndex), BYTE(type));
  dlg.DoModal();
}
