// "Copy to CD" end to end: a backup from the emulated device, the "Write
// CD Setting" dialog at Start, and the finished file burnt on the download
// thread onto a pseudo-drive of the disc-writing library, read back with
// isoinfo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/network_backup.h"
#include "core/copy_program.h"
#include "core/transport.h"
#include "disc_fixture.h"
#include "emu/device.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"
#include "w32/user.h"
#include "writer_watch.h"

using namespace w32;

namespace {

std::string ReadBack(const std::string& image, const std::string& name) {
  std::string out;
  const std::string command =
      "/usr/bin/isoinfo -R -i '" + image + "' -x '/" + name + "' 2>/dev/null";
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// library: the disc-writing library named by the registry ("" none).
struct CopyToCdFixture : disctest::DiscFixture {
  explicit CopyToCdFixture(const std::string& library) : DiscFixture(library) {
    std::ofstream(home.Root() + "/disc.conf")
        << "scan = off\n"
        << "drive = Pseudo CD | " << Image() << " | cd | 20000 | blank\n";
    std::filesystem::create_directories(home.Root() + "/rec");
  }
  std::string Image() const { return home.Root() + "/cd.iso"; }
};

// A 652M with one disk and a recording of 64 KB.
std::unique_ptr<emu::Device> StartDevice() {
  emu::DeviceConfig config;
  config.check_cookies = false;
  config.model = "652M";
  config.disks = 1;
  config.backup_bytes = 64 * 1024;
  auto device = std::make_unique<emu::Device>(config);
  device->Start();
  return device;
}

// The "Network Backup" page in a sheet of the test's own, "Copy to CD"
// checked, against the device.
class CopyToCdPage {
 public:
  CopyToCdPage(CopyToCdFixture& f, emu::Device& device, testkit::Desktop& desk) : desk_(desk) {
    CAppState& a = *f.app;
    a.str_ProductID = "652M";
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_wWebPort = device.WebPort();
    a.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
    a.C_SettingINI.m_nWriteCDOption = 1;
    SetSessionCookie("c0ffee", 6);
    sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheetHwnd_ = desk.WaitFor("#32770", "Settings");
    pageHwnd_ = HWND(SendMessage(sheetHwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  ~CopyToCdPage() {
    if (HWND d = desk_.Find("#32770", "DVR-Network Backup"))
      PostMessage(d, WM_COMMAND, IDCANCEL, 0);
    desk_.WaitIdle();
    PostMessage(sheetHwnd_, WM_CLOSE, 0, 0);
    ui_->Join();
    ClearSessionCookie();
  }
  // Start, and OK in "Write CD Setting": the progress dialog (0 when none).
  HWND Start() {
    if (!pageHwnd_) return 0;
    SendMessage(desk_.Child(pageHwnd_, 1195), CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(desk_.Child(pageHwnd_, 1505), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    PostMessage(pageHwnd_, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
                LPARAM(GetDlgItem(pageHwnd_, 1068)));
    // Without a disc writer the download runs all the same.
    const HWND setting = desk_.WaitFor("#32770", "Write CD Setting");
    EXPECT_NE(setting, 0u) << "no disc writer";
    if (setting) {
      EXPECT_TRUE(testkit::ClickButton(desk_, setting, "OK"));
    }
    return desk_.WaitFor("#32770", "DVR-Network Backup");
  }
  // The dialog's status text once its button reads "Exit" (or `status`
  // shows), waited for in real time as a guard against a hang.
  std::string StatusOnceShown(HWND d, const std::string& status = "") {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      desk_.WaitIdle();
      const bool exit = desk_.Text(desk_.Child(d, 2)) == "Exit";  // the final status is shown
      const std::string text = desk_.Text(desk_.Child(d, 1448));
      if (exit || (!status.empty() && text == status)) return text;
      std::this_thread::yield();
    }
    return "<no status>";
  }

 private:
  testkit::Desktop& desk_;
  DownloadFilePage page_;
  CPropertySheet sheet_{"Settings"};
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheetHwnd_ = 0, pageHwnd_ = 0;
};

// The backup page's Start with "Copy to CD" checked, against the device:
// the download ends, its file is on the disc and no message was shown.
void BackUpOntoTheDisc(CopyToCdFixture& f, emu::Device& device, testkit::Desktop& desk) {
  disctest::ProgressBarRecorder bar;
  CopyToCdPage page(f, device, desk);
  const HWND d = page.Start();
  ASSERT_NE(d, 0u);
  EXPECT_EQ(page.StatusOnceShown(d), "Download process is finished");
  const std::string file = f.home.Root() + "/rec/CH01_0001.dvr";
  std::ifstream in(file, std::ios::binary);
  const std::string downloaded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  EXPECT_EQ(downloaded.size(), 64u * 1024);
  EXPECT_TRUE(ReadBack(f.Image(), "CH01_0001.dvr") == downloaded) << "the disc lacks the download";
  std::string shown;
  for (const std::string& text : f.boxes.Texts()) shown += "\"" + text + "\" ";
  EXPECT_EQ(shown, "");
}

}  // namespace

TEST(CopyToCd, TheFinishedBackupIsBurntOntoTheDisc) {
  CopyToCdFixture f(DISC_LIBRARY_PATH);
  auto device = StartDevice();
  testkit::Desktop desk;
  BackUpOntoTheDisc(f, *device, desk);
}

// A copy of the program made by the copy program writes discs with the
// library it took along, where nothing else names one.
TEST(CopyToCd, ACopyOfTheProgramWritesDiscsWithTheLibraryItTookAlong) {
  CopyToCdFixture f("");  // the registry names no library folder
  std::filesystem::copy_file(DISC_LIBRARY_PATH, f.Prog() + "/NeroAPI.dll");
  std::filesystem::create_directories(f.home.Root() + "/copy");
  testkit::Desktop desk;
  {
    clock::UseManual();
    CCopyProgramDlg copy(nullptr, "C:\\prog", "C:\\copy");
    testkit::UiThread ui([&] { return copy.DoModal(); });
    const HWND h = desk.WaitFor("#32770", "Copy Program");
    ASSERT_NE(h, 0u);
    desk.Advance(500);  // the copy runs once, half a second after the dialog opens
    const HWND ok = GetDlgItem(h, IDOK);
    for (int wait = 0; wait < 12 && !IsWindowEnabled(ok); ++wait) desk.WaitIdle();
    ASSERT_TRUE(IsWindowEnabled(ok)) << "the copy did not end";
    desk.Click(ok);
    EXPECT_EQ(ui.Join(), IDOK);
    clock::UseReal();
  }
  // The copy runs on its own: its program folder is the copy's, and the
  // original is gone.
  std::filesystem::remove_all(f.Prog());
  f.app->C_SettingINI.m_strProgramPath = "C:\\copy\\";
  auto device = StartDevice();
  BackUpOntoTheDisc(f, *device, desk);
  EXPECT_EQ(disctest::DiscFixture::RegistryFolder(), "<none>");
}

// A burn whose writer does not end: libburn's writer thread holds on after
// the drive went idle (or the drive never stops after the burn was
// cancelled). The operator's Exit ends the burn as aborted, at once where
// the writer holds on; without it the burn fails after a bounded wait. In
// either case nothing the writer holds is freed under it, the download
// thread ends, and the library's end frees it once the writer has gone.
// The page's own waits run on the manual clock: the progress dialog waits
// for its download thread until the burn has ended.
TEST(CopyToCd, ABurnWhoseWriterDoesNotEndEndsAbortedOrFailed) {
  const struct {
    const char* what;
    bool driveStaysBusy, exit;
    const char* said;
  } cases[] = {
      {"Exit while the writer holds on", false, true, "Write CD Error : user aborted"},
      {"a writer that never ends", false, false, "Write CD Error : burn failed"},
      {"Exit while the drive never stops", true, true, "Write CD Error : user aborted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock::UseManual();
    struct RealClockAfter {
      ~RealClockAfter() { clock::UseReal(); }
    } realClockAfter;
    {
      CopyToCdFixture f(DISC_LIBRARY_PATH);
      auto device = StartDevice();
      testkit::Desktop desk;
      disctest::ProgressBarRecorder bar;
      writer_watch::Watch(true);
      if (c.driveStaysBusy) {
        writer_watch::StayBusy();
      } else {
        writer_watch::Hold();
      }
      {
        CopyToCdPage page(f, *device, desk);
        const HWND d = page.Start();
        ASSERT_NE(d, 0u);
        if (c.driveStaysBusy) {
          EXPECT_EQ(page.StatusOnceShown(d, "Writing cd ..."), "Writing cd ...");
        } else {
          EXPECT_TRUE(writer_watch::WaitUntilParked());
        }
        if (c.exit) PostMessage(d, WM_COMMAND, IDCANCEL, 0);
        // The burn ends with its box while the writer still holds on; one
        // that waits for the writer ends once the writer is let go.
        const bool ended = f.boxes.WaitForCount(1, 60000);
        const std::vector<std::string> uses = writer_watch::Uses();
        if (!ended) writer_watch::LetGo();
        EXPECT_TRUE(ended) << "the burn waits for the writer";
        EXPECT_EQ(f.boxes.Texts(), std::vector<std::string>{c.said});
        EXPECT_EQ(uses, std::vector<std::string>{});
        if (!c.exit) {
          EXPECT_EQ(page.StatusOnceShown(d), "Download process is finished");
        }
        writer_watch::LetGo();
      }
      writer_watch::Watch(false);
    }  // the library's end
  }
}
