// The "Network Backup" page hosted in a property sheet of the test's own and
// its progress dialog, against the emulated device's backup stream.
#include "archive/network_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/search_list.h"
#include "archive_test_util.h"
#include "config/progress_request.h"
#include "core/transport.h"
#include "emu/device.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;

namespace {

// Serves the progress request block as the settings sheet's worker does.
class ProgressBar {
 public:
  ProgressBar() {
    request_ = CreateSemaphore(nullptr, 0, 100000, nullptr);
    free_ = CreateSemaphore(nullptr, 1, 1, nullptr);
    block_ = {&request_, &free_, 0, 0};
    g_pProgressBlock = &block_;
    worker_ = std::thread([this] {
      for (;;) {
        WaitForSingleObject(request_, INFINITE);
        if (stop_) return;
        {
          std::lock_guard lk(lock_);
          if (block_.dwCommand == kProgressSetPosition) last_ = block_.dwValue;
        }
        ReleaseSemaphore(free_, 1, nullptr);
      }
    });
  }
  ~ProgressBar() {
    stop_ = true;
    ReleaseSemaphore(request_, 1, nullptr);
    worker_.join();
    g_pProgressBlock = nullptr;
    CloseHandle(request_);
    CloseHandle(free_);
  }
  DWORD LastPosition() {
    WaitForSingleObject(free_, INFINITE);
    ReleaseSemaphore(free_, 1, nullptr);
    std::lock_guard lk(lock_);
    return last_;
  }

 private:
  HANDLE request_, free_;
  ProgressRequest block_;
  std::thread worker_;
  std::mutex lock_;
  DWORD last_ = 0;
  std::atomic<bool> stop_{false};
};

class BackupTest : public ::testing::Test {
 protected:
  void Open(emu::DeviceConfig config, const std::string& model = "652M",
            const std::string& firmware = "1050") {
    config.check_cookies = false;
    config.model = model;
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();
    CAppState& a = env_.App();
    a.str_ProductID = model.c_str();
    a.str_FWVersion = firmware.c_str();
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_wWebPort = device_->WebPort();
    a.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
    SetSessionCookie("c0ffee", 6);
    sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheet_hwnd_ = desk_.WaitFor("#32770", "Settings");
    ASSERT_NE(sheet_hwnd_, 0u);
    page_hwnd_ = HWND(SendMessage(sheet_hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page_hwnd_, 0u);
  }
  void TearDown() override {
    if (ui_) {
      if (HWND d = desk_.Find("#32770", "DVR-Network Backup")) PostMessage(d, WM_CLOSE, 0, 0);
      desk_.WaitIdle();
      PostMessage(sheet_hwnd_, WM_CLOSE, 0, 0);
      ui_->Join();
    }
    ClearSessionCookie();
    SetMessageBoxAppName("");
  }
  void Set(int id, const char* text) {
    SetWindowText(desk_.Child(page_hwnd_, id), text);
    desk_.WaitIdle();
  }
  void Start() {
    PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
                LPARAM(GetDlgItem(page_hwnd_, 1068)));
  }
  // Starts a download and waits for its final status text.
  std::string RunToStatus() {
    Start();
    HWND d = desk_.WaitFor("#32770", "DVR-Network Backup");
    if (!d) return "<no dialog>";
    return WaitStatus(d);
  }
  std::string WaitStatus(HWND d) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      desk_.WaitIdle();
      if (desk_.Text(desk_.Child(d, 2)) == "Exit") return desk_.Text(desk_.Child(d, 1448));
      std::this_thread::yield();
    }
    return "<no status>";
  }
  std::string File(const std::string& name) { return env_.Drive().Read("rec/" + name); }
  bool Exists(const std::string& name) {
    return std::filesystem::exists(env_.Drive().Path("rec/" + name));
  }

  archive_test::AppOnTempDrive env_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  std::unique_ptr<emu::Device> device_;
  DownloadFilePage page_;
  CPropertySheet sheet_{"Settings"};
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_hwnd_ = 0, page_hwnd_ = 0;
};

std::string Backups(const std::vector<emu::Request>& log) {
  for (const auto& r : log)
    if (r.path == "/NetworkBk.cgi") return r.raw;
  return "";
}

// What the emulated device records for a backup of `bytes` bytes: 2048-byte
// blocks of text lines naming the channel, the requested start and the block.
std::string DevicePayload(int channel, const char* start, std::size_t bytes) {
  char line[96];
  std::snprintf(line, sizeof line, "CH%02d %s ", channel, start);
  std::string all;
  for (int block = 0; all.size() < bytes; ++block) {
    const std::size_t n = std::min<std::size_t>(2048, bytes - all.size());
    std::string payload;
    while (payload.size() < n)
      payload += std::string(line) + "BLOCK " + std::to_string(block) + "\n";
    all += payload.substr(0, n);
  }
  return all;
}

}  // namespace

TEST(BackupFileName, FirstFreeNumberAndBound) {
  archive_test::AppOnTempDrive env;
  for (const char* f : {"rec/CH01_0001.dvr", "rec/CH01_0003.dvr", "rec/CH02_0001.dvr"})
    env.Drive().Write(f, "x");
  EXPECT_EQ(std::string(MakeBackupFileName("C:\\rec", 1)), "C:\\rec\\CH01_0002.dvr");
  env.Drive().Write("rec/CH01_0002.dvr", "x");
  EXPECT_EQ(std::string(MakeBackupFileName("C:\\rec", 1)), "C:\\rec\\CH01_0004.dvr");
  // A folder of that name is taken too.
  std::filesystem::create_directories(env.Drive().Path("rec/CH03_0001.dvr"));
  EXPECT_EQ(std::string(MakeBackupFileName("C:\\rec", 3)), "C:\\rec\\CH03_0002.dvr");
  EXPECT_EQ(std::string(MakeBackupFileName(CString(std::string(600, 'a').c_str()), 1)), "");
}

TEST_F(BackupTest, RequestFileAndProgress) {
  ProgressBar bar;
  emu::DeviceConfig config;
  config.disks = 0x21;
  config.backup_bytes = 1 << 20;
  config.faults.push_back(emu::ParseFault("backup mode=fragment"));
  Open(config);
  HWND combo = desk_.Child(page_hwnd_, 1195);
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  Set(1041, "1");
  Set(1040, "700");
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1040)), "500");
  Set(1040, "5");
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1042)), "C:\\rec\\CH01_0001.dvr");
  const SYSTEMTIME date{2026, 2, 0, 3, 0, 0, 0, 0}, time{2026, 2, 0, 3, 4, 5, 6, 0};
  SendMessage(desk_.Child(page_hwnd_, 239), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&date));
  SendMessage(desk_.Child(page_hwnd_, 238), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
  g_strLocalAddress = "192.168.7.9";
  EXPECT_EQ(RunToStatus(), "Download process is finished");
  // The request as the device reads it, every line of it.
  EXPECT_EQ(Backups(device_->RequestLog()),
            "GET /NetworkBk.cgi?Cookie=c0ffee&Year=2026&Month=2&Day=3&Hour=4&Minute=5&Second=6"
            "&Num=5&CH=0&Size=5 HTTP/1.1\r\n"
            "Accept: */* \r\n"
            "Accept-Language: zh-tw/r/nAccept-Encoding: gzip, deflate\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
            "1.1.4322)\r\n"
            "Host: 192.168.7.9\r\n"
            "Connection: Keep-Alive\r\n\r\n");
  g_strLocalAddress = "";
  // The file is the device's recorded data, byte for byte.
  const std::string file = File("CH01_0001.dvr");
  EXPECT_EQ(file.size(), 1u << 20);
  EXPECT_TRUE(file == DevicePayload(1, "2026-2-3 4:5:6", 1u << 20));
  EXPECT_EQ(bar.LastPosition(), 20u);  // 1 MiB of 5
  HWND d = desk_.Find("#32770", "DVR-Network Backup");
  EXPECT_TRUE(desk_.Visible(desk_.Child(d, 1068)));  // PLAY
  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1042)), "C:\\rec\\CH01_0002.dvr");
}

TEST_F(BackupTest, StreamEndsAndFailures) {
  struct Case {
    const char* fault;
    const char* status;
    size_t bytes;
  };
  // A download that did not complete, or brought no data, leaves no file
  // that could pass for a whole one: its name is free again for the next.
  const Case cases[] = {
      {"backup mode=nodata", "DVR doesn't contain the record data.", size_t(-1)},
      {"backup mode=drop at=1", "Download file is failed!", size_t(-1)},
      {"backup mode=end6 at=2", "Wait a monent and retry again.", size_t(-1)},
      {"backup mode=unknown at=1", "Download process is finished", 8192},
      {"backup mode=oversize at=0", "Download process is finished", 8192},
  };
  emu::DeviceConfig config;
  config.backup_bytes = 8192;
  for (const Case& c : cases) config.faults.push_back(emu::ParseFault(c.fault));
  Open(config);
  SendMessage(desk_.Child(page_hwnd_, 1195), CB_SETCURSEL, 0, 0);
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    char name[32];
    std::snprintf(name, sizeof name, "CH01_%.4d.dvr", n);
    EXPECT_EQ(RunToStatus(), c.status);
    if (c.bytes == size_t(-1)) {
      EXPECT_FALSE(Exists(name));
    } else {
      EXPECT_EQ(File(name).size(), c.bytes);
      ++n;
    }
    HWND d = desk_.Find("#32770", "DVR-Network Backup");
    PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    desk_.WaitIdle();
    std::snprintf(name, sizeof name, "C:\\rec\\CH01_%.4d.dvr", n);
    EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1042)), name);
  }
}

// A backup whose device stalls: the dialog shows its Cancel button from the
// start, Cancel ends it at once without telling anyone of an error, and the
// partial file goes.
TEST_F(BackupTest, AStalledBackupIsCancelledAndLeavesNoPartialFile) {
  emu::DeviceConfig config;
  config.faults.push_back(emu::ParseFault("backup mode=stall at=2"));
  Open(config, "626M", "1050");
  SendMessage(desk_.Child(page_hwnd_, 1195), CB_SETCURSEL, 0, 0);
  Start();
  HWND d = desk_.WaitFor("#32770", "DVR-Network Backup");
  ASSERT_NE(d, 0u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (File("CH01_0001.dvr").size() < 4096 && std::chrono::steady_clock::now() < end)
    std::this_thread::yield();
  ASSERT_EQ(File("CH01_0001.dvr").size(), 4096u);
  ASSERT_TRUE(desk_.WaitIdle());
  // The Cancel button is painted: its caption's dark pixels show in the
  // dialog's image.
  HWND cancel = desk_.Child(d, IDCANCEL);
  ASSERT_TRUE(desk_.Visible(cancel));
  const RECT c = desk_.ClientRect(cancel);
  int dark = 0;
  for (int y = 0; y < c.bottom - c.top; ++y)
    for (int x = 0; x < c.right - c.left; ++x)
      if ((desk_.Pixel(cancel, x, y) & 0xFFFFFF) == 0) ++dark;
  EXPECT_GT(dark, 10);
  // The Cancel button by its id: a status that arrives meanwhile renames it "Exit".
  ASSERT_NE(desk_.Child(d, IDCANCEL), 0u);
  desk_.Click(desk_.Child(d, IDCANCEL));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Find("#32770", "DVR-Network Backup"), 0u);
  EXPECT_FALSE(Exists("CH01_0001.dvr"));
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1042)), "C:\\rec\\CH01_0001.dvr");
  EXPECT_EQ(boxes_.Count(), 0u);
}

// Each refusal says why in a box titled with the program's name, as its
// other boxes are, and nothing starts: no download, no file left.
TEST_F(BackupTest, StartRefusals) {
  SetMessageBoxAppName("nvr-client");  // as the application object names its boxes
  emu::DeviceConfig config;
  Open(config);
  SendMessage(desk_.Child(page_hwnd_, 1195), CB_SETCURSEL, 0, 0);
  Set(1040, "0");
  Start();
  desk_.WaitIdle();
  Set(1040, "5");
  Set(1041, "17");
  Start();
  desk_.WaitIdle();
  ASSERT_EQ(boxes_.Count(), 2u);
  EXPECT_EQ(boxes_.At(0).text, "The size of backup file is wrong");
  EXPECT_EQ(boxes_.At(1).text, "DVR doesn't contain the record data.");
  // An emptied channel is refused as the page says, and nothing starts.
  Set(1041, "");
  const std::size_t before = boxes_.Count();
  Start();
  desk_.WaitIdle();
  ASSERT_EQ(boxes_.Count(), before + 1);
  EXPECT_EQ(boxes_.At(before).text, "Please enter a positive integer.");
  // A file in a folder that is not there.
  Set(1041, "1");
  Set(1042, "C:\\no such folder\\CH01_0001.dvr");
  Start();
  desk_.WaitIdle();
  ASSERT_EQ(boxes_.Count(), before + 2);
  EXPECT_EQ(boxes_.At(before + 1).text, "Download file path is invalid.");
  // A dynamic download whose player lock cannot be made: its name is taken
  // (here by a folder where the lock's file would be).
  archive_test::RuntimeFolder runtime;
  std::filesystem::create_directory(kernel::RuntimeFolder() + "/mutex-NETWORKBK_" +
                                    std::to_string(GetTickCount()) + ".lock");
  Set(1042, "C:\\rec\\CH01_0001.dvr");
  desk_.Click(desk_.Child(page_hwnd_, 1475));  // Dynamic Download
  desk_.WaitIdle();
  Start();
  desk_.WaitIdle();
  ASSERT_EQ(boxes_.Count(), before + 3);
  EXPECT_EQ(boxes_.At(before + 2).text, "Create mutex error");
  for (std::size_t i = 0; i < boxes_.Count(); ++i)
    EXPECT_EQ(boxes_.At(i).caption, "nvr-client") << i;
  EXPECT_EQ(desk_.Find("#32770", "DVR-Network Backup"), 0u);
  EXPECT_EQ(Backups(device_->RequestLog()), "");
  EXPECT_FALSE(Exists("CH17_0001.dvr"));
  EXPECT_FALSE(Exists("CH01_0001.dvr"));
}

TEST_F(BackupTest, PresetFromTheSearchList) {
  emu::DeviceConfig config;
  config.disks = 0x3;
  // Channel byte 0 leaves the channel as it is.
  const BYTE preset[12] = {1, 1, 26, 2, 3, 4, 5, 6, 1, 0, 0, 0};
  std::memcpy(g_PlaybackRequest, preset, 12);
  Open(config);  // the page's activation consumes the block
  EXPECT_EQ(SendMessage(desk_.Child(page_hwnd_, 1195), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1041)), "1");
  SYSTEMTIME d{}, t{};
  SendMessage(desk_.Child(page_hwnd_, 239), DTM_GETSYSTEMTIME, 0, LPARAM(&d));
  SendMessage(desk_.Child(page_hwnd_, 238), DTM_GETSYSTEMTIME, 0, LPARAM(&t));
  EXPECT_EQ(d.wYear, 2026);
  EXPECT_EQ(d.wMonth, 2);
  EXPECT_EQ(d.wDay, 3);
  EXPECT_EQ(t.wHour, 4);
  EXPECT_EQ(t.wMinute, 5);
  EXPECT_EQ(t.wSecond, 6);
  for (BYTE b : g_PlaybackRequest) EXPECT_EQ(b, 0);
}

TEST_F(BackupTest, CancelReachesTheDeviceFrom1043) {
  for (const char* firmware : {"1042", "1043"}) {
    SCOPED_TRACE(firmware);
    emu::DeviceConfig config;
    config.faults.push_back(emu::ParseFault("backup mode=hold at=0"));
    Open(config, "626M", firmware);
    SendMessage(desk_.Child(page_hwnd_, 1195), CB_SETCURSEL, 0, 0);
    Start();
    HWND d = desk_.WaitFor("#32770", "DVR-Network Backup");
    ASSERT_NE(d, 0u);
    // The device holds after its first block.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (env_.Drive().Read("rec/CH01_0001.dvr").size() < 2048 &&
           std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
    // The Cancel button by its id: a status that arrives meanwhile renames it "Exit".
    ASSERT_NE(desk_.Child(d, IDCANCEL), 0u);
    desk_.Click(desk_.Child(d, IDCANCEL));
    desk_.WaitIdle();
    bool cancelled = false;
    for (const auto& r : device_->RequestLog()) cancelled |= r.path == "/CancelNB.cgi";
    EXPECT_EQ(cancelled, std::string(firmware) == "1043");
    EXPECT_EQ(desk_.Find("#32770", "DVR-Network Backup"), 0u);
    TearDown();
    ui_.reset();
    device_.reset();
    std::filesystem::remove(env_.Drive().Path("rec/CH01_0001.dvr"));
  }
}

TEST_F(BackupTest, FilePathOpensTheFolderPicker) {
  env_.Drive().Write("other/.keep", "");
  emu::DeviceConfig config;
  Open(config);
  PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1446, BN_CLICKED),
              LPARAM(GetDlgItem(page_hwnd_, 1446)));
  HWND picker = desk_.WaitFor("#32770", "Destination Path");
  ASSERT_NE(picker, 0u);
  desk_.WaitIdle();
  // The drive, its folder "other", chosen.
  HWND tree = desk_.Child(picker, 1315);
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  EXPECT_TRUE(archive_test::SelectTreeItem(tree, "other"));
  ASSERT_TRUE(testkit::ClickButton(desk_, picker, "OK"));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(desk_.Child(page_hwnd_, 1042)), "C:\\other\\CH01_0001.dvr");
  EXPECT_EQ(page_.m_bPathChosen, 1);
}
