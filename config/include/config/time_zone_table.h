// The 75 time zones of the server time page and of the senders that write
// the SNTP block: the zone's name in the string table (8448 + row) and the
// offset from GMT printed at its start, minutes carrying the hours' sign.
#pragma once

#include "w32/base.h"

struct TimeZoneRow {
  w32::DWORD dwNameId;
  signed char cHour;
  signed char cMinute;
  w32::BYTE reserved[2];
};

constexpr int kTimeZoneCount = 75;
extern const TimeZoneRow g_TimeZoneTable[kTimeZoneCount];
