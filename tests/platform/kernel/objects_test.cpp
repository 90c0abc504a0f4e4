// Kernel objects seen from one thread: reset modes, semaphore bounds, the
// rules of wait-any and wait-all, failing waits, names, TLS, interlocked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "w32/kernel.h"

namespace w32 {
namespace {

// Closes handles at the end of a test.
struct Handles {
  std::vector<HANDLE> hs;
  HANDLE Add(HANDLE h) {
    EXPECT_NE(h, 0u);
    hs.push_back(h);
    return h;
  }
  ~Handles() {
    for (HANDLE h : hs) CloseHandle(h);
  }
};

TEST(KernelEvents, ResetModes) {
  struct Case {
    const char* name;
    BOOL manual;
    BOOL initial;
    bool setThenReset;
    DWORD first, second;
  };
  const Case cases[] = {
      {"auto, set", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual, set", TRUE, TRUE, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto, clear", FALSE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"manual, set then reset", TRUE, FALSE, true, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"auto, set then reset", FALSE, FALSE, true, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, c.manual, c.initial, nullptr));
    if (c.setThenReset) {
      EXPECT_TRUE(SetEvent(ev));
      EXPECT_TRUE(ResetEvent(ev));
    }
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.first);
    EXPECT_EQ(WaitForSingleObject(ev, 0), c.second);
  }
}

// Counts how many zero-time waits a semaphore grants.
int Drain(HANDLE sem) {
  int n = 0;
  while (WaitForSingleObject(sem, 0) == WAIT_OBJECT_0) ++n;
  return n;
}

TEST(KernelSemaphores, ReleaseRespectsTheMaximum) {
  struct Case {
    LONG initial, maximum, release;
    BOOL ok;
    LONG previous;
    DWORD error;
    int countAfter;
  };
  const Case cases[] = {
      {0, 1, 1, TRUE, 0, ERROR_SUCCESS, 1},
      {1, 1, 1, FALSE, -1, ERROR_TOO_MANY_POSTS, 1},  // full: nothing changes
      {1, 3, 2, TRUE, 1, ERROR_SUCCESS, 3},
      {1, 3, 3, FALSE, -1, ERROR_TOO_MANY_POSTS, 1},  // would pass the maximum
      {0, 2, 0, FALSE, -1, ERROR_INVALID_PARAMETER, 0},
      {0, 2, -1, FALSE, -1, ERROR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initial << "/" << c.maximum << " +" << c.release);
    Handles hs;
    HANDLE sem = hs.Add(CreateSemaphore(nullptr, c.initial, c.maximum, nullptr));
    LONG previous = -1;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ReleaseSemaphore(sem, c.release, &previous), c.ok);
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(Drain(sem), c.countAfter);
  }
}

TEST(KernelSemaphores, CreationChecksItsCounts) {
  EXPECT_EQ(CreateSemaphore(nullptr, 2, 1, nullptr), 0u);
  EXPECT_EQ(CreateSemaphore(nullptr, -1, 1, nullptr), 0u);
  EXPECT_EQ(CreateSemaphore(nullptr, 0, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(KernelWaits, WaitAnyTakesOnlyTheLowestSignalledIndex) {
  Handles hs;
  HANDLE objs[] = {
      hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      hs.Add(CreateSemaphore(nullptr, 1, 5, nullptr)),
      hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr)),
      hs.Add(CreateEvent(nullptr, TRUE, TRUE, nullptr)),
  };
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_OBJECT_0 + 2);
  // The manual-reset event stays signalled however often it wins.
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_OBJECT_0 + 3);
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_OBJECT_0 + 3);
  SetEvent(objs[0]);
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_OBJECT_0);
  ResetEvent(objs[3]);
  EXPECT_EQ(WaitForMultipleObjects(4, objs, FALSE, 0), WAIT_TIMEOUT);
}

TEST(KernelWaits, WaitAllTakesEverythingOrNothing) {
  Handles hs;
  HANDLE objs[] = {
      hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr)),
      hs.Add(CreateSemaphore(nullptr, 1, 5, nullptr)),
      hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
  };
  EXPECT_EQ(WaitForMultipleObjects(3, objs, TRUE, 0), WAIT_TIMEOUT);
  // Nothing was consumed by the failed attempt.
  SetEvent(objs[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, objs, TRUE, 0), WAIT_OBJECT_0);
  // Everything was consumed by the successful one.
  for (HANDLE h : objs) EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
}

TEST(KernelWaits, BadHandlesFail) {
  Handles hs;
  HANDLE ev = hs.Add(CreateEvent(nullptr, TRUE, TRUE, nullptr));
  HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  struct Case {
    const char* name;
    std::vector<HANDLE> handles;
    BOOL waitAll;
    DWORD error;
  };
  const Case cases[] = {
      {"zero", {0}, FALSE, ERROR_INVALID_HANDLE},
      {"closed", {closed}, FALSE, ERROR_INVALID_HANDLE},
      {"unknown", {0x7654320}, FALSE, ERROR_INVALID_HANDLE},
      {"invalid value", {INVALID_HANDLE_VALUE}, FALSE, ERROR_INVALID_HANDLE},
      {"signalled then closed", {ev, closed}, FALSE, ERROR_INVALID_HANDLE},
      {"none", {}, FALSE, ERROR_INVALID_PARAMETER},
      {"duplicate in wait-all", {ev, ev}, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(),
                                     c.waitAll, INFINITE),
              WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(WaitForSingleObject(0, INFINITE), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(closed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A handle of another kind is refused by the kind's own calls.
  HANDLE sem = hs.Add(CreateSemaphore(nullptr, 0, 1, nullptr));
  EXPECT_FALSE(SetEvent(sem));
  EXPECT_FALSE(ReleaseSemaphore(ev, 1, nullptr));
  EXPECT_FALSE(ReleaseMutex(ev));
}

TEST(KernelHandles, ValuesAreNonZeroAndNotReusedAfterClose) {
  struct Thing : kernel::Object {};
  auto thing = std::make_shared<Thing>();
  HANDLE a = kernel::AddHandle(thing);
  HANDLE b = kernel::AddHandle(thing);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(kernel::GetHandleAs<Thing>(a), thing);
  EXPECT_TRUE(kernel::RemoveHandle(a));
  EXPECT_FALSE(kernel::RemoveHandle(a));
  EXPECT_EQ(kernel::GetHandle(a), nullptr);
  HANDLE c = kernel::AddHandle(std::make_shared<Thing>());
  EXPECT_NE(c, a);
  EXPECT_EQ(kernel::GetHandle(0), nullptr);
  EXPECT_EQ(kernel::AddHandle(nullptr), 0u);
  // The object lives while any handle names it.
  std::weak_ptr<Thing> weak = thing;
  thing.reset();
  EXPECT_FALSE(weak.expired());
  kernel::RemoveHandle(b);
  kernel::RemoveHandle(c);
  EXPECT_TRUE(weak.expired());
}

TEST(KernelMutexes, NamedMutexIsSharedByName) {
  const char* name = "kernel-test-named-mutex";
  HANDLE first = CreateMutex(nullptr, TRUE, name);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutex(nullptr, FALSE, name);
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // One object: releasing through either handle ends the single ownership.
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_FALSE(ReleaseMutex(first));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  // The name belongs to a mutex.
  EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(first);
  CloseHandle(second);
  // With the last handle gone the name is free again.
  HANDLE again = CreateMutex(nullptr, FALSE, name);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(again);
}

TEST(KernelMutexes, OwnerMayTakeItAgainAndMustReleaseAsOften) {
  HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
  EXPECT_FALSE(ReleaseMutex(m));  // not owned yet
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(KernelWaitFd, ReadinessTimeOutAndErrors) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  EXPECT_EQ(kernel::WaitFd(p[0], POLLIN, 0), 0);
  EXPECT_EQ(kernel::WaitFd(p[0], POLLIN, 20), 0);  // a real 20 ms time-out
  EXPECT_EQ(kernel::WaitFd(p[1], POLLOUT, INFINITE), 1);
  ASSERT_EQ(::write(p[1], "x", 1), 1);
  EXPECT_EQ(kernel::WaitFd(p[0], POLLIN, INFINITE), 1);
  ::close(p[1]);
  char c;
  ASSERT_EQ(::read(p[0], &c, 1), 1);
  EXPECT_EQ(kernel::WaitFd(p[0], POLLIN, INFINITE), 1);  // hang-up counts as ready
  ::close(p[0]);
  errno = 0;
  EXPECT_EQ(kernel::WaitFd(p[0], POLLIN, INFINITE), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(KernelTls, SlotsStartNullAndReallocatedSlotsForgetOldValues) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  int x = 0;
  EXPECT_TRUE(TlsSetValue(slot, &x));
  EXPECT_EQ(TlsGetValue(slot), &x);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_FALSE(TlsSetValue(slot, &x));
  DWORD again = TlsAlloc();
  EXPECT_EQ(again, slot);  // the lowest free slot
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
}

TEST(KernelInterlocked, AnswersAsTheSystemDoes) {
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, -4), 9);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 4), 5);  // no match: unchanged
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 5), 5);
  EXPECT_EQ(v, 1);
  v = 0x7FFFFFFF;
  EXPECT_EQ(InterlockedIncrement(&v), LONG(0x80000000u));  // wraps, as the hardware does
}

TEST(KernelThreads, PrioritiesAreRecorded) {
  HANDLE self = GetCurrentThread();
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_HIGHEST);
  EXPECT_FALSE(SetThreadPriority(self, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(GetThreadPriority(0x7654320), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_TRUE(CloseHandle(self));  // the pseudo handle: nothing to close
  EXPECT_NE(GetCurrentThreadId(), 0u);
}

}  // namespace
}  // namespace w32
