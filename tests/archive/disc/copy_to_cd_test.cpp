// "Copy to CD" end to end: a backup from the emulated device, the "Write
// CD Setting" dialog at Start, and the finished file burnt on the download
// thread onto a pseudo-drive of the disc-writing library, read back with
// isoinfo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "archive/network_backup.h"
#include "core/transport.h"
#include "disc_fixture.h"
#include "emu/device.h"
#include "w32/controls.h"
#include "w32/testkit_dialogs.h"
#include "w32/user.h"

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

struct CopyToCdFixture : disctest::DiscFixture {
  CopyToCdFixture() : DiscFixture(DISC_LIBRARY_PATH) {
    std::ofstream(home.Root() + "/disc.conf")
        << "scan = off\n"
        << "drive = Pseudo CD | " << Image() << " | cd | 20000 | blank\n";
    std::filesystem::create_directories(home.Root() + "/rec");
  }
  std::string Image() const { return home.Root() + "/cd.iso"; }
};

}  // namespace

TEST(CopyToCd, TheFinishedBackupIsBurntOntoTheDisc) {
  CopyToCdFixture f;
  disctest::ProgressBarRecorder bar;
  emu::DeviceConfig config;
  config.check_cookies = false;
  config.model = "652M";
  config.disks = 1;
  config.backup_bytes = 64 * 1024;
  emu::Device device(config);
  device.Start();
  CAppState& a = *f.app;
  a.str_ProductID = "652M";
  a.C_SettingINI.m_strServerName = "127.0.0.1";
  a.C_SettingINI.m_wWebPort = device.WebPort();
  a.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
  a.C_SettingINI.m_nWriteCDOption = 1;
  SetSessionCookie("c0ffee", 6);

  testkit::Desktop desk;
  DownloadFilePage page;
  CPropertySheet sheet("Settings");
  sheet.AddPage(&page);
  testkit::UiThread ui([&] { return sheet.DoModal(); });
  HWND sheetHwnd = desk.WaitFor("#32770", "Settings");
  ASSERT_NE(sheetHwnd, 0u);
  HWND pageHwnd = HWND(SendMessage(sheetHwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
  SendMessage(desk.Child(pageHwnd, 1195), CB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(desk.Child(pageHwnd, 1505), BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
  PostMessage(pageHwnd, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
              LPARAM(GetDlgItem(pageHwnd, 1068)));
  HWND setting = desk.WaitFor("#32770", "Write CD Setting");
  ASSERT_NE(setting, 0u);
  ASSERT_TRUE(testkit::ClickButton(desk, setting, "OK"));
  HWND d = desk.WaitFor("#32770", "DVR-Network Backup");
  ASSERT_NE(d, 0u);
  std::string status;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    desk.WaitIdle();
    if (desk.Text(desk.Child(d, 2)) == "Exit") break;
    std::this_thread::yield();
  }
  status = desk.Text(desk.Child(d, 1448));
  EXPECT_EQ(status, "Download process is finished");
  const std::string file = f.home.Root() + "/rec/CH01_0001.dvr";
  std::ifstream in(file, std::ios::binary);
  const std::string downloaded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  ASSERT_EQ(downloaded.size(), 64u * 1024);
  EXPECT_EQ(ReadBack(f.Image(), "CH01_0001.dvr"), downloaded);
  EXPECT_TRUE(f.boxes.Texts().empty());

  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  desk.WaitIdle();
  PostMessage(sheetHwnd, WM_CLOSE, 0, 0);
  ui.Join();
  ClearSessionCookie();
}
