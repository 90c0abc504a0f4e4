// A window manager for a test's private X server: Debian's openbox with its
// own default configuration (a temporary home, so no user's settings apply),
// started on the server and stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

class OpenboxSession {
 public:
  // True when an "openbox" program is on the PATH.
  static bool Installed();
  // Starts openbox on `display` and waits until it manages the screen
  // (_NET_SUPPORTING_WM_CHECK on the root window).
  explicit OpenboxSession(const std::string& display);
  ~OpenboxSession();
  OpenboxSession(const OpenboxSession&) = delete;
  OpenboxSession& operator=(const OpenboxSession&) = delete;

  bool Running() const { return pid_ > 0 && error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string home_;
  std::string error_;
};
