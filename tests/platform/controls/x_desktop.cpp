#include "x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

extern char** environ;

bool XDesktop::OpenboxInstalled() {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::string dir = all.substr(start, end - start);
    if (!dir.empty() && access((dir + "/openbox").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

XDesktop::XDesktop(const std::string& display) { dpy_ = XOpenDisplay(display.c_str()); }

XDesktop::~XDesktop() {
  if (openbox_ > 0) {
    kill(openbox_, SIGTERM);
    int status = 0;
    while (waitpid(openbox_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (dpy_) XCloseDisplay(dpy_);
  if (!home_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
}

bool XDesktop::ManagerRunning() const {
  if (!dpy_) return false;
  const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &items, &after, &data) == Success &&
      data) {
    found = items == 1 && *reinterpret_cast<Window*>(data) != 0;
    XFree(data);
  }
  return found;
}

bool XDesktop::StartOpenbox() {
  if (!dpy_) {
    error_ = "no connection to the server";
    return false;
  }
  char tmpl[] = "/tmp/nvr-openbox-XXXXXX";
  if (!mkdtemp(tmpl)) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  home_ = tmpl;
  std::vector<std::string> env = {"DISPLAY=" + std::string(DisplayString(dpy_)), "HOME=" + home_,
                                  "XDG_CONFIG_HOME=" + home_ + "/.config",
                                  "XDG_CACHE_HOME=" + home_ + "/.cache"};
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char name[] = "openbox", sm[] = "--sm-disable";
  char* argv[] = {name, sm, nullptr};
  const int rc = posix_spawnp(&openbox_, "openbox", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    openbox_ = -1;
    error_ = std::string("cannot start openbox: ") + std::strerror(rc);
    return false;
  }
  // Ready once it manages windows: it names its check window a little before
  // it redirects the screen's windows, so a probe window is mapped (again
  // each round: a map made while it was still starting may slip past it)
  // until the manager takes it into a frame.
  XSetWindowAttributes attrs{};
  attrs.event_mask = StructureNotifyMask;
  const Window probe = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWEventMask, &attrs);
  bool reparented = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!reparented) {
    int status = 0;
    if (waitpid(openbox_, &status, WNOHANG) == openbox_) {
      openbox_ = -1;
      error_ = "openbox ended at start";
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error_ = "openbox did not take the screen";
      break;
    }
    if (ManagerRunning()) {
      XUnmapWindow(dpy_, probe);
      XMapWindow(dpy_, probe);
    }
    XFlush(dpy_);
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
    while (XPending(dpy_) > 0) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == ReparentNotify && ev.xreparent.window == probe &&
          ev.xreparent.parent != DefaultRootWindow(dpy_)) {
        reparented = true;
      }
    }
  }
  XDestroyWindow(dpy_, probe);
  XSync(dpy_, False);
  return reparented;
}

void XDesktop::KeyWith(unsigned long modifierKeysym, unsigned long keysym) {
  const KeyCode mod = XKeysymToKeycode(dpy_, modifierKeysym);
  const KeyCode code = XKeysymToKeycode(dpy_, keysym);
  XTestFakeKeyEvent(dpy_, mod, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XTestFakeKeyEvent(dpy_, mod, False, CurrentTime);
  XSync(dpy_, False);
}
