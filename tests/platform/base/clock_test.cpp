// The process clock: monotonic time across switches between the real and the
// manual clock, and advances from several threads.

#include "w32/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace w32 {
namespace {

struct RestoreRealClock {
  ~RestoreRealClock() { clock::UseReal(); }
};

TEST(Clock, MonotonicTimeNeverGoesBackAcrossClockSwitches) {
  RestoreRealClock restore;
  clock::UseManual();
  const std::uint64_t start = clock::NowMs();
  clock::Advance(60 * 60 * 1000);  // an hour of time-outs run in a test
  const std::uint64_t advanced = clock::NowMs();
  EXPECT_EQ(advanced, start + 60 * 60 * 1000);

  clock::UseManual();  // a second switch keeps the manual value
  EXPECT_EQ(clock::NowMs(), advanced);

  clock::UseReal();
  const std::uint64_t real = clock::NowMs();
  EXPECT_GE(real, advanced);
  EXPECT_LT(GetTickCount() - static_cast<DWORD>(advanced), 60u * 1000);  // no wrap-around

  clock::UseManual();
  EXPECT_GE(clock::NowMs(), real);
}

TEST(Clock, TickCountWrapsAfter49Days) {
  RestoreRealClock restore;
  clock::UseManual();
  clock::Advance(1000);
  const DWORD before = GetTickCount();
  // To 5 ms past the next wrap of the 32-bit count.
  const std::uint64_t step = (std::uint64_t{1} << 32) - before + 5;
  clock::Advance(step);
  EXPECT_EQ(GetTickCount(), 5u);
  // A difference taken across the wrap still measures the time between.
  EXPECT_EQ(GetTickCount() - before, static_cast<DWORD>(step));
  EXPECT_GT(clock::NowMs(), std::uint64_t{1} << 32);  // the monotonic time does not wrap
}

TEST(Clock, AdvancesFromSeveralThreadsAllCount) {
  RestoreRealClock restore;
  clock::UseManual();
  const std::uint64_t start = clock::NowMs();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([] {
      for (int j = 0; j < 5000; ++j) clock::Advance(1);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(clock::NowMs(), start + 40000);
}

}  // namespace
}  // namespace w32
