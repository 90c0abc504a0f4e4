// Time-outs on the manual clock end exactly at their deadline, never before.

#include <gtest/gtest.h>
#include <unistd.h>

#include "w32/kernel.h"

namespace w32 {
namespace {

class ManualClock : public testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
};

enum class Timed { Event, Semaphore, WaitAny, WaitAll, Sleep, Fd };

struct TimedWait {
  Timed kind;
  DWORD ms;
  HANDLE event, sem, done;
  int fd;
  long result = -1;
  std::uint64_t endedAt = 0;
};

DWORD RunTimedWait(LPVOID p) {
  auto* w = static_cast<TimedWait*>(p);
  HANDLE pair[] = {w->event, w->sem};
  switch (w->kind) {
    case Timed::Event:
      w->result = WaitForSingleObject(w->event, w->ms);
      break;
    case Timed::Semaphore:
      w->result = WaitForSingleObject(w->sem, w->ms);
      break;
    case Timed::WaitAny:
      w->result = WaitForMultipleObjects(2, pair, FALSE, w->ms);
      break;
    case Timed::WaitAll:
      w->result = WaitForMultipleObjects(2, pair, TRUE, w->ms);
      break;
    case Timed::Sleep:
      Sleep(w->ms);
      w->result = 0;
      break;
    case Timed::Fd:
      w->result = kernel::WaitFd(w->fd, POLLIN, w->ms);
      break;
  }
  w->endedAt = clock::NowMs();
  SetEvent(w->done);
  return 0;
}

TEST_F(ManualClock, TimeOutsEndExactlyAtTheirDeadline) {
  const struct {
    const char* name;
    Timed kind;
    DWORD ms;
    long result;
  } cases[] = {
      {"event", Timed::Event, 500, WAIT_TIMEOUT},
      {"semaphore", Timed::Semaphore, 10000, WAIT_TIMEOUT},
      {"wait-any", Timed::WaitAny, 30000, WAIT_TIMEOUT},
      {"wait-all", Timed::WaitAll, 2, WAIT_TIMEOUT},
      {"Sleep", Timed::Sleep, 60000, 0},
      {"WaitFd", Timed::Fd, 350, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    TimedWait w{c.kind,
                c.ms,
                CreateEvent(nullptr, TRUE, TRUE, nullptr),  // wait-all also needs the semaphore
                CreateSemaphore(nullptr, 0, 1, nullptr),
                CreateEvent(nullptr, TRUE, FALSE, nullptr),
                p[0]};
    if (c.kind != Timed::WaitAll) ResetEvent(w.event);
    const std::uint64_t start = clock::NowMs();
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 1024, RunTimedWait, &w, 0, &id);
    ASSERT_TRUE(kernel::WaitUntilBlocked(id));
    // What a test reads of the wait: its deadline, and whether it is one on a file.
    bool fileWait = false;
    EXPECT_EQ(kernel::BlockedDeadline(id, 10000, &fileWait), start + c.ms);
    EXPECT_EQ(fileWait, c.kind == Timed::Fd);

    // Up to one millisecond before the deadline the wait goes on. The clock's
    // listeners run inside Advance, so the waiter has been woken to re-check.
    clock::Advance(c.ms / 2);
    clock::Advance(c.ms - c.ms / 2 - 1);
    EXPECT_EQ(WaitForSingleObject(w.done, 0), WAIT_TIMEOUT);
    clock::Advance(1);
    ASSERT_EQ(WaitForSingleObject(w.done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(w.result, c.result);
    EXPECT_EQ(w.endedAt, start + c.ms);

    WaitForSingleObject(t, INFINITE);
    for (HANDLE h : {t, w.event, w.sem, w.done}) CloseHandle(h);
    ::close(p[0]);
    ::close(p[1]);
  }
}

TEST_F(ManualClock, SignalsStillEndWaitsAtOnce) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  TimedWait w{Timed::Event, 1000, ev, 0, done, -1};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 1024, RunTimedWait, &w, 0, &id);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  const std::uint64_t now = clock::NowMs();
  SetEvent(ev);
  ASSERT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(w.result, static_cast<long>(WAIT_OBJECT_0));
  EXPECT_EQ(w.endedAt, now);
  WaitForSingleObject(t, INFINITE);
  for (HANDLE h : {t, ev, done}) CloseHandle(h);
}

TEST(RealClock, TimeOutsLastAtLeastTheirTime) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  const std::uint64_t start = clock::NowMs();
  EXPECT_EQ(WaitForSingleObject(ev, 25), WAIT_TIMEOUT);
  Sleep(25);
  EXPECT_GE(clock::NowMs() - start, 50u);
  CloseHandle(ev);
}

}  // namespace
}  // namespace w32
