// The firmware upgrade dialog and its four workers, driven through the test
// kit against the emulated device on loopback. Pauses and socket time-outs
// run on the manual clock: the tests advance it while they wait for what
// the device or the dialog shows.

#include "config/upgrade_fw_dlg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../eventually.h"
#include "config/dlg_get_path.h"
#include "config/firmware_workers.h"
#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/cgi_request.h"
#include "core/transport.h"
#include "emu/device.h"
#include "firmware_writer.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/presenter.h"
#include "w32/session_end.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_filedialog.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;
using std::chrono::milliseconds;

constexpr char kFlashNow[] = "Overwrite flash right now.It will take 1 ~ 2 minutes.";
constexpr char kUpgradeError[] = "Upgrade firmware error";
// How long a device flashing stays away, in the tests that see it go down.
constexpr int kFlashingMs = 60000;

// The request line's target ("/UpgradeFW.cgi?Upgrade=Start&...").
std::string Target(const emu::Request& r) {
  const size_t start = r.raw.find(' ') + 1;
  return r.raw.substr(start, r.raw.find(" HTTP/1.1") - start);
}

class UpgradeFwDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
    ClearSessionCookie();
    CSettingINI& s = app_.C_SettingINI;
    s.m_strProgramPath = "C:\\prog\\";
    drive_.Write("prog/readme.txt", "");
    s.m_strUpgradeFWPath = "C:\\fw\\";
    s.m_strUpgradeDVRFWPath = "C:\\dvr";
    std::lock_guard<std::mutex> guard(SessionTextLock());
    g_strLocalAddress = "127.0.0.1";
  }
  void TearDown() override {
    if (ui_ && !ui_->Done()) {
      // Closed as the operator closes it: the cancel ends any worker first.
      HWND h = Dialog();
      if (h) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
      Until([&] { return ui_->Done(); });
    }
    EndRound();
    kernel::SetSessionEndHandler(nullptr);
    kernel::ResetSessionEndForTesting();
    clock::UseReal();
    g_lpApp = nullptr;
  }
  // The end of a dialog's run (of the test, or of one case of a table): its
  // thread gone, the upload worker ended, the device stopped.
  void EndRound() {
    ui_.reset();
    if (app_.h_UpgradeFirmwareThread) {
      TerminateThread(app_.h_UpgradeFirmwareThread, 31);
      CloseHandle(app_.h_UpgradeFirmwareThread);
      app_.h_UpgradeFirmwareThread = 0;
    }
    if (dev_) dev_->Stop();
  }

  // A device that goes down to flash stays away `rebootMs`; the tests whose
  // worker asks the device after an unanswered reboot unit keep it away
  // long, as a device flashing is, so that the question never meets it back
  // up with its sessions forgotten.
  void StartDevice(const std::string& model, const std::string& fw, bool cookies = true,
                   int flashDelayMs = 50, int rebootMs = 20) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.firmware = fw;
    cfg.check_cookies = cookies;
    cfg.reboot_ms = rebootMs;
    cfg.flash_delay_ms = flashDelayMs;
    dev_ = std::make_unique<emu::Device>(cfg);
    dev_->Start();
    {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      app_.C_SettingINI.m_strServerName = "127.0.0.1";
      app_.C_SettingINI.m_wWebPort = dev_->WebPort();
    }
    app_.str_ProductID = model.c_str();
    app_.str_FWVersion = fw.c_str();
    if (cookies) LogIn();
    dev_->ClearRequestLog();
  }

  // Logs in to the device; the new session's cookie becomes the program's.
  void LogIn() {
    char reply[1024] = {};
    LONG length = 0;
    ASSERT_EQ(IxtalSendCommand(CGI_LOGIN, "/Login.cgi?Username=admin&Password=admin", nullptr, 0,
                               nullptr, reply, sizeof reply - 1, &length, 15, 15),
              1);
    const std::string text = reply;
    const size_t at = text.find("Session-ID=") + 11;
    cookie_ = text.substr(at, text.find(';', at) - at);
    SetSessionCookie(cookie_.data(), cookie_.size());
  }

  // Reads a live stream of the program's session until the device closes
  // it, which it does once the session expired.
  void WaitForTheSessionToExpire() {
    CBlockingSocket stream;
    stream.Create(SOCK_STREAM);
    stream.Connect(CSocketAddress("127.0.0.1", dev_->WebPort()));
    const CString head =
        BuildRawRequest("Getvideo.cgi", CString("Cookie=") + cookie_.c_str(), "127.0.0.1");
    stream.Write(head, head.GetLength(), 10);
    char bytes[4096];
    while (stream.Receive(bytes, sizeof bytes, 30) > 0) {
    }
    stream.Close();
  }

  HWND Open() {
    worker_ = 0;
    ui_ = std::make_unique<testkit::UiThread>([this] {
      CUpgradeFWDlg dlg;
      dialog_ = &dlg;
      const INT_PTR result = dlg.DoModal();
      std::lock_guard<std::mutex> guard(dialogLock_);
      dialog_ = nullptr;
      return result;
    });
    HWND h = desk_.WaitFor("#32770", "Upgrade Firware");
    EXPECT_NE(h, 0u);
    desk_.WaitIdle();
    return h;
  }
  HWND Dialog() { return desk_.Find("#32770", "Upgrade Firware"); }
  // Presses Upgrade and notes the upload worker's thread once the dialog's
  // thread is idle after starting it: the image worker's is in the shared
  // state, the folder worker's in the dialog (read while the dialog lives).
  void Upgrade(HWND h) {
    desk_.Click(GetDlgItem(h, IDC_FW_UPGRADE));
    desk_.WaitIdle();
    worker_ = app_.h_UpgradeFirmwareThread ? app_.dw_UpgradeFirmwareThreadId : 0;
    std::lock_guard<std::mutex> guard(dialogLock_);
    if (!worker_ && dialog_) worker_ = dialog_->m_dwUpgradeThreadId;
  }
  // Waits for `done`, running out on the manual clock the waits of at most
  // `longest` ms (the workers' pauses, the dialog's waits for its worker) of
  // the given threads as they block in them, the earliest first. Their
  // socket time-outs and longer waits never run out, so a device's answer
  // on its way is never overtaken, however slow the machine; short socket
  // time-outs do with `sockets`, for a device that will not answer.
  bool RunShortWaits(std::initializer_list<DWORD> ids, const std::function<bool()>& done,
                     std::uint64_t longest = 3000, bool sockets = false) {
    return testsupport::Eventually(
        [&] {
          if (done()) return true;
          std::uint64_t next = UINT64_MAX;
          for (DWORD id : ids) {
            bool onSocket = false;
            const std::uint64_t deadline = id ? kernel::BlockedDeadline(id, 5, &onSocket) : 0;
            if (deadline != 0 && (sockets || !onSocket) && deadline <= clock::NowMs() + longest)
              next = std::min(next, deadline);
          }
          if (next != UINT64_MAX) clock::AdvanceTo(next);
          return done();
        },
        120);
  }
  HWND Item(int id) { return GetDlgItem(Dialog(), id); }
  // Does what the operator does (`act`, on a thread of its own: a click
  // waits until the dialog is idle) while the dialog's short waits run out
  // on the manual clock.
  bool Act(const std::function<void()>& act) {
    std::atomic<bool> done{false};
    std::thread actor([&] {
      act();
      done = true;
    });
    const bool ok = RunShortWaits({ui_->Id()}, [&] { return done.load(); });
    actor.join();
    return ok;
  }

  // Waits for `done`, advancing the manual clock by `step` whenever a short
  // real wait brings nothing; false when it never holds.
  bool Until(const std::function<bool()>& done, std::uint64_t step = 500, int rounds = 600) {
    for (int i = 0; i < rounds; ++i) {
      if (dev_ ? dev_->WaitUntil(done, milliseconds(10)) : done()) return true;
      if (clock::IsManual()) clock::Advance(step);
    }
    return done();
  }
  // The dialog's and the worker's short waits run out meanwhile.
  bool Ended() {
    return RunShortWaits({ui_->Id(), worker_}, [&] { return ui_->Done(); });
  }
  bool BoxShown(size_t n = 1) {
    return RunShortWaits({ui_->Id(), worker_}, [&] { return boxes_.Count() >= n; });
  }
  std::vector<std::string> Targets(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : dev_->RequestLog())
      if (r.path == path) out.push_back(Target(r));
    return out;
  }
  std::string Cookie() { return cookie_; }
  // The upload's held connection as the device has it: a default one (open,
  // not settled) while the device has not read its request yet.
  emu::HeldConnection Held() {
    const auto held = dev_->HeldConnections();
    return held.empty() ? emu::HeldConnection{} : held[0];
  }

  testkit::TempDrive drive_;
  testkit::Desktop desk_;
  testkit::MessageBoxRecorder boxes_;
  CAppState app_;
  std::unique_ptr<emu::Device> dev_;
  std::unique_ptr<testkit::UiThread> ui_;
  std::mutex dialogLock_;  // held while the dialog's end clears dialog_
  CUpgradeFWDlg* dialog_ = nullptr;
  DWORD worker_ = 0;
  std::string cookie_;
};

TEST_F(UpgradeFwDlgTest, ClosingRightAfterOpeningSendsTheCancelOfModelAndFirmware) {
  struct Case {
    const char* model;
    const char* fw;
    const char* cancel;  // path and query before the cookie
  } cases[] = {
      {"652M", "1013", "/CancelUPFW.cgi?Cookie="},
      {"652M", "1070", "/CancelUPFW.cgi?Cookie="},
      {"652M", "1012", "/UpgradeFW.cgi?Upgrade=Cancel&Cookie="},
      {"830T", "1001", "/UpgradeFW.cgi?Upgrade=Cancel&Cookie="},
      {"351H", "1001", "/UpgradeFW.cgi?Upgrade=Cancel&Cookie="},
      {"626M", "1070", "/CancelUPFW.cgi?Cookie="},
      {"626M", "1050", "/UpgradeFW.cgi?Upgrade=Cancel&Cookie="},
      {"618M", "1069", "/UpgradeFW.cgi?Upgrade=Cancel&Cookie="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.fw);
    StartDevice(c.model, c.fw);
    HWND h = Open();
    const std::string version = desk_.Text(GetDlgItem(h, IDC_FW_VERSION));
    if (std::string(c.model) == "626M" || std::string(c.model) == "618M") {
      ASSERT_EQ(Targets("/GetVersion.cgi").size(), 1u);
      EXPECT_EQ(Targets("/GetVersion.cgi")[0], "/GetVersion.cgi?Cookie=" + Cookie());
      EXPECT_NE(version.find(c.model), std::string::npos) << version;
    } else {
      EXPECT_EQ(version, (std::string{c.fw[0], '.', c.fw[1], '.', c.fw[2], '.', c.fw[3]}));
    }
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, IDC_FW_PROGRESS)));
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, IDC_FW_COMPONENT)));
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, IDC_FW_SUCCESS)));
    desk_.Click(GetDlgItem(h, IDC_FW_CANCEL));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(ui_->Join(), 0);
    const auto log = dev_->RequestLog();
    std::vector<std::string> sent;
    for (const auto& r : log)
      if (r.path != "/GetVersion.cgi") sent.push_back(Target(r));
    EXPECT_EQ(sent, std::vector<std::string>{c.cancel + Cookie()});
    ui_.reset();
    dev_->Stop();
  }
}

TEST_F(UpgradeFwDlgTest, VersionTexts) {
  // A firmware text shorter than four characters shows its own characters.
  StartDevice("652M", "10");
  HWND h = Open();
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_VERSION)), "1.0");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "C:\\fw\\KERNEL.BIN");
  desk_.Press(VK_ESCAPE);
  ASSERT_TRUE(Ended());
  // Counted as new enough: the raw cancel.
  EXPECT_EQ(Targets("/CancelUPFW.cgi").size(), 1u);
  ui_.reset();
  dev_->Stop();

  // A version body longer than 1023 characters shows its first 1023.
  StartDevice("626M", "1070");
  emu::Fault f;
  f.kind = emu::Fault::Kind::kReply;
  f.path = "/GetVersion.cgi";
  f.mode = "body";
  f.body = std::string(1000, 'a') + std::string(100, 'b');
  dev_->AddFault(f);
  h = Open();
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_VERSION)),
            std::string(1000, 'a') + std::string(23, 'b'));
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "C:\\dvr");
}

TEST_F(UpgradeFwDlgTest, CommandImageUploadSendsEverySectionInChunks) {
  clock::UseManual();
  StartDevice("652M", "1012");
  std::vector<std::string> data;
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 2000}, {0, 900}, {4, 0}, {7, 1800}}, &data));
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.At(0).text, kFlashNow);
  ASSERT_TRUE(Ended());
  const std::string c = "Cookie=" + Cookie();
  EXPECT_EQ(Targets("/UpgradeFW.cgi"),
            (std::vector<std::string>{
                "/UpgradeFW.cgi?Upgrade=Start&FileSize=2000&" + c,
                "/UpgradeFW.cgi?" + c,
                "/UpgradeFW.cgi?Upgrade=Finished&Type=KERNEL&" + c,
                "/UpgradeFW.cgi?Upgrade=Start&FileSize=900&" + c,
                "/UpgradeFW.cgi?Upgrade=Start&FileSize=1800&" + c,
                "/UpgradeFW.cgi?Upgrade=Finished&Type=HTML&Reboot=1&" + c,
            }));
  const auto uploads = dev_->Uploads();
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads[0].data, data[0]);
  EXPECT_EQ(uploads[1].data, data[1]);
  EXPECT_EQ(uploads[2].data, data[3]);
  EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
  // The held connection: the stream request with "Fake=1", byte for byte.
  const auto held = dev_->HeldConnections();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].raw,
            "GET /Getvideo.cgi?Cookie=" + Cookie() +
                "&Fake=1 HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding: "
                "gzip, deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; "
                "SV1; .NET CLR 1.1.4322)\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
  EXPECT_TRUE(Until([&] { return !dev_->HeldConnections()[0].open; }));
}

TEST_F(UpgradeFwDlgTest, RawImageUploadWithTypeNumbersAndTheBarAt99) {
  clock::UseManual();
  StartDevice("652M", "1013", /*cookies=*/false);
  std::vector<std::string> data;
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{7, 1000}, {4, 996}}, &data));
  // The bar's position while the success box shows.
  std::atomic<int> barAtBox{-1};
  auto previous =
      SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        if (text == kFlashNow)
          barAtBox = static_cast<int>(SendMessage(Item(IDC_FW_PROGRESS), PBM_GETPOS, 0, 0));
        return IDOK;
      });
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(RunShortWaits({worker_}, [&] { return dev_->Uploads().size() == 2; }));
  ASSERT_TRUE(Ended());
  SetMessageBoxHandler(std::move(previous));
  EXPECT_EQ(barAtBox, 99);
  const auto uploads = dev_->Uploads();
  EXPECT_EQ(uploads[0].type, "0");
  EXPECT_EQ(uploads[1].type, "2");
  EXPECT_EQ(uploads[0].data, data[0]);
  EXPECT_EQ(uploads[1].data, data[1]);
  EXPECT_FALSE(uploads[0].reboot);
  EXPECT_TRUE(uploads[1].reboot);
  const auto log = dev_->RequestLog();
  std::vector<std::string> heads;
  for (const auto& r : log)
    if (r.path == "/UpgradeFW2.cgi") heads.push_back(r.raw.substr(0, r.raw.size() - r.body.size()));
  ASSERT_EQ(heads.size(), 2u);
  const std::string rest =
      " HTTP/1.1\r\nAccept: */* \r\nAccept-Language: zh-tw/r/nAccept-Encoding: gzip, "
      "deflate\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
      "1.1.4322)\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n";
  EXPECT_EQ(heads[0], "GET /UpgradeFW2.cgi?Cookie=&FILESIZE=1000&Type=0" + rest);
  EXPECT_EQ(heads[1], "GET /UpgradeFW2.cgi?Cookie=&FILESIZE=996&Type=2&REBOOT=1" + rest);
  EXPECT_EQ(dev_->HeldConnections().at(0).raw.substr(0, 40),
            "GET /Getvideo.cgi?Cookie=&Fake=1 HTTP/1.");
  EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
}

TEST_F(UpgradeFwDlgTest, CommandFolderUploadTypesByRowAndFlashAfterTheHeldConnection) {
  clock::UseManual();
  StartDevice("618M", "1069", /*cookies=*/false);
  const std::string kernel = fwtest::UnitBytes(2000, 1), player = fwtest::UnitBytes(900, 2);
  drive_.Write("dvr/KERNEL8.BIN", kernel);
  drive_.Write("dvr/PLAYER.BIN", player);
  std::atomic<int> barAtBox{-1};
  auto previous =
      SetMessageBoxHandler([&](HWND, const std::string& text, const std::string&, UINT) {
        if (text == kFlashNow)
          barAtBox = static_cast<int>(SendMessage(Item(IDC_FW_PROGRESS), PBM_GETPOS, 0, 0));
        return IDOK;
      });
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(Ended());
  SetMessageBoxHandler(std::move(previous));
  EXPECT_EQ(barAtBox, 100);
  // An empty cookie: no "Cookie" at all, a middle chunk is the bare path.
  EXPECT_EQ(Targets("/UpgradeFW.cgi"), (std::vector<std::string>{
                                           "/UpgradeFW.cgi?Upgrade=Start&FileSize=2000&Type=0",
                                           "/UpgradeFW.cgi",
                                           "/UpgradeFW.cgi?Upgrade=Finished&Type=0",
                                           "/UpgradeFW.cgi?Upgrade=Start&FileSize=900&Type=17",
                                       }));
  const auto uploads = dev_->Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].data, kernel);
  EXPECT_EQ(uploads[1].data, player);
  // No unit asked for the reboot: the flash follows the held connection's close.
  EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
  // "Setting.ini" was saved when the upload started.
  EXPECT_NE(drive_.Read("prog/Setting.ini").find("C:\\dvr"), std::string::npos);
}

TEST_F(UpgradeFwDlgTest, RawFolderUploadPausesAfterEachHead) {
  clock::UseManual();
  StartDevice("626M", "1070");
  const std::string boot = fwtest::UnitBytes(2600, 3), player = fwtest::UnitBytes(100, 4);
  drive_.Write("dvr/BOOT.BIN", boot);
  drive_.Write("dvr/PLAYER.BIN", player);
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(Until([&] { return !dev_->HeldConnections().empty(); }, 0));
  // Nothing of the first unit arrives before 3000 ms have passed.
  clock::Advance(2999);
  EXPECT_FALSE(dev_->WaitUntil([&] { return !dev_->Uploads().empty(); }, milliseconds(100)));
  ASSERT_TRUE(Ended());
  const auto uploads = dev_->Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].type, "1");
  EXPECT_EQ(uploads[1].type, "17");
  EXPECT_EQ(uploads[0].data, boot);
  EXPECT_EQ(uploads[1].data, player);
  EXPECT_TRUE(uploads[1].reboot);
  const auto held = dev_->HeldConnections();
  EXPECT_EQ(held.at(0).cookie, Cookie());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kFlashNow});
}

// A chunk the device leaves unanswered counts as sent only when it is the
// one that asks for the reboot and the device went down to flash it: it may
// do so before it answers. Any other unanswered chunk is an error, after
// which the upload is cancelled.
TEST_F(UpgradeFwDlgTest, CommandUploadFailures) {
  clock::UseManual();
  struct Case {
    const char* name;
    std::vector<fwtest::SectionSpec> image;
    const char* fault;
    bool error;
    size_t requests;  // the cancel after an error included
  } cases[] = {
      {"first unit's last chunk dropped", {{1, 2000}, {0, 100}}, "upload mode=drop", true, 4},
      {"reboot chunk dropped", {{0, 100}, {1, 2000}}, "upload mode=drop at=2", false, 4},
      {"last chunk 404", {{1, 2000}, {0, 100}}, "upload mode=fail at=2 status=404", true, 4},
      {"middle chunk dropped", {{1, 2000}, {0, 100}}, "upload mode=drop at=1", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = boxes_.Count();
    StartDevice("830T", "1001", true, 50, kFlashingMs);
    drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile(c.image));
    dev_->AddFault(c.fault);
    HWND h = Open();
    Upgrade(h);
    ASSERT_TRUE(BoxShown(before + 1));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(boxes_.Count(), before + 1);
    EXPECT_EQ(boxes_.At(before).text, c.error ? kUpgradeError : kFlashNow);
    const auto sent = Targets("/UpgradeFW.cgi");
    EXPECT_EQ(sent.size(), c.requests);
    EXPECT_EQ(sent.back() == "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + Cookie(), c.error);
    EXPECT_EQ(dev_->Rebooting(), !c.error);
    EndRound();
  }
}

// The raw workers read the device's answer to each unit: a refusal (the
// session, or a unit) or no answer at all ends the upload with the error
// and nothing more is sent; no answer after the last unit, which asks for
// the reboot, stays a success when the device went down to flash it.
TEST_F(UpgradeFwDlgTest, RawUploadsStopAtARefusedUnit) {
  clock::UseManual();
  struct Case {
    const char* name;
    bool folder;
    const char* fault;
    size_t sent, kept;  // raw requests, units the device kept
    bool error;
  };
  const Case cases[] = {
      {"image, session refused", false, "upload mode=fail at=0 status=401", 1, 0, true},
      {"image, second unit refused", false, "upload mode=fail at=1", 2, 1, true},
      {"image, first unit unanswered", false, "upload mode=drop at=0", 1, 1, true},
      {"image, last unit unanswered", false, "upload mode=drop at=2", 3, 3, false},
      {"folder, session refused", true, "upload mode=fail at=0 status=401", 1, 0, true},
      {"folder, second unit refused", true, "upload mode=fail at=1", 2, 1, true},
      {"folder, first unit unanswered", true, "upload mode=drop at=0", 1, 1, true},
      {"folder, last unit unanswered", true, "upload mode=drop at=2", 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = boxes_.Count();
    if (c.folder) {
      StartDevice("626M", "1070", true, 50, kFlashingMs);
      drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(2600, 3));
      drive_.Write("dvr/MCU.BIN", fwtest::UnitBytes(700, 5));
      drive_.Write("dvr/PLAYER.BIN", fwtest::UnitBytes(100, 4));
    } else {
      StartDevice("652M", "1013", true, 50, kFlashingMs);
      drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 1000}, {0, 600}, {4, 996}}));
    }
    dev_->AddFault(c.fault);
    HWND h = Open();
    Upgrade(h);
    ASSERT_TRUE(BoxShown(before + 1));
    EXPECT_EQ(boxes_.At(before).text, c.error ? kUpgradeError : kFlashNow);
    // The worker is done once it enabled the button again (and the dialog
    // stays for another try) or closed the dialog.
    ASSERT_TRUE(Until([&] { return ui_->Done() || desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)); }));
    const auto heads = Targets("/UpgradeFW2.cgi");
    EXPECT_EQ(heads.size(), c.sent);
    for (const auto& head : heads)
      EXPECT_EQ(head.find("REBOOT=1") != std::string::npos, !c.error && &head == &heads.back());
    EXPECT_EQ(dev_->Uploads().size(), c.kept);
    EXPECT_EQ(dev_->Rebooting(), !c.error);
    if (!ui_->Done()) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Ended());
    EndRound();
  }
}

// A device that dropped the session closes each raw unit's connection
// without a word: nothing was stored, so the upload ends with the error,
// also when the unit left unanswered is the one that asks for the reboot.
TEST_F(UpgradeFwDlgTest, RawUploadAfterTheSessionExpiredShowsTheError) {
  clock::UseManual();
  struct Case {
    const char* name;
    const char* model;
    bool folder;
    std::vector<std::pair<std::string, uint32_t>> files;  // folder: name and size
    std::vector<fwtest::SectionSpec> image;
  } cases[] = {
      {"image, one section", "652M", false, {}, {{1, 1000}}},
      {"image, two sections", "652M", false, {}, {{1, 600}, {4, 500}}},
      {"folder, one file", "626M", true, {{"KERNEL16.BIN", 1000}}, {}},
      {"folder, two files", "626M", true, {{"BOOT.BIN", 600}, {"PLAYER.BIN", 500}}, {}},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = boxes_.Count();
    StartDevice(c.model, c.folder ? "1070" : "1013", true, 50, kFlashingMs);
    // Each case's package in a folder of its own.
    const std::string dir = "case" + std::to_string(++folder);
    app_.C_SettingINI.m_strUpgradeFWPath = ("C:\\" + dir + "\\").c_str();
    app_.C_SettingINI.m_strUpgradeDVRFWPath = ("C:\\" + dir).c_str();
    if (c.folder) {
      uint32_t seed = 0;
      for (const auto& [name, size] : c.files)
        drive_.Write(dir + "/" + name, fwtest::UnitBytes(size, ++seed));
    } else {
      drive_.Write(dir + "/KERNEL.BIN", fwtest::ImageFile(c.image));
    }
    // The dialog opens (the folder's reads the device's version); then the
    // program's session is one that the device ends soon after its login.
    HWND h = Open();
    dev_->AddFault("expire ms=100");
    LogIn();
    WaitForTheSessionToExpire();
    Upgrade(h);
    ASSERT_TRUE(BoxShown(before + 1));
    EXPECT_EQ(boxes_.At(before).text, kUpgradeError);
    ASSERT_TRUE(Until([&] { return ui_->Done() || desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)); }));
    EXPECT_TRUE(dev_->Uploads().empty());
    EXPECT_EQ(dev_->Reboots(), 0);
    EXPECT_FALSE(dev_->Rebooting());
    if (!ui_->Done()) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Ended());
    EndRound();
  }
}

// The session ends as the head of the third unit, which asks for the
// reboot, arrives: the device, having stored the two before, closes it
// without a word. The upload failed.
TEST_F(UpgradeFwDlgTest, RawFolderUploadWhoseSessionEndsBeforeTheRebootUnitShowsTheError) {
  clock::UseManual();
  StartDevice("626M", "1070", true, 50, kFlashingMs);
  const std::string kernel = fwtest::UnitBytes(4000, 1), boot = fwtest::UnitBytes(1500, 2);
  drive_.Write("dvr/KERNEL16.BIN", kernel);
  drive_.Write("dvr/BOOT.BIN", boot);
  drive_.Write("dvr/PLAYER.BIN", fwtest::UnitBytes(1000, 3));
  dev_->AddFault("upload mode=expire at=2");
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kUpgradeError});
  ASSERT_TRUE(Ended());
  const auto uploads = dev_->Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].data, kernel);
  EXPECT_EQ(uploads[1].data, boot);
  EXPECT_EQ(dev_->RawUploadsBegun(), 2);
  // The error's cancel, which the device refuses: the session is gone, and
  // with it what it uploaded.
  EXPECT_EQ(Targets("/CancelUPFW.cgi"),
            std::vector<std::string>{"/CancelUPFW.cgi?Cookie=" + Cookie()});
  EXPECT_EQ(dev_->Reboots(), 0);
  EXPECT_FALSE(dev_->Rebooting());
}

// The session ends as the chunk that asks for the reboot arrives: the chunk
// is refused, and that answer is lost. The device, asked for its version,
// refuses the session too: the upload failed.
TEST_F(UpgradeFwDlgTest, CommandUploadWhoseSessionEndsBeforeTheRebootChunkShowsTheError) {
  clock::UseManual();
  StartDevice("830T", "1001", true, 50, kFlashingMs);
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 1000}}));
  dev_->AddFault("upload mode=expire at=1");
  dev_->AddFault("upload mode=drop at=1");
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kUpgradeError});
  ASSERT_TRUE(Ended());
  const auto sent = Targets("/UpgradeFW.cgi");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1], "/UpgradeFW.cgi?Upgrade=Finished&Type=KERNEL&Reboot=1&Cookie=" + Cookie());
  EXPECT_EQ(sent[2], "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + Cookie());
  ASSERT_EQ(Targets("/GetVersion.cgi").size(), 1u);
  EXPECT_TRUE(dev_->Uploads().empty());
  EXPECT_EQ(dev_->Reboots(), 0);
  EXPECT_FALSE(dev_->Rebooting());
}

// The reboot goes with the last unit that has data: an empty last section
// or file sends nothing, by either method.
TEST_F(UpgradeFwDlgTest, AnEmptyLastUnitLeavesTheRebootToTheLastUnitWithData) {
  clock::UseManual();
  struct Case {
    const char* model;
    const char* fw;
    const char* reboot;  // the request that carries the reboot
  } cases[] = {
      {"830T", "1001", "/UpgradeFW.cgi?Upgrade=Finished&Type=BOOT&Reboot=1&Cookie="},
      {"652M", "1013", "/UpgradeFW2.cgi?Cookie=%s&FILESIZE=1000&Type=1&REBOOT=1"},
      {"626M", "1050", "/UpgradeFW.cgi?Upgrade=Finished&Type=1&Reboot=1&Cookie="},
      {"626M", "1070", "/UpgradeFW2.cgi?Cookie=%s&FILESIZE=1000&Type=1&REBOOT=1"},
  };
  std::vector<std::string> sections;
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 2000}, {0, 1000}, {4, 0}}, &sections));
  const std::string kernel = fwtest::UnitBytes(2000, 1), boot = fwtest::UnitBytes(1000, 2);
  drive_.Write("dvr/KERNEL16.BIN", kernel);
  drive_.Write("dvr/BOOT.BIN", boot);
  drive_.Write("dvr/PLAYER.BIN", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.fw);
    const size_t before = boxes_.Count();
    StartDevice(c.model, c.fw);
    const bool folder = std::string(c.model) == "626M";
    const bool raw = std::string(c.reboot).find("UpgradeFW2") != std::string::npos;
    HWND h = Open();
    Upgrade(h);
    ASSERT_TRUE(Ended());
    ASSERT_TRUE(BoxShown(before + 1));
    EXPECT_EQ(boxes_.At(before).text, kFlashNow);
    std::string reboot = c.reboot;
    if (raw)
      reboot.replace(reboot.find("%s"), 2, Cookie());
    else
      reboot += Cookie();
    const auto sent = Targets(raw ? "/UpgradeFW2.cgi" : "/UpgradeFW.cgi");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), reboot);
    const auto uploads = dev_->Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].data, folder ? kernel : sections[0]);
    EXPECT_EQ(uploads[1].data, folder ? boot : sections[1]);
    EXPECT_FALSE(uploads[0].reboot);
    EXPECT_TRUE(uploads[1].reboot);
    EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
    EndRound();
  }
}

TEST_F(UpgradeFwDlgTest, RawStallKeepsTheImageDialogOpenForAnotherTry) {
  clock::UseManual();
  StartDevice("652M", "1070");
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 8 << 20}}));
  dev_->AddFault("upload mode=stall at=1000 ms=100");
  HWND h = Open();
  Upgrade(h);
  // The stalled write's time-out runs out.
  ASSERT_TRUE(Until([&] { return boxes_.Count() >= 1; }));
  EXPECT_EQ(boxes_.At(0).text, kUpgradeError);
  // The worker enables the button before it hides the bar: wait for both.
  ASSERT_TRUE(Until([&] {
    return desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)) &&
           !desk_.Visible(GetDlgItem(h, IDC_FW_PROGRESS));
  }));
  EXPECT_FALSE(ui_->Done());
}

TEST_F(UpgradeFwDlgTest, HeldConnectionRefusedThenUpgradeRunsOnceThePortIsBack) {
  clock::UseManual();
  StartDevice("652M", "1012");
  std::vector<std::string> data;
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 500}}, &data));
  HWND h = Open();
  dev_->RefuseConnections(true);
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.At(0).text, kUpgradeError);
  // The worker enables the button before it hides the bar: wait for both.
  ASSERT_TRUE(Until([&] {
    return desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)) &&
           !desk_.Visible(GetDlgItem(h, IDC_FW_PROGRESS));
  }));
  EXPECT_FALSE(ui_->Done());
  dev_->RefuseConnections(false);
  Upgrade(h);
  ASSERT_TRUE(Ended());
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{kUpgradeError, kFlashNow}));
  ASSERT_EQ(dev_->Uploads().size(), 1u);
  EXPECT_EQ(dev_->Uploads()[0].data, data[0]);
}

TEST_F(UpgradeFwDlgTest, CancellingAFolderUploadEndsTheWorkerSilentlyAndNothingFlashes) {
  clock::UseManual();
  StartDevice("626M", "1050", true, /*flashDelayMs=*/300);
  drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(900, 1));
  drive_.Write("dvr/PLAYER.BIN", fwtest::UnitBytes(1800, 2));
  // The first chunk's answer is held back, so the worker is between units
  // when the operator cancels.
  dev_->AddFault("reply path=/UpgradeFW.cgi mode=delay ms=30000");
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(
      Until([&] { return dev_->Uploads().size() == 1 && dev_->HeldConnections().size() == 1; }, 0));
  // The dialog waits for the worker's request on its way, then 10 ms for the
  // worker, on the manual clock: click from a helper thread while this one
  // runs out those waits.
  EXPECT_TRUE(Act([&] { desk_.Click(GetDlgItem(h, IDC_FW_CANCEL)); }));
  ASSERT_TRUE(Ended());
  EXPECT_EQ(boxes_.Count(), 0u);
  const auto sent = Targets("/UpgradeFW.cgi");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + Cookie());
  // The cancel came while the held connection was open, and nothing flashes.
  ASSERT_TRUE(dev_->WaitHeldSettled(1, milliseconds(5000)));
  EXPECT_TRUE(dev_->HeldConnections()[0].cancelled);
  EXPECT_FALSE(dev_->HeldConnections()[0].flashed);
  EXPECT_EQ(dev_->Reboots(), 0);
}

TEST_F(UpgradeFwDlgTest, CancelInEachPhaseOfEachWorker) {
  clock::UseManual();
  struct Case {
    const char* model;
    const char* fw;
    const char* cancelPath;
  } cases[] = {
      {"652M", "1013", "/CancelUPFW.cgi"},
      {"652M", "1012", "/UpgradeFW.cgi"},
      {"626M", "1070", "/CancelUPFW.cgi"},
      {"626M", "1050", "/UpgradeFW.cgi"},
  };
  for (const Case& c : cases) {
    for (size_t phase = 0; phase < 2; ++phase) {  // held connection open; one unit sent
      SCOPED_TRACE(std::string(c.model) + " " + c.fw + " phase " + std::to_string(phase));
      const size_t before = boxes_.Count();
      StartDevice(c.model, c.fw, true, /*flashDelayMs=*/1000);
      const bool command = std::string(c.cancelPath) == "/UpgradeFW.cgi";
      const bool rawImage = !command && std::string(c.model) == "652M";
      // The raw image worker has no pause between sections: once it sends,
      // it runs to the end.
      if (phase == 1 && rawImage) {
        dev_->Stop();
        continue;
      }
      // Phase 1 of a command-9 worker: its first unit is one chunk, sent
      // whole, whose answer is held back.
      const uint32_t first = phase == 1 && command ? 900 : 2700;
      drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, first}, {4, 2700}, {0, 2700}}));
      drive_.Write("dvr/KERNEL16.BIN", fwtest::UnitBytes(first, 1));
      drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(2700, 2));
      drive_.Write("dvr/HTML.BIN", fwtest::UnitBytes(2700, 3));
      // Command-9 workers go on at once after the held connection: the
      // first chunk's answer is held back, so the cancel finds them there.
      if (command) dev_->AddFault("reply path=/UpgradeFW.cgi mode=delay ms=30000");
      HWND h = Open();
      Upgrade(h);
      if (command)
        ASSERT_TRUE(Until(
            [&] { return !Targets("/UpgradeFW.cgi").empty() && !dev_->HeldConnections().empty(); },
            0));
      else if (phase == 0)  // in the pause after the held connection or the first head
        ASSERT_TRUE(Until([&] { return !dev_->HeldConnections().empty(); }, 0));
      else  // in the pause after the second head
        ASSERT_TRUE(RunShortWaits({worker_}, [&] {
          return dev_->Uploads().size() >= 1 && !dev_->HeldConnections().empty();
        }));
      EXPECT_TRUE(Act([&] { desk_.Click(GetDlgItem(h, IDC_FW_CANCEL)); }));
      ASSERT_TRUE(Ended());
      EXPECT_EQ(boxes_.Count(), before);
      EXPECT_LT(dev_->Uploads().size(), 3u);
      EXPECT_TRUE(dev_->WaitHeldSettled(1, milliseconds(5000)));
      const auto sent = Targets(c.cancelPath);
      ASSERT_FALSE(sent.empty());
      EXPECT_NE(sent.back().find("Cookie=" + Cookie()), std::string::npos);
      EXPECT_TRUE(dev_->HeldConnections()[0].cancelled);
      EXPECT_EQ(dev_->Reboots(), 0);
      ui_.reset();
      if (app_.h_UpgradeFirmwareThread) {
        CloseHandle(app_.h_UpgradeFirmwareThread);
        app_.h_UpgradeFirmwareThread = 0;
      }
      dev_->Stop();
    }
  }
}

// The device flashes the units it kept once the held connection closes,
// unless it was told to cancel first: an upload that fails on a chunked
// road is cancelled while that connection is open, and nothing flashes.
TEST_F(UpgradeFwDlgTest, AFailedChunkedUploadIsCancelledBeforeTheHeldConnectionCloses) {
  clock::UseManual();
  const char* const roads[][2] = {{"652M", "1012"}, {"626M", "1060"}};
  const char* const faults[] = {
      "upload mode=drop at=0",  // the first unit kept, its answer lost
      "upload mode=fail at=1",  // two units kept, the third one's second chunk refused
      // The first unit kept, its chunk answered with an error.
      "reply path=/UpgradeFW.cgi mode=status status=500",
      "reply path=/UpgradeFW.cgi mode=status status=401",
  };
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 900}, {0, 900}, {4, 1800}}));
  drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(900, 1));
  drive_.Write("dvr/MCU.BIN", fwtest::UnitBytes(900, 2));
  drive_.Write("dvr/PLAYER.BIN", fwtest::UnitBytes(1800, 3));
  for (const auto& road : roads) {
    for (const char* fault : faults) {
      SCOPED_TRACE(std::string(road[0]) + " " + fault);
      const size_t before = boxes_.Count();
      StartDevice(road[0], road[1]);
      dev_->AddFault(fault);
      HWND h = Open();
      Upgrade(h);
      ASSERT_TRUE(BoxShown(before + 1));
      EXPECT_EQ(boxes_.At(before).text, kUpgradeError);
      // The worker pauses after the error before it ends and lets the held
      // connection go; nothing goes to the device any more.
      ASSERT_TRUE(Ended());
      EXPECT_FALSE(dev_->Uploads().empty());
      ASSERT_TRUE(Until([&] { return Held().settled; }));
      EXPECT_FALSE(Held().flashed);
      EXPECT_EQ(Targets("/UpgradeFW.cgi").back(),
                "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + Cookie());
      EXPECT_EQ(dev_->Reboots(), 0);
      EndRound();
    }
  }
}

// An upload under way when the process ends (a signal, the display gone)
// or when the window manager closes the dialog is cancelled while its held
// connection is still open: the device flashes nothing. At the end of the
// process the cancel is bounded, so a device that does not answer it holds
// the end no longer than kUploadEndBoundMs.
TEST_F(UpgradeFwDlgTest, AnUploadEndedFromOutsideIsCancelledBeforeTheHeldConnectionCloses) {
  clock::UseManual();
  enum class End { kSignal, kRequest, kManagerClose };
  struct Case {
    const char* name;
    End end;
    kernel::SessionEndReason reason;
    const char* model;
    const char* fw;
    bool cancelAnswered;
  } cases[] = {
      {"SIGTERM", End::kSignal, kernel::SessionEndReason::Signal, "652M", "1012", true},
      {"display lost", End::kRequest, kernel::SessionEndReason::DisplayLost, "652M", "1012", true},
      {"SIGTERM, the cancel unanswered", End::kRequest, kernel::SessionEndReason::Signal, "652M",
       "1012", false},
      {"window manager's close", End::kManagerClose, {}, "652M", "1012", true},
      {"window manager's close, folder", End::kManagerClose, {}, "626M", "1060", true},
  };
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 900}, {0, 900}, {4, 1800}}));
  drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(900, 1));
  drive_.Write("dvr/MCU.BIN", fwtest::UnitBytes(900, 2));
  drive_.Write("dvr/PLAYER.BIN", fwtest::UnitBytes(1800, 3));
  // The layer's signal thread takes SIGTERM: its id, so that the test can
  // run out its waits on the manual clock.
  kernel::EndSessionOnSignals();
  std::atomic<DWORD> signalThread{0};
  kernel::SetSessionEndHandler(
      [&](kernel::SessionEndReason, int) { signalThread = GetCurrentThreadId(); });
  ASSERT_EQ(kill(getpid(), SIGTERM), 0);
  ASSERT_TRUE(testsupport::Eventually([&] { return signalThread.load() != 0; }, 30));
  kernel::ResetSessionEndForTesting();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands in for the framework's end of the session, which ends the
    // process once the handlers before it returned: it notes what the
    // device had by then and ends the worker, as the process's end closes
    // its connections.
    struct ProcessEnd {
      std::atomic<HANDLE> worker{0};
      std::atomic<bool> ended{false};
      bool heldOpen = false, cancelled = false;
      std::uint64_t atMs = 0;
    } end;
    kernel::SetSessionEndHandler([&](kernel::SessionEndReason, int) {
      const emu::HeldConnection held = Held();
      end.heldOpen = held.open;
      end.cancelled = held.cancelled;
      end.atMs = clock::NowMs();
      TerminateThread(end.worker.load(), 0);
      end.ended = true;
    });
    StartDevice(c.model, c.fw);
    // The first unit is kept and its answer held back: the worker waits
    // for it when the upload is ended.
    dev_->AddFault("reply path=/UpgradeFW.cgi mode=delay ms=30000");
    if (!c.cancelAnswered) dev_->AddFault("reply path=/UpgradeFW.cgi mode=stall");
    HWND h = Open();
    Upgrade(h);
    ASSERT_TRUE(Until(
        [&] { return dev_->Uploads().size() == 1 && dev_->HeldConnections().size() == 1; }, 0));
    desk_.WaitIdle();
    end.worker = app_.h_UpgradeFirmwareThread;
    const std::uint64_t t0 = clock::NowMs();
    if (c.end == End::kManagerClose) {
      user::InjectSysCommand(h, SC_CLOSE);
      ASSERT_TRUE(Ended());
    } else {
      // The thread that takes the end: the layer's signal thread, or one
      // that makes the request the layer makes of a signal or of a lost
      // display.
      DWORD ender = signalThread;
      HANDLE thread = 0;
      kernel::SessionEndReason reason = c.reason;
      if (c.end == End::kSignal) {
        ASSERT_EQ(kill(getpid(), SIGTERM), 0);
      } else {
        thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
              kernel::RequestSessionEnd(*static_cast<kernel::SessionEndReason*>(p), SIGTERM);
              return 0;
            },
            &reason, 0, &ender);
        ASSERT_NE(thread, 0u);
      }
      // Its waits run out on the manual clock one by one, none past the
      // bound; the wait for the cancel only once the device has it and
      // does not answer.
      testsupport::Eventually([&] {
        const std::uint64_t deadline = kernel::BlockedDeadline(ender, 20);
        if (deadline != 0 && deadline != UINT64_MAX) {
          EXPECT_LE(deadline, t0 + kUploadEndBoundMs);
          if (deadline <= t0 + kUploadRequestWaitMs || (!c.cancelAnswered && Held().cancelled))
            clock::AdvanceTo(deadline);
        }
        return end.ended.load();
      });
      if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
      }
      ASSERT_TRUE(end.ended);
      EXPECT_LE(end.atMs - t0, kUploadEndBoundMs);
      // Unanswered, the cancel held the end for the whole bound, no longer.
      if (!c.cancelAnswered) {
        EXPECT_EQ(end.atMs - t0, kUploadEndBoundMs);
      }
    }
    if (c.end != End::kManagerClose) {
      // When the process ended, the device had the cancel and the held
      // connection was still open.
      EXPECT_TRUE(end.heldOpen);
      EXPECT_TRUE(end.cancelled);
    }
    ASSERT_TRUE(Until([&] { return Held().settled; }, 100));
    EXPECT_TRUE(Held().cancelled);
    EXPECT_FALSE(Held().flashed);
    EXPECT_EQ(dev_->Reboots(), 0);
    if (!ui_->Done()) PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(Ended());
    EndRound();
    kernel::SetSessionEndHandler(nullptr);
    kernel::ResetSessionEndForTesting();
  }
}

// After a chunked upload whose last unit fitted in one chunk, the worker
// says that the device is about to flash and leaves the dialog usable; the
// device flashes once the held connection closes. Closing the dialog while
// that message is up, however it is closed, ends the worker and so closes
// the held connection, and cancels nothing: the device flashes.
TEST_F(UpgradeFwDlgTest, ClosingTheDialogUnderTheFlashMessageLetsTheDeviceFlash) {
  clock::UseManual();
  SetMessageBoxAppName("nvr-client");
  boxes_.LetBoxesShow(true);  // the message stays until it is answered
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 800}}));
  drive_.Write("dvr/KERNEL16.BIN", fwtest::UnitBytes(800, 1));
  enum class Close { kCancelKey, kClickAndEscape, kTitleBarClose, kWindowManager };
  const char* const roads[][3] = {{"652M", "1012", "image"}, {"626M", "1060", "folder"}};
  const std::pair<Close, const char*> closes[] = {{Close::kCancelKey, "Cancel"},
                                                  {Close::kClickAndEscape, "a click and Escape"},
                                                  {Close::kTitleBarClose, "the title bar's close"},
                                                  {Close::kWindowManager, "the manager's close"}};
  for (const auto& road : roads) {
    for (const auto& [close, how] : closes) {
      SCOPED_TRACE(std::string(road[2]) + ", " + how);
      const size_t before = boxes_.Count();
      StartDevice(road[0], road[1]);
      HWND h = Open();
      Upgrade(h);
      ASSERT_TRUE(BoxShown(before + 1));
      ASSERT_EQ(boxes_.At(before).text, kFlashNow);
      const HWND box = desk_.WaitFor("#32770", "nvr-client");
      ASSERT_NE(box, 0u);
      ASSERT_EQ(dev_->Uploads().size(), 1u);
      ASSERT_TRUE(Held().open);
      ASSERT_FALSE(Held().settled);
      const RECT wr = desk_.WindowRect(h);
      const int frame = GetSystemMetrics(SM_CXDLGFRAME);
      const POINT closeKey{wr.right - frame - 2 - 8, wr.top + frame + 9};
      ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(closeKey.x, closeKey.y)), HTCLOSE);
      ASSERT_TRUE(Act([&] {
        switch (close) {
          case Close::kCancelKey:
            desk_.Click(GetDlgItem(h, IDC_FW_CANCEL));
            break;
          case Close::kClickAndEscape:
            desk_.Click(GetDlgItem(h, IDC_FW_VERSION));
            desk_.Press(VK_ESCAPE);
            break;
          case Close::kTitleBarClose:
            desk_.Click(closeKey);
            break;
          case Close::kWindowManager:
            user::InjectSysCommand(h, SC_CLOSE);
            break;
        }
      }));
      ASSERT_TRUE(Ended());
      ASSERT_TRUE(Until([&] { return Held().settled; }));
      EXPECT_FALSE(Held().cancelled);
      EXPECT_TRUE(Held().flashed);
      EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
      for (const std::string& t : Targets("/UpgradeFW.cgi"))
        EXPECT_EQ(t.find("Cancel"), std::string::npos) << t;
      EXPECT_TRUE(Targets("/CancelUPFW.cgi").empty());
      EXPECT_EQ(boxes_.Count(), before + 1);
      EndRound();
    }
  }
  SetMessageBoxAppName("");
}

// A second click on Upgrade that comes before the worker has disabled the
// key (the image worker of the raw road pauses 2 s after opening its held
// connection, with the key still enabled) starts no second upload: the one
// under way goes on alone and the device flashes it once.
TEST_F(UpgradeFwDlgTest, UpgradeClickedAgainDuringAnUploadLeavesItAlone) {
  clock::UseManual();
  StartDevice("652M", "1013");
  std::vector<std::string> data;
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 2000}}, &data));
  HWND h = Open();
  Upgrade(h);
  ASSERT_TRUE(Until([&] { return dev_->HeldConnections().size() == 1; }, 0));
  ASSERT_TRUE(desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)));
  ASSERT_TRUE(Act([&] { desk_.Click(GetDlgItem(h, IDC_FW_UPGRADE)); }));
  ASSERT_TRUE(BoxShown());
  ASSERT_TRUE(Ended());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kFlashNow});
  EXPECT_EQ(dev_->HeldConnections().size(), 1u);
  ASSERT_EQ(dev_->Uploads().size(), 1u);
  EXPECT_EQ(dev_->Uploads()[0].data, data[0]);
  EXPECT_TRUE(Until([&] { return dev_->Reboots() == 1; }));
  EXPECT_TRUE(Targets("/CancelUPFW.cgi").empty());
}

// A failed upload whose cancel the device takes and never answers: the
// worker waits for that answer no longer than kUploadEndBoundMs before it
// says the error; Cancel pressed meanwhile closes the dialog within the same
// bound and says the error itself. Either way the device had the cancel
// before the held connection closed, and flashes nothing.
TEST_F(UpgradeFwDlgTest, AFailedUploadWhoseCancelIsNotAnsweredSaysTheErrorWithinTheBound) {
  clock::UseManual();
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 900}, {0, 900}}));
  drive_.Write("dvr/BOOT.BIN", fwtest::UnitBytes(900, 1));
  drive_.Write("dvr/MCU.BIN", fwtest::UnitBytes(900, 2));
  const char* const roads[][3] = {{"652M", "1012", "image"}, {"626M", "1060", "folder"}};
  for (const auto& road : roads) {
    for (const bool cancelMeanwhile : {false, true}) {
      SCOPED_TRACE(std::string(road[2]) + (cancelMeanwhile ? ", Cancel meanwhile" : ""));
      const size_t before = boxes_.Count();
      StartDevice(road[0], road[1]);
      // The first unit is kept and refused; every answer after it stalls.
      dev_->AddFault("reply path=/UpgradeFW.cgi mode=status status=500");
      dev_->AddFault("reply path=/UpgradeFW.cgi mode=stall count=-1");
      HWND h = Open();
      Upgrade(h);
      // The worker's cancel reaches the device, which does not answer.
      const std::string cancel = "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + Cookie();
      auto lastIsCancel = [&] {
        const std::vector<std::string> sent = Targets("/UpgradeFW.cgi");
        return !sent.empty() && sent.back() == cancel;
      };
      ASSERT_TRUE(Until(lastIsCancel, 0, 3000));
      const std::uint64_t t0 = clock::NowMs();
      if (cancelMeanwhile) {
        ASSERT_TRUE(Act([&] { desk_.Click(GetDlgItem(h, IDC_FW_CANCEL)); }));
        // The bound, and the 10 ms the dialog gives its worker to end.
        EXPECT_LE(clock::NowMs() - t0, kUploadEndBoundMs + 10);
      } else {
        ASSERT_TRUE(RunShortWaits(
            {ui_->Id(), worker_}, [&] { return boxes_.Count() > before; }, 3000, true));
        EXPECT_LE(clock::NowMs() - t0, kUploadCancelAnswerSeconds * 1000u);
      }
      ASSERT_TRUE(Ended());
      EXPECT_EQ(boxes_.Count(), before + 1);
      EXPECT_EQ(boxes_.At(before).text, kUpgradeError);
      ASSERT_TRUE(Until([&] { return Held().settled; }, 100));
      EXPECT_FALSE(Held().flashed);
      EXPECT_EQ(dev_->Reboots(), 0);
      EXPECT_TRUE(lastIsCancel());
      EndRound();
    }
  }
}

TEST_F(UpgradeFwDlgTest, Packages) {
  StartDevice("652M", "1012");
  // No path yet: "UnKnown" then "KERNEL.BIN".
  app_.C_SettingINI.m_strUpgradeFWPath = "UnKnown";
  HWND h = Open();
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "UnKnownKERNEL.BIN");
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.At(0).text, "Open firmware file is failed");
  EXPECT_EQ(drive_.Read("prog/Setting.ini"), "");  // not saved by a failed load

  // A file at the drive's root; an image that does not load sends nothing.
  drive_.Write("KERNEL.BIN", fwtest::ImageFile(std::vector<fwtest::SectionSpec>(256, {1, 1})));
  testkit::FileDialogAnswerer files;
  files.Answer({"C:\\KERNEL.BIN"});
  desk_.Click(GetDlgItem(h, IDC_FW_FIND));
  desk_.WaitIdle();
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(files.Requests()[0].filter, "Kernel Firmware files (*.BIN)|*.BIN|");
  EXPECT_EQ(files.Requests()[0].defExt, "BIN");
  EXPECT_EQ(files.Requests()[0].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "C:\\KERNEL.BIN");
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strUpgradeFWPath), "C:\\");
  Upgrade(h);
  ASSERT_TRUE(BoxShown(2));
  EXPECT_EQ(boxes_.At(1).text, "Read Firmware file is failed");
  EXPECT_TRUE(Targets("/UpgradeFW.cgi").empty());
  EXPECT_TRUE(dev_->HeldConnections().empty());
}

// A package without a single data byte would send nothing and report a
// flash: it is refused before anything goes to the device.
TEST_F(UpgradeFwDlgTest, PackagesWithoutDataAreRefused) {
  struct Case {
    const char* model;
    const char* fw;
    const char* box;
  } cases[] = {
      {"652M", "1013", "Read Firmware file is failed"},
      {"626M", "1070", "The directory is not contain any firmware file.Check your path again."},
  };
  drive_.Write("fw/KERNEL.BIN", fwtest::ImageFile({{1, 0}, {0, 0}}));
  drive_.Write("dvr/KERNEL16.BIN", "");
  drive_.Write("dvr/PLAYER.BIN", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const size_t before = boxes_.Count();
    StartDevice(c.model, c.fw);
    HWND h = Open();
    Upgrade(h);
    ASSERT_TRUE(BoxShown(before + 1));
    EXPECT_EQ(boxes_.At(before).text, c.box);
    desk_.WaitIdle();
    EXPECT_TRUE(desk_.Enabled(GetDlgItem(h, IDC_FW_UPGRADE)));
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, IDC_FW_PROGRESS)));
    EXPECT_TRUE(dev_->HeldConnections().empty());
    for (const auto& r : dev_->RequestLog()) EXPECT_EQ(r.path, "/GetVersion.cgi");
    desk_.Click(GetDlgItem(h, IDC_FW_CANCEL));
    ASSERT_TRUE(Ended());
    ui_.reset();
    dev_->Stop();
  }
}

TEST_F(UpgradeFwDlgTest, FolderChoiceAndEmptyFolder) {
  clock::UseManual();
  StartDevice("626M", "1070");
  drive_.Write("fw/readme.txt", "x");
  HWND h = Open();
  desk_.Click(GetDlgItem(h, IDC_FW_FIND));
  HWND picker = desk_.WaitFor("#32770", "Destination Path");
  ASSERT_NE(picker, 0u);
  desk_.WaitIdle();
  // The operator opens C: and chooses its folder "fw".
  HWND tree = GetDlgItem(picker, CDlgGetPath::kTreeId);
  auto next = [&](WPARAM how, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(
        SendMessage(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from)));
  };
  auto text = [&](HTREEITEM item) {
    char buf[64] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buf;
    tv.cchTextMax = sizeof(buf);
    SendMessage(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return std::string(buf);
  };
  HTREEITEM drive = next(TVGN_ROOT, nullptr);
  ASSERT_EQ(text(drive), "C:");
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(drive));
  HTREEITEM folder = next(TVGN_CHILD, drive);
  while (folder != nullptr && text(folder) != "fw") folder = next(TVGN_NEXT, folder);
  ASSERT_NE(folder, nullptr);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(folder));
  desk_.Click(GetDlgItem(picker, IDOK));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "C:\\fw");
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strUpgradeDVRFWPath), "C:\\fw");
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.At(0).text,
            "The directory is not contain any firmware file.Check your path again.");
  // Once the folder holds a file, it is read as "C:\fw\BOOT.BIN".
  drive_.Write("fw/BOOT.BIN", fwtest::UnitBytes(10, 9));
  Upgrade(h);
  ASSERT_TRUE(Ended());
  ASSERT_EQ(dev_->Uploads().size(), 1u);
  EXPECT_EQ(dev_->Uploads()[0].type, "1");
}

TEST_F(UpgradeFwDlgTest, FolderUpgradeWithoutVersionShowsTheError) {
  StartDevice("626M", "1070");
  dev_->AddFault("reply path=/GetVersion.cgi mode=status status=500");
  drive_.Write("dvr/BOOT.BIN", "x");
  HWND h = Open();
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_VERSION)), "");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, IDC_FW_FILE_PATH)), "");
  Upgrade(h);
  ASSERT_TRUE(BoxShown());
  EXPECT_EQ(boxes_.At(0).text, kUpgradeError);
  EXPECT_TRUE(dev_->HeldConnections().empty());
}

}  // namespace
