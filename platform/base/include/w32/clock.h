// The process-wide clock. Every timed facility of the layer (waits, sleeps,
// socket time-outs, window timers, audio pacing) reads time here, so tests
// can switch to the manual clock and run minutes of time-outs instantly.
#pragma once

#include <cstdint>
#include <functional>

#include "w32/base.h"

namespace w32::clock {

// Monotonic milliseconds since the clock started (real: steady_clock;
// manual: only moves when Advance is called).
std::uint64_t NowMs();

// Wall time: microseconds since 1970-01-01 UTC (real: system_clock;
// manual: the start value given to UseManual plus every advance).
std::int64_t WallUs();

// Switches the process to the manual clock, starting at the given wall time
// (default 2026-01-01 00:00:00 UTC). Monotonic time keeps its current value.
void UseManual(std::int64_t wallUs = 1767225600LL * 1000000);
// Back to the real clock (tests call it in their tear-down). Monotonic time
// never goes back: when the manual clock ran ahead, real time resumes from it.
void UseReal();
bool IsManual();

// Moves the manual clock forward and wakes every wait whose deadline passed
// (every registered listener is called). No effect on the real clock.
void Advance(std::uint64_t ms);

// Moves the manual clock forward to the given monotonic time and wakes waits.
void AdvanceTo(std::uint64_t nowMs);

// Blocking facilities register a listener that wakes their waiters so they
// can re-check their deadlines against NowMs(). Listeners run on the thread
// that advances the clock and must not add or remove listeners.
using Listener = std::function<void()>;
int AddListener(Listener l);
void RemoveListener(int id);

}  // namespace w32::clock

namespace w32 {

// 32-bit millisecond tick count; wraps after 49.7 days.
DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// Compares two file times: -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Conversions between Unix time and FILETIME.
std::int64_t FileTimeToUnixUs(const FILETIME& ft);
FILETIME UnixUsToFileTime(std::int64_t us);

}  // namespace w32
