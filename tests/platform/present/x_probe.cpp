#include "x_probe.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>

bool WindowManagerRuns(Display* dpy) {
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    found = items == 1 && *reinterpret_cast<unsigned long*>(data) != 0;
    XFree(data);
  }
  return found;
}

XProbe::XProbe(const std::string& display) { dpy_ = XOpenDisplay(display.c_str()); }

XProbe::~XProbe() {
  if (dpy_) XCloseDisplay(dpy_);
}

namespace {

std::vector<std::uint32_t> ReadImage(Display* dpy, Drawable d, int x, int y, int w, int h) {
  std::vector<std::uint32_t> out;
  XImage* img = XGetImage(dpy, d, x, y, w, h, AllPlanes, ZPixmap);
  if (!img) return out;
  out.resize(static_cast<size_t>(w) * h);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      out[static_cast<size_t>(yy) * w + xx] =
          static_cast<std::uint32_t>(XGetPixel(img, xx, yy)) & 0xFFFFFF;
    }
  }
  XDestroyImage(img);
  return out;
}

}  // namespace

std::vector<std::uint32_t> XProbe::WindowPixels(unsigned long window, int width, int height) {
  return ReadImage(dpy_, window, 0, 0, width, height);
}

std::vector<std::uint32_t> XProbe::ScreenPixels(int x, int y, int width, int height) {
  return ReadImage(dpy_, DefaultRootWindow(dpy_), x, y, width, height);
}

bool XProbe::Viewable(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy_, window, &a) && a.map_state == IsViewable;
}

bool XProbe::Geometry(unsigned long window, int* x, int* y, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, window, &a)) return false;
  Window child;
  XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
  *width = a.width;
  *height = a.height;
  return true;
}

std::string XProbe::Utf8Property(unsigned long window, const char* name) {
  Atom prop = XInternAtom(dpy_, name, False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy_, window, prop, 0, 4096, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return out;
}

std::vector<long> XProbe::CardinalProperty(unsigned long window, const char* name) {
  Atom prop = XInternAtom(dpy_, name, False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(dpy_, window, prop, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    if (format == 32)
      out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    XFree(data);
  }
  return out;
}

std::string XProbe::ClassHint(unsigned long window) {
  XClassHint hint{};
  if (!XGetClassHint(dpy_, window, &hint)) return {};
  std::string out = std::string(hint.res_name) + "/" + hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

std::vector<std::string> XProbe::AtomNames(unsigned long window, const char* name) {
  std::vector<std::string> out;
  for (long atom : CardinalProperty(window, name)) {
    char* text = XGetAtomName(dpy_, static_cast<Atom>(atom));
    if (text) {
      out.push_back(text);
      XFree(text);
    }
  }
  return out;
}

int XProbe::StackIndex(unsigned long window) {
  const Window root = DefaultRootWindow(dpy_);
  // The top-level ancestor: the child of the root the window lies in.
  Window top = window;
  for (int depth = 0; depth < 16; ++depth) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, top, &r, &parent, &children, &n)) return -1;
    if (children) XFree(children);
    if (parent == root) break;
    top = parent;
  }
  Window r = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy_, root, &r, &parent, &children, &n)) return -1;
  int index = -1;
  for (unsigned int i = 0; i < n; ++i) {
    if (children[i] == top) index = static_cast<int>(i);
  }
  if (children) XFree(children);
  return index;
}

unsigned long XProbe::TransientFor(unsigned long window) {
  Window owner = 0;
  return XGetTransientForHint(dpy_, window, &owner) ? owner : 0;
}

long XProbe::WmState(unsigned long window) {
  const std::vector<long> state = CardinalProperty(window, "WM_STATE");
  return state.empty() ? 0 : state[0];
}

unsigned long XProbe::FocusedClient() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  if (focus == None || focus == PointerRoot) return 0;
  // Down from a frame to the client inside it, if the focus is on a frame.
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  std::vector<Window> todo{focus};
  while (!todo.empty()) {
    const Window w = todo.back();
    todo.pop_back();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, w, wmState, 0, 1, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
      XFree(data);
      if (items > 0) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy_, w, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) todo.push_back(children[i]);
      if (children) XFree(children);
    }
  }
  return focus;
}

bool XProbe::OverrideRedirect(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy_, window, &a) && a.override_redirect;
}

int XProbe::ShapeRectangles(unsigned long window) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy_, window, ShapeBounding, &count, &ordering);
  if (rects) XFree(rects);
  return count;
}

void XProbe::MovePointer(int x, int y) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  XSync(dpy_, False);
}

void XProbe::Button(int button, bool down) {
  XTestFakeButtonEvent(dpy_, button, down, CurrentTime);
  XSync(dpy_, False);
}

void XProbe::Click(int x, int y, int button) {
  MovePointer(x, y);
  Button(button, true);
  Button(button, false);
}

void XProbe::Key(unsigned long keysym, bool shift) {
  const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
  KeyCode code = XKeysymToKeycode(dpy_, keysym);
  if (code == 0) {
    // Not on this keyboard: put it on a key that has no symbol, as another
    // layout would.
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy_, &min, &max);
    KeySym* map = XGetKeyboardMapping(dpy_, min, max - min + 1, &per);
    for (int k = max; k >= min && code == 0; --k) {
      bool empty = true;
      for (int i = 0; i < per; ++i) empty = empty && map[(k - min) * per + i] == NoSymbol;
      if (empty) code = static_cast<KeyCode>(k);
    }
    XFree(map);
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(dpy_, code, 2, syms, 1);
    XSync(dpy_, False);
  }
  if (shift) XTestFakeKeyEvent(dpy_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy_, shiftCode, False, CurrentTime);
  XSync(dpy_, False);
}

void XProbe::Type(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(dpy_, keysym);
  Key(keysym, code != 0 && XkbKeycodeToKeysym(dpy_, code, 0, 0) != keysym);
}

void XProbe::AltKey(unsigned long keysym) {
  const KeyCode alt = XKeysymToKeycode(dpy_, XK_Alt_L);
  const KeyCode code = XKeysymToKeycode(dpy_, keysym);
  XTestFakeKeyEvent(dpy_, alt, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XTestFakeKeyEvent(dpy_, alt, False, CurrentTime);
  XSync(dpy_, False);
}

namespace {

// A request to the window manager about `window`, as a pager or task list
// sends it: a client message to the root window.
void SendToWindowManager(Display* dpy, unsigned long window, const char* type, long first,
                         long second) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, type, False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = first;
  ev.xclient.data.l[1] = second;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask,
             &ev);
  XSync(dpy, False);
}

}  // namespace

void XProbe::ActivateFromTaskList(unsigned long window) {
  // Source 2: from a pager or task list, the user's own request.
  SendToWindowManager(dpy_, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void XProbe::IconifyFromTaskList(unsigned long window) {
  SendToWindowManager(dpy_, window, "WM_CHANGE_STATE", IconicState, 0);
}

void XProbe::ShowDesktop(long index) {
  SendToWindowManager(dpy_, DefaultRootWindow(dpy_), "_NET_CURRENT_DESKTOP", index, CurrentTime);
}

void XProbe::Map(unsigned long window) {
  XMapWindow(dpy_, window);
  XSync(dpy_, False);
}

void XProbe::Unmap(unsigned long window) {
  XUnmapWindow(dpy_, window);
  XSync(dpy_, False);
}

void XProbe::PretendWindowManager() {
  Window check = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, 0, InputOnly,
                               CopyFromParent, 0, nullptr);
  XChangeProperty(dpy_, DefaultRootWindow(dpy_),
                  XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XSync(dpy_, False);
}

void XProbe::SetWmState(unsigned long window, long state) {
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  long value[2] = {state, 0};
  XChangeProperty(dpy_, window, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(value), 2);
  XSync(dpy_, False);
}

bool XProbe::WaitForProperty(unsigned long window, const char* name, int realMs) {
  const Atom prop = XInternAtom(dpy_, name, False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == PropertyNotify && ev.xproperty.window == window && ev.xproperty.atom == prop &&
          ev.xproperty.state == PropertyNewValue) {
        return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

unsigned long XProbe::ShowPlainWindow(int x, int y, int width, int height) {
  const Window w =
      XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
  XStoreName(dpy_, w, "Another program");
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy_, w, &hints);
  // A manager sets WM_STATE as it takes the window in.
  XSelectInput(dpy_, w, PropertyChangeMask);
  XMapWindow(dpy_, w);
  XSync(dpy_, False);
  if (WindowManagerRuns(dpy_)) WaitForProperty(w, "WM_STATE", 10000);
  return w;
}

void XProbe::Focus(unsigned long window) {
  XSetInputFocus(dpy_, window, RevertToPointerRoot, CurrentTime);
  XSync(dpy_, False);
}

void XProbe::SendDeleteWindow(unsigned long window) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, window, False, NoEventMask, &ev);
  XSync(dpy_, False);
}

void XProbe::DestroyWindow(unsigned long window) {
  XDestroyWindow(dpy_, window);
  XSync(dpy_, False);
}

void XProbe::Move(unsigned long window, int x, int y) {
  XMoveWindow(dpy_, window, x, y);
  XSync(dpy_, False);
}

void XProbe::MoveResize(unsigned long window, int x, int y, int width, int height) {
  XMoveResizeWindow(dpy_, window, x, y, width, height);
  XSync(dpy_, False);
}

void XProbe::SetWorkArea(long x, long y, long width, long height) {
  long area[4] = {x, y, width, height};
  XChangeProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_WORKAREA", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
  XSync(dpy_, False);
}

void XProbe::SetResources(const std::string& text) {
  XChangeProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  XSync(dpy_, False);
}

void XProbe::Sync() { XSync(dpy_, False); }

bool XProbe::SyncWithManager(int realMs) {
  if (!WindowManagerRuns(dpy_)) return true;
  if (!syncWindow_) {
    // Never mapped: the manager only estimates its frame.
    syncWindow_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, 0, InputOnly,
                                CopyFromParent, 0, nullptr);
    XSelectInput(dpy_, syncWindow_, PropertyChangeMask);
  }
  SendToWindowManager(dpy_, syncWindow_, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
  return WaitForProperty(syncWindow_, "_NET_FRAME_EXTENTS", realMs);
}
