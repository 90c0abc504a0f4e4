// Events, semaphores, mutexes, critical sections and the waits on them.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

#include "internal.h"

namespace w32::kernel::detail {

namespace {

// Bounds a wait on the manual clock in real time, so a wait started on one
// clock and continued on the other re-measures its deadline promptly.
constexpr auto kManualPoll = std::chrono::milliseconds(100);
// How often a wait that includes a named mutex looks at its lock file again.
constexpr auto kCrossProcessPoll = std::chrono::milliseconds(3);

void WakeFdWaiters(KernelState& st) {
  for (ThreadObject* t : st.fdWaiters) {
    if (t->wakeFd < 0) continue;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(t->wakeFd, &one, sizeof one);
  }
}

}  // namespace

KernelState& State() {
  static KernelState* st = [] {
    auto* s = new KernelState;  // never destroyed: threads may outlive main
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, 0);
    s->baseNice = errno == 0 ? nice : 0;
    // Moving the manual clock (or switching clocks) makes every waiter
    // re-check its deadline.
    clock::AddListener([s] {
      std::lock_guard<std::mutex> g(s->lock);
      for (ThreadObject* t : s->sleepers) t->cv.notify_all();
      WakeFdWaiters(*s);
    });
    return s;
  }();
  return *st;
}

std::uint64_t DeadlineAfter(DWORD ms) {
  if (ms == INFINITE) return kNoDeadline;
  return clock::NowMs() + ms;
}

void ThrowIfMarked(ThreadObject& self) {
  if (self.unwinding || !self.marked.load() || std::uncaught_exceptions() > 0) return;
  self.unwinding = true;
  throw ThreadTerminated{self.terminateCode.load()};
}

void NoteBlocked(ThreadObject& self, int delta, std::uint64_t deadline) {
  KernelState& st = State();
  self.blocked += delta;
  if (delta > 0) {
    self.blockDeadline = deadline;
    self.wakesSeen = self.wakes;
  }
  if (delta > 0 && st.blockWatchers > 0) st.blockedCv.notify_all();
}

void NoteWakesTaken(ThreadObject& self) {
  if (self.wakesSeen == self.wakes) return;
  self.wakesSeen = self.wakes;
  KernelState& st = State();
  if (st.blockWatchers > 0) st.blockedCv.notify_all();
}

void WaitOnCv(std::unique_lock<std::mutex>& lk, ThreadObject& self, std::uint64_t deadline) {
  KernelState& st = State();
  if (st.crossProcessWaits > 0) {
    // Another process releasing a lock file wakes nobody here.
    std::uint64_t now = clock::NowMs();
    auto bound = kCrossProcessPoll;
    if (!clock::IsManual() && deadline != kNoDeadline && now < deadline)
      bound = std::min<std::chrono::milliseconds>(bound, std::chrono::milliseconds(deadline - now));
    self.cv.wait_for(lk, bound);
  } else if (clock::IsManual()) {
    self.cv.wait_for(lk, kManualPoll);
  } else if (deadline == kNoDeadline) {
    self.cv.wait(lk);
  } else if (std::uint64_t now = clock::NowMs(); now < deadline) {
    self.cv.wait_for(lk, std::chrono::milliseconds(deadline - now));
  }
}

namespace {

void EraseOne(std::vector<ThreadObject*>& list, ThreadObject* t) {
  auto it = std::find(list.begin(), list.end(), t);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void Waitable::WakeWaiters() {
  for (ThreadObject* t : waiters) {
    ++t->wakes;
    t->cv.notify_all();
  }
}

void LaterWakes::Add(const Waitable& w) {
  for (ThreadObject* t : w.waiters) {
    ++t->wakes;
    if (count_ < kInline) {
      inline_[count_++] = t->weak_from_this();
    } else {
      more_.push_back(t->weak_from_this());
    }
  }
}

LaterWakes::~LaterWakes() {
  auto wake = [](const std::weak_ptr<ThreadObject>& w) {
    if (auto t = w.lock()) t->cv.notify_all();
  };
  for (int i = 0; i < count_; ++i) wake(inline_[i]);
  for (const auto& w : more_) wake(w);
}

WaitRegistration::WaitRegistration(ThreadObject& self, Waitable* const* objects, DWORD count)
    : self_(self), objects_(objects), count_(count) {
  State().sleepers.push_back(&self);
  for (DWORD i = 0; i < count; ++i) objects[i]->waiters.push_back(&self);
}

WaitRegistration::~WaitRegistration() {
  EraseOne(State().sleepers, &self_);
  for (DWORD i = 0; i < count_; ++i) EraseOne(objects_[i]->waiters, &self_);
}

MutexObject::~MutexObject() {
  if (lockFd >= 0) ::close(lockFd);  // closing drops a lock still held
}

bool MutexObject::Signalled(const ThreadObject& self) const {
  if (owner == &self) return true;
  if (owner != nullptr) return false;
  if (lockFd < 0 || fileHeld) return true;
  fileHeld = ::flock(lockFd, LOCK_EX | LOCK_NB) == 0;
  return fileHeld;
}

void MutexObject::Relinquish() {
  if (owner == nullptr) Unowned();
}

void MutexObject::Unowned() {
  if (lockFd >= 0 && fileHeld) {
    ::flock(lockFd, LOCK_UN);
    fileHeld = false;
  }
}

bool MutexObject::Acquire(ThreadObject& self) {
  if (owner == &self) {
    ++recursion;
    return false;
  }
  owner = &self;
  recursion = 1;
  self.owned.push_back(shared_from_this());
  bool was = abandoned;
  abandoned = false;
  return was;
}

}  // namespace w32::kernel::detail

namespace w32 {

using kernel::detail::KernelState;
using kernel::detail::kNoDeadline;
using kernel::detail::MutexObject;
using kernel::detail::State;
using kernel::detail::ThreadObject;
using kernel::detail::Waitable;

namespace {

class EventObject : public Waitable {
 public:
  EventObject(bool manual, bool signalled) : manual(manual), signalled(signalled) {}
  bool Signalled(const ThreadObject&) const override { return signalled; }
  bool Acquire(ThreadObject&) override {
    if (!manual) signalled = false;
    return false;
  }
  const bool manual;
  bool signalled;
};

class SemaphoreObject : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count(count), maximum(maximum) {}
  bool Signalled(const ThreadObject&) const override { return count > 0; }
  bool Acquire(ThreadObject&) override {
    --count;
    return false;
  }
  LONG count;
  const LONG maximum;
};

// Objects created with a name, so that a second creation finds the first.
struct Names {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<kernel::Object>> objects;
};

Names& TheNames() {
  static Names* names = new Names;
  return *names;
}

// Creates an object through make(), or finds the live object of that name,
// and answers a new handle to it with the last error set as the system does.
template <class T, class Make>
HANDLE CreateNamed(LPCSTR name, Make make) {
  std::shared_ptr<T> obj;
  bool existed = false;
  if (name != nullptr && *name != '\0') {
    Names& names = TheNames();
    std::lock_guard<std::mutex> g(names.lock);
    auto it = names.objects.find(name);
    if (it != names.objects.end()) {
      if (auto found = it->second.lock()) {
        obj = std::dynamic_pointer_cast<T>(found);
        if (!obj) {
          SetLastError(ERROR_INVALID_HANDLE);
          return 0;
        }
        existed = true;
      }
    }
    if (!obj) {
      if (names.objects.size() > 256) {
        std::erase_if(names.objects, [](const auto& e) { return e.second.expired(); });
      }
      obj = make();
      names.objects[name] = obj;
    }
  } else {
    obj = make();
  }
  HANDLE h = kernel::AddHandle(obj);
  if (h == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

template <class T>
std::shared_ptr<T> Lookup(HANDLE h) {
  auto obj = kernel::GetHandleAs<T>(h);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}

}  // namespace

HANDLE CreateEvent(LPVOID, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateNamed<EventObject>(name, [&] {
    return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  });
}

BOOL SetEvent(HANDLE h) {
  auto ev = Lookup<EventObject>(h);
  if (!ev) return FALSE;
  KernelState& st = State();
  kernel::detail::LaterWakes wakes;
  std::lock_guard<std::mutex> g(st.lock);
  ev->signalled = true;
  wakes.Add(*ev);
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  auto ev = Lookup<EventObject>(h);
  if (!ev) return FALSE;
  std::lock_guard<std::mutex> g(State().lock);
  ev->signalled = false;
  return TRUE;
}

HANDLE CreateSemaphore(LPVOID, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CreateNamed<SemaphoreObject>(
      name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE h, LONG releaseCount, LONG* previousCount) {
  auto sem = Lookup<SemaphoreObject>(h);
  if (!sem) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KernelState& st = State();
  kernel::detail::LaterWakes wakes;
  std::lock_guard<std::mutex> g(st.lock);
  if (releaseCount > sem->maximum - sem->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount != nullptr) *previousCount = sem->count;
  sem->count += releaseCount;
  wakes.Add(*sem);
  return TRUE;
}

namespace {

// "mutex-<name>.lock" in the runtime folder; bytes other than letters,
// digits, "_", "-" and "." are written as "%XX". Empty when the folder is
// missing or the name too long for a file name.
std::string MutexLockPath(const std::string& name) {
  const std::string folder = kernel::RuntimeFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  std::string file = "mutex-";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  file += ".lock";
  if (file.size() > 250) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  return folder + "/" + file;
}

}  // namespace

HANDLE CreateMutex(LPVOID, BOOL initialOwner, LPCSTR name) {
  int fd = -1;
  if (name != nullptr && *name != '\0') {
    const std::string path = MutexLockPath(name);
    if (path.empty()) return 0;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  bool made = false;
  HANDLE h = CreateNamed<MutexObject>(name, [&] {
    auto m = std::make_shared<MutexObject>();
    m->lockFd = fd;
    made = true;
    if (initialOwner) {
      // A name another process owns already exists there: as for an
      // existing object, the creator does not become the owner.
      ThreadObject& self = kernel::detail::Self();
      std::lock_guard<std::mutex> g(State().lock);
      if (m->Signalled(self)) m->Acquire(self);
    }
    return m;
  });
  // An existing object of that name keeps its own descriptor.
  if (!made && fd >= 0) ::close(fd);
  return h;
}

BOOL ReleaseMutex(HANDLE h) {
  auto m = Lookup<MutexObject>(h);
  if (!m) return FALSE;
  ThreadObject& self = kernel::detail::Self();
  std::shared_ptr<MutexObject> released;  // dropped after the lock
  KernelState& st = State();
  std::lock_guard<std::mutex> g(st.lock);
  if (m->owner != &self) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--m->recursion == 0) {
    m->owner = nullptr;
    m->Unowned();
    auto it = std::find(self.owned.begin(), self.owned.end(), m);
    if (it != self.owned.end()) {
      released = std::move(*it);
      self.owned.erase(it);
    }
    m->WakeWaiters();
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE h) {
  if (h == GetCurrentThread()) return TRUE;
  if (!kernel::RemoveHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &h, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return kernel::WaitUntil(
      count, handles, waitAll,
      milliseconds == INFINITE ? kernel::kForever : clock::NowMs() + milliseconds);
}

DWORD kernel::WaitUntil(DWORD count, const HANDLE* handles, BOOL waitAll, std::uint64_t deadline) {
  ThreadObject& self = kernel::detail::Self();
  // A failing wait is still a blocking point, so a thread that loops on a
  // failing wait can be terminated.
  auto fail = [&](DWORD error) {
    kernel::detail::ThrowIfMarked(self);
    SetLastError(error);
    return WAIT_FAILED;
  };
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  std::shared_ptr<Waitable> objs[MAXIMUM_WAIT_OBJECTS];
  Waitable* raw[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = kernel::GetHandleAs<Waitable>(handles[i]);
    if (!objs[i]) return fail(ERROR_INVALID_HANDLE);
    raw[i] = objs[i].get();
    if (waitAll) {
      for (DWORD j = 0; j < i; ++j) {
        if (objs[j] == objs[i]) return fail(ERROR_INVALID_PARAMETER);
      }
    }
  }
  DWORD result = WAIT_TIMEOUT;
  auto ready = [&] {
    if (!waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        if (objs[i]->Signalled(self)) {
          result = (objs[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
          return true;
        }
      }
      return false;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (!objs[i]->Signalled(self)) {
        for (DWORD j = 0; j < i; ++j) objs[j]->Relinquish();
        return false;
      }
    }
    result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < count; ++i) {
      if (objs[i]->Acquire(self) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
    }
    return true;
  };
  int named = 0;
  for (DWORD i = 0; i < count; ++i) {
    auto* m = dynamic_cast<MutexObject*>(objs[i].get());
    if (m && m->lockFd >= 0) ++named;
  }
  std::unique_lock<std::mutex> lk(State().lock);
  struct CrossProcess {
    int n;
    ~CrossProcess() { State().crossProcessWaits -= n; }  // under the lock
  } crossProcess{named};
  State().crossProcessWaits += named;
  return kernel::detail::BlockUntil(lk, self, deadline, ready, raw, count) ? result : WAIT_TIMEOUT;
}

void Sleep(DWORD milliseconds) {
  ThreadObject& self = kernel::detail::Self();
  {
    const std::uint64_t deadline = kernel::detail::DeadlineAfter(milliseconds);
    std::unique_lock<std::mutex> lk(State().lock);
    kernel::detail::BlockUntil(lk, self, deadline, [] { return false; });
  }
  if (milliseconds == 0) std::this_thread::yield();
}

// ---- critical sections ----
// Uncontended entry is one atomic exchange. A contended entry waits on the
// kernel's condition variable, so it can be terminated; leaving wakes the
// waiters only when there are any.

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  cs->owner.store(0);
  cs->recursion = 0;
  cs->waiters.store(0);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  const DWORD me = GetCurrentThreadId();
  if (cs->owner.load(std::memory_order_relaxed) == me) {
    ++cs->recursion;
    return;
  }
  auto tryTake = [&] {
    DWORD expected = 0;
    return cs->owner.compare_exchange_strong(expected, me);
  };
  if (!tryTake()) {
    ThreadObject& self = kernel::detail::Self();
    KernelState& st = State();
    std::unique_lock<std::mutex> lk(st.lock);
    cs->waiters.fetch_add(1);
    st.sectionWaiters.emplace_back(cs, &self);
    struct Leave {
      KernelState& st;
      CRITICAL_SECTION* cs;
      ThreadObject* self;
      ~Leave() {
        cs->waiters.fetch_sub(1);
        auto it = std::find(st.sectionWaiters.begin(), st.sectionWaiters.end(),
                            std::pair<const void*, ThreadObject*>(cs, self));
        if (it != st.sectionWaiters.end()) st.sectionWaiters.erase(it);
      }
    } leave{st, cs, &self};
    if (!kernel::detail::BlockUntil(lk, self, kNoDeadline, tryTake)) {
      // Only while the thread unwinds: destructors must still get the section.
      while (!tryTake()) kernel::detail::WaitOnCv(lk, self, kNoDeadline);
    }
  }
  cs->recursion = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs->owner.load(std::memory_order_relaxed) != GetCurrentThreadId()) return;
  if (--cs->recursion > 0) return;
  cs->owner.store(0);
  if (cs->waiters.load() > 0) {
    KernelState& st = State();
    std::lock_guard<std::mutex> g(st.lock);
    for (const auto& [section, t] : st.sectionWaiters)
      if (section == cs) t->cv.notify_all();
  }
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSection(cs); }

}  // namespace w32

namespace w32::kernel {

using detail::KernelState;
using detail::State;
using detail::ThreadObject;

bool TerminationRequested() { return detail::Self().marked.load(); }

void CheckTermination() { detail::ThrowIfMarked(detail::Self()); }

int WaitFd(int fd, short events, DWORD timeoutMs) {
  ThreadObject& self = detail::Self();
  detail::ThrowIfMarked(self);
  const std::uint64_t deadline = detail::DeadlineAfter(timeoutMs);
  KernelState& st = State();
  {
    std::lock_guard<std::mutex> g(st.lock);
    if (self.wakeFd < 0) self.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    st.fdWaiters.push_back(&self);
    self.fileWait = true;
    detail::NoteBlocked(self, +1, deadline);
  }
  struct Unregister {
    KernelState& st;
    ThreadObject& self;
    ~Unregister() {
      std::lock_guard<std::mutex> g(st.lock);
      std::erase(st.fdWaiters, &self);
      self.fileWait = false;
      detail::NoteBlocked(self, -1);
    }
  } unregister{st, self};
  for (;;) {
    // Checked after registering: TerminateThread and InterruptFileWaits
    // either saw the wake fd or marked the thread before these checks.
    detail::ThrowIfMarked(self);
    if (self.fileWaitsInterrupted.load()) {
      errno = EINTR;
      return -1;
    }
    const std::uint64_t now = clock::NowMs();
    const bool last = detail::MustNotBlock(self) || now >= deadline;
    int timeout;
    if (last) {
      timeout = 0;
    } else if (clock::IsManual() || self.wakeFd < 0) {
      timeout = 100;
    } else if (deadline == detail::kNoDeadline) {
      timeout = -1;
    } else {
      timeout = static_cast<int>(std::min<std::uint64_t>(deadline - now, INT_MAX));
    }
    pollfd fds[2] = {{fd, events, 0}, {self.wakeFd, POLLIN, 0}};
    int r = ::poll(fds, self.wakeFd >= 0 ? 2 : 1, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (fds[0].revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    if (fds[0].revents != 0) return 1;
    if (fds[1].revents & POLLIN) {
      std::uint64_t v;
      [[maybe_unused]] ssize_t n = ::read(self.wakeFd, &v, sizeof v);
    }
    if (last) return 0;
  }
}

bool InterruptFileWaits(DWORD threadId) {
  KernelState& st = State();
  std::shared_ptr<ThreadObject> t;  // let go of after the lock
  std::lock_guard<std::mutex> g(st.lock);
  if (const auto found = st.threads.find(threadId); found != st.threads.end())
    t = found->second.lock();
  if (!t || t->ended) return false;
  t->fileWaitsInterrupted = true;
  if (t->wakeFd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(t->wakeFd, &one, sizeof one);
  }
  return true;
}

bool WaitUntilBlocked(DWORD threadId, DWORD realTimeoutMs) {
  KernelState& st = State();
  std::unique_lock<std::mutex> lk(st.lock);
  ++st.blockWatchers;
  struct Unwatch {
    KernelState& st;
    ~Unwatch() { --st.blockWatchers; }
  } unwatch{st};
  // Answers the thread's state: 1 blocked, 0 running, -1 unknown or ended.
  auto state = [&] {
    auto it = st.threads.find(threadId);
    if (it == st.threads.end()) return -1;
    auto t = it->second.lock();
    if (!t || t->ended) return -1;
    // A wait whose deadline has passed is about to return: the thread
    // counts as running until it waits again.
    // Nor does a thread that an object it waits on has woken and that has
    // not yet run.
    return t->blocked > 0 && t->wakes == t->wakesSeen && t->blockDeadline > clock::NowMs() ? 1 : 0;
  };
  st.blockedCv.wait_for(lk, std::chrono::milliseconds(realTimeoutMs), [&] { return state() != 0; });
  return state() == 1;
}

std::uint64_t BlockedDeadline(DWORD threadId, DWORD realTimeoutMs, bool* fileWait) {
  if (fileWait) *fileWait = false;
  if (!WaitUntilBlocked(threadId, realTimeoutMs)) return 0;
  KernelState& st = State();
  std::lock_guard<std::mutex> lk(st.lock);
  auto it = st.threads.find(threadId);
  if (it == st.threads.end()) return 0;
  auto t = it->second.lock();
  if (!t || t->ended || t->blocked <= 0) return 0;
  if (fileWait) *fileWait = t->fileWait;
  return t->blockDeadline;
}

}  // namespace w32::kernel
