#include "w32/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <mutex>
#include <string>

namespace w32 {
namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::map<LCTYPE, std::string>& Overrides() {
  static auto* m = new std::map<LCTYPE, std::string>;
  return *m;
}

// The date order and separator of a strftime date format such as
// "%m/%d/%y", "%d.%m.%Y" or "%Y-%m-%d".
void DateFormat(const std::string& fmt, std::string* order, std::string* separator) {
  std::string fields;
  std::string sep;
  for (size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    const char c = fmt[i + 1];
    if (c == 'd' || c == 'e') fields += 'd';
    if (c == 'm' || c == 'b' || c == 'B') fields += 'm';
    if (c == 'y' || c == 'Y') fields += 'y';
    if (fields.size() == 1 && sep.empty() && i + 2 < fmt.size() && fmt[i + 2] != '%')
      sep = fmt.substr(i + 2, 1);
    ++i;
  }
  if (fmt == "%D") fields = "mdy", sep = "/";
  if (fmt == "%F") fields = "ymd", sep = "-";
  *order = fields.rfind("dm", 0) == 0 ? "1" : fields.rfind("y", 0) == 0 ? "2" : "0";
  *separator = sep.empty() ? "/" : sep;
}

std::string FromEnvironment(LCTYPE type) {
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  std::string value;
  const std::string date = nl_langinfo_l(D_FMT, loc);
  const std::string time = nl_langinfo_l(T_FMT, loc);
  std::string order, separator;
  DateFormat(date, &order, &separator);
  switch (type) {
    case LOCALE_SDATE:
      value = separator;
      break;
    case LOCALE_IDATE:
      value = order;
      break;
    case LOCALE_STIME: {
      const size_t at = time.find("%H");
      const size_t at12 = time.find("%I");
      const size_t p = at != std::string::npos ? at : at12;
      value = (p != std::string::npos && p + 2 < time.size() && time[p + 2] != '%')
                  ? time.substr(p + 2, 1)
                  : ":";
      break;
    }
    case LOCALE_ITIME:
      value = (time.find("%H") != std::string::npos || time.find("%T") != std::string::npos ||
               time.find("%R") != std::string::npos)
                  ? "1"
                  : "0";
      break;
    case LOCALE_S1159:
      value = nl_langinfo_l(AM_STR, loc);
      break;
    case LOCALE_S2359:
      value = nl_langinfo_l(PM_STR, loc);
      break;
    case LOCALE_IFIRSTDAYOFWEEK: {
#ifdef _NL_TIME_FIRST_WEEKDAY
      // glibc: 1 is Sunday (with the week starting on a Sunday).
      const int first = *nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
      value = std::to_string((first + 5) % 7);
#else
      value = "6";
#endif
      break;
    }
    default:
      break;
  }
  freelocale(loc);
  return value;
}

bool Known(LCTYPE type) {
  switch (type) {
    case LOCALE_SDATE:
    case LOCALE_STIME:
    case LOCALE_IDATE:
    case LOCALE_ITIME:
    case LOCALE_S1159:
    case LOCALE_S2359:
    case LOCALE_IFIRSTDAYOFWEEK:
      return true;
    default:
      return false;
  }
}

}  // namespace

int GetLocaleInfo(LCID, LCTYPE type, LPSTR data, int size) {
  if (!Known(type)) return 0;
  std::string value;
  {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Overrides().find(type);
    if (it != Overrides().end()) value = it->second;
  }
  if (value.empty()) value = FromEnvironment(type);
  const int needed = static_cast<int>(value.size()) + 1;
  if (size == 0) return needed;
  if (data == nullptr || size < needed) return 0;
  std::memcpy(data, value.c_str(), static_cast<size_t>(needed));
  return needed;
}

namespace locale {
void SetLocaleOverride(const std::map<LCTYPE, const char*>& values) {
  std::lock_guard<std::mutex> g(Lock());
  Overrides().clear();
  for (const auto& [type, text] : values) Overrides()[type] = text ? text : "";
}
}  // namespace locale

}  // namespace w32
