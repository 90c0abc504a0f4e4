#include "archive/server_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "config/progress_request.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/dialog_template.h"
#include "core/transport.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr int kList = 1435;
constexpr DWORD kShortPage = 30;

// ---------------------------------------------------------------- templates

constexpr auto Item = DialogItem;

DialogTemplate Frame(int id, const char* caption, int cx, int cy) {
  return SansSerifFrame(id, caption, kSansDialogStyle, cx, cy);
}
// The viewers open centred on the settings sheet they are run from, moved
// onto the work area where that would put them past an edge.
DialogTemplate CentredFrame(int id, const char* caption, int cx, int cy) {
  return SansSerifFrame(id, caption, kSansDialogStyle | DS_CENTER, cx, cy);
}

using Filter = CServerLogViewer::FilterBox;

// The filter boxes of each viewer, in their order on the dialog.
constexpr Filter kDvrFilters[14] = {
    {0x1, 1442, "POWER ON"},     {0x2, 1443, "VIDEO LOSS"},      {0x4, 1445, "HDD FULL"},
    {0x8, 1449, "EMAIL FAILED"}, {0x10, 1450, "FTP FAILED"},     {0x20, 1446, "KEY LOCK"},
    {0x40, 1447, "KEY UNLOCK"},  {0x80, 1448, "RESET DEFAULT"},  {0x100, 1444, "REMOTE LOGIN"},
    {0x200, 1451, "HDD ERROR"},  {0x400, 1452, "HDD DMA ERROR"}, {0x4000, 1453, "DDNS"},
    {0x8000, 1454, "PPPOE"},     {0x10000, 1455, "DHCP"}};
constexpr Filter kServerFilters[11] = {
    {0x1, 1442, "POWER ON"},       {0x2, 1448, "RESET DEFAULT"},    {0x4, 1462, "ALARM"},
    {0x10, 1444, "REMOTE LOGIN"},  {0x20, 1445, "REMOTE LOGOUT"},   {0x100, 1446, "MAIL SUCCESS"},
    {0x200, 1447, "FTP_SUCCESS"},  {0x1000, 1451, "PPPOE SUCCESS"}, {0x10000, 1449, "MAIL FAILED"},
    {0x20000, 1450, "FTP FAILED"}, {0x100000, 1452, "PPPOE FAILED"}};

const DWORD kVisible = WS_VISIBLE | WS_TABSTOP;
const DWORD kListStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate dvr = CentredFrame(CDvrServerLogDlg::IDD, "Server Log", 420, 260);
    dvr.items.push_back(Item(WC_LISTVIEW, kList, "", 7, 7, 300, 246, kListStyle));
    for (int i = 0; i < 14; ++i)
      dvr.items.push_back(Item("Button", kDvrFilters[i].id, kDvrFilters[i].caption, 315, 7 + i * 15,
                               98, 12, kVisible | BS_AUTOCHECKBOX));
    dvr.items.push_back(Item("Button", IDOK, "OK", 330, 236, 70, 16, kVisible | BS_DEFPUSHBUTTON));
    RegisterDialogTemplate(dvr);

    DialogTemplate other = CentredFrame(CServerLogDialog::IDD, "Server Log", 420, 230);
    other.items.push_back(Item(WC_LISTVIEW, kList, "", 7, 7, 300, 216, kListStyle));
    for (int i = 0; i < 11; ++i) {
      // The success boxes of mail and FTP are in the template without the visible style.
      const bool hidden = kServerFilters[i].id == 1446 || kServerFilters[i].id == 1447;
      other.items.push_back(Item("Button", kServerFilters[i].id, kServerFilters[i].caption, 315,
                                 7 + i * 15, 98, 12,
                                 (hidden ? WS_TABSTOP : kVisible) | BS_AUTOCHECKBOX));
    }
    other.items.push_back(Item("Button", 1068, "CLEAR SERVER LOG", 315, 186, 98, 16, kVisible));
    other.items.push_back(Item("Button", 1069, "EXIT", 315, 207, 98, 16, kVisible));
    RegisterDialogTemplate(other);

    DialogTemplate list = Frame(CServerLogListDlg::IDD, "Server Log List", 330, 230);
    list.items = {Item(WC_LISTVIEW, 1093, "", 7, 7, 240, 216, kListStyle),
                  Item("Button", 1456, "System", 255, 10, 68, 12, kVisible | BS_AUTOCHECKBOX),
                  Item("Button", 1457, "Network", 255, 26, 68, 12, kVisible | BS_AUTOCHECKBOX),
                  Item("Button", 1458, "User", 255, 42, 68, 12, kVisible | BS_AUTOCHECKBOX),
                  Item("Button", 1459, "Error", 255, 58, 68, 12, kVisible | BS_AUTOCHECKBOX),
                  Item("Button", IDOK, "OK", 255, 186, 68, 16, kVisible | BS_DEFPUSHBUTTON),
                  Item("Button", 2, "CLEAR ALL", 255, 207, 68, 16, kVisible)};
    RegisterDialogTemplate(list);
  });
}

// ---------------------------------------------------------------- fetch

bool Cancelled(HANDLE ev) { return WaitForSingleObject(ev, 0) == WAIT_OBJECT_0; }

int SendLogRequest(const char* state, void* reply, DWORD capacity, LONG* length) {
  CCgiRequest request(CGI_GET_LOG);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  request.AddParam("STATE", state);
  return IxtalSendCommand(CGI_GET_LOG, request.GetBuffer(), nullptr, 0, nullptr, reply, capacity,
                          length, kTimeout, kTimeout);
}

// The record count of a COUNT reply ("COUNT=<n>;"); -1 when the reply does
// not carry one.
long ParseCount(const char* reply) {
  const char* key = std::strstr(reply, "COUNT");
  if (key == nullptr || key[5] == '\0') return -1;
  const char* value = key + 6;
  const char* end = std::strchr(value, ';');
  if (end == nullptr) return -1;
  long n = 0;
  for (const char* p = value; p < end && *p >= '0' && *p <= '9'; ++p)
    n = std::min(n * 10 + (*p - '0'), 0x7FFFFFFL);
  return n;
}

CString RecordText(const DvrLogRecord& r) {
  return CString(r.text, static_cast<int>(strnlen(r.text, sizeof r.text)));
}

CString TimeText(const DvrLogRecord& r) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.2d-%.2d-%.2d %.2d:%.2d:%.2d", r.year, r.month, r.day, r.hour,
                r.minute, r.second);
  return buf;
}

CString LoginText(const char* what, const DvrLogRecord& r) {
  CString s;
  s.Format("%s ( %s )", what, static_cast<const char*>(RecordText(r)));
  return s;
}

DvrLogRecord RecordAt(const BYTE* records, DWORD i) {
  DvrLogRecord r;
  std::memcpy(&r, records + i * kLogRecordSize, kLogRecordSize);
  return r;
}

}  // namespace

ServerLogStore::ServerLogStore()
    : m_pLogBuffer(new BYTE[kMaxLogRecords * kLogRecordSize]()),
      m_hLogCancelEvent(CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

ServerLogStore::~ServerLogStore() {
  CloseHandle(m_hLogCancelEvent);
  delete[] m_pLogBuffer;
}

DWORD GetLogThread(LPVOID param) {
  auto* store = static_cast<ServerLogStore*>(param);
  auto post = [store](WPARAM result) {
    PostMessage(store->m_hResultWindow, WM_SERVERLOGRESULT, result, 0);
  };
  char countReply[256] = {};
  LONG length = 0;
  if (!SendLogRequest("COUNT", countReply, sizeof countReply - 1, &length)) {
    post(4);
    return 0;
  }
  // A reply without the count is taken as a failed request.
  long count = ParseCount(countReply);
  if (count < 0) {
    post(4);
    return 0;
  }
  if (count == 0) {
    post(2);
    return 0;
  }
  const long limit = std::clamp(store->m_iMaxLogList, 0, int(kMaxLogRecords));
  count = std::min(count, limit);
  SendProgressRequest(kProgressShow);
  SendProgressRequest(kProgressSetRange, DWORD(count));

  // Each page arrives in a buffer of its own and only what still fits the
  // store is copied, so a device sending more than asked cannot overrun it.
  const DWORD pageCapacity = kMaxLogRecords * kLogRecordSize;
  auto page = std::make_unique<BYTE[]>(pageCapacity);
  DWORD got = 0;
  const char* state = "LAST";
  do {
    if (Cancelled(store->m_hLogCancelEvent)) {
      SendProgressRequest(kProgressHide);
      return 0;
    }
    length = 0;
    const int ok = SendLogRequest(state, page.get(), pageCapacity, &length);
    state = "PRE";
    if (!ok) {
      SendProgressRequest(kProgressHide);
      if (!Cancelled(store->m_hLogCancelEvent)) post(4);
      return 0;
    }
    if (Cancelled(store->m_hLogCancelEvent)) {
      SendProgressRequest(kProgressHide);
      return 0;
    }
    const DWORD n = length > 0 ? DWORD(length) / kLogRecordSize : 0;
    if (n == 0) break;
    const DWORD room = got < kMaxLogRecords ? kMaxLogRecords - got : 0;
    std::memcpy(store->m_pLogBuffer + got * kLogRecordSize, page.get(),
                std::min(n, room) * kLogRecordSize);
    got += n;
    store->m_dwLogRecordCount = std::min(got, kMaxLogRecords);
    if (n < kShortPage) break;
    SendProgressRequest(kProgressSetPosition, got);
  } while (got < kMaxLogRecords && got < DWORD(count));
  if (store->m_dwLogRecordCount > DWORD(count)) store->m_dwLogRecordCount = DWORD(count);
  SendProgressRequest(kProgressHide);
  post(1);
  return 0;
}

CString DvrLogEventName(const DvrLogRecord& r) {
  switch (r.event_id) {
    case 0x1:
      return "POWER ON";
    case 0x2:
      return "VIDEO LOSS";
    case 0x4:
      return "HDD FULL";
    case 0x8:
      return "EMAIL FAILED";
    case 0x10:
      return "FTP FAILED";
    case 0x20:
      return "KEY LOCK";
    case 0x40:
      return "KEY UNLOCK";
    case 0x80:
      return "RESET DEFAULT";
    case 0x100:
      return LoginText("REMOTE LOGIN", r);
    case 0x200:
      return "HDD ERROR";
    case 0x400:
      return "HDD DMA ERROR";
    case 0x800:
      return "USB_ERROR";
    case 0x4000:
      return r.status ? "DDNS UPDATE SUCCESS" : "DDNS UPDATE FAIL";
    case 0x8000:
      return "PPPOE SUCCESS";
    case 0x10000:
      return "DHCP SUCCESS";
    default:
      return "NO EVENT";
  }
}

CString ServerLogEventName(const DvrLogRecord& r) {
  switch (r.event_id) {
    case 0x1:
      return "POWER ON";
    case 0x2:
      return "RESET DEFAULT";
    case 0x4: {
      if (r.channel == 0) return "ALARM";
      int bit = 0;
      while (!(r.channel >> bit & 1)) ++bit;
      CString s;
      s.Format("ALARM (%.1d)", bit + 1);
      return s;
    }
    case 0x10:
      return LoginText("REMOTE LOGIN", r);
    case 0x20:
      return LoginText("REMOTE LOGOUT", r);
    case 0x100:
      return "EMAIL SUCCESS";
    case 0x200:
      return "FTP SUCCESS";
    case 0x1000:
      return "PPPOE SUCCESS";
    case 0x10000:
      return "EMAIL FAILED";
    case 0x20000:
      return "FTP FAILED";
    case 0x40000:
      return "SNTP FAILED";
    case 0x100000:
      return "PPPOE FAILED";
    default:
      return "NO EVENT";
  }
}

// ---------------------------------------------------------------- both viewers

BEGIN_MESSAGE_MAP(CServerLogViewer, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 1442, 1462, &CServerLogViewer::OnFilter)
END_MESSAGE_MAP()

CServerLogViewer::CServerLogViewer(UINT idd, CWnd* parent, DWORD eventMask,
                                   std::span<const FilterBox> boxes)
    : CDialog(idd, parent), m_dwEventMask(eventMask), m_bFilter(boxes.size(), 1), m_boxes(boxes) {
  RegisterTemplates();
}

void CServerLogViewer::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kList, m_List);
  for (size_t i = 0; i < m_boxes.size(); ++i) DDX_Check(dx, m_boxes[i].id, m_bFilter[i]);
}

BOOL CServerLogViewer::OnInitDialog() {
  CDialog::OnInitDialog();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_List.InsertColumn(0, "NO.", LVCFMT_CENTER, 40);
  m_List.InsertColumn(1, "EVENT", LVCFMT_CENTER, 210);
  m_List.InsertColumn(2, "TIME", LVCFMT_CENTER, 150);
  InsertFamilyColumns();
  FillList();
  return TRUE;
}

void CServerLogViewer::OnFilter(UINT id) {
  for (size_t i = 0; i < m_boxes.size(); ++i) {
    if (m_boxes[i].id != int(id)) continue;
    if (m_bFilter[i]) {
      m_dwEventMask &= ~m_boxes[i].bit;
      m_bFilter[i] = 0;
    } else {
      m_dwEventMask |= m_boxes[i].bit;
      m_bFilter[i] = 1;
    }
    FillList();
  }
}

void CServerLogViewer::FillList() {
  m_List.DeleteAllItems();
  if (m_pRecords == nullptr) return;
  int row = 0;
  const DWORD count = std::min(m_dwRecordCount, kMaxLogRecords);
  for (DWORD i = 0; i < count; ++i) {
    const DvrLogRecord r = RecordAt(m_pRecords, i);
    if (!(r.event_id & m_dwEventMask) || r.event_id == 0xFFFF) continue;
    char no[16];
    std::snprintf(no, sizeof no, "%2d", row + 1);
    m_List.InsertItem(row, no);
    SetRecordCells(row, r);
    ++row;
  }
}

// ---------------------------------------------------------------- first family

CDvrServerLogDlg::CDvrServerLogDlg(CWnd* parent)
    : CServerLogViewer(IDD, parent, 0x1CFFF, kDvrFilters) {}

void CDvrServerLogDlg::InsertFamilyColumns() { m_List.InsertColumn(3, "CH", LVCFMT_CENTER, 40); }

void CDvrServerLogDlg::SetRecordCells(int row, const DvrLogRecord& r) {
  m_List.SetItemText(row, 1, DvrLogEventName(r));
  m_List.SetItemText(row, 2, TimeText(r));
  char ch[8] = "NO";
  if (r.channel) std::snprintf(ch, sizeof ch, "%d", r.channel);
  m_List.SetItemText(row, 3, ch);
}

// ---------------------------------------------------------------- other models

BEGIN_MESSAGE_MAP(CServerLogDialog, CServerLogViewer)
ON_BN_CLICKED(1068, &CServerLogDialog::OnClearServerLog)
ON_BN_CLICKED(1069, &CServerLogDialog::OnExit)
END_MESSAGE_MAP()

CServerLogDialog::CServerLogDialog(CWnd* parent)
    : CServerLogViewer(IDD, parent, 0x7F7F37, kServerFilters) {}

void CServerLogDialog::SetRecordCells(int row, const DvrLogRecord& r) {
  m_List.SetItemText(row, 1, ServerLogEventName(r));
  // A power-on record shows no time.
  m_List.SetItemText(row, 2, (r.event_id & 0x1) ? CString() : TimeText(r));
}

void CServerLogDialog::OnClearServerLog() {
  if (MessageBox("Clear server log ?", nullptr, MB_YESNO | MB_ICONSTOP) != IDYES) return;
  CCgiRequest request(CGI_CLEAR_LOG);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  if (IxtalSendCommand(CGI_CLEAR_LOG, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr,
                       kTimeout, kTimeout))
    EndDialog(0);
}

void CServerLogDialog::OnExit() { EndDialog(0); }

// ---------------------------------------------------------------- unused list

BEGIN_MESSAGE_MAP(CServerLogListDlg, CDialog)
ON_BN_CLICKED(1456, &CServerLogListDlg::OnSystem)
ON_BN_CLICKED(1457, &CServerLogListDlg::OnNetwork)
ON_BN_CLICKED(1458, &CServerLogListDlg::OnUser)
ON_BN_CLICKED(1459, &CServerLogListDlg::OnError)
ON_BN_CLICKED(2, &CServerLogListDlg::OnClearAll)
END_MESSAGE_MAP()

CServerLogListDlg::CServerLogListDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplates(); }
