// The network backup's stream read by its download thread from a loopback
// peer that answers with the input. A complete download's ".dvr" file holds
// exactly the payloads of the data frames before the first end frame; one
// cut short, ended by the device or without data leaves no file; and the
// thread always reports the status the stream calls for.

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/network_backup.h"
#include "core/app_state.h"
#include "core/transport.h"
#include "fuzz_util.h"
#include "loopback_peer.h"
#include "quiet_boxes.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/user.h"

namespace {

std::string Frame(std::uint32_t type, const std::string& payload, std::uint32_t length) {
  std::string out(8, '\0');
  std::memcpy(&out[0], &length, 4);
  std::memcpy(&out[4], &type, 4);
  return out + payload;
}

std::uint32_t U32(const uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// What the file must hold and the status the thread must report.
void Expect(const uint8_t* data, size_t size, std::string* file, unsigned* status) {
  size_t at = 0;
  for (;;) {
    if (size - at < 8) {
      *status = 3;  // cut inside a header
      return;
    }
    const std::uint32_t length = U32(data + at), type = U32(data + at + 4);
    at += 8;
    if (type == 1) {
      *status = file->empty() ? 4 : 5;
      return;
    }
    if (type == 6) {
      *status = 7;
      return;
    }
    if (type != 3) continue;
    const size_t avail = size - at;
    if (avail < length) {
      file->append(reinterpret_cast<const char*>(data + at), avail / 2048 * 2048);
      *status = 3;
      return;
    }
    file->append(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"data", Frame(3, std::string(2048, 'a'), 2048) + Frame(3, "tail", 4) + Frame(1, "", 0)},
      {"empty", Frame(1, "", 0)},
      {"device_end", Frame(3, "abc", 3) + Frame(6, "", 0)},
      {"unknown", Frame(9, "", 0) + Frame(3, "x", 1) + Frame(1, "", 0)},
      {"oversize", Frame(3, std::string(5000, 'o'), 5000) + Frame(1, "", 0)},
      {"cut", Frame(3, std::string(3000, 'c'), 4096)},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static fuzz::LoopbackPeer peer;
  static auto app = std::make_unique<CAppState>();
  static DownloadFilePage* page = [] {
    fuzz::QuietMessageBoxes();
    g_strLocalAddress = "192.168.1.77";
    return new DownloadFilePage;  // never made a window
  }();
  if (size > 64 * 1024) return 0;
  g_lpApp = app.get();
  app->C_SettingINI.m_strServerName = "127.0.0.1";
  app->C_SettingINI.m_wWebPort = peer.Port();
  peer.SetAnswer(std::string(reinterpret_cast<const char*>(data), size));
  page->m_strFilePath = "C:\\fuzz.dvr";
  page->m_iBackupSizeMB = 5;
  w32::MSG msg;
  {
    CNetworkBackupDlg dlg(nullptr, page);
    w32::SetEvent(dlg.m_hStartEvent);
    DownloadFileThread(&dlg);
  }
  unsigned status = 0;
  while (w32::PeekMessage(&msg, 0, 0, 0, w32::PM_REMOVE))
    if (msg.message == WM_DOWNLOADSTATUS && msg.wParam != 6) status = unsigned(msg.wParam);
  std::string expected;
  unsigned expectedStatus = 0;
  Expect(data, size, &expected, &expectedStatus);
  // A download cut short (3), without data (4) or ended by the device (7)
  // leaves no file that could pass for a whole one; a complete one is
  // exactly the payloads.
  const std::string file = home.Root() + "/fuzz.dvr";
  if (expectedStatus == 3 || expectedStatus == 4 || expectedStatus == 7) {
    FUZZ_CHECK(!std::filesystem::exists(file), "an unfinished download left its file");
  } else {
    FUZZ_CHECK(fuzz::ReadFile(file) == expected, "file is not the payloads");
  }
  FUZZ_CHECK(status == expectedStatus, "wrong status");
  return 0;
}
