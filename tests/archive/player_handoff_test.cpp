// The hand-off of downloads to the player program, against the emulated
// device and a stub player (tests/archive/player) that logs what reaches it
// over the window channel.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/network_backup.h"
#include "archive/player_link.h"
#include "archive_test_util.h"
#include "core/process_threads.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/controls.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/proc.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    log_ = runtime_.Path() + "/player.log";
    script_ = runtime_.Path() + "/player.script";
    ::setenv("NVR_STUB_LOG", log_.c_str(), 1);
    ::setenv("NVR_STUB_SCRIPT", script_.c_str(), 1);
    std::filesystem::create_symlink(STUB_PLAYER, env_.Drive().Path("prog/VideoPlayer"));
  }
  void Open(const std::string& script, emu::DeviceConfig config = {}) {
    std::ofstream(script_) << script << "\n";
    config.check_cookies = false;
    config.model = "652M";
    config.disks = 1;
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();
    CAppState& a = env_.App();
    a.str_ProductID = "652M";
    a.str_FWVersion = "1050";
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_wWebPort = device_->WebPort();
    a.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
    a.C_SettingINI.m_nDynamicDownloadOption = 1;
    SetSessionCookie("c0ffee", 6);
    sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheet_hwnd_ = desk_.WaitFor("#32770", "Settings");
    ASSERT_NE(sheet_hwnd_, 0u);
    page_hwnd_ = HWND(SendMessage(sheet_hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page_hwnd_, 0u);
    SendMessage(desk_.Child(page_hwnd_, 1195), CB_SETCURSEL, 0, 0);
  }
  void TearDown() override {
    if (ui_) {
      CloseDialog();
      PostMessage(sheet_hwnd_, WM_CLOSE, 0, 0);
      ui_->Join();
    }
    ClearSessionCookie();
    ::unsetenv("NVR_STUB_LOG");
    ::unsetenv("NVR_STUB_SCRIPT");
  }
  void CloseDialog() {
    if (HWND d = desk_.Find("#32770", "DVR-Network Backup")) {
      PostMessage(d, WM_COMMAND, IDCANCEL, 0);
      desk_.WaitIdle();
    }
  }
  HWND Start() {
    PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
                LPARAM(GetDlgItem(page_hwnd_, 1068)));
    return desk_.WaitFor("#32770", "DVR-Network Backup");
  }
  // Waits (real time: the player runs on it) until `done` holds, keeping
  // the windows' queues served unless the user-interface thread is blocked
  // outside its message loop. It gives up only after minutes: a guard
  // against a hang that a loaded machine never reaches.
  bool Until(const std::function<bool()>& done, bool serve = true) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < end) {
      if (serve) desk_.WaitIdle();
      if (done()) return true;
      std::this_thread::yield();
    }
    return false;
  }
  std::string Status(HWND d) {
    if (!Until([&] { return desk_.Text(desk_.Child(d, 2)) == "Exit"; })) return "<no status>";
    return desk_.Text(desk_.Child(d, 1448));
  }
  std::vector<std::string> Log() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The log lines that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  bool WaitLine(const std::string& prefix, std::size_t count = 1, bool serve = true) {
    return Until([&] { return Lines(prefix).size() >= count; }, serve);
  }
  bool Ready() { return __atomic_load_n(&env_.App().dw_PlayerReady, __ATOMIC_ACQUIRE) != 0; }
  std::string Native(const std::string& name) { return env_.Drive().Path("rec/" + name); }

  archive_test::RuntimeFolder runtime_;
  archive_test::AppOnTempDrive env_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  std::string log_, script_;
  std::unique_ptr<emu::Device> device_;
  DownloadFilePage page_;
  CPropertySheet sheet_{"Settings"};
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_hwnd_ = 0, page_hwnd_ = 0;
};

}  // namespace

TEST_F(PlayerTest, GrowingFileFollowedByThePlayer) {
  emu::DeviceConfig config;
  config.backup_bytes = 1 << 20;
  config.faults.push_back(emu::ParseFault("backup mode=gate at=0"));
  Open("buffer=0 read owned", config);
  const DWORD tick = GetTickCount();
  HWND d = Start();
  ASSERT_NE(d, 0u);
  // The data waits until the player has answered the dialog.
  ASSERT_TRUE(Until([&] { return Ready(); }));
  EXPECT_EQ(env_.App().dw_PlayerNotifyBytes, 102400u);
  device_->OpenBackupGate();
  EXPECT_EQ(Status(d), "Download process is finished");
  ASSERT_TRUE(WaitLine("notice end"));

  const auto args = Lines("args");
  ASSERT_EQ(args.size(), 1u);
  EXPECT_EQ(args[0], "args " + Native("CH01_0001.dvr") + " DYNAMICLOAD=1");
  // The first listed window is owned by the player's main window, which is
  // the one addressed.
  const std::string mutexName = "NETWORKBK_" + std::to_string(tick);
  EXPECT_EQ(Lines("copydata"),
            std::vector<std::string>{"copydata 2 32 " + mutexName + " main from-window 1"});
  EXPECT_EQ(Lines("notice attach"), std::vector<std::string>{"notice attach main 0 1"});
  const auto notices = Lines("notice newdata");
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices[0], "notice newdata main 0 104448");  // after the 51st block of 2048
  long long announced = 0;
  for (const auto& n : notices) announced += std::stoll(Split(n)[4]);
  EXPECT_EQ(announced, 1 << 20);
  EXPECT_EQ(Lines("notice end"), std::vector<std::string>{"notice end main 0 0"});
  // Under the mutex the player only ever sees whole blocks.
  ASSERT_TRUE(WaitLine("read", notices.size()));
  for (const auto& r : Lines("read")) EXPECT_EQ(Split(r)[2], "whole") << r;
  // A player that follows the download keeps PLAY hidden.
  EXPECT_FALSE(desk_.Visible(desk_.Child(d, 1068)));
  CloseDialog();

  // The next dynamic download goes to the running player.
  EXPECT_EQ(Status(Start()), "Download process is finished");
  ASSERT_TRUE(WaitLine("copydata", 2));
  EXPECT_EQ(Lines("copydata")[1], "copydata 1 1024 C:\\rec\\CH01_0002.dvr main from-window 1");
  EXPECT_EQ(Lines("args").size(), 1u);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(PlayerTest, ThresholdsAndAStoppedPlayer) {
  struct Case {
    const char* script;
    DWORD threshold;
    bool stopped;
  };
  for (const Case& c : {Case{"buffer=64", 65536, false}, Case{"buffer=0 refuse", 102400, true}}) {
    SCOPED_TRACE(c.script);
    emu::DeviceConfig config;
    config.backup_bytes = 256 * 1024;
    config.faults.push_back(emu::ParseFault("backup mode=gate at=0"));
    config.faults.push_back(emu::ParseFault("backup mode=drop at=1"));
    Open(c.script, config);
    HWND d = Start();
    ASSERT_NE(d, 0u);
    ASSERT_TRUE(Until([&] {
      return Ready() &&
             (!c.stopped || __atomic_load_n(&env_.App().dw_PlayerStopped, __ATOMIC_ACQUIRE) != 0);
    }));
    EXPECT_EQ(env_.App().dw_PlayerNotifyBytes, c.threshold);
    device_->OpenBackupGate();
    EXPECT_EQ(Status(d), "Download process is finished");
    CloseDialog();
    // A second download whose connection drops: the error notice goes to
    // the player in any case.
    EXPECT_EQ(Status(Start()), "Download file is failed!");
    ASSERT_TRUE(WaitLine("notice error"));
    EXPECT_EQ(Lines("notice error").back(), "notice error main 0 4026531842");
    if (c.stopped) {
      EXPECT_TRUE(Lines("notice newdata").empty());
      EXPECT_TRUE(Lines("notice end").empty());
    } else {
      EXPECT_EQ(Lines("notice newdata")[0], "notice newdata main 0 67584");
      EXPECT_EQ(Lines("notice end"), std::vector<std::string>{"notice end main 0 0"});
    }
    TearDown();
    ui_.reset();
    device_.reset();
    // The player goes with the thread that started it: the next case waits
    // until its window is gone, so that it starts a player of its own.
    const HWND player = PlayerWindow();
    ASSERT_TRUE(Until([&] {
      DWORD pid = 1;
      GetWindowThreadProcessId(player, &pid);
      return pid == 0;
    }));
    std::filesystem::remove(log_);
    for (const char* f : {"rec/CH01_0001.dvr", "rec/CH01_0002.dvr"})
      std::filesystem::remove(env_.Drive().Path(f));
    ::setenv("NVR_STUB_LOG", log_.c_str(), 1);
    ::setenv("NVR_STUB_SCRIPT", script_.c_str(), 1);
  }
}

// The operator's Cancel while the data flows is no network error: the player
// hears that the download ended without complete data, and nothing else.
TEST_F(PlayerTest, CancelWhileTheDataFlowsEndsTheDownloadWithoutAnError) {
  emu::DeviceConfig config;
  config.backup_bytes = 1 << 20;
  config.faults.push_back(emu::ParseFault("backup mode=gate at=0"));
  config.faults.push_back(emu::ParseFault("backup mode=stall at=2"));
  Open("buffer=0", config);
  HWND d = Start();
  ASSERT_NE(d, 0u);
  ASSERT_TRUE(Until([&] { return Ready(); }));
  device_->OpenBackupGate();
  ASSERT_TRUE(Until([&] { return env_.Drive().Read("rec/CH01_0001.dvr").size() >= 4096; }));
  // The Cancel button by its id: a status that arrives meanwhile renames it "Exit".
  ASSERT_NE(desk_.Child(d, IDCANCEL), 0u);
  desk_.Click(desk_.Child(d, IDCANCEL));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Find("#32770", "DVR-Network Backup"), 0u);
  ASSERT_TRUE(WaitLine("notice end"));
  EXPECT_EQ(Lines("notice end"), std::vector<std::string>{"notice end main 1 0"});
  EXPECT_TRUE(Lines("notice error").empty());
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(PlayerTest, AnExitedPlayerIsReplaced) {
  emu::DeviceConfig config;
  config.backup_bytes = 8192;
  config.faults.push_back(emu::ParseFault("backup mode=gate at=0"));
  Open("buffer=0 exit-on-end", config);
  HWND d = Start();
  ASSERT_TRUE(Until([&] { return Ready(); }));
  device_->OpenBackupGate();
  EXPECT_EQ(Status(d), "Download process is finished");
  ASSERT_TRUE(WaitLine("exit"));
  const HWND first = env_.App().h_PlayerWindow;
  // Once its channel is gone the window belongs to no process.
  ASSERT_TRUE(Until([&] {
    DWORD pid = 1;
    GetWindowThreadProcessId(first, &pid);
    return pid == 0;
  }));
  CloseDialog();
  clock::Advance(1000);
  EXPECT_EQ(Status(Start()), "Download process is finished");
  ASSERT_TRUE(WaitLine("copydata", 2));
  const auto copies = Lines("copydata");
  EXPECT_EQ(Lines("args").size(), 2u);
  EXPECT_NE(Split(copies[0])[3], Split(copies[1])[3]);
  EXPECT_EQ(Split(copies[1])[1], "2");
  EXPECT_NE(env_.App().h_PlayerWindow, first);
}

TEST_F(PlayerTest, APlayerThatNeverIdlesIsGivenUpAfterTenSeconds) {
  emu::DeviceConfig config;
  config.backup_bytes = 8192;
  Open("never-idle", config);
  PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
              LPARAM(GetDlgItem(page_hwnd_, 1068)));
  ASSERT_TRUE(WaitLine("args", 1, false));
  ASSERT_TRUE(kernel::WaitUntilBlocked(ui_->Id()));
  EXPECT_EQ(boxes_.Count(), 0u);
  clock::Advance(kPlayerIdleWaitMs);
  ASSERT_TRUE(boxes_.WaitForCount(1));
  EXPECT_EQ(boxes_.At(0).text, "Execuate player is failed");
  EXPECT_EQ(env_.App().dw_PlayerProcessId, 0u);
  // The download goes on without a player.
  HWND d = desk_.WaitFor("#32770", "DVR-Network Backup");
  EXPECT_EQ(Status(d), "Download process is finished");
  EXPECT_EQ(env_.Drive().Read("rec/CH01_0001.dvr").size(), 8192u);
}

TEST_F(PlayerTest, PlayStartsTheConversionASecondLater) {
  emu::DeviceConfig config;
  config.backup_bytes = 8192;
  env_.App().C_SettingINI.m_nDynamicDownloadOption = 0;
  ASSERT_EQ(InitProcessResource(), 1);
  Open("", config);
  env_.App().C_SettingINI.m_nDynamicDownloadOption = 0;
  CheckDlgButton(page_hwnd_, 1475, BST_UNCHECKED);
  SendMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1475, BN_CLICKED), 0);
  HWND d = Start();
  EXPECT_EQ(Status(d), "Download process is finished");
  EXPECT_TRUE(Lines("args").empty());  // no dynamic player
  // The page waits a second on its own thread before it asks for the start:
  // the clock moves in steps until the player is there.
  PostMessage(d, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED), LPARAM(GetDlgItem(d, 1068)));
  // The clock moves only to the end of a timed wait the page's thread is
  // blocked in (its second, or a timer of its windows): a thread woken by the
  // click but not yet running still counts as blocked in its message wait,
  // which has no time-out, so nothing moves until it has taken the click.
  // The player, a process of its own, is waited for meanwhile.
  std::uint64_t advanced = 0;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(3);  // hang guard
  while (Lines("args").empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the player never started";
    const std::uint64_t due = kernel::BlockedDeadline(ui_->Id(), 100);
    const std::uint64_t now = clock::NowMs();
    if (due != 0 && due != UINT64_MAX && due > now) {
      clock::Advance(due - now);
      advanced += due - now;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_TRUE(WaitLine("args", 1, false));
  ASSERT_EQ(Lines("args").size(), 1u);
  EXPECT_GE(advanced, 1000u);
  EXPECT_EQ(Lines("args")[0], "args " + Native("CH01_0001.dvr") + " CONVERT=0");
  clock::UseReal();
  ExitProcessResource();
}

TEST(PlayerStart, PlayArgumentVector) {
  archive_test::RuntimeFolder runtime;
  archive_test::AppOnTempDrive env;
  const std::string log = runtime.Path() + "/player.log";
  ::setenv("NVR_STUB_LOG", log.c_str(), 1);
  ::setenv("NVR_STUB_SCRIPT", "/nonexistent", 1);
  std::filesystem::create_symlink(STUB_PLAYER, env.Drive().Path("prog/VideoPlayer"));
  env.Drive().Write("rec/a b.qmk", "x");
  ASSERT_EQ(StartPlayerProgram(
                "C:\\rec\\a b.qmk", nullptr,
                CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS),
            1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(3);  // hang guard
  std::string line;
  while (line.empty() && std::chrono::steady_clock::now() < end) {
    std::ifstream in(log);
    std::getline(in, line);
    std::this_thread::yield();
  }
  EXPECT_EQ(line, "args " + env.Drive().Path("rec/a b.qmk"));
  ::unsetenv("NVR_STUB_LOG");
  ::unsetenv("NVR_STUB_SCRIPT");
}

TEST(WindowFinder, FiltersAndLookups) {
  testkit::Desktop desk;
  WNDCLASSEXA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "FinderProbe";
  RegisterClassEx(&wc);
  HWND shown = CreateWindowEx(0, "FinderProbe", "shown", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0,
                              0, nullptr);
  HWND hidden =
      CreateWindowEx(0, "FinderProbe", "hidden", WS_POPUP, 0, 0, 10, 10, shown, 0, 0, nullptr);
  struct Case {
    DWORD filter;
    bool shownListed, hiddenListed;
  };
  for (const Case& c :
       {Case{0, true, true}, Case{CWindowFinder::kVisibleOnly, true, false},
        Case{CWindowFinder::kHiddenOnly, false, true}, Case{CWindowFinder::kTopOnly, true, false},
        Case{CWindowFinder::kChildOnly, false, true},
        Case{CWindowFinder::kExcludeClasses, false, false}}) {
    CWindowFinder finder;
    finder.AddExcludedClass("FinderProbe");
    finder.m_dwFilter = c.filter;
    const HWND found = finder.FindProcessWindow(DWORD(::getpid()));
    (void)found;
    bool s = false, h = false;
    for (int i = 0; i < finder.GetCount(); ++i) {
      s |= finder.GetWindowAt(i) == shown;
      h |= finder.GetWindowAt(i) == hidden;
      if (finder.GetWindowAt(i) == shown) {
        EXPECT_EQ(std::string(finder.GetClassNameAt(i)), "FinderProbe");
        EXPECT_EQ(std::string(finder.GetWindowTextOf(shown)), "shown");
        EXPECT_EQ(std::string(finder.GetModuleNameAt(i)), "");
      }
    }
    EXPECT_EQ(s, c.shownListed) << c.filter;
    EXPECT_EQ(h, c.hiddenListed) << c.filter;
  }
  CWindowFinder finder;
  EXPECT_EQ(finder.FindProcessWindow(DWORD(::getpid()) + 1000000), 0u);
  EXPECT_EQ(finder.GetEntryAt(-1), nullptr);
  DestroyWindow(hidden);
  DestroyWindow(shown);
}
