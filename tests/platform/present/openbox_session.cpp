#include "openbox_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "x_probe.h"

extern char** environ;

bool OpenboxSession::Installed() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    if (!dir.empty() && access((dir + "/openbox").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

OpenboxSession::OpenboxSession(const std::string& display) {
  char dir[] = "/tmp/nvr-openbox-XXXXXX";
  if (!mkdtemp(dir)) {
    error_ = std::string("mkdtemp: ") + std::strerror(errno);
    return;
  }
  home_ = dir;
  // The server's root window is watched before openbox starts, so its
  // arrival is an event, not a guess.
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) {
    error_ = "cannot open " + display;
    return;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
  XSync(dpy, False);

  std::vector<std::string> env = {
      "DISPLAY=" + display, "HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/config",
      "XDG_CACHE_HOME=" + home_ + "/cache", "XDG_DATA_HOME=" + home_ + "/data"};
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const std::string key = kv.substr(0, kv.find('='));
    if (key == "DISPLAY" || key == "HOME" || key.rfind("XDG_", 0) == 0) continue;
    env.push_back(kv);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = "openbox", sm = "--sm-disable";
  char* argv[] = {prog.data(), sm.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = home_ + "/openbox.log";
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    error_ = std::string("cannot start openbox: ") + std::strerror(rc);
    XCloseDisplay(dpy);
    return;
  }
  // Ready once it manages windows: a probe window mapped from here is taken
  // into a frame of the manager's (it names its check window a little
  // before it redirects the screen's windows).
  XSetWindowAttributes attrs{};
  attrs.event_mask = StructureNotifyMask;
  const Window probe = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWEventMask, &attrs);
  bool reparented = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!reparented) {
    // Mapped again each round: a map made while the manager was still
    // starting may have slipped past it.
    if (WindowManagerRuns(dpy)) {
      XUnmapWindow(dpy, probe);
      XMapWindow(dpy, probe);
    }
    XFlush(dpy);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    int status = 0;
    if (left <= 0 || waitpid(pid_, &status, WNOHANG) == pid_) {
      if (left > 0) pid_ = -1;
      error_ = "openbox did not manage the screen";
      if (FILE* f = std::fopen(log.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) error_ += std::string("\n  ") + line;
        std::fclose(f);
      }
      break;
    }
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long>(left, 100)));
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == ReparentNotify && ev.xreparent.window == probe &&
          ev.xreparent.parent != DefaultRootWindow(dpy)) {
        reparented = true;
      }
    }
  }
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  XCloseDisplay(dpy);
}

OpenboxSession::~OpenboxSession() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (!home_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
}
