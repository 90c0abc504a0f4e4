// The settings sheet as the running program opens it: SYSTEM CONFIG of the
// real main window, logged in to the emulated device.
#include <gtest/gtest.h>

#include "../liveview/main_window_fixture.h"
#include "config/system_sheet.h"

namespace {

using namespace w32;
using SystemSheetLiveTest = liveview_test::MainWindowTest;

// The main window owns the sheet: a window manager keeps it above the main
// window and minimises it with it, and the main window's end takes it along.
TEST_F(SystemSheetLiveTest, TheMainWindowOwnsTheSheet) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 10;
  Start(cfg);
  app_.f_Connected = 1;
  ASSERT_TRUE(liveview_test::Eventually([&] { return app_.f_VideoActive != 0; }));
  Click(IDC_SYSTEM_CONFIG);
  const HWND sheet = desktop_->WaitFor("#32770", "System setting");
  ASSERT_NE(sheet, 0u);
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), hwnd_);
  EXPECT_EQ(GetParent(sheet), hwnd_);
}

}  // namespace
