// UDP discovery: search, set-address and reset packets of 76 bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "device_impl.h"
#include "net.h"

namespace emu {

using detail::Get16;
using detail::GetText;

namespace {

constexpr size_t kPacketSize = 76;

bool ParseMac(const std::string& text, uint8_t out[6]) {
  if (text.size() != 12) return false;
  for (int i = 0; i < 6; ++i) {
    char* end = nullptr;
    const std::string byte = text.substr(2 * i, 2);
    out[i] = static_cast<uint8_t>(std::strtoul(byte.c_str(), &end, 16));
    if (*end != '\0') return false;
  }
  return true;
}

}  // namespace

void Device::Impl::OpenDiscovery() {
  udp_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (udp_fd < 0) throw std::runtime_error("udp socket failed");
  const int one = 1;
  ::setsockopt(udp_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(udp_fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Broadcasts reach only a socket bound to the wildcard address.
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(config.discovery_port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(udp_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    const std::string err = std::strerror(errno);
    ::close(udp_fd);
    udp_fd = -1;
    throw std::runtime_error("cannot bind UDP port " + std::to_string(config.discovery_port) +
                             ": " + err);
  }
  socklen_t len = sizeof sa;
  ::getsockname(udp_fd, reinterpret_cast<sockaddr*>(&sa), &len);
  udp_port = ntohs(sa.sin_port);
}

void Device::Impl::DiscoveryLoop() {
  uint8_t mac[6] = {};
  ParseMac(config.mac, mac);
  for (;;) {
    if (detail::WaitReadable(udp_fd, stop_pipe[0], -1) != 1) return;
    // Each datagram is read into a buffer of exactly its own length (the
    // peek reports the full length, whatever buffer it is given), so no
    // field below can be read past the bytes that arrived.
    uint8_t probe = 0;
    const ssize_t length = ::recv(udp_fd, &probe, 1, MSG_PEEK | MSG_TRUNC);
    if (length < 0) continue;
    std::vector<uint8_t> packet(static_cast<size_t>(length));
    sockaddr_in from{};
    socklen_t from_len = sizeof from;
    const ssize_t n = ::recvfrom(udp_fd, packet.data(), packet.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &from_len);
    // Only whole packets of the one size the device knows are read.
    if (n != static_cast<ssize_t>(kPacketSize) || packet.size() != kPacketSize) continue;
    const uint8_t* in = packet.data();
    const uint8_t kind = in[16];
    if (kind < 1 || kind > 3) continue;
    // Set-address and reset are broadcast too: only the device whose MAC
    // they carry acts on them.
    if (kind != 1 && std::memcmp(in + 18, mac, 6) != 0) continue;

    std::unique_lock lock(mu);
    Fault fault;
    const bool scripted = TakeFault(Fault::Kind::kDiscovery, "", &fault);
    if (scripted && fault.mode == "silent") continue;  // as if the packet never arrived
    uint8_t status = 0;
    if (kind != 1) {
      const std::string user(reinterpret_cast<const char*>(in + 24),
                             strnlen(reinterpret_cast<const char*>(in + 24), 16));
      const std::string pass(reinterpret_cast<const char*>(in + 40),
                             strnlen(reinterpret_cast<const char*>(in + 40), 16));
      const auto& sec = blocks["SECURE"];
      bool authorised = false;
      for (int i = 0; i < 5; ++i) {
        const std::string name = GetText(sec, 8 + 16 * i, 16);
        if (!name.empty() && name == user && GetText(sec, 88 + 16 * i, 16) == pass &&
            sec[168 + i] == 30)
          authorised = true;
      }
      if (!authorised) {
        status = 0;
      } else if (blocks["IP"][22] != 0) {
        status = 2;  // the address is not static
      } else if (kind == 2) {
        auto& ip = blocks["IP"];
        std::memcpy(ip.data() + 4, in + 56, 4);
        std::memcpy(ip.data() + 8, in + 60, 4);
        std::memcpy(ip.data() + 12, in + 64, 4);
        std::memcpy(blocks["DNS"].data() + 4, in + 68, 4);
        const uint16_t port = static_cast<uint16_t>(in[72] | (in[73] << 8));
        if (port != 0 && port != Get16(ip, 16)) {
          detail::Put16(ip, 16, port);
          try {
            AddListener(port);
          } catch (const std::exception&) {
            // Port taken: the device stays on the ports it has.
          }
        }
        status = 1;
      } else {
        blocks = detail::FactoryBlocks(config, *model, address, web_port);
        status = 1;
      }
      Notify();
    }
    uint8_t out[kPacketSize] = {};
    std::memcpy(out, in, 17);  // keyword and kind echoed
    const uint8_t type = config.discovery_type >= 0 ? static_cast<uint8_t>(config.discovery_type)
                                                    : model->discovery_type;
    out[17] = kind == 1 ? type : status;
    if (scripted && fault.mode == "status") out[17] = static_cast<uint8_t>(fault.status);
    std::memcpy(out + 18, mac, 6);
    const auto& ip = blocks["IP"];
    std::memcpy(out + 56, ip.data() + 4, 4);
    std::memcpy(out + 60, ip.data() + 8, 4);
    std::memcpy(out + 64, ip.data() + 12, 4);
    std::memcpy(out + 68, blocks["DNS"].data() + 4, 4);
    const uint16_t web = Get16(ip, 16);
    out[72] = web & 0xFF;
    out[73] = web >> 8;
    // The searcher binds its answer socket only after sending: answer late.
    if (!WaitMs(lock, config.discovery_delay_ms)) return;
    lock.unlock();
    sockaddr_in to = from;
    to.sin_port = htons(config.discovery_answer_port);
    const int copies = scripted && fault.mode == "duplicate" ? 2 : 1;
    for (int i = 0; i < copies; ++i)
      ::sendto(udp_fd, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
}

}  // namespace emu
