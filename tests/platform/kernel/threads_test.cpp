// Threads: start, suspension, exit codes, abandoned mutexes, forced
// termination from every kind of blocking point, critical sections, TLS.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "w32/kernel.h"

namespace w32 {
namespace {

// Stack requests of the size the system makes; the layer rounds them up.
constexpr std::size_t kTinyStack = 200;

// Sets a flag when destroyed: shows that a thread's stack was unwound.
struct Unwound {
  std::atomic<bool>* flag;
  ~Unwound() { flag->store(true); }
};

DWORD WaitAndAnswer(LPVOID p) {
  HANDLE go = *static_cast<HANDLE*>(p);
  WaitForSingleObject(go, INFINITE);
  // Touch a large stack frame: the tiny requested stack was rounded up.
  volatile char buffer[64 * 1024];
  buffer[0] = 1;
  buffer[sizeof buffer - 1] = 2;
  return 17 + buffer[0] + buffer[sizeof buffer - 1];
}

TEST(KernelThreads, ExitCodeIsStillActiveUntilTheThreadEnds) {
  for (DWORD flags : {DWORD{0}, CREATE_SUSPENDED}) {
    SCOPED_TRACE(flags);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, kTinyStack, WaitAndAnswer, &go, flags, &id);
    ASSERT_NE(t, 0u);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    if (flags & CREATE_SUSPENDED) {
      SetEvent(go);  // a suspended thread does not run even when it could
      ASSERT_TRUE(kernel::WaitUntilBlocked(id));
      EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
      EXPECT_EQ(ResumeThread(t), 1u);
      EXPECT_EQ(ResumeThread(t), 0u);
    } else {
      SetEvent(go);
    }
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 20u);
    EXPECT_TRUE(CloseHandle(t));
    CloseHandle(go);
  }
}

struct ExitParams {
  HANDLE mutex;
  std::atomic<bool> unwound{false};
  bool viaExitThread;
};

DWORD OwnMutexAndEnd(LPVOID p) {
  auto* params = static_cast<ExitParams*>(p);
  Unwound guard{&params->unwound};
  WaitForSingleObject(params->mutex, INFINITE);
  WaitForSingleObject(params->mutex, INFINITE);  // owned twice
  if (params->viaExitThread) ExitThread(7);
  return 3;
}

TEST(KernelThreads, EndingThreadsAbandonTheirMutexes) {
  struct Case {
    const char* name;
    bool viaExitThread;
    bool foreignThread;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"returns", false, false, 3},
      {"ExitThread", true, false, 7},
      {"thread not started by the layer", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE other = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ExitParams params{CreateMutex(nullptr, FALSE, nullptr), {}, c.viaExitThread};
    if (c.foreignThread) {
      std::thread([&] { OwnMutexAndEnd(&params); }).join();
    } else {
      HANDLE t = CreateThread(nullptr, kTinyStack, OwnMutexAndEnd, &params, 0, nullptr);
      ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
      DWORD code = 0;
      GetExitCodeThread(t, &code);
      EXPECT_EQ(code, c.exitCode);
      CloseHandle(t);
    }
    EXPECT_TRUE(params.unwound);
    HANDLE objs[] = {other, params.mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, objs, FALSE, 0), WAIT_ABANDONED_0 + 1);
    // The abandoned state is reported once; the new owner holds it normally.
    EXPECT_EQ(WaitForSingleObject(params.mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(params.mutex));
    EXPECT_TRUE(ReleaseMutex(params.mutex));
    CloseHandle(params.mutex);
    CloseHandle(other);
  }
}

// ---- forced termination ----

enum class Block { Event, Semaphore, Mutex, Multiple, WaitAll, Sleep, Fd, CriticalSection };

struct Victim {
  Block kind;
  HANDLE owned;          // a mutex the victim takes before it blocks
  HANDLE event;          // never signalled
  HANDLE sem;            // count 0
  HANDLE busy;           // a mutex the test thread holds
  int fd;                // read end of an empty pipe
  CRITICAL_SECTION* cs;  // held by the test thread
  std::atomic<bool> unwound{false};
  std::atomic<bool> passed{false};  // the blocking call returned
};

DWORD BlockForever(LPVOID p) {
  auto* v = static_cast<Victim*>(p);
  Unwound guard{&v->unwound};
  EXPECT_EQ(WaitForSingleObject(v->owned, INFINITE), WAIT_OBJECT_0);
  HANDLE pair[] = {v->event, v->sem};
  switch (v->kind) {
    case Block::Event:
      WaitForSingleObject(v->event, INFINITE);
      break;
    case Block::Semaphore:
      WaitForSingleObject(v->sem, INFINITE);
      break;
    case Block::Mutex:
      WaitForSingleObject(v->busy, INFINITE);
      break;
    case Block::Multiple:
      WaitForMultipleObjects(2, pair, FALSE, INFINITE);
      break;
    case Block::WaitAll:
      WaitForMultipleObjects(2, pair, TRUE, INFINITE);
      break;
    case Block::Sleep:
      Sleep(INFINITE);
      break;
    case Block::Fd:
      kernel::WaitFd(v->fd, POLLIN, INFINITE);
      break;
    case Block::CriticalSection:
      EnterCriticalSection(v->cs);
      break;
  }
  v->passed = true;
  return 0;
}

TEST(KernelTermination, EndsAThreadBlockedInEveryKindOfWait) {
  const struct {
    const char* name;
    Block kind;
  } cases[] = {
      {"event", Block::Event},      {"semaphore", Block::Semaphore},
      {"mutex", Block::Mutex},      {"wait-any", Block::Multiple},
      {"wait-all", Block::WaitAll}, {"Sleep", Block::Sleep},
      {"WaitFd", Block::Fd},        {"critical section", Block::CriticalSection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    Victim v{c.kind,
             CreateMutex(nullptr, FALSE, nullptr),
             CreateEvent(nullptr, TRUE, FALSE, nullptr),
             CreateSemaphore(nullptr, 0, 1, nullptr),
             CreateMutex(nullptr, TRUE, nullptr),
             pipeFds[0],
             &cs};
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, kTinyStack, BlockForever, &v, 0, &id);
    ASSERT_NE(t, 0u);
    ASSERT_TRUE(kernel::WaitUntilBlocked(id));

    EXPECT_TRUE(TerminateThread(t, 31));
    // TerminateThread returns once the thread has ended.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 31u);
    EXPECT_TRUE(v.unwound);
    EXPECT_FALSE(v.passed);
    EXPECT_EQ(WaitForSingleObject(v.owned, 0), WAIT_ABANDONED_0);
    // Terminating an ended thread changes nothing.
    EXPECT_TRUE(TerminateThread(t, 5));
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 31u);

    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    for (HANDLE h : {t, v.owned, v.event, v.sem, v.busy}) CloseHandle(h);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
  }
}

struct FileWaiter {
  int fd;
  HANDLE reached, event;
  int first = 0, firstErrno = 0, later = 0;
  DWORD eventWait = 0;
};

DWORD WaitOnAFileThenOnAnEvent(LPVOID p) {
  auto* w = static_cast<FileWaiter*>(p);
  w->first = kernel::WaitFd(w->fd, POLLIN, INFINITE);
  w->firstErrno = errno;
  w->later = kernel::WaitFd(w->fd, POLLIN, INFINITE);
  SetEvent(w->reached);
  w->eventWait = WaitForSingleObject(w->event, INFINITE);
  return 0;
}

// The thread's wait on a file under way ends as interrupted, and so does
// each later one at once; its other waits go on as before.
TEST(KernelInterruptFileWaits, EndsTheWaitUnderWayAndEveryLaterOne) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  FileWaiter w{pipeFds[0], CreateEvent(nullptr, TRUE, FALSE, nullptr),
               CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, kTinyStack, WaitOnAFileThenOnAnEvent, &w, 0, &id);
  ASSERT_NE(t, 0u);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  EXPECT_TRUE(kernel::InterruptFileWaits(id));
  ASSERT_EQ(WaitForSingleObject(w.reached, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);  // blocked on the event
  SetEvent(w.event);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(w.first, -1);
  EXPECT_EQ(w.firstErrno, EINTR);
  EXPECT_EQ(w.later, -1);
  EXPECT_EQ(w.eventWait, WAIT_OBJECT_0);
  EXPECT_FALSE(kernel::InterruptFileWaits(id));  // ended
  for (HANDLE h : {t, w.reached, w.event}) CloseHandle(h);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

DWORD MustNotRun(LPVOID p) {
  static_cast<std::atomic<bool>*>(p)->store(true);
  return 0;
}

TEST(KernelTermination, EndsASuspendedThreadThatNeverRan) {
  std::atomic<bool> ran{false};
  HANDLE t = CreateThread(nullptr, kTinyStack, MustNotRun, &ran, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, 0u);
  EXPECT_TRUE(TerminateThread(t, 31));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 31u);
  EXPECT_FALSE(ran);
  CloseHandle(t);
}

struct Spinner {
  std::atomic<bool> release{false};
  std::atomic<bool> spinning{false};
  std::atomic<bool> unwound{false};
  HANDLE finished;
};

DWORD SpinThenCheck(LPVOID p) {
  auto* s = static_cast<Spinner*>(p);
  struct SignalEnd {
    Spinner* s;
    ~SignalEnd() {
      s->unwound = true;
      SetEvent(s->finished);
    }
  } end{s};
  s->spinning = true;
  while (!s->release) {
    // Busy work that never reaches a blocking point of the layer.
  }
  kernel::CheckTermination();
  return 0;
}

struct Terminator {
  HANDLE target;
  Spinner* spinner;
  std::atomic<bool> unwoundFirst{false};  // the target had unwound when TerminateThread returned
};

DWORD TerminateTheSpinner(LPVOID p) {
  auto* t = static_cast<Terminator*>(p);
  TerminateThread(t->target, 31);
  t->unwoundFirst = t->spinner->unwound.load();
  return 0;
}

// A thread busy outside the layer is joined, not given up on: it is never
// reported ended while it still runs (its caller would free what it uses),
// and the caller waits, blocked, until it reaches a blocking point.
TEST(KernelTermination, JoinsAThreadThatReachesNoBlockingPointForLong) {
  Spinner s;
  s.finished = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = CreateThread(nullptr, kTinyStack, SpinThenCheck, &s, 0, nullptr);
  while (!s.spinning) std::this_thread::yield();
  Terminator terminator{t, &s};
  DWORD id = 0;
  HANDLE caller = CreateThread(nullptr, kTinyStack, TerminateTheSpinner, &terminator, 0, &id);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));  // in TerminateThread, waiting for the spinner
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(caller, 0), WAIT_TIMEOUT);
  s.release = true;
  ASSERT_EQ(WaitForSingleObject(caller, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(terminator.unwoundFirst);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 31u);
  for (HANDLE h : {t, caller, s.finished}) CloseHandle(h);
}

struct Destructive {
  HANDLE event;
  std::atomic<int> waitResult{-1};
};

DWORD WaitInDestructor(LPVOID p) {
  auto* d = static_cast<Destructive*>(p);
  struct Cleanup {
    Destructive* d;
    // Waits during unwinding neither block nor throw again.
    ~Cleanup() { d->waitResult = static_cast<int>(WaitForSingleObject(d->event, INFINITE)); }
  } cleanup{d};
  Sleep(INFINITE);
  return 0;
}

TEST(KernelTermination, WaitsDuringUnwindingDoNotBlock) {
  Destructive d{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, kTinyStack, WaitInDestructor, &d, 0, &id);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  EXPECT_TRUE(TerminateThread(t, 31));
  EXPECT_EQ(d.waitResult, static_cast<int>(WAIT_TIMEOUT));
  CloseHandle(t);
  CloseHandle(d.event);
}

struct InFlight {
  HANDLE event;  // never signalled
  std::atomic<int> waitResult{-1};
  std::atomic<bool> caught{false};
};

DWORD WaitWhileAnotherExceptionUnwinds(LPVOID p) {
  auto* f = static_cast<InFlight*>(p);
  try {
    struct Cleanup {
      InFlight* f;
      // Blocks while the error below unwinds the stack; the termination must
      // not throw a second exception out of this destructor.
      ~Cleanup() { f->waitResult = static_cast<int>(WaitForSingleObject(f->event, INFINITE)); }
    } cleanup{f};
    throw std::runtime_error("connection lost");
  } catch (const std::runtime_error&) {
    f->caught = true;
  }
  Sleep(INFINITE);  // the first blocking point after the catch ends the thread
  return 0;
}

TEST(KernelTermination, WaitsWhileAnotherExceptionUnwindsEndWithoutASecondOne) {
  InFlight f{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, kTinyStack, WaitWhileAnotherExceptionUnwinds, &f, 0, &id);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  EXPECT_TRUE(TerminateThread(t, 31));
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 31u);
  EXPECT_EQ(f.waitResult, static_cast<int>(WAIT_TIMEOUT));
  EXPECT_TRUE(f.caught);
  CloseHandle(t);
  CloseHandle(f.event);
}

DWORD TerminateSelf(LPVOID) {
  TerminateThread(GetCurrentThread(), 9);
  return 1;
}

TEST(KernelTermination, AThreadMayTerminateItself) {
  HANDLE t = CreateThread(nullptr, kTinyStack, TerminateSelf, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 9u);
  CloseHandle(t);
}

// ---- waits between threads ----

struct AllOrNothing {
  HANDLE a, b;
  DWORD result = 0;
};

DWORD WaitForBoth(LPVOID p) {
  auto* w = static_cast<AllOrNothing*>(p);
  HANDLE both[] = {w->a, w->b};
  w->result = WaitForMultipleObjects(2, both, TRUE, INFINITE);
  return 0;
}

TEST(KernelWaits, BlockedWaitAllLeavesPartialSignalsToOthers) {
  AllOrNothing w{CreateEvent(nullptr, FALSE, FALSE, nullptr),
                 CreateEvent(nullptr, FALSE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, kTinyStack, WaitForBoth, &w, 0, &id);
  ASSERT_TRUE(kernel::WaitUntilBlocked(id));
  SetEvent(w.a);
  // The waiting thread cannot have taken `a` alone.
  EXPECT_EQ(WaitForSingleObject(w.a, INFINITE), WAIT_OBJECT_0);
  SetEvent(w.b);
  SetEvent(w.a);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(w.result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(w.a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(w.b, 0), WAIT_TIMEOUT);
  for (HANDLE h : {t, w.a, w.b}) CloseHandle(h);
}

TEST(KernelWaits, OnlyTheOwnerReleasesAMutex) {
  HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
  BOOL otherRelease = TRUE;
  DWORD otherWait = 0;
  std::thread([&] {
    otherRelease = ReleaseMutex(m);
    otherWait = WaitForSingleObject(m, 0);
  }).join();
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

struct Counter {
  CRITICAL_SECTION cs;
  long plain = 0;
  volatile LONG atomic = 0;
};

DWORD Count(LPVOID p) {
  auto* c = static_cast<Counter*>(p);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&c->cs);
    EnterCriticalSection(&c->cs);  // recursive entry
    ++c->plain;
    LeaveCriticalSection(&c->cs);
    LeaveCriticalSection(&c->cs);
    InterlockedIncrement(&c->atomic);
  }
  return 0;
}

TEST(KernelCriticalSections, SerialiseThreads) {
  Counter c;
  InitializeCriticalSection(&c.cs);
  HANDLE ts[4];
  for (HANDLE& t : ts) t = CreateThread(nullptr, kTinyStack, Count, &c, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(4, ts, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(c.plain, 80000);
  EXPECT_EQ(c.atomic, 80000);
  for (HANDLE t : ts) CloseHandle(t);
  DeleteCriticalSection(&c.cs);
}

TEST(KernelTls, ValuesArePerThread) {
  DWORD slot = TlsAlloc();
  int mine = 1, theirs = 2;
  TlsSetValue(slot, &mine);
  LPVOID seenBefore = &mine, seenAfter = nullptr;
  std::thread([&] {
    seenBefore = TlsGetValue(slot);
    TlsSetValue(slot, &theirs);
    seenAfter = TlsGetValue(slot);
  }).join();
  EXPECT_EQ(seenBefore, nullptr);
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  TlsFree(slot);
}

}  // namespace
}  // namespace w32
