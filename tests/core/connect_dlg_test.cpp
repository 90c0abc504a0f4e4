// The connect dialog and its Login worker, driven through the test kit
// against the emulated device.

#include "core/connect_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/login_dialog.h"
#include "core/login_worker.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

class ConnectDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
    ClearSessionCookie();
  }
  void TearDown() override {
    // Every login thread ends before the state it writes goes away.
    if (g_pLogin) g_pLogin->StopThread();
    if (device_) device_->Stop();
    clock::UseReal();
    g_lpApp = nullptr;
  }
  void StartDevice(emu::DeviceConfig cfg = {}) {
    cfg.check_cookies = false;
    device_ = std::make_unique<emu::Device>(std::move(cfg));
    device_->Start();
    fields_.m_strAddress = "127.0.0.1";
    fields_.m_strPort.Format("%u", device_->WebPort());
    fields_.m_strUserName = "admin";
    fields_.m_strPassword = "admin";
  }
  // Runs the dialog to its end and answers its result.
  INT_PTR Run() {
    CConnectDlg dlg(nullptr, &fields_);
    dlg.m_strText = "Connect " + fields_.m_strAddress;
    testkit::UiThread ui([&] { return dlg.DoModal(); });
    return ui.Join(30000);
  }
  // Waits for the worker's thread to end.
  void JoinWorker() {
    ASSERT_NE(g_pLogin, nullptr);
    ASSERT_EQ(WaitForSingleObject(g_pLogin->m_hThread, 30000), WAIT_OBJECT_0);
  }
  testkit::Desktop desk_;
  CAppState app_;
  LoginDialog fields_;  // never shown: the source of the four texts
  std::unique_ptr<emu::Device> device_;
};

TEST_F(ConnectDlgTest, DotsEvery300MsWhileTheWorkerRuns) {
  // Empty credentials stop the worker before it posts anything, so the
  // dialog keeps animating until Escape.
  testkit::MessageBoxRecorder boxes;
  clock::UseManual();
  fields_.m_strAddress = "192.168.1.10";
  fields_.m_strPort = "80";
  CConnectDlg dlg(nullptr, &fields_);
  dlg.m_strText = "Connect 192.168.1.10";
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Username or password is not correct");
  desk_.WaitIdle();
  HWND text = GetDlgItem(h, IDC_CONNECT_TEXT);
  EXPECT_EQ(desk_.Text(text), "Connect 192.168.1.10");
  for (const char* expected :
       {"Connect 192.168.1.10 .", "Connect 192.168.1.10 ..", "Connect 192.168.1.10 ...",
        "Connect 192.168.1.10 ....", "Connect 192.168.1.10 ."}) {
    desk_.Advance(299);
    EXPECT_NE(desk_.Text(text), expected);
    desk_.Advance(1);
    EXPECT_EQ(desk_.Text(text), expected);
  }
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), 2);
}

TEST_F(ConnectDlgTest, SuccessEndsWithOneAndFillsTheSession) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.firmware = "1031";
  StartDevice(cfg);
  testkit::MessageBoxRecorder boxes;
  EXPECT_EQ(Run(), 1);
  JoinWorker();
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(app_.str_FWVersion, "1031");
  EXPECT_EQ(app_.str_ProductID, "652M");
  EXPECT_FALSE(GetSessionCookie().IsEmpty());
  EXPECT_EQ(app_.C_SettingINI.m_strServerName, "127.0.0.1");
  EXPECT_EQ(app_.C_SettingINI.m_wWebPort, device_->WebPort());
  EXPECT_EQ(app_.w_UserLevel, 30);
  // The worker is reused by the next connect, with a new thread.
  Login* first = g_pLogin;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(g_pLogin, first);
}

TEST_F(ConnectDlgTest, FailuresEndWithMinusOneAndLoginError) {
  struct Case {
    const char* name;
    const char* fault;     // null: none
    const char* password;  // wrong password
    const char* port;      // null: the device's
  };
  for (const Case& c : {Case{"refused", nullptr, "wrong", nullptr},
                        Case{"busy 202", "login-busy", "admin", nullptr},
                        Case{"device info", "reply path=/Getdeviceinfo.cgi mode=status status=500",
                             "admin", nullptr},
                        Case{"port not a number", nullptr, "admin", "http"}}) {
    SCOPED_TRACE(c.name);
    if (device_) device_->Stop();
    StartDevice();
    if (c.fault) device_->AddFault(c.fault);
    fields_.m_strPassword = c.password;
    if (c.port) fields_.m_strPort = c.port;
    testkit::MessageBoxRecorder boxes;
    EXPECT_EQ(Run(), -1);
    JoinWorker();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.At(0).text, "Login error !!");
    if (c.port) {
      EXPECT_EQ(app_.C_SettingINI.m_wWebPort, 0);
    }
  }
}

TEST_F(ConnectDlgTest, EscapeEndsWithTwoAndALateResultIsHarmless) {
  StartDevice();
  device_->AddFault("reply path=/Login.cgi mode=delay ms=400");
  testkit::MessageBoxRecorder boxes;
  CConnectDlg dlg(nullptr, &fields_);
  dlg.m_strText = "Connect 127.0.0.1";
  testkit::UiThread ui([&] { return dlg.DoModal(); });
  HWND h = desk_.WaitFor("#32770");
  ASSERT_NE(h, 0u);
  desk_.WaitIdle();  // shown is not yet active: a key pressed before would go elsewhere
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui.Join(), 2);
  // The worker goes on, logs in and posts to a window that is gone.
  JoinWorker();
  DWORD code = 0;
  GetExitCodeThread(g_pLogin->m_hThread, &code);
  EXPECT_EQ(code, 1u);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(GetSessionCookie().IsEmpty());  // a late success stays in the state
}

}  // namespace
