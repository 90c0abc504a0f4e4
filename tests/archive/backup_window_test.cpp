// Network backup through the program's own windows: the main window's
// SYSTEM CONFIG, the settings sheet's "Network Backup" page and its progress
// dialog, against the emulated device; with "Copy to CD", the disc-writing
// library of the program folder and its "Image Recorder".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../liveview/main_window_fixture.h"
#include "archive_test_util.h"
#include "config/system_sheet.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/filedialog.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/presenter.h"
#include "w32/testkit_cfg.h"
#include "w32/testkit_fs.h"

using namespace w32;
using liveview_test::Eventually;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file of an ISO 9660 image, as isoinfo reads it.
std::string ReadFromImage(const std::string& image, const std::string& name) {
  std::string out;
  const std::string command =
      "/usr/bin/isoinfo -R -i '" + image + "' -x '/" + name + "' 2>/dev/null";
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = ::getenv(name)) old_ = v;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class BackupWindowTest : public liveview_test::MainWindowTest {
 protected:
  // A registry that names no disc library, drive C: of the test's own, and
  // the disc-writing library's own settings: no drive but the image recorder.
  BackupWindowTest() : discConfig_("NVR_DISC_CONFIG", drive_.Path("disc.conf")) {
    std::ofstream(drive_.Path("disc.conf")) << "scan = off\n";
  }

  // The settings sheet opened with SYSTEM CONFIG, its "Network Backup" page
  // chosen in the page tree.
  HWND OpenBackupPage() {
    Click(IDC_SYSTEM_CONFIG);
    sheet_ = desktop_->WaitFor("#32770", "System setting");
    if (!sheet_) return 0;
    SetWindowPos(sheet_, 0, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    desktop_->WaitIdle();
    const HWND tree = app_.p_SystemSheet->GetTreeControl()->m_hWnd;
    archive_test::SelectTreeItem(tree, "Network Backup");
    desktop_->WaitIdle();
    const HWND page = HWND(SendMessage(sheet_, PSM_GETCURRENTPAGEHWND, 0, 0));
    return page == app_.p_SystemSheet->m_DownloadFilePage.m_hWnd ? page : 0;
  }
  // Logs in, opens "Network Backup" and starts a download of 100 MB from
  // the first disk.
  void StartDownload(const emu::DeviceConfig& cfg, const liveview_test::Options& o) {
    Start(cfg, o);
    Eventually([&] { return app_.f_VideoActive != 0; });
    const HWND page = OpenBackupPage();
    SendMessage(desktop_->Child(page, 1195), CB_SETCURSEL, 0, 0);
    SetWindowText(desktop_->Child(page, 1040), "100");
    desktop_->Click(desktop_->Child(page, 1068));  // Start
  }
  // The progress dialog (the page frame of the sheet carries the same caption).
  HWND ProgressDialog() {
    for (HWND h : desktop_->TopLevels())
      if (desktop_->Text(h) == "DVR-Network Backup") return h;
    return 0;
  }

  testkit::TempHome home_;
  testkit::TempDrive drive_;
  ScopedEnv discConfig_;
  HWND sheet_ = 0;
};

}  // namespace

// "Copy to CD" from the program folder as the build makes it: no disc
// library named anywhere, the one beside the program is found; the "Image
// Recorder" asks for its image file, and the image holds the download.
TEST_F(BackupWindowTest, CopyToCdWritesTheDownloadIntoAnImageFile) {
  for (const char* folder : {"prog", "rec", "out"})
    std::filesystem::create_directories(drive_.Path(folder));
  // The program folder: the client's, with its disc-writing library.
  std::filesystem::copy_file(std::string(NVR_CLIENT_FOLDER) + "/NeroAPI.dll",
                             drive_.Path("prog/NeroAPI.dll"));
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.backup_bytes = 96 * 1024;
  liveview_test::Options o;
  o.beforeWindow = [this](emu::Device&) {
    app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
    app_.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
  };
  Start(cfg, o);
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  const HWND page = OpenBackupPage();
  ASSERT_NE(page, 0u);
  SendMessage(desktop_->Child(page, 1195), CB_SETCURSEL, 0, 0);
  desktop_->Click(desktop_->Child(page, 1505));  // Copy to CD
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(SendMessage(desktop_->Child(page, 1505), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  desktop_->Click(desktop_->Child(page, 1068));  // Start
  const HWND setting = desktop_->WaitFor("#32770", "Write CD Setting");
  ASSERT_NE(setting, 0u);
  const HWND drives = desktop_->Child(setting, 1195);
  ASSERT_EQ(SendMessage(drives, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(desktop_->Text(drives), "Image Recorder");
  ASSERT_TRUE(testkit::ClickButton(*desktop_, setting, "OK"));
  // After the download the image recorder asks where its image goes.
  const HWND open = desktop_->WaitFor("#32770", "Open", 60000);
  ASSERT_NE(open, 0u);
  const HWND name = desktop_->Child(open, kFileNameEdit);
  EXPECT_EQ(desktop_->Text(name), "Image.nrg");
  SetWindowText(name, "C:\\out\\backup.iso");
  ASSERT_TRUE(testkit::ClickButton(*desktop_, open, "&Open"));
  HWND dialog = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        dialog = ProgressDialog();
        return dialog &&
               desktop_->Text(desktop_->Child(dialog, 1448)) == "Download process is finished";
      },
      60));
  const std::string downloaded = ReadFile(drive_.Path("rec/CH01_0001.dvr"));
  ASSERT_EQ(downloaded.size(), 96u * 1024);
  EXPECT_EQ(ReadFromImage(drive_.Path("out/backup.iso"), "CH01_0001.dvr"), downloaded);
  for (const auto& text : boxes_.Texts()) ADD_FAILURE() << text;
  ASSERT_TRUE(testkit::ClickButton(*desktop_, dialog, "Exit"));
  ASSERT_TRUE(desktop_->WaitIdle());
  Click(IDC_SYSTEM_CONFIG);  // the sheet goes
}

// A backup of a stretch the device holds no data for: the dialog says so,
// and no empty ".dvr" is left to pass for a download; the page offers the
// same name again.
TEST_F(BackupWindowTest, ABackupWithoutDataSaysSoAndLeavesNoFile) {
  std::filesystem::create_directories(drive_.Path("rec"));
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.faults.push_back(emu::ParseFault("backup mode=nodata"));
  liveview_test::Options o;
  o.beforeWindow = [this](emu::Device&) {
    app_.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
  };
  Start(cfg, o);
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  const HWND page = OpenBackupPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desktop_->Text(desktop_->Child(page, 1042)), "C:\\rec\\CH01_0001.dvr");
  SendMessage(desktop_->Child(page, 1195), CB_SETCURSEL, 0, 0);
  desktop_->Click(desktop_->Child(page, 1068));  // Start
  HWND dialog = 0;
  ASSERT_TRUE(Eventually(
      [&] {
        dialog = ProgressDialog();
        return dialog && desktop_->Text(desktop_->Child(dialog, IDCANCEL)) == "Exit";
      },
      60));
  EXPECT_EQ(desktop_->Text(desktop_->Child(dialog, 1448)), "DVR doesn't contain the record data.");
  EXPECT_FALSE(std::filesystem::exists(drive_.Path("rec/CH01_0001.dvr")));
  ASSERT_TRUE(testkit::ClickButton(*desktop_, dialog, "Exit"));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(desktop_->Text(desktop_->Child(page, 1042)), "C:\\rec\\CH01_0001.dvr");
  EXPECT_TRUE(std::filesystem::is_empty(drive_.Path("rec")));
  for (const auto& text : boxes_.Texts()) ADD_FAILURE() << text;
  Click(IDC_SYSTEM_CONFIG);  // the sheet goes
}

// The window manager's close of the main window during a download ends the
// program at once (status 0) and, as Cancel does, stops the download and
// removes its partial ".dvr": the device holds after its third block of a
// 100 MB request.
TEST_F(BackupWindowTest, TheWindowManagersCloseDuringADownloadLeavesNoPartialFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path folder = liveview_test::DeathTestFolder("nvr_backup_close_");
  const CString windowsFolder = fs::ToWindowsPath(folder.string()).c_str();
  const std::filesystem::path partial = folder / "CH01_0001.dvr";
  EXPECT_EXIT(
      {
        emu::DeviceConfig cfg;
        cfg.model = "626M";
        cfg.faults.push_back(emu::ParseFault("backup mode=hold at=2"));
        liveview_test::Options o;
        o.beforeWindow = [&](emu::Device&) {
          app_.C_SettingINI.m_strNetworkFileDirectory = windowsFolder + "\\";
        };
        StartDownload(cfg, o);
        Eventually([&] {
          std::error_code e;
          return std::filesystem::file_size(partial, e) == 3 * 2048;
        });
        // The title bar's close as the window manager asks for it.
        user::InjectSysCommand(hwnd_, SC_CLOSE);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// A player that stopped while it held its lock on the growing file (it took
// the lock at its first notice of new data and keeps it): the window
// manager's close of the main window still ends the program (status 0),
// with the download stopped and its partial ".dvr" removed. From the close
// on, the program runs on the manual clock, moved to each deadline its
// window's thread waits for, so the bound on the wait for the lock passes
// without real time.
TEST_F(BackupWindowTest, APlayerHoldingItsLockDoesNotKeepTheCloseFromEndingTheDownload) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path folder = liveview_test::DeathTestFolder("nvr_backup_held_lock_");
  if (!::testing::internal::InDeathTestChild()) {
    std::filesystem::create_directories(folder / "rec");
    std::filesystem::create_directories(folder / "run");
    std::filesystem::permissions(folder / "run", std::filesystem::perms::owner_all);
    std::ofstream(folder / "player.script") << "buffer=0 hold\n";
  }
  const CString windowsFolder = fs::ToWindowsPath((folder / "rec").string()).c_str();
  const std::filesystem::path partial = folder / "rec" / "CH01_0001.dvr";
  EXPECT_EXIT(
      {
        // The player: the stub of the hand-off tests as the program folder's.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", (folder / "run").string());
        const ScopedEnv log("NVR_STUB_LOG", (folder / "player.log").string());
        const ScopedEnv script("NVR_STUB_SCRIPT", (folder / "player.script").string());
        std::filesystem::create_directories(drive_.Path("prog"));
        std::filesystem::create_symlink(STUB_PLAYER, drive_.Path("prog/VideoPlayer"));
        emu::DeviceConfig cfg;
        cfg.model = "626M";
        cfg.backup_bytes = 1 << 20;
        cfg.faults.push_back(emu::ParseFault("backup mode=gate at=0"));
        liveview_test::Options o;
        o.beforeWindow = [&](emu::Device&) {
          app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
          app_.C_SettingINI.m_strNetworkFileDirectory = windowsFolder + "\\";
          app_.C_SettingINI.m_nDynamicDownloadOption = 1;
        };
        StartDownload(cfg, o);
        // The data flows once the player has answered; it takes the lock at
        // its first notice.
        Eventually([&] { return __atomic_load_n(&app_.dw_PlayerReady, __ATOMIC_ACQUIRE) != 0; });
        device_->OpenBackupGate();
        Eventually([&] {
          return ReadFile((folder / "player.log").string()).find("\nhold\n") != std::string::npos;
        });
        clock::UseManual();
        user::InjectSysCommand(hwnd_, SC_CLOSE);
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < guard) {
          const std::uint64_t due = kernel::BlockedDeadline(ui_->Id(), 100);
          const std::uint64_t now = clock::NowMs();
          if (due != 0 && due != UINT64_MAX && due > now) {
            clock::Advance(due - now);
          } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
        std::_Exit(3);  // the program runs on
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "rec"));
  std::filesystem::remove_all(folder);
}
