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

#include "archive/network_backup.h"
#include "core/copy_program.h"
#include "core/transport.h"
#include "disc_fixture.h"
#include "emu/device.h"
#include "w32/clock.h"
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

// The backup page's Start with "Copy to CD" checked, against the device:
// the download ends, its file is on the disc and no message was shown.
void BackUpOntoTheDisc(CopyToCdFixture& f, emu::Device& device, testkit::Desktop& desk) {
  disctest::ProgressBarRecorder bar;
  CAppState& a = *f.app;
  a.str_ProductID = "652M";
  a.C_SettingINI.m_strServerName = "127.0.0.1";
  a.C_SettingINI.m_wWebPort = device.WebPort();
  a.C_SettingINI.m_strNetworkFileDirectory = "C:\\rec\\";
  a.C_SettingINI.m_nWriteCDOption = 1;
  SetSessionCookie("c0ffee", 6);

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
  // Without a disc writer the download runs all the same, and its window
  // ends the test below.
  const HWND setting = desk.WaitFor("#32770", "Write CD Setting");
  EXPECT_NE(setting, 0u) << "no disc writer";
  if (setting) {
    EXPECT_TRUE(testkit::ClickButton(desk, setting, "OK"));
  }
  const HWND d = desk.WaitFor("#32770", "DVR-Network Backup");
  ASSERT_NE(d, 0u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    desk.WaitIdle();
    if (desk.Text(desk.Child(d, 2)) == "Exit") break;
    std::this_thread::yield();
  }
  EXPECT_EQ(desk.Text(desk.Child(d, 1448)), "Download process is finished");
  const std::string file = f.home.Root() + "/rec/CH01_0001.dvr";
  std::ifstream in(file, std::ios::binary);
  const std::string downloaded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  EXPECT_EQ(downloaded.size(), 64u * 1024);
  EXPECT_TRUE(ReadBack(f.Image(), "CH01_0001.dvr") == downloaded) << "the disc lacks the download";
  std::string shown;
  for (const std::string& text : f.boxes.Texts()) shown += "\"" + text + "\" ";
  EXPECT_EQ(shown, "");

  PostMessage(d, WM_COMMAND, IDCANCEL, 0);
  desk.WaitIdle();
  PostMessage(sheetHwnd, WM_CLOSE, 0, 0);
  ui.Join();
  ClearSessionCookie();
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
