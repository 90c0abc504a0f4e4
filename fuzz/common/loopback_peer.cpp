#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "fuzz_util.h"

namespace fuzz {

struct LoopbackPeer::State {
  int fd = -1;
  uint16_t port = 0;
  std::mutex mu;
  std::string answer;
};

LoopbackPeer::LoopbackPeer() : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.fd, 16) != 0)
    Fail(__FILE__, __LINE__, "listen", "no loopback listener");
  socklen_t len = sizeof a;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &len);
  s.port = ntohs(a.sin_port);
  std::thread([state = state_] {
    for (;;) {
      const int c = ::accept4(state->fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string answer;
      {
        std::lock_guard lock(state->mu);
        answer = state->answer;
      }
      std::string head;
      char buf[1024];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, size_t(n));
      }
      for (size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
      }
      ::shutdown(c, SHUT_WR);
      // Waits for the client to close, so no unread byte turns the close into a reset.
      while (::recv(c, buf, sizeof buf, 0) > 0) {
      }
      ::close(c);
    }
  }).detach();
}

LoopbackPeer::~LoopbackPeer() = default;

uint16_t LoopbackPeer::Port() const { return state_->port; }

void LoopbackPeer::SetAnswer(std::string bytes) {
  std::lock_guard lock(state_->mu);
  state_->answer = std::move(bytes);
}

}  // namespace fuzz
