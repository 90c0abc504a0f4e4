// A peer of the window channel written on plain sockets, for the channel's
// tests: it serves "win-<pid>.sock" in $XDG_RUNTIME_DIR/nvrclient, reports
// one window and idleness to the first client, then sends what its mode
// asks and waits for the client to close.
//
//   raw_peer <target window> posts     a post the client does not accept, an
//                                      accepted one to no window of the
//                                      client, an accepted one to the target
//                                      (lParam: the peer's window), then
//                                      copied data over 1024 bytes
//   raw_peer <target window> garbage   a frame of an unknown kind
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "w32/ipc_frames.h"

using namespace w32::ipc;

namespace {

bool Send(int fd, const Frame& f) {
  const auto bytes = EncodeFrame(f);
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

Frame Post(std::uint32_t message, std::uint64_t target, std::uint64_t lParam, std::uint32_t flags) {
  Frame f;
  f.kind = kPostFrame;
  f.message = message;
  f.target = target;
  f.lParam = lParam;
  f.flags = flags;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !std::getenv("XDG_RUNTIME_DIR")) return 2;
  const std::uint64_t target = std::strtoull(argv[1], nullptr, 10);
  const std::string mode = argv[2];
  const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/nvrclient/win-" +
                           std::to_string(::getpid()) + ".sock";
  const std::string temp = path + ".new";
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, temp.c_str(), sizeof addr.sun_path - 1);
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(server, 1) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
    return 3;
  const int fd = ::accept(server, nullptr, nullptr);
  if (fd < 0) return 4;
  const std::uint64_t myWindow = 0x20002;
  Frame window;
  window.kind = kWindowFrame;
  window.target = myWindow;
  window.data = "RawPeer";
  Frame idle;
  idle.kind = kIdleFrame;
  Send(fd, window);
  Send(fd, idle);
  if (mode == "posts") {
    Send(fd, Post(0x400 + 1, target, 0, 0));                                  // not accepted
    Send(fd, Post(0x400 + 3585, 0x7FFFFFF0, myWindow, kLParamSenderWindow));  // no such window
    Send(fd, Post(0x400 + 3585, target, myWindow, kLParamSenderWindow));      // delivered
    Frame big;
    big.kind = kSendFrame;
    big.message = 0x4A;
    big.flags = kCopyData;
    big.id = 1;
    big.target = target;
    big.data = std::string(kMaxFrameData, 'x');
    auto bytes = EncodeFrame(big);
    // One byte more than a frame may carry, announced as such.
    bytes.push_back('x');
    const std::uint32_t body = std::uint32_t(bytes.size() - kFrameHead);
    std::memcpy(&bytes[4], &body, 4);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  } else {
    const std::uint8_t garbage[8] = {99, 0, 0, 0, 0, 0, 0, 0};
    ::send(fd, garbage, sizeof garbage, MSG_NOSIGNAL);
  }
  // Until the client closes the channel.
  char c;
  while (::recv(fd, &c, 1, 0) > 0) {
  }
  ::unlink(path.c_str());
  return 0;
}
