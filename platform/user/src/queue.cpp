// Message queues: reading, posting, sending, waiting, timers.
#include <algorithm>

#include "internal.h"
#include "w32/kernel.h"

namespace w32 {

using namespace user::detail;

namespace user::detail {

namespace {

bool InRange(UINT msg, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  if (min <= max) return msg >= min && msg <= max;
  return msg >= min || msg <= max;  // a reversed range wraps
}

bool WindowMatches(HWND filter, HWND h) {
  if (!filter || filter == h) return true;
  auto* f = Find(filter);
  auto* w = Find(h);
  return f && w && IsDescendant(f, w);
}

// A window of the thread that needs WM_PAINT: parents before children,
// top-level windows in z-order.
Window* PaintCandidate(Window* w, DWORD thread, HWND filter) {
  if (!(w->style & WS_VISIBLE) || w->dead) return nullptr;
  if (w->threadId == thread && (!RgnEmpty(w->update) || w->internalPaint || w->ncPaint) &&
      (!filter || WindowMatches(filter, w->h)))
    return w;
  for (auto* c : w->children)
    if (auto* r = PaintCandidate(c, thread, filter)) return r;
  return nullptr;
}

Window* FindPaint(Queue& q, HWND filter) {
  for (auto* t : S().topLevels)
    if (auto* r = PaintCandidate(t, q.threadId, filter)) return r;
  return nullptr;
}

Timer* DueTimer(Queue& q, HWND filter, std::uint64_t now) {
  for (auto& t : S().timers)
    if (t.threadId == q.threadId && t.due <= now && (!filter || WindowMatches(filter, t.hwnd)))
      return &t;
  return nullptr;
}

}  // namespace

bool NeedsPaint(Queue& q) { return FindPaint(q, 0) != nullptr; }

std::uint64_t NextTimerDue(Queue& q) {
  std::uint64_t due = UINT64_MAX;
  for (auto& t : S().timers)
    if (t.threadId == q.threadId) due = std::min(due, t.due);
  return due;
}

bool QueueHasWork(Queue& q) {
  return !q.sent.empty() || !q.destroyRequests.empty() || !q.posted.empty() || !q.input.empty() ||
         q.quit || NeedsPaint(q) || NextTimerDue(q) <= clock::NowMs();
}

bool DeliverSent(std::unique_lock<std::mutex>& lk, Queue& q) {
  bool any = false;
  while (!q.sent.empty()) {
    auto m = q.sent.front();
    q.sent.pop_front();
    auto w = FindShared(m->hwnd);
    if (!w) {
      m->done = true;
      if (m->sender) Wake(*m->sender);
      continue;
    }
    any = true;
    q.handling.push_back(m);
    lk.unlock();
    LRESULT r = 0;
    struct Finish {  // the sender is answered also when the handler unwinds
      std::unique_lock<std::mutex>& lk;
      Queue& q;
      std::shared_ptr<SentMessage> m;
      LRESULT& r;
      ~Finish() {
        if (!lk.owns_lock()) lk.lock();
        auto& h = q.handling;
        h.erase(std::remove(h.begin(), h.end(), m), h.end());
        if (!m->done) {
          m->result = r;
          m->done = true;
          if (m->sender) Wake(*m->sender);
        }
      }
    } finish{lk, q, m, r};
    r = CallProc(w, m->msg, m->wParam, m->lParam);
  }
  return any;
}

bool PeekCore(std::unique_lock<std::mutex>& lk, Queue& q, MSG* out, HWND filter, UINT min, UINT max,
              UINT flags) {
  bool remove = (flags & PM_REMOVE) != 0;
  DeliverSent(lk, q);
  // Windows whose owner on another thread went away go now, on their own thread.
  while (!q.destroyRequests.empty()) {
    HWND h = q.destroyRequests.front();
    q.destroyRequests.erase(q.destroyRequests.begin());
    lk.unlock();
    struct Relock {
      std::unique_lock<std::mutex>& lk;
      ~Relock() { lk.lock(); }
    } relock{lk};
    DestroyWindow(h);
  }
  // Posted messages.
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!InRange(it->message, min, max)) continue;
    if (filter && !(it->hwnd && WindowMatches(filter, it->hwnd))) continue;
    *out = *it;
    if (remove) q.posted.erase(it);
    q.last = *out;
    return true;
  }
  // Input, routed to its window when first looked at.
  bool mouseRange = InRange(WM_MOUSEMOVE, min, max) || InRange(WM_LBUTTONDOWN, min, max) ||
                    InRange(WM_NCMOUSEMOVE, min, max) || (min == 0 && max == 0);
  bool keyRange = InRange(WM_KEYDOWN, min, max) || InRange(WM_CHAR, min, max);
  while (!q.input.empty()) {
    InputEvent& ev = q.input.front();
    bool wanted = ev.kind == InputEvent::Mouse ? mouseRange : keyRange;
    if (!wanted) break;
    if (filter) {
      auto* f = Find(filter);
      if (!f || TopOf(f)->h != ev.top) break;
    }
    if (!ev.routed) {
      ev.routing = true;  // no later move is merged into it now
      InputEvent copy = ev;
      lk.unlock();
      MSG m;
      bool ok;
      {
        struct Relock {
          std::unique_lock<std::mutex>& lk;
          ~Relock() { lk.lock(); }
        } relock{lk};
        ok = RouteInput(copy, &m);
      }
      if (q.input.empty()) continue;
      if (!ok) {
        q.input.pop_front();
        continue;
      }
      q.input.front().routed = true;
      q.input.front().msg = m;
    }
    *out = q.input.front().msg;
    if (remove) {
      q.input.pop_front();
      lk.unlock();
      UpdateSyncKeys(*out);
      lk.lock();
    }
    q.last = *out;
    return true;
  }
  if (q.quit && (!filter || true)) {
    out->hwnd = 0;
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(q.quitCode);
    out->lParam = 0;
    out->time = Now32();
    out->pt = S().cursor;
    if (remove) q.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, min, max)) {
    if (auto* w = FindPaint(q, filter)) {
      out->hwnd = w->h;
      out->message = WM_PAINT;
      out->wParam = 0;
      out->lParam = 0;
      out->time = Now32();
      out->pt = S().cursor;
      if (remove) w->internalPaint = false;
      q.last = *out;
      return true;
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    auto now = clock::NowMs();
    if (auto* t = DueTimer(q, filter, now)) {
      out->hwnd = t->hwnd;
      out->message = WM_TIMER;
      out->wParam = t->id;
      out->lParam = reinterpret_cast<LPARAM>(t->proc);
      out->time = static_cast<DWORD>(now);
      out->pt = S().cursor;
      if (remove) t->due = now + t->interval;
      q.last = *out;
      return true;
    }
  }
  return false;
}

void WaitQueue(std::unique_lock<std::mutex>& lk, Queue& q, std::uint64_t deadline) {
  std::uint64_t until = std::min(deadline, NextTimerDue(q));
  q.waiting = true;
  S().idleCv.notify_all();
  void (*idleHook)() = InputIdleHook();
  if (idleHook) {
    bool ownsTopLevel = false;
    for (auto* t : S().topLevels) ownsTopLevel = ownsTopLevel || t->threadId == q.threadId;
    if (!ownsTopLevel) idleHook = nullptr;
  }
  lk.unlock();
  if (idleHook) idleHook();
  struct Relock {
    std::unique_lock<std::mutex>& lk;
    Queue& q;
    ~Relock() {
      lk.lock();
      q.waiting = false;
    }
  } relock{lk, q};
  kernel::WaitUntil(1, &q.wake, FALSE, until);
}

}  // namespace user::detail

// ---- reading ----

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) return -1;
  auto& s = S();
  auto q = SelfQueue();
  std::unique_lock lk(s.lock);
  if (hwnd && !Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (PeekCore(lk, *q, msg, hwnd, min, max, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
    WaitQueue(lk, *q, UINT64_MAX);
  }
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags) {
  if (!msg) return FALSE;
  auto& s = S();
  auto q = SelfQueue();
  std::unique_lock lk(s.lock);
  kernel::CheckTermination();
  return PeekCore(lk, *q, msg, hwnd, min, max, removeFlags) ? TRUE : FALSE;
}

BOOL WaitMessage() {
  auto& s = S();
  auto q = SelfQueue();
  std::unique_lock lk(s.lock);
  for (;;) {
    DeliverSent(lk, *q);
    if (QueueHasWork(*q)) return TRUE;
    WaitQueue(lk, *q, UINT64_MAX);
  }
}

void PostQuitMessage(int exitCode) {
  auto q = SelfQueue();
  std::lock_guard lk(S().lock);
  q->quit = true;
  q->quitCode = exitCode;
  Wake(*q);
}

DWORD GetMessagePos() {
  auto q = SelfQueue();
  std::lock_guard lk(S().lock);
  return MAKELONG(static_cast<WORD>(q->last.pt.x), static_cast<WORD>(q->last.pt.y));
}

LONG GetMessageTime() {
  auto q = SelfQueue();
  std::lock_guard lk(S().lock);
  return static_cast<LONG>(q->last.time);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only procedures of live timers are called.
    TIMERPROC proc = nullptr;
    {
      std::lock_guard lk(S().lock);
      for (auto& t : S().timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
            reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          proc = t.proc;
    }
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  WindowPtr w;
  {
    std::lock_guard lk(S().lock);
    w = FindShared(msg->hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A WM_PAINT handler that did not validate must not loop forever on
    // internal paints.
    std::lock_guard lk(S().lock);
    w->internalPaint = false;
  }
  return r;
}

// ---- waking ----

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
  if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto& s = S();
  auto q = SelfQueue();
  std::uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : clock::NowMs() + milliseconds;
  std::vector<HANDLE> all(handles, handles + count);
  for (;;) {
    std::uint64_t wakeAt = deadline;
    // Something of the mask already waits.
    if (HIWORD(GetQueueStatus(wakeMask)) & wakeMask) return WAIT_OBJECT_0 + count;
    {
      std::lock_guard lk(s.lock);
      if (wakeMask & QS_TIMER) wakeAt = std::min(wakeAt, NextTimerDue(*q));
    }
    DWORD r;
    if (waitAll && count) {
      r = kernel::WaitUntil(count, handles, TRUE, wakeAt);
      if (r == WAIT_TIMEOUT && clock::NowMs() < deadline) continue;
      return r;
    }
    all.resize(count);
    all.push_back(q->wake);
    {
      std::lock_guard lk(s.lock);
      q->waiting = true;
      s.idleCv.notify_all();
    }
    struct Clear {
      Queue& q;
      ~Clear() {
        std::lock_guard lk(S().lock);
        q.waiting = false;
      }
    } clear{*q};
    r = kernel::WaitUntil(count + 1, all.data(), FALSE, wakeAt);
    if (r == WAIT_FAILED) return r;
    if (r < WAIT_OBJECT_0 + count) return r;
    if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count) return r;
    if (r == WAIT_TIMEOUT && clock::NowMs() >= deadline) {
      if (HIWORD(GetQueueStatus(wakeMask)) & wakeMask) return WAIT_OBJECT_0 + count;
      return WAIT_TIMEOUT;
    }
  }
}

DWORD GetQueueStatus(UINT flags) {
  auto& s = S();
  auto q = SelfQueue();
  std::lock_guard lk(s.lock);
  DWORD st = 0;
  if (!q->sent.empty()) st |= QS_SENDMESSAGE;
  if (!q->posted.empty() || q->quit) st |= QS_POSTMESSAGE;
  for (auto& e : q->input)
    st |= e.kind == InputEvent::Mouse ? (e.raw == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON)
                                      : QS_KEY;
  if (NeedsPaint(*q)) st |= QS_PAINT;
  if (NextTimerDue(*q) <= clock::NowMs()) st |= QS_TIMER;
  st &= flags;
  return MAKELONG(static_cast<WORD>(st), static_cast<WORD>(st));
}

// ---- posting ----

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessage(GetCurrentThreadId(), msg, wParam, lParam);
  auto& s = S();
  std::unique_lock lk(s.lock);
  auto* w = Find(hwnd);
  if (!w || w->destroying) {
    lk.unlock();
    BOOL ok = FALSE;
    if (!w) {
      if (auto* foreign = Foreign(); foreign && foreign->Post(hwnd, msg, wParam, lParam, &ok))
        return ok;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now32();
  m.pt = s.cursor;
  w->queue->posted.push_back(m);
  Wake(*w->queue);
  return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& s = S();
  if (threadId == GetCurrentThreadId()) SelfQueue();
  std::lock_guard lk(s.lock);
  auto it = s.queues.find(threadId);
  auto q = it == s.queues.end() ? nullptr : it->second.lock();
  if (!q || !q->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  MSG m;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Now32();
  m.pt = s.cursor;
  q->posted.push_back(m);
  Wake(*q);
  return TRUE;
}

// ---- sending ----

namespace {

// Queues the message to the owner's thread and waits for the answer until
// the deadline, delivering messages sent to this thread meanwhile.
bool SendAcross(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::uint64_t deadline,
                LRESULT* result) {
  auto& s = S();
  auto self = SelfQueue();
  std::unique_lock lk(s.lock);
  auto* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  auto m = std::make_shared<SentMessage>();
  m->hwnd = hwnd;
  m->msg = msg;
  m->wParam = wParam;
  m->lParam = lParam;
  m->sender = self;
  auto target = w->queue;
  target->sent.push_back(m);
  Wake(*target);
  struct Withdraw {  // a sender that gives up (time-out, termination) takes its message back
    std::unique_lock<std::mutex>& lk;
    std::shared_ptr<SentMessage> m;
    QueuePtr target;
    ~Withdraw() {
      if (!lk.owns_lock()) lk.lock();
      if (!m->done) {
        auto& v = target->sent;
        v.erase(std::remove(v.begin(), v.end(), m), v.end());
        m->done = true;
      }
    }
  } withdraw{lk, m, target};
  for (;;) {
    if (m->done) {
      if (result) *result = m->result;
      return true;
    }
    DeliverSent(lk, *self);
    if (m->done) continue;
    if (clock::NowMs() >= deadline) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    lk.unlock();
    struct Relock {
      std::unique_lock<std::mutex>& lk;
      ~Relock() {
        if (!lk.owns_lock()) lk.lock();
      }
    } relock{lk};
    kernel::WaitUntil(1, &self->wake, FALSE, deadline);
  }
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w;
  {
    std::lock_guard lk(S().lock);
    w = FindShared(hwnd);
  }
  if (!w) {
    LRESULT r = 0;
    if (auto* foreign = Foreign(); foreign && foreign->Send(hwnd, msg, wParam, lParam, &r))
      return r;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->threadId == GetCurrentThreadId()) return CallProc(w, msg, wParam, lParam);
  LRESULT r = 0;
  SendAcross(hwnd, msg, wParam, lParam, UINT64_MAX, &r);
  return r;
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  auto& s = S();
  QueuePtr self = hwnd ? nullptr : SelfQueue();
  std::lock_guard lk(s.lock);
  QueuePtr q = self;
  if (hwnd) {
    auto* w = Find(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    q = w->queue;
  }
  UINT interval = std::max<UINT>(elapseMs, 10);
  for (auto& t : s.timers)
    if (t.hwnd == hwnd && t.id == id && (hwnd || t.threadId == q->threadId)) {
      t.interval = interval;
      t.due = clock::NowMs() + interval;
      t.proc = proc;
      Wake(*q);
      return hwnd ? id : t.id;
    }
  Timer t;
  t.hwnd = hwnd;
  t.id = hwnd ? id : s.nextTimerId++;
  t.threadId = q->threadId;
  t.interval = interval;
  t.due = clock::NowMs() + interval;
  t.proc = proc;
  s.timers.push_back(t);
  Wake(*q);
  return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& s = S();
  DWORD self = GetCurrentThreadId();
  std::lock_guard lk(s.lock);
  for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
    if (it->hwnd == hwnd && it->id == id && (hwnd || it->threadId == self)) {
      s.timers.erase(it);
      return TRUE;
    }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace w32
