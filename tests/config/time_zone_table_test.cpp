// The time-zone table: every row's offset is the one printed in its name.
#include "config/time_zone_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "afx/cstring.h"
#include "resources/strings.h"

namespace {

TEST(TimeZoneTable, OffsetsMatchTheNames) {
  RegisterSystemStrings();
  for (int i = 0; i < kTimeZoneCount; ++i) {
    const TimeZoneRow& row = g_TimeZoneTable[i];
    EXPECT_EQ(row.dwNameId, 8448u + i);
    CString name;
    ASSERT_TRUE(name.LoadString(row.dwNameId)) << i;
    char prefix[16];
    if (row.cHour == 0 && row.cMinute == 0)
      std::snprintf(prefix, sizeof(prefix), "(GMT)");
    else
      std::snprintf(prefix, sizeof(prefix), "(GMT%c%02d:%02d)", row.cHour < 0 ? '-' : '+',
                    row.cHour < 0 ? -row.cHour : row.cHour,
                    row.cMinute < 0 ? -row.cMinute : row.cMinute);
    EXPECT_EQ(std::string(name).rfind(prefix, 0), 0u) << name.GetString();
  }
  EXPECT_EQ(g_TimeZoneTable[18].cHour, -3);  // Newfoundland
  EXPECT_EQ(g_TimeZoneTable[18].cMinute, -30);
  CString taipei;
  taipei.LoadString(g_TimeZoneTable[57].dwNameId);
  EXPECT_EQ(std::string(taipei), "(GMT+08:00) Taipei");
}

}  // namespace
