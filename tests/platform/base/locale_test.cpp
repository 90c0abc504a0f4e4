// The user's locale formats: what LC_TIME gives, and the tests' override.
#include "w32/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace w32;

std::string Info(LCTYPE type) {
  char buf[32] = {};
  return GetLocaleInfo(LOCALE_USER_DEFAULT, type, buf, sizeof buf) ? buf : "<none>";
}

TEST(Locale, CLocaleFormatsAndOverride) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Info(LOCALE_IDATE), "0");  // %m/%d/%y
  EXPECT_EQ(Info(LOCALE_SDATE), "/");
  EXPECT_EQ(Info(LOCALE_STIME), ":");
  EXPECT_EQ(Info(LOCALE_ITIME), "1");
  EXPECT_EQ(Info(LOCALE_S1159), "AM");
  EXPECT_EQ(Info(LOCALE_S2359), "PM");
  EXPECT_EQ(Info(LOCALE_IFIRSTDAYOFWEEK), "6");  // Sunday
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDATE, nullptr, 0), 2);
  char small[1];
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_S1159, small, 1), 0);
  EXPECT_EQ(Info(0x9999), "<none>");
  locale::SetLocaleOverride({{LOCALE_IDATE, "1"}, {LOCALE_SDATE, "."}});
  EXPECT_EQ(Info(LOCALE_IDATE), "1");
  EXPECT_EQ(Info(LOCALE_SDATE), ".");
  EXPECT_EQ(Info(LOCALE_STIME), ":");
  locale::SetLocaleOverride({});
  EXPECT_EQ(Info(LOCALE_IDATE), "0");
  unsetenv("LC_ALL");
}

}  // namespace
