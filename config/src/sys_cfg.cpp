// Reading the device's configuration blocks.
#include "config/sys_cfg.h"

#include <cstring>
#include <memory>
#include <vector>

#include "config/block_fields.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "core/utilities.h"

using w32::BYTE;
using w32::DWORD;

const char* const g_SysCfgOptionNames[SYSCFG_OPTION_COUNT] = {
    "INF", "IP",    "SECURE", "DNS",    "SMTP",    "FTP",    "PPPOE",  "SYSTEM", "SNTP",
    "IMG", "RS485", "ALARM",  "ONLINE", "DVRLIVE", "DVROSD", "DVRREC", "PERI",   "ALL"};

const w32::WORD g_SysCfgBlockSizes[SYSCFG_OPTION_COUNT] = {44, 24,  196, 12,  440, 104, 68,  36, 36,
                                                           12, 124, 24,  240, 772, 20,  132, 16, 0};

namespace {
constexpr w32::WORD kSetTimeoutSeconds = 15;

// The 652M, 351H and 830T families end their "ALL" reply with PERI.
int IsPeripheralFamily() { return IsModel652M() || IsModel351HFamily() || IsModel830T(); }

constexpr w32::WORD kTimeoutSeconds = 45;
constexpr std::size_t kReplySize = 4096;
}  // namespace

DWORD AllReplyFixedSize(int peripheralFamily) { return peripheralFamily ? 1136 : 2044; }

int SplitAllReply(const BYTE* reply, DWORD length, int peripheralFamily, int newPppoe,
                  SysCfgBlockSet* blocks) {
  const DWORD fixed = AllReplyFixedSize(peripheralFamily);
  // A reply that does not hold every fixed block would fill them from
  // whatever lay in the reply buffer: refuse it whole.
  if (length < fixed) return 0;
  struct Piece {
    BYTE* block;
    DWORD size;
  };
  std::vector<Piece> order = {{blocks->INF, 44},
                              {blocks->IP, 24},
                              {blocks->SECURE, 196},
                              {blocks->DNS, 12},
                              {blocks->SMTP, 440},
                              {blocks->FTP, 104},
                              {newPppoe ? blocks->PPPOE_New : blocks->PPPOE_Old, 68},
                              {blocks->SYSTEM, 36},
                              {blocks->SNTP, 36},
                              {blocks->IMG, 12},
                              {blocks->RS485, 124},
                              {blocks->ALARM, 24}};
  if (peripheralFamily) {
    order.push_back({blocks->PERI, 16});
  } else {
    order.push_back({blocks->DVRLIVE, 772});
    order.push_back({blocks->DVROSD, 20});
    order.push_back({blocks->DVRREC, 132});
  }
  DWORD at = 0;
  for (const Piece& piece : order) {
    std::memcpy(piece.block, reply + at, piece.size);
    at += piece.size;
  }
  std::memset(blocks->ONLINE, 0, sizeof(blocks->ONLINE));
  const DWORD rest = length - fixed;
  if (rest <= sizeof(blocks->ONLINE)) std::memcpy(blocks->ONLINE, reply + fixed, rest);
  return 1;
}

int IsNewPppoeLayout() { return FirmwareAtLeast(IsPeripheralFamily() ? "1007" : "1052") ? 1 : 0; }

BYTE* CurrentPppoeBlock() {
  if (!g_lpApp) return nullptr;
  return IsNewPppoeLayout() ? g_lpApp->SysCfgBlocks.PPPOE_New : g_lpApp->SysCfgBlocks.PPPOE_Old;
}

int SetSysCfg(int option, const BYTE* block, DWORD size, int refresh) {
  if (option < 0 || option >= SYSCFG_ALL) return 0;
  CCgiRequest request(CGI_SET_SYS_CFG);
  request.AddParam("Option", g_SysCfgOptionNames[option]);
  if (option == SYSCFG_DNS) request.AddParam("Refresh", refresh ? "True" : "False");
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  // The reply body means nothing here: a 200 is the answer, however long its body.
  return IxtalSendCommand(CGI_SET_SYS_CFG, request.GetBuffer(), block, size, nullptr, nullptr, 0,
                          nullptr, kSetTimeoutSeconds, kSetTimeoutSeconds)
             ? 1
             : 0;
}

int ReadDeviceConfig() {
  if (!g_lpApp) return 0;
  const int peripheral = IsPeripheralFamily();
  if (FirmwareAtLeast(peripheral ? "0003" : "1024")) return GetSysCfg(SYSCFG_ALL, nullptr, 0);
  SysCfgBlockSet& b = g_lpApp->SysCfgBlocks;
  auto fetch = [](int option, BYTE* block, DWORD size) { return GetSysCfg(option, block, size); };
  if (!fetch(SYSCFG_IP, b.IP, sizeof(b.IP))) return 0;
  std::memset(b.ONLINE, 0, sizeof(b.ONLINE));
  if (!fetch(SYSCFG_ONLINE, b.ONLINE, sizeof(b.ONLINE))) return 0;
  if (!fetch(SYSCFG_ALARM, b.ALARM, sizeof(b.ALARM))) return 0;
  if (!fetch(SYSCFG_SECURE, b.SECURE, sizeof(b.SECURE))) return 0;
  if (!fetch(SYSCFG_SMTP, b.SMTP, sizeof(b.SMTP))) return 0;
  if (!fetch(SYSCFG_FTP, b.FTP, sizeof(b.FTP))) return 0;
  if (!fetch(SYSCFG_RS485, b.RS485, sizeof(b.RS485))) return 0;
  if (peripheral) {
    if (!fetch(SYSCFG_PERI, b.PERI, sizeof(b.PERI))) return 0;
    if (!fetch(SYSCFG_SNTP, b.SNTP, sizeof(b.SNTP))) return 0;
  } else {
    if (!fetch(SYSCFG_DVRLIVE, b.DVRLIVE, sizeof(b.DVRLIVE))) return 0;
    if (!fetch(SYSCFG_DVRREC, b.DVRREC, sizeof(b.DVRREC))) return 0;
  }
  if (!fetch(SYSCFG_PPPOE, CurrentPppoeBlock(), 68)) return 0;
  if (!fetch(SYSCFG_DNS, b.DNS, sizeof(b.DNS))) return 0;
  return 1;
}

int GetSysCfg(int option, BYTE* buffer, DWORD size) {
  if (option < 0 || option > SYSCFG_ALL) return 0;
  CCgiRequest request(CGI_GET_SYS_CFG);
  request.AddParam("Option", g_SysCfgOptionNames[option]);
  request.AddIntParam("Size", static_cast<w32::LONG>(size));
  const CString cookie = GetSessionCookie();
  if (!cookie.IsEmpty()) request.AddParam("Cookie", cookie);
  auto reply = std::make_unique<char[]>(kReplySize);
  w32::LONG length = 0;
  if (!IxtalSendCommand(CGI_GET_SYS_CFG, request.GetBuffer(), nullptr, 0, nullptr, reply.get(),
                        kReplySize, &length, kTimeoutSeconds, kTimeoutSeconds)) {
    return 0;
  }
  const DWORD got = length > 0 ? static_cast<DWORD>(length) : 0;
  if (option == SYSCFG_ALL) {
    if (!g_lpApp) return 0;
    return SplitAllReply(reinterpret_cast<const BYTE*>(reply.get()), got, IsPeripheralFamily(),
                         IsNewPppoeLayout(), &g_lpApp->SysCfgBlocks);
  }
  if (option == SYSCFG_ONLINE) {
    std::memcpy(buffer, reply.get(), got < size ? got : size);
    return 1;
  }
  if (got > size) return 0;
  // The whole block comes from the zeroed reply buffer, so a shorter reply
  // leaves zeros past its end and never mixes in bytes of an earlier read.
  std::memcpy(buffer, reply.get(), size < kReplySize ? size : kReplySize);
  return 1;
}
