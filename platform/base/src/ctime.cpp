#include "afx/ctime.h"

#include <ctime>
#include <string>

#include "w32/clock.h"

namespace {
struct tm LocalTm(std::int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm r {};
  localtime_r(&tt, &r);
  return r;
}

CString FormatTm(const struct tm& tm, const char* fmt) {
  if (!fmt || !*fmt) return CString();
  // strftime answers 0 when the text does not fit: retry with more room, up
  // to a bound (a format whose text is really empty ends there too).
  std::string buf(256, '\0');
  for (;;) {
    const size_t n = std::strftime(buf.data(), buf.size(), fmt, &tm);
    if (n > 0 || buf.size() >= 65536) {
      buf.resize(n);
      return CString(std::move(buf));
    }
    buf.resize(buf.size() * 4);
  }
}
}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = dst < 0 ? -1 : dst;
  t_ = static_cast<std::int64_t>(mktime(&tm));
}

CTime::CTime(const w32::SYSTEMTIME& st, int dst)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, dst) {}

CTime::CTime(const w32::FILETIME& ft, int) { t_ = w32::FileTimeToUnixUs(ft) / 1000000; }

CTime CTime::GetCurrentTime() { return CTime(w32::clock::WallUs() / 1000000); }

int CTime::GetYear() const { return LocalTm(t_).tm_year + 1900; }
int CTime::GetMonth() const { return LocalTm(t_).tm_mon + 1; }
int CTime::GetDay() const { return LocalTm(t_).tm_mday; }
int CTime::GetHour() const { return LocalTm(t_).tm_hour; }
int CTime::GetMinute() const { return LocalTm(t_).tm_min; }
int CTime::GetSecond() const { return LocalTm(t_).tm_sec; }
int CTime::GetDayOfWeek() const { return LocalTm(t_).tm_wday + 1; }

bool CTime::GetAsSystemTime(w32::SYSTEMTIME& st) const {
  struct tm tm = LocalTm(t_);
  st.wYear = static_cast<w32::WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<w32::WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<w32::WORD>(tm.tm_wday);
  st.wDay = static_cast<w32::WORD>(tm.tm_mday);
  st.wHour = static_cast<w32::WORD>(tm.tm_hour);
  st.wMinute = static_cast<w32::WORD>(tm.tm_min);
  st.wSecond = static_cast<w32::WORD>(tm.tm_sec);
  st.wMilliseconds = 0;
  return true;
}

CString CTime::Format(const char* fmt) const { return FormatTm(LocalTm(t_), fmt); }

CString CTime::FormatGmt(const char* fmt) const {
  time_t tt = static_cast<time_t>(t_);
  struct tm r {};
  gmtime_r(&tt, &r);
  return FormatTm(r, fmt);
}

CString CTimeSpan::Format(const char* fmt) const {
  CString out;
  if (!fmt) return out;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    CString part;
    switch (*++p) {
      case 'D':
        part.Format("%lld", static_cast<long long>(GetDays()));
        break;
      case 'H':
        part.Format("%02d", GetHours());
        break;
      case 'M':
        part.Format("%02d", GetMinutes());
        break;
      case 'S':
        part.Format("%02d", GetSeconds());
        break;
      case '%':
        part = "%";
        break;
      default:
        part += '%';
        part += *p;
        break;
    }
    out += part;
  }
  return out;
}
