// Threads: creation, suspension, forced termination, priorities, TLS.

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "internal.h"

namespace w32::kernel::detail {

namespace {

// Requested stacks are tiny (a few hundred bytes); every thread gets at
// least this much, which also leaves room for sanitizer instrumentation.
constexpr std::size_t kMinStack = std::size_t{1} << 20;
// How long TerminateThread waits for the thread to reach a blocking point
// before it says on standard error that it is still waiting.
constexpr auto kTerminateGrace = std::chrono::seconds(2);
constexpr HANDLE kCurrentThreadHandle = 0xFFFFFFFEu;

// The calling thread's record, owned through a POSIX thread key rather than
// a C++ thread_local object. Key destructors run after every thread_local
// destructor of an ending thread, so those destructors may still use the
// layer; and they never run for the main thread when the process exits, so
// static destructors may still use it too. When a thread ends, the key's
// destructor finishes the record: mutexes the thread still owns are abandoned.
// The two thread_local pointers below are trivially destructible and stay
// readable to the very end of the thread.
thread_local ThreadObject* tl_rec = nullptr;
thread_local std::shared_ptr<ThreadObject>* tl_box = nullptr;  // the key's value

void ReleaseSelf(void* value) {
  auto* box = static_cast<std::shared_ptr<ThreadObject>*>(value);
  FinishThread(**box, 0);
  {
    std::lock_guard<std::mutex> g(State().lock);
    State().threads.erase((*box)->id);
  }
  if (tl_box == box) {
    tl_box = nullptr;
    tl_rec = nullptr;
  }
  delete box;
}

pthread_key_t SelfKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, ReleaseSelf) != 0) std::abort();
    return k;
  }();
  return key;
}

void AdoptSelf(std::shared_ptr<ThreadObject> rec) {
  auto* box = new std::shared_ptr<ThreadObject>(std::move(rec));
  pthread_setspecific(SelfKey(), box);
  tl_box = box;
  tl_rec = box->get();
}

int NiceOffset(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
      return 19;
    case THREAD_PRIORITY_LOWEST:
      return 10;
    case THREAD_PRIORITY_BELOW_NORMAL:
      return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL:
      return -5;
    case THREAD_PRIORITY_HIGHEST:
      return -10;
    case THREAD_PRIORITY_TIME_CRITICAL:
      return -20;
    default:
      return 0;
  }
}

bool ValidPriority(int p) {
  switch (p) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Applies the recorded priority as the thread's nice value; raising it needs
// privileges the process may not have, and then the priority stays recorded only.
void ApplyPriority(const ThreadObject& t) {
  if (t.tid == 0) return;
  int nice = std::clamp(State().baseNice + NiceOffset(t.priority), -20, 19);
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(t.tid), nice);
}

std::mutex g_hookLock;
std::vector<void (*)()>& Hooks() {
  static auto* hooks = new std::vector<void (*)()>();
  return *hooks;
}

void RunThreadEndHooks() {
  std::vector<void (*)()> hooks;
  {
    std::lock_guard lk(g_hookLock);
    hooks = Hooks();
  }
  for (auto* h : hooks) h();
}

void* ThreadEntry(void* arg) {
  auto* boxed = static_cast<std::shared_ptr<ThreadObject>*>(arg);
  std::shared_ptr<ThreadObject> self = std::move(*boxed);
  delete boxed;
  AdoptSelf(self);
  KernelState& st = State();
  DWORD code = 0;
  try {
    std::unique_lock<std::mutex> lk(st.lock);
    self->tid = ::gettid();
    ApplyPriority(*self);
    // A suspended thread waits here for ResumeThread (or its termination).
    BlockUntil(lk, *self, kNoDeadline, [&] { return self->suspendCount == 0; });
    lk.unlock();
    code = self->start(self->param);
  } catch (const ThreadTerminated& t) {
    code = t.exitCode;
  }
  RunThreadEndHooks();
  FinishThread(*self, code);
  return nullptr;
}

std::shared_ptr<ThreadObject> ResolveThread(HANDLE h) {
  if (h == kCurrentThreadHandle) return SelfShared();
  auto t = GetHandleAs<ThreadObject>(h);
  if (!t) SetLastError(ERROR_INVALID_HANDLE);
  return t;
}

}  // namespace

ThreadObject::~ThreadObject() {
  if (wakeFd >= 0) ::close(wakeFd);
}

std::shared_ptr<ThreadObject> SelfShared() {
  if (tl_box == nullptr) {
    auto rec = std::make_shared<ThreadObject>();
    rec->id = NextThreadId();
    rec->tid = ::gettid();
    RegisterThread(rec);
    AdoptSelf(std::move(rec));
  }
  return *tl_box;
}

ThreadObject& Self() {
  if (tl_rec == nullptr) SelfShared();
  return *tl_rec;
}

DWORD NextThreadId() {
  static std::atomic<DWORD> next{4};
  DWORD id;
  do {
    id = next.fetch_add(4);
  } while (id == 0);
  return id;
}

void RegisterThread(const std::shared_ptr<ThreadObject>& t) {
  KernelState& st = State();
  std::lock_guard<std::mutex> g(st.lock);
  st.threads[t->id] = t;
}

void FinishThread(ThreadObject& t, DWORD exitCode) {
  std::vector<std::shared_ptr<MutexObject>> owned;  // dropped after the lock
  KernelState& st = State();
  std::lock_guard<std::mutex> g(st.lock);
  owned.swap(t.owned);
  for (auto& m : owned) {
    if (m->owner != &t) continue;
    m->owner = nullptr;
    m->recursion = 0;
    m->abandoned = true;
    m->Unowned();
  }
  if (!t.ended) {
    t.ended = true;
    // A terminated thread ends with the code given to TerminateThread, even
    // when it returned before reaching a blocking point.
    t.exitCode = t.marked.load() ? t.terminateCode.load() : exitCode;
  }
  t.WakeWaiters();
  for (auto& m : owned) m->WakeWaiters();
  if (st.blockWatchers > 0) st.blockedCv.notify_all();
}

}  // namespace w32::kernel::detail

namespace w32 {

using kernel::detail::KernelState;
using kernel::detail::State;
using kernel::detail::ThreadObject;

HANDLE CreateThread(LPVOID, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD creationFlags, DWORD* threadId) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto t = std::make_shared<ThreadObject>();
  t->id = kernel::detail::NextThreadId();
  t->layerThread = true;
  t->start = start;
  t->param = param;
  t->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = kernel::AddHandle(t);
  if (h == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  kernel::detail::RegisterThread(t);

  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t stack = std::max(stackSize, kernel::detail::kMinStack);
  stack = (stack + page - 1) / page * page;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto* boxed = new std::shared_ptr<ThreadObject>(t);
  pthread_t pt;
  int rc = pthread_create(&pt, &attr, kernel::detail::ThreadEntry, boxed);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete boxed;
    {
      std::lock_guard<std::mutex> g(State().lock);
      State().threads.erase(t->id);
    }
    kernel::RemoveHandle(h);
    SetLastError(ErrorFromErrno(rc));
    return 0;
  }
  if (threadId != nullptr) *threadId = t->id;
  return h;
}

DWORD ResumeThread(HANDLE h) {
  auto t = kernel::detail::ResolveThread(h);
  if (!t) return 0xFFFFFFFFu;
  KernelState& st = State();
  std::lock_guard<std::mutex> g(st.lock);
  DWORD previous = static_cast<DWORD>(t->suspendCount);
  if (t->suspendCount > 0 && --t->suspendCount == 0) t->cv.notify_all();
  return previous;
}

BOOL TerminateThread(HANDLE h, DWORD exitCode) {
  auto t = kernel::detail::ResolveThread(h);
  if (!t) return FALSE;
  ThreadObject& self = kernel::detail::Self();
  if (t.get() == &self) {
    if (!self.marked.load()) {
      self.terminateCode = exitCode;
      self.marked = true;
    }
    // While unwinding (or while another exception is on its way up) the
    // next blocking point ends the thread instead.
    if (self.unwinding || std::uncaught_exceptions() > 0) return TRUE;
    self.unwinding = true;
    throw kernel::ThreadTerminated{self.terminateCode.load()};
  }
  KernelState& st = State();
  std::unique_lock<std::mutex> lk(st.lock);
  if (t->ended) return TRUE;
  if (!t->marked.load()) {
    t->terminateCode = exitCode;
    t->marked = true;
  }
  t->cv.notify_all();
  if (t->wakeFd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(t->wakeFd, &one, sizeof one);
  }
  // The caller joins the thread: it waits as a waiter of the thread, which
  // wakes it as it ends. A thread that is still busy outside the layer (a
  // write to a slow disk, work that reaches no blocking point for long) is
  // waited for however long it takes: reported ended, it would go on using
  // what its caller frees next. Waiting so, the caller counts as blocked.
  t->waiters.push_back(&self);
  kernel::detail::NoteBlocked(self, +1);
  if (!self.cv.wait_for(lk, kernel::detail::kTerminateGrace, [&] { return t->ended; })) {
    std::fprintf(stderr,
                 "TerminateThread: thread %u has reached no blocking point within 2 s; waiting "
                 "for it to end\n",
                 static_cast<unsigned>(t->id));
    self.cv.wait(lk, [&] { return t->ended; });
  }
  kernel::detail::NoteBlocked(self, -1);
  t->waiters.erase(std::find(t->waiters.begin(), t->waiters.end(), &self));
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE h, DWORD* exitCode) {
  auto t = kernel::detail::ResolveThread(h);
  if (!t) return FALSE;
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(State().lock);
  *exitCode = t->ended ? t->exitCode : STILL_ACTIVE;
  return TRUE;
}

void ExitThread(DWORD exitCode) {
  ThreadObject& self = kernel::detail::Self();
  self.unwinding = true;
  throw kernel::ThreadTerminated{exitCode};
}

DWORD GetCurrentThreadId() { return kernel::detail::Self().id; }

HANDLE GetCurrentThread() { return kernel::detail::kCurrentThreadHandle; }

BOOL SetThreadPriority(HANDLE h, int priority) {
  auto t = kernel::detail::ResolveThread(h);
  if (!t) return FALSE;
  if (!kernel::detail::ValidPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(State().lock);
  t->priority = priority;
  if (!t->ended) kernel::detail::ApplyPriority(*t);
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  auto t = kernel::detail::ResolveThread(h);
  if (!t) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard<std::mutex> g(State().lock);
  return t->priority;
}

// ---- thread-local storage ----
// Each slot carries a generation; a thread's value counts only while its
// generation matches, so a reallocated slot reads null everywhere.

namespace {

constexpr DWORD kTlsSlots = 1088;

struct TlsSlots {
  std::mutex lock;
  std::array<bool, kTlsSlots> used{};
  std::array<std::atomic<std::uint64_t>, kTlsSlots> generation{};
};

TlsSlots& Slots() {
  static TlsSlots* slots = new TlsSlots;
  return *slots;
}

thread_local std::vector<std::pair<std::uint64_t, LPVOID>> tl_values;

bool ValidSlot(DWORD index) {
  if (index < kTlsSlots && Slots().generation[index].load() % 2 == 1) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

DWORD TlsAlloc() {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> g(s.lock);
  for (DWORD i = 0; i < kTlsSlots; ++i) {
    if (!s.used[i]) {
      s.used[i] = true;
      s.generation[i].fetch_add(1);  // odd: allocated
      return i;
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD index) {
  if (!ValidSlot(index)) return nullptr;
  SetLastError(ERROR_SUCCESS);
  if (index >= tl_values.size()) return nullptr;
  const auto& [gen, value] = tl_values[index];
  return gen == Slots().generation[index].load() ? value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (!ValidSlot(index)) return FALSE;
  if (index >= tl_values.size()) tl_values.resize(index + 1);
  tl_values[index] = {Slots().generation[index].load(), value};
  return TRUE;
}

BOOL TlsFree(DWORD index) {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> g(s.lock);
  if (index >= kTlsSlots || !s.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[index] = false;
  s.generation[index].fetch_add(1);  // even: free
  return TRUE;
}

}  // namespace w32

namespace w32::kernel {

void AddThreadEndHook(void (*hook)()) {
  if (!hook) return;
  std::lock_guard lk(detail::g_hookLock);
  detail::Hooks().push_back(hook);
}

}  // namespace w32::kernel
