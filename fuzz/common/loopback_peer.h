// A TCP peer on 127.0.0.1 for targets that read from the network: every
// connection gets one request head read, then the current answer written,
// then the connection closed. Plain POSIX sockets (the header stays free of
// them, so a target may include the layer's socket header).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace fuzz {

class LoopbackPeer {
 public:
  LoopbackPeer();   // listens on an ephemeral port; serves for the life of the program
  ~LoopbackPeer();  // never runs for the static peers of the targets
  uint16_t Port() const;
  // The answer for the connections accepted from now on.
  void SetAnswer(std::string bytes);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace fuzz
