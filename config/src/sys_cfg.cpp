// Reading the device's configuration blocks.
#include "config/sys_cfg.h"

#include <cstring>
#include <memory>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/transport.h"

using w32::BYTE;
using w32::DWORD;

const char* const g_SysCfgOptionNames[SYSCFG_OPTION_COUNT] = {
    "INF", "IP",    "SECURE", "DNS",    "SMTP",    "FTP",    "PPPOE",  "SYSTEM", "SNTP",
    "IMG", "RS485", "ALARM",  "ONLINE", "DVRLIVE", "DVROSD", "DVRREC", "PERI",   "ALL"};

const w32::WORD g_SysCfgBlockSizes[SYSCFG_OPTION_COUNT] = {44, 24,  196, 12,  440, 104, 68,  36, 36,
                                                           12, 124, 24,  240, 772, 20,  132, 16, 0};

namespace {
constexpr BYTE CGI_GET_SYS_CFG = 6;
constexpr w32::WORD kTimeoutSeconds = 45;
constexpr std::size_t kReplySize = 4096;
}  // namespace

int GetSysCfg(int option, BYTE* buffer, DWORD size) {
  // Every block but the whole-set reply is read by this path.
  if (option < 0 || option >= SYSCFG_ALL) return 0;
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
