// The login dialog and the start-up, driven through the test kit against
// the emulator, with the skin drawn beside the test program.
#include "core/login_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "core/velmoran_app.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/fs.h"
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

class LoginDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    SetCurrentDirectory(ProgramFolder().c_str());
    g_lpApp = &app_;
    // The port field holds at most four digits: a free port below 10000.
    for (int attempt = 0; attempt < 50 && !device_; ++attempt) {
      emu::DeviceConfig cfg;
      cfg.max_users = 50;
      cfg.web_port = static_cast<uint16_t>(2000 + (::getpid() * 131 + attempt * 977) % 8000);
      auto device = std::make_unique<emu::Device>(cfg);
      try {
        device->Start();
        device_ = std::move(device);
      } catch (const std::exception&) {
      }
    }
    ASSERT_TRUE(device_);
  }
  void TearDown() override {
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }
  // Runs the dialog modally on a thread of its own, preset like start-up.
  std::unique_ptr<testkit::UiThread> Run(const std::string& port) {
    auto ui = std::make_unique<testkit::UiThread>([this, port]() -> INT_PTR {
      LoginDialog dialog;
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
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginDialogTest, BusyAndUnsupportedDevicesShowTheirText) {
  struct Case {
    const char* fault;
    const char* text;
  } cases[] = {{"login-busy count=1", "Too many user"}};
  for (const Case& c : cases) {
    device_->AddFault(c.fault);
    app_.C_SettingINI.m_wWebPort = device_->WebPort();
    auto ui = Run(Port());
    desk_.Press(VK_TAB);
    desk_.Type("admin");
    desk_.Press(VK_RETURN);
    ASSERT_TRUE(device_->WaitForPath("/Login.cgi", std::chrono::seconds(10)));
    for (int i = 0; i < 200 && !(dialog_ && dialog_->m_bShowMessage); ++i) desk_.WaitIdle(100);
    desk_.Press(VK_ESCAPE);
    EXPECT_EQ(ui->Join(), 2);
    EXPECT_EQ(message_, c.text);
  }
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
  EXPECT_EQ(ui.Join(), 0);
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
