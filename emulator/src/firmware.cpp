// The firmware upload side of the device: the connections an upload holds
// open, the flash that follows their close, and a web port that refuses
// connections for a while.
#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "device_impl.h"
#include "net.h"

namespace emu {

void Device::Impl::HoldForUpload(int fd, const Request& req, std::shared_ptr<Session> session) {
  size_t index;
  {
    std::lock_guard lock(mu);
    held.push_back({session->cookie, req.raw, true});
    held_fds.push_back(fd);
    index = held.size() - 1;
    Notify();
  }
  HoldUntilClosed(fd);
  std::unique_lock lock(mu);
  held[index].open = false;
  Notify();
  // Units sent without a reboot (a unit of one chunk carries none) are
  // flashed once the uploader lets go of this connection, after a grace in
  // which a cancel of the session drops them.
  auto dropped = [&] { return stopping || session->ended || session->units_to_flash == 0; };
  auto settle = [&](bool flashed) {
    held[index].settled = true;
    held[index].flashed = flashed;
    Notify();
  };
  if (dropped()) return settle(false);
  changed.wait_until(lock, Clock::now() + std::chrono::milliseconds(config.flash_delay_ms),
                     dropped);
  if (dropped()) return settle(false);
  session->units_to_flash = 0;
  ScheduleReboot();
  settle(true);
}

void Device::Impl::CancelUpload(Session& s) {
  s.upload = {};
  s.units_to_flash = 0;
  // A held connection whose uploader has already closed it, though the
  // device has not read that close yet, was not open when the cancel came.
  auto peerClosed = [](int fd) {
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  };
  for (size_t i = 0; i < held.size(); ++i)
    if (held[i].open && held[i].cookie == s.cookie && !peerClosed(held_fds[i]))
      held[i].cancelled = true;
  Notify();
}

bool Device::Impl::ExpireAtUpload(Session& s, int at) {
  Fault f;
  if (!TakeFaultIf(
          [&](const Fault& x) {
            return x.kind == Fault::Kind::kUpload && x.mode == "expire" && x.at == at;
          },
          &f))
    return false;
  s.ended = true;
  s.expires = Clock::now();
  Notify();
  return true;
}

std::vector<HeldConnection> Device::HeldConnections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->held;
}

bool Device::WaitHeldClosed(size_t n, std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        std::lock_guard lock(impl_->mu);
        return impl_->held.size() >= n && !impl_->held[n - 1].open;
      },
      timeout);
}

bool Device::WaitHeldSettled(size_t n, std::chrono::milliseconds timeout) const {
  return WaitUntil(
      [&] {
        std::lock_guard lock(impl_->mu);
        return impl_->held.size() >= n && impl_->held[n - 1].settled;
      },
      timeout);
}

void Device::RefuseConnections(bool refuse) {
  std::unique_lock lock(impl_->mu);
  Impl& d = *impl_;
  if (refuse == d.refusing || !d.running) return;
  d.refusing = refuse;
  // The listeners stay bound while they refuse, so the port stays this
  // device's: the refusal is its own, and no other program takes the port.
  if (refuse) {
    for (auto& l : d.listeners) {
      if (detail::StopListening(l.fd)) {
        d.refused.push_back(l);
      } else {
        ::close(l.fd);
      }
    }
    d.listeners.clear();
    if (d.wake_pipe[1] >= 0) (void)!::write(d.wake_pipe[1], "w", 1);
    // The accept loop's poll still holds the listeners it no longer serves
    // until it wakes: refusing starts once it has.
    const uint64_t seen = d.accept_rounds;
    d.changed.wait(lock, [&] { return d.accept_rounds != seen || d.stopping; });
  } else {
    for (auto& l : d.refused) {
      if (detail::ListenAgain(l.fd)) {
        d.listeners.push_back(l);
      } else {
        ::close(l.fd);
      }
    }
    d.refused.clear();
    // A reboot while refusing could not bind them: each port listens once.
    for (uint16_t port : d.ports) {
      const bool listening = std::any_of(d.listeners.begin(), d.listeners.end(),
                                         [&](const Impl::Listener& l) { return l.port == port; });
      if (!listening) d.AddListener(port);
    }
  }
  if (d.wake_pipe[1] >= 0) (void)!::write(d.wake_pipe[1], "w", 1);
  d.Notify();
}

}  // namespace emu
