#include "config/calendar_wnd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/gdi.h"
#include "w32/locale.h"
#include "w32/user.h"

using namespace w32;

namespace {

enum : UINT { kToday = 8580, kPrevMonth, kNextMonth, kPrevYear, kNextYear, kDropDown, kSpin };

// Debugging traces of failed creations.
void Trace(const char* text) { std::fputs(text, stderr); }

constexpr int kCellWidth = 27, kCellHeight = 20, kRowStep = 19;

std::tm ToTm(const CalendarDate& d) {
  std::tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = d.hour;
  t.tm_min = d.minute;
  t.tm_sec = d.second;
  t.tm_wday = CCalendarWnd::DayOfWeek(d.day, d.month, d.year, true);
  return t;
}

CString Format(const char* fmt, const CalendarDate& d) {
  const std::tm t = ToTm(d);
  char buf[64] = {};
  std::strftime(buf, sizeof buf, fmt, &t);
  return buf;
}

HFONT Arial(int points, int weight, bool italic, bool underline, int width = 0) {
  HDC screen = GetDC(0);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(0, screen);
  LOGFONTA lf{};
  lf.lfHeight = -(points * dpi + 36) / 72;
  lf.lfWidth = width;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  std::strcpy(lf.lfFaceName, "Arial");
  return CreateFontIndirectA(&lf);
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

CString Loaded(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The first cell of the grid; each next cell starts one pixel before the
// previous one's right edge.
RECT CellRect(int i, int shift) {
  const int col = i % 7, row = i / 7;
  RECT r;
  r.left = 9 + col * (kCellWidth - 1) - shift;
  r.top = 46 + row * kRowStep - shift;
  r.right = r.left + kCellWidth;
  r.bottom = r.top + kCellHeight;
  return r;
}

}  // namespace

int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

CalendarDate CurrentDate() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

// ================================================================ calendar

BEGIN_MESSAGE_MAP(CCalendarWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_BN_CLICKED(kToday, &CCalendarWnd::OnToday)
ON_BN_CLICKED(kPrevMonth, &CCalendarWnd::OnPrevMonth)
ON_BN_CLICKED(kNextMonth, &CCalendarWnd::OnNextMonth)
ON_BN_CLICKED(kPrevYear, &CCalendarWnd::OnPrevYear)
ON_BN_CLICKED(kNextYear, &CCalendarWnd::OnNextYear)
END_MESSAGE_MAP()

CCalendarWnd::CCalendarWnd() {
  m_Date = CurrentDate();
  m_nDaysInMonth = DaysInMonth(m_Date.month, m_Date.year);
  char digit[8] = {};
  GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, digit, sizeof digit);
  const int d = digit[0] - '0';
  m_nFirstDayOfWeek = (digit[0] >= '0' && digit[1] == 0 && d <= 6) ? (d + 1) % 7 : 1;
}

CCalendarWnd::~CCalendarWnd() {
  if (m_hWnd && ::w32::IsWindow(m_hWnd)) DestroyWindow();
  for (HFONT f : {m_hHeadingFont, m_hWeekdayFont, m_hDayFont, m_hTodayFont})
    if (f) DeleteObject(f);
}

bool CCalendarWnd::IsLeapYear(int year, bool gregorian) {
  if (year % 4 != 0) return false;
  if (!gregorian) return true;
  return year % 100 != 0 || year % 400 == 0;
}

int CCalendarWnd::DayOfWeek(int day, int month, int year, bool gregorian) {
  const int a = (14 - month) / 12;
  const int y = year - a;
  const int m = month + 12 * a - 2;
  if (gregorian) return (day + y + y / 4 - y / 100 + y / 400 + 31 * m / 12) % 7;
  return (day + 5 + y + y / 4 + 31 * m / 12) % 7;
}

BOOL CCalendarWnd::CreatePopup(DWORD style, int x, int y, CDateTimeEditor* owner) {
  m_pOwner = owner;
  static LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(0, IDC_ARROW));
  return CreateEx(WS_EX_TOOLWINDOW, cls, "", style, x, y, 120, 120, owner ? owner->m_hWnd : 0, 0);
}

int CCalendarWnd::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetWindowPos(nullptr, 0, 0, 200, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_hHeadingFont = Arial(9, FW_NORMAL, false, false);
  m_hWeekdayFont = Arial(9, FW_NORMAL, false, false, 4);
  m_hDayFont = Arial(8, FW_NORMAL, true, false);
  m_hTodayFont = Arial(8, 800, true, true);
  RECT client;
  GetClientRect(&client);
  const int right = client.right;
  const RECT places[5] = {{5, 5, 30, 20},
                          {35, 5, 50, 20},
                          {right - 83, 5, right - 68, 20},
                          {right - 67, 5, right - 52, 20},
                          {right - 20, 5, right - 5, 20}};
  for (int i = 0; i < 5; ++i) {
    if (!m_Buttons[i].Create(Loaded(kToday + i), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, places[i],
                             this, kToday + static_cast<UINT>(i))) {
      Trace("CCalendarWnd: Can't create button!\n");
      break;
    }
    m_Buttons[i].SendMessage(WM_SETFONT, static_cast<WPARAM>(m_hHeadingFont), FALSE);
  }
  // Weekday headings: 3 January 2027 is a Sunday.
  for (int i = 0; i < 7; ++i) {
    const int weekday = (i + m_nFirstDayOfWeek) % 7;
    m_strWeekdays[i] = Format("%a", CalendarDate{2027, 1, 3 + weekday});
  }
  m_nDaysInMonth = DaysInMonth(m_Date.month, m_Date.year);
  BuildDayCells();
  SetFocus();
  return 0;
}

void CCalendarWnd::BuildDayCells() {
  const int first = DayOfWeek(1, m_Date.month, m_Date.year, true);
  const int empty = (first - m_nFirstDayOfWeek + 7) % 7;
  const CalendarDate now = CurrentDate();
  for (Cell& c : m_Cells) c = Cell{};
  for (int d = 1; d <= m_nDaysInMonth && empty + d - 1 < 42; ++d) {
    Cell& c = m_Cells[empty + d - 1];
    c.day = d;
    c.state = d == m_Date.day ? 0 : 1;
    c.today = d == now.day && m_Date.month == now.month && m_Date.year == now.year;
  }
}

void CCalendarWnd::SetDate(const CalendarDate& date) {
  m_Date = date;
  m_nDaysInMonth = DaysInMonth(date.month, date.year);
  BuildDayCells();
  if (m_hWnd && m_pOwner) m_pOwner->SetDateValue(m_Date);
}

void CCalendarWnd::MoveTo(CalendarDate date) {
  date.day = std::min(date.day, DaysInMonth(date.month, date.year));
  if (date == m_Date) return;
  SetDate(date);
  if (m_hWnd) Invalidate();
}

void CCalendarWnd::OnToday() {
  CalendarDate now = CurrentDate();
  now.hour = m_Date.hour;
  now.minute = m_Date.minute;
  now.second = m_Date.second;
  MoveTo(now);
}

void CCalendarWnd::OnPrevMonth() {
  CalendarDate d = m_Date;
  if (--d.month < 1) d.month = 12, --d.year;
  MoveTo(d);
}

void CCalendarWnd::OnNextMonth() {
  CalendarDate d = m_Date;
  if (++d.month > 12) d.month = 1, ++d.year;
  MoveTo(d);
}

void CCalendarWnd::OnPrevYear() {
  CalendarDate d = m_Date;
  --d.year;
  MoveTo(d);
}

void CCalendarWnd::OnNextYear() {
  CalendarDate d = m_Date;
  ++d.year;
  MoveTo(d);
}

BOOL CCalendarWnd::OnEraseBkgnd(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  Fill(dc->m_hDC, client, m_crBack);
  return TRUE;
}

void CCalendarWnd::PaintHeader(HDC dc, const RECT& client) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
  HBRUSH back = CreateSolidBrush(m_crBack);
  HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, back);
  Rectangle(dc, 0, 4, client.right, client.bottom);
  RECT band{0, 0, client.right, 24};
  DrawEdge(dc, &band, BDR_RAISEDINNER, BF_RECT | BF_FLAT | BF_MIDDLE);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(50, 50, 50));
  HGDIOBJ of = SelectObject(dc, m_hHeadingFont);
  const CString month = Format("%B", m_Date), year = Format("%Y", m_Date);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  TextOutA(dc, 83, 4, month, month.GetLength());
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOutA(dc, client.right - 20, 4, year, year.GetLength());
  SetTextColor(dc, RGB(160, 160, 160));
  SelectObject(dc, m_hWeekdayFont);
  SetTextAlign(dc, TA_CENTER | TA_TOP);
  for (int i = 0; i < 7; ++i) {
    const RECT c = CellRect(i, 0);
    TextOutA(dc, (c.left + c.right) / 2, 28, m_strWeekdays[i], m_strWeekdays[i].GetLength());
  }
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  MoveToEx(dc, 5, 42, nullptr);
  LineTo(dc, client.right - 5, 42);
  SelectObject(dc, of);
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(back);
}

void CCalendarWnd::PaintDays(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < 42; ++i) {
    const Cell& c = m_Cells[i];
    RECT r = CellRect(i, 0);
    COLORREF text;
    if (c.state == 0) {
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
      text = i % 7 == 0 ? RGB(200, 120, 120) : RGB(150, 150, 150);
    } else {
      DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      text = (i % 7 == 0 && c.state == 1) ? RGB(200, 0, 0) : RGB(50, 50, 50);
    }
    if (c.state == 2) continue;
    char number[4];
    std::snprintf(number, sizeof number, "%d", c.day);
    HGDIOBJ of = SelectObject(dc, c.today ? m_hTodayFont : m_hDayFont);
    SetTextColor(dc, text);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutA(dc, (r.left + r.right) / 2, r.top + 3, number, static_cast<int>(std::strlen(number)));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SelectObject(dc, of);
  }
}

void CCalendarWnd::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  HDC mem = CreateCompatibleDC(paint.m_hDC);
  HBITMAP bitmap = CreateCompatibleBitmap(paint.m_hDC, client.right, client.bottom);
  HGDIOBJ old = SelectObject(mem, bitmap);
  Fill(mem, client, m_crBack);
  PaintHeader(mem, client);
  PaintDays(mem);
  RECT clip;
  GetClipBox(paint.m_hDC, &clip);
  BitBlt(paint.m_hDC, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, mem,
         clip.left, clip.top, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

int CCalendarWnd::HitDay(POINT pt) const {
  for (int i = 0; i < 42; ++i) {
    const RECT r = CellRect(i, 1);
    if (PtInRect(&r, pt) && m_Cells[i].state != 2) return i;
  }
  return -1;
}

void CCalendarWnd::SelectDate(int day) {
  CalendarDate d = m_Date;
  d.day = day;
  m_Date = d;
  BuildDayCells();
  Invalidate();
  if (m_pOwner) m_pOwner->SetDateValue(m_Date);
}

void CCalendarWnd::CloseCalendar() {
  if (!m_pOwner) return;
  m_pOwner->OnCalendarClosed();
  m_pOwner->m_bDropped = false;
}

void CCalendarWnd::OnLButtonDown(UINT, CPoint pt) {
  RECT client;
  GetClientRect(&client);
  if (!PtInRect(&client, pt)) {
    CloseCalendar();
    return;
  }
  const int cell = HitDay(pt);
  if (cell < 0) return;
  SelectDate(m_Cells[cell].day);
  CloseCalendar();
}

// ================================================================ editor

BEGIN_MESSAGE_MAP(CDateTimeEditor, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_MOUSELEAVE, &CDateTimeEditor::OnMouseLeaveMsg)
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_BN_CLICKED(kDropDown, &CDateTimeEditor::OnDropDownButton)
END_MESSAGE_MAP()

CDateTimeEditor::CDateTimeEditor() : CDateTimeEditor(TRUE) {}

CDateTimeEditor::CDateTimeEditor(BOOL showTime) : m_bShowTime(showTime != 0) {
  m_Value = CurrentDate();
}

CDateTimeEditor::~CDateTimeEditor() {
  if (m_hWnd && ::w32::IsWindow(m_hWnd)) DestroyWindow();
  if (m_hFont) DeleteObject(m_hFont);
}

BOOL CDateTimeEditor::CreateEditor(int x, int y, CWnd* parent, UINT id) {
  static LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(0, IDC_IBEAM));
  return CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, y, 100, 20,
                  parent ? parent->m_hWnd : 0, id);
}

CString CDateTimeEditor::FieldFormat(int kind, bool hour24) {
  switch (kind) {
    case kDay:
      return "%d";
    case kMonth:
      return "%B";
    case kYear:
      return "%Y";
    case kHour:
      return hour24 ? "%H" : "%I";
    case kMinute:
      return "%M";
    case kSecond:
      return "%S";
    case kAmPm:
      return "%p";
    default:
      return "";
  }
}

CString CDateTimeEditor::FieldText(int index) const {
  if (index < 0 || index >= m_nFieldCount) return "";
  const int kind = m_Fields[index];
  if (kind == kAmPm) return m_Value.hour < 12 ? m_strAm : m_strPm;
  return Format(FieldFormat(kind, m_b24Hour), m_Value);
}

int CDateTimeEditor::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_btnDropDown.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 17, 16), this,
                            kDropDown)) {
    Trace("CDateTimeEditor: Can't create dropdown button!\n");
    return -1;
  }
  // A missing picture leaves the button plain.
  m_btnDropDown.SetBitmapsFromFile("res\\mybutton\\calendar.bmp", RGB(255, 0, 0));
  m_btnDropDown.DrawTransparent(TRUE);
  if (!m_Spin.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS, CRect(0, 0, 15, 16), this, kSpin)) {
    Trace("CDateTimeEditor: Can't create spin button!\n");
    return -1;
  }
  m_Spin.SendMessage(UDM_SETBUDDY, static_cast<WPARAM>(m_hWnd), 0);
  m_Spin.SetRange(-100, 100);
  m_hFont = Arial(10, FW_NORMAL, false, false);
  // The sizing date: the 20th of the month with the widest name, in 2000.
  HDC dc = ::w32::GetDC(m_hWnd);
  HGDIOBJ of = SelectObject(dc, m_hFont);
  int widest = 0, widestMonth = 1;
  for (int m = 1; m <= 12; ++m) {
    const CString name = Format("%B", CalendarDate{1998, m, 1});
    SIZE s{};
    GetTextExtentPoint32A(dc, name, name.GetLength(), &s);
    if (s.cx > widest) widest = s.cx, widestMonth = m;
  }
  SelectObject(dc, of);
  ::w32::ReleaseDC(m_hWnd, dc);
  m_SizingDate = CalendarDate{2000, widestMonth, 20};
  ReadLocaleFormat();
  LayoutFields();
  return 0;
}

void CDateTimeEditor::ReadLocaleFormat() {
  char buf[32] = {};
  auto read = [&](LCTYPE type) {
    buf[0] = 0;
    GetLocaleInfo(LOCALE_USER_DEFAULT, type, buf, sizeof buf);
    return CString(buf);
  };
  m_strDateSeparator = read(LOCALE_SDATE);
  m_strTimeSeparator = read(LOCALE_STIME);
  const CString order = read(LOCALE_IDATE);
  m_b24Hour = read(LOCALE_ITIME) == "1";
  m_strAm = read(LOCALE_S1159);
  m_strAm.MakeUpper();
  m_strPm = read(LOCALE_S2359);
  m_strPm.MakeUpper();
  m_nFieldCount = 0;
  auto add = [&](int kind) { m_Fields[m_nFieldCount++] = kind; };
  if (order == "1") {
    add(kDay), add(kMonth), add(kYear);
  } else if (order == "2") {
    add(kYear), add(kMonth), add(kDay);
  } else {
    add(kMonth), add(kDay), add(kYear);
  }
  if (m_bShowTime) {
    add(kHour), add(kMinute), add(kSecond);
    if (!m_b24Hour) add(kAmPm);
  }
  if (m_nCurrentField >= m_nFieldCount) m_nCurrentField = -1;
}

void CDateTimeEditor::LayoutFields() {
  HFONT dialogFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (CWnd* parent = GetParent())
    if (HFONT f = static_cast<HFONT>(parent->SendMessage(WM_GETFONT))) dialogFont = f;
  HDC dc = ::w32::GetDC(m_hWnd);
  HGDIOBJ of = SelectObject(dc, dialogFont);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int h = tm.tmHeight;
  m_nHeight = h + 8;
  SelectObject(dc, m_hFont);
  m_rcFields = {5, 2, 5, m_nHeight - 2};
  int x = 5;
  for (int i = 0; i < m_nFieldCount; ++i) {
    const CString text = FieldText(i);
    SIZE s{};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &s);
    const bool dateField = m_Fields[i] <= kYear;
    CString sep;
    if (i + 1 < m_nFieldCount) {
      const bool nextDate = m_Fields[i + 1] <= kYear;
      const bool nextTime = m_Fields[i + 1] >= kHour && m_Fields[i + 1] <= kSecond;
      const bool thisTime = m_Fields[i] >= kHour && m_Fields[i] <= kSecond;
      sep = (dateField && nextDate)  ? m_strDateSeparator
            : (thisTime && nextTime) ? m_strTimeSeparator
                                     : CString(" ");
    }
    m_strFieldSeparator[i] = sep;
    m_rcField[i] = {x, 2, x + s.cx, m_nHeight - 2};
    SIZE ss{};
    GetTextExtentPoint32A(dc, sep, sep.GetLength(), &ss);
    x += s.cx + ss.cx;
  }
  SelectObject(dc, of);
  ::w32::ReleaseDC(m_hWnd, dc);
  m_rcFields.right = x;
  const int last = m_nFieldCount > 0 ? m_rcField[m_nFieldCount - 1].right : 5;
  m_nWidth = last + 35;
  SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_btnDropDown.SetWindowPos(nullptr, m_nWidth - 34, 2, 17, m_nHeight - 4,
                             SWP_NOZORDER | SWP_SHOWWINDOW);
  m_Spin.SetWindowPos(nullptr, m_nWidth - 17, 2, 15, m_nHeight - 4, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CDateTimeEditor::OnPaint() {
  CPaintDC paint(this);
  HDC dc = paint.m_hDC;
  RECT client;
  GetClientRect(&client);
  Fill(dc, client, RGB(255, 255, 225));
  HBRUSH frame = CreateSolidBrush(RGB(200, 200, 200));
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  HGDIOBJ of = SelectObject(dc, m_hFont);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < m_nFieldCount; ++i) {
    const CString text = FieldText(i);
    RECT r = m_rcField[i];
    const bool current = m_bFocus && i == m_nCurrentField;
    if (current) {
      SIZE s{};
      GetTextExtentPoint32A(dc, text, text.GetLength(), &s);
      RECT hi{r.left, r.top, r.left + s.cx, r.bottom};
      Fill(dc, hi, GetSysColor(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOutA(dc, r.left, r.top, text, text.GetLength());
    SIZE s{};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &s);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(dc, r.left + s.cx, r.top, m_strFieldSeparator[i], m_strFieldSeparator[i].GetLength());
  }
  SelectObject(dc, of);
}

void CDateTimeEditor::RepaintFields() {
  // A changed value may change the fields' widths.
  LayoutFields();
  Invalidate(FALSE);
}

CalendarDate CDateTimeEditor::GetDateValue() const {
  CalendarDate d = m_Value;
  if (!m_bShowTime) d.hour = d.minute = d.second = 0;
  d.second = m_bShowTime ? d.second : 0;
  return d;
}

void CDateTimeEditor::SetDateValue(const CalendarDate& date) {
  m_Value = date;
  if (m_Spin.m_hWnd) m_Spin.EnableWindow(TRUE);
  if (m_hWnd) RepaintFields();
}

void CDateTimeEditor::CutDay() {
  m_Value.day = std::min(m_Value.day, DaysInMonth(m_Value.month, m_Value.year));
}

void CDateTimeEditor::TypeDigit(int digit) {
  if (m_nCurrentField < 0) return;
  const bool second = m_nPendingDigit >= 0;
  const int value = second ? m_nPendingDigit * 10 + digit : digit;
  bool pending = !second;
  switch (m_nCurrentKind) {
    case kDay:
      // A day 0 shows 1 while its second digit is awaited.
      m_Value.day = std::clamp(value, 1, DaysInMonth(m_Value.month, m_Value.year));
      break;
    case kMonth:
    case kAmPm:
      return;
    case kYear:
      m_Value.year = m_Value.year / 100 * 100 + value;
      CutDay();
      break;
    case kHour:
      if (m_b24Hour) {
        m_Value.hour = std::min(value, 23);  // a two-digit hour above 23 is cut
      } else {
        const bool afternoon = m_Value.hour >= 12;
        int h = value > 12 ? digit : value;
        if (afternoon) h += 12;
        if (h == 24) h = 0;
        m_Value.hour = h;
        pending = !second && digit == 1;
      }
      break;
    case kMinute:
      m_Value.minute = std::min(value, 59);
      break;
    case kSecond:
      m_Value.second = std::min(value, 59);
      break;
    default:
      return;
  }
  if (second) {
    m_nPendingDigit = -1;
    if (m_nCurrentField + 1 < m_nFieldCount) {
      ++m_nCurrentField;
      m_nCurrentKind = m_Fields[m_nCurrentField];
    }
  } else {
    m_nPendingDigit = pending ? digit : -1;
  }
  RepaintFields();
}

void CDateTimeEditor::TypeMonthLetter(char letter) {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (int k = 1; k <= 12; ++k) {
    const int month = (m_Value.month - 1 + k) % 12 + 1;
    const CString name = Format("%B", CalendarDate{2000, month, 1});
    if (!name.IsEmpty() && std::toupper(static_cast<unsigned char>(name[0])) == up) {
      const bool lastDay = m_Value.day == DaysInMonth(m_Value.month, m_Value.year);
      m_Value.month = month;
      if (lastDay) m_Value.day = DaysInMonth(month, m_Value.year);
      CutDay();
      RepaintFields();
      return;
    }
  }
  MessageBeep(0);
}

void CDateTimeEditor::TypeAmPmLetter(char letter) {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (!m_strPm.IsEmpty() && up == m_strPm[0] && m_Value.hour < 12) {
    m_Value.hour += 12;
  } else if (!m_strAm.IsEmpty() && up == m_strAm[0] && m_Value.hour >= 12) {
    m_Value.hour -= 12;
  } else {
    return;
  }
  RepaintFields();
}

void CDateTimeEditor::StepField(int delta) {
  const CalendarDate before = m_Value;
  auto wrap = [](int v, int lo, int hi) { return v < lo ? hi : v > hi ? lo : v; };
  switch (m_nCurrentKind) {
    case kDay:
      m_Value.day = wrap(m_Value.day + delta, 1, DaysInMonth(m_Value.month, m_Value.year));
      break;
    case kMonth: {
      const bool lastDay = m_Value.day == DaysInMonth(m_Value.month, m_Value.year);
      m_Value.month = wrap(m_Value.month + delta, 1, 12);
      if (lastDay) m_Value.day = DaysInMonth(m_Value.month, m_Value.year);
      CutDay();
      break;
    }
    case kYear:
      m_Value.year = std::clamp(m_Value.year + delta, 2000, 2099);
      CutDay();
      break;
    case kHour:
      m_Value.hour = wrap(m_Value.hour + delta, 0, 23);
      break;
    case kMinute:
      m_Value.minute = wrap(m_Value.minute + delta, 0, 59);
      break;
    case kSecond:
      m_Value.second = wrap(m_Value.second + delta, 0, 59);
      break;
    case kAmPm:
      m_Value.hour = (m_Value.hour + 12) % 24;
      break;
    default:
      break;
  }
  if (m_Value == before) {
    MessageBeep(0);
    return;
  }
  RepaintFields();
}

void CDateTimeEditor::SetFieldLimit(bool largest) {
  switch (m_nCurrentKind) {
    case kDay:
      m_Value.day = largest ? DaysInMonth(m_Value.month, m_Value.year) : 1;
      break;
    case kMonth:
      m_Value.month = largest ? 12 : 1;
      CutDay();
      break;
    case kHour:
      m_Value.hour = largest ? 23 : 0;
      break;
    case kMinute:
      m_Value.minute = largest ? 59 : 0;
      break;
    case kSecond:
      break;
    default:
      return;  // year and AM/PM: nothing
  }
  m_Value.second = 0;
  RepaintFields();
}

void CDateTimeEditor::NextField() {
  if (m_nFieldCount == 0) return;
  m_nCurrentField = (m_nCurrentField + 1) % m_nFieldCount;
  m_nCurrentKind = m_Fields[m_nCurrentField];
  Invalidate(FALSE);
}

void CDateTimeEditor::PrevField() {
  if (m_nFieldCount == 0) return;
  m_nCurrentField = (m_nCurrentField - 1 + m_nFieldCount) % m_nFieldCount;
  m_nCurrentKind = m_Fields[m_nCurrentField];
  Invalidate(FALSE);
}

void CDateTimeEditor::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if ((key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)) {
    TypeDigit(static_cast<int>(key >= VK_NUMPAD0 ? key - VK_NUMPAD0 : key - '0'));
    return;
  }
  if (key >= 'A' && key <= 'Z') {
    if (m_nCurrentKind == kMonth)
      TypeMonthLetter(static_cast<char>(key));
    else if (m_nCurrentKind == kAmPm)
      TypeAmPmLetter(static_cast<char>(key));
    else
      MessageBeep(0);
    return;
  }
  m_nPendingDigit = -1;
  switch (key) {
    case VK_UP:
      StepField(1);
      break;
    case VK_SPACE:
      if (m_nCurrentKind == kAmPm) StepField(1);
      break;
    case VK_DOWN:
      StepField(-1);
      break;
    case VK_HOME:
      SetFieldLimit(false);
      break;
    case VK_END:
      SetFieldLimit(true);
      break;
    case VK_LEFT:
      PrevField();
      break;
    case VK_RIGHT:
      NextField();
      break;
    default:
      break;
  }
  CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CDateTimeEditor::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd) {
    switch (msg->wParam) {
      case VK_END:
      case VK_HOME:
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
        return TRUE;
      default:
        break;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CDateTimeEditor::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr->idFrom == kSpin && hdr->code == UDN_DELTAPOS) {
    auto* ud = reinterpret_cast<NMUPDOWN*>(lParam);
    StepField(ud->iDelta < 0 ? 1 : -1);
    SetFocus();
    *result = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

void CDateTimeEditor::OnLButtonDown(UINT flags, CPoint pt) {
  m_nPendingDigit = -1;
  SetFocus();
  m_nCurrentField = -1;
  m_nCurrentKind = kNone;
  for (int i = 0; i < m_nFieldCount; ++i)
    if (PtInRect(&m_rcField[i], pt)) {
      m_nCurrentField = i;
      m_nCurrentKind = m_Fields[i];
    }
  Invalidate(FALSE);
  CWnd::OnLButtonDown(flags, pt);
}

LRESULT CDateTimeEditor::OnMouseLeaveMsg(WPARAM, LPARAM) {
  m_bHover = false;
  return 0;
}

void CDateTimeEditor::OnSetFocus(CWnd* old) {
  CWnd::OnSetFocus(old);
  if (m_nCurrentField >= 0 && m_nCurrentField < m_nFieldCount)
    m_nCurrentKind = m_Fields[m_nCurrentField];
  m_bFocus = true;
  Invalidate(FALSE);
}

void CDateTimeEditor::OnKillFocus(CWnd* next) {
  CWnd::OnKillFocus(next);
  m_bFocus = false;
  m_nPendingDigit = -1;
}
