// The emulator's command handlers over TCP: the input is sent to the web
// port of a running emulated device as one connection's bytes. The device
// answers with a well-formed reply whose body is as long as it announces,
// or (stream and backup paths only) with stream bytes, or closes; it never
// goes silent while the connection is open, and no handler computes with a
// value it has not checked (the whole device runs under the sanitizers).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "emu/device.h"
#include "fuzz_util.h"

namespace {

std::unique_ptr<emu::Device> NewDevice() {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.check_cookies = false;  // inputs need no session of their own
  cfg.reboot_ms = 5;
  cfg.backup_bytes = 4096;
  cfg.log_limit = 8;
  cfg.fps = 1000;
  cfg.session_idle_ms = 1000;
  auto dev = std::make_unique<emu::Device>(cfg);
  dev->Start();
  return dev;
}

int Connect(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  auto get = [](const std::string& target, const std::string& body = "") {
    std::string r = "GET " + target + " HTTP/1.1\r\nAccept: */* \r\n";
    if (!body.empty()) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "Host: 192.168.1.77\r\nConnection: Keep-Alive\r\n\r\n" + body;
  };
  return {
      {"login", get("/Login.cgi?Username=admin&Password=admin")},
      {"info", get("/Getdeviceinfo.cgi?Cookie=1&RES=1&QUA=0&CH=2&NEWHR=1")},
      {"block", get("/GetSysCfg.cgi?Option=ALL&Cookie=1")},
      {"set_block", get("/SetSysCfg.cgi?Option=SNTP&Cookie=1", std::string(40, '\1'))},
      {"date", get("/SetDvrDate.cgi?Cookie=1&CHDATE=1&YEAR=2024&MONTH=5&DAY=1&HOUR=10&MINUTE=0"
                   "&SECOND=0&CHFORMAT=1&FORMAT=1")},
      {"sync", get("/SyncTime.cgi?Cookie=1&Mode=0&Year=2024&Month=5&Day=1&Hour=1&Minute=2"
                   "&Second=3")},
      {"sntp", get("/SyncTime.cgi?Cookie=1&Mode=1&Hour=-5&Minute=30&NationID=3&ServerMode=0"
                   "&Server=pool")},
      {"log", get("/Getlog.cgi?Cookie=1&STATE=LAST")},
      {"search", get("/GetSearchList.cgi?Cookie=1&HDD=0&TYPE=8")},
      {"record", get("/SetRecordSetting.cgi?Cookie=1&CHMANUALREC=1&MANUAL=2&RECORDFIX=1")},
      {"colour", get("/SetColor.cgi?Cookie=1&CON=10&BRI=300&HUE=-4")},
      {"channel", get("/SetChannel.cgi?Cookie=1&CH=3")},
      {"upload", get("/UpgradeFW.cgi?Cookie=1&Upgrade=Start&Type=1&FileSize=4", "abcd")},
      {"raw_upload", get("/UpgradeFW2.cgi?Cookie=1&FILESIZE=3&Type=0") + "xyz"},
      {"backup", get("/NetworkBk.cgi?Cookie=1&Year=2024&Month=5&Day=1&Hour=10&Minute=0"
                     "&Second=0&Num=0&CH=2&Size=1")},
      {"stream", get("/Getvideo.cgi?Cookie=1")},
      {"held", get("/Getvideo.cgi?Cookie=1&Fake=1")},
      {"version", get("/GetVersion.cgi?Cookie=1")},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<emu::Device> dev;
  static unsigned runs = 0;
  if (size > 64 * 1024) return 0;
  // A rebooted device listens again on its old port, which any program on
  // the machine may have taken meanwhile; so after a reboot the target
  // starts a fresh device (a port of its own) instead of sending there. A
  // fresh device now and then also keeps its state (listeners, sessions,
  // uploads) from growing without end over a long run.
  auto fresh = [] {
    dev.reset();
    dev = NewDevice();
  };
  if (!dev || ++runs % 1000 == 0 || dev->Rebooting() || dev->Reboots() > 0) fresh();
  const std::string input(reinterpret_cast<const char*>(data), size);

  int fd = Connect(dev->WebPort());
  if (fd < 0) {
    // Only a reboot that began after the check above takes the port away.
    FUZZ_CHECK(dev->Rebooting() || dev->Reboots() > 0, "no connection to the device");
    fresh();
    fd = Connect(dev->WebPort());
    FUZZ_CHECK(fd >= 0, "no connection to a fresh device");
  }
  for (size_t sent = 0; sent < input.size();) {
    const ssize_t n = ::send(fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the device may stop reading a head it refuses
    sent += size_t(n);
  }
  ::shutdown(fd, SHUT_WR);

  std::string reply;
  bool closed = false;
  const bool streamPath = input.find("/Getvideo.cgi") != std::string::npos ||
                          input.find("/NetworkBk.cgi") != std::string::npos;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) {
      if (dev->Rebooting() || dev->Reboots() > 0) {
        // The reboot of an earlier input's upload came in between: this
        // connection may no longer reach the device.
        ::close(fd);
        return 0;
      }
      // Told apart from a slow machine: a device that answers late is reported as such.
      const auto log = dev->RequestLog();
      const std::string state = "running " + std::to_string(dev->Running()) + ", rebooting " +
                                std::to_string(dev->Rebooting()) + ", sessions " +
                                std::to_string(dev->LiveSessions()) + ", requests logged " +
                                std::to_string(log.size()) + ", last " +
                                (log.empty() ? std::string("-") : log.back().path) +
                                ", bytes so far " + std::to_string(reply.size());
      const bool late = ::poll(&p, 1, 30000) == 1;
      FUZZ_CHECK(false, std::string(late ? "the device answered only after 10 s: "
                                         : "the device neither answered nor closed in 40 s: ") +
                            state);
    }
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    reply.append(buf, size_t(n));
    const bool http = reply.size() >= 5 && reply.compare(0, 5, "HTTP/") == 0;
    if (!http && reply.size() >= 5) break;  // stream bytes: enough seen
    if (reply.size() > (1 << 20)) break;
  }
  ::close(fd);

  if (reply.empty()) return 0;
  if (reply.compare(0, std::min<size_t>(reply.size(), 5), "HTTP/") != 0) {
    FUZZ_CHECK(streamPath, "stream bytes for a command");
    return 0;
  }
  if (!closed) return 0;
  const size_t headEnd = reply.find("\r\n\r\n");
  FUZZ_CHECK(headEnd != std::string::npos, "reply head without its end");
  FUZZ_CHECK(reply.compare(0, 9, "HTTP/1.1 ") == 0 && reply.size() >= 12, "status line");
  const int status = std::atoi(reply.c_str() + 9);
  FUZZ_CHECK(status == 200 || status == 202 || status == 400 || status == 401 || status == 404 ||
                 status == 500 || status == 503,
             "status " + std::to_string(status));
  const std::string head = reply.substr(0, headEnd);
  const size_t cl = head.find("Content-Length: ");
  FUZZ_CHECK(cl != std::string::npos, "reply without Content-Length");
  const size_t announced = size_t(std::strtoul(head.c_str() + cl + 16, nullptr, 10));
  FUZZ_CHECK(reply.size() - headEnd - 4 == announced, "body not as long as announced");
  return 0;
}
