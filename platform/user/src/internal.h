// Internals of the window system.
//
// One window-manager lock (State::lock) guards every window, class, queue,
// timer and the input state. Window procedures are never called with it
// held. Each thread that uses windows or messages has a Queue; a thread
// waiting for messages blocks on its queue's kernel event (auto-reset), which
// everything that gives the queue work sets, so the waits follow the kernel's
// termination rule and the layer's clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "w32/foreign_windows.h"
#include "w32/gdi.h"
#include "w32/surface.h"
#include "w32/user.h"

namespace w32::user::detail {

struct WndClass {
  std::string name;
  std::string key;  // lower-case name
  ATOM atom = 0;
  WNDCLASSEXA wc;
};

struct Queue;

struct Window {
  HWND h = 0;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HINSTANCE inst = 0;
  std::string text;
  Window* parent = nullptr;  // null for top-level windows
  HWND owner = 0;
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect;                      // parent's client coordinates (screen for top-level)
  RECT inset;                     // client area inside the window (left, top, right, bottom widths)
  bool minimized = false;
  bool hiddenByOwner = false;  // hidden while its owner is minimised
  HWND lastActivePopup = 0;    // of the windows it owns, the one last active
  bool messageOnly = false;
  HRGN region = 0;  // window coordinates, owned
  HRGN update = 0;  // client coordinates; 0 when valid
  bool erase = false;
  bool ncPaint = false;
  bool internalPaint = false;
  bool destroying = false;
  bool dead = false;
  bool closePressed = false;
  DWORD threadId = 0;
  std::shared_ptr<Queue> queue;
  std::vector<BYTE> extra;
  LONG_PTR userData = 0;
  std::map<std::string, HANDLE> props;
  std::shared_ptr<gdi::Surface> surface;  // top-level windows
  ~Window();
};
using WindowPtr = std::shared_ptr<Window>;

struct SentMessage {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<Queue> sender;  // the waiting thread
  bool done = false;
  LRESULT result = 0;
};

// Raw input waiting in a queue, and its message once routed.
struct InputEvent {
  enum Kind { Mouse, Key, Char } kind = Mouse;
  UINT raw = 0;  // WM_MOUSEMOVE, WM_LBUTTONDOWN, ... WM_MOUSEWHEEL; WM_KEYDOWN/UP; WM_CHAR
  POINT pt;      // screen
  int vk = 0;
  int wheel = 0;
  WPARAM keyFlags = 0;  // MK_ flags when it happened
  bool alt = false;     // Alt and Control held when it happened
  bool ctrl = false;
  HWND top = 0;  // the top-level window it was queued for
  DWORD time = 0;
  bool routed = false;
  bool routing = false;  // being routed (the lock is released meanwhile)
  MSG msg;  // valid when routed
};

struct ModalFrame {
  HWND hwnd = 0;
  bool ended = false;
  INT_PTR result = 0;
  // The owner the loop disabled and has still to enable (at the end of the
  // loop, or earlier by EndModalLoop).
  HWND owner = 0;
  bool ownerDisabled = false;
};

struct Queue {
  DWORD threadId = 0;
  HANDLE wake = 0;  // auto-reset kernel event
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<std::shared_ptr<SentMessage>> handling;  // sends being answered, innermost last
  bool quit = false;
  int quitCode = 0;
  // Windows of this thread whose owner (on another thread) was destroyed:
  // the thread destroys them when it next reads its queue.
  std::vector<HWND> destroyRequests;
  bool waiting = false;  // blocked waiting for messages
  bool alive = true;
  std::vector<std::shared_ptr<ModalFrame>> modal;
  MSG last;
  ~Queue();
};
using QueuePtr = std::shared_ptr<Queue>;

struct Timer {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  DWORD threadId = 0;
  UINT interval = 0;
  std::uint64_t due = 0;
  TIMERPROC proc = nullptr;
};

struct DcRecord {
  HWND hwnd = 0;
  HWND top = 0;
  RECT damage;  // surface coordinates
};

struct State {
  std::mutex lock;
  std::unordered_map<HWND, WindowPtr> windows;
  std::vector<Window*> topLevels;  // z-order, topmost first
  std::unordered_map<std::string, std::shared_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC000;
  HWND nextHandle = 0x00010010;
  std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 0x7F00;
  std::unordered_map<HDC, DcRecord> dcs;
  HWND active = 0;
  HWND focus = 0;
  HWND capture = 0;
  HWND tracking = 0;  // TME_LEAVE
  Presenter* presenter = nullptr;
  int screenW = 1920;
  int screenH = 1080;
  RECT workArea{0, 0, 1920, 1080};
  bool workAreaSet = false;
  int dpi = 96;
  POINT cursor{0, 0};
  BYTE asyncKeys[256] = {};
  BYTE syncKeys[256] = {};
  HCURSOR cursorShape = 0;
  int cursorCount = 0;
  // double clicks
  HWND lastClickHwnd = 0;
  UINT lastClickMsg = 0;
  DWORD lastClickTime = 0;
  POINT lastClickPt;
  // idleness (test kit)
  std::condition_variable idleCv;
};

State& S();

// ---- queues (lock held unless noted) ----
// The calling thread's queue, created on first use. Takes the lock itself.
QueuePtr SelfQueue();
QueuePtr SelfQueueLocked();
void Wake(Queue& q);
// Delivers the messages other threads sent to this one. Lock held on entry
// and exit; released around each call.
bool DeliverSent(std::unique_lock<std::mutex>& lk, Queue& q);
// Looks for a message (the platform's order); PeekMessage's work.
bool PeekCore(std::unique_lock<std::mutex>& lk, Queue& q, MSG* out, HWND filter, UINT min, UINT max,
              UINT flags);
// Blocks until something wakes the queue or the deadline passes (clock ms).
void WaitQueue(std::unique_lock<std::mutex>& lk, Queue& q, std::uint64_t deadline);
std::uint64_t NextTimerDue(Queue& q);
bool QueueHasWork(Queue& q);
bool NeedsPaint(Queue& q);

// ---- windows (lock held) ----
Window* Find(HWND h);
WindowPtr FindShared(HWND h);
Window* TopOf(Window* w);
bool IsVisibleChain(const Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);
RECT ClientRectOf(const Window* w);  // (0, 0, cw, ch)
// Origin of the window's top-left and of its client area, in surface and in
// screen coordinates.
POINT WindowSurfaceOrigin(const Window* w);
POINT ClientSurfaceOrigin(const Window* w);
POINT WindowScreenOrigin(const Window* w);
POINT ClientScreenOrigin(const Window* w);
// The part of the window (client or whole) that shows in its surface,
// surface coordinates; a new region the caller deletes.
HRGN VisibleRegion(const Window* w, bool client, bool clipChildren);
bool PointInWindow(const Window* w, POINT screen);  // rectangle and window region
void NotifyPresenter(Window* top);
void NotifyZOrder();
TopLevelState Describe(const Window* top);
RECT DefaultInsets(DWORD style, DWORD exStyle, bool child);

// ---- messages to windows (lock NOT held) ----
LRESULT CallProc(const WindowPtr& w, UINT msg, WPARAM wp, LPARAM lp);
// A notification the window system causes: called directly on the owner's
// thread, posted to the owner's queue from any other thread.
void Notify(HWND h, UINT msg, WPARAM wp, LPARAM lp);
bool OnOwnerThread(HWND h);

// ---- painting (lock held) ----
// Adds (rgn in client coordinates; 0 = the whole client area) to the update
// region and passes it on to children as the platform does.
void InvalidateLocked(Window* w, HRGN rgn, bool erase, bool frame, bool allChildren,
                      bool noChildren);
void ValidateLocked(Window* w, HRGN rgn, bool children);
void InvalidateWhole(Window* w);  // client and frame, with erasing
void InvalidateParentArea(Window* w, const RECT& rectInParent);

// ---- input (lock NOT held) ----
// Routes a raw input event read from the queue into a message. False when
// the event is discarded.
bool RouteInput(InputEvent& ev, MSG* out);
void UpdateSyncKeys(const MSG& msg);

// ---- z-order (lock held) ----
// Puts the windows `w` owns (and theirs) right above it, keeping their
// order: owned windows stay above their owner.
void RaiseOwned(Window* w);
// Whether `w` is owned by `owner`, directly or through other owned windows.
bool OwnedBy(const Window* w, const Window* owner);
// Ends the capture (a window holding it was hidden, disabled or destroyed)
// and tells the presenter; answers the window that lost it.
HWND DropCaptureLocked();

// ---- activation (lock NOT held) ----
HWND Activate(HWND h, WORD how);
void ActivateNextAfter(HWND gone);

// ---- non-client ----
void DrawNonClient(HWND h, bool active);
LRESULT NonClientHitTest(HWND h, POINT screen);
void MoveLoop(HWND h);

// ---- destruction ----
// Removes windows of an ending thread without messages.
void DestroyThreadWindows(Queue& q);

// ---- other processes' windows (w32/foreign_windows.h; no lock needed) ----
user::ForeignWindows* Foreign();
void (*InputIdleHook())();

// ---- misc ----
DWORD Now32();
std::string Lower(std::string_view s);
HRGN NewRectRgn(const RECT& r);
HRGN CopyRgn(HRGN src);
bool RgnEmpty(HRGN r);

}  // namespace w32::user::detail
