#include "archive/schedule_page.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "archive/sch_record.h"
#include "core/app_state.h"
#include "core/dialog_template.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr int kList = 1356, kAdd = 1068, kDelete = 1069, kEdit = 1119;
constexpr int kStartDate = 1360, kEndDate = 1361, kStartHour = 1195, kStartMinute = 1196,
              kEndHour = 1197, kEndMinute = 1198;

constexpr auto Item = DialogItem;

void RegisterTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    // named templates keep ids of their own: the registry is by id
    DialogTemplate page = SansSerifFrame(3002, "Schedule Record", kSansPageStyle, 230, 150);
    page.name = "Schedule Record";
    page.items = {
        Item(WC_LISTVIEW, kList, "", 5, 5, 220, 115, vis | WS_BORDER | LVS_REPORT | LVS_SINGLESEL),
        Item("Button", kAdd, "Add", 20, 128, 50, 14, vis),
        Item("Button", kDelete, "Delete", 90, 128, 50, 14, vis),
        Item("Button", kEdit, "Edit", 160, 128, 50, 14, vis),
    };
    RegisterDialogTemplate(page);

    DialogTemplate t = SansSerifFrame(3003, "Time Setting", kSansDialogStyle, 220, 90);
    t.name = "Time Setting";
    const DWORD combo = vis | WS_VSCROLL | CBS_DROPDOWNLIST;
    t.items = {
        Item("Static", -1, "Start :", 5, 10, 30, 10, WS_VISIBLE),
        Item(DATETIMEPICK_CLASS, kStartDate, "", 40, 8, 80, 13, vis | DTS_SHORTDATEFORMAT),
        Item("ComboBox", kStartHour, "", 125, 8, 40, 120, combo),
        Item("ComboBox", kStartMinute, "", 170, 8, 40, 120, combo),
        Item("Static", -1, "End :", 5, 32, 30, 10, WS_VISIBLE),
        Item(DATETIMEPICK_CLASS, kEndDate, "", 40, 30, 80, 13, vis | DTS_SHORTDATEFORMAT),
        Item("ComboBox", kEndHour, "", 125, 30, 40, 120, combo),
        Item("ComboBox", kEndMinute, "", 170, 30, 40, 120, combo),
        Item("Button", IDOK, "OK", 50, 65, 50, 14, vis | BS_DEFPUSHBUTTON),
        Item("Button", IDCANCEL, "Cancel", 120, 65, 50, 14, vis),
    };
    RegisterDialogTemplate(t);
  });
}

CSchRecord& Recorder() { return g_lpApp->C_SchRecord; }

CString Stamp(const CTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d", t.GetYear(), t.GetMonth(),
                t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- time dialog

CTimeSettingDlg::CTimeSettingDlg(CWnd* parent, CSchRecord* recorder)
    : CDialog("Time Setting", parent), m_pRecorder(recorder) {
  RegisterTemplates();
}

void CTimeSettingDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_DateTimeCtrl(dx, kStartDate, m_tStartDate);
  DDX_DateTimeCtrl(dx, kEndDate, m_tEndDate);
  DDX_CBIndex(dx, kStartHour, m_iStartHour);
  DDX_CBIndex(dx, kStartMinute, m_iStartMinute);
  DDX_CBIndex(dx, kEndHour, m_iEndHour);
  DDX_CBIndex(dx, kEndMinute, m_iEndMinute);
}

BOOL CTimeSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_pRecorder->m_fEditMode)
    m_tStartDate = m_tEndDate = CTime::GetCurrentTime() + CTimeSpan(0, 0, 5, 0);
  char text[16];
  for (int id : {kStartHour, kEndHour})
    for (int h = 0; h < 24; ++h) {
      std::snprintf(text, sizeof text, "%.2d", h);
      SendDlgItemMessage(id, CB_ADDSTRING, 0, LPARAM(text));
    }
  for (int id : {kStartMinute, kEndMinute})
    for (int m = 0; m < 60; ++m) {
      std::snprintf(text, sizeof text, "%.2d", m);
      SendDlgItemMessage(id, CB_ADDSTRING, 0, LPARAM(text));
    }
  m_iStartHour = m_tStartDate.GetHour();
  m_iStartMinute = m_tStartDate.GetMinute();
  m_iEndHour = m_tEndDate.GetHour();
  m_iEndMinute = m_tEndDate.GetMinute();
  UpdateData(FALSE);
  return TRUE;
}

// ---------------------------------------------------------------- the page

BEGIN_MESSAGE_MAP(CScheduleRecordPage, CPropertyPage)
ON_BN_CLICKED(kAdd, &CScheduleRecordPage::OnButtonAdd)
ON_BN_CLICKED(kDelete, &CScheduleRecordPage::OnButtonDelete)
ON_BN_CLICKED(kEdit, &CScheduleRecordPage::OnButtonEdit)
ON_NOTIFY(NM_DBLCLK, kList, &CScheduleRecordPage::OnDblclkList1356)
END_MESSAGE_MAP()

CScheduleRecordPage::CScheduleRecordPage() : CPropertyPage("Schedule Record") {
  RegisterTemplates();
}

void CScheduleRecordPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kList, m_List);
}

void CScheduleRecordPage::FillRows() {
  m_List.DeleteAllItems();
  CSchRecord& r = Recorder();
  int row = 0;
  for (int i = 0; i < kScheduleRanges; ++i) {
    const CSchTimeRange& range = r.m_TimeRange[i];
    if (!range.m_bEnabled) continue;
    char no[16];
    std::snprintf(no, sizeof no, "%d", row + 1);
    m_List.InsertItem(row, no);
    m_List.SetItemText(row, 1, Stamp(range.m_tStart));
    m_List.SetItemText(row, 2, Stamp(range.m_tEnd));
    ++row;
  }
}

BOOL CScheduleRecordPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_List.InsertColumn(0, "NO.", LVCFMT_LEFT, 50);
  m_List.InsertColumn(1, "Start", LVCFMT_LEFT, 130);
  m_List.InsertColumn(2, "End", LVCFMT_LEFT, 130);
  FillRows();
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  return TRUE;
}

void CScheduleRecordPage::SortAndRefill() {
  CSchRecord& r = Recorder();
  for (int i = 0; i < kScheduleRanges; ++i)
    for (int j = i + 1; j < kScheduleRanges; ++j) {
      CSchTimeRange& a = r.m_TimeRange[i];
      CSchTimeRange& b = r.m_TimeRange[j];
      if (a.m_bEnabled && b.m_bEnabled && a.m_tStart > b.m_tStart) {
        std::swap(a.m_tStart, b.m_tStart);
        std::swap(a.m_tEnd, b.m_tEnd);
      }
    }
  FillRows();
}

bool CScheduleRecordPage::AskRange(CTimeSettingDlg& dlg, CTime* start, CTime* end) {
  if (dlg.DoModal() != IDOK) return false;
  *start = CTime(dlg.m_tStartDate.GetYear(), dlg.m_tStartDate.GetMonth(), dlg.m_tStartDate.GetDay(),
                 dlg.m_iStartHour, dlg.m_iStartMinute, 0);
  *end = CTime(dlg.m_tEndDate.GetYear(), dlg.m_tEndDate.GetMonth(), dlg.m_tEndDate.GetDay(),
               dlg.m_iEndHour, dlg.m_iEndMinute, 0);
  return true;
}

bool CScheduleRecordPage::RangeFits(CTime start, CTime end, int skip) {
  // A range whose start is not before its end is refused outright.
  if (!(start < end)) {
    MessageBox("Time setting is wrong");
    return false;
  }
  CSchRecord& r = Recorder();
  for (int i = 0; i < kScheduleRanges; ++i) {
    const CSchTimeRange& range = r.m_TimeRange[i];
    if (!range.m_bEnabled || i == skip) continue;
    const bool after = start > range.m_tEnd && end > range.m_tEnd;
    const bool before = start < range.m_tStart && end < range.m_tStart;
    if (!after && !before) {
      MessageBox("Time setting is covered with other setting");
      return false;
    }
  }
  return true;
}

void CScheduleRecordPage::OnButtonAdd() {
  CSchRecord& r = Recorder();
  r.m_fEditMode = 0;
  CTimeSettingDlg dlg(this, &r);
  CTime start, end;
  if (!AskRange(dlg, &start, &end) || !RangeFits(start, end, -1)) return;
  for (int i = 0; i < kScheduleRanges; ++i) {
    CSchTimeRange& range = r.m_TimeRange[i];
    if (range.m_bEnabled) continue;
    range.m_tStart = start;
    range.m_tEnd = end;
    range.m_bEnabled = 1;
    ++r.m_nRangeCount;
    SortAndRefill();
    return;
  }
  MessageBox("Schedule record setting is too many,you could not add any more.");
}

void CScheduleRecordPage::OnButtonEdit() {
  const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    MessageBox("You should select a account before press delete button");
    return;
  }
  CSchRecord& r = Recorder();
  CTimeSettingDlg dlg(this, &r);
  const CSchTimeRange& chosen = r.m_TimeRange[row];
  dlg.m_tStartDate = chosen.m_tStart - CTimeSpan(0, 0, 0, chosen.m_tStart.GetSecond());
  dlg.m_tEndDate = chosen.m_tEnd - CTimeSpan(0, 0, 0, chosen.m_tEnd.GetSecond());
  r.m_fEditMode = 1;
  CTime start, end;
  const bool ok = AskRange(dlg, &start, &end) && RangeFits(start, end, row);
  r.m_fEditMode = 0;
  if (!ok) return;
  for (int i = row; i + 1 < r.m_nRangeCount; ++i) r.m_TimeRange[i] = r.m_TimeRange[i + 1];
  if (r.m_nRangeCount > 0) r.m_TimeRange[r.m_nRangeCount - 1] = CSchTimeRange{};
  for (int i = 0; i < kScheduleRanges; ++i) {
    CSchTimeRange& range = r.m_TimeRange[i];
    if (range.m_bEnabled) continue;
    range = CSchTimeRange{start, end, 1};
    break;
  }
  SortAndRefill();
}

void CScheduleRecordPage::OnButtonDelete() {
  const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    MessageBox("You should select a account before press delete button");
    return;
  }
  CSchRecord& r = Recorder();
  m_List.DeleteItem(row);
  for (int i = row; i + 1 < r.m_nRangeCount; ++i) r.m_TimeRange[i] = r.m_TimeRange[i + 1];
  if (r.m_nRangeCount > 0) r.m_TimeRange[r.m_nRangeCount - 1] = CSchTimeRange{};
  if (r.m_nRangeCount > 0) --r.m_nRangeCount;
  const int rows = m_List.GetItemCount();
  for (int i = row; i < rows; ++i) {
    char no[16];
    std::snprintf(no, sizeof no, "%d", i + 1);
    m_List.SetItemText(i, 0, no);
  }
  const int select = row < rows ? row : 0;
  if (rows > 0) m_List.SetItemState(select, LVIS_SELECTED, LVIS_SELECTED);
}
