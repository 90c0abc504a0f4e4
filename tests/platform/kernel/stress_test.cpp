// Races between threads on the kernel objects: wake-ups that must never be
// lost, signals that must be consumed exactly once, handles closed and
// threads terminated while others are in the middle of a wait.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "w32/kernel.h"

namespace w32 {
namespace {

constexpr std::size_t kTinyStack = 256;

// ---- ping-pong ----

struct PingPong {
  HANDLE ping, pong;
  int rounds;
  std::atomic<int> failures{0};
};

DWORD Ponger(LPVOID p) {
  auto* pp = static_cast<PingPong*>(p);
  for (int i = 0; i < pp->rounds; ++i) {
    if (WaitForSingleObject(pp->ping, INFINITE) != WAIT_OBJECT_0) ++pp->failures;
    SetEvent(pp->pong);
  }
  return 0;
}

// A SetEvent landing between a waiter's check and its sleep must not be lost:
// every round trip waits without a time-out, so one lost wake-up hangs the test.
TEST(KernelStress, AutoResetPingPongLosesNoWakeUp) {
  PingPong pp{CreateEvent(nullptr, FALSE, FALSE, nullptr),
              CreateEvent(nullptr, FALSE, FALSE, nullptr), 10000};
  HANDLE t = CreateThread(nullptr, kTinyStack, Ponger, &pp, 0, nullptr);
  ASSERT_NE(t, 0u);
  int got = 0;
  for (int i = 0; i < pp.rounds; ++i) {
    SetEvent(pp.ping);
    if (WaitForSingleObject(pp.pong, INFINITE) == WAIT_OBJECT_0) ++got;
  }
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(got, pp.rounds);
  EXPECT_EQ(pp.failures, 0);
  // Each signal was taken exactly once: nothing is left over.
  EXPECT_EQ(WaitForSingleObject(pp.ping, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(pp.pong, 0), WAIT_TIMEOUT);
  for (HANDLE h : {t, pp.ping, pp.pong}) CloseHandle(h);
}

// ---- counts under contention ----

struct Pool {
  HANDLE a, b, stop;  // semaphores a and b; stop is a manual event
  std::atomic<int> takenA{0}, takenB{0}, takenBoth{0};
  std::atomic<int> wrong{0};
};

// Takes counts until the stop event is the only thing left to take. The stop
// event has the highest index, so wait-any drains both semaphores first.
DWORD TakeAny(LPVOID p) {
  auto* pool = static_cast<Pool*>(p);
  HANDLE objs[] = {pool->a, pool->b, pool->stop};
  for (;;) {
    DWORD r = WaitForMultipleObjects(3, objs, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0) {
      ++pool->takenA;
    } else if (r == WAIT_OBJECT_0 + 1) {
      ++pool->takenB;
    } else if (r == WAIT_OBJECT_0 + 2) {
      return 0;
    } else {
      ++pool->wrong;
      return 1;
    }
  }
}

// Takes one count of each semaphore in a single step, with a time-out so it
// notices the stop event.
DWORD TakeBoth(LPVOID p) {
  auto* pool = static_cast<Pool*>(p);
  HANDLE objs[] = {pool->a, pool->b};
  for (;;) {
    DWORD r = WaitForMultipleObjects(2, objs, TRUE, 1);
    if (r == WAIT_OBJECT_0) {
      ++pool->takenBoth;
    } else if (r != WAIT_TIMEOUT) {
      ++pool->wrong;
      return 1;
    } else if (WaitForSingleObject(pool->stop, 0) == WAIT_OBJECT_0) {
      return 0;
    }
  }
}

struct Producer {
  Pool* pool;
  HANDLE sem;
  LONG maximum;
  int releases;
  std::atomic<int> overMaximum{0};
};

DWORD Produce(LPVOID p) {
  auto* pr = static_cast<Producer*>(p);
  for (int done = 0; done < pr->releases;) {
    LONG previous = -1;
    if (ReleaseSemaphore(pr->sem, 1, &previous)) {
      if (previous < 0 || previous >= pr->maximum) ++pr->overMaximum;
      ++done;
    } else if (GetLastError() != ERROR_TOO_MANY_POSTS) {
      ++pr->overMaximum;
      return 1;
    } else {
      Sleep(0);  // full: let the consumers catch up
    }
  }
  return 0;
}

// Wait-any consumes exactly one object per success and wait-all consumes all
// of them at once: with several of each racing, every released count is
// taken exactly once and no release ever lifts a semaphore past its maximum.
TEST(KernelStress, WaitAnyAndWaitAllConsumeEachCountExactlyOnce) {
  constexpr LONG kMaximum = 8;
  constexpr int kReleases = 3000;  // per producer
  Pool pool;
  pool.a = CreateSemaphore(nullptr, 0, kMaximum, nullptr);
  pool.b = CreateSemaphore(nullptr, 0, kMaximum, nullptr);
  pool.stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  Producer producers[] = {{&pool, pool.a, kMaximum, kReleases},
                          {&pool, pool.a, kMaximum, kReleases},
                          {&pool, pool.b, kMaximum, kReleases},
                          {&pool, pool.b, kMaximum, kReleases}};
  std::vector<HANDLE> consumers;
  for (int i = 0; i < 3; ++i) {
    consumers.push_back(CreateThread(nullptr, kTinyStack, TakeAny, &pool, 0, nullptr));
  }
  for (int i = 0; i < 2; ++i) {
    consumers.push_back(CreateThread(nullptr, kTinyStack, TakeBoth, &pool, 0, nullptr));
  }
  std::vector<HANDLE> producerThreads;
  for (Producer& pr : producers) {
    producerThreads.push_back(CreateThread(nullptr, kTinyStack, Produce, &pr, 0, nullptr));
  }
  ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(producerThreads.size()),
                                   producerThreads.data(), TRUE, INFINITE),
            WAIT_OBJECT_0);
  SetEvent(pool.stop);
  ASSERT_EQ(WaitForMultipleObjects(static_cast<DWORD>(consumers.size()), consumers.data(), TRUE,
                                   INFINITE),
            WAIT_OBJECT_0);

  // Whatever the consumers left behind is still in the semaphores.
  int leftA = 0, leftB = 0;
  while (WaitForSingleObject(pool.a, 0) == WAIT_OBJECT_0) ++leftA;
  while (WaitForSingleObject(pool.b, 0) == WAIT_OBJECT_0) ++leftB;
  EXPECT_EQ(pool.wrong, 0);
  for (Producer& pr : producers) EXPECT_EQ(pr.overMaximum, 0);
  EXPECT_EQ(pool.takenA + pool.takenBoth + leftA, 2 * kReleases);
  EXPECT_EQ(pool.takenB + pool.takenBoth + leftB, 2 * kReleases);
  for (HANDLE h : consumers) CloseHandle(h);
  for (HANDLE h : producerThreads) CloseHandle(h);
  for (HANDLE h : {pool.a, pool.b, pool.stop}) CloseHandle(h);
}

// ---- closing a handle while another thread waits on it ----

struct Closing {
  HANDLE waitOn;
  std::atomic<DWORD> result{0};
};

DWORD WaitOnce(LPVOID p) {
  auto* c = static_cast<Closing*>(p);
  c->result = WaitForSingleObject(c->waitOn, INFINITE);
  return 0;
}

// The wait keeps the object alive: the handle it was given may be closed
// meanwhile, and a signal through another handle of the same object still
// ends the wait. A wait that starts after the close fails cleanly.
TEST(KernelStress, ClosingAHandleWhileAnotherThreadWaitsOnIt) {
  for (int i = 0; i < 300; ++i) {
    const std::string name = "kernel-stress-close-" + std::to_string(i);
    HANDLE first = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
    HANDLE second = CreateEvent(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(second, 0u);
    Closing c{first};
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, kTinyStack, WaitOnce, &c, 0, &id);
    // Every third round closes at once, racing the start of the wait.
    if (i % 3 != 0) {
      ASSERT_TRUE(kernel::WaitUntilBlocked(id));
    }
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(SetEvent(second));
    ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    if (i % 3 != 0) {
      EXPECT_EQ(c.result, WAIT_OBJECT_0);
    } else {
      EXPECT_TRUE(c.result == WAIT_OBJECT_0 || c.result == WAIT_FAILED) << c.result;
    }
    CloseHandle(t);
    CloseHandle(second);
  }
}

// ---- termination at arbitrary points ----

struct Busy {
  HANDLE mutex;  // owned for the whole life of the thread
  HANDLE event;  // never signalled
  CRITICAL_SECTION* cs;
  int fd;
  std::atomic<bool> started{false};
  std::atomic<int> guards{0};  // RAII objects alive on the thread's stack
};

struct Guard {
  std::atomic<int>* n;
  explicit Guard(std::atomic<int>* n) : n(n) { ++*n; }
  ~Guard() { --*n; }
};

// Never blocks for long, but passes a blocking point of every kind all the time.
DWORD KeepBusy(LPVOID p) {
  auto* b = static_cast<Busy*>(p);
  Guard outer(&b->guards);
  WaitForSingleObject(b->mutex, INFINITE);
  b->started = true;
  volatile LONG spins = 0;
  for (;;) {
    Guard inner(&b->guards);
    WaitForSingleObject(b->event, 0);
    EnterCriticalSection(b->cs);
    InterlockedIncrement(&spins);
    LeaveCriticalSection(b->cs);
    kernel::WaitFd(b->fd, POLLIN, 0);
    Sleep(0);
  }
}

// Terminating a thread wherever it happens to be ends it with the given code,
// unwinds its stack, abandons its mutex, and never leaves a critical section
// it was taking locked or a waiter stuck.
TEST(KernelStress, TerminationAtArbitraryPoints) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  for (int i = 0; i < 200; ++i) {
    Busy b{CreateMutex(nullptr, FALSE, nullptr), CreateEvent(nullptr, TRUE, FALSE, nullptr), &cs,
           pipeFds[0]};
    HANDLE t = CreateThread(nullptr, kTinyStack, KeepBusy, &b, 0, nullptr);
    ASSERT_NE(t, 0u);
    if (i % 2 == 0) {
      while (!b.started) std::this_thread::yield();
    }
    EXPECT_TRUE(TerminateThread(t, 31));
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 31u);
    EXPECT_EQ(b.guards, 0);
    DWORD m = WaitForSingleObject(b.mutex, 0);
    if (b.started) {
      EXPECT_EQ(m, WAIT_ABANDONED_0);
    } else {
      EXPECT_TRUE(m == WAIT_ABANDONED_0 || m == WAIT_OBJECT_0) << m;
    }
    ReleaseMutex(b.mutex);
    // The section is free again (the thread left it or never took it).
    std::atomic<bool> entered{false};
    std::thread([&] {
      EnterCriticalSection(&cs);
      entered = true;
      LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(entered);
    for (HANDLE h : {t, b.mutex, b.event}) CloseHandle(h);
  }
  DeleteCriticalSection(&cs);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

DWORD SleepForever(LPVOID) {
  Sleep(INFINITE);
  return 0;
}

struct Terminator {
  HANDLE target;
  DWORD code;
  BOOL result = FALSE;
};

DWORD Terminate(LPVOID p) {
  auto* t = static_cast<Terminator*>(p);
  t->result = TerminateThread(t->target, t->code);
  return 0;
}

// Two threads terminating the same thread at once: both succeed, and the
// thread ends once, with one of the two codes.
TEST(KernelStress, ConcurrentTerminationsOfOneThread) {
  for (int i = 0; i < 100; ++i) {
    DWORD id = 0;
    HANDLE victim = CreateThread(nullptr, kTinyStack, SleepForever, nullptr, 0, &id);
    ASSERT_TRUE(kernel::WaitUntilBlocked(id));
    Terminator a{victim, 31}, b{victim, 32};
    HANDLE ts[] = {CreateThread(nullptr, kTinyStack, Terminate, &a, 0, nullptr),
                   CreateThread(nullptr, kTinyStack, Terminate, &b, 0, nullptr)};
    ASSERT_EQ(WaitForMultipleObjects(2, ts, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(a.result);
    EXPECT_TRUE(b.result);
    DWORD code = 0;
    GetExitCodeThread(victim, &code);
    EXPECT_TRUE(code == 31u || code == 32u) << code;
    for (HANDLE h : {victim, ts[0], ts[1]}) CloseHandle(h);
  }
}

// ---- a section held across termination ----

struct SectionHolder {
  CRITICAL_SECTION* cs;
};

DWORD HoldSectionAndSleep(LPVOID p) {
  auto* h = static_cast<SectionHolder*>(p);
  struct Lock {
    CRITICAL_SECTION* cs;
    explicit Lock(CRITICAL_SECTION* cs) : cs(cs) { EnterCriticalSection(cs); }
    ~Lock() { LeaveCriticalSection(cs); }
  } lock(h->cs);
  Sleep(INFINITE);
  return 0;
}

struct SectionWaiter {
  CRITICAL_SECTION* cs;
  std::atomic<bool> entered{false};
};

DWORD EnterSection(LPVOID p) {
  auto* w = static_cast<SectionWaiter*>(p);
  EnterCriticalSection(w->cs);
  w->entered = true;
  LeaveCriticalSection(w->cs);
  return 0;
}

// A thread terminated while it holds a section through RAII leaves it while
// it unwinds, and a thread blocked on the section gets it.
TEST(KernelStress, TerminatedOwnerHandsItsSectionToTheWaiter) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  for (int i = 0; i < 50; ++i) {
    SectionHolder holder{&cs};
    DWORD holderId = 0, waiterId = 0;
    HANDLE h = CreateThread(nullptr, kTinyStack, HoldSectionAndSleep, &holder, 0, &holderId);
    ASSERT_TRUE(kernel::WaitUntilBlocked(holderId));
    SectionWaiter w{&cs};
    HANDLE wt = CreateThread(nullptr, kTinyStack, EnterSection, &w, 0, &waiterId);
    ASSERT_TRUE(kernel::WaitUntilBlocked(waiterId));
    EXPECT_TRUE(TerminateThread(h, 31));
    EXPECT_EQ(WaitForSingleObject(wt, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(w.entered);
    CloseHandle(h);
    CloseHandle(wt);
  }
  DeleteCriticalSection(&cs);
}

// ---- suspended threads whose handle is closed ----

DWORD CountRun(LPVOID p) {
  ++*static_cast<std::atomic<int>*>(p);
  return 0;
}

// Closing the handle of a suspended thread leaves the thread parked: it never
// runs its routine and nothing crashes, also when the process ends with it.
TEST(KernelStress, ClosingASuspendedThreadsHandleLeavesItParked) {
  static std::atomic<int> ran{0};
  for (int i = 0; i < 4; ++i) {
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, kTinyStack, CountRun, &ran, CREATE_SUSPENDED, &id);
    ASSERT_NE(t, 0u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_EQ(ResumeThread(t), 0xFFFFFFFFu);
    EXPECT_TRUE(kernel::WaitUntilBlocked(id));
  }
  EXPECT_EQ(ran, 0);
}

// ---- process exit ----

// An object with static storage whose destructor still uses the kernel, as an
// application object that stops its threads when the program ends does.
struct UsesKernelAtExit {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
  CRITICAL_SECTION cs;
  UsesKernelAtExit() { InitializeCriticalSection(&cs); }
  ~UsesKernelAtExit() {
    if (GetCurrentThreadId() == 0) std::_Exit(3);
    if (WaitForSingleObject(event, 0) != WAIT_TIMEOUT) std::_Exit(4);
    if (WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) std::_Exit(5);
    if (!ReleaseMutex(mutex)) std::_Exit(6);
    EnterCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    CloseHandle(event);
    CloseHandle(mutex);
  }
};

DWORD WaitInALoop(LPVOID p) {
  HANDLE ev = *static_cast<HANDLE*>(p);
  for (;;) WaitForSingleObject(ev, 1);
}

void ExitWithThreadsRunning() {
  // Touch the kernel from this thread first, as any program does.
  HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  WaitForSingleObject(ev, 0);
  static UsesKernelAtExit atExit;
  static HANDLE never = ev;
  DWORD id = 0;
  CreateThread(nullptr, kTinyStack, SleepForever, nullptr, 0, &id);
  kernel::WaitUntilBlocked(id);
  CreateThread(nullptr, kTinyStack, WaitInALoop, &never, 0, nullptr);
  CreateThread(nullptr, kTinyStack, CountRun, &never, CREATE_SUSPENDED, nullptr);
  std::exit(0);
}

// The program may end while its threads still run or sleep, and its static
// destructors may still use the kernel from the main thread.
TEST(KernelStressDeathTest, ProcessEndsCleanlyWithThreadsRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithThreadsRunning(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace w32
