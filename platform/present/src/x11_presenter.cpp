// The X11 presenter. One thread owns the X connection: it reads X events and
// turns them into the window system's raw input, takes what the window
// system told it (window changes, stacking, damage, the cursor) from an
// inbox filled under a small mutex, and mirrors that on the server.
//
// Locks: the window system calls in with its own lock held and takes only
// the inbox mutex. The thread never holds the inbox mutex while it calls the
// window system or locks a surface, holds a surface's lock only to copy
// pixels into its staging image or to mark the surface read while the server
// reads its shared memory, and calls the window system only between its X
// requests.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "damage.h"
#include "icon.h"
#include "keymap.h"
#include "shared_pixels.h"
#include "staging.h"
#include "w32/clock.h"
#include "w32/present.h"
#include "w32/session_end.h"
#include "w32/surface.h"
#include "w32/user.h"

namespace w32::present {

namespace {

// What the window system asked for one window since the thread last looked.
struct Pending {
  bool hasState = false;
  user::TopLevelState state;
  DamageSet damage;
  bool destroyed = false;
};

struct Inbox {
  std::map<HWND, Pending> windows;  // handles grow with creation: owners come first
  std::optional<std::vector<HWND>> zOrder;
  std::optional<UINT_PTR> cursor;
  std::optional<HWND> capture;
  std::optional<HWND> active;
  std::vector<std::pair<std::string, std::promise<bool>>> screenshots;
  bool stop = false;
};

enum class Want { Withdrawn, Normal, Iconic };

// Input and window-manager actions gathered from X events; delivered to the
// window system once the events are read.
struct Action {
  enum Kind {
    Move,
    Button,
    Wheel,
    Key,
    Char,
    Close,
    Place,
    Show,
    Foreground,
    Background,
    WorkArea,
    Gone,
    Lost
  } kind;
  HWND hwnd = 0;
  POINT pt;
  int value = 0;
  bool down = false;
  RECT rc;
  RECT from;        // Place: where the window system had the window when the event came
  HWND active = 0;  // Foreground: the window system's active window as last told
};

Want WantOf(const user::TopLevelState& s) {
  if (s.style & WS_MINIMIZE) return Want::Iconic;
  return s.visible ? Want::Normal : Want::Withdrawn;
}

int Width(const RECT& r) { return std::max<int>(r.right - r.left, 1); }
int Height(const RECT& r) { return std::max<int>(r.bottom - r.top, 1); }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameShape(const user::TopLevelState& a, const user::TopLevelState& b) {
  if (a.hasRegion != b.hasRegion || a.region.size() != b.region.size()) return false;
  for (size_t i = 0; i < a.region.size(); ++i) {
    if (!SameRect(a.region[i], b.region[i])) return false;
  }
  return true;
}

// Windows-1252 to Latin-1 for the old WM_NAME property: the characters that
// Latin-1 lacks become '?'.
std::string Latin1(const std::string& cp1252) {
  std::string out = cp1252;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 && u < 0xA0) c = '?';
  }
  return out;
}

unsigned int FontCursorOf(UINT_PTR id) {
  switch (id) {
    case 32513:
      return XC_xterm;
    case 32514:
    case 32650:
      return XC_watch;
    case 32515:
      return XC_crosshair;
    case 32516:
      return XC_center_ptr;
    case 32642:
      return XC_bottom_right_corner;
    case 32643:
      return XC_bottom_left_corner;
    case 32644:
      return XC_sb_h_double_arrow;
    case 32645:
      return XC_sb_v_double_arrow;
    case 32646:
      return XC_fleur;
    case 32648:
      return XC_X_cursor;
    case 32649:
      return XC_hand2;
    default:
      return XC_left_ptr;
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A layer window whose X window bypasses the window manager: the popups that
// never take the keyboard (menus, drop-down lists, the date picker's
// calendar, tooltips, and popups that ask never to be activated). Every
// other top-level window, tool windows included, is managed: activated,
// given the keyboard and closed by the window manager.
bool BypassesManager(const user::TopLevelState& s) {
  if (!(s.style & WS_POPUP) || (s.style & WS_CAPTION) == WS_CAPTION) return false;
  if (s.exStyle & WS_EX_NOACTIVATE) return true;
  const std::string cls = Lower(s.className);
  return cls == "#32768" || cls == "combolbox" || cls == "sysmonthcal32" ||
         cls == "tooltips_class32";
}

// The modal window above a disabled owner: the window last active among
// those owned by it or by its first owner; 0 when none is shown and enabled.
HWND ModalAbove(HWND owner) {
  HWND first = owner;
  for (int depth = 0; depth < 64; ++depth) {
    const HWND up = GetWindow(first, GW_OWNER);
    if (up == 0) break;
    first = up;
  }
  for (HWND h : {owner, first}) {
    const HWND popup = GetLastActivePopup(h);
    if (popup != 0 && popup != owner && IsWindowEnabled(popup) && IsWindowVisible(popup)) {
      return popup;
    }
  }
  return 0;
}

// WS_EX_APPWINDOW asks for an entry in the task list; an owned window or a
// tool window without it is left out (of the pager too): it belongs to its
// owner's entry.
bool SkipsTaskList(const user::TopLevelState& s, bool owned) {
  return (owned || (s.exStyle & WS_EX_TOOLWINDOW)) && !(s.exStyle & WS_EX_APPWINDOW);
}

// How long a request to activate one of our windows holds the manager's
// other moves back (below). A manager that declines a request (a window on
// another desktop, focus-stealing prevention) or drops one says nothing of
// it; once this while has passed on the layer's clock the request no longer
// counts, and whoever has the keyboard then is looked at again.
constexpr std::uint64_t kAnswerWaitMs = 1000;

constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | ExposureMask | StructureNotifyMask |
                            PropertyChangeMask;

}  // namespace

class X11Presenter::Impl {
 public:
  explicit Impl(const Options& o) : options(o) {}

  // ---- shared with the window system's threads (under `mutex`) ----
  Options options;
  std::mutex mutex;
  std::condition_variable cv;
  Inbox inbox;
  std::uint64_t syncWanted = 0;
  std::uint64_t syncDone = 0;
  std::uint64_t framesShown = 0;
  bool threadEnded = false;
  std::unordered_map<HWND, Window> nativeIds;
  std::atomic<bool> connected{false};
  int wakeFd = -1;
  std::thread thread;
  // Set before the thread reports its start, constant afterwards.
  ScreenFacts facts;
  bool shm = false;
  // Shared memory for window surfaces, when the server reads them as they
  // are (shared memory, 32-bit pixels laid out as a surface's); else null.
  std::shared_ptr<gdi::PixelAllocator> surfaceAllocator;
  bool shape = false;
  bool installed = false;
  bool woken = false;  // a wake-up is pending since the thread last took the inbox

  // Called with `mutex` held: wakes the thread once per batch.
  void WakeOnce() {
    if (woken) return;
    woken = true;
    Wake();
  }
  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
  }
  Pending& PendingFor(HWND hwnd) { return inbox.windows[hwnd]; }

  void Run(std::promise<std::string> started);

 private:
  struct XWin {
    HWND hwnd = 0;
    Window xid = 0;
    user::TopLevelState state;  // as mirrored on the server
    Want want = Want::Withdrawn;
    bool bypass = false;  // override-redirect
    bool mapped = false;  // MapNotify seen and no UnmapNotify since
    bool gone = false;    // destroyed by someone else
    // Two staging images in shared memory: one is copied into while the
    // server still reads the other. Without shared memory only the first
    // is used (XPutImage copies at once).
    StagingImage staging[2];
    int busy[2] = {0, 0};  // shared-memory puts of each not yet completed
    int next = 0;          // the one to use next
    // A surface in shared memory is put from where it is: the puts not yet
    // completed, their segment, and the surface marked read meanwhile.
    int directBusy = 0;
    ShmSeg directSeg = 0;
    std::shared_ptr<gdi::Surface> reading;
    int InFlight() const { return busy[0] + busy[1] + directBusy; }
    // The server has read the surface (or never will): drawing may go on.
    void EndDirectRead() {
      if (reading) {
        std::lock_guard lock(reading->mutex());
        reading->EndOutsideRead();
      }
      reading.reset();
      directBusy = 0;
    }
    void DestroyStaging() {
      staging[0].Destroy();
      staging[1].Destroy();
      busy[0] = busy[1] = 0;
      EndDirectRead();
    }
    DamageSet damage;
    unsigned long geometrySerial = 0;  // our last move or resize
    unsigned long stateSerial = 0;     // our last map, unmap or iconify
    // Under a window manager: inside its frame (real configure events then
    // give the position within the frame), mapped by us but not yet by the
    // manager, and our moves and resizes the manager has not answered yet,
    // oldest first.
    bool reparented = false;
    bool awaitingMap = false;
    std::deque<RECT> asked;
    int strays = 0;  // events about other geometries while our requests are unanswered
    HWND owner = 0;  // the window system's owner when it was made (transient for it)
  };

  // Thread-only state.
  Display* dpy_ = nullptr;
  int screen_ = 0;
  Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  int shmCompletion_ = -1;
  bool lost_ = false;
  std::map<HWND, std::unique_ptr<XWin>> wins_;
  std::unordered_map<Window, XWin*> byXid_;
  std::vector<HWND> zOrder_;
  std::unordered_map<UINT_PTR, Cursor> cursors_;
  UINT_PTR cursorId_ = 32512;
  Cursor cursor_ = 0;
  std::unordered_map<unsigned int, int> heldKeys_;  // keycode -> virtual key injected
  std::vector<Action> actions_;
  std::unordered_map<HWND, HWND> owners_;  // of windows about to be created
  Window focusSet_ = 0;
  bool grabbed_ = false;
  bool captureLost_ = false;  // the window system's capture ended without a word
  HWND grabWanted_ = 0;       // a capture by a window not mapped yet: grabbed once it is
  bool restack_ = false;      // a window was mapped: the server's order needs redoing
  // Owners the manager has just mapped while windows they own were shown:
  // those go above them again at the next restack.
  std::vector<HWND> ownersShown_;
  std::vector<long> icon_;
  // Surface memory attached to this connection, with an image header of the
  // surface's size; detached once only this list holds it and nothing reads it.
  struct Attached {
    std::shared_ptr<SharedPixels> pixels;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
  };
  std::unordered_map<const SharedPixels*, Attached> attached_;
  bool directFailed_ = false;
  // Activation under a window manager: the window the window system made
  // active, whether the manager still has to be asked to focus it, the
  // windows it was asked for that it has not been seen to focus yet, with
  // the time of each request on the layer's clock (oldest first: it does
  // what it is asked in order; kAnswerWaitMs at most), the X window that has
  // the keyboard, and the serial of our last request.
  Window leader_ = 0;  // the group leader of every window of the process
  HWND activeWanted_ = 0;
  bool activeAsk_ = false;
  struct Request {
    HWND hwnd;
    std::uint64_t at;
  };
  std::deque<Request> asked_;
  int clockListener_ = -1;  // wakes the thread when the manual clock moves
  // The active window went from the screen (hidden, minimised, destroyed):
  // the window system's next choice is on its way, and the manager's
  // fallback meanwhile is not the user's.
  bool choiceDue_ = false;
  bool reactivate_ = false;  // the manager focused a window under a modal one
  // Another program's window has the keyboard: the window system has no
  // active window, and ours get the keyboard again only when one of them
  // is activated. Whether that is so is looked at once the events are read
  // after one of ours lost the keyboard or the manager's active window
  // changed (the serial of that event).
  bool foreign_ = false;
  bool foreignCheck_ = false;
  unsigned long foreignSerial_ = 0;
  Window focusXid_ = 0;
  unsigned long activeSerial_ = 0;
  Time userTime_ = 0;  // of the last key or button press
  RECT workArea_{};

  struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, netWmPing, netWmName, netWmIconName, utf8String,
        netWmPid, netWmIcon, netWmState, netWmStateAbove, netWmStateSkipTaskbar,
        netWmStateSkipPager, netWmWindowType, typeNormal, typeTooltip, typePopupMenu, motifWmHints,
        netWorkarea, netCurrentDesktop, netSupportingWmCheck, netActiveWindow, typeDropdownMenu,
        wmClientLeader, netWmUserTime, netWmDesktop;
  } atoms_{};

  bool Open(std::string* why);
  void ReadFacts();
  RECT ReadWorkArea();
  void Loop();
  void Teardown();
  void Say(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  static void OnLost(Display* dpy, void* self);

  void ReadEvents();
  void HandleEvent(XEvent& ev);
  // Forgets the requests the manager has not done within kAnswerWaitMs.
  void ExpireRequests();
  // The first request still unanswered for `hwnd`.
  std::deque<Request>::iterator AskedFor(HWND hwnd) {
    return std::find_if(asked_.begin(), asked_.end(),
                        [hwnd](const Request& r) { return r.hwnd == hwnd; });
  }
  void CheckForeignFocus();
  void HandleKey(XKeyEvent& ev, bool down);
  // A pointer motion or button of `hwnd` (0: a window already forgotten).
  void PointerInput(const XEvent& ev, HWND hwnd = 0);
  void ReleaseHeldKeys();
  void AddAction(const Action& a);
  void DeliverActions();
  void ResolveOwners(const Inbox& in);
  void SetGrab(HWND top);
  void HandleConfigure(XWin& w, const XConfigureEvent& c);
  void SendGeometry(XWin& w);
  void AssertPlacement(XWin& w);
  void RequestActive();
  bool Managed(const XWin& w) const { return facts.windowManager && !w.bypass; }
  // Unmapped by someone else and in the iconic state: minimised by the
  // window manager (from the task list, its keys), so the window system
  // minimises it too.
  void FollowIconify(XWin& w);
  // The manager has put the window on a desktop other than the one shown.
  bool OnAnotherDesktop(const XWin& w);
  bool ManagerBusy(const XWin& w) const;
  bool SaveScreen(const std::string& path);

  void Apply(Inbox& in);
  XWin* Create(const user::TopLevelState& s);
  void Update(XWin& w, const user::TopLevelState& s);
  void Destroy(HWND hwnd);
  void SetNames(XWin& w);
  void SetShape(XWin& w);
  void SetTopmost(XWin& w, bool on);
  // The window's states as the manager reads them when it maps it.
  std::vector<Atom> States(const XWin& w) const;
  void ChangeWant(XWin& w, Want want);
  void Restack(const std::vector<HWND>& order);
  void OwnerShown(XWin& owner);
  bool OwnedBy(HWND hwnd, HWND owner);
  void FocusTop();
  void SetCursor(UINT_PTR id);
  Cursor CursorFor(UINT_PTR id);
  bool PresentDamage();  // true when something was sent
  // Puts the damage of a surface in shared memory straight from it; false
  // when the surface's memory is not such (the staging images serve).
  bool PresentDirect(XWin& w);
  Attached* Attach(const std::shared_ptr<SharedPixels>& pixels, int width, int height);
  void DetachUnused(bool all);
  void FrameShown() {
    std::lock_guard lock(mutex);
    ++framesShown;
    cv.notify_all();
  }
  bool Outstanding() const;
  XWin* Find(Window xid) {
    auto it = byXid_.find(xid);
    return it == byXid_.end() || it->second->gone ? nullptr : it->second;
  }
};

// ---------------------------------------------------------------------------
// Connection

void X11Presenter::Impl::Say(const char* fmt, ...) {
  if (!options.verbose) return;
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "display: %s\n", line);
}

void X11Presenter::Impl::OnLost(Display*, void* self) {
  // Called by Xlib when the connection breaks; returning keeps the process
  // alive, and the connection answers nothing from then on.
  auto* impl = static_cast<Impl*>(self);
  if (!impl->lost_) {
    impl->lost_ = true;
    impl->connected = false;
    impl->Say("the X server went away; windows are no longer shown");
    // The display was the user's session: it ends, once the window system
    // can be called again (outside of Xlib).
    Action a{};
    a.kind = Action::Lost;
    impl->actions_.push_back(a);
  }
}

bool X11Presenter::Impl::Open(std::string* why) {
  InstallXErrorHandlers();
  const char* name = options.display.empty() ? nullptr : options.display.c_str();
  dpy_ = XOpenDisplay(name);
  if (!dpy_) {
    const char* shown = name ? name : std::getenv("DISPLAY");
    *why = std::string("cannot open display \"") + (shown ? shown : "") + "\"";
    return false;
  }
  XSetIOErrorExitHandler(dpy_, &Impl::OnLost, this);
  screen_ = DefaultScreen(dpy_);
  root_ = RootWindow(dpy_, screen_);
  visual_ = DefaultVisual(dpy_, screen_);
  depth_ = DefaultDepth(dpy_, screen_);
  gc_ = XCreateGC(dpy_, root_, 0, nullptr);
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(dpy_, True, &detectable);
  // Keyboard layout changes: Xlib updates its key map from these itself.
  XkbSelectEvents(dpy_, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                  XkbMapNotifyMask | XkbNewKeyboardNotifyMask);

  int event = 0, error = 0;
  if (options.useShape) {
    shape = XShapeQueryExtension(dpy_, &event, &error);
    if (!shape) Say("the server has no SHAPE extension; windows are shown unshaped");
  }
  if (options.useShm) {
    shm = ProbeSharedMemory(dpy_);
    if (shm) {
      shmCompletion_ = XShmGetEventBase(dpy_) + ShmCompletion;
      if (SharedPixelsWork(dpy_)) surfaceAllocator = std::make_shared<SharedPixelAllocator>();
    } else {
      Say("no shared memory with the server (MIT-SHM); pixels are sent with XPutImage");
    }
  }

  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "_NET_WM_PING",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON_NAME",
                         "UTF8_STRING",
                         "_NET_WM_PID",
                         "_NET_WM_ICON",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_SKIP_PAGER",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_TOOLTIP",
                         "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                         "_MOTIF_WM_HINTS",
                         "_NET_WORKAREA",
                         "_NET_CURRENT_DESKTOP",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                         "WM_CLIENT_LEADER",
                         "_NET_WM_USER_TIME",
                         "_NET_WM_DESKTOP"};
  constexpr int kCount = sizeof names / sizeof names[0];
  static_assert(sizeof(Atoms) == kCount * sizeof(Atom));
  Atom values[kCount];
  XInternAtoms(dpy_, const_cast<char**>(names), kCount, False, values);
  std::memcpy(&atoms_, values, sizeof values);

  ReadFacts();
  workArea_ = facts.workArea;
  // The work area follows the window manager's panels.
  XSelectInput(dpy_, root_, PropertyChangeMask);
  // One group for every window of the process, led by a window never shown.
  XSetWindowAttributes leaderAttrs{};
  leader_ =
      XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &leaderAttrs);
  XChangeProperty(dpy_, leader_, atoms_.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&leader_), 1);
  icon_ = ProgramIcon();
  cursor_ = CursorFor(cursorId_);
  return true;
}

namespace {

std::vector<long> Cardinals(Display* dpy, Window w, Atom prop, long count) {
  std::vector<long> out;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, prop, 0, count, False, AnyPropertyType, &type, &format, &items,
                         &after, &data) == Success &&
      data) {
    if (format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      out.assign(v, v + items);
    }
    XFree(data);
  }
  return out;
}

}  // namespace

RECT X11Presenter::Impl::ReadWorkArea() {
  const int width = DisplayWidth(dpy_, screen_), height = DisplayHeight(dpy_, screen_);
  RECT area{0, 0, width, height};
  std::vector<long> desktop = Cardinals(dpy_, root_, atoms_.netCurrentDesktop, 1);
  const long current = desktop.empty() ? 0 : desktop[0];
  if (current < 0 || current > 64) return area;
  std::vector<long> all = Cardinals(dpy_, root_, atoms_.netWorkarea, 4 * (current + 1));
  if (all.size() >= static_cast<size_t>(4 * (current + 1))) {
    const long* a = &all[4 * current];
    if (a[2] > 0 && a[3] > 0) {
      area = RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                  static_cast<LONG>(a[1] + a[3])};
    }
  }
  return area;
}

void X11Presenter::Impl::ReadFacts() {
  facts.width = DisplayWidth(dpy_, screen_);
  facts.height = DisplayHeight(dpy_, screen_);

  // A window manager that follows the extended hints names its check window.
  std::vector<long> check = Cardinals(dpy_, root_, atoms_.netSupportingWmCheck, 1);
  facts.windowManager = !check.empty() && check[0] != 0;

  facts.workArea = ReadWorkArea();

  // Dots per inch: Xft.dpi from the resource database when set, else the
  // screen's size in millimetres.
  facts.dpi = 0;
  if (const char* res = XResourceManagerString(dpy_)) {
    const char* p = std::strstr(res, "Xft.dpi:");
    if (p && (p == res || p[-1] == '\n')) {
      const double v = std::strtod(p + 8, nullptr);
      if (v >= 24 && v <= 960) facts.dpi = static_cast<int>(std::lround(v));
    }
  }
  if (facts.dpi == 0) {
    const int mm = DisplayWidthMM(dpy_, screen_);
    facts.dpi = mm > 0 ? static_cast<int>(std::lround(facts.width * 25.4 / mm)) : 96;
    if (facts.dpi < 24 || facts.dpi > 960) facts.dpi = 96;
  }
}

void X11Presenter::Impl::Run(std::promise<std::string> started) {
  // A write to a server that went away must not end the process.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::string why;
  if (!Open(&why)) {
    started.set_value(why);
    return;
  }
  connected = true;
  // Unanswered requests expire on the layer's clock: a move of the manual
  // clock wakes the thread to look at them.
  clockListener_ = clock::AddListener([this] { Wake(); });
  started.set_value({});
  Loop();
  clock::RemoveListener(clockListener_);
  Teardown();
  std::lock_guard lock(mutex);
  threadEnded = true;
  cv.notify_all();
}

void X11Presenter::Impl::Teardown() {
  if (!lost_) {
    for (auto& [hwnd, w] : wins_) {
      w->DestroyStaging();
      if (!w->gone) XDestroyWindow(dpy_, w->xid);
    }
    DetachUnused(true);
    for (auto& [id, c] : cursors_) XFreeCursor(dpy_, c);
    if (leader_) XDestroyWindow(dpy_, leader_);
    XFreeGC(dpy_, gc_);
    XSync(dpy_, False);
  } else {
    // The connection answers nothing any more; only our own memory is freed.
    for (auto& [hwnd, w] : wins_) w->DestroyStaging();
    DetachUnused(true);
    XFreeGC(dpy_, gc_);
  }
  wins_.clear();
  byXid_.clear();
  XCloseDisplay(dpy_);
  dpy_ = nullptr;
  connected = false;
}

// ---------------------------------------------------------------------------
// The loop

void X11Presenter::Impl::Loop() {
  const int xfd = ConnectionNumber(dpy_);
  for (;;) {
    if (!lost_) ReadEvents();
    DeliverActions();

    Inbox in;
    std::uint64_t wanted = 0;
    {
      std::lock_guard lock(mutex);
      in = std::move(inbox);
      inbox = Inbox{};
      wanted = syncWanted;
      woken = false;
    }
    ResolveOwners(in);
    if (!lost_) {
      Apply(in);
      PresentDamage();
      XFlush(dpy_);
    } else {
      // Nothing reads the surfaces any more.
      for (auto& [hwnd, w] : wins_) w->EndDirectRead();
    }
    for (auto& [path, done] : in.screenshots) done.set_value(false);

    bool synced = false;
    if (wanted > syncDone && (lost_ || !Outstanding())) {
      if (!lost_) {
        // A round trip makes sure everything sent has been processed,
        // unless an event already said so (the completion of the last put).
        if (LastKnownRequestProcessed(dpy_) + 1 < NextRequest(dpy_)) XSync(dpy_, False);
        ReadEvents();
        // Everything sent has been processed: a put whose completion did not
        // come (its window went away) is no longer in flight.
        for (auto& [hwnd, w] : wins_) {
          if (w->InFlight() > 0) FrameShown();
          w->busy[0] = w->busy[1] = 0;
          w->EndDirectRead();
        }
        if (PresentDamage()) XSync(dpy_, False);
        synced = !Outstanding() || lost_;
      } else {
        synced = true;
      }
    }
    if (synced) {
      std::lock_guard lock(mutex);
      syncDone = wanted;
      cv.notify_all();
    }
    if (in.stop) return;

    if (!actions_.empty() || (!lost_ && XEventsQueued(dpy_, QueuedAlready) > 0)) continue;
    // Until the oldest unanswered request expires (on the real clock; the
    // manual one wakes the thread when it moves).
    int timeout = -1;
    if (!lost_ && !asked_.empty() && !clock::IsManual()) {
      const std::uint64_t due = asked_.front().at + kAnswerWaitMs, now = clock::NowMs();
      timeout = due > now ? static_cast<int>(std::min<std::uint64_t>(due - now, INT_MAX)) : 0;
    }
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {xfd, POLLIN, 0}};
    const nfds_t count = lost_ ? 1 : 2;
    if (poll(fds, count, timeout) < 0 && errno != EINTR) {
      Say("poll failed: %s", std::strerror(errno));
      return;
    }
    if (fds[0].revents & POLLIN) {
      std::uint64_t n = 0;
      [[maybe_unused]] ssize_t r = read(wakeFd, &n, sizeof n);
    }
    if (count == 2 && (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) &&
        !(fds[1].revents & POLLIN)) {
      // The connection closed without anything left to read: let Xlib find
      // out, which calls OnLost.
      XNoOp(dpy_);
      XFlush(dpy_);
      XPending(dpy_);
      if (!lost_) OnLost(dpy_, this);
    }
  }
}

bool X11Presenter::Impl::ManagerBusy(const XWin& w) const {
  if (!Managed(w) || w.gone) return false;
  return w.awaitingMap || !w.asked.empty() || (w.want != Want::Normal && w.mapped);
}

bool X11Presenter::Impl::Outstanding() const {
  for (const auto& [hwnd, w] : wins_) {
    if (w->InFlight() > 0 || (!w->damage.Empty() && w->mapped)) return true;
    if (ManagerBusy(*w)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Events from the server

void X11Presenter::Impl::ReadEvents() {
  while (!lost_ && XPending(dpy_) > 0) {
    XEvent ev;
    XNextEvent(dpy_, &ev);
    if (lost_) break;
    HandleEvent(ev);
  }
  ExpireRequests();
  CheckForeignFocus();
}

void X11Presenter::Impl::ExpireRequests() {
  if (asked_.empty()) return;
  // Read after every event the server has sent: an answer that came is
  // seen before its request expires.
  const std::uint64_t now = clock::NowMs();
  while (!asked_.empty() && now - asked_.front().at >= kAnswerWaitMs) asked_.pop_front();
  if (!asked_.empty()) return;
  // Declined or dropped: if another program's window has the keyboard now,
  // none of ours is active.
  foreignCheck_ = true;
  foreignSerial_ = NextRequest(dpy_);
}

void X11Presenter::Impl::CheckForeignFocus() {
  if (!foreignCheck_ || lost_) return;
  foreignCheck_ = false;
  // Not while one of ours has the keyboard or is about to get it (the
  // manager has yet to do what we asked, or the event came before we asked).
  if (focusXid_ != 0 || activeWanted_ == 0 || activeAsk_ || !asked_.empty() || choiceDue_ ||
      foreignSerial_ < activeSerial_) {
    return;
  }
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // Nobody's (the manager passing the keyboard on) or ours: no other program.
  if (focus == None || focus == PointerRoot || focus == root_ || byXid_.count(focus)) return;
  if (facts.windowManager) {
    // And the manager says another program's window is the active one.
    const std::vector<long> active = Cardinals(dpy_, root_, atoms_.netActiveWindow, 1);
    if (active.empty() || active[0] == 0 || byXid_.count(static_cast<Window>(active[0]))) return;
  }
  Action a{};
  a.kind = Action::Background;
  a.active = activeWanted_;
  AddAction(a);
  foreign_ = true;
  focusSet_ = 0;  // ours get it only when asked again
}

void X11Presenter::Impl::AddAction(const Action& a) {
  // Pointer motion piles up while the window system is busy: only the
  // latest position matters.
  if (a.kind == Action::Move && !actions_.empty() && actions_.back().kind == Action::Move) {
    actions_.back() = a;
    return;
  }
  actions_.push_back(a);
}

void X11Presenter::Impl::HandleEvent(XEvent& ev) {
  if (ev.type == shmCompletion_ && shmCompletion_ >= 0) {
    const auto& done = reinterpret_cast<XShmCompletionEvent&>(ev);
    if (XWin* w = Find(done.drawable)) {
      for (int b = 0; b < 2; ++b) {
        if (w->busy[b] > 0 && w->staging[b].Segment() == done.shmseg && --w->busy[b] == 0) {
          FrameShown();
        }
      }
      if (w->directBusy > 0 && w->directSeg == done.shmseg && --w->directBusy == 0) {
        w->EndDirectRead();
        FrameShown();
      }
    }
    return;
  }
  if (ev.type == DestroyNotify) {
    // A window destroyed by someone else (ours are forgotten before).
    if (XWin* w = Find(ev.xdestroywindow.window)) {
      w->gone = true;
      w->mapped = false;
      w->busy[0] = w->busy[1] = 0;
      w->EndDirectRead();
      // It can no longer be shown: the window is closed.
      Action a{};
      a.kind = Action::Gone;
      a.hwnd = w->hwnd;
      AddAction(a);
    }
    return;
  }
  if (ev.type == MappingNotify) {
    // Another keyboard layout: key symbols are looked up afresh.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  if (ev.type == PropertyNotify && ev.xproperty.window == root_) {
    if (ev.xproperty.atom == atoms_.netActiveWindow) {
      foreignCheck_ = true;
      foreignSerial_ = ev.xany.serial;
    } else if (ev.xproperty.atom == atoms_.netWorkarea ||
               ev.xproperty.atom == atoms_.netCurrentDesktop) {
      const RECT area = ReadWorkArea();
      if (!SameRect(area, workArea_)) {
        workArea_ = area;
        Action a{};
        a.kind = Action::WorkArea;
        a.rc = area;
        AddAction(a);
      }
    }
    return;
  }
  XWin* w = Find(ev.xany.window);
  if (!w) {
    // Pointer input for a window of ours that is already gone here (a
    // drop-down list closed while the server still sent it a click under
    // its grab) is still the user's: the window system places it by its
    // screen position. So are keys typed into one (a box the manager
    // focused, late, after it was answered): they go to the window
    // system's focus. Anything else for an unknown window is dropped.
    if (ev.type == ButtonPress || ev.type == ButtonRelease || ev.type == MotionNotify) {
      PointerInput(ev);
    } else if (ev.type == KeyPress || ev.type == KeyRelease) {
      if (ev.type == KeyPress) userTime_ = ev.xkey.time;
      HandleKey(ev.xkey, ev.type == KeyPress);
    }
    return;
  }
  Action a{};
  a.hwnd = w->hwnd;
  switch (ev.type) {
    case Expose:
      w->damage.Add(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                         ev.xexpose.y + ev.xexpose.height});
      break;
    case ReparentNotify:
      w->reparented = ev.xreparent.parent != root_;
      break;
    case MapNotify:
      w->mapped = true;
      // A popup that took the capture as it opened (a drop-down list) gets
      // the pointer once the server shows it.
      if (grabWanted_ == w->hwnd) {
        const HWND capture = GetCapture();
        SetGrab(capture != 0 && GetAncestor(capture, GA_ROOT) == w->hwnd ? w->hwnd : 0);
      }
      if (w->want == Want::Iconic && ev.xany.serial >= w->stateSerial && !w->bypass) {
        // Restored by the window manager (from the task list), or mapped
        // again by someone else: the window system restores it, repaints
        // it and gives it its input back.
        a.kind = Action::Show;
        a.value = SW_RESTORE;
        w->want = Want::Normal;
        AddAction(a);
      }
      if (w->awaitingMap) {
        w->awaitingMap = false;
        if (w->asked.empty()) AssertPlacement(*w);
      }
      if (Managed(*w)) OwnerShown(*w);
      if (w->hwnd == activeWanted_) RequestActive();
      FocusTop();
      break;
    case UnmapNotify:
      w->mapped = false;
      if (ev.xany.serial >= w->stateSerial) FollowIconify(*w);
      break;
    case PropertyNotify:
      // The manager puts a window it unmaps in the iconic state before or
      // after the unmap (openbox: after).
      if (ev.xproperty.atom == atoms_.wmState && ev.xany.serial >= w->stateSerial &&
          !w->awaitingMap) {
        FollowIconify(*w);
      }
      break;
    case ConfigureNotify:
      HandleConfigure(*w, ev.xconfigure);
      break;
    case KeyPress:
    case KeyRelease:
      if (ev.type == KeyPress) userTime_ = ev.xkey.time;
      HandleKey(ev.xkey, ev.type == KeyPress);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (ev.type == ButtonPress) {
        userTime_ = ev.xbutton.time;
        // A click chooses its window itself; the manager's moves after it
        // are the user's too, even if it never did what we asked.
        asked_.clear();
      }
      PointerInput(ev, w->hwnd);
      break;
    case MotionNotify:
      PointerInput(ev, w->hwnd);
      break;
    case EnterNotify:
    case LeaveNotify:
      if (ev.xcrossing.mode != NotifyNormal) break;
      a.kind = Action::Move;
      a.pt = POINT{ev.xcrossing.x_root, ev.xcrossing.y_root};
      AddAction(a);
      break;
    case FocusIn:
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
          ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) {
        break;
      }
      focusXid_ = w->xid;
      foreign_ = false;
      // The manager has done what it was asked up to this window.
      if (auto it = AskedFor(w->hwnd); it != asked_.end()) asked_.erase(asked_.begin(), it + 1);
      // The keyboard given to another of our windows before the manager did
      // what we last asked (or before we could ask): its moves meanwhile
      // (the answers to our earlier requests, the window it falls back to
      // when a focused one goes) are not the user's choice, and the window
      // system's is still to come. A window we have hidden is no choice.
      if (w->hwnd != activeWanted_ && (activeAsk_ || !asked_.empty() || choiceDue_ ||
                                       ev.xany.serial < activeSerial_ || w->want != Want::Normal)) {
        // Nothing asked for the window system's choice is left to come: it
        // is asked for again.
        if (facts.windowManager && activeWanted_ != 0 && AskedFor(activeWanted_) == asked_.end()) {
          activeAsk_ = true;
        }
        break;
      }
      a.kind = Action::Foreground;
      a.active = activeWanted_;
      AddAction(a);
      break;
    case FocusOut:
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab ||
          ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) {
        break;
      }
      if (focusXid_ == w->xid) focusXid_ = 0;
      foreignCheck_ = true;
      foreignSerial_ = ev.xany.serial;
      // Keys held while the focus leaves are never released here.
      ReleaseHeldKeys();
      break;
    case ClientMessage:
      if (ev.xclient.message_type == atoms_.wmProtocols && ev.xclient.format == 32) {
        const Atom what = static_cast<Atom>(ev.xclient.data.l[0]);
        if (what == atoms_.wmDeleteWindow) {
          a.kind = Action::Close;
          AddAction(a);
        } else if (what == atoms_.netWmPing) {
          XEvent reply = ev;
          reply.xclient.window = root_;
          XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
      }
      break;
    default:
      break;
  }
}

void X11Presenter::Impl::PointerInput(const XEvent& ev, HWND hwnd) {
  Action a{};
  a.hwnd = hwnd;
  if (ev.type == MotionNotify) {
    a.kind = Action::Move;
    a.pt = POINT{ev.xmotion.x_root, ev.xmotion.y_root};
    AddAction(a);
    return;
  }
  a.pt = POINT{ev.xbutton.x_root, ev.xbutton.y_root};
  a.down = ev.type == ButtonPress;
  const unsigned int b = ev.xbutton.button;
  if (b == Button4 || b == Button5) {
    if (!a.down) return;
    a.kind = Action::Wheel;
    a.value = b == Button4 ? 120 : -120;
  } else if (b == Button1 || b == Button2 || b == Button3) {
    a.kind = Action::Button;
    a.value = b == Button1   ? static_cast<int>(user::MouseButton::Left)
              : b == Button2 ? static_cast<int>(user::MouseButton::Middle)
                             : static_cast<int>(user::MouseButton::Right);
  } else {
    return;
  }
  AddAction(a);
}

void X11Presenter::Impl::HandleKey(XKeyEvent& ev, bool down) {
  Action a{};
  if (!down) {
    auto it = heldKeys_.find(ev.keycode);
    if (it == heldKeys_.end()) return;
    a.kind = Action::Key;
    a.value = it->second;
    a.down = false;
    heldKeys_.erase(it);
    AddAction(a);
    return;
  }
  char text[16];
  KeySym sym = NoSymbol;
  const int n = XLookupString(&ev, text, sizeof text, &sym, nullptr);
  const KeyInput k =
      TranslateKeyPress(sym, text, n, ev.state & ShiftMask, ev.state & (ControlMask | Mod1Mask));
  if (k.vk != 0) {
    heldKeys_[ev.keycode] = k.vk;
    a.kind = Action::Key;
    a.value = k.vk;
    a.down = true;
    AddAction(a);
  } else if (k.ch != 0) {
    a.kind = Action::Char;
    a.value = k.ch;
    AddAction(a);
  }
}

void X11Presenter::Impl::ReleaseHeldKeys() {
  for (const auto& [code, vk] : heldKeys_) {
    Action a{};
    a.kind = Action::Key;
    a.value = vk;
    a.down = false;
    actions_.push_back(a);
  }
  heldKeys_.clear();
}

void X11Presenter::Impl::DeliverActions() {
  // No lock of ours is held and no X request is under way: the window
  // system may call back into WindowChanged from here.
  std::vector<Action> actions;
  actions.swap(actions_);
  for (const Action& a : actions) {
    switch (a.kind) {
      case Action::Move:
        user::InjectMouseMove(a.pt);
        break;
      case Action::Button:
        user::InjectMouseButton(static_cast<user::MouseButton>(a.value), a.down, a.pt);
        break;
      case Action::Wheel:
        user::InjectMouseWheel(a.value, a.pt);
        break;
      case Action::Key:
        user::InjectKey(a.value, a.down);
        break;
      case Action::Char:
        user::InjectChar(static_cast<unsigned char>(a.value));
        break;
      case Action::Close:
        // As the close box of a frame: a disabled window (the owner of a
        // modal dialog) does not close.
        if (IsWindow(a.hwnd) && IsWindowEnabled(a.hwnd)) user::InjectSysCommand(a.hwnd, SC_CLOSE);
        break;
      case Action::Place: {
        // Unless the window system has moved the window itself since: its
        // newer geometry is on its way to the server and holds.
        RECT now;
        if (GetWindowRect(a.hwnd, &now) && SameRect(now, a.from)) {
          SetWindowPos(a.hwnd, 0, a.rc.left, a.rc.top, a.rc.right - a.rc.left,
                       a.rc.bottom - a.rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
      }
      case Action::Show:
        user::InjectSysCommand(a.hwnd, a.value == SW_RESTORE ? SC_RESTORE : SC_MINIMIZE);
        break;
      case Action::Foreground:
        if (!IsWindow(a.hwnd)) break;
        // The window system activated another window since: its choice is
        // on its way here and holds.
        if (GetForegroundWindow() != a.active) break;
        if (!IsWindowEnabled(a.hwnd)) {
          // The owner of a modal window (clicked, or chosen by the manager):
          // the keyboard goes back to the active window above it. Back
          // from another program, none is active: the modal window is.
          const HWND popup = a.active == 0 ? ModalAbove(a.hwnd) : 0;
          if (popup != 0) {
            SetForegroundWindow(popup);
          } else {
            reactivate_ = true;
          }
        } else if (GetForegroundWindow() != a.hwnd) {
          SetForegroundWindow(a.hwnd);
        }
        break;
      case Action::Background:
        // Another program's window has the keyboard: none of ours is
        // active, unless the window system has activated one since (its
        // choice is on its way to the display).
        if (a.active != 0 && GetActiveWindow() == a.active) SetActiveWindow(0);
        break;
      case Action::WorkArea:
        user::SetWorkArea(a.rc);
        break;
      case Action::Gone:
        // Destroyed from outside: closed as by the window manager, also
        // while a modal dialog disables it (nothing can be shown of it).
        if (IsWindow(a.hwnd)) PostMessage(a.hwnd, WM_CLOSE, 0, 0);
        break;
      case Action::Lost:
        kernel::RequestSessionEnd(kernel::SessionEndReason::DisplayLost);
        break;
    }
  }
}

void X11Presenter::Impl::ResolveOwners(const Inbox& in) {
  owners_.clear();
  // A capture can end with its window (hidden, destroyed) without a word:
  // a grab must never outlive it.
  captureLost_ = grabbed_ && !in.capture && GetCapture() == 0;
  for (const auto& [hwnd, p] : in.windows) {
    if (p.hasState && !p.destroyed && !wins_.count(hwnd)) owners_[hwnd] = GetWindow(hwnd, GW_OWNER);
  }
}

// ---------------------------------------------------------------------------
// Mirroring the window system

void X11Presenter::Impl::Apply(Inbox& in) {
  // The window to activate is known before windows are mapped: a window
  // shown without activation is mapped so that the manager leaves it be.
  if (in.active) {
    // Without a manager the keyboard moves only at our asking: a focus event
    // from before this activation reports an earlier choice (the window a
    // modal box has just replaced) and must not take the activation back.
    if (!facts.windowManager && *in.active != activeWanted_) activeSerial_ = NextRequest(dpy_);
    activeWanted_ = *in.active;
    activeAsk_ = activeWanted_ != 0;
    choiceDue_ = false;
    if (activeWanted_ != 0) foreign_ = false;
    // With none of ours active there is no choice of ours to wait for.
    if (activeWanted_ == 0) asked_.clear();
  }
  if (reactivate_) {
    reactivate_ = false;
    activeAsk_ = activeWanted_ != 0;
    if (auto it = wins_.find(activeWanted_); it != wins_.end() && focusXid_ == it->second->xid) {
      focusXid_ = 0;  // asked again even if the manager believes it focused
    }
  }
  for (auto& [hwnd, p] : in.windows) {
    if (p.destroyed) {
      Destroy(hwnd);
      continue;
    }
    auto it = wins_.find(hwnd);
    XWin* w = it == wins_.end() ? nullptr : it->second.get();
    if (p.hasState) {
      if (!w) {
        w = Create(p.state);
      } else {
        Update(*w, p.state);
      }
    }
    if (w) w->damage.Add(p.damage);
  }
  if (in.zOrder || restack_) Restack(in.zOrder ? *in.zOrder : zOrder_);
  restack_ = false;
  RequestActive();
  if (in.cursor) SetCursor(*in.cursor);
  if (in.capture) {
    SetGrab(*in.capture);
  } else if (captureLost_) {
    SetGrab(0);
  }
  FocusTop();
  for (auto& [path, done] : in.screenshots) done.set_value(SaveScreen(path));
  in.screenshots.clear();
}

X11Presenter::Impl::XWin* X11Presenter::Impl::Create(const user::TopLevelState& s) {
  auto owned = std::make_unique<XWin>();
  XWin& w = *owned;
  w.hwnd = s.hwnd;
  w.state = s;
  w.bypass = BypassesManager(s);
  w.owner = owners_.count(s.hwnd) ? owners_[s.hwnd] : 0;

  XSetWindowAttributes attrs{};
  attrs.background_pixmap = None;  // no clearing: our pixels arrive on Expose
  attrs.border_pixel = 0;
  attrs.bit_gravity = NorthWestGravity;
  attrs.override_redirect = w.bypass;
  attrs.event_mask = kEventMask;
  attrs.cursor = cursor_;
  w.xid = XCreateWindow(
      dpy_, root_, s.rect.left, s.rect.top, Width(s.rect), Height(s.rect), 0, CopyFromParent,
      InputOutput, CopyFromParent,
      CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask | CWCursor,
      &attrs);

  // Window-manager hints: no decoration (the layer draws its own frames),
  // the position we ask for, a close request instead of a kill, the process,
  // the class, the icon and the kind of window.
  struct {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
  } motif{2, 0, 0, 0, 0};
  XChangeProperty(dpy_, w.xid, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize;
  size.x = s.rect.left;
  size.y = s.rect.top;
  size.width = Width(s.rect);
  size.height = Height(s.rect);
  XSetWMNormalHints(dpy_, w.xid, &size);
  // The window manager gives managed windows the keyboard (the input hint);
  // one group leader makes them one application to it.
  XWMHints hints{};
  hints.flags = InputHint | StateHint | WindowGroupHint;
  hints.input = w.bypass ? False : True;
  hints.initial_state = NormalState;
  hints.window_group = leader_;
  XSetWMHints(dpy_, w.xid, &hints);
  XChangeProperty(dpy_, w.xid, atoms_.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&leader_), 1);
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing};
  XSetWMProtocols(dpy_, w.xid, protocols, 2);
  const long pid = getpid();
  XChangeProperty(dpy_, w.xid, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(dpy_, w.xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
  XClassHint cls{};
  std::string resName = program_invocation_short_name;
  std::string resClass = "NvrClient";
  cls.res_name = resName.data();
  cls.res_class = resClass.data();
  XSetClassHint(dpy_, w.xid, &cls);
  XChangeProperty(dpy_, w.xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon_.data()),
                  static_cast<int>(icon_.size()));

  // Owned windows stay above their owner: transient for its X window. They
  // are normal windows for the manager, which then leaves them out of its
  // window cycling (Alt+Tab) as out of the task list (some managers cycle
  // through dialogs whatever their states): the owner's entry is theirs.
  auto ownerIt = wins_.find(w.owner);
  const bool hasOwner = ownerIt != wins_.end() && !ownerIt->second->gone;
  if (hasOwner) XSetTransientForHint(dpy_, w.xid, ownerIt->second->xid);
  Atom type = atoms_.typeNormal;
  if (w.bypass) {
    const std::string cls = Lower(s.className);
    type = cls == "tooltips_class32"                      ? atoms_.typeTooltip
           : cls == "combolbox" || cls == "sysmonthcal32" ? atoms_.typeDropdownMenu
                                                          : atoms_.typePopupMenu;
  }
  XChangeProperty(dpy_, w.xid, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  std::vector<Atom> states = States(w);
  if (!states.empty()) {
    XChangeProperty(dpy_, w.xid, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
  }

  SetNames(w);
  if (s.hasRegion) SetShape(w);
  w.damage.Add(RECT{0, 0, Width(s.rect), Height(s.rect)});

  byXid_[w.xid] = &w;
  {
    std::lock_guard lock(mutex);
    nativeIds[w.hwnd] = w.xid;
  }
  XWin* raw = owned.get();
  wins_[s.hwnd] = std::move(owned);
  ChangeWant(*raw, WantOf(s));
  return raw;
}

void X11Presenter::Impl::Update(XWin& w, const user::TopLevelState& s) {
  if (w.gone) {
    w.state = s;
    return;
  }
  if (!SameRect(s.rect, w.state.rect)) {
    const bool resized =
        Width(s.rect) != Width(w.state.rect) || Height(s.rect) != Height(w.state.rect);
    w.state.rect = s.rect;
    SendGeometry(w);
    if (resized) w.damage.Add(RECT{0, 0, Width(s.rect), Height(s.rect)});
  }
  const bool shapeChanged = !SameShape(s, w.state);
  const bool captionChanged = s.caption != w.state.caption;
  const bool topmostChanged = s.topmost != w.state.topmost;
  w.state = s;
  if (shapeChanged) SetShape(w);
  if (captionChanged) SetNames(w);
  if (topmostChanged) SetTopmost(w, s.topmost);
  ChangeWant(w, WantOf(s));
}

void X11Presenter::Impl::Destroy(HWND hwnd) {
  auto it = wins_.find(hwnd);
  if (it == wins_.end()) return;
  XWin& w = *it->second;
  w.DestroyStaging();
  if (!w.gone) XDestroyWindow(dpy_, w.xid);
  if (focusSet_ == w.xid) focusSet_ = 0;
  if (focusXid_ == w.xid) focusXid_ = 0;
  if (hwnd == activeWanted_) choiceDue_ = true;
  byXid_.erase(w.xid);
  {
    std::lock_guard lock(mutex);
    nativeIds.erase(hwnd);
  }
  wins_.erase(it);
}

void X11Presenter::Impl::SetNames(XWin& w) {
  const std::string latin1 = Latin1(w.state.caption);
  XChangeProperty(dpy_, w.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  XChangeProperty(dpy_, w.xid, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  const std::string utf8 = Cp1252ToUtf8(w.state.caption);
  for (Atom prop : {atoms_.netWmName, atoms_.netWmIconName}) {
    XChangeProperty(dpy_, w.xid, prop, atoms_.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
  }
}

void X11Presenter::Impl::SetShape(XWin& w) {
  if (!shape) return;
  for (int kind : {ShapeBounding, ShapeInput}) {
    if (!w.state.hasRegion) {
      XShapeCombineMask(dpy_, w.xid, kind, 0, 0, None, ShapeSet);
      continue;
    }
    std::vector<XRectangle> rects;
    rects.reserve(w.state.region.size());
    for (const RECT& r : w.state.region) {
      const int l = std::clamp<int>(r.left, -32768, 32767);
      const int t = std::clamp<int>(r.top, -32768, 32767);
      const int rr = std::clamp<int>(r.right, l, l + 65535);
      const int b = std::clamp<int>(r.bottom, t, t + 65535);
      if (rr <= l || b <= t) continue;
      rects.push_back(XRectangle{static_cast<short>(l), static_cast<short>(t),
                                 static_cast<unsigned short>(std::min(rr - l, 65535)),
                                 static_cast<unsigned short>(std::min(b - t, 65535))});
    }
    XShapeCombineRectangles(dpy_, w.xid, kind, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, Unsorted);
  }
}

std::vector<Atom> X11Presenter::Impl::States(const XWin& w) const {
  std::vector<Atom> states;
  if (w.state.topmost) states.push_back(atoms_.netWmStateAbove);
  if (SkipsTaskList(w.state, w.owner != 0)) {
    states.push_back(atoms_.netWmStateSkipTaskbar);
    states.push_back(atoms_.netWmStateSkipPager);
  }
  return states;
}

void X11Presenter::Impl::SetTopmost(XWin& w, bool on) {
  if (w.bypass) return;
  if (w.want == Want::Withdrawn) {
    // Not managed yet: the hint is read when it is mapped.
    std::vector<Atom> states = States(w);
    XChangeProperty(dpy_, w.xid, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
    return;
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.xid;
  ev.xclient.message_type = atoms_.netWmState;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = on ? 1 : 0;  // add or remove
  ev.xclient.data.l[1] = static_cast<long>(atoms_.netWmStateAbove);
  ev.xclient.data.l[3] = 1;  // from an application
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
}

void X11Presenter::Impl::ChangeWant(XWin& w, Want want) {
  if (w.gone || want == w.want) return;
  if (want != Want::Normal && w.hwnd == activeWanted_) choiceDue_ = true;
  const Want before = w.want;
  w.want = want;
  w.stateSerial = NextRequest(dpy_);
  switch (want) {
    case Want::Normal:
      if (Managed(w)) {
        // A window the window system did not activate asks the manager not
        // to focus it when it appears (a user time of 0).
        const long time = w.hwnd == activeWanted_ ? static_cast<long>(userTime_) : 0;
        if (w.hwnd == activeWanted_ && time == 0) {
          XDeleteProperty(dpy_, w.xid, atoms_.netWmUserTime);
        } else {
          XChangeProperty(dpy_, w.xid, atoms_.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&time), 1);
        }
        w.awaitingMap = true;
      }
      XMapWindow(dpy_, w.xid);
      if (w.bypass) XRaiseWindow(dpy_, w.xid);
      restack_ = true;
      break;
    case Want::Iconic:
      if (!facts.windowManager || w.bypass) {
        // Nobody to keep an icon: minimised windows are simply not shown.
        XUnmapWindow(dpy_, w.xid);
      } else if (before == Want::Withdrawn) {
        XWMHints hints{};
        hints.flags = InputHint | StateHint | WindowGroupHint;
        hints.input = True;
        hints.initial_state = IconicState;
        hints.window_group = leader_;
        XSetWMHints(dpy_, w.xid, &hints);
        XMapWindow(dpy_, w.xid);
      } else {
        XIconifyWindow(dpy_, w.xid, screen_);
      }
      break;
    case Want::Withdrawn:
      XWithdrawWindow(dpy_, w.xid, screen_);
      if (focusSet_ == w.xid) focusSet_ = 0;
      break;
  }
}

void X11Presenter::Impl::SendGeometry(XWin& w) {
  const RECT& r = w.state.rect;
  w.geometrySerial = NextRequest(dpy_);
  XMoveResizeWindow(dpy_, w.xid, r.left, r.top, Width(r), Height(r));
  if (Managed(w)) {
    // The manager answers with a configure event of its own.
    w.asked.push_back(r);
    if (w.asked.size() > 64) w.asked.pop_front();
  }
}

void X11Presenter::Impl::AssertPlacement(XWin& w) {
  // The manager placed the window while mapping it, perhaps from a geometry
  // we had already changed: ours holds.
  Window root = 0, child = 0;
  int x = 0, y = 0, rx = 0, ry = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy_, w.xid, &root, &x, &y, &width, &height, &border, &depth)) return;
  if (!XTranslateCoordinates(dpy_, w.xid, root_, 0, 0, &rx, &ry, &child)) return;
  const RECT shown{rx, ry, rx + static_cast<int>(width), ry + static_cast<int>(height)};
  if (!SameRect(shown, w.state.rect)) SendGeometry(w);
}

void X11Presenter::Impl::HandleConfigure(XWin& w, const XConfigureEvent& c) {
  if (c.serial < w.geometrySerial) return;  // about an earlier request of ours: stale
  // Inside the manager's frame a real event gives the position within the
  // frame; synthetic ones (and windows on the root) give the screen's.
  const bool framed = w.reparented && !c.send_event;
  // The answers to our own moves and resizes, in order.
  for (size_t i = 0; i < w.asked.size(); ++i) {
    const RECT& r = w.asked[i];
    const bool sized = Width(r) == c.width && Height(r) == c.height;
    if (sized && (framed || (r.left == c.x && r.top == c.y))) {
      w.asked.erase(w.asked.begin(), w.asked.begin() + static_cast<long>(i) + 1);
      w.strays = 0;
      return;
    }
  }
  // While the manager maps the window it places it from what it read then
  // (the window system's geometry is asserted once it is mapped), and
  // until it answers our requests it may still speak of older geometries.
  // A second such event while a request is unanswered is the manager's
  // own decision.
  if (w.awaitingMap) return;
  if (!w.asked.empty() && ++w.strays < 2) return;
  w.strays = 0;
  int x = c.x, y = c.y;
  if (framed) {
    Window child = 0;
    XTranslateCoordinates(dpy_, w.xid, root_, 0, 0, &x, &y, &child);
  }
  const RECT rc{x, y, x + c.width, y + c.height};
  w.asked.clear();
  if (SameRect(rc, w.state.rect)) return;
  // Moved or resized by the window manager (or by another client, for a
  // window that bypasses it): the window system follows, and routes the
  // pointer by the new place.
  if (Width(rc) != Width(w.state.rect) || Height(rc) != Height(w.state.rect)) {
    w.damage.Add(RECT{0, 0, Width(rc), Height(rc)});
  }
  Action a{};
  a.hwnd = w.hwnd;
  a.kind = Action::Place;
  a.from = w.state.rect;
  a.rc = rc;
  AddAction(a);
  w.state.rect = rc;
}

void X11Presenter::Impl::FollowIconify(XWin& w) {
  if (!facts.windowManager || w.want != Want::Normal || w.mapped) return;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(dpy_, w.xid, atoms_.wmState, 0, 2, False, atoms_.wmState, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    if (format == 32 && items > 0) state = reinterpret_cast<long*>(data)[0];
    XFree(data);
  }
  // A window with an owner follows its owner: the window system hides it
  // while the owner is minimised. A window the manager hides because the
  // user went to another desktop may be in the iconic state too, but it is
  // not minimised: it comes back with its desktop.
  if (state != IconicState || w.owner || OnAnotherDesktop(w)) return;
  Action a{};
  a.kind = Action::Show;
  a.hwnd = w.hwnd;
  a.value = SW_SHOWMINNOACTIVE;
  w.want = Want::Iconic;
  AddAction(a);
}

bool X11Presenter::Impl::OnAnotherDesktop(const XWin& w) {
  const std::vector<long> desktop = Cardinals(dpy_, w.xid, atoms_.netWmDesktop, 1);
  const std::vector<long> shown = Cardinals(dpy_, root_, atoms_.netCurrentDesktop, 1);
  if (desktop.empty() || shown.empty()) return false;
  const unsigned long ours = static_cast<unsigned long>(desktop[0]) & 0xFFFFFFFFul;
  // 0xFFFFFFFF: on every desktop.
  return ours != 0xFFFFFFFFul && ours != (static_cast<unsigned long>(shown[0]) & 0xFFFFFFFFul);
}

void X11Presenter::Impl::RequestActive() {
  // Without a manager the top shown window gets the keyboard (FocusTop).
  if (!activeAsk_ || !facts.windowManager) {
    activeAsk_ = false;
    return;
  }
  auto it = wins_.find(activeWanted_);
  if (it == wins_.end() || it->second->gone || it->second->bypass) {
    activeAsk_ = false;
    return;
  }
  XWin& w = *it->second;
  if (w.want == Want::Withdrawn) return;  // activated before it is shown: asked once it is
  if (w.want != Want::Normal) {
    activeAsk_ = false;
    return;
  }
  // Asked once the manager has mapped it. A window it has hidden itself
  // since (on another desktop) is asked for all the same: the manager
  // decides (it may decline, and show that the window wants attention).
  if (!w.mapped && w.awaitingMap) return;
  activeAsk_ = false;
  // Focused already, unless the manager may still move the keyboard away
  // for an earlier request.
  if (focusXid_ == w.xid && asked_.empty()) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w.xid;
  ev.xclient.message_type = atoms_.netActiveWindow;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 1;  // from an application
  ev.xclient.data.l[1] = static_cast<long>(userTime_);
  ev.xclient.data.l[2] = static_cast<long>(focusXid_);
  activeSerial_ = NextRequest(dpy_);
  asked_.push_back({w.hwnd, clock::NowMs()});
  if (asked_.size() > 16) asked_.pop_front();
  XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask, &ev);
}

void X11Presenter::Impl::OwnerShown(XWin& owner) {
  // A manager takes a window for transient only when its owner was managed
  // before it: the windows shown before their owner (a tool bar made while
  // its main window is still hidden) say so again now, and are raised
  // above it at the next restack.
  bool any = false;
  for (auto& [hwnd, o] : wins_) {
    if (o->owner != owner.hwnd || o->gone || !Managed(*o) || o->want != Want::Normal) continue;
    XSetTransientForHint(dpy_, o->xid, owner.xid);
    any = true;
  }
  if (!any) return;
  ownersShown_.push_back(owner.hwnd);
  restack_ = true;
}

bool X11Presenter::Impl::OwnedBy(HWND hwnd, HWND owner) {
  for (int depth = 0; depth < 64; ++depth) {
    auto it = wins_.find(hwnd);
    if (it == wins_.end() || it->second->owner == 0) return false;
    hwnd = it->second->owner;
    if (hwnd == owner) return true;
  }
  return false;
}

void X11Presenter::Impl::Restack(const std::vector<HWND>& order) {
  std::vector<HWND> known;
  for (HWND h : order) {
    auto it = wins_.find(h);
    if (it != wins_.end() && !it->second->gone) known.push_back(h);
  }
  if (!facts.windowManager) {
    std::vector<Window> ids;
    for (HWND h : known) ids.push_back(wins_[h]->xid);
    if (!ids.empty()) XRestackWindows(dpy_, ids.data(), static_cast<int>(ids.size()));
  } else if (known != zOrder_) {
    // The manager keeps the frames' order: raise, bottom first, the windows
    // from the highest one whose place changed up to the top.
    std::vector<HWND> before;
    for (HWND h : zOrder_) {
      if (std::find(known.begin(), known.end(), h) != known.end()) before.push_back(h);
    }
    size_t changed = 0;
    while (changed < known.size() && changed < before.size() && known[changed] == before[changed]) {
      ++changed;
    }
    if (changed < known.size() || known.size() != before.size()) {
      size_t last = known.size();
      // Windows new to the order were raised when mapped; find the deepest
      // window that moved.
      for (size_t i = known.size(); i-- > 0;) {
        if (i >= before.size() || known[i] != before[i]) {
          last = i + 1;
          break;
        }
      }
      for (size_t i = last; i-- > 0;) {
        XWin& w = *wins_[known[i]];
        if (w.want == Want::Normal) XRaiseWindow(dpy_, w.xid);
      }
    }
  }
  if (facts.windowManager && !ownersShown_.empty()) {
    // The manager put an owner it has just mapped above the windows it
    // owns: from the deepest of those up, the windows are raised again in
    // the window system's order.
    size_t last = 0;
    for (size_t i = 0; i < known.size(); ++i) {
      for (HWND owner : ownersShown_) {
        if (OwnedBy(known[i], owner)) last = i + 1;
      }
    }
    for (size_t i = last; i-- > 0;) {
      XWin& w = *wins_[known[i]];
      if (w.want == Want::Normal) XRaiseWindow(dpy_, w.xid);
    }
  }
  ownersShown_.clear();
  zOrder_ = known;
}

void X11Presenter::Impl::FocusTop() {
  // Without a window manager nobody gives our windows the keyboard: the
  // active window gets it once it is mapped (while none is active, the top
  // shown window).
  if (facts.windowManager) return;
  XWin* target = nullptr;
  auto eligible = [](const XWin& w) {
    return !w.gone && !w.bypass && w.mapped && w.want == Want::Normal;
  };
  if (auto it = wins_.find(activeWanted_); activeWanted_ && it != wins_.end()) {
    if (it->second->bypass) return;      // a popup of its own: the keyboard stays
    if (!eligible(*it->second)) return;  // given when it is mapped
    target = it->second.get();
  }
  // While another program's window has the keyboard none of ours takes it
  // unasked.
  if (!target && foreign_) return;
  // A window whose owner is minimised goes with it (the window system hides
  // it next): given the keyboard, it would become the active window, and
  // the owner's box would not be active again when the owner is restored.
  auto ownerMinimised = [&](const XWin& w) {
    HWND owner = w.owner;
    for (int depth = 0; owner && depth < 64; ++depth) {
      auto it = wins_.find(owner);
      if (it == wins_.end()) return false;
      if (it->second->want == Want::Iconic) return true;
      owner = it->second->owner;
    }
    return false;
  };
  for (size_t i = 0; !target && i < zOrder_.size(); ++i) {
    auto it = wins_.find(zOrder_[i]);
    if (it != wins_.end() && eligible(*it->second) && !ownerMinimised(*it->second)) {
      target = it->second.get();
    }
  }
  if (!target || focusSet_ == target->xid) return;
  activeSerial_ = NextRequest(dpy_);  // focus events from before are stale
  XSetInputFocus(dpy_, target->xid, RevertToPointerRoot, CurrentTime);
  focusSet_ = target->xid;
}

void X11Presenter::Impl::SetGrab(HWND top) {
  // The pointer stays with the capturing window wherever it goes, as the
  // server does by itself while a button is held.
  auto it = wins_.find(top);
  grabWanted_ = 0;
  if (top && it != wins_.end() && !it->second->gone && !it->second->mapped &&
      it->second->want == Want::Normal) {
    // Mapped but not shown yet: the grab follows its MapNotify. Until then
    // the pointer stays where it was (an earlier grab is let go).
    grabWanted_ = top;
    if (grabbed_) {
      XUngrabPointer(dpy_, CurrentTime);
      grabbed_ = false;
    }
  } else if (top && it != wins_.end() && !it->second->gone && it->second->mapped) {
    const int rc = XGrabPointer(
        dpy_, it->second->xid, False,
        ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
        GrabModeAsync, GrabModeAsync, None, cursor_, CurrentTime);
    grabbed_ = rc == GrabSuccess;
  } else if (grabbed_) {
    XUngrabPointer(dpy_, CurrentTime);
    grabbed_ = false;
  }
}

bool X11Presenter::Impl::SaveScreen(const std::string& path) {
  XImage* img = XGetImage(dpy_, root_, 0, 0, facts.width, facts.height, AllPlanes, ZPixmap);
  if (!img) return false;
  gdi::Surface shot(img->width, img->height);
  const int rs = std::countr_zero(img->red_mask), gs = std::countr_zero(img->green_mask),
            bs = std::countr_zero(img->blue_mask);
  const int rb = std::popcount(img->red_mask), gb = std::popcount(img->green_mask),
            bb = std::popcount(img->blue_mask);
  auto to8 = [](unsigned long v, int bits) -> std::uint32_t {
    if (bits <= 0) return 0;
    return bits >= 8 ? static_cast<std::uint32_t>(v >> (bits - 8))
                     : static_cast<std::uint32_t>(v * 255 / ((1ul << bits) - 1));
  };
  for (int y = 0; y < img->height; ++y) {
    std::uint32_t* row = shot.Row(y);
    for (int x = 0; x < img->width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      row[x] = (to8((p & img->red_mask) >> rs, rb) << 16) |
               (to8((p & img->green_mask) >> gs, gb) << 8) | to8((p & img->blue_mask) >> bs, bb);
    }
  }
  XDestroyImage(img);
  return gdi::WritePng(shot, path);
}

Cursor X11Presenter::Impl::CursorFor(UINT_PTR id) {
  auto it = cursors_.find(id);
  if (it != cursors_.end()) return it->second;
  Cursor c = 0;
  if (id == 0) {
    // Hidden: an empty one-pixel cursor.
    char zero = 0;
    Pixmap blank = XCreateBitmapFromData(dpy_, root_, &zero, 1, 1);
    XColor black{};
    c = XCreatePixmapCursor(dpy_, blank, blank, &black, &black, 0, 0);
    XFreePixmap(dpy_, blank);
  } else {
    c = XCreateFontCursor(dpy_, FontCursorOf(id));
  }
  cursors_[id] = c;
  return c;
}

void X11Presenter::Impl::SetCursor(UINT_PTR id) {
  if (id == cursorId_) return;
  cursorId_ = id;
  cursor_ = CursorFor(id);
  for (auto& [hwnd, w] : wins_) {
    if (!w->gone) XDefineCursor(dpy_, w->xid, cursor_);
  }
}

X11Presenter::Impl::Attached* X11Presenter::Impl::Attach(
    const std::shared_ptr<SharedPixels>& pixels, int width, int height) {
  auto it = attached_.find(pixels.get());
  if (it == attached_.end()) {
    Attached a;
    a.pixels = pixels;
    a.info.shmid = pixels->Id();
    a.info.shmaddr = pixels->Address();
    a.info.readOnly = True;
    TakeXError(dpy_);
    XShmAttach(dpy_, &a.info);
    XSync(dpy_, False);
    if (TakeXError(dpy_)) return nullptr;
    it = attached_.emplace(pixels.get(), a).first;
  }
  Attached& a = it->second;
  if (!a.image || a.image->width != width || a.image->height != height) {
    if (a.image) {
      a.image->data = nullptr;
      XDestroyImage(a.image);
    }
    a.image = XShmCreateImage(dpy_, visual_, depth_, ZPixmap, nullptr, &a.info, width, height);
    if (!a.image) return nullptr;
    a.image->data = a.info.shmaddr;
    if (a.image->bytes_per_line != width * 4) return nullptr;  // not laid out as the surface
  }
  return &a;
}

void X11Presenter::Impl::DetachUnused(bool all) {
  for (auto it = attached_.begin(); it != attached_.end();) {
    Attached& a = it->second;
    // Held here alone: the surface has let it go, and a put reading it would
    // hold its surface, which holds it.
    if (!all && a.pixels.use_count() > 1) {
      ++it;
      continue;
    }
    if (!lost_) XShmDetach(dpy_, &a.info);
    if (a.image) {
      a.image->data = nullptr;
      XDestroyImage(a.image);
    }
    it = attached_.erase(it);
  }
}

bool X11Presenter::Impl::PresentDirect(XWin& w) {
  if (!surfaceAllocator || directFailed_) return false;
  const std::shared_ptr<gdi::Surface>& surface = w.state.surface;
  std::shared_ptr<SharedPixels> pixels;
  int width = 0, height = 0;
  {
    std::lock_guard lock(surface->mutex());
    pixels = std::dynamic_pointer_cast<SharedPixels>(surface->Memory());
    if (!pixels || surface->stride() != surface->width()) return false;
    width = surface->width();
    height = surface->height();
    // From here until the server has read it, drawing into it waits.
    surface->BeginOutsideRead();
  }
  w.reading = surface;
  Attached* a = Attach(pixels, width, height);
  if (!a) {
    // The server would not take it: copies serve from now on.
    directFailed_ = true;
    w.EndDirectRead();
    return false;
  }
  // The window and the surface differ in size only while a resize is on
  // its way: what both cover is put.
  w.damage.Clip(std::min(width, Width(w.state.rect)), std::min(height, Height(w.state.rect)));
  for (const RECT& r : w.damage.Rects()) {
    XShmPutImage(dpy_, w.xid, gc_, a->image, r.left, r.top, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, True);
    ++w.directBusy;
  }
  w.directSeg = a->info.shmseg;
  if (w.directBusy == 0) w.EndDirectRead();
  return true;
}

bool X11Presenter::Impl::PresentDamage() {
  DetachUnused(false);
  bool sent = false;
  for (auto& [hwnd, owned] : wins_) {
    XWin& w = *owned;
    if (w.damage.Empty()) continue;
    if (w.gone || !w.mapped || !w.state.surface) {
      // Nothing shows it: the Expose that comes with mapping brings it back.
      w.damage.Clear();
      continue;
    }
    // While the server reads the surface itself the damage waits (and
    // gathers what comes meanwhile).
    if (w.directBusy > 0) continue;
    if (PresentDirect(w)) {
      sent = sent || !w.damage.Empty();
      w.damage.Clear();
      continue;
    }
    // A free staging image; while both are read by the server the damage
    // waits (and gathers what comes meanwhile).
    int b = w.next;
    if (w.busy[b] > 0) b = 1 - b;
    if (w.busy[b] > 0) continue;
    StagingImage& staging = w.staging[b];
    const int width = Width(w.state.rect), height = Height(w.state.rect);
    if (!staging.Valid() || staging.width() != width || staging.height() != height) {
      if (!staging.Create(dpy_, visual_, depth_, width, height, shm)) {
        Say("no memory for a %dx%d staging image", width, height);
        w.damage.Clear();
        continue;
      }
    }
    w.damage.Clip(width, height);
    {
      const gdi::Surface& surface = *w.state.surface;
      std::lock_guard lock(surface.mutex());
      for (const RECT& r : w.damage.Rects()) staging.CopyFrom(surface, r);
    }
    for (const RECT& r : w.damage.Rects()) {
      if (staging.Put(w.xid, gc_, r)) ++w.busy[b];
    }
    if (staging.Shared()) {
      w.next = 1 - b;
    } else if (!w.damage.Empty()) {
      FrameShown();  // XPutImage has copied the pixels into its requests
    }
    sent = sent || !w.damage.Empty();
    w.damage.Clear();
  }
  return sent;
}

// ---------------------------------------------------------------------------
// The public face

X11Presenter::X11Presenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<X11Presenter> X11Presenter::Connect(const Options& options, std::string* why) {
  auto impl = std::make_unique<Impl>(options);
  impl->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->wakeFd < 0) {
    if (why) *why = std::string("eventfd: ") + std::strerror(errno);
    return nullptr;
  }
  std::promise<std::string> started;
  std::future<std::string> result = started.get_future();
  Impl* raw = impl.get();
  impl->thread = std::thread([raw, p = std::move(started)]() mutable { raw->Run(std::move(p)); });
  std::string error = result.get();
  if (!error.empty()) {
    impl->thread.join();
    close(impl->wakeFd);
    if (why) *why = error;
    return nullptr;
  }
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(impl)));
}

X11Presenter::~X11Presenter() {
  Uninstall();
  {
    std::lock_guard lock(impl_->mutex);
    impl_->inbox.stop = true;
  }
  impl_->Wake();
  impl_->thread.join();
  close(impl_->wakeFd);
}

void X11Presenter::Install() {
  if (impl_->installed) return;
  const ScreenFacts& f = impl_->facts;
  user::SetScreenSize(f.width, f.height);
  user::SetWorkArea(f.workArea);
  user::SetScreenDpi(f.dpi);
  impl_->installed = true;
  user::SetPresenter(this);
}

void X11Presenter::Uninstall() {
  if (!impl_->installed) return;
  impl_->installed = false;
  user::Presenter* current = user::SetPresenter(nullptr);
  if (current != this) user::SetPresenter(current);
}

const ScreenFacts& X11Presenter::Screen() const { return impl_->facts; }
bool X11Presenter::SharedMemory() const { return impl_->shm; }
bool X11Presenter::Shapes() const { return impl_->shape; }
bool X11Presenter::Connected() const { return impl_->connected; }

bool X11Presenter::Flush(DWORD realTimeoutMs) {
  std::unique_lock lock(impl_->mutex);
  const std::uint64_t ticket = ++impl_->syncWanted;
  impl_->Wake();
  return impl_->cv.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                            [&] { return impl_->syncDone >= ticket || impl_->threadEnded; });
}

std::uint64_t X11Presenter::FramesShown() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->framesShown;
}

bool X11Presenter::WaitFramesShown(std::uint64_t count, DWORD realTimeoutMs) {
  std::unique_lock lock(impl_->mutex);
  return impl_->cv.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                            [&] { return impl_->framesShown >= count || impl_->threadEnded; });
}

unsigned long X11Presenter::NativeWindow(HWND hwnd) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->nativeIds.find(hwnd);
  return it == impl_->nativeIds.end() ? 0 : it->second;
}

void X11Presenter::WindowChanged(const user::TopLevelState& state) {
  {
    std::lock_guard lock(impl_->mutex);
    Pending& p = impl_->PendingFor(state.hwnd);
    if (p.destroyed) return;
    p.hasState = true;
    p.state = state;
    impl_->WakeOnce();
  }
}

void X11Presenter::WindowDestroyed(HWND hwnd) {
  {
    std::lock_guard lock(impl_->mutex);
    Pending& p = impl_->PendingFor(hwnd);
    p.destroyed = true;
    p.hasState = false;
    p.state = {};
    p.damage.Clear();
    impl_->WakeOnce();
  }
}

void X11Presenter::ZOrderChanged(const std::vector<HWND>& topToBottom) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->inbox.zOrder = topToBottom;
    impl_->WakeOnce();
  }
}

void X11Presenter::SurfaceDamaged(HWND hwnd, const RECT& rect) {
  {
    std::lock_guard lock(impl_->mutex);
    Pending& p = impl_->PendingFor(hwnd);
    if (p.destroyed) return;
    p.damage.Add(rect);
    impl_->WakeOnce();
  }
}

void X11Presenter::CaptureChanged(HWND top) {
  std::lock_guard lock(impl_->mutex);
  impl_->inbox.capture = top;
  impl_->WakeOnce();
}

void X11Presenter::ActiveChanged(HWND top) {
  std::lock_guard lock(impl_->mutex);
  impl_->inbox.active = top;
  impl_->WakeOnce();
}

bool X11Presenter::SaveScreenPng(const std::string& path) {
  std::future<bool> done;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->threadEnded) return false;
    std::promise<bool> request;
    done = request.get_future();
    impl_->inbox.screenshots.emplace_back(path, std::move(request));
    impl_->WakeOnce();
  }
  return done.get();
}

std::shared_ptr<gdi::PixelAllocator> X11Presenter::SurfaceAllocator() {
  return impl_->surfaceAllocator;
}

void X11Presenter::CursorChanged(UINT_PTR cursorId) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->inbox.cursor = cursorId;
    impl_->WakeOnce();
  }
}

}  // namespace w32::present
