// The yardstick: a bare MIT-SHM put loop of our own on a window of the same
// server, one put in flight at a time, as fast as the server takes them.
#pragma once

#include <memory>
#include <string>

class BarePut {
 public:
  BarePut(const std::string& display, int width, int height);
  ~BarePut();
  bool Ok() const;
  // Puts a width x height rectangle and waits for the server's completion event.
  void Frame(int width, int height);

 private:
  struct State;
  std::unique_ptr<State> s_;
};
