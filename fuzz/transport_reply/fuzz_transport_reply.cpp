// The command transport reading a reply from a peer on loopback that
// answers every request with the fuzz input. Input: a capacity byte, a
// command byte, then the reply bytes. The reply buffer is exactly the
// capacity the transport is given; the same reply read twice gives the same
// result, and success means the whole announced body fitted.
#include <cstring>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/transport.h"
#include "fuzz_util.h"
#include "loopback_peer.h"
#include "quiet_boxes.h"

namespace {

struct Result {
  int ok;
  w32::DWORD status;
  w32::LONG length;
  std::string bytes;
  bool operator==(const Result& o) const {
    return ok == o.ok && status == o.status && length == o.length && bytes == o.bytes;
  }
};

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"ok", std::string("\x40\x21", 2) +
                 "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n"
                 "Connection: close\r\n\r\nYEAR=2024;M="},
      {"login", std::string("\xFF\x00", 2) +
                    "HTTP/1.1 200 OK\r\nContent-Length: 30\r\n\r\nSession-ID=1A2B3C4D;Firmware-V"},
      {"busy", std::string("\x40\x00", 2) + "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n"},
      {"no_length", std::string("\x10\x21", 2) + "HTTP/1.1 200\r\n\r\nbody without a length"},
      {"lower_case",
       std::string("\x10\x21", 2) + "HTTP/1.1 200 OK\r\ncontent-length:4\r\n\r\nabcdef"},
      {"reboot", std::string("\x10\x0d", 2) + "HTTP/1.1 200 OK\r\n\r\n"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::LoopbackPeer peer;
  static auto app = std::make_unique<CAppState>();
  static bool once = [] {
    fuzz::QuietMessageBoxes();
    g_strLocalAddress = "192.168.1.77";
    return true;
  }();
  (void)once;
  if (size < 2 || size > 64 * 1024) return 0;
  g_lpApp = app.get();
  app->C_SettingINI.m_strServerName = "127.0.0.1";
  app->C_SettingINI.m_wWebPort = peer.Port();
  g_fNewAddressPending = g_fNewPortPending = w32::FALSE;
  const w32::DWORD capacity = data[0] * 8u;  // 0 .. 2040
  const w32::BYTE command = data[1] == 13 ? 13 : data[1] % 40;
  peer.SetAnswer(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));

  auto send = [&] {
    Result r{};
    auto reply = std::make_unique<char[]>(capacity ? capacity : 1);
    CommandStatus status{0, 0};
    r.length = -7;
    r.ok = IxtalSendCommand(command, "/GetDvrDate.cgi?Cookie=1A2B3C4D", nullptr, 0, &status,
                            capacity ? reply.get() : nullptr, capacity, &r.length, 5, 5);
    r.status = status.dwHttpStatus;
    if (capacity && r.length > 0) {
      FUZZ_CHECK(w32::DWORD(r.length) <= capacity, "reply length beyond the capacity");
      r.bytes.assign(reply.get(), size_t(r.length));
    }
    if (r.ok) FUZZ_CHECK(r.status == 0, "success with a status written");
    return r;
  };
  const Result first = send();
  const Result second = send();
  FUZZ_CHECK(first == second, "the same reply read twice gave different results");
  g_lpApp = nullptr;
  return 0;
}
