// Queues across threads: retrieval order, ranges, quit, posting, sending
// (cross-thread, cycles, terminated senders, destroyed targets), thread end,
// waits on kernel objects and messages, timers on the manual clock.
#include <atomic>

#include "user_fixture.h"

namespace usertest {
namespace {

using Names = std::vector<std::string>;

struct Worker {
  std::function<void()> body;
  HANDLE h = 0;
  DWORD id = 0;
  explicit Worker(std::function<void()> f) : body(std::move(f)) {
    h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          static_cast<Worker*>(p)->body();
          return 0;
        },
        this, 0, &id);
  }
  DWORD Join(DWORD ms = 10000) {
    EXPECT_EQ(WaitForSingleObject(h, ms), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    return code;
  }
  ~Worker() {
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) TerminateThread(h, 99);
    CloseHandle(h);
  }
};

TEST_F(UserTest, RetrievalOrderSentPostedInputPaintTimer) {
  HWND h = Popup(0, 0, 100, 100);
  desk.WaitIdle();
  clock::UseManual();
  rec().Clear();
  SetTimer(h, 1, 100, nullptr);
  InvalidateRect(h, nullptr, FALSE);
  PostMessage(h, WM_USER + 1, 0, 0);
  user::InjectMouseMove(POINT{10, 10});
  clock::Advance(100);
  Worker w([&] { SendMessage(h, WM_USER + 2, 0, 0); });
  ASSERT_TRUE(kernel::WaitUntilBlocked(w.id));
  testkit::PumpMessages();
  w.Join();
  KillTimer(h, 1);
  Names got;
  for (auto& n : rec().Names({{h, "h"}}))
    if (n != "ERASEBKGND@h") got.push_back(n);
  EXPECT_EQ(got, (Names{"0x1026@h", "0x1025@h", "MOUSEMOVE@h", "PAINT@h", "TIMER@h"}));
}

TEST_F(UserTest, PeekRangesNoRemoveAndQuit) {
  HWND a = Popup(0, 0, 10, 10);
  HWND b = Popup(0, 0, 10, 10);
  desk.WaitIdle();
  PostMessage(a, WM_USER, 1, 0);
  PostMessage(b, WM_USER + 5, 2, 0);
  PostMessage(a, WM_APP, 3, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 4, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 1, WM_USER + 10, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 1, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));  // only a's messages
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  PostQuitMessage(9);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);  // posted messages come before WM_QUIT
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_EQ(GetMessage(&m, 0, 0, 0), 1);
  EXPECT_EQ(m.hwnd, 0u);
  EXPECT_EQ(m.wParam, 4u);
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 9u);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostThreadMessage(0xFFFF0, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(UserTest, CrossThreadSendRunsOnTheOwner) {
  UiThread ui;
  HWND h = 0;
  ui.Run([&] { h = Popup(0, 0, 50, 50, 0); });
  DWORD handlerThread = 0;
  rec().On(h, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    handlerThread = GetCurrentThreadId();
    return static_cast<LRESULT>(wp * 2);
  });
  EXPECT_EQ(SendMessage(h, WM_USER, 21, 0), 42);
  EXPECT_EQ(handlerThread, ui.id());
  // Posting from here is handled there too.
  ASSERT_TRUE(PostMessage(h, WM_USER, 1, 0));
  desk.WaitIdle();
  EXPECT_EQ(handlerThread, ui.id());
  // Window-manager calls from here apply at once; the owner hears of them
  // through its queue.
  DWORD moveThread = 0;
  rec().On(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_MOVE) moveThread = GetCurrentThreadId();
    return std::nullopt;
  });
  SetWindowPos(h, 0, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(desk.WindowRect(h).left, 70);  // at once
  desk.WaitIdle();
  EXPECT_EQ(moveThread, ui.id());
}

TEST_F(UserTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  UiThread ui;
  HWND mine = Popup(0, 0, 10, 10, 0);
  HWND theirs = 0;
  ui.Run([&] { theirs = Popup(0, 0, 10, 10, 0); });
  rec().On(theirs, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    // Sends back to the thread that is waiting for this answer.
    return SendMessage(mine, WM_USER, wp + 1, 0) + 100;
  });
  rec().On(mine, [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(mine, nullptr));
    return static_cast<LRESULT>(wp * 10);
  });
  EXPECT_EQ(SendMessage(theirs, WM_USER, 1, 0), 120);
}

TEST_F(UserTest, BlockedSenderEndsWhenTerminatedOrTargetDestroyed) {
  HWND h = Popup(0, 0, 10, 10, 0);
  desk.WaitIdle();
  std::atomic<int> delivered{0};
  rec().On(h, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) ++delivered;
    return std::nullopt;
  });
  // This thread does not read its queue, so the sender waits until ended.
  Worker w([&] { SendMessage(h, WM_USER, 0, 0); });
  ASSERT_TRUE(kernel::WaitUntilBlocked(w.id));
  EXPECT_TRUE(TerminateThread(w.h, 31));
  EXPECT_EQ(w.Join(), 31u);
  testkit::PumpMessages();
  EXPECT_EQ(delivered, 0);  // the message left with its sender
  // The target window goes while a sender waits: the sender gets 0.
  LRESULT got = -1;
  Worker w2([&] { got = SendMessage(h, WM_USER, 0, 0); });
  ASSERT_TRUE(kernel::WaitUntilBlocked(w2.id));
  DestroyWindow(h);
  w2.Join();
  EXPECT_EQ(got, 0);
  EXPECT_EQ(delivered, 0);
}

TEST_F(UserTest, ThreadEndingWithWindowsAlive) {
  HWND left = 0, child = 0;
  HDC dc = 0;
  Worker w([&] {
    left =
        CreateWindowEx(0, kClass, "orphan", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, 0, 0, 0, nullptr);
    child = CreateWindowEx(0, kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, left, 0, 0, nullptr);
    SetTimer(left, 1, 100, nullptr);
    PostMessage(left, WM_USER, 0, 0);
    dc = GetDC(left);  // a context still out when the thread ends
  });
  w.Join();
  EXPECT_FALSE(IsWindow(left));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(PostMessage(left, WM_USER, 0, 0));
  EXPECT_FALSE(KillTimer(left, 1));
  EXPECT_EQ(desk.Find(kClass, "orphan"), 0u);
  EXPECT_EQ(ReleaseDC(left, dc), 1);  // the context itself is still released
}

TEST_F(UserTest, MsgWaitWakesOnObjectsAndMessages) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  SetEvent(ev);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  HWND h = Popup(0, 0, 10, 10, 0);
  desk.WaitIdle();
  DWORD self = GetCurrentThreadId();
  Worker w([&] { PostThreadMessage(self, WM_USER, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  w.Join();
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // A message outside the mask does not wake; the time-out follows the clock.
  clock::UseManual();
  PostMessage(h, WM_USER, 0, 0);
  DWORD r = 0;
  Worker w2([&] {
    Sleep(0);
    SetEvent(ev);
  });
  r = MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_KEY);
  EXPECT_EQ(r, WAIT_OBJECT_0);
  w2.Join();
  Worker w3([&] { clock::Advance(0); });
  w3.Join();
  HANDLE none = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<DWORD> res{0};
  DWORD waiter = 0;
  Worker w4([&] {
    waiter = GetCurrentThreadId();
    res = MsgWaitForMultipleObjects(1, &none, FALSE, 300, QS_ALLINPUT);
  });
  ASSERT_TRUE(kernel::WaitUntilBlocked(w4.id));
  clock::Advance(300);
  w4.Join();
  EXPECT_EQ(res.load(), WAIT_TIMEOUT);
  CloseHandle(ev);
  CloseHandle(none);
}

void CALLBACK_TimerProc(HWND, UINT, UINT_PTR id, DWORD);
std::atomic<int> g_procCalls{0};
void CALLBACK_TimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_procCalls;
}

TEST_F(UserTest, TimersOnTheManualClock) {
  HWND h = Popup(0, 0, 10, 10, 0);
  desk.WaitIdle();
  clock::UseManual();
  rec().Clear();
  EXPECT_EQ(SetTimer(h, 7, 350, nullptr), 7u);
  desk.Advance(349);
  EXPECT_TRUE(rec().Of(WM_TIMER).empty());
  desk.Advance(1);
  auto t = rec().Of(WM_TIMER);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].wParam, 7u);
  // A long gap gives one WM_TIMER, not a burst.
  desk.Advance(350 * 5);
  EXPECT_EQ(rec().Of(WM_TIMER).size(), 2u);
  // Killed from another thread; twice is a failure, not a crash.
  BOOL first = FALSE, second = TRUE;
  Worker w([&] {
    first = KillTimer(h, 7);
    second = KillTimer(h, 7);
  });
  w.Join();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  desk.Advance(1000);
  EXPECT_EQ(rec().Of(WM_TIMER).size(), 2u);
  // A procedure timer is called by DispatchMessage, not the window procedure.
  g_procCalls = 0;
  SetTimer(h, 8, 100, CALLBACK_TimerProc);
  desk.Advance(100);
  EXPECT_EQ(g_procCalls, 1);
  EXPECT_EQ(rec().Of(WM_TIMER).size(), 2u);
  KillTimer(h, 8);
  // A thread timer gets its own id.
  UINT_PTR id = SetTimer(0, 0, 50, CALLBACK_TimerProc);
  EXPECT_NE(id, 0u);
  desk.Advance(50);
  EXPECT_EQ(g_procCalls, 2);
  EXPECT_TRUE(KillTimer(0, id));
  // Setting a timer from another thread wakes the owner's wait.
  UiThread ui;
  HWND u = 0;
  ui.Run([&] { u = Popup(0, 0, 10, 10, 0); });
  rec().Clear();
  Worker w2([&] { SetTimer(u, 3, 200, nullptr); });
  w2.Join();
  desk.Advance(200);
  ASSERT_EQ(rec().Of(WM_TIMER).size(), 1u);
  EXPECT_EQ(rec().Of(WM_TIMER)[0].hwnd, u);
  // A window's timers go with it.
  ui.Run([&] { DestroyWindow(u); });
  EXPECT_FALSE(KillTimer(u, 3));
}

}  // namespace
}  // namespace usertest
