// CTime and CTimeSpan: the framework's second-resolution time values.
// CTime holds Unix seconds and converts through the local time zone.
#pragma once

#include <cstdint>

#include "afx/cstring.h"
#include "w32/base.h"

class CTimeSpan {
 public:
  CTimeSpan() = default;
  explicit CTimeSpan(std::int64_t seconds) : s_(seconds) {}
  CTimeSpan(long days, int hours, int minutes, int seconds)
      : s_(((std::int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  std::int64_t GetDays() const { return s_ / 86400; }
  std::int64_t GetTotalHours() const { return s_ / 3600; }
  std::int64_t GetTotalMinutes() const { return s_ / 60; }
  std::int64_t GetTotalSeconds() const { return s_; }
  int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  int GetSeconds() const { return static_cast<int>(s_ - GetTotalMinutes() * 60); }
  // strftime-like: %D days, %H %M %S, %% percent.
  CString Format(const char* fmt) const;
  friend CTimeSpan operator+(CTimeSpan a, CTimeSpan b) { return CTimeSpan(a.s_ + b.s_); }
  friend CTimeSpan operator-(CTimeSpan a, CTimeSpan b) { return CTimeSpan(a.s_ - b.s_); }
  friend auto operator<=>(CTimeSpan a, CTimeSpan b) = default;

 private:
  std::int64_t s_ = 0;
};

class CTime {
 public:
  CTime() = default;
  explicit CTime(std::int64_t unixSeconds) : t_(unixSeconds) {}
  // Local date and time; dst < 0 lets the C library decide.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  explicit CTime(const w32::SYSTEMTIME& st, int dst = -1);
  explicit CTime(const w32::FILETIME& ft, int dst = -1);

  // Now, from the layer's clock.
  static CTime GetCurrentTime();

  std::int64_t GetTime() const { return t_; }
  int GetYear() const;
  int GetMonth() const;  // 1..12
  int GetDay() const;    // 1..31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
  bool GetAsSystemTime(w32::SYSTEMTIME& st) const;

  // strftime formatting of the local time (the "C" locale's names).
  CString Format(const char* fmt) const;
  // The same for UTC.
  CString FormatGmt(const char* fmt) const;

  friend CTimeSpan operator-(CTime a, CTime b) { return CTimeSpan(a.t_ - b.t_); }
  friend CTime operator+(CTime a, CTimeSpan b) { return CTime(a.t_ + b.GetTotalSeconds()); }
  friend CTime operator-(CTime a, CTimeSpan b) { return CTime(a.t_ - b.GetTotalSeconds()); }
  friend auto operator<=>(CTime a, CTime b) = default;

 private:
  std::int64_t t_ = 0;
};
