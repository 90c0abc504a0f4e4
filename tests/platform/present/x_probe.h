// The test's own connection to the X server: reads back what the server
// shows and plays the user and the window manager (XTEST, client messages,
// moves). Kept apart from the window system's headers (Xlib's macros).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

// Whether a window manager names its check window on the display's root
// (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns(_XDisplay* dpy);

class XProbe {
 public:
  explicit XProbe(const std::string& display);
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // Pixels (0x00RRGGBB, rows top to bottom) of a window or of the root.
  std::vector<std::uint32_t> WindowPixels(unsigned long window, int width, int height);
  std::vector<std::uint32_t> ScreenPixels(int x, int y, int width, int height);

  bool Viewable(unsigned long window);
  // Position in root coordinates and size of a window.
  bool Geometry(unsigned long window, int* x, int* y, int* width, int* height);
  std::string Utf8Property(unsigned long window, const char* name);
  std::vector<long> CardinalProperty(unsigned long window, const char* name);
  std::string ClassHint(unsigned long window);
  // Names of the atoms in an ATOM property (window types, states).
  std::vector<std::string> AtomNames(unsigned long window, const char* name);
  // WM_TRANSIENT_FOR (0 when not set).
  unsigned long TransientFor(unsigned long window);
  // The first value of WM_STATE: 1 normal, 3 iconic, 0 withdrawn or unset.
  long WmState(unsigned long window);
  // The window that has the keyboard focus, or the top-level client window
  // (with WM_STATE) that holds it.
  unsigned long FocusedClient();
  bool OverrideRedirect(unsigned long window);
  // Where the window stands in the screen's stacking order: the place of
  // its top-level ancestor (its frame under a window manager) among the
  // root window's children, counted from the bottom; -1 when not found.
  int StackIndex(unsigned long window);
  // The number of rectangles of the window's bounding shape.
  int ShapeRectangles(unsigned long window);

  // XTEST: the user's pointer and keys.
  void MovePointer(int x, int y);
  void Button(int button, bool down);
  void Click(int x, int y, int button = 1);
  // Presses and releases the key of a key symbol, with Shift around it when asked.
  void Key(unsigned long keysym, bool shift = false);
  // Types a key symbol as a user does: its key, with Shift when the symbol
  // is the shifted one of that key.
  void Type(unsigned long keysym);
  // The key of a key symbol with Alt held (Alt+F4).
  void AltKey(unsigned long keysym);

  // The window manager: a close request, a move made by it.
  void SendDeleteWindow(unsigned long window);
  // What a task list does to bring a window back: asks the manager to
  // activate it (_NET_ACTIVE_WINDOW from a pager).
  void ActivateFromTaskList(unsigned long window);
  // What a task list does to minimise a window: asks the manager to
  // iconify it (WM_CHANGE_STATE).
  void IconifyFromTaskList(unsigned long window);
  // What a pager does to show another desktop (counted from 0): asks the
  // manager for it (_NET_CURRENT_DESKTOP).
  void ShowDesktop(long index);
  // Maps a window directly, as a tool or a session might.
  void Map(unsigned long window);
  void Unmap(unsigned long window);
  // Plays a window manager's part: names a check window of its own on the
  // root (_NET_SUPPORTING_WM_CHECK), so clients take the screen for managed
  // though nothing redirects their windows; the test does what the manager
  // would (Unmap, SetWmState).
  void PretendWindowManager();
  // WM_STATE as a manager sets it: 1 normal, 3 iconic.
  void SetWmState(unsigned long window, long state);
  // Another program's window: a plain window of this connection, shown at
  // once; under a window manager, answered once the manager has taken it in.
  unsigned long ShowPlainWindow(int x, int y, int width, int height);
  // Gives a window the keyboard directly, as a program does without a
  // window manager.
  void Focus(unsigned long window);
  // Another client destroys the window (as `xdotool windowclose` does).
  void DestroyWindow(unsigned long window);
  void Move(unsigned long window, int x, int y);
  void MoveResize(unsigned long window, int x, int y, int width, int height);
  // The desktop's work area (_NET_WORKAREA) and resource database
  // (RESOURCE_MANAGER), as a desktop session sets them on the root window.
  void SetWorkArea(long x, long y, long width, long height);
  void SetResources(const std::string& text);
  void Sync();
  // Waits until the window manager has handled everything sent to it so far
  // (it handles its events in order, and answers a request of the probe's
  // own: the frame extents of a window of the probe's). True at once
  // without a window manager; false when none came within `realMs`.
  bool SyncWithManager(int realMs = 10000);

 private:
  // Waits for the window's property to be set; false after `realMs`.
  bool WaitForProperty(unsigned long window, const char* name, int realMs);

  _XDisplay* dpy_ = nullptr;
  unsigned long syncWindow_ = 0;  // the window of SyncWithManager's requests
};
