#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "afx/ctime.h"
#include "w32/clock.h"

namespace {

class ManualClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-12 08:15:30 UTC
    w32::clock::UseManual(1797063330LL * 1000000);
  }
  void TearDown() override { w32::clock::UseReal(); }
};

TEST_F(ManualClock, MovesOnlyWhenAdvancedAndWakesListeners) {
  std::uint64_t t0 = w32::clock::NowMs();
  w32::DWORD tick0 = w32::GetTickCount();
  int calls = 0;
  int id = w32::clock::AddListener([&] { ++calls; });
  EXPECT_EQ(w32::clock::NowMs(), t0);
  w32::clock::Advance(60000);
  EXPECT_EQ(w32::clock::NowMs(), t0 + 60000);
  EXPECT_EQ(w32::GetTickCount() - tick0, 60000u);
  EXPECT_EQ(calls, 1);
  w32::clock::AdvanceTo(t0 + 1);  // never backwards
  EXPECT_EQ(w32::clock::NowMs(), t0 + 60000);
  w32::clock::RemoveListener(id);
  w32::clock::Advance(1);
  EXPECT_EQ(calls, 1);

  w32::SYSTEMTIME st;
  w32::GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 2026);
  EXPECT_EQ(st.wMonth, 12);
  EXPECT_EQ(st.wDay, 12);
  EXPECT_EQ(st.wDayOfWeek, 6);  // Saturday
  EXPECT_EQ(st.wHour, 8);
  EXPECT_EQ(st.wMinute, 16);
  EXPECT_EQ(st.wSecond, 30);
  EXPECT_EQ(st.wMilliseconds, 1);
  EXPECT_EQ(CTime::GetCurrentTime().Format("%Y%m%d_%H%M%S"), "20261212_081630");
}

TEST_F(ManualClock, SystemTimeFileTimeConversions) {
  struct Case {
    w32::SYSTEMTIME st;
    std::int64_t unixUs;
  } cases[] = {
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 0},
      {{1601, 1, 1, 1, 0, 0, 0, 0}, -11644473600LL * 1000000},
      {{2000, 2, 2, 29, 23, 59, 59, 999}, 951868799999000LL},
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 2147483648LL * 1000000},
  };
  for (const auto& c : cases) {
    w32::FILETIME ft;
    ASSERT_TRUE(w32::SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(w32::FileTimeToUnixUs(ft), c.unixUs);
    w32::SYSTEMTIME back;
    ASSERT_TRUE(w32::FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
  }
  w32::SYSTEMTIME bad{2001, 2, 0, 29, 0, 0, 0, 0};  // no 29 February in 2001
  w32::FILETIME ft;
  EXPECT_FALSE(w32::SystemTimeToFileTime(&bad, &ft));
  w32::FILETIME a = w32::UnixUsToFileTime(1), b = w32::UnixUsToFileTime(2);
  EXPECT_EQ(w32::CompareFileTime(&a, &b), -1);
  EXPECT_EQ(w32::CompareFileTime(&b, &a), 1);
  EXPECT_EQ(w32::CompareFileTime(&a, &a), 0);
}

TEST_F(ManualClock, CTimeFieldsFormattingAndSpans) {
  CTime t(2026, 3, 7, 9, 5, 3);
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2026-03-07 09:05:03");
  EXPECT_EQ(t.Format("%B %Y"), "March 2026");
  EXPECT_EQ(t.GetDayOfWeek(), 7);  // Saturday
  w32::SYSTEMTIME st;
  t.GetAsSystemTime(st);
  EXPECT_EQ(CTime(st), t);
  CTimeSpan span = CTime(2026, 3, 8, 10, 6, 4) - t;
  EXPECT_EQ(span.GetDays(), 1);
  EXPECT_EQ(span.GetHours(), 1);
  EXPECT_EQ(span.GetMinutes(), 1);
  EXPECT_EQ(span.GetSeconds(), 1);
  EXPECT_EQ(span.Format("%D days %H:%M:%S"), "1 days 01:01:01");
  EXPECT_EQ(t + span, CTime(2026, 3, 8, 10, 6, 4));
  EXPECT_EQ(t.Format(""), "");
  // Long formats are not cut short.
  std::string longFmt, longText;
  for (int i = 0; i < 200; ++i) {
    longFmt += "%Y-";
    longText += "2026-";
  }
  EXPECT_EQ(t.Format(longFmt.c_str()), longText.c_str());
}

}  // namespace
