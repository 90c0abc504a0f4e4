// The login dialog and the start-up, driven through the test kit against
// the emulator, with the skin drawn beside the test program.
#include "core/login_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "../eventually.h"
#include "../shown_skin.h"
#include "../window_thread_calls.h"
#include "config/upgrade_fw_dlg.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/unreferenced_dialogs.h"
#include "core/velmoran_app.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "network_namespace.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/ctl_common.h"
#include "w32/filedialog.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"

namespace {

using namespace w32;

// The program folder: the test program's own, where the build drew the skin.
std::string ProgramFolder() {
  char exe[512] = {};
  GetModuleFileName(0, exe, sizeof(exe));
  std::string path = exe;
  return path.substr(0, path.rfind('\\') + 1);
}

// A skin bitmap's pixels (COLORREF, rows top-down) as the dialog loads it.
struct Skin {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Skin LoadSkin(const char* path) {
  Skin skin;
  const HBITMAP bitmap =
      static_cast<HBITMAP>(LoadImageA(0, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return skin;
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  skin.width = info.bmWidth;
  skin.height = info.bmHeight;
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < skin.height; ++y)
    for (int x = 0; x < skin.width; ++x) skin.pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return skin;
}

std::string ReadFile(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives a program folder the skin the build drew beside the test (a death
// test's child finds it there already).
void LinkSkin(const std::string& folder) {
  for (const char* skin : {"BMP", "res"}) {
    std::error_code exists;
    std::filesystem::create_directory_symlink(fs::ResolvePath(ProgramFolder() + skin),
                                              folder + "/" + skin, exists);
  }
}

std::string MakeTempFolder() {
  char tmpl[] = "/tmp/nvr-startup-XXXXXX";
  return ::mkdtemp(tmpl);
}

// An emulated device on a port the login dialog's port field can hold
// (at most four digits).
std::unique_ptr<emu::Device> StartDeviceBelow10000(emu::DeviceConfig cfg = {}) {
  cfg.max_users = 50;
  for (int attempt = 0; attempt < 50; ++attempt) {
    cfg.web_port = static_cast<uint16_t>(2000 + (::getpid() * 131 + attempt * 977) % 8000);
    auto device = std::make_unique<emu::Device>(cfg);
    try {
      device->Start();
      return device;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

// The login dialog that also runs the test's reads of its state on its own
// thread, where its handlers write that state.
using TestLoginDialog = testsupport::RunsCallsOnItsThread<LoginDialog>;

class LoginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    SetCurrentDirectory(ProgramFolder().c_str());
    g_lpApp = &app_;
    device_ = StartDeviceBelow10000();
    ASSERT_TRUE(device_);
  }
  void TearDown() override {
    w32::clock::UseReal();
    fs::OverrideModuleFileName("");
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }
  // Runs the dialog modally on a thread of its own, preset like start-up.
  std::unique_ptr<testkit::UiThread> Run(const std::string& port) {
    auto ui = std::make_unique<testkit::UiThread>([this, port]() -> INT_PTR {
      TestLoginDialog dialog;
      dialog.m_strAddress = "127.0.0.1";
      dialog.m_strUserName = "admin";
      dialog.m_strPort = port.c_str();
      dialog.m_strBitRate = "1200";
      dialog_ = &dialog;
      const INT_PTR result = dialog.DoModal();
      message_ = std::string(dialog.m_strMessage);
      dialog_ = nullptr;
      return result;
    });
    // The dialog appears once its thread has built it.
    hwnd_ = 0;
    for (int i = 0; i < 200 && !hwnd_; ++i) {
      desk_.WaitIdle();
      for (HWND top : desk_.TopLevels())
        if (GetDlgItem(top, IDC_LOGIN_PORT)) hwnd_ = top;
      if (!hwnd_) WaitForSingleObject(ui->Handle(), 20);
    }
    EXPECT_NE(hwnd_, 0u);
    desk_.WaitIdle();
    return ui;
  }
  std::string Port() const { return std::to_string(device_->WebPort()); }
  // Runs `fn` on the dialog's thread and returns when it is done (at once
  // when the dialog has gone).
  void OnUi(std::function<void()> fn) { testsupport::CallOnWindowThread(hwnd_, std::move(fn)); }
  // Whether the dialog shows a result text: read on its thread, as the
  // login thread's result reaches it there at a moment of its own.
  bool MessageShown() {
    bool shown = false;
    OnUi([&] { shown = dialog_ && dialog_->m_bShowMessage; });
    return shown;
  }
  HWND Edit(int id) const { return GetDlgItem(hwnd_, id); }
  void TypeInto(int id, const std::string& text) {
    desk_.Click(Edit(id));
    desk_.Type(text);
    desk_.WaitIdle();
  }

  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  HWND hwnd_ = 0;
  LoginDialog* dialog_ = nullptr;
  std::string message_;
};

TEST_F(LoginDialogTest, EnterLogsInAndEndsWithOne) {
  auto ui = Run(Port());
  EXPECT_EQ(desk_.Text(Edit(IDC_LOGIN_USER)), "admin");
  EXPECT_EQ(desk_.Text(Edit(IDC_LOGIN_PASSWORD)), "");
  desk_.Press(VK_TAB);
  desk_.Type("admin");
  desk_.Press(VK_RETURN);
  EXPECT_EQ(ui->Join(20000), 1);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_SUCCESS);
  EXPECT_EQ(app_.C_SettingINI.m_wWebPort, device_->WebPort());
  EXPECT_NE(std::string(GetSessionCookie()), "");
}

TEST_F(LoginDialogTest, WithoutItsSkinTheFieldsStandApartAndEnterStillLogsIn) {
  testkit::TempDrive drive;
  fs::OverrideModuleFileName("C:\\prog\\nvr-client");  // a program folder without "BMP\LOGIN"
  auto ui = Run(Port());
  const RECT dialog = desk_.WindowRect(hwnd_);
  const struct {
    int id, x, y, w, h;
  } fields[] = {{IDC_LOGIN_USER, 93, 100, 180, 28},
                {IDC_LOGIN_PASSWORD, 93, 136, 180, 28},
                {IDC_LOGIN_ADDRESS, 93, 172, 180, 28},
                {IDC_LOGIN_PORT, 93, 208, 100, 28}};
  for (const auto& f : fields) {
    const RECT rc = desk_.WindowRect(Edit(f.id));
    // Dialog units place an edit within a pixel of its skin's place.
    EXPECT_NEAR(rc.left - dialog.left, f.x, 1) << f.id;
    EXPECT_EQ(rc.top - dialog.top, f.y) << f.id;
    EXPECT_NEAR(rc.right - rc.left, f.w, 1) << f.id;
    EXPECT_EQ(rc.bottom - rc.top, f.h) << f.id;
  }
  TypeInto(IDC_LOGIN_PASSWORD, "admin");
  EXPECT_EQ(desk_.Text(Edit(IDC_LOGIN_USER)), "admin");
  desk_.Press(VK_RETURN);
  EXPECT_EQ(ui->Join(20000), 1);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_SUCCESS);
}

TEST_F(LoginDialogTest, EmptyPasswordSendsNothingAndEscapeEndsWithTwo) {
  testkit::MessageBoxRecorder boxes;
  auto ui = Run(Port());
  const std::size_t before = device_->RequestCount();
  desk_.Press(VK_RETURN);
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Username or password is not correct");
  desk_.WaitIdle();
  EXPECT_EQ(device_->RequestCount(), before);
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginDialogTest, PortFieldKeepsFourDigitsAndNumbersOnly) {
  auto ui = Run("");
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"12345", "9999"},
               {"0", "0"},
               {"12a", "12"},
               {"x", "12"}};  // only a letter: the last number again
  for (const auto& c : cases) {
    SetWindowText(Edit(IDC_LOGIN_PORT), "");
    desk_.WaitIdle();
    TypeInto(IDC_LOGIN_PORT, c.typed);
    EXPECT_EQ(desk_.Text(Edit(IDC_LOGIN_PORT)), c.shown) << c.typed;
  }
  // Numbers too long for any port, pasted whole: above 9999 all the same.
  for (const char* pasted : {"2147483648", "4294967296", "12345678901", "80a99999999999999999"}) {
    SetWindowText(Edit(IDC_LOGIN_PORT), "");
    desk_.Click(Edit(IDC_LOGIN_PORT));
    controls::SetClipboardText(pasted);
    desk_.Press('V', {VK_CONTROL});
    EXPECT_EQ(desk_.Text(Edit(IDC_LOGIN_PORT)), "9999") << pasted;
  }
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginDialogTest, UpgradeButtonRefusesAnEmptyPassword) {
  testkit::MessageBoxRecorder boxes;
  auto ui = Run(Port());
  const std::size_t before = device_->RequestCount();
  desk_.Click(Edit(8527));  // the password field is empty
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Username or password is not correct");
  desk_.WaitIdle();
  EXPECT_EQ(device_->RequestCount(), before);
  for (HWND top : desk_.TopLevels()) EXPECT_EQ(top, hwnd_) << desk_.Text(top);  // no connect dialog
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginDialogTest, PlayerButtonStartsThePlayerOnTheNewestRecording) {
  testkit::MessageBoxRecorder boxes;
  const std::string root = MakeTempFolder();
  std::filesystem::create_directories(root + "/prog");
  std::filesystem::create_directories(root + "/rec");
  LinkSkin(root + "/prog");
  fs::SetDriveRoot('C', root);
  app_.C_SettingINI.m_strProgramPath = "C:\\prog\\";
  app_.C_SettingINI.m_strRecordPath = "C:\\rec";  // without the final backslash
  // Two recordings and a newer file that is not one.
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& [name, age] : {std::pair{"a.qmk", 300}, {"b.qmk", 100}, {"z.txt", 0}}) {
    std::ofstream(root + "/rec/" + name) << name;
    std::filesystem::last_write_time(root + "/rec/" + name, now - std::chrono::seconds(age));
  }
  EXPECT_EQ(FindNewestRecordFile("C:\\rec"), "C:\\REC\\B.QMK");
  EXPECT_EQ(FindNewestRecordFile("C:\\rec\\"), "C:\\REC\\B.QMK");
  // The player writes its arguments, each in brackets, into a file.
  const std::string args = root + "/prog/args.txt";
  std::ofstream(root + "/prog/VideoPlayer")
      << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << args << ".new'\nmv '"
      << args << ".new' '" << args << "'\n";
  std::filesystem::permissions(root + "/prog/VideoPlayer", std::filesystem::perms::owner_all);
  auto playerGot = [&]() -> std::string {
    for (int i = 0; i < 400 && !std::filesystem::exists(args); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string got = ReadFile(args);
    std::filesystem::remove(args);
    return got;
  };
  auto ui = Run(Port());
  desk_.Click(Edit(8442));
  EXPECT_EQ(playerGot(), "[" + root + "/rec/b.qmk]");
  // Without a recording the player starts without a command line.
  std::filesystem::remove(root + "/rec/a.qmk");
  std::filesystem::remove(root + "/rec/b.qmk");
  desk_.Click(Edit(8442), POINT{5, 5});  // another point: not a double click
  EXPECT_EQ(playerGot(), "");
  EXPECT_EQ(boxes.Count(), 0u);
  // Without the player: its message.
  std::filesystem::remove(root + "/prog/VideoPlayer");
  desk_.Click(Edit(8442));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Execuate player program is failed");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
  fs::SetDriveRoot('C', "");
  std::filesystem::remove_all(root);
}

TEST_F(LoginDialogTest, BusyAndUnsupportedDevicesShowTheirText) {
  struct Case {
    const char* fault;
    const char* text;
  } cases[] = {{"login-busy count=1", "Too many user"},
               // A model code outside the supported eight, also one of them in lower case.
               {"reply path=/Login.cgi mode=body body=Session-ID=77;Product-ID=626m;",
                "No support this device"},
               {"reply path=/Login.cgi mode=body body=Session-ID=78;Product-ID=999X;",
                "No support this device"}};
  for (const Case& c : cases) {
    device_->AddFault(c.fault);
    app_.C_SettingINI.m_wWebPort = device_->WebPort();
    auto ui = Run(Port());
    desk_.Press(VK_TAB);
    desk_.Type("admin");
    desk_.Press(VK_RETURN);
    ASSERT_TRUE(device_->WaitForPath("/Login.cgi", std::chrono::seconds(10)));
    EXPECT_TRUE(testsupport::Eventually([&] { return MessageShown(); }));
    desk_.Press(VK_ESCAPE);
    EXPECT_EQ(ui->Join(), 2);
    EXPECT_EQ(message_, c.text);
  }
  // What the refused reply carried stays in the shared state.
  EXPECT_EQ(std::string(app_.str_ProductID), "999X");
}

TEST_F(LoginDialogTest, RefusedLoginShowsItsTextAndNoProgressBar) {
  auto ui = Run(Port());
  const COLORREF track = RGB(157, 216, 244);
  // The failure text stands where the bar ran: some blue text pixels in its
  // band, and nothing of the bar's track or piece.
  auto textWithoutBar = [&]() {
    int text = 0, bar = 0;
    for (int y = 245; y < 262; ++y)
      for (int x = 74; x < 74 + 160; ++x) {
        const COLORREF c = desk_.Pixel(hwnd_, x, y);
        bar += c == track;
        text += GetBValue(c) > GetRValue(c) + 60;
      }
    return text > 20 && bar == 0;
  };
  desk_.Press(VK_TAB);
  desk_.Type("wrong");  // the device refuses this password
  for (int attempt = 0; attempt < 3; ++attempt) {
    OnUi([&] { dialog_->m_bShowMessage = 0; });
    desk_.Press(VK_RETURN);
    ASSERT_TRUE(testsupport::Eventually([&] { return MessageShown(); }));
    EXPECT_EQ(std::string(dialog_->m_strMessage), "Login procedure failed");
    desk_.WaitIdle();
    EXPECT_TRUE(textWithoutBar()) << "attempt " << attempt;
    // A step of the bar that its thread posted before it saw the end comes
    // after the result: it draws nothing over the text.
    PostMessage(hwnd_, WM_LOGINANIMATE, 0, 0);
    desk_.WaitIdle();
    EXPECT_TRUE(textWithoutBar()) << "attempt " << attempt;
  }
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
  EXPECT_EQ(message_, "Login procedure failed");
}

TEST_F(LoginDialogTest, ProgressBarStepsEvery350Milliseconds) {
  // The device holds its login reply, so the bar runs until the dialog ends.
  device_->AddFault("reply path=/Login.cgi mode=stall");
  const Skin running = LoadSkin("BMP\\LOGIN\\running.bmp");
  ASSERT_GT(running.width, 0);
  const int half = running.width / 2;
  const int row = 245 + running.height / 2;
  auto ui = Run(Port());
  // The bar's position: where the running piece's middle row stands in the
  // track, read from the window's pixels; -1 when no piece is drawn.
  auto position = [&]() {
    for (int frame = 0; frame <= 17; ++frame) {
      bool match = true;
      // The bar repaints only its track: a piece reaching beyond it is read
      // within it.
      for (int x = 0; x < running.width && match && frame * half + x < 18 * half; ++x)
        match = desk_.Pixel(hwnd_, 74 + frame * half + x, row) == running.At(x, running.height / 2);
      if (match) return frame;
    }
    return -1;
  };
  EXPECT_EQ(position(), -1);
  w32::clock::UseManual();
  desk_.Press(VK_TAB);
  desk_.Type("admin");
  desk_.Press(VK_RETURN);
  ASSERT_TRUE(device_->WaitForPath("/Login.cgi", std::chrono::seconds(10)));
  desk_.WaitIdle();  // the connect handler has started both threads
  const DWORD animator = dialog_->m_dwAnimateThreadId;
  ASSERT_TRUE(kernel::WaitUntilBlocked(animator));
  desk_.WaitIdle();
  EXPECT_EQ(position(), 1);  // the first step comes at once
  // Then one step every 350 ms: 2 .. 17, back to 0, 1, 2.
  for (int expected : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 1, 2}) {
    desk_.Advance(349);
    ASSERT_TRUE(kernel::WaitUntilBlocked(animator));
    desk_.WaitIdle();
    EXPECT_EQ(position(), expected == 0 ? 17 : expected - 1) << "not a millisecond early";
    desk_.Advance(1);
    ASSERT_TRUE(kernel::WaitUntilBlocked(animator));
    desk_.WaitIdle();
    EXPECT_EQ(position(), expected);
  }
  w32::clock::UseReal();
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(20000), 2);
}

TEST_F(LoginDialogTest, VersionIsDrawnAsDigitGlyphs) {
  ASSERT_EQ(std::string(app_.str_AppVersion), "1.0.5.7");
  Skin digits[11];
  for (int d = 0; d < 10; ++d)
    digits[d] = LoadSkin(("BMP\\LOGIN\\login_" + std::to_string(d) + ".bmp").c_str());
  digits[10] = LoadSkin("BMP\\LOGIN\\login_point.bmp");
  auto ui = Run(Port());
  auto glyphAt = [&](int x0, const Skin& glyph) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 10; ++x)
        if (desk_.Pixel(hwnd_, x0 + x, 13 + y) != glyph.At(x, y)) return false;
    return true;
  };
  const std::string version = "1.0.5.7";
  for (std::size_t i = 0; i < version.size(); ++i) {
    const Skin& glyph = digits[version[i] == '.' ? 10 : version[i] - '0'];
    ASSERT_EQ(glyph.width, 10);
    EXPECT_TRUE(glyphAt(182 + 10 * int(i), glyph)) << "glyph " << i;
  }
  // Seven glyphs only: the eighth place shows the frame.
  for (const Skin& glyph : digits) EXPECT_FALSE(glyphAt(182 + 10 * 7, glyph));
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

// The waits below on what start-up does give up only after minutes: they
// guard against a hang, and a loaded machine never reaches them.
constexpr DWORD kStartUpGuardMs = 180000;

// Waits until `hwnd` is the active window and every queue is idle, so that
// keys pressed now reach it (a window is shown before its thread activates
// it, and a busy thread may keep the queues from idling for a while).
bool WaitUntilActive(testkit::Desktop& desk, HWND hwnd) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartUpGuardMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!IsWindow(hwnd)) return false;
    if (desk.WaitIdle() && GetActiveWindow() == hwnd) return true;
  }
  return false;
}

// The login dialog that start-up shows, once its thread has come that far
// (start-up first builds the shared state and its buffers) and has made it
// the active window with the focus in its first field; 0 if it never does.
HWND WaitForLoginDialog(testkit::Desktop& desk) {
  const HWND dialog = desk.WaitFor("#32770", "", kStartUpGuardMs);
  if (!dialog || !WaitUntilActive(desk, dialog)) return 0;
  return GetDlgItem(dialog, IDC_LOGIN_PORT) ? dialog : 0;
}

// Start-up with its program folder in a temporary drive: the key file, the
// skin the build drew beside the test and a settings file that points at
// the emulated device.
class StartUpRun {
 public:
  explicit StartUpRun(const std::string& root, std::uint16_t port) : root_(root) {
    std::filesystem::create_directories(root + "/prog");
    std::ofstream(root + "/prog/CtrlFile.ini", std::ios::binary)
        << ReadFile(fs::ResolvePath(ProgramFolder() + "CtrlFile.ini"));
    LinkSkin(root + "/prog");
    settings_ = "[Tolvane]\r\nServer Name=127.0.0.1\r\nServerPort=" + std::to_string(port) +
                "\r\nUsername=admin\r\n";
    std::ofstream(root + "/prog/Setting.ini", std::ios::binary) << settings_;
  }
  // Maps the folder and runs from it.
  void Enter() const {
    fs::SetDriveRoot('C', root_);
    fs::OverrideModuleFileName("C:\\prog\\nvr-client");
  }
  void Leave() const {
    fs::OverrideModuleFileName("");
    fs::SetDriveRoot('C', "");
  }
  std::string Settings() const { return ReadFile(root_ + "/prog/Setting.ini"); }
  const std::string& WrittenSettings() const { return settings_; }

 private:
  std::string root_;
  std::string settings_;
};

TEST(StartUp, CancelEndsWithoutProcessThreadsAndFreesEverything) {
  RegisterSystemStrings();
  const std::string root = MakeTempFolder();
  auto device = StartDeviceBelow10000();
  ASSERT_TRUE(device);
  StartUpRun run(root, device->WebPort());
  SetCurrentDirectory(ProgramFolder().c_str());
  run.Enter();
  testkit::Desktop desk;
  CVelmoranApp app;
  std::atomic<bool> threads{true}, buffers{false};
  testkit::UiThread ui([&]() -> INT_PTR {
    const BOOL started = app.InitInstance();
    // What start-up left for ExitInstance: buffers, but no process thread.
    CAppState* state = g_lpApp;
    threads = state->h_Process_KernelMessageThread || state->h_Process_Init_Thread ||
              state->h_Process_Terminate_Thread || state->h_GetJpegImageThread;
    buffers = state->p_SocketBuffer != nullptr;
    const int status = app.ExitInstance();
    return started + 10 * (g_lpApp == nullptr) + 100 * status;
  });
  const HWND dialog = WaitForLoginDialog(desk);
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(desk.Text(GetDlgItem(dialog, IDC_LOGIN_PORT)), std::to_string(device->WebPort()));
  desk.Press(VK_ESCAPE);
  // FALSE, the shared state deleted, and status 0: giving up is no failure.
  EXPECT_EQ(ui.Join(kStartUpGuardMs), 10);
  EXPECT_FALSE(threads);
  EXPECT_TRUE(buffers);
  EXPECT_TRUE(desk.TopLevels().empty());
  EXPECT_EQ(device->RequestCount(), 0u);
  EXPECT_EQ(run.Settings(), run.WrittenSettings());
  run.Leave();
  device->Stop();
  std::filesystem::remove_all(root);
}

// The child process of the death test below: the whole start-up, logged in
// by key presses, until the main window's system-menu close ends it.
[[noreturn]] void LogInAndCloseBySystemMenu(const std::string& root, std::uint16_t port) {
  StartUpRun run(root, port);
  run.Enter();
  testkit::Desktop desk;
  CVelmoranApp app;
  testkit::UiThread ui([&]() -> INT_PTR {
    app.InitInstance();
    app.ExitInstance();
    std::_Exit(3);  // the main window ended some other way
  });
  const HWND dialog = WaitForLoginDialog(desk);
  if (!dialog) std::_Exit(4);
  desk.Press(VK_TAB);
  desk.Type("admin");
  desk.Press(VK_RETURN);
  const HWND main = desk.WaitFor("#32770", "Tolvane : 127.0.0.1", kStartUpGuardMs);
  if (!main || !WaitUntilActive(desk, main)) std::_Exit(5);
  desk.Press(VK_F4, {VK_MENU});
  Sleep(kStartUpGuardMs);
  std::_Exit(6);
}

TEST(StartUp, SystemMenuCloseEndsWithZeroWithoutSaving) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RegisterSystemStrings();
  SetCurrentDirectory(ProgramFolder().c_str());
  // The child runs this test again from the start: it finds the folder and
  // the device's port that the parent chose in its environment.
  const char* inherited = std::getenv("NVR_SYSCLOSE_ROOT");
  if (inherited) {
    LogInAndCloseBySystemMenu(
        inherited, static_cast<std::uint16_t>(std::atoi(std::getenv("NVR_SYSCLOSE_PORT"))));
  }
  auto device = StartDeviceBelow10000();
  ASSERT_TRUE(device);
  const std::string root = MakeTempFolder();
  StartUpRun run(root, device->WebPort());
  setenv("NVR_SYSCLOSE_ROOT", root.c_str(), 1);
  setenv("NVR_SYSCLOSE_PORT", std::to_string(device->WebPort()).c_str(), 1);
  EXPECT_EXIT(LogInAndCloseBySystemMenu(root, device->WebPort()), ::testing::ExitedWithCode(0), "");
  unsetenv("NVR_SYSCLOSE_ROOT");
  unsetenv("NVR_SYSCLOSE_PORT");
  EXPECT_TRUE(device->WaitForPath("/Login.cgi", std::chrono::seconds(1)));
  EXPECT_EQ(run.Settings(), run.WrittenSettings());  // not saved
  device->Stop();
  std::filesystem::remove_all(root);
}

// Opens a dialog without a parent on the thread of the window whose timer
// calls it, as the main window's own handlers do.
void OpenParentlessDialog(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  CMpeg4StreamDlg form;
  form.DoModal();
}

TEST(StartUp, TheMainWindowIsTheFrameworksMainWindowWhileItRuns) {
  RegisterSystemStrings();
  const std::string root = MakeTempFolder();
  auto device = StartDeviceBelow10000();
  ASSERT_TRUE(device);
  StartUpRun run(root, device->WebPort());
  SetCurrentDirectory(ProgramFolder().c_str());
  run.Enter();
  testkit::Desktop desk;
  CVelmoranApp app;
  testkit::UiThread ui([&]() -> INT_PTR {
    app.InitInstance();
    app.ExitInstance();
    return 0;
  });
  const HWND dialog = WaitForLoginDialog(desk);
  ASSERT_NE(dialog, 0u);
  desk.Press(VK_TAB);
  desk.Type("admin");
  desk.Press(VK_RETURN);
  const HWND main = desk.WaitFor("#32770", "Tolvane : 127.0.0.1", kStartUpGuardMs);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(WaitUntilActive(desk, main));
  ASSERT_NE(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(AfxGetMainWnd()->m_hWnd, main);
  // A dialog of its thread without a parent is owned by it and holds it
  // disabled while it runs.
  SetTimer(main, 77, 0, &OpenParentlessDialog);
  const HWND form = desk.WaitFor("#32770", "MPEG4 Stream Setting");
  ASSERT_NE(form, 0u);
  desk.WaitIdle();  // its modal run has begun
  EXPECT_EQ(GetWindow(form, GW_OWNER), main);
  EXPECT_FALSE(IsWindowEnabled(main));
  desk.Press(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(form));
  EXPECT_TRUE(IsWindowEnabled(main));
  // Its close button: the orderly end.
  desk.Click(GetDlgItem(main, IDC_TITLE_CLOSE));
  EXPECT_EQ(ui.Join(kStartUpGuardMs), 0);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  run.Leave();
  device->Stop();
  std::filesystem::remove_all(root);
}

// A file chosen in another folder makes that folder the current one, as the
// file dialog does: the skin is still found in the program folder. On the
// 652M: the login dialog's upgrade, Find..., a firmware file chosen in
// another folder, Cancel, then the login.
TEST(StartUp, AFileChosenInAnotherFolderLeavesTheMainWindowItsSkin) {
  RegisterSystemStrings();
  const std::string skins = ProgramFolder();
  const std::string root = MakeTempFolder();
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 5;
  auto device = StartDeviceBelow10000(cfg);
  ASSERT_TRUE(device);
  StartUpRun run(root, device->WebPort());
  std::filesystem::create_directories(root + "/fw");
  std::ofstream(root + "/fw/NVR652.BIN", std::ios::binary) << "image";
  run.Enter();
  ASSERT_EQ(EnterProgramFolder(), 1);
  testkit::Desktop desk;
  CVelmoranApp app;
  testkit::UiThread ui([&]() -> INT_PTR {
    app.InitInstance();
    app.ExitInstance();
    return 0;
  });
  const HWND dialog = WaitForLoginDialog(desk);
  ASSERT_NE(dialog, 0u);
  desk.Press(VK_TAB);
  desk.Type("admin");
  desk.Click(GetDlgItem(dialog, 8527));
  const HWND upgrade = desk.WaitFor("#32770", "Upgrade Firware", kStartUpGuardMs);
  ASSERT_NE(upgrade, 0u);
  ASSERT_TRUE(WaitUntilActive(desk, upgrade));
  desk.Click(GetDlgItem(upgrade, IDC_FW_FIND));
  const HWND files = desk.WaitFor("#32770", "Open", kStartUpGuardMs);
  ASSERT_NE(files, 0u);
  ASSERT_TRUE(WaitUntilActive(desk, files));
  desk.Click(GetDlgItem(files, kFileNameEdit));
  desk.Type("C:\\fw\n");
  EXPECT_EQ(desk.Text(GetDlgItem(files, kFileFolderText)), "C:\\fw\\");
  desk.Click(GetDlgItem(files, kFileNameEdit));
  desk.Type("nvr652.bin\n");
  ASSERT_FALSE(IsWindow(files));
  EXPECT_EQ(desk.Text(GetDlgItem(upgrade, IDC_FW_FILE_PATH)), "C:\\fw\\NVR652.BIN");
  char current[MAX_PATH] = {};
  GetCurrentDirectory(sizeof current, current);
  EXPECT_STREQ(current, "C:\\fw");
  desk.Click(GetDlgItem(upgrade, IDC_FW_CANCEL));
  ASSERT_TRUE(WaitUntilActive(desk, dialog));
  desk.Press(VK_RETURN);
  const HWND main = desk.WaitFor("#32770", "Tolvane : 127.0.0.1", kStartUpGuardMs);
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(WaitUntilActive(desk, main));
  EXPECT_EQ(testsupport::MainWindowShowsItsSkin(desk, main, skins, g_lpApp->w_LayoutIndex,
                                                g_lpApp->C_ControlD.GetCurrentType()),
            "");
  desk.Click(GetDlgItem(main, IDC_TITLE_CLOSE));
  EXPECT_EQ(ui.Join(kStartUpGuardMs), 0);
  run.Leave();
  SetCurrentDirectory(skins.c_str());
  device->Stop();
  std::filesystem::remove_all(root);
}

// The login without the dialog, in a network namespace of the test's own
// (port 80 and the search's broadcast).
TEST(StartUp, CommandLineLoginNamesOrFindsTheDevice) {
  NVR_RUN_IN_NETWORK_NAMESPACE();
  RegisterSystemStrings();
  CAppState state;
  g_lpApp = &state;
  CVelmoranApp app;
  app.InitLocalAddress();
  const CSettingINI& s = state.C_SettingINI;
  auto device = [](const char* model, std::uint16_t port, bool discovery) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.web_port = port;
    cfg.discovery = discovery;
    cfg.discovery_delay_ms = 0;
    cfg.accounts = {emu::Account{"admin", "pelso", 30, -1}};  // the login defaults
    auto d = std::make_unique<emu::Device>(cfg);
    d->Start();
    return d;
  };
  auto loggedIn = [](emu::Device& d) {
    for (const emu::Request& r : d.RequestLog())
      if (r.path == "/Login.cgi") return r.params;
    return decltype(emu::Request::params){};
  };
  {
    // Named by the arguments: port 80.
    auto named = device("626M", 80, false);
    app.m_lpCmdLine = "127.0.0.1";
    EXPECT_EQ(app.CommandLineLogin(), 1);
    EXPECT_EQ(state.w_LoginResult, LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(std::string(state.str_ProductID), "626M");
    EXPECT_NE(std::string(GetSessionCookie()), "");
    EXPECT_EQ(s.m_wWebPort, 80);
    EXPECT_EQ(s.m_strServerName, "127.0.0.1");
    EXPECT_EQ(loggedIn(*named),
              (decltype(emu::Request::params){{"Username", "admin"}, {"Password", "pelso"}}));
    named->Stop();
  }
  app.m_lpCmdLine = "";
  {
    // Without arguments: the first device that answers the search.
    auto found = device("614M", 81, true);
    state.w_LoginResult = LOGIN_RESULT_FAILED;
    EXPECT_EQ(app.CommandLineLogin(), 1);
    EXPECT_EQ(state.w_LoginResult, LOGIN_RESULT_SUCCESS);
    EXPECT_EQ(s.m_wWebPort, 81);
    EXPECT_EQ(s.m_strServerName, "127.0.0.1");
    found->Stop();
  }
  {
    // A model that is not one of the recorders is logged in to, then refused.
    auto camera = device("830T", 82, true);
    state.w_LoginResult = LOGIN_RESULT_FAILED;
    EXPECT_EQ(app.CommandLineLogin(), 0);
    EXPECT_EQ(state.w_LoginResult, LOGIN_RESULT_FAILED);
    EXPECT_FALSE(loggedIn(*camera).empty());
    camera->Stop();
  }
  {
    // Nobody answers within 7 s: the factory address, which is not there.
    clock::UseManual();
    DWORD searcherId = 0;
    INT_PTR result = -1;
    std::pair<CVelmoranApp*, INT_PTR*> call{&app, &result};
    const HANDLE searcher = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
          auto* r = static_cast<std::pair<CVelmoranApp*, INT_PTR*>*>(p);
          *r->second = r->first->CommandLineLogin();
          return 0;
        },
        &call, 0, &searcherId);
    ASSERT_TRUE(kernel::WaitUntilBlocked(searcherId));
    clock::Advance(6999);
    ASSERT_TRUE(kernel::WaitUntilBlocked(searcherId));  // not a millisecond early
    clock::Advance(1);
    clock::UseReal();
    ASSERT_EQ(WaitForSingleObject(searcher, 30000), WAIT_OBJECT_0);
    CloseHandle(searcher);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.m_strServerName, "192.168.1.10");
    EXPECT_EQ(s.m_wWebPort, 80);
  }
  g_lpApp = nullptr;
}

TEST(StartUp, MissingKeyFileEndsBeforeAnyDialog) {
  RegisterSystemStrings();
  testkit::Desktop desk;
  testkit::MessageBoxRecorder boxes;
  testkit::TempDrive drive;
  drive.Write("prog/x", "");
  fs::OverrideModuleFileName("C:\\prog\\nvr-client");
  CVelmoranApp app;
  testkit::UiThread ui([&]() -> INT_PTR {
    const BOOL started = app.InitInstance();
    return started + 10 * app.ExitInstance();
  });
  EXPECT_EQ(ui.Join(), 10 * CVelmoranApp::kStartFailedStatus);  // FALSE, a failed start
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "Open device control file is failed");
  EXPECT_TRUE(desk.TopLevels().empty());
  fs::OverrideModuleFileName("");
}

TEST(StartUp, DisplayScaleFollowsTheDotsPerInch) {
  for (auto [dpi, scale] : {std::pair{96, 1.0f}, {120, 1.25f}}) {
    testkit::Desktop desk(1024, 768, dpi);
    CAppState app;
    g_lpApp = &app;
    CVelmoranApp velmoran;
    velmoran.InitDisplayScale();
    EXPECT_EQ(app.w_DpiX, dpi);
    EXPECT_EQ(app.fl_UIScale, scale);
    g_lpApp = nullptr;
  }
}

}  // namespace
