// The started main window while frames arrive: what the operator does on
// the window's thread (hot-point clicks, snapshots, resolution switches, the
// alarm settings that APPLY writes) meets the decode thread, the receive
// thread and the frame drawing on the shared state. Run under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/app_state.h"
#include "emu/device.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "main_window_fixture.h"
#include "w32/fs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_user.h"

namespace {

using liveview_test::Eventually;
using liveview_test::MainWindowTest;
using liveview_test::Options;

int RequestsOf(const emu::Device& device, const std::string& path) {
  int n = 0;
  for (const emu::Request& r : device.RequestLog()) n += r.path == path;
  return n;
}

TEST_F(MainWindowTest, HotPointSnapshotsAndResolutionWhileFramesArrive) {
  w32::testkit::TempDrive drive;
  std::filesystem::create_directories(w32::fs::ResolvePath("C:\\snap"));
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 0;  // as fast as the client takes them
  // Motion on the channel shown, all along: the parser reads the auto-switch
  // setting with every frame.
  cfg.faults.push_back(emu::ParseFault("event mode=motion bits=0x1 at=0 frames=100000000"));
  app_.C_SettingINI.m_strSnapshotPath = "C:\\snap\\";
  Options o;
  o.selectedChannel = 1;  // a PTZ unit: the hot point is on
  Start(cfg, o);
  ASSERT_EQ(app_.b_HotPointState, 2);
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  device_->ClearRequestLog();

  auto WidthOf = [](int resolution) { return resolution == 0 ? 722 : 370; };
  auto WindowWidth = [&] {
    desktop_->WaitIdle();
    return desktop_->WindowRect(hwnd_).right - desktop_->WindowRect(hwnd_).left;
  };
  constexpr int kRounds = 4;
  int resolution = app_.C_SettingINI.m_nImageResolution;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::uint64_t sent = device_->FramesSent();
    ASSERT_TRUE(device_->WaitForFrames(sent + 5, std::chrono::seconds(20)));
    // The hot point: a click on the picture, a little further each round.
    desktop_->Click(hwnd_, w32::POINT{200 + 40 * round, 200});
    ASSERT_TRUE(desktop_->WaitIdle());
    EXPECT_EQ(RequestsOf(*device_, "/RS485Cmd.cgi"), round + 1);
    // A snapshot, taken by one of the next frames. (Clicks of one key in a
    // row go to two points: a double click would be no click.)
    if (round % 2)
      ClickOffCentre(IDC_SNAPSHOT);
    else
      Click(IDC_SNAPSHOT);
    // The APPLY of the alarm page.
    app_.C_SettingINI.m_bAlarmAutoSwitchVideo = round % 2;
    // Full and half size in turn.
    if (round % 2)
      ClickOffCentre(IDC_RESOLUTION);
    else
      Click(IDC_RESOLUTION);
    resolution = 1 - resolution;
    ASSERT_TRUE(Eventually([&] { return app_.f_SnapshotRequest == 0; }));
    // The new size reaches the window before the next round clicks keys that
    // the new layout moves.
    ASSERT_TRUE(Eventually([&] { return WindowWidth() == WidthOf(resolution); }));
  }
  // The last size stays.
  ASSERT_EQ(WindowWidth(), WidthOf(resolution));
  EXPECT_EQ(app_.w_LayoutIndex, resolution);
  EXPECT_EQ(app_.b_SizeClass, resolution);
  int snapshots = 0;
  for (const auto& e : std::filesystem::directory_iterator(w32::fs::ResolvePath("C:\\snap")))
    snapshots += e.path().extension() == ".jpg";
  EXPECT_GE(snapshots, 1);
  EXPECT_EQ(app_.C_ChannelBar.m_bCurrentChannel, 1);
}

}  // namespace
