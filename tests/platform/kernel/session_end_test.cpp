// The end of the session: a signal becomes one request, handed to the
// program's handler on the layer's signal thread.
#include "w32/session_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "w32/clock.h"

namespace {

using w32::kernel::SessionEndReason;

struct Requests {
  std::mutex lock;
  std::condition_variable cv;
  std::vector<std::pair<SessionEndReason, int>> seen;
  std::thread::id thread;
  void Add(SessionEndReason r, int sig) {
    std::lock_guard g(lock);
    seen.emplace_back(r, sig);
    thread = std::this_thread::get_id();
    cv.notify_all();
  }
  bool WaitFor(size_t n) {
    std::unique_lock g(lock);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return seen.size() >= n; });
  }
};

class SessionEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::kernel::ResetSessionEndForTesting();
    w32::kernel::SetSessionEndHandler(
        [this](SessionEndReason r, int sig) { requests_.Add(r, sig); });
  }
  void TearDown() override {
    w32::kernel::SetSessionEndHandler(nullptr);
    w32::kernel::ResetSessionEndForTesting();
  }
  Requests requests_;
};

TEST_F(SessionEndTest, EachSignalBecomesOneRequestOnTheLayersThread) {
  w32::kernel::EndSessionOnSignals();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    w32::kernel::ResetSessionEndForTesting();
    const size_t before = requests_.seen.size();
    ASSERT_EQ(kill(getpid(), sig), 0);  // caught: the process goes on
    ASSERT_TRUE(requests_.WaitFor(before + 1));
    std::lock_guard g(requests_.lock);
    EXPECT_EQ(requests_.seen.back().first, SessionEndReason::Signal);
    EXPECT_EQ(requests_.seen.back().second, sig);
    EXPECT_NE(requests_.thread, std::this_thread::get_id());
  }
}

TEST_F(SessionEndTest, OnlyTheFirstRequestReachesTheHandler) {
  EXPECT_FALSE(w32::kernel::SessionEndRequested());
  EXPECT_TRUE(w32::kernel::RequestSessionEnd(SessionEndReason::DisplayLost));
  EXPECT_FALSE(w32::kernel::RequestSessionEnd(SessionEndReason::Signal, SIGTERM));
  EXPECT_TRUE(w32::kernel::SessionEndRequested());
  std::lock_guard g(requests_.lock);
  ASSERT_EQ(requests_.seen.size(), 1u);
  EXPECT_EQ(requests_.seen[0].first, SessionEndReason::DisplayLost);
}

TEST(SessionEndDeathTest, ASignalNobodyTakesOverEndsTheProcessAsUncaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        w32::kernel::SetSessionEndHandler(nullptr);
        w32::kernel::ResetSessionEndForTesting();
        w32::kernel::EndSessionOnSignals();
        kill(getpid(), SIGTERM);
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// Ctrl+C pressed again, a second after the first, while the end is under
// way (the program takes its time over it): the user will not wait, and the
// second one ends the process as Ctrl+C does uncaught.
TEST(SessionEndDeathTest, ASecondCtrlCASecondLaterEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        w32::clock::UseManual();
        std::promise<void> first;
        w32::kernel::SetSessionEndHandler([&first](SessionEndReason, int) { first.set_value(); });
        w32::kernel::ResetSessionEndForTesting();
        w32::kernel::EndSessionOnSignals();
        alarm(10);  // a process that ignores the second one ends by SIGALRM
        kill(getpid(), SIGINT);
        first.get_future().wait();
        w32::clock::Advance(1000);
        kill(getpid(), SIGINT);
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// A loaded machine may run the signal thread long after the signals came:
// the second Ctrl+C is told by the times they came, which their handler
// notes. Here the end's handler holds the signal thread (as a busy machine
// does) while two Ctrl+C come a second apart; the thread reads both together
// seconds later, and the second still ends the process.
TEST(SessionEndDeathTest, TwoCtrlCASecondApartReadTogetherLaterEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        w32::clock::UseManual();
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        w32::kernel::SetSessionEndHandler([&](SessionEndReason, int) {
          entered.set_value();
          released.wait();
        });
        w32::kernel::ResetSessionEndForTesting();
        w32::kernel::EndSessionOnSignals();
        alarm(10);  // a process that ignores the second one ends by SIGALRM
        kill(getpid(), SIGTERM);
        entered.get_future().wait();
        // raise() returns once the handler has noted the signal.
        raise(SIGINT);
        w32::clock::Advance(1000);
        raise(SIGINT);
        w32::clock::Advance(5000);
        release.set_value();
        for (;;) pause();
      },
      ::testing::KilledBySignal(SIGINT), "");
}

// Only a SIGINT that follows an earlier SIGINT by a second or more is that
// impatient second Ctrl+C; signals sent together (a logout, a process
// manager) or a SIGINT after another signal let the end finish. What counts
// is when each signal came, not when the signal thread read it.
TEST(SessionEndDeathTest, OnlyACtrlCASecondAfterAnEarlierOneEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Signal {
    std::uint64_t atMs;
    int number;
    std::uint64_t readLateMs = 0;  // read this long after it came
  };
  const struct {
    const char* what;
    std::vector<Signal> signals;
    bool ends;
  } cases[] = {
      {"SIGTERM, SIGINT and SIGHUP together", {{0, SIGTERM}, {0, SIGINT}, {0, SIGHUP}}, false},
      {"Ctrl+C twice at once", {{0, SIGINT}, {0, SIGINT}}, false},
      {"the second Ctrl+C 999 ms after the first", {{0, SIGINT}, {999, SIGINT}}, false},
      {"the second Ctrl+C 500 ms after the first, read 2 s late",
       {{0, SIGINT}, {500, SIGINT, 2000}},
       false},
      {"two Ctrl+C 500 ms apart, both read 3 s late",
       {{0, SIGINT, 3000}, {500, SIGINT, 2500}},
       false},
      {"Ctrl+C a while after SIGTERM", {{0, SIGTERM}, {5000, SIGINT}}, false},
      {"the second Ctrl+C a second after the first",
       {{0, SIGINT}, {0, SIGTERM}, {1000, SIGINT}},
       true},
      {"two Ctrl+C a second apart, both read 3 s late",
       {{0, SIGINT, 3000}, {1000, SIGINT, 2000}},
       true},
      {"a third Ctrl+C a second after the first",
       {{0, SIGINT}, {999, SIGINT}, {1000, SIGINT}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&] {
      w32::clock::UseManual();
      const std::uint64_t start = w32::clock::NowMs();
      w32::kernel::SetSessionEndHandler([](SessionEndReason, int) {});
      w32::kernel::ResetSessionEndForTesting();
      for (const Signal& s : c.signals) {
        w32::clock::AdvanceTo(start + s.atMs + s.readLateMs);
        w32::kernel::RequestSessionEnd(SessionEndReason::Signal, s.number, start + s.atMs);
      }
      std::_Exit(0);
    };
    if (c.ends) {
      EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGINT), "");
    } else {
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
  }
}

}  // namespace
