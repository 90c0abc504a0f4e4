// The user's locale formats, as GetLocaleInfo answers them: read from the
// process environment's LC_TIME (through the C library's locale data) the
// first time they are asked for. Tests replace them with SetLocaleOverride.
#pragma once

#include <map>

#include "w32/base.h"

namespace w32 {

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_SDATE = 0x001D;            // date separator
constexpr LCTYPE LOCALE_STIME = 0x001E;            // time separator
constexpr LCTYPE LOCALE_IDATE = 0x0021;            // short date order: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
constexpr LCTYPE LOCALE_ITIME = 0x0023;            // 0 12-hour clock, 1 24-hour clock
constexpr LCTYPE LOCALE_S1159 = 0x0028;            // AM designator
constexpr LCTYPE LOCALE_S2359 = 0x0029;            // PM designator
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;  // 0 Monday .. 6 Sunday

// Copies the value with its zero into `data` (at most `size` bytes) and
// answers the characters written with the zero; with size 0 answers the
// size needed. 0 for an unknown type (or a value that does not fit).
int GetLocaleInfo(LCID locale, LCTYPE type, LPSTR data, int size);

namespace locale {
// Replaces the values of the given types (others keep the environment's);
// an empty map returns to the environment alone.
void SetLocaleOverride(const std::map<LCTYPE, const char*>& values);
}  // namespace locale

}  // namespace w32
