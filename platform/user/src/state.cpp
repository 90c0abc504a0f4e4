// The window-manager state, queues of threads and small helpers.
#include <algorithm>
#include <atomic>
#include <cctype>

#include "internal.h"
#include "w32/kernel.h"

namespace w32::user::detail {

State& S() {
  static State* s = new State();  // lives as long as the process: windows may outlive main
  return *s;
}

DWORD Now32() { return static_cast<DWORD>(clock::NowMs()); }

std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

HRGN NewRectRgn(const RECT& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }

HRGN CopyRgn(HRGN src) {
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  if (src) CombineRgn(r, src, 0, RGN_COPY);
  return r;
}

bool RgnEmpty(HRGN r) {
  RECT box;
  return !r || GetRgnBox(r, &box) == NULLREGION;
}

Window::~Window() {
  if (region) DeleteObject(region);
  if (update) DeleteObject(update);
}

Queue::~Queue() {
  if (wake) CloseHandle(wake);
}

namespace {

// The calling thread's windows, timers and pending sends go with it.
void EndQueue(const QueuePtr& q) {
  auto& s = S();
  std::unique_lock lk(s.lock);
  q->alive = false;
  DestroyThreadWindows(*q);
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.threadId == q->threadId; }),
                 s.timers.end());
  for (auto& m : q->sent) {
    m->done = true;
    if (m->sender) Wake(*m->sender);
  }
  q->sent.clear();
  for (auto& m : q->handling) {
    m->done = true;
    if (m->sender) Wake(*m->sender);
  }
  q->handling.clear();
  s.queues.erase(q->threadId);
  s.idleCv.notify_all();
}

// Threads of the layer end their queue before their handle is signalled
// (the kernel's thread-end hook); other threads when their thread-local
// storage goes.
struct QueueHolder {
  QueuePtr q;
  ~QueueHolder() {
    if (q) EndQueue(q);
  }
};
thread_local QueueHolder t_queue;

}  // namespace

void OnThreadEnd() {
  if (auto q = std::move(t_queue.q)) EndQueue(q);
}

QueuePtr SelfQueueLocked() {
  static bool hooked = (kernel::AddThreadEndHook(OnThreadEnd), true);
  (void)hooked;
  if (!t_queue.q) {
    auto q = std::make_shared<Queue>();
    q->threadId = GetCurrentThreadId();
    q->wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    S().queues[q->threadId] = q;
    t_queue.q = q;
  }
  return t_queue.q;
}

QueuePtr SelfQueue() {
  std::lock_guard lk(S().lock);
  return SelfQueueLocked();
}

void Wake(Queue& q) {
  if (q.wake) SetEvent(q.wake);
}

}  // namespace w32::user::detail

// ---- other processes' windows ----

namespace w32::user {

namespace {
std::atomic<ForeignWindows*> g_foreign{nullptr};
std::atomic<void (*)()> g_idleHook{nullptr};
}  // namespace

void SetForeignWindows(ForeignWindows* provider) { g_foreign.store(provider); }

HWND NewForeignHandle() {
  auto& s = detail::S();
  std::lock_guard lk(s.lock);
  HWND h = s.nextHandle;
  s.nextHandle += 2;
  return h;
}

void SetInputIdleHook(void (*hook)()) { g_idleHook.store(hook); }

namespace detail {
ForeignWindows* Foreign() { return g_foreign.load(); }
void (*InputIdleHook())() { return g_idleHook.load(); }
}  // namespace detail

}  // namespace w32::user
