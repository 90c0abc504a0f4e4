// Shared state of the kernel module.
//
// One kernel-wide lock guards the state of every event, semaphore, mutex and
// thread record, which makes wait-all atomic. Each thread waits on a
// condition variable of its own, and each waitable object lists the threads
// waiting on it: a change of an object wakes only its waiters, a termination
// or resumption only its thread, and a move of the manual clock every
// blocked thread. Waits re-check their condition and deadline on each wake.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "w32/kernel.h"

namespace w32::kernel::detail {

class ThreadObject;

// Objects a wait can name. Both calls run under the kernel lock.
class Waitable : public Object {
 public:
  virtual bool Signalled(const ThreadObject& self) const = 0;
  // Takes the object for `self` (consumes an auto-reset event or a semaphore
  // count, owns a mutex). Answers true when a mutex was abandoned.
  virtual bool Acquire(ThreadObject& self) = 0;
  // Wakes the threads blocked in a wait that names this object; called
  // under the kernel lock whenever the object may have become signalled.
  void WakeWaiters();

  // Guarded by the kernel lock: the threads blocked on this object (a thread
  // that names it twice in one wait is listed twice).
  std::vector<ThreadObject*> waiters;

  // A wait that did not take the object gives back what Signalled reserved
  // (a mutex's lock on its file, for waits on several objects at once).
  virtual void Relinquish() {}
};

class MutexObject;

// The record of one thread: threads of CreateThread (which are also
// waitable handle objects) and every other thread that uses the layer.
class ThreadObject : public Waitable, public std::enable_shared_from_this<ThreadObject> {
 public:
  ~ThreadObject() override;
  bool Signalled(const ThreadObject&) const override { return ended; }
  bool Acquire(ThreadObject&) override { return false; }

  DWORD id = 0;
  bool layerThread = false;  // started by CreateThread
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;

  // Written by TerminateThread; read by the thread without the lock.
  std::atomic<bool> marked{false};
  std::atomic<DWORD> terminateCode{0};
  // Only the thread itself touches this: set once ThreadTerminated was thrown.
  bool unwinding = false;
  // Written by InterruptFileWaits: every WaitFd of the thread answers at once.
  std::atomic<bool> fileWaitsInterrupted{false};

  // Guarded by the kernel lock.
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;
  int suspendCount = 0;
  int blocked = 0;  // inside one of the layer's waits
  // The deadline of the innermost wait (clock time; no deadline: the maximum).
  std::uint64_t blockDeadline = std::numeric_limits<std::uint64_t>::max();
  bool fileWait = false;  // the innermost wait is one on a file (WaitFd)
  // Wakes by an object the thread waits on (signalled, released, ended),
  // and how many of them the thread has taken in: while they differ the
  // thread is about to run, not blocked (tests ask, see WaitUntilBlocked).
  std::uint64_t wakes = 0, wakesSeen = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  pid_t tid = 0;    // the system's id once the thread runs
  int wakeFd = -1;  // eventfd that wakes the thread in WaitFd
  std::vector<std::shared_ptr<MutexObject>> owned;
  // The thread's own waits sleep here (with the kernel lock).
  std::condition_variable cv;
};

// A named mutex is shared with other processes through a lock file in the
// user's runtime folder: the process holds an exclusive flock on it for as
// long as one of its threads owns the mutex. Other processes are not
// signalled when they let go, so waits on such a mutex look again every few
// milliseconds.
class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  ~MutexObject() override;
  bool Signalled(const ThreadObject& self) const override;
  bool Acquire(ThreadObject& self) override;
  void Relinquish() override;
  // Ownership has ended in this process: the file lock goes too.
  void Unowned();

  ThreadObject* owner = nullptr;
  LONG recursion = 0;
  bool abandoned = false;
  int lockFd = -1;                // the lock file of a named mutex
  mutable bool fileHeld = false;  // this process holds the file lock
};

struct KernelState {
  std::mutex lock;
  // Threads inside BlockUntil: a move of the clock wakes them all.
  std::vector<ThreadObject*> sleepers;
  // Threads waiting to enter a critical section, with the section.
  std::vector<std::pair<const void*, ThreadObject*>> sectionWaiters;
  // Wakes WaitUntilBlocked callers; notified only while there are any.
  std::condition_variable blockedCv;
  int blockWatchers = 0;
  std::unordered_map<DWORD, std::weak_ptr<ThreadObject>> threads;
  std::vector<ThreadObject*> fdWaiters;  // threads inside WaitFd
  int crossProcessWaits = 0;             // waits that include a named mutex
  int baseNice = 0;
};

// The process-wide kernel state (created on first use, never destroyed).
KernelState& State();
// The calling thread's record (created on first use for foreign threads).
ThreadObject& Self();
std::shared_ptr<ThreadObject> SelfShared();
DWORD NextThreadId();
// Registers a thread record so WaitUntilBlocked can find it by id.
void RegisterThread(const std::shared_ptr<ThreadObject>& t);

constexpr std::uint64_t kNoDeadline = std::numeric_limits<std::uint64_t>::max();
// The clock time at which a wait of `ms` ends (kNoDeadline for INFINITE).
std::uint64_t DeadlineAfter(DWORD ms);

// Throws ThreadTerminated when `self` is marked and not already unwinding.
// While another exception is on its way up the stack it does not throw
// (a second exception there would end the process); the next blocking point
// after that exception has been caught throws.
void ThrowIfMarked(ThreadObject& self);
// Blocking calls answer at once instead of blocking: the thread is unwinding
// after termination, or it is marked while another exception unwinds it.
inline bool MustNotBlock(const ThreadObject& self) {
  return self.unwinding || (self.marked.load() && std::uncaught_exceptions() > 0);
}

// The heart of every kernel wait, entered with the kernel lock held: waits
// until ready() answers true (true) or the deadline passes (false). Throws
// ThreadTerminated when the thread is terminated. While the thread unwinds
// it never blocks: it answers ready() at once. The thread is woken by the
// `count` objects of `objects` (whose state ready() reads), by its own
// termination or resumption and by moves of the clock; a ready() that reads
// other state needs whoever changes it to wake the thread.
template <class Ready>
bool BlockUntil(std::unique_lock<std::mutex>& lk, ThreadObject& self, std::uint64_t deadline,
                Ready ready, Waitable* const* objects = nullptr, DWORD count = 0);

// Marks the end of a thread: its mutexes are abandoned, the handle signalled.
void FinishThread(ThreadObject& t, DWORD exitCode);

// Under the kernel lock; `deadline` is the wait's when it starts (delta > 0).
void NoteBlocked(ThreadObject& self, int delta, std::uint64_t deadline = kNoDeadline);
// Waits on the thread's condition variable until woken or the deadline.
void WaitOnCv(std::unique_lock<std::mutex>& lk, ThreadObject& self, std::uint64_t deadline);

// The threads to wake once the kernel lock is released: a thread woken while
// the lock is still held would at once sleep again on the lock, one more
// sleep and wake-up for every hand-off. Declared before the lock's guard, so
// it goes (and wakes) after the lock is released; a thread that has ended
// meanwhile is passed over.
class LaterWakes {
 public:
  LaterWakes() = default;
  ~LaterWakes();
  LaterWakes(const LaterWakes&) = delete;
  LaterWakes& operator=(const LaterWakes&) = delete;
  // The threads blocked on `w` (kernel lock held).
  void Add(const Waitable& w);

 private:
  static constexpr int kInline = 4;
  std::weak_ptr<ThreadObject> inline_[kInline];
  int count_ = 0;
  std::vector<std::weak_ptr<ThreadObject>> more_;
};

// Lists a blocked thread with the clock's sleepers and with the waiters of
// the objects it waits on, for the life of the object (kernel lock held).
class WaitRegistration {
 public:
  WaitRegistration(ThreadObject& self, Waitable* const* objects, DWORD count);
  ~WaitRegistration();
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  ThreadObject& self_;
  Waitable* const* objects_;
  DWORD count_;
};

// The thread has taken in every wake so far (kernel lock held).
void NoteWakesTaken(ThreadObject& self);

template <class Ready>
bool BlockUntil(std::unique_lock<std::mutex>& lk, ThreadObject& self, std::uint64_t deadline,
                Ready ready, Waitable* const* objects, DWORD count) {
  ThrowIfMarked(self);
  if (ready()) return true;
  if (MustNotBlock(self) || clock::NowMs() >= deadline) return false;
  NoteBlocked(self, +1, deadline);
  struct Unblock {
    ThreadObject& t;
    ~Unblock() { NoteBlocked(t, -1); }
  } unblock{self};
  WaitRegistration registration(self, objects, count);
  for (;;) {
    WaitOnCv(lk, self, deadline);
    ThrowIfMarked(self);
    if (ready()) return true;
    if (MustNotBlock(self) || clock::NowMs() >= deadline) return false;
    NoteWakesTaken(self);  // another thread took what woke it: blocked again
  }
}

}  // namespace w32::kernel::detail
