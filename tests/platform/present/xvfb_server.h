// A private Xvfb server for a test: started on a display number the server
// picks itself (-displayfd), so tests running side by side never collide;
// stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class XvfbServer {
 public:
  // Extra arguments go to Xvfb (e.g. "-extension", "MIT-SHM").
  explicit XvfbServer(std::vector<std::string> extra = {}, int width = 1024, int height = 768);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0 && !display_.empty(); }
  const std::string& Display() const { return display_; }  // ":N"
  const std::string& Error() const { return error_; }
  // Ends the server at once, as a crash or a closed session would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};
