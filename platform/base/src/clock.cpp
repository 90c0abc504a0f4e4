#include "w32/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

namespace w32::clock {

namespace {
using Steady = std::chrono::steady_clock;

struct State {
  std::mutex mu;  // guards the manual values and the listeners
  std::atomic<bool> manual{false};
  std::atomic<std::uint64_t> manualNowMs{0};
  std::atomic<std::int64_t> manualWallUs{0};
  // Added to the real monotonic time once the manual clock has run ahead of
  // it, so that switching back never turns monotonic time backwards.
  std::atomic<std::uint64_t> realOffsetMs{0};
  std::map<int, Listener> listeners;
  int nextId = 1;
};

State& S() {
  static State* s = new State;  // never destroyed: threads may read the clock after main
  return *s;
}

// Milliseconds of steady_clock since the first reading (a local static, so a
// reading from another file's static initialiser is already correct).
std::uint64_t SteadyMs() {
  static const Steady::time_point start = Steady::now();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count());
}

std::uint64_t RealNowMs(const State& s) { return SteadyMs() + s.realOffsetMs.load(); }

// Moves the manual clock to nowMs (never backwards) and wakes the listeners.
// Called with s.mu held.
void AdvanceLocked(State& s, std::uint64_t nowMs) {
  if (!s.manual.load()) return;
  std::uint64_t cur = s.manualNowMs.load();
  if (nowMs <= cur) return;
  s.manualWallUs.fetch_add(static_cast<std::int64_t>(nowMs - cur) * 1000);
  s.manualNowMs.store(nowMs);
  for (auto& [id, l] : s.listeners) l();
}
}  // namespace

std::uint64_t NowMs() {
  State& s = S();
  return s.manual.load(std::memory_order_acquire) ? s.manualNowMs.load() : RealNowMs(s);
}

std::int64_t WallUs() {
  State& s = S();
  if (s.manual.load(std::memory_order_acquire)) return s.manualWallUs.load();
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void UseManual(std::int64_t wallUs) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Monotonic time keeps its current value, also when already manual.
  if (!s.manual.load()) s.manualNowMs.store(RealNowMs(s));
  s.manualWallUs.store(wallUs);
  s.manual.store(true, std::memory_order_release);
}

void UseReal() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.manual.load()) return;
  // Real time resumes from where the manual clock stopped when that is ahead.
  const std::uint64_t manualNow = s.manualNowMs.load();
  const std::uint64_t steady = SteadyMs();
  if (manualNow > steady + s.realOffsetMs.load()) s.realOffsetMs.store(manualNow - steady);
  s.manual.store(false, std::memory_order_release);
  // Waits measured on the manual clock must now re-measure on the real one.
  for (auto& [id, l] : s.listeners) l();
}

bool IsManual() { return S().manual.load(std::memory_order_acquire); }

void AdvanceTo(std::uint64_t nowMs) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  AdvanceLocked(s, nowMs);
}

void Advance(std::uint64_t ms) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  // Read under the lock, so advances from several threads all count.
  AdvanceLocked(s, s.manualNowMs.load() + ms);
}

int AddListener(Listener l) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(l));
  return id;
}

void RemoveListener(int id) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.listeners.erase(id);
}

}  // namespace w32::clock

namespace w32 {

namespace {
// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDiff100ns = 116444736000000000LL;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void UnixUsToSystemTime(std::int64_t us, SYSTEMTIME* st) {
  std::int64_t secs = us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
  std::int64_t rem = us - secs * 1000000;
  std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t sod = secs - days * 86400;
  // Civil from days.
  std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  st->wYear = static_cast<WORD>(y + (m <= 2));
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = static_cast<WORD>(sod / 3600);
  st->wMinute = static_cast<WORD>((sod / 60) % 60);
  st->wSecond = static_cast<WORD>(sod % 60);
  st->wMilliseconds = static_cast<WORD>(rem / 1000);
}

// Offset of local time from UTC, in seconds, at the given UTC instant.
std::int64_t LocalOffsetAt(std::int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm lt;
  localtime_r(&t, &lt);
  return lt.tm_gmtoff;
}
}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(clock::NowMs()); }

void GetSystemTime(SYSTEMTIME* st) {
  if (st) UnixUsToSystemTime(clock::WallUs(), st);
}

void GetLocalTime(SYSTEMTIME* st) {
  if (!st) return;
  std::int64_t us = clock::WallUs();
  std::int64_t off = LocalOffsetAt(us / 1000000);
  UnixUsToSystemTime(us + off * 1000000, st);
}

std::int64_t FileTimeToUnixUs(const FILETIME& ft) {
  std::int64_t v =
      static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (v - kEpochDiff100ns) / 10;
}

FILETIME UnixUsToFileTime(std::int64_t us) {
  std::uint64_t v = static_cast<std::uint64_t>(us * 10 + kEpochDiff100ns);
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  if (ft) *ft = UnixUsToFileTime(clock::WallUs());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (!st || !ft) return FALSE;
  if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wYear < 1601 || st->wYear > 30827 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
  std::int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  *ft = UnixUsToFileTime(secs * 1000000 + st->wMilliseconds * 1000);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (!ft || !st) return FALSE;
  if (ft->dwHighDateTime & 0x80000000u) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UnixUsToSystemTime(FileTimeToUnixUs(*ft), st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  std::int64_t us = FileTimeToUnixUs(*utc);
  *local = UnixUsToFileTime(us + LocalOffsetAt(us / 1000000) * 1000000);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (!utc || !local) return FALSE;
  std::int64_t us = FileTimeToUnixUs(*local);
  // The offset at the local instant read as UTC is right except within the hour of a change.
  *utc = UnixUsToFileTime(us - LocalOffsetAt(us / 1000000) * 1000000);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  std::uint64_t x = (std::uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  std::uint64_t y = (std::uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace w32
