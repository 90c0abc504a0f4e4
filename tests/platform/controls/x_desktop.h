// What the controls' tests on a private X server need beyond the presenter
// tests' probe: a window manager (Debian's openbox, with a home of its own so
// no user's settings apply) and key presses with a modifier held. Kept apart
// from the window system's headers (Xlib's macros).
#pragma once

#include <sys/types.h>

#include <string>

class XDesktop {
 public:
  // True when an "openbox" program is on the PATH.
  static bool OpenboxInstalled();

  explicit XDesktop(const std::string& display);
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // Starts openbox and waits until it manages the screen (the root window
  // names its check window); false, with Error(), when it does not.
  bool StartOpenbox();
  bool ManagerRunning() const;
  const std::string& Error() const { return error_; }

  // Presses and releases a key with a modifier key held (key symbols).
  void KeyWith(unsigned long modifierKeysym, unsigned long keysym);

 private:
  struct _XDisplay* dpy_ = nullptr;
  pid_t openbox_ = -1;
  std::string home_;
  std::string error_;
};
