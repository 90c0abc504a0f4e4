// Date and time picker and its drop-down calendar.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "internal.h"
#include "w32/clock.h"

namespace w32::controls {
namespace {

constexpr int kButtonWidth = 16;
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int MonthLength(int y, int m) {
  static const int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : kLen[(m - 1) % 12];
}
// 0 = Sunday.
int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}
bool ValidTime(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 &&
         st.wDay >= 1 && st.wDay <= MonthLength(st.wYear, st.wMonth) && st.wHour < 24 &&
         st.wMinute < 60 && st.wSecond < 60;
}
long long Key(const SYSTEMTIME& st) {
  return ((((st.wYear * 13LL + st.wMonth) * 32 + st.wDay) * 24 + st.wHour) * 60 + st.wMinute) * 60 +
         st.wSecond;
}

enum class Kind { Literal, Year, Month, Day, DayName, Hour24, Hour12, Minute, Second, AmPm };

struct Field {
  Kind kind = Kind::Literal;
  int width = 0;  // the letters of the format (yyyy: 4, MMM: 3, ...)
  std::string literal;
  RECT rc{};  // where it was drawn, for clicks
};

std::vector<Field> ParseFormat(const std::string& f) {
  std::vector<Field> out;
  auto literal = [&out](const std::string& s) {
    if (!out.empty() && out.back().kind == Kind::Literal)
      out.back().literal += s;
    else
      out.push_back(Field{Kind::Literal, 0, s, {}});
  };
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '\'') {  // quoted text; '' is a quote
      size_t j = i + 1;
      std::string s;
      while (j < f.size()) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            s += '\'';
            j += 2;
            continue;
          }
          break;
        }
        s += f[j++];
      }
      literal(s.empty() && j == i + 1 ? "'" : s);
      i = j + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    Kind k = Kind::Literal;
    switch (c) {
      case 'y':
        k = Kind::Year;
        break;
      case 'M':
        k = Kind::Month;
        break;
      case 'd':
        k = n >= 3 ? Kind::DayName : Kind::Day;
        break;
      case 'H':
        k = Kind::Hour24;
        break;
      case 'h':
        k = Kind::Hour12;
        break;
      case 'm':
        k = Kind::Minute;
        break;
      case 's':
        k = Kind::Second;
        break;
      case 't':
        k = Kind::AmPm;
        break;
      default:
        break;
    }
    if (k == Kind::Literal)
      literal(f.substr(i, n));
    else
      out.push_back(Field{k, static_cast<int>(n), {}, {}});
    i += n;
  }
  return out;
}

std::string FieldText(const Field& f, const SYSTEMTIME& st) {
  char buf[32];
  auto num = [&](int v, int digits) {
    std::snprintf(buf, sizeof(buf), "%0*d", digits, v);
    return std::string(buf);
  };
  switch (f.kind) {
    case Kind::Literal:
      return f.literal;
    case Kind::Year:
      return f.width <= 2 ? num(st.wYear % 100, 2) : num(st.wYear, f.width == 1 ? 1 : 4);
    case Kind::Month:
      if (f.width >= 4) return kMonths[st.wMonth - 1];
      if (f.width == 3) return std::string(kMonths[st.wMonth - 1]).substr(0, 3);
      return num(st.wMonth, f.width);
    case Kind::Day:
      return num(st.wDay, f.width);
    case Kind::DayName: {
      std::string s = kDays[st.wDayOfWeek % 7];
      return f.width >= 4 ? s : s.substr(0, 3);
    }
    case Kind::Hour24:
      return num(st.wHour, f.width);
    case Kind::Hour12:
      return num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, f.width);
    case Kind::Minute:
      return num(st.wMinute, f.width);
    case Kind::Second:
      return num(st.wSecond, f.width);
    case Kind::AmPm: {
      std::string s = st.wHour < 12 ? "AM" : "PM";
      return f.width == 1 ? s.substr(0, 1) : s;
    }
  }
  return {};
}

bool Editable(const Field& f) { return f.kind != Kind::Literal && f.kind != Kind::DayName; }

class DateTimePicker;
DateTimePicker* PickerOf(HWND h);

class DateTimePicker : public Control {
 public:
  DateTimePicker(HWND hwnd, const CREATESTRUCT*) : Control(hwnd) {
    GetLocalTime(&st_);
    st_.wMilliseconds = 0;
    min_.wYear = 1601;
    min_.wMonth = min_.wDay = 1;
    max_.wYear = 9999;
    max_.wMonth = 12;
    max_.wDay = 31;
    max_.wHour = 23;
    max_.wMinute = max_.wSecond = 59;
  }

  SYSTEMTIME Time() const { return st_; }
  HWND calendar_ = 0;

  // The calendar chose a date (keeping the time of day).
  void CalendarChose(int y, int m, int d) {
    SYSTEMTIME t = st_;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    UserSet(t);
  }
  void CloseCalendar() {
    if (calendar_ == 0) return;
    HWND c = calendar_;
    calendar_ = 0;
    if (GetCapture() == c) ReleaseCapture();
    DestroyWindow(c);
    NMHDR hdr;
    NotifyParent(hwnd_, DTN_CLOSEUP, &hdr);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = 0;
    if (HandleFont(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case WM_CREATE:
        SetFormat(nullptr);
        return 0;
      case WM_DESTROY:
        CloseCalendar();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        pending_ = 0;
        typed_ = 0;
        if (msg == WM_KILLFOCUS) CloseCalendarIfFocusLeft(static_cast<HWND>(wParam));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_LBUTTONDOWN:
        OnClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (!OnKey(static_cast<int>(wParam)) && msg == WM_SYSKEYDOWN)
          return DefWindowProc(hwnd_, msg, wParam, lParam);
        return 0;
      case WM_CHAR:
        if (wParam >= '0' && wParam <= '9')
          TypeDigit(static_cast<int>(wParam - '0'));
        else if (wParam < 0x80 && std::isalpha(static_cast<int>(wParam)))
          TypeLetter(static_cast<char>(wParam));
        return 0;
      case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0) return 0;
        std::string s = Text();
        size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
      case WM_SETTEXT:
        return FALSE;
      case DTM_GETSYSTEMTIME:
        if (lParam == 0) return GDT_ERROR;
        if (none_) return static_cast<LRESULT>(GDT_NONE);
        *reinterpret_cast<SYSTEMTIME*>(lParam) = st_;
        return static_cast<LRESULT>(GDT_VALID);
      case DTM_SETSYSTEMTIME: {
        if (wParam == GDT_NONE) {
          if (!(Style() & DTS_SHOWNONE)) return FALSE;
          none_ = true;
          InvalidateRect(hwnd_, nullptr, TRUE);
          return TRUE;
        }
        if (wParam != GDT_VALID || lParam == 0) return FALSE;
        SYSTEMTIME t = *reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!ValidTime(t)) return FALSE;
        Store(t);
        none_ = false;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      }
      case DTM_GETRANGE: {
        if (lParam == 0) return 0;
        auto* r2 = reinterpret_cast<SYSTEMTIME*>(lParam);
        r2[0] = min_;
        r2[1] = max_;
        return (hasMin_ ? GDTR_MIN : 0) | (hasMax_ ? GDTR_MAX : 0);
      }
      case DTM_SETRANGE: {
        if (lParam == 0) return FALSE;
        auto* r2 = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if ((wParam & GDTR_MIN) && !ValidTime(r2[0])) return FALSE;
        if ((wParam & GDTR_MAX) && !ValidTime(r2[1])) return FALSE;
        hasMin_ = (wParam & GDTR_MIN) != 0;
        hasMax_ = (wParam & GDTR_MAX) != 0;
        if (hasMin_) min_ = r2[0];
        if (hasMax_) max_ = r2[1];
        Store(st_);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      }
      case DTM_SETFORMATA:
        SetFormat(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
      case DTM_GETMONTHCAL:
        return static_cast<LRESULT>(calendar_);
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

 private:
  bool UpDownStyle() const { return (Style() & DTS_UPDOWN) != 0; }

  void SetFormat(LPCSTR format) {
    std::string f;
    if (format != nullptr && *format != '\0') {
      f = format;
    } else if ((Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) {
      f = "h:mm:ss tt";
    } else if (Style() & DTS_LONGDATEFORMAT) {
      f = "dddd, MMMM dd, yyyy";
    } else {
      f = "M/d/yyyy";
    }
    fields_ = ParseFormat(f);
    current_ = -1;
    for (size_t i = 0; i < fields_.size(); ++i)
      if (Editable(fields_[i])) {
        current_ = static_cast<int>(i);
        break;
      }
    pending_ = typed_ = 0;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  std::string Text() const {
    std::string s;
    for (const Field& f : fields_) s += FieldText(f, st_);
    return s;
  }

  // Keeps a valid time within the range; the day of the week follows.
  void Store(SYSTEMTIME t) {
    t.wMilliseconds = 0;
    if (hasMin_ && Key(t) < Key(min_)) t = min_;
    if (hasMax_ && Key(t) > Key(max_)) t = max_;
    t.wDayOfWeek = static_cast<WORD>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
    st_ = t;
  }

  // A change by the operator: stored, shown and told to the parent.
  void UserSet(const SYSTEMTIME& t) {
    SYSTEMTIME before = st_;
    Store(t);
    none_ = false;
    InvalidateRect(hwnd_, nullptr, TRUE);
    if (Key(before) == Key(st_)) return;
    NMDATETIMECHANGE nm;
    nm.dwFlags = GDT_VALID;
    nm.st = st_;
    NotifyParent(hwnd_, DTN_DATETIMECHANGE, &nm.nmhdr);
  }

  // Steps the current field by `delta`, wrapping within the field.
  void StepField(int delta) {
    if (current_ < 0) return;
    SYSTEMTIME t = st_;
    auto wrap = [](int v, int lo, int hi) {
      int n = hi - lo + 1;
      return lo + ((v - lo) % n + n) % n;
    };
    switch (fields_[static_cast<size_t>(current_)].kind) {
      case Kind::Year:
        t.wYear = static_cast<WORD>(Clamp(t.wYear + delta, 1601, 9999));
        break;
      case Kind::Month:
        t.wMonth = static_cast<WORD>(wrap(t.wMonth + delta, 1, 12));
        break;
      case Kind::Day:
        t.wDay = static_cast<WORD>(wrap(t.wDay + delta, 1, MonthLength(t.wYear, t.wMonth)));
        break;
      case Kind::Hour24:
      case Kind::Hour12:
        t.wHour = static_cast<WORD>(wrap(t.wHour + delta, 0, 23));
        break;
      case Kind::Minute:
        t.wMinute = static_cast<WORD>(wrap(t.wMinute + delta, 0, 59));
        break;
      case Kind::Second:
        t.wSecond = static_cast<WORD>(wrap(t.wSecond + delta, 0, 59));
        break;
      case Kind::AmPm:
        t.wHour = static_cast<WORD>((t.wHour + 12) % 24);
        break;
      default:
        return;
    }
    t.wDay = static_cast<WORD>(std::min<int>(t.wDay, MonthLength(t.wYear, t.wMonth)));
    UserSet(t);
  }

  void SetFieldTo(bool largest) {
    if (current_ < 0) return;
    SYSTEMTIME t = st_;
    switch (fields_[static_cast<size_t>(current_)].kind) {
      case Kind::Month:
        t.wMonth = largest ? 12 : 1;
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, MonthLength(t.wYear, t.wMonth)));
        break;
      case Kind::Day:
        t.wDay = static_cast<WORD>(largest ? MonthLength(t.wYear, t.wMonth) : 1);
        break;
      case Kind::Hour24:
      case Kind::Hour12:
        t.wHour = largest ? 23 : 0;
        break;
      case Kind::Minute:
        t.wMinute = largest ? 59 : 0;
        break;
      case Kind::Second:
        t.wSecond = largest ? 59 : 0;
        break;
      default:
        return;
    }
    UserSet(t);
  }

  void MoveField(int dir) {
    pending_ = typed_ = 0;
    int n = static_cast<int>(fields_.size());
    for (int i = current_ + dir; i >= 0 && i < n; i += dir)
      if (Editable(fields_[static_cast<size_t>(i)])) {
        current_ = i;
        break;
      }
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  // Digits build the field's value (a value that no field can hold starts
  // over with the last digit; a leading zero waits for the next digit and
  // shows the smallest value meanwhile); once the field has all its digits
  // the caret moves on to the next field.
  void TypeDigit(int d) {
    if (current_ < 0) return;
    const Field& f = fields_[static_cast<size_t>(current_)];
    int value = pending_ * 10 + d;
    ++typed_;
    SYSTEMTIME t = st_;
    int maxDigits = 2;
    switch (f.kind) {
      case Kind::Year:
        maxDigits = 4;
        if (typed_ < 4) {
          pending_ = value;
          InvalidateRect(hwnd_, nullptr, TRUE);
          return;
        }
        t.wYear = static_cast<WORD>(Clamp(value, 1601, 9999));
        break;
      case Kind::Month:  // by number, whether shown as a number or by name
        if (value > 12) value = d;
        t.wMonth = static_cast<WORD>(std::max(value, 1));
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, MonthLength(t.wYear, t.wMonth)));
        break;
      case Kind::Day:
        if (value > MonthLength(t.wYear, t.wMonth)) value = d;
        t.wDay = static_cast<WORD>(std::max(value, 1));
        break;
      case Kind::Hour24:
        if (value > 23) value = d;
        t.wHour = static_cast<WORD>(value);
        break;
      case Kind::Hour12: {
        if (value > 12) value = d;  // 0 and 12 are both twelve o'clock
        bool pm = t.wHour >= 12;
        t.wHour = static_cast<WORD>(value % 12 + (pm ? 12 : 0));
        break;
      }
      case Kind::Minute:
        if (value > 59) value = d;
        t.wMinute = static_cast<WORD>(value);
        break;
      case Kind::Second:
        if (value > 59) value = d;
        t.wSecond = static_cast<WORD>(value);
        break;
      default:
        return;
    }
    pending_ = value;
    const bool full = typed_ >= maxDigits;
    if (full) pending_ = typed_ = 0;
    UserSet(t);
    if (full) MoveField(1);
  }

  // A letter on a month shown by name moves to the next month (after the
  // one shown, wrapping) whose name starts with it: "j" goes January, June,
  // July. Other fields, and a letter no month starts with, change nothing.
  void TypeLetter(char c) {
    if (current_ < 0) return;
    const Field& f = fields_[static_cast<size_t>(current_)];
    if (f.kind != Kind::Month || f.width < 3) return;
    pending_ = typed_ = 0;
    const char want = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int step = 1; step <= 12; ++step) {
      const int m = (st_.wMonth - 1 + step) % 12 + 1;
      if (std::tolower(static_cast<unsigned char>(kMonths[m - 1][0])) != want) continue;
      SYSTEMTIME t = st_;
      t.wMonth = static_cast<WORD>(m);
      t.wDay = static_cast<WORD>(std::min<int>(t.wDay, MonthLength(t.wYear, t.wMonth)));
      UserSet(t);
      return;
    }
  }

  bool OnKey(int vk) {
    if (calendar_ != 0) return false;
    if (vk == VK_F4 || (KeyDown(VK_MENU) && vk == VK_DOWN)) {
      if (!UpDownStyle()) DropCalendar();
      return true;
    }
    switch (vk) {
      case VK_LEFT:
        MoveField(-1);
        return true;
      case VK_RIGHT:
        MoveField(1);
        return true;
      case VK_UP:
      case VK_ADD:
        pending_ = typed_ = 0;
        StepField(1);
        return true;
      case VK_DOWN:
      case VK_SUBTRACT:
        pending_ = typed_ = 0;
        StepField(-1);
        return true;
      case VK_HOME:
      case VK_END:
        pending_ = typed_ = 0;
        SetFieldTo(vk == VK_END);
        return true;
      default:
        return false;
    }
  }

  RECT ButtonRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return Rect(rc.right - kButtonWidth - 2, 2, rc.right - 2, rc.bottom - 2);
  }

  void OnClick(POINT pt) {
    if (!IsWindowEnabled(hwnd_)) return;
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    RECT b = ButtonRect();
    if (PtInRect(&b, pt)) {
      pending_ = typed_ = 0;
      if (UpDownStyle())
        StepField(pt.y < (b.top + b.bottom) / 2 ? 1 : -1);
      else if (calendar_ == 0)
        DropCalendar();
      return;
    }
    for (size_t i = 0; i < fields_.size(); ++i)
      if (Editable(fields_[i]) && PtInRect(&fields_[i].rc, pt)) {
        current_ = static_cast<int>(i);
        pending_ = typed_ = 0;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return;
      }
  }

  void CloseCalendarIfFocusLeft(HWND newFocus) {
    if (calendar_ != 0 && newFocus != calendar_) CloseCalendar();
  }

  void DropCalendar();

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    bool focused = GetFocus() == hwnd_;
    SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    FillRect(dc, &rc,
             enabled ? ParentBrush(hwnd_, dc, WM_CTLCOLOREDIT, COLOR_WINDOW)
                     : GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
    HGDIOBJ old = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    int h = FontHeight(dc);
    int x = 4, y = (rc.bottom - h) / 2;
    for (size_t i = 0; i < fields_.size(); ++i) {
      Field& f = fields_[i];
      std::string s = FieldText(f, st_);
      if (static_cast<int>(i) == current_ && typed_ > 0 && f.kind == Kind::Year) {
        char buf[8];
        std::snprintf(buf, sizeof(buf), "%d", pending_);
        s = buf;
      }
      int w = TextWidth(dc, s);
      f.rc = Rect(x, y, x + w, y + h);
      bool mark = focused && static_cast<int>(i) == current_ && calendar_ == 0;
      if (mark) FillSys(dc, f.rc, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                   : mark   ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
      TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
      x += w;
    }
    SelectObject(dc, old);
    RECT b = ButtonRect();
    HBRUSH arrow = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (UpDownStyle()) {
      RECT up = b, down = b;
      up.bottom = down.top = (b.top + b.bottom) / 2;
      for (int k = 0; k < 2; ++k) {
        RECT r = k == 0 ? up : down;
        FillSys(dc, r, COLOR_BTNFACE);
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        for (int i = 0; i < 3; ++i) {
          int yy = k == 0 ? cy - 1 + i : cy + 1 - i;
          RECT line = Rect(cx - i, yy, cx + i + 1, yy + 1);
          FillRect(dc, &line, arrow);
        }
      }
    } else {
      FillSys(dc, b, COLOR_BTNFACE);
      DrawEdge(dc, &b, calendar_ != 0 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2 - 1;
      for (int i = 0; i < 4; ++i) {
        RECT line = Rect(cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1);
        FillRect(dc, &line, arrow);
      }
    }
  }

  SYSTEMTIME st_, min_, max_;
  bool hasMin_ = false, hasMax_ = false;
  bool none_ = false;
  std::vector<Field> fields_;
  int current_ = -1;
  int pending_ = 0, typed_ = 0;
};

DateTimePicker* PickerOf(HWND h) {
  return dynamic_cast<DateTimePicker*>(reinterpret_cast<Control*>(GetWindowLongPtr(h, kStateSlot)));
}

// The drop-down calendar: a month of days under a title with arrows to the
// months before and after.
class Calendar : public Control {
 public:
  static constexpr int kCell = 22, kTitle = 22, kHead = 18;

  Calendar(HWND hwnd, const CREATESTRUCT* cs)
      : Control(hwnd), picker_(static_cast<HWND>(reinterpret_cast<UINT_PTR>(cs->lpCreateParams))) {
    if (DateTimePicker* p = PickerOf(picker_)) {
      SYSTEMTIME t = p->Time();
      year_ = t.wYear;
      month_ = t.wMonth;
      day_ = t.wDay;
    }
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
      case WM_LBUTTONDOWN:
        OnClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      default:
        return DefWindowProc(hwnd_, msg, wParam, lParam);
    }
  }

  // Keys reach the picker (it keeps the focus) and come here while open.
  bool OnKey(int vk) {
    int len = MonthLength(year_, month_);
    switch (vk) {
      case VK_LEFT:
        Move(-1);
        return true;
      case VK_RIGHT:
        Move(1);
        return true;
      case VK_UP:
        Move(-7);
        return true;
      case VK_DOWN:
        Move(7);
        return true;
      case VK_PRIOR:
        ShiftMonth(-1);
        return true;
      case VK_NEXT:
        ShiftMonth(1);
        return true;
      case VK_RETURN:
        Choose(std::min(day_, len));
        return true;
      case VK_ESCAPE:
      case VK_F4:
        if (DateTimePicker* p = PickerOf(picker_)) p->CloseCalendar();
        return true;
      default:
        return false;
    }
  }

  static SIZE Size() { return SIZE{7 * kCell + 4, kTitle + kHead + 6 * kCell + 4}; }

 private:
  void Move(int days) {
    int d = day_ + days;
    while (d < 1) {
      ShiftMonth(-1);
      d += MonthLength(year_, month_);
    }
    while (d > MonthLength(year_, month_)) {
      d -= MonthLength(year_, month_);
      ShiftMonth(1);
    }
    day_ = d;
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void ShiftMonth(int delta) {
    int m = year_ * 12 + (month_ - 1) + delta;
    if (m / 12 < 1601 || m / 12 > 9999) return;
    year_ = m / 12;
    month_ = m % 12 + 1;
    day_ = std::min(day_, MonthLength(year_, month_));
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void Choose(int d) {
    HWND picker = picker_;
    DateTimePicker* p = PickerOf(picker);
    if (p == nullptr) return;
    p->CalendarChose(year_, month_, d);
    if (IsWindow(picker)) p->CloseCalendar();  // destroys this window
  }
  RECT DayRect(int d) const {
    int first = DayOfWeek(year_, month_, 1);
    int cell = first + d - 1;
    int x = 2 + (cell % 7) * kCell, y = kTitle + kHead + (cell / 7) * kCell;
    return Rect(x, y, x + kCell, y + kCell);
  }
  void OnClick(POINT pt) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    if (!PtInRect(&rc, pt)) {
      if (DateTimePicker* p = PickerOf(picker_)) p->CloseCalendar();
      return;
    }
    if (pt.y < kTitle) {
      if (pt.x < kTitle) ShiftMonth(-1);
      if (pt.x >= rc.right - kTitle) ShiftMonth(1);
      return;
    }
    for (int d = 1; d <= MonthLength(year_, month_); ++d) {
      RECT r = DayRect(d);
      if (PtInRect(&r, pt)) {
        Choose(d);
        return;
      }
    }
  }
  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillSys(dc, rc, COLOR_WINDOW);
    RECT title = Rect(0, 0, rc.right, kTitle);
    FillSys(dc, title, COLOR_ACTIVECAPTION);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(SendMessage(picker_, WM_GETFONT, 0, 0)) != 0
                                       ? static_cast<HFONT>(SendMessage(picker_, WM_GETFONT, 0, 0))
                                       : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%s %d", kMonths[month_ - 1], year_);
    DrawTextA(dc, buf, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT prev = Rect(0, 0, kTitle, kTitle), next = Rect(rc.right - kTitle, 0, rc.right, kTitle);
    DrawTextA(dc, "<", 1, &prev, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DrawTextA(dc, ">", 1, &next, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    for (int i = 0; i < 7; ++i) {
      RECT r = Rect(2 + i * kCell, kTitle, 2 + (i + 1) * kCell, kTitle + kHead);
      DrawTextA(dc, kDays[i], 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int d = 1; d <= MonthLength(year_, month_); ++d) {
      RECT r = DayRect(d);
      bool mark = d == day_;
      if (mark) FillSys(dc, r, COLOR_HIGHLIGHT);
      SetTextColor(dc, GetSysColor(mark ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      std::snprintf(buf, sizeof(buf), "%d", d);
      DrawTextA(dc, buf, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
  }

  HWND picker_;
  int year_ = 2000, month_ = 1, day_ = 1;
};

Calendar* CalendarOf(HWND h) {
  return dynamic_cast<Calendar*>(reinterpret_cast<Control*>(GetWindowLongPtr(h, kStateSlot)));
}

void DateTimePicker::DropCalendar() {
  if (calendar_ != 0) return;
  NMHDR hdr;
  NotifyParent(hwnd_, DTN_DROPDOWN, &hdr);
  if (!IsWindow(hwnd_) || calendar_ != 0) return;
  RECT wr;
  GetWindowRect(hwnd_, &wr);
  SIZE size = Calendar::Size();
  InitCommonControls();
  const RECT at = DropDownRect(wr, size.cx + 2, size.cy + 2);
  calendar_ =
      CreateWindowEx(kDropDownExStyle, MONTHCAL_CLASS, "", WS_POPUP | WS_BORDER, at.left, at.top,
                     at.right - at.left, at.bottom - at.top, GetAncestor(hwnd_, GA_ROOT), 0, 0,
                     reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(hwnd_)));
  if (calendar_ == 0) return;
  SetWindowPos(calendar_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetCapture(calendar_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// While the calendar is open the picker's keys go to it.
LRESULT PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN || msg == WM_GETDLGCODE) {
    if (DateTimePicker* p = PickerOf(hwnd); p != nullptr && p->calendar_ != 0) {
      if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
      if (Calendar* c = CalendarOf(p->calendar_)) c->OnKey(static_cast<int>(wParam));
      return 0;
    }
  }
  return ControlProc<DateTimePicker>(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterDateTimePicker() {
  RegisterControlClass(DATETIMEPICK_CLASS, &PickerProc, 0, 0);
  RegisterControlClass(MONTHCAL_CLASS, &ControlProc<Calendar>, 0, 0);
}

}  // namespace w32::controls
