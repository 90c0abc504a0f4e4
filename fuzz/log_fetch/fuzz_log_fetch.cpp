// The event-log fetch against a loopback peer that answers every request
// (the count and each page) with the input. The store is never written past
// its 2048 records, the count never exceeds the limit or the store, and the
// fetch always ends with one of its results.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "archive/server_log.h"
#include "core/app_state.h"
#include "core/transport.h"
#include "fuzz_util.h"
#include "loopback_peer.h"
#include "quiet_boxes.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace fuzz {
SeedList Seeds() {
  const std::string page = "COUNT=45;" + std::string(32 * 30 - 9, '\x01');
  return {
      {"count", "\x64HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nCOUNT=45;"},
      {"page", "\xff" "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) +
                   "\r\n\r\n" + page},
      {"zero", "\x10HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nCOUNT=0;"},
      {"no_count", "\x10HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nTOTAL="},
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
  if (size < 1 || size > 80 * 1024) return 0;
  g_lpApp = app.get();
  app->C_SettingINI.m_strServerName = "127.0.0.1";
  app->C_SettingINI.m_wWebPort = peer.Port();
  peer.SetAnswer(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  ServerLogStore store;
  store.m_iMaxLogList = data[0] * 9;  // 0 .. 2295: also above the store
  GetLogThread(&store);
  w32::MSG msg;  // the results posted to no window wait in this thread's queue
  while (w32::PeekMessage(&msg, 0, 0, 0, w32::PM_REMOVE)) {
  }
  FUZZ_CHECK(store.m_dwLogRecordCount <= kMaxLogRecords, "count beyond the store");
  FUZZ_CHECK(store.m_dwLogRecordCount <= w32::DWORD(std::max(store.m_iMaxLogList, 0)) ||
                 store.m_dwLogRecordCount == 0,
             "count beyond the limit");
  return 0;
}
