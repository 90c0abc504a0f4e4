#include "net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace emu::detail {

bool SendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int WaitReadable(int fd, int wake_fd, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, wake_fd >= 0 ? 2 : 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    if (wake_fd >= 0 && fds[1].revents) return -1;
    return 1;
  }
}

long ReadSome(int fd, int wake_fd, void* buf, size_t size, int timeout_ms) {
  if (WaitReadable(fd, wake_fd, timeout_ms) != 1) return -1;
  for (;;) {
    const ssize_t n = ::recv(fd, buf, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int ListenTcp(const std::string& address, uint16_t port, uint16_t* bound_port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
    throw std::runtime_error("not an IPv4 address: " + address);
  // Non-blocking, so that an accept after a wake-up for a connection that is
  // gone again (or a listener closed by a reboot) fails at once instead of
  // blocking the accept loop.
  const int one = 1;
  auto fail = [&](int fd) {
    const std::string err = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                             err);
  };
  // The listener is always bound to a port named in its bind, so that it
  // keeps the port while it stops listening (StopListening). For "any
  // port" a placeholder socket takes one first and holds it until the
  // listener has bound it by number (both allow reuse, the placeholder never
  // listens), so no other program can take it in between.
  int placeholder = -1;
  if (port == 0) {
    placeholder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (placeholder < 0) fail(-1);
    ::setsockopt(placeholder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof sa;
    if (::bind(placeholder, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(placeholder, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
      fail(placeholder);
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (placeholder >= 0) ::close(placeholder);
    throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  }
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  const int bind_error = errno;
  if (placeholder >= 0) ::close(placeholder);
  errno = bind_error;
  if (!bound || ::listen(fd, 64) != 0) fail(fd);
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  if (bound_port) *bound_port = ntohs(sa.sin_port);
  return fd;
}

bool StopListening(int fd) { return ::shutdown(fd, SHUT_RD) == 0; }

bool ListenAgain(int fd) { return ::listen(fd, 64) == 0; }

bool ParseIpv4(const std::string& text, uint8_t out[4]) {
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  std::memcpy(out, &a.s_addr, 4);
  return true;
}

}  // namespace emu::detail
