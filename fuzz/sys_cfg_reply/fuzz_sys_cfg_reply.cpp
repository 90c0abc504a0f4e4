// A configuration block fetched with "/GetSysCfg.cgi" from a loopback peer
// that answers with the input. Input: an option byte, then the reply. The
// block buffer is exactly the option's size; a block taken holds the body's
// bytes followed by zeros ("ONLINE": the body as it came, cut to the block),
// and a body longer than a block leaves the buffer untouched.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/sys_cfg.h"
#include "core/app_state.h"
#include "core/transport.h"
#include "fuzz_util.h"
#include "loopback_peer.h"
#include "quiet_boxes.h"

namespace fuzz {
SeedList Seeds() {
  auto reply = [](int option, const std::string& body) {
    return std::string(1, char(option)) +
           "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  return {
      {"ip", reply(SYSCFG_IP, std::string("\x7f\0\0\x01\xff\xff\xff\0\x7f\0\0\x01\0\0\0\0P\0", 18) +
                                  std::string(6, '\0'))},
      {"inf", reply(SYSCFG_INF, std::string(44, '\3'))},
      {"online", reply(SYSCFG_ONLINE, "admin" + std::string(19, '\0'))},
      {"short", reply(SYSCFG_SNTP, "abc")},
      {"refused", std::string(1, char(SYSCFG_DNS)) + "HTTP/1.1 400 Bad Request\r\n\r\n"},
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
  if (size < 1 || size > 16 * 1024) return 0;
  g_lpApp = app.get();
  app->C_SettingINI.m_strServerName = "127.0.0.1";
  app->C_SettingINI.m_wWebPort = peer.Port();
  g_fNewAddressPending = g_fNewPortPending = w32::FALSE;
  const int option = data[0] % SYSCFG_ALL;
  const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  peer.SetAnswer(reply);

  const size_t blockSize = g_SysCfgBlockSizes[option];
  std::vector<w32::BYTE> first(blockSize, 0xEE), second(blockSize, 0xEE);
  const int a = GetSysCfg(option, first.data(), w32::DWORD(blockSize));
  const int b = GetSysCfg(option, second.data(), w32::DWORD(blockSize));
  FUZZ_CHECK(a == b && first == second, "the same reply read twice gave different blocks");
  if (a && option != SYSCFG_ONLINE) {
    // The block is a prefix of what followed the reply head, then zeros.
    const size_t head = reply.find("\r\n\r\n");
    const std::string body = head == std::string::npos ? "" : reply.substr(head + 4);
    size_t used = blockSize;
    while (used > 0 && first[used - 1] == 0) --used;
    FUZZ_CHECK(used <= body.size() && std::memcmp(first.data(), body.data(), used) == 0,
               "block bytes are not the reply body's");
  }
  if (!a) FUZZ_CHECK(first == std::vector<w32::BYTE>(blockSize, 0xEE), "a refused block changed");
  g_lpApp = nullptr;
  return 0;
}
