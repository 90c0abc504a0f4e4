// Per-thread message queues, sending and posting, timers and modal loops.
//
// A thread gets its queue on its first call that needs one (creating a
// window, posting to it, reading messages). Messages are retrieved in the
// platform's order: messages sent by other threads are delivered first (from
// inside GetMessage/PeekMessage, which then go on looking), then posted
// messages, then input, then WM_PAINT and WM_TIMER, which are synthesised
// only when nothing else waits. Every wait follows the layer's clock and its
// thread-termination rule.
#pragma once

#include <functional>

#include "w32/base.h"
#include "w32/messages.h"

namespace w32 {

// ---- reading ----
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// hwnd 0: any message of the thread; a window: it and its children (plus
// WM_QUIT, which is always retrieved). min/max 0, 0: every message.
// Answers 0 for WM_QUIT, -1 for an invalid window, else nonzero.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags);
// Blocks until the queue holds something new to read (or sent messages,
// which it delivers).
BOOL WaitMessage();
void PostQuitMessage(int exitCode);
// Posts WM_CHAR (WM_SYSCHAR with Alt) for a key-down that makes a character.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure, or a WM_TIMER's TIMERPROC (lParam).
LRESULT DispatchMessage(const MSG* msg);
// The position and time of the last message read by this thread.
DWORD GetMessagePos();
LONG GetMessageTime();

// ---- waking on kernel objects and messages ----
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// Like WaitForMultipleObjects, and also answers WAIT_OBJECT_0 + count when
// the thread's queue holds something of `wakeMask`.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);
// Which kinds of messages wait (high word: all waiting, low word: the same).
DWORD GetQueueStatus(UINT flags);

// ---- sending and posting ----
// Posting to a destroyed or unknown window fails (ERROR_INVALID_WINDOW_HANDLE);
// hwnd 0 posts a thread message to the calling thread.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// On the owner's thread the procedure is called directly. From another
// thread the message is queued to the owner and the caller blocks until it
// is answered, delivering messages sent to itself meanwhile (two threads
// sending to each other do not deadlock). It answers 0 when the window is
// destroyed or its thread ends before answering; a terminated sender
// unwinds at once.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- timers ----
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
// Any thread may set or kill a window's timer; WM_TIMER reaches the window's
// owner when nothing else waits. hwnd 0 makes a thread timer with a fresh id
// on the calling thread. Setting an existing id restarts it. Intervals below
// 10 ms count as 10 ms. Time is the layer's clock.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// FALSE when no such timer exists (also when killed before).
BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace w32

namespace w32::user {

// ---- modal loops ----
// The nested loop of modal dialogs, message boxes and the window move loop:
// disables `owner` (when given and enabled), then reads and dispatches the
// calling thread's messages until EndModalLoop(hwnd) or the window is
// destroyed; then re-enables the owner it disabled and activates it when
// `hwnd` was active. `filter` sees each message first; true consumes it.
// A WM_QUIT ends the loop and is posted again for the outer loop; the
// answer is then -1. Otherwise the answer is EndModalLoop's result.
using ModalFilter = std::function<bool(MSG&)>;
INT_PTR RunModalLoop(HWND hwnd, HWND owner, const ModalFilter& filter = {});
// Ends the innermost modal loop running for `hwnd` (from any thread) and
// enables at once the owner the loop disabled: a window hidden after it
// hands activation to its owner.
BOOL EndModalLoop(HWND hwnd, INT_PTR result);
// True while a modal loop runs for the window.
bool InModalLoop(HWND hwnd);

}  // namespace w32::user
