// The "Date" page: the recorder's clock and daylight-saving rule from
// "/GetDvrDate.cgi" in five pickers, seven lists and a radio pair.
#include "config/dvr_date_page.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"
#include "w32/controls.h"
#include "w32/resources.h"

using namespace w32;

namespace {

constexpr WORD kTimeout = 15;
constexpr int kReplySize = 1024;

// The controls disabled when the page has nothing to show.
constexpr int kAllControls[] = {1480, 1481, 1195, 1482, 1483, 1497, 1499,
                                1500, 1502, 1503, 1504, 1505, 1506, 1507};

void RegisterTemplate() {
  static std::once_flag once;
  std::call_once(once, [] {
    const DWORD vis = WS_VISIBLE | WS_TABSTOP;
    const DWORD list = vis | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD time = vis | DTS_TIMEFORMAT;
    const std::vector<std::string> weeks = {"1ST", "2ND", "3RD", "4TH", "LAST"};
    const std::vector<std::string> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUE",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    auto combo = [&](int id, int x, int y, int cx, std::vector<std::string> items) {
      DialogItemTemplate item = DialogItem("ComboBox", id, "", x, y, cx, 90, list);
      item.listItems = std::move(items);
      return item;
    };
    DialogTemplate t;
    t.id = DVRDatePage::IDD;
    t.caption = "Date";
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 230;
    t.cy = 130;
    t.items = {
        DialogItem("Static", -1, "DATE", 8, 8, 30, 10, WS_VISIBLE),
        DialogItem(DATETIMEPICK_CLASS, 1480, "", 42, 6, 82, 13, vis | DTS_SHORTDATEFORMAT),
        DialogItem(DATETIMEPICK_CLASS, 1481, "", 130, 6, 62, 13, time),
        DialogItem("Static", -1, "FORMAT", 8, 26, 30, 10, WS_VISIBLE),
        combo(1195, 42, 24, 50, {"Y-M-D", "M-D-Y", "D-M-Y"}),
        DialogItem("Button", -1, "DAYLIGHT SAVING", 4, 42, 222, 86, WS_VISIBLE | BS_GROUPBOX),
        DialogItem("Button", 1482, "ON", 12, 54, 30, 10, vis | BS_RADIOBUTTON | WS_GROUP),
        DialogItem("Button", 1483, "OFF", 50, 54, 30, 10, vis | BS_RADIOBUTTON),
        DialogItem("Static", -1, "START :", 10, 72, 30, 10, WS_VISIBLE),
        combo(1497, 42, 70, 36, weeks),
        combo(1504, 80, 70, 36, {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}),
        combo(1505, 118, 70, 36, months),
        DialogItem(DATETIMEPICK_CLASS, 1499, "", 160, 70, 50, 13, time),
        DialogItem("Static", -1, "END :", 10, 90, 30, 10, WS_VISIBLE),
        combo(1500, 42, 88, 36, weeks),
        combo(1506, 80, 88, 36, {"SUN", "MON", "TUE", "WEK", "THU", "FRI", "SAT"}),
        combo(1507, 118, 88, 36, months),
        DialogItem(DATETIMEPICK_CLASS, 1502, "", 160, 88, 50, 13, time),
        DialogItem("Static", -1, "ADJUST :", 10, 108, 30, 10, WS_VISIBLE),
        DialogItem(DATETIMEPICK_CLASS, 1503, "", 42, 106, 50, 13, time),
    };
    RegisterDialogTemplate(t);
  });
}

const char* DateFormat(int format) {
  switch (format) {
    case 1:
      return "MMM - dd - yyyy";
    case 2:
      return "dd - MMM - yyyy";
    default:
      return "yyyy - MMM - dd";
  }
}

// Shows hour, minute and second on the given date, or, when the picker
// cannot take that date, on the date it shows. False when it cannot show
// the time either.
bool ShowTime(CDateTimeCtrl& picker, const SYSTEMTIME& date, int hour, int minute, int second) {
  SYSTEMTIME st = date;
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = 0;
  if (picker.SetTime(&st)) return true;
  if (picker.GetTime(&st) != GDT_VALID) return false;
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  return picker.SetTime(&st) != 0;
}

int PickerIndex(int id) {
  switch (id) {
    case DVRDatePage::kDate:
      return 0;
    case DVRDatePage::kTime:
      return 1;
    case DVRDatePage::kStartTime:
      return 2;
    case DVRDatePage::kEndTime:
      return 3;
    case DVRDatePage::kAdjustTime:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

bool ReadDvrReplyValue(const char* text, const char* key, long* value) {
  if (text == nullptr || key == nullptr || *key == '\0') return false;
  const char* at = std::strstr(text, key);
  if (at == nullptr) return false;
  const char* end = at + std::strlen(at);  // the text's terminator
  const char* start = at + std::strlen(key);
  long v = 0;
  if (start < end) {
    ++start;  // the separator, whatever it is
    const char* semi = std::strchr(at, ';');
    const char* stop = semi != nullptr ? semi : end;
    if (stop >= start) {
      const char* p = start;
      const char* limit = start + std::min<ptrdiff_t>(stop - start, 255);
      while (p < limit && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
      bool negative = false;
      if (p < limit && (*p == '+' || *p == '-')) negative = *p++ == '-';
      // The conversion saturates at the range of its result.
      for (; p < limit && *p >= '0' && *p <= '9'; ++p)
        v = v > (LONG_MAX - (*p - '0')) / 10 ? LONG_MAX : v * 10 + (*p - '0');
      if (negative) v = -v;
    }
  }
  *value = v;
  return true;
}

IMPLEMENT_DYNCREATE(DVRDatePage, CPropertyPage)

BEGIN_MESSAGE_MAP(DVRDatePage, CPropertyPage)
ON_BN_CLICKED(1482, &DVRDatePage::OnRadio1482)
ON_BN_CLICKED(1483, &DVRDatePage::OnRadio1483)
ON_CBN_SELCHANGE(1195, &DVRDatePage::OnSelchangeCombo1195)
ON_CBN_SELCHANGE(1500, &DVRDatePage::OnSelchangeCombo1500)
ON_CBN_SELCHANGE(1497, &DVRDatePage::OnSelchangeCombo1497)
ON_NOTIFY_RANGE(DTN_DATETIMECHANGE, 1480, 1503, &DVRDatePage::OnPickerChange)
END_MESSAGE_MAP()

DVRDatePage::DVRDatePage() : CPropertyPage(IDD) { RegisterTemplate(); }

DVRDatePage::~DVRDatePage() = default;

void DVRDatePage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kStartTime, m_StartTimeCtrl);
  DDX_Control(dx, kEndTime, m_EndTimeCtrl);
  DDX_Control(dx, kAdjustTime, m_AdjustTimeCtrl);
  DDX_Control(dx, kTime, m_TimeCtrl);
  DDX_Control(dx, kDate, m_DateCtrl);
  DDX_CBIndex(dx, kFormat, m_iFormat);
  DDX_CBIndex(dx, kEndWeek, m_iEndWeekIndex);
  DDX_CBIndex(dx, kStartWeek, m_iStartWeekIndex);
  DDX_CBIndex(dx, kEndDay, m_iEndDayOfWeek);
  DDX_CBIndex(dx, kEndMonth, m_iEndMonth);
  DDX_CBIndex(dx, kStartDay, m_iStartDayOfWeek);
  DDX_CBIndex(dx, kStartMonth, m_iStartMonth);
}

void DVRDatePage::DisableControls() {
  for (int id : kAllControls)
    if (HWND h = ::w32::GetDlgItem(m_hWnd, id)) ::w32::EnableWindow(h, FALSE);
}

BOOL DVRDatePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_fReadDone = 0;
  std::fill(std::begin(m_shown), std::end(m_shown), false);
  std::fill(std::begin(m_changed), std::end(m_changed), false);
  // Older firmware of the family has no clock commands.
  if (g_lpApp == nullptr || !IsModel626MFamily() ||
      CompareFWVersion("1058", g_lpApp->str_FWVersion) == 2 || !GetDvrDate()) {
    DisableControls();
    return TRUE;
  }
  const DvrDateSetting& r = m_DvrDate_Struct;
  m_iFormat = r.bFormat;
  m_fDaylightOn = r.bDaylightSaving;
  m_DateCtrl.SetFormat(DateFormat(m_iFormat));
  m_TimeCtrl.SetFormat("HH : mm : ss");
  CheckDlgButton(kDaylightOn, m_fDaylightOn ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kDaylightOff, m_fDaylightOn ? BST_UNCHECKED : BST_CHECKED);
  SYSTEMTIME date{};
  date.wYear = r.wYear;
  date.wMonth = r.wMonth;
  date.wDay = r.wDay;
  // A value a picker cannot show leaves it as it was and keeps the stored value.
  SYSTEMTIME dateTime = date;
  dateTime.wHour = r.wHour;
  dateTime.wMinute = r.wMinute;
  dateTime.wSecond = r.wSecond;
  m_shown[0] = m_DateCtrl.SetTime(&dateTime) != 0 || m_DateCtrl.SetTime(&date) != 0;
  m_shown[1] = ShowTime(m_TimeCtrl, date, r.wHour, r.wMinute, r.wSecond);
  CDateTimeCtrl* rule[] = {&m_StartTimeCtrl, &m_EndTimeCtrl, &m_AdjustTimeCtrl};
  const BYTE hours[] = {r.bStartHour, r.bEndHour, r.bAdjustHour};
  const BYTE minutes[] = {r.bStartMinute, r.bEndMinute, r.bAdjustMinute};
  for (int i = 0; i < 3; ++i) {
    rule[i]->SetFormat("HH : mm");
    m_shown[2 + i] = ShowTime(*rule[i], date, hours[i], minutes[i], 0);
  }
  m_iStartWeekIndex = r.bStartWeekIndex;
  m_iEndWeekIndex = r.bEndWeekIndex;
  m_iEndDayOfWeek = r.bEndDayOfWeek;
  m_iEndMonth = r.bEndMonth;
  m_iStartDayOfWeek = r.bStartDayOfWeek;
  m_iStartMonth = r.bStartMonth;
  UpdateData(FALSE);
  m_fReadDone = 1;
  return TRUE;
}

int DVRDatePage::GetDvrDate() {
  CCgiRequest request(CGI_GET_DVR_DATE);
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  // Read as text: the transport may fill all but the last byte, so the text
  // always ends within the buffer, and a longer reply is a failed read.
  char reply[kReplySize] = {};
  LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_DVR_DATE, request.GetBuffer(), nullptr, 0, nullptr, reply,
                        kReplySize - 1, &length, kTimeout, kTimeout))
    return 0;
  DvrDateSetting& r = m_DvrDate_Struct;
  long v = 0;
  auto word = [&](const char* key, WORD& field) {
    if (ReadDvrReplyValue(reply, key, &v)) field = static_cast<WORD>(v);
  };
  auto byte = [&](const char* key, BYTE& field) {
    if (ReadDvrReplyValue(reply, key, &v)) field = static_cast<BYTE>(v);
  };
  word("YEAR", r.wYear);
  word("MONTH", r.wMonth);
  word("DAY", r.wDay);
  word("HOUR", r.wHour);
  word("MINUTE", r.wMinute);
  word("SECOND", r.wSecond);
  byte("FORMAT", r.bFormat);
  byte("DAYLIGHTSAVING", r.bDaylightSaving);
  byte("STARTWEEKINDEX", r.bStartWeekIndex);
  byte("STARTDAYOFWEEK", r.bStartDayOfWeek);
  byte("STARTMONTH", r.bStartMonth);
  byte("STARTHOUR", r.bStartHour);
  byte("STARTMINUTE", r.bStartMinute);
  byte("ENDWEEKINDEX", r.bEndWeekIndex);
  byte("ENDDAYOFWEEK", r.bEndDayOfWeek);
  byte("ENDMONTH", r.bEndMonth);
  byte("ENDHOUR", r.bEndHour);
  byte("ENDMINUTE", r.bEndMinute);
  byte("ADJUSTHOUR", r.bAdjustHour);
  byte("ADJUSTMINUTE", r.bAdjustMinute);
  return 1;
}

int DVRDatePage::PickerHoldsValue(int id) const {
  const int i = PickerIndex(id);
  return i >= 0 && (m_shown[i] || m_changed[i]) ? 1 : 0;
}

void DVRDatePage::OnPickerChange(UINT id, NMHDR*, LRESULT* result) {
  const int i = PickerIndex(static_cast<int>(id));
  if (i >= 0) m_changed[i] = true;
  *result = 0;
}

void DVRDatePage::OnRadio1482() {
  m_fDaylightOn = 1;
  CheckDlgButton(kDaylightOn, BST_CHECKED);
  CheckDlgButton(kDaylightOff, BST_UNCHECKED);
}

void DVRDatePage::OnRadio1483() {
  m_fDaylightOn = 0;
  CheckDlgButton(kDaylightOn, BST_UNCHECKED);
  CheckDlgButton(kDaylightOff, BST_CHECKED);
}

void DVRDatePage::OnSelchangeCombo1195() {
  UpdateData(TRUE);
  m_DateCtrl.SetFormat(DateFormat(m_iFormat));
}
