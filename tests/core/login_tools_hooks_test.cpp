// The login dialog's tool buttons: the upgrade's connect dialog and its
// refusals against the emulator, an address book pick and the device search's
// hand-over (in a network namespace of the test's own).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "config/upgrade_fw_dlg.h"
#include "core/address_book.h"
#include "core/app_state.h"
#include "core/login_dialog.h"
#include "emu/device.h"
#include "network_namespace.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/fs.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

std::string ProgramFolder() {
  char exe[512] = {};
  GetModuleFileName(0, exe, sizeof(exe));
  std::string path = exe;
  return path.substr(0, path.rfind('\\') + 1);
}

class LoginToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    SetCurrentDirectory(ProgramFolder().c_str());
    g_lpApp = &app_;
    app_.C_SettingINI.m_strProgramPath = ProgramFolder().c_str();
    DeleteFile((ProgramFolder() + "IPRecord.dat").c_str());
  }
  void TearDown() override {
    if (device_) device_->Stop();
    DeleteFile((ProgramFolder() + "IPRecord.dat").c_str());
    g_lpApp = nullptr;
  }
  // A device on a port the four-digit port field can hold.
  void StartDevice(emu::DeviceConfig cfg) {
    cfg.max_users = 50;
    for (int attempt = 0; attempt < 50 && !device_; ++attempt) {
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
  std::unique_ptr<testkit::UiThread> Run(const char* user, const char* password) {
    auto ui = std::make_unique<testkit::UiThread>([=, this]() -> INT_PTR {
      LoginDialog dialog;
      dialog.m_strAddress = "127.0.0.1";
      dialog.m_strUserName = user;
      dialog.m_strPort = device_ ? std::to_string(device_->WebPort()).c_str() : "80";
      dialog.m_strBitRate = "1200";
      const INT_PTR result = dialog.DoModal();
      return result;
    });
    hwnd_ = 0;
    for (int i = 0; i < 200 && !hwnd_; ++i) {
      desk_.WaitIdle();
      for (HWND top : desk_.TopLevels())
        if (GetDlgItem(top, IDC_LOGIN_PORT)) hwnd_ = top;
      if (!hwnd_) WaitForSingleObject(ui->Handle(), 20);
    }
    EXPECT_NE(hwnd_, 0u);
    SetWindowText(GetDlgItem(hwnd_, IDC_LOGIN_PASSWORD), password);
    desk_.WaitIdle();
    return ui;
  }
  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<emu::Device> device_;
  HWND hwnd_ = 0;
};

TEST_F(LoginToolsTest, CopyButtonAsksTheFolderPicker) {
  auto ui = Run("admin", "admin");
  ASSERT_NE(hwnd_, 0u);
  PostMessage(hwnd_, WM_COMMAND, MAKEWPARAM(8443, BN_CLICKED),
              static_cast<LPARAM>(GetDlgItem(hwnd_, 8443)));
  HWND picker = desk_.WaitFor("#32770", "Destination Path");
  ASSERT_NE(picker, 0u);
  desk_.WaitIdle();
  // Cancelled: nothing is copied and no copy dialog follows.
  desk_.Click(GetDlgItem(picker, IDCANCEL));
  EXPECT_FALSE(IsWindow(picker));
  for (HWND top : desk_.TopLevels()) EXPECT_TRUE(top == hwnd_) << desk_.Text(top);
  desk_.Click(GetDlgItem(hwnd_, 8445));
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginToolsTest, UpgradeRefusalsAfterTheConnectDialog) {
  struct Case {
    const char *model, *firmware, *user, *box;  // box null: the upgrade goes on
  };
  for (const Case& c :
       {Case{"626M", "1030", "admin", "Device doesn't support network upgrade FW"},
        Case{"626M", "1031", "admin", nullptr},
        Case{"626M", "1031", "user", "Only administrator could use upgrade firmware function"},
        Case{"830T", "1000", "admin", nullptr}}) {
    SCOPED_TRACE(std::string(c.model) + " " + c.firmware + " " + c.user);
    if (device_) device_->Stop();
    device_.reset();
    emu::DeviceConfig cfg;
    cfg.model = c.model;
    cfg.firmware = c.firmware;
    StartDevice(cfg);
    testkit::MessageBoxRecorder boxes;
    auto ui = Run(c.user, c.user);
    desk_.Click(GetDlgItem(hwnd_, 8527));
    ASSERT_TRUE(device_->WaitForPath("/Getdeviceinfo.cgi", std::chrono::seconds(10)));
    if (c.box) {
      for (int i = 0; i < 200 && desk_.Find("#32770", "") != hwnd_; ++i) desk_.WaitIdle(20);
      ASSERT_TRUE(boxes.WaitForCount(1));
      EXPECT_EQ(boxes.At(0).text, c.box);
    } else {
      // The upgrade dialog runs on the session the connect dialog opened;
      // closing it sends the device's cancel.
      HWND upgrade = desk_.WaitFor("#32770", "Upgrade Firware");
      ASSERT_NE(upgrade, 0u);
      desk_.WaitIdle();
      EXPECT_EQ(boxes.Count(), 0u);
      desk_.Click(GetDlgItem(upgrade, IDC_FW_CANCEL));
      EXPECT_TRUE(device_->WaitForPath("/UpgradeFW.cgi", std::chrono::seconds(10)));
      for (int i = 0; i < 200 && desk_.Find("#32770", "") != hwnd_; ++i) desk_.WaitIdle(20);
    }
    EXPECT_TRUE(IsWindowVisible(hwnd_));  // the login dialog stays
    desk_.Press(VK_ESCAPE);
    EXPECT_EQ(ui->Join(), 2);
  }
}

TEST_F(LoginToolsTest, AddressBookPickFillsTheFieldsAndKeepsThePassword) {
  AddressBookEntry e;
  e.user = "viewer";
  e.address = "10.1.2.3";
  e.port = 8080;
  BYTE record[kAddressRecordSize];
  BuildAddressRecord(e, record);
  HANDLE f = CreateFile((ProgramFolder() + "IPRecord.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  DWORD done = 0;
  WriteFile(f, record, sizeof(record), &done, nullptr);
  CloseHandle(f);
  auto ui = Run("admin", "secret");
  desk_.Click(GetDlgItem(hwnd_, 8440));
  HWND book = desk_.WaitFor("#32770", "IP Address Book");
  ASSERT_NE(book, 0u);
  desk_.Click(GetDlgItem(book, 1029));  // SELECT the entry the book opened on
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_USER)), "viewer");
  EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_ADDRESS)), "10.1.2.3");
  EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_PORT)), "8080");
  EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_PASSWORD)), "secret");
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
}

TEST_F(LoginToolsTest, SearchHandsOverAChosenDeviceAndKeepsWhatWasTyped) {
  NVR_RUN_IN_NETWORK_NAMESPACE();
  emu::DeviceConfig cfg;
  cfg.model = "614M";
  cfg.discovery = true;
  cfg.discovery_delay_ms = 0;
  cfg.web_port = 81;  // the namespace is ours
  emu::Device device(cfg);
  device.Start();
  auto ui = Run("admin", "secret");
  // What the operator typed, not yet taken by the dialog.
  SetWindowText(GetDlgItem(hwnd_, IDC_LOGIN_USER), "viewer");
  SetWindowText(GetDlgItem(hwnd_, IDC_LOGIN_ADDRESS), "10.9.9.9");
  desk_.WaitIdle();
  clock::UseManual();
  auto search = [&]() -> HWND {
    desk_.Click(GetDlgItem(hwnd_, 8441));
    const HWND h = desk_.WaitFor("#32770", "SEARCH");
    if (!h) return h;
    const HWND list = GetDlgItem(h, 1093);
    for (int i = 0; i < 200 && SendMessage(list, LVM_GETITEMCOUNT, 0, 0) < 1; ++i)
      desk_.WaitIdle(20);
    // Five quiet seconds end the search and enable OK.
    for (int i = 0; i < 100 && !IsWindowEnabled(GetDlgItem(h, IDOK)); ++i) {
      clock::Advance(100);
      desk_.WaitIdle(20);
    }
    return h;
  };
  auto expectFields = [&](const char* user, const char* password, const char* address,
                          const std::string& port) {
    EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_USER)), user);
    EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_PASSWORD)), password);
    EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_ADDRESS)), address);
    EXPECT_EQ(desk_.Text(GetDlgItem(hwnd_, IDC_LOGIN_PORT)), port);
  };

  // Closed with OK and no row chosen: everything typed stays.
  HWND h = search();
  ASSERT_NE(h, 0u);
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_FALSE(IsWindow(h));
  expectFields("viewer", "secret", "10.9.9.9", "80");

  // A chosen device gives its address and port; user name and password stay.
  h = search();
  ASSERT_NE(h, 0u);
  const HWND list = GetDlgItem(h, 1093);
  ASSERT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 1);
  RECT rc{};
  rc.left = LVIR_BOUNDS;
  SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
  desk_.Click(list, POINT{rc.left + 5, (rc.top + rc.bottom) / 2});
  desk_.Click(GetDlgItem(h, IDOK));
  EXPECT_FALSE(IsWindow(h));
  expectFields("viewer", "secret", "127.0.0.1", "81");
  EXPECT_EQ(app_.C_SettingINI.m_wWebPort, 81);
  EXPECT_EQ(app_.C_SettingINI.m_strServerName, "127.0.0.1");
  clock::UseReal();
  desk_.Press(VK_ESCAPE);
  EXPECT_EQ(ui->Join(), 2);
  device.Stop();
}

}  // namespace
