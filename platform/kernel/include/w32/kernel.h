// Kernel objects, waits and threads of the layer.
//
// Events, semaphores, mutexes and threads live in one handle table and are
// named by 32-bit handles. Every wait of the layer measures its time-out on
// the process clock (w32::clock), so advancing the manual clock wakes waits
// whose deadline has passed.
//
// Threads are never killed. TerminateThread marks the thread and wakes it;
// the next blocking call of the layer (kernel waits, Sleep, WaitFd and the
// waits built on them) throws kernel::ThreadTerminated, which unwinds the
// thread's stack up to the layer's start routine. Thread bodies therefore
// hold their resources with RAII and rethrow whatever they catch with
// `catch (...)`.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "w32/base.h"
#include "w32/clock.h"
#include "w32/msgbox.h"

namespace w32 {

// ---- wait results and limits ----
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_ABANDONED = WAIT_ABANDONED_0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// ---- threads ----
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// ---- events, semaphores, mutexes ----
// Objects created with the same name share one object process-wide; the
// second creation answers a new handle and sets ERROR_ALREADY_EXISTS (a name
// held by an object of another kind fails with ERROR_INVALID_HANDLE).
HANDLE CreateEvent(LPVOID sa, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE h);
BOOL ResetEvent(HANDLE h);
HANDLE CreateSemaphore(LPVOID sa, LONG initialCount, LONG maximumCount, LPCSTR name);
// A release that would pass the maximum fails with ERROR_TOO_MANY_POSTS and
// changes nothing.
BOOL ReleaseSemaphore(HANDLE h, LONG releaseCount, LONG* previousCount);
// A named mutex is also shared with the user's other processes of the layer
// (a lock file in kernel::RuntimeFolder(), held while a thread here owns it);
// creation fails with ERROR_ACCESS_DENIED when that folder is unusable.
HANDLE CreateMutex(LPVOID sa, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE h);
BOOL CloseHandle(HANDLE h);

// A zero, unknown or closed handle gives WAIT_FAILED (ERROR_INVALID_HANDLE).
DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
// waitAll = FALSE: the lowest signalled index wins and only it is consumed.
// waitAll = TRUE: all objects are taken in one step, or none.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
void Sleep(DWORD milliseconds);

// ---- critical sections ----
// Recursive; a thread blocked on a contended section can be terminated.
struct CRITICAL_SECTION {
  std::atomic<DWORD> owner{0};
  LONG recursion = 0;
  std::atomic<int> waiters{0};
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---- interlocked operations on 32-bit members ----
inline LONG InterlockedIncrement(volatile LONG* p) {
  return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(volatile LONG* p) {
  return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(volatile LONG* p, LONG value) {
  return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // the initial value, whether or not it was replaced
}
inline LONG InterlockedExchangeAdd(volatile LONG* p, LONG value) {
  return __atomic_fetch_add(p, value, __ATOMIC_SEQ_CST);
}

// ---- threads ----
// Stack sizes are rounded up to a safe floor. Thread ids are 32-bit, never 0.
HANDLE CreateThread(LPVOID sa, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD creationFlags, DWORD* threadId);
// Answers the previous suspend count, or 0xFFFFFFFF for a bad handle.
DWORD ResumeThread(HANDLE h);
// Ends the thread at its next blocking call (see the top of this file) with
// `exitCode` and joins it: returns once it has ended, however long it is
// busy outside the layer first (after 2 s of real time standard error says
// that the caller still waits). Called on the calling thread itself it
// unwinds the caller like ExitThread.
BOOL TerminateThread(HANDLE h, DWORD exitCode);
BOOL GetExitCodeThread(HANDLE h, DWORD* exitCode);
// Unwinds the calling thread (RAII destructors run) and ends it with the code.
// Only for threads started by CreateThread: elsewhere nothing catches the unwinding.
[[noreturn]] void ExitThread(DWORD exitCode);
DWORD GetCurrentThreadId();
// A pseudo handle naming the calling thread; closing it does nothing.
HANDLE GetCurrentThread();
// Priorities are recorded and applied as the thread's nice value where the
// system allows it.
BOOL SetThreadPriority(HANDLE h, int priority);
int GetThreadPriority(HANDLE h);

// Thread-local storage slots; a freed and reallocated slot reads null in every thread.
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
BOOL TlsFree(DWORD index);

}  // namespace w32

namespace w32::kernel {

// ---- the shared handle table ----
// Anything a HANDLE can name: kernel objects here, files of the fs module.
class Object {
 public:
  virtual ~Object() = default;
};
// A new non-zero 32-bit handle (0 when the table is full). Values are not
// reused soon, so a closed handle stays invalid.
HANDLE AddHandle(std::shared_ptr<Object> obj);
// Null for 0, unknown or closed handles.
std::shared_ptr<Object> GetHandle(HANDLE h);
template <class T>
std::shared_ptr<T> GetHandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(GetHandle(h));
}
// CloseHandle's work; the object dies with its last reference.
bool RemoveHandle(HANDLE h);

// ---- blocking points for other modules ----
// Thrown through a terminated thread's stack; deliberately not derived from
// std::exception. Only the layer's thread start routine catches it.
struct ThreadTerminated {
  DWORD exitCode;
};
// The calling thread has been marked by TerminateThread.
bool TerminationRequested();
// Throws ThreadTerminated when the calling thread is marked. It throws once:
// while the thread unwinds, blocking calls stop blocking instead of throwing
// again, so destructors may still wait briefly or close things. Nor does it
// throw while another exception unwinds the thread (blocking calls answer at
// once then too); the first blocking point after that one is caught throws.
void CheckTermination();
// Waits until fd is ready for `events` (POLLIN/POLLOUT) or timeoutMs passes
// (INFINITE allowed), on the layer's clock. Answers 1 when ready (also on
// POLLERR/POLLHUP), 0 on time-out, -1 on a poll error (errno kept, EBADF for
// a closed fd); throws ThreadTerminated when the thread is terminated meanwhile.
int WaitFd(int fd, short events, DWORD timeoutMs);
// Ends the waits on files of the thread with this id for good: the WaitFd
// under way and every later one answer -1 with errno EINTR at once, so the
// thread's socket calls and host look-ups fail as interrupted; its other
// waits and its message loops go on as before. The end of the session uses
// it on the thread of the main window, which has to get back to its message
// loop however long a device takes to answer. False for an unknown or ended thread.
bool InterruptFileWaits(DWORD threadId);

// WaitForMultipleObjects with an absolute deadline on the layer's clock
// (clock::NowMs() time; kForever: none), so a caller that computed the
// deadline earlier does not lose the time that passed since.
constexpr std::uint64_t kForever = ~std::uint64_t{0};
DWORD WaitUntil(DWORD count, const HANDLE* handles, BOOL waitAll, std::uint64_t deadline);

// The user's private folder for what processes of the layer share (lock
// files, channel sockets): "$XDG_RUNTIME_DIR/nvrclient", else
// "/tmp/nvrclient-<uid>", created with mode 0700 and refused (empty answer)
// unless it is a real folder of this user that nobody else may enter.
std::string RuntimeFolder();

// Work that other modules finish on an ending thread of the layer before
// its handle is signalled (the window module removes the thread's windows).
// Hooks run on that thread, in the order they were added, and must not throw.
void AddThreadEndHook(void (*hook)());

// For tests: waits up to `realTimeoutMs` of real time until the thread with
// the given id is blocked in one of the layer's waits whose deadline has not
// passed (its deadline then is fixed, so advancing the manual clock is
// deterministic; right after an advance, a thread whose wait has run out
// counts as running until it waits again, and so does a thread that an
// object it waits on has woken). False on time-out or for an unknown or
// ended thread.
bool WaitUntilBlocked(DWORD threadId, DWORD realTimeoutMs = 10000);
// For tests: as WaitUntilBlocked, then the deadline (clock milliseconds) of
// the wait the thread is blocked in: UINT64_MAX for a wait without a
// time-out, 0 when the thread did not block in time (or is unknown or
// ended). A test that advances the manual clock to this deadline moves time
// exactly as far as that thread's own wait needs, so no other thread's
// time-out runs out on the way. `fileWait`, when given, tells whether that
// wait is one on a file (a socket's time-out: a peer's answer may be on its
// way, which advancing the clock would overtake).
std::uint64_t BlockedDeadline(DWORD threadId, DWORD realTimeoutMs = 10000,
                              bool* fileWait = nullptr);

}  // namespace w32::kernel
