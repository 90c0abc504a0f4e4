// The emulator's discovery packets over UDP on loopback. Input: a length
// byte (0: the datagram is the rest as it is; 1: the rest cut or padded to
// the 76 bytes of a packet; 2: padded to the datagram limit), then the
// datagram. A search packet sent after it is answered only once the device
// has read it. The device answers a packet only when it is exactly 76 bytes
// of a kind it knows (set-address and reset only with its own MAC), once,
// with 76 bytes echoing the keyword and kind, and reads no packet past its
// end (the device runs under AddressSanitizer).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emu/device.h"
#include "fuzz_util.h"

namespace {

constexpr size_t kPacket = 76;
constexpr size_t kDatagramLimit = 65507;
const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};

std::vector<uint8_t> Packet(const char* keyword, uint8_t kind) {
  std::vector<uint8_t> p(kPacket, 0);
  std::memcpy(p.data(), keyword, std::strlen(keyword));
  p[16] = kind;
  return p;
}

struct Rig {
  int sock = -1;
  sockaddr_in device{};
  std::unique_ptr<emu::Device> dev;
  Rig() {
    sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int big = 1 << 20;
    ::setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (::bind(sock, reinterpret_cast<sockaddr*>(&me), sizeof me) != 0)
      fuzz::Fail(__FILE__, __LINE__, "bind", "no answer socket");
    socklen_t len = sizeof me;
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&me), &len);
    emu::DeviceConfig cfg;
    cfg.discovery = true;
    cfg.discovery_port = 0;  // ephemeral, on the wildcard address
    cfg.discovery_answer_port = ntohs(me.sin_port);
    cfg.discovery_delay_ms = 0;
    cfg.reboot_ms = 5;
    dev = std::make_unique<emu::Device>(cfg);
    dev->Start();
    device.sin_family = AF_INET;
    device.sin_port = htons(dev->DiscoveryPort());
    device.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~Rig() {
    dev.reset();
    ::close(sock);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  void Send(const std::vector<uint8_t>& p) {
    const ssize_t n = ::sendto(sock, p.data(), p.size(), 0,
                               reinterpret_cast<const sockaddr*>(&device), sizeof device);
    FUZZ_CHECK(n == static_cast<ssize_t>(p.size()), "datagram not sent");
  }
  // The next answer (empty after 10 s of silence).
  std::vector<uint8_t> Receive() {
    pollfd p{sock, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return {};
    std::vector<uint8_t> in(kDatagramLimit);
    const ssize_t n = ::recv(sock, in.data(), in.size(), 0);
    in.resize(n > 0 ? size_t(n) : 0);
    return in;
  }
};

}  // namespace

namespace fuzz {
SeedList Seeds() {
  auto packet = [](uint8_t kind, bool own) {
    std::vector<uint8_t> p = Packet("DVRSEARCH", kind);
    if (own) std::memcpy(p.data() + 18, kMac, 6);
    std::memcpy(p.data() + 24, "admin", 5);
    std::memcpy(p.data() + 40, "admin", 5);
    const uint8_t ip[] = {127, 0, 0, 1, 255, 0, 0, 0, 127, 0, 0, 1, 8, 8, 8, 8, 0x50, 0x00};
    std::memcpy(p.data() + 56, ip, sizeof ip);
    return std::string(1, '\1') + std::string(p.begin(), p.end());
  };
  return {
      {"search", packet(1, false)},
      {"set_address", packet(2, true)},
      {"set_address_other_mac", packet(2, false)},
      {"reset", packet(3, true)},
      {"short", std::string("\0DVRSEARCH", 10)},
      {"limit", std::string("\2DVRSEARCH\0\0\0\0\0\0\0\1", 18)},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Rig> current;
  static unsigned runs = 0;
  if (size < 1) return 0;
  // A fresh device now and then: set-address packets make it listen on
  // new ports, which are released with it.
  if (!current || ++runs % 2000 == 0) {
    current.reset();
    current = std::make_unique<Rig>();
  }
  Rig& rig = *current;
  std::vector<uint8_t> packet(data + 1, data + size);
  if (data[0] == 1) packet.resize(kPacket, 0);
  if (data[0] == 2) packet.resize(kDatagramLimit, 0);
  if (packet.size() > kDatagramLimit) return 0;
  static unsigned serial = 0;
  char keyword[17];
  std::snprintf(keyword, sizeof keyword, "SENTINEL%08X", ++serial);

  rig.Send(packet);
  rig.Send(Packet(keyword, 1));
  const bool known = packet.size() == kPacket && packet[16] >= 1 && packet[16] <= 3 &&
                     (packet[16] == 1 || std::memcmp(packet.data() + 18, kMac, 6) == 0);
  int answers = 0;
  for (;;) {
    const std::vector<uint8_t> in = rig.Receive();
    FUZZ_CHECK(!in.empty(), "the search after the packet was not answered");
    FUZZ_CHECK(in.size() == kPacket, "an answer of " + std::to_string(in.size()) + " bytes");
    if (std::memcmp(in.data(), keyword, 16) == 0) break;
    FUZZ_CHECK(known, "a packet the device does not know was answered");
    FUZZ_CHECK(std::memcmp(in.data(), packet.data(), 17) == 0, "keyword and kind not echoed");
    ++answers;
  }
  FUZZ_CHECK(answers == (known ? 1 : 0), std::to_string(answers) + " answers to one packet");
  return 0;
}
