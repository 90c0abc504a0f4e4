// The main window against the emulated device: it runs modal on a user
// interface thread of the test, as the application runs it, and the test
// drives it through the test kit (clicks, keys, drags) and reads it back
// (window rectangles, visible and enabled buttons, texts, the requests the
// device received).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../shown_skin.h"
#include "archive/record_file.h"
#include "config/file_path_page.h"
#include "core/app_state.h"
#include "core/cgi_request.h"
#include "core/login_exchange.h"
#include "core/process_threads.h"
#include "core/transport.h"
#include "emu/device.h"
#include "liveview/snapshot.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "main_window_fixture.h"
#include "resources/strings.h"
#include "w32/clock.h"
#include "w32/filedialog.h"
#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/paint.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_fs.h"
#include "w32/testkit_media.h"
#include "w32/testkit_msgbox.h"
#include "w32/testkit_user.h"
#include "w32/user.h"

namespace {

using liveview_test::Eventually;
using liveview_test::MainWindowTest;
using liveview_test::Options;
using w32::testkit::Desktop;
using w32::testkit::UiThread;

// The tool tip window on the screen, or 0.
w32::HWND ShownTip(const Desktop& desktop) {
  for (w32::HWND h : desktop.TopLevels()) {
    char cls[64] = {};
    w32::GetClassName(h, cls, sizeof cls);
    if (std::string(cls) == w32::TOOLTIPS_CLASS) return h;
  }
  return 0;
}

// ---- start, layout rows, buttons by model and level ----

struct StartCase {
  const char* model;
  bool multich;
  int videoMode;
  int resolution;
  const char* user;
  int width, height, expandedHeight;
  const char* channel;  // the "CH" the start sends
  bool newHeader;
  int groupButtons;
};

class StartTest : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, LayoutRowDeviceInformationAndButtons) {
  const StartCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.multich = c.multich;
  cfg.video_mode = c.videoMode;
  cfg.fps = 5;
  Options o;
  o.user = c.user;
  o.resolution = c.resolution;
  Start(cfg, o);

  const emu::Request info = LastRequest("/Getdeviceinfo.cgi");
  EXPECT_EQ(info.Param("CH"), c.channel);
  EXPECT_EQ(info.Param("NEWHR"), c.newHeader ? "1" : "");
  EXPECT_EQ(info.Param("RES"), std::to_string(c.resolution));
  EXPECT_FALSE(info.Param("Cookie").empty());
  EXPECT_EQ(Size().cx, c.width);
  EXPECT_EQ(Size().cy, c.height);
  EXPECT_EQ(desktop_->Text(hwnd_), "Tolvane : 127.0.0.1");
  EXPECT_TRUE(Shown(IDC_TITLE_MINIMIZE) && Shown(IDC_TITLE_FULLSCREEN) && Shown(IDC_TITLE_CLOSE));
  EXPECT_FALSE(Shown(IDC_POWER));

  // The function buttons of the model; the account's level decides which work.
  const int ids[] = {IDC_CONNECT,  IDC_RESOLUTION, IDC_IMAGE_QUALITY, IDC_COLOUR,
                     IDC_SNAPSHOT, IDC_RECORD,     IDC_SYSTEM_CONFIG};
  int shown = 0;
  for (int id : ids) shown += Shown(id);
  EXPECT_EQ(shown, c.groupButtons);
  EXPECT_EQ(Shown(IDC_COLOUR), c.groupButtons == 7);
  const std::string user = c.user;
  EXPECT_TRUE(Usable(IDC_CONNECT));
  EXPECT_EQ(Usable(IDC_SYSTEM_CONFIG), user == "admin");
  EXPECT_EQ(Usable(IDC_RESOLUTION), user == "admin" || user == "high");
  EXPECT_EQ(Usable(IDC_SNAPSHOT), user != "guest");
  // The group ends at the row's right edge and grows to the left: the record
  // button is the last but one.
  const w32::RECT record = desktop_->WindowRect(Child(IDC_RECORD));
  const w32::RECT system = desktop_->WindowRect(Child(IDC_SYSTEM_CONFIG));
  EXPECT_EQ(system.left - record.left, 26);

  // The control panel: a guest has none; the others expand and collapse it.
  if (user == "guest") {
    EXPECT_FALSE(Shown(IDC_PANEL_EXPAND));
    return;
  }
  ASSERT_TRUE(Shown(IDC_PANEL_EXPAND));
  EXPECT_FALSE(Shown(IDC_PANEL_COLLAPSE));
  Click(IDC_PANEL_EXPAND);
  EXPECT_EQ(Size().cy, c.expandedHeight);
  EXPECT_TRUE(Shown(IDC_PANEL_COLLAPSE));
  EXPECT_FALSE(Shown(IDC_PANEL_EXPAND));
  Click(IDC_PANEL_COLLAPSE);
  EXPECT_EQ(Size().cy, c.height);
  EXPECT_TRUE(Shown(IDC_PANEL_EXPAND));
}

INSTANTIATE_TEST_SUITE_P(
    Families, StartTest,
    ::testing::Values(StartCase{"626M", false, 0, 0, "admin", 722, 608, 680, "0", true, 6},
                      StartCase{"618M", true, 0, 1, "user", 370, 366, 461, "0", true, 7},
                      StartCase{"652M", false, 1, 0, "high", 722, 705, 776, "1", true, 7},
                      StartCase{"652M", false, 1, 1, "guest", 370, 414, 509, "1", true, 7},
                      StartCase{"830T", false, 0, 0, "admin", 722, 608, 680, "2", true, 7},
                      StartCase{"351H", false, 0, 0, "admin", 722, 608, 680, "2", false, 7}),
    [](const auto& info) {
      return std::string(info.param.model) + "_" + info.param.user + "_" +
             std::to_string(info.param.resolution);
    });

// Older 626M-family firmware has no "Search dvr video data" key; a
// multi-channel recorder never shows the PTZ control of its PTZ units.
TEST_F(MainWindowTest, ButtonTableTrimmedByFirmware) {
  for (const char* firmware : {"1078", "1077"}) {
    SCOPED_TRACE(firmware);
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.firmware = firmware;
    cfg.fps = 0;
    Start(cfg);
    Click(IDC_PANEL_EXPAND);
    EXPECT_EQ(Shown(8319), std::string(firmware) == "1078");
    EXPECT_TRUE(Shown(IDC_RETR));  // the recorder's own unit, a ZMX 410
    const int flags = ModelButtonTable()[19].entries[25].flags;
    EXPECT_EQ(flags, std::string(firmware) == "1078" ? 0x7 : 0);
    TearDown();
    ui_.reset();
    hwnd_ = 0;
  }
  ResetModelButtonTable();
  for (int type : {11, 17, 18}) EXPECT_NE(ModelButtonTable()[type].entries[60].flags, 0);
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 0;
  Start(cfg);
  for (int type : {11, 17, 18, 25}) EXPECT_EQ(ModelButtonTable()[type].entries[60].flags, 0);
}

// ---- a start that fails ----

TEST_F(MainWindowTest, FailedDeviceInformationSaysSoThenTheWindowClosesInOrder) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.faults = {emu::ParseFault("deviceinfo-fail")};
  Options o;
  o.expectStarted = false;
  boxes_.LetBoxesShow(true);  // the box stays until the operator answers it
  Start(cfg, o);
  ASSERT_TRUE(Eventually([&] { return boxes_.Count() == 1; }));
  EXPECT_EQ(boxes_.Boxes().at(0).text, "Send command to device is failed !!");
  EXPECT_EQ(Size().cx, 722);
  EXPECT_EQ(Size().cy, 608);
  EXPECT_EQ(dlg_->m_bStarted, 0);
  // No thread was released: the receiver never asked for a stream.
  EXPECT_TRUE(device_->Streams().empty());
  EXPECT_TRUE(w32::IsWindow(hwnd_));
  // OK: the window's orderly end follows (its live threads torn down), and
  // the modal run returns.
  ASSERT_TRUE(desktop_->WaitIdle());
  const w32::HWND box = desktop_->TopLevels().at(0);
  ASSERT_NE(box, hwnd_);
  const w32::HWND ok = w32::testkit::ChildByText(box, "OK");
  ASSERT_NE(ok, 0u);
  desktop_->Click(ok);
  EXPECT_EQ(ui_->Join(30000), -1);
  EXPECT_FALSE(w32::IsWindow(hwnd_));
  EXPECT_EQ(app_.h_GetJpegImageThread, 0u);
  EXPECT_EQ(app_.h_ShowImageDataThread, 0u);
}

// ---- channel bar ----

TEST_F(MainWindowTest, ChannelBarPagesOnA626MAndAsksForAChannel) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 10;
  Start(cfg);
  // Wide layout: "DVR" and channels 1-8, then the right arrow.
  for (int id = 8410; id <= 8418; ++id) EXPECT_TRUE(Shown(id)) << id;
  for (int id = 8419; id <= 8426; ++id) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_FALSE(Shown(8427));
  EXPECT_TRUE(Shown(8428));
  EXPECT_EQ(desktop_->WindowRect(Child(8410)).left, 21);
  EXPECT_EQ(desktop_->WindowRect(Child(8411)).left, 61);
  Click(8428);
  for (int id = 8419; id <= 8426; ++id) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_FALSE(Shown(8418));
  EXPECT_TRUE(Shown(8427));
  EXPECT_FALSE(Shown(8428));
  Click(8427);
  EXPECT_TRUE(Shown(8411));
  EXPECT_FALSE(Shown(8427));

  // Channel 3: one request with the cookie, and the button follows the stream.
  device_->ClearRequestLog();
  Click(8413);
  ASSERT_TRUE(device_->WaitForPath("/SetChannel.cgi", std::chrono::seconds(10)));
  const emu::Request set = LastRequest("/SetChannel.cgi");
  EXPECT_EQ(set.Param("CH"), "3");
  EXPECT_EQ(set.raw.rfind("GET /SetChannel.cgi?Cookie=", 0), 0u);
  EXPECT_NE(set.raw.find("&CH=3 HTTP/1.1\r\n"), std::string::npos);
  ASSERT_TRUE(Eventually([&] { return app_.C_ChannelBar.m_bCurrentChannel == 3; }));
  ASSERT_TRUE(Eventually([&] { return dlg_->m_ChannelButtons[3].m_wImageIndex == 0; }));
  EXPECT_EQ(dlg_->m_ChannelButtons[0].m_wImageIndex, 1);
}

// Every click on a channel other than the one shown asks for it, also when
// the stream has not shown the channel of the click before.
TEST_F(MainWindowTest, EveryClickOnAnotherChannelAsksForIt) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 10;
  cfg.faults.push_back(emu::ParseFault("stream mode=stall at=2"));  // no channel change shows
  Start(cfg);
  // The stream has sent its two frames and stalls: a click before that could
  // let the second frame already show the channel asked for.
  ASSERT_TRUE(device_->WaitForFrames(2, std::chrono::seconds(180)));
  device_->ClearRequestLog();
  auto requests = [&] {
    int n = 0;
    for (const emu::Request& r : device_->RequestLog())
      n += r.path == "/SetChannel.cgi" && r.Param("CH") == "3";
    return n;
  };
  Click(8413);
  ASSERT_TRUE(Eventually([&] { return requests() == 1; }));
  ClickOffCentre(8413);
  EXPECT_TRUE(Eventually([&] { return requests() == 2; }));
  EXPECT_EQ(app_.C_ChannelBar.m_bCurrentChannel, 0);
}

// "Alarm auto switch video": the picture goes to the alarm's channel on a
// multi-channel 626M, for motion and for an alarm input; the setting off, or
// on a 652M (whose alarm page has no such setting), it stays.
struct AlarmSwitchCase {
  const char* model;
  bool multich;
  const char* event;
  bool autoSwitch;
  int channel;  // shown afterwards
};
void PrintTo(const AlarmSwitchCase& c, std::ostream* os) { *os << c.model << " " << c.event; }

class AlarmSwitchTest : public MainWindowTest,
                        public ::testing::WithParamInterface<AlarmSwitchCase> {};

TEST_P(AlarmSwitchTest, ThePictureFollowsTheAlarm) {
  const AlarmSwitchCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.multich = c.multich;
  cfg.fps = 10;
  cfg.faults.push_back(
      emu::ParseFault(std::string("event mode=") + c.event + " at=5 frames=100000000"));
  Options o;
  o.selectedChannel = 1;
  o.beforeWindow = [&](emu::Device&) { app_.C_SettingINI.m_bAlarmAutoSwitchVideo = c.autoSwitch; };
  Start(cfg, o);
  const std::string expected = std::to_string(c.channel);
  ASSERT_TRUE(Eventually([&] { return !dlg_->AlarmText().IsEmpty(); }));
  if (c.channel != 1) {
    ASSERT_TRUE(Eventually([&] { return device_->Streams().back().channel == c.channel; }));
    ASSERT_TRUE(Eventually([&] { return app_.C_ChannelBar.m_bCurrentChannel == c.channel; }));
  } else {
    // Ten more alarm frames: none of them asks for a channel.
    ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 10, std::chrono::seconds(20)));
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  // The stream's channel is what the alarm recording records.
  EXPECT_EQ(app_.C_SettingINI.m_bSelectedChannel, c.channel);
  EXPECT_EQ(device_->Streams().back().channel, c.channel);
  int requests = 0;
  for (const emu::Request& r : device_->RequestLog()) {
    if (r.path != "/SetChannel.cgi") continue;
    ++requests;
    EXPECT_EQ(r.Param("CH"), expected);
  }
  EXPECT_EQ(requests, c.channel != 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, AlarmSwitchTest,
    ::testing::Values(AlarmSwitchCase{"626M", true, "motion bits=0x4", true, 3},
                      AlarmSwitchCase{"626M", true, "alarm bits=0x4", true, 3},
                      AlarmSwitchCase{"652M", false, "motion bits=0x2", true, 1},
                      AlarmSwitchCase{"626M", true, "alarm bits=0x4", false, 1}),
    [](const auto& info) { return std::to_string(info.index); });

// Paging in the wide and the narrow layout, and what a channel change leaves
// on the screen: the stream's new channel changes the image of every bar
// button, also of those the page hides, and none of those may show up.
struct PagingCase {
  int resolution;
  std::vector<std::vector<int>> pages;  // the channel rows each page shows
  int lastPageChannel;                  // a channel clicked on the last page
};
void PrintTo(const PagingCase& c, std::ostream* os) { *os << "resolution " << c.resolution; }

class ChannelPagingTest : public MainWindowTest, public ::testing::WithParamInterface<PagingCase> {
 protected:
  // The bar's strip of the window, as the screen shows it.
  std::vector<w32::COLORREF> Strip() {
    std::vector<w32::COLORREF> pixels;
    for (int y = 32; y < 61; ++y)
      for (int x = 0; x < StripWidth(); ++x) pixels.push_back(desktop_->Pixel(hwnd_, x, y));
    return pixels;
  }
  int StripWidth() { return std::min(430, static_cast<int>(Size().cx)); }
  // Whether (x, y) lies on a bar button that is shown.
  bool OnShownButton(int x, int y) {
    const w32::RECT window = desktop_->WindowRect(hwnd_);
    for (int id = 8410; id <= 8428; ++id) {
      if (!Shown(id)) continue;
      const w32::RECT r = desktop_->WindowRect(Child(id));
      const int cx = x + window.left, cy = y + window.top;
      if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom) return true;
    }
    return false;
  }
  // Clicks a channel of the page and waits until the stream shows it; then
  // nothing but the shown buttons may have changed in the bar's strip.
  void ClickChannelAndCheckStrip(int channel) {
    const std::vector<w32::COLORREF> before = Strip();
    Click(8410 + channel);
    ASSERT_TRUE(Eventually([&] { return dlg_->m_ChannelButtons[channel].m_wImageIndex == 0; }));
    ASSERT_TRUE(desktop_->WaitIdle());
    const std::vector<w32::COLORREF> after = Strip();
    int stray = 0;
    for (int y = 32, i = 0; y < 61; ++y)
      for (int x = 0; x < StripWidth(); ++x, ++i)
        if (after[i] != before[i] && !OnShownButton(x, y)) ++stray;
    EXPECT_EQ(stray, 0) << "pixels of hidden buttons after the change to channel " << channel;
  }
  // Clicks an arrow at one of two points, so that two clicks in a row are
  // two clicks and not a double click.
  void ClickArrow(int id) {
    const w32::HWND h = Child(id);
    ASSERT_NE(h, 0u);
    desktop_->Click(h, flip_ ? w32::POINT{2, 3} : w32::POINT{6, 12});
    flip_ = !flip_;
    ASSERT_TRUE(desktop_->WaitIdle());
  }
  void ExpectPage(const std::vector<int>& rows, bool left, bool right) {
    for (int row = 0; row <= 16; ++row) {
      const bool on = std::find(rows.begin(), rows.end(), row) != rows.end();
      EXPECT_EQ(Shown(8410 + row), on) << "row " << row;
    }
    EXPECT_EQ(Shown(8427), left);
    EXPECT_EQ(Shown(8428), right);
  }
  bool flip_ = false;
};

TEST_P(ChannelPagingTest, PagesAndChannelChangesLeaveNoStrayButtons) {
  const PagingCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 10;
  Options o;
  o.resolution = c.resolution;
  Start(cfg, o);
  const int last = static_cast<int>(c.pages.size()) - 1;
  for (int p = 0; p <= last; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ExpectPage(c.pages[p], p > 0, p < last);
    if (p < last) ClickArrow(8428);
  }
  for (int p = last; p > 0; --p) ClickArrow(8427);
  ExpectPage(c.pages[0], false, true);
  ClickChannelAndCheckStrip(1);
  for (int p = 0; p < last; ++p) ClickArrow(8428);
  ExpectPage(c.pages[last], true, false);
  ClickChannelAndCheckStrip(c.lastPageChannel);
  ClickArrow(8427);
  ExpectPage(c.pages[last - 1], last > 1, true);
}

// A channel without a control panel collapses the open panel and centres the
// window; the bar's pages after that relayout show their buttons and arrows
// and nothing else: the screen is what a full repaint draws.
TEST_P(ChannelPagingTest, PagesAfterTheWindowCollapsesForACamera) {
  const PagingCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 10;
  Options o;
  o.resolution = c.resolution;
  Start(cfg, o);
  Click(IDC_PANEL_EXPAND);
  ASSERT_TRUE(Shown(IDC_PANEL_COLLAPSE));
  Click(8413);  // channel 3: a plain camera
  ASSERT_TRUE(Eventually([&] { return dlg_->m_ChannelButtons[3].m_wImageIndex == 0; }));
  ASSERT_TRUE(Eventually([&] { return !Shown(IDC_PANEL_COLLAPSE); }));
  ASSERT_TRUE(desktop_->WaitIdle());
  // The pointer leaves the arrow it clicked for the picture, as an
  // operator's would; then the strip is compared with a full repaint.
  auto expectAsRepainted = [&] {
    desktop_->MoveTo(hwnd_, {300, 300});
    ASSERT_TRUE(desktop_->WaitIdle());
    const std::vector<w32::COLORREF> shown = Strip();
    w32::RedrawWindow(hwnd_, nullptr, 0, w32::RDW_INVALIDATE | w32::RDW_ERASE | w32::RDW_ALLCHILDREN);
    ASSERT_TRUE(desktop_->WaitIdle());
    const std::vector<w32::COLORREF> repainted = Strip();
    int stray = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) stray += shown[i] != repainted[i];
    EXPECT_EQ(stray, 0) << "pixels a repaint does not draw";
  };
  const int last = static_cast<int>(c.pages.size()) - 1;
  for (int p = 0; p <= last; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ExpectPage(c.pages[p], p > 0, p < last);
    expectAsRepainted();
    if (p < last) ClickArrow(8428);
  }
  for (int p = last; p > 0; --p) ClickArrow(8427);
  ExpectPage(c.pages[0], false, true);
  expectAsRepainted();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelPagingTest,
    ::testing::Values(
        // Wide: "DVR" and channels 1-8, then channels 9-16.
        PagingCase{0, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}, 9},
        // Narrow: pages of four rows from rows 0, 4, 8, 12 and 16.
        PagingCase{1, {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}, {16}}, 16}),
    [](const auto& info) { return info.param.resolution == 0 ? "Wide" : "Narrow"; });

TEST_F(MainWindowTest, The652MHasTwoChannelButtons) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  Start(cfg);
  EXPECT_TRUE(Shown(8411));
  EXPECT_TRUE(Shown(8412));
  EXPECT_FALSE(Shown(8410));
  EXPECT_FALSE(Shown(8413));
  EXPECT_EQ(desktop_->WindowRect(Child(8412)).left, 55);
  EXPECT_EQ(dlg_->m_ChannelButtons[0].m_wImageIndex, 0);  // channel 1
  EXPECT_EQ(dlg_->m_ChannelButtons[1].m_wImageIndex, 1);
}

// ---- full screen, moving, dragging ----

TEST_F(MainWindowTest, FullScreenWithTheNextFrameAndBackWithEscape) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 15;
  Start(cfg);
  ASSERT_TRUE(device_->WaitForFrames(3, std::chrono::seconds(20)));
  const w32::RECT work = dlg_->m_rcWorkArea;
  Click(IDC_TITLE_FULLSCREEN);
  ASSERT_TRUE(Eventually([&] {
    const w32::RECT r = desktop_->WindowRect(hwnd_);
    return r.left == work.left && r.top == work.top && r.right == work.right &&
           r.bottom == work.bottom && !Shown(IDC_TITLE_CLOSE);
  }));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_FALSE(Shown(IDC_CONNECT));
  EXPECT_FALSE(Shown(8411));
  EXPECT_FALSE(Shown(IDC_PANEL_EXPAND));
  // While full screen the status text stays as it was.
  const CString before = dlg_->StatusText();
  w32::PostMessage(hwnd_, WM_SHOWSTATUS, 0, 1);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(dlg_->StatusText(), before);
  // A move while the window is wider than its row puts it back into the row.
  w32::RECT proposed{100, 100, 1380, 1124};
  w32::SendMessage(hwnd_, w32::WM_MOVING, 0, reinterpret_cast<w32::LPARAM>(&proposed));
  EXPECT_EQ(proposed.left, 0);
  EXPECT_EQ(proposed.right, 722);
  EXPECT_EQ(proposed.bottom, 608);

  desktop_->Press(w32::VK_ESCAPE);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(Size().cx, 722);
  EXPECT_EQ(Size().cy, 608);
  const w32::RECT r = desktop_->WindowRect(hwnd_);
  EXPECT_EQ(r.left, (work.right - work.left - 722) / 2);  // centred
  EXPECT_TRUE(Shown(IDC_TITLE_CLOSE));
  EXPECT_TRUE(Shown(IDC_CONNECT));
  EXPECT_TRUE(Shown(8411));
  // Escape outside full screen and Enter never end the window.
  desktop_->Press(w32::VK_ESCAPE);
  desktop_->Press(w32::VK_RETURN);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_TRUE(w32::IsWindow(hwnd_));
  // In the row's width a move is left alone.
  w32::RECT moved{10, 20, 732, 628};
  w32::SendMessage(hwnd_, w32::WM_MOVING, 0, reinterpret_cast<w32::LPARAM>(&moved));
  EXPECT_EQ(moved.left, 10);
}

// The status area and the information box are painted again only when
// what they show changed: the same status text, or the same recorder clock,
// paints nothing (each paint of them reaches the screen as damage).
TEST_F(MainWindowTest, StatusAreaAndInformationBoxArePaintedOnlyWhenTheyChange) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.faults = {emu::ParseFault("stream mode=stall at=0")};  // no frame draws meanwhile
  Start(cfg);
  auto status = [&](int code) {
    w32::PostMessage(hwnd_, WM_SHOWSTATUS, 0, code);
    EXPECT_TRUE(desktop_->WaitIdle());
  };
  status(1);  // "Start login"
  std::uint64_t damage = desktop_->DamageCount();
  status(1);
  EXPECT_EQ(desktop_->DamageCount(), damage) << "the same status text painted again";
  status(2);
  EXPECT_GT(desktop_->DamageCount(), damage) << "a new status text not painted";
  damage = desktop_->DamageCount();
  // Another header text under the same status text shows with it.
  dlg_->SetHeaderText("HU: cam");
  status(2);
  EXPECT_GT(desktop_->DamageCount(), damage);

  // The recorder's clock: the box changes with its second only.
  auto clock = [&] {
    w32::PostMessage(hwnd_, WM_UPDATETIMETEXT, 0, 0);
    EXPECT_TRUE(desktop_->WaitIdle());
  };
  clock();
  damage = desktop_->DamageCount();
  clock();
  EXPECT_EQ(desktop_->DamageCount(), damage) << "the same clock painted again";
  {
    std::lock_guard<std::mutex> guard(app_.st_DvrTimeLock);
    app_.st_DvrTime.wSecond = static_cast<w32::WORD>((app_.st_DvrTime.wSecond + 1) % 60);
  }
  clock();
  EXPECT_GT(desktop_->DamageCount(), damage) << "a new second not painted";
}

// Whether a pixel is the plain picture's colour (within the JPEG's rounding).
bool NearColour(w32::COLORREF pixel, emu::Rgb c) {
  auto near = [](int a, int b) { return a - b < 12 && b - a < 12; };
  return near(pixel & 0xFF, c.r) && near((pixel >> 8) & 0xFF, c.g) &&
         near((pixel >> 16) & 0xFF, c.b);
}

// A desktop with a dock on the left and a bar at the top: the work area
// starts at (64, 32). Full screen covers all of it, from its corner, and the
// hot point takes clicks there, in the window's own coordinates.
TEST_F(MainWindowTest, FullScreenOnAnOffsetWorkAreaAndItsHotPoint) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.plain_picture = true;
  cfg.fps = 15;
  Options o;
  o.workArea = w32::RECT{64, 32, 1280, 1024};
  o.selectedChannel = 1;  // a PTZ unit: the hot point is on
  Start(cfg, o);
  ASSERT_EQ(app_.b_HotPointState, 2);
  ASSERT_TRUE(device_->WaitForFrames(3, std::chrono::seconds(20)));
  Click(IDC_TITLE_FULLSCREEN);
  const emu::Rgb colour = emu::PlainColour(1);
  // The next frames fill the window from its corner to the work area's end.
  ASSERT_TRUE(Eventually([&] {
    const w32::RECT r = desktop_->WindowRect(hwnd_);
    return r.left == 64 && r.top == 32 && r.right == 1280 && r.bottom == 1024 &&
           NearColour(desktop_->ScreenPixel(66, 34), colour) &&
           NearColour(desktop_->ScreenPixel(1277, 1021), colour) &&
           NearColour(desktop_->ScreenPixel(640, 500), colour);
  })) << std::hex
      << desktop_->ScreenPixel(66, 34) << " " << desktop_->ScreenPixel(1277, 1021) << " "
      << desktop_->ScreenPixel(640, 500);
  ASSERT_TRUE(desktop_->WaitIdle());

  // The picture is 1216 x 992: cells of 76 x 82. (400, 300) is column 5,
  // row 3, and marks the layout picture's pixel (210, 137).
  device_->ClearRequestLog();
  desktop_->Click(hwnd_, w32::POINT{400, 300});
  ASSERT_TRUE(desktop_->WaitIdle());
  const emu::Request hot = LastRequest("/RS485Cmd.cgi");
  ASSERT_EQ(hot.body.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(hot.body[5]), 0x35);
  EXPECT_EQ(app_.w_HotPointRect[0], 210);
  EXPECT_EQ(app_.w_HotPointRect[1], 137);
  EXPECT_EQ(desktop_->WindowRect(hwnd_).left, 64);  // a click in full screen drags nothing
  // Closer than 8 pixels to the edge: nothing is sent.
  device_->ClearRequestLog();
  desktop_->Click(hwnd_, w32::POINT{5, 300});
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_TRUE(LastRequest("/RS485Cmd.cgi").path.empty());

  desktop_->Press(w32::VK_ESCAPE);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(Size().cx, 722);
  EXPECT_EQ(Size().cy, 608);
}

// A window that can hold a frame's drawing at its start, after the drawing
// took its mode, until the test lets it go on.
class HeldDrawingDlg : public CVelmoranDlg {
 public:
  HeldDrawingDlg()
      : held_(w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr)),
        release_(w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr)) {}
  ~HeldDrawingDlg() override {
    w32::CloseHandle(held_);
    w32::CloseHandle(release_);
  }
  w32::HDC GetVideoDC() override {
    if (hold_.exchange(false)) {
      w32::SetEvent(held_);
      w32::WaitForSingleObject(release_, 30000);
    }
    return CVelmoranDlg::GetVideoDC();
  }
  void ReleaseVideoDC(w32::HDC hdc) override {
    CVelmoranDlg::ReleaseVideoDC(hdc);
    ++drawn_;
  }
  std::atomic<bool> hold_{false};
  std::atomic<int> drawn_{0};
  w32::HANDLE held_, release_;
};

// Escape while a full-screen frame is being drawn: the restored window keeps
// its skin; that frame does not cover it.
TEST_F(MainWindowTest, AFullScreenFrameDrawnAcrossEscapeLeavesTheWindowAlone) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.plain_picture = true;
  cfg.fps = 15;
  Options o;
  HeldDrawingDlg* window = nullptr;
  o.makeWindow = [&window] {
    auto w = std::make_unique<HeldDrawingDlg>();
    window = w.get();
    return std::unique_ptr<CVelmoranDlg>(std::move(w));
  };
  Start(cfg, o);
  ASSERT_TRUE(device_->WaitForFrames(3, std::chrono::seconds(20)));
  ASSERT_TRUE(desktop_->WaitIdle());
  const w32::COLORREF skin = desktop_->Pixel(hwnd_, 700, 590);  // below the picture
  Click(IDC_TITLE_FULLSCREEN);
  ASSERT_TRUE(Eventually([&] { return Size().cx == 1280 && !Shown(IDC_TITLE_CLOSE); }));
  window->hold_ = true;
  ASSERT_EQ(w32::WaitForSingleObject(window->held_, 20000), w32::WAIT_OBJECT_0);
  desktop_->Press(w32::VK_ESCAPE);
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(Size().cx, 722);
  const int drawn = window->drawn_;
  w32::SetEvent(window->release_);
  ASSERT_TRUE(Eventually([&] { return window->drawn_ > drawn; }));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(desktop_->Pixel(hwnd_, 700, 590), skin);
  EXPECT_FALSE(NearColour(desktop_->Pixel(hwnd_, 700, 590), emu::PlainColour(1)));
}

// A multi-channel recorder never shows the PTZ control button, whichever
// road lays its panel out: a re-login, a new picture size, the end of full
// screen.
TEST_F(MainWindowTest, AMultiChannelRecorderNeverShowsThePtzControlButton) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  cfg.fps = 10;
  cfg.faults.push_back(emu::ParseFault("stream mode=drop at=5"));
  Start(cfg);
  Click(IDC_PANEL_EXPAND);
  ASSERT_NE(Child(IDC_PTZ_CONTROL), 0u);  // the recorder's unit has the entry
  EXPECT_TRUE(Shown(IDC_RETR));
  EXPECT_FALSE(Shown(IDC_PTZ_CONTROL));
  auto received = [&](w32::UINT message) {
    for (const auto& m : dlg_->ReceivedMessages())
      if (m.first == message) return true;
    return false;
  };
  // The dropped stream: the re-login builds the picture again.
  ASSERT_TRUE(Eventually([&] { return received(WM_RELOGINDONE); }, 30));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_TRUE(Shown(IDC_RETR));
  EXPECT_FALSE(Shown(IDC_PTZ_CONTROL)) << "after the re-login";
  // Half size.
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }, 30));
  Click(IDC_RESOLUTION);
  ASSERT_TRUE(Eventually([&] { return received(WM_SIZECLASSCHANGED); }, 30));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(Size().cx, 370);
  EXPECT_TRUE(Shown(IDC_RETR));
  EXPECT_FALSE(Shown(IDC_PTZ_CONTROL)) << "after the size change";
  // Full screen and back.
  Click(IDC_TITLE_FULLSCREEN);
  ASSERT_TRUE(Eventually([&] { return Size().cx == 1280; }));
  desktop_->Press(w32::VK_ESCAPE);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_TRUE(Shown(IDC_RETR));
  EXPECT_FALSE(Shown(IDC_PTZ_CONTROL)) << "after full screen";
}

// The single-camera unit's quarter-size pictures keep its layout and its
// panel's skin: only the two layout sizes re-skin it.
TEST_F(MainWindowTest, QuarterSizePicturesKeepTheSingleCameraPanel) {
  emu::DeviceConfig cfg;
  cfg.model = "830T";
  cfg.fps = 10;
  Start(cfg);
  Click(IDC_PANEL_EXPAND);
  ASSERT_EQ(Size().cy, 680);
  desktop_->MoveTo(w32::POINT{1200, 1000});  // no key under the pointer
  ASSERT_TRUE(device_->WaitForFrames(3, std::chrono::seconds(20)));
  ASSERT_TRUE(desktop_->WaitIdle());
  auto panel = [&] {
    std::vector<w32::COLORREF> pixels;
    for (int y = 570; y < 680; y += 2)
      for (int x = 0; x < 722; x += 2) pixels.push_back(desktop_->Pixel(hwnd_, x, y));
    return pixels;
  };
  const std::vector<w32::COLORREF> before = panel();
  // The device sends 160 x 120 pictures from now on.
  CCgiRequest request(3);
  request.AddParam("Cookie", GetSessionCookie());
  request.AddIntParam("RES", 2);
  ASSERT_EQ(
      IxtalSendCommand(3, request.GetBuffer(), nullptr, 0, nullptr, nullptr, 0, nullptr, 15, 15),
      1);
  ASSERT_TRUE(Eventually([&] { return app_.w_FrameWidth == 160 && app_.b_SizeClass == 4; }));
  ASSERT_TRUE(Eventually([&] {
    for (const auto& m : dlg_->ReceivedMessages())
      if (m.first == WM_SIZECLASSCHANGED) return true;
    return false;
  }));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.w_LayoutIndex, 12);
  EXPECT_EQ(Size().cy, 680);
  EXPECT_TRUE(panel() == before);
}

// The 830T's sensor toolbar on a desktop without a window manager, where the
// window stands at the top-left corner: placed where it docks to the
// centred window of the full size, and ending no lower than the window
// ends, at the start in either size and when the resolution key changes
// the size.
class SensorToolBarPlaceTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SensorToolBarPlaceTest, PlacedAsForTheFullSizeAndNeverBelowTheWindow) {
  emu::DeviceConfig cfg;
  cfg.model = "830T";
  cfg.fps = 10;
  Options o;
  o.resolution = GetParam();
  Start(cfg, o);
  const w32::HWND bar = desktop_->WaitFor("#32770", "Sensor");
  ASSERT_NE(bar, 0u);
  const auto& full = LayoutTable[12].w;  // NTSC, full size: 722 x 608
  const int x = (1280 - full[2]) / 2 - 43, y = (1024 - full[3]) / 2;
  auto expectPlaced = [&](int height) {
    const w32::RECT b = desktop_->WindowRect(bar);
    const w32::RECT m = desktop_->WindowRect(hwnd_);
    ASSERT_EQ(m.bottom - m.top, height);
    EXPECT_EQ(b.left, x);
    EXPECT_EQ(b.top, std::min<int>(y, m.bottom - 300));
    EXPECT_EQ(b.bottom - b.top, 300);
    EXPECT_LE(b.bottom, m.bottom);
  };
  const int heights[2] = {608, 366};
  expectPlaced(heights[GetParam()]);
  Click(IDC_RESOLUTION);  // the other size
  ASSERT_TRUE(Eventually([&] { return Size().cy == heights[1 - GetParam()]; }));
  ASSERT_TRUE(desktop_->WaitIdle());
  expectPlaced(heights[1 - GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(StartResolution, SensorToolBarPlaceTest, ::testing::Values(0, 1));

// The sensor toolbar's keys tell what they do when the pointer rests on
// them, though the toolbar is not the active window (the main window is),
// the tip goes when the pointer leaves for the picture, and it shows again
// when the pointer comes back to the very pixel it left.
TEST_F(MainWindowTest, SensorToolBarKeysShowTheirTips) {
  emu::DeviceConfig cfg;
  cfg.model = "830T";
  cfg.fps = 2;
  Start(cfg);
  struct RealClockAfter {
    ~RealClockAfter() { w32::clock::UseReal(); }
  } realClockAfter;
  const w32::HWND bar = desktop_->WaitFor("#32770", "Sensor");
  ASSERT_NE(bar, 0u);
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_NE(w32::GetActiveWindow(), bar);
  auto tip = [&] { return ShownTip(*desktop_); };
  struct Case {
    int id;
    const char* tip;
  };
  for (const Case& c : {Case{8600, "View Full Frame"}, Case{8605, "Zoom Center Quad Frame"},
                        Case{8607, "Vertical rotate"}}) {
    const w32::HWND key = w32::GetDlgItem(bar, c.id);
    ASSERT_NE(key, 0u) << c.id;
    desktop_->MoveTo(key, w32::POINT{15, 15});
    desktop_->Advance(600);  // the tip's delay, on the manual clock from here
    const w32::HWND shown = tip();
    ASSERT_NE(shown, 0u) << c.id;
    // The key's own tip, just below the pointer.
    char text[80] = {};
    w32::TOOLINFOA ti{};
    ti.hwnd = bar;
    ti.uId = static_cast<w32::UINT_PTR>(key);
    ti.lpszText = text;
    EXPECT_TRUE(w32::SendMessage(shown, w32::TTM_GETTEXTA, 0, reinterpret_cast<w32::LPARAM>(&ti)));
    EXPECT_STREQ(text, c.tip);
    const w32::RECT k = desktop_->WindowRect(key), t = desktop_->WindowRect(shown);
    EXPECT_EQ(t.top, k.top + 15 + 20) << c.id;
    const w32::RECT r = desktop_->WindowRect(hwnd_);
    desktop_->MoveTo(w32::POINT{r.left + 300, r.top + 300});  // the picture
    desktop_->Advance(200);
    EXPECT_EQ(tip(), 0u) << c.id;
    desktop_->MoveTo(key, w32::POINT{15, 15});
    desktop_->Advance(600);
    EXPECT_EQ(tip(), shown) << c.id;
    desktop_->MoveTo(w32::POINT{r.left + 300, r.top + 300});
    desktop_->Advance(200);
  }
}

// Units without a control panel: a camera channel of a multi-channel
// recorder collapses an open panel and centres the window; a unit type the
// tables do not know is such a unit too, not another type's panel.
TEST_F(MainWindowTest, UnitsWithoutAPanel) {
  {
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.multich = true;
    cfg.fps = 10;
    Start(cfg);
    Click(IDC_PANEL_EXPAND);
    ASSERT_EQ(Size().cy, 680);
    Click(8413);  // channel 3: a plain camera
    ASSERT_TRUE(Eventually([&] { return app_.C_ChannelBar.m_bCurrentChannel == 3; }));
    ASSERT_TRUE(Eventually([&] { return Size().cy == 608; }));
    ASSERT_TRUE(desktop_->WaitIdle());
    const w32::RECT r = desktop_->WindowRect(hwnd_);
    const w32::RECT work = dlg_->m_rcWorkArea;
    EXPECT_EQ(r.left, (work.right - work.left - 722) / 2);
    EXPECT_EQ(r.top, (work.bottom - work.top - 608) / 2);
    EXPECT_FALSE(Shown(IDC_PANEL_EXPAND));
    EXPECT_FALSE(Shown(IDC_PANEL_COLLAPSE));
    for (const CVtxButton& b : dlg_->m_ModelButtons) EXPECT_FALSE(desktop_->Visible(b.m_hWnd));
    TearDown();
    ui_.reset();
    hwnd_ = 0;
    app_.~CAppState();
    new (&app_) CAppState;
  }
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  emu::Fault reply;
  reply.kind = emu::Fault::Kind::kReply;
  reply.path = "/Getdeviceinfo.cgi";
  reply.mode = "body";
  reply.body = "LIFETIME=-1;LINKDEVICE=30;USERLEVEL=30;";
  cfg.faults = {reply};
  Start(cfg);
  EXPECT_EQ(app_.C_ControlD.GetCurrentType(), 30);
  EXPECT_FALSE(Shown(IDC_PANEL_EXPAND));
  for (const CVtxButton& b : dlg_->m_ModelButtons) EXPECT_FALSE(desktop_->Visible(b.m_hWnd));
}

// The window's own tip (the program's name and version) shows while the
// pointer rests on the picture and goes as soon as the pointer leaves the
// window for the desktop, where the window hears of it no more. A key's tip
// goes that way too, and shows again when the pointer comes back to the
// very pixel of the key it left.
TEST_F(MainWindowTest, TipsGoWhenThePointerLeavesTheWindowAndComeBackWithIt) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.fps = 2;
  Start(cfg);
  struct RealClockAfter {
    ~RealClockAfter() { w32::clock::UseReal(); }
  } realClockAfter;
  auto tip = [&] { return ShownTip(*desktop_); };
  const w32::POINT desktop{1200, 1000};  // empty
  const w32::RECT r = desktop_->WindowRect(hwnd_);
  desktop_->MoveTo(w32::POINT{r.left + 300, r.top + 300});
  desktop_->Advance(600);  // the tip's delay, on the manual clock from here
  ASSERT_NE(tip(), 0u);
  desktop_->MoveTo(w32::POINT{r.left + 310, r.top + 305});  // on the window: it stays
  desktop_->Advance(300);
  EXPECT_NE(tip(), 0u);
  desktop_->MoveTo(desktop);
  desktop_->Advance(200);
  EXPECT_EQ(tip(), 0u);
  const w32::HWND key = Child(IDC_RECORD);
  ASSERT_NE(key, 0u);
  for (int visit = 1; visit <= 2; ++visit) {
    SCOPED_TRACE(visit);
    desktop_->MoveTo(key, w32::POINT{5, 5});
    desktop_->Advance(600);
    EXPECT_NE(tip(), 0u);
    desktop_->MoveTo(desktop);
    desktop_->Advance(200);
    EXPECT_EQ(tip(), 0u);
  }
}

TEST_F(MainWindowTest, DraggedFromAnyPointOfThePicture) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  Start(cfg);
  const w32::RECT before = desktop_->WindowRect(hwnd_);
  const w32::POINT from{before.left + 300, before.top + 300};
  desktop_->Drag(from, {from.x + 50, from.y + 30});
  ASSERT_TRUE(desktop_->WaitIdle());
  const w32::RECT after = desktop_->WindowRect(hwnd_);
  EXPECT_EQ(after.left - before.left, 50);
  EXPECT_EQ(after.top - before.top, 30);
}

// ---- status codes, connect and disconnect ----

TEST_F(MainWindowTest, StatusCodesOfTheReloginThread) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  Start(cfg);
  struct Case {
    w32::WPARAM seconds;
    w32::LPARAM code;
    const char* text;
  };
  for (const Case& c :
       {Case{3725, 0, "ESCAPED TIME:  62:05"}, Case{6000, 0, "ESCAPED TIME:  00:00"},
        Case{59, 0, "ESCAPED TIME:  00:59"}, Case{0, 1, "Start login"},
        Case{0, 2, "Server is too busy!! Try later !!"},
        Case{0, 3, "Login process is failed,wait a moment !!"},
        Case{0, 7, "System relogin too many user.Wait for 40 sec!!\nApplication will try again."},
        Case{0, 4,
             "System relogin too many user.Wait for 40 sec!!\nApplication will try again."}}) {
    w32::PostMessage(hwnd_, WM_SHOWSTATUS, c.seconds, c.code);
    ASSERT_TRUE(desktop_->WaitIdle());
    EXPECT_EQ(std::string(dlg_->StatusText()), c.text) << c.code;
  }
  w32::PostMessage(hwnd_, WM_SHOWSTATUS, 0, 6);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.C_FunctionButtonGroup.ButtonImage(CFunctionButtonGroup::kLinkButton), 1);
  w32::PostMessage(hwnd_, WM_SHOWSTATUS, 0, 5);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.C_FunctionButtonGroup.ButtonImage(CFunctionButtonGroup::kLinkButton), 0);
}

TEST_F(MainWindowTest, DisconnectStopsThePictureAndConnectLogsInAgain) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 10;
  Start(cfg);
  app_.f_Connected = 1;
  ASSERT_TRUE(Eventually([&] { return app_.f_SessionRunning != 0; }));
  ASSERT_TRUE(device_->WaitForFrames(2, std::chrono::seconds(20)));
  Click(IDC_CONNECT);
  EXPECT_EQ(std::string(dlg_->StatusText()), "DISCONNECT!!");
  EXPECT_EQ(app_.f_Connected, 0);
  EXPECT_EQ(app_.h_GetJpegImageThread, 0u);
  EXPECT_EQ(app_.h_ConnectionThread, 0u);
  EXPECT_EQ(app_.f_VideoActive, 0);
  EXPECT_EQ(dlg_->m_ChannelButtons[0].m_hWnd != 0, true);
  EXPECT_EQ(app_.C_FunctionButtonGroup.ButtonImage(CFunctionButtonGroup::kLinkButton), 1);
  // Without video RECORD, SNAPSHOT and SYSTEM CONFIG say so.
  Click(IDC_SNAPSHOT);
  ASSERT_TRUE(Eventually([&] { return boxes_.Count() >= 1; }));
  EXPECT_EQ(boxes_.Boxes().back().text, "You should connect the video server first");
  EXPECT_EQ(app_.f_SnapshotRequest, 0);

  const std::size_t streams = device_->Streams().size();
  Click(IDC_CONNECT);
  EXPECT_NE(app_.h_ReLoginThread, 0u);
  ASSERT_TRUE(Eventually([&] { return device_->Streams().size() > streams; }));
  EXPECT_EQ(app_.f_Connected, 1);
  ASSERT_TRUE(Eventually([&] { return dlg_->StatusText().Left(2) == "FR"; }));
}

// SYSTEM CONFIG opens the settings sheet and closes it again; DISCONNECT
// closes an open sheet first.
TEST_F(MainWindowTest, SystemConfigTogglesTheSheetAndDisconnectClosesIt) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 10;
  Start(cfg);
  app_.f_Connected = 1;
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  device_->ClearRequestLog();
  Click(IDC_SYSTEM_CONFIG);
  // The sheet is moved off the main window's buttons. It has the
  // activation: each click below on a key of the main window activates the
  // main window and is a click.
  auto moveAside = [&] {
    const w32::HWND sheet = desktop_->WaitFor("#32770", "System setting");
    if (sheet) w32::SetWindowPos(sheet, 0, 900, 800, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
    return sheet != 0 && desktop_->WaitIdle();
  };
  ASSERT_TRUE(moveAside());
  EXPECT_EQ(app_.f_SheetOpen, 1);
  EXPECT_FALSE(LastRequest("/GetSysCfg.cgi").path.empty());  // the configuration was read
  ASSERT_EQ(w32::GetActiveWindow(), desktop_->Find("#32770", "System setting"));
  ClickOffCentre(IDC_SYSTEM_CONFIG);
  EXPECT_EQ(w32::GetActiveWindow(), hwnd_);
  EXPECT_EQ(app_.f_SheetOpen, 0);
  EXPECT_EQ(app_.p_SystemSheet, nullptr);
  EXPECT_EQ(desktop_->Find("#32770", "System setting"), 0u);
  device_->ClearRequestLog();
  Click(IDC_SYSTEM_CONFIG);
  ASSERT_TRUE(moveAside());
  EXPECT_FALSE(LastRequest("/GetSysCfg.cgi").path.empty());  // read anew
  ASSERT_EQ(w32::GetActiveWindow(), desktop_->Find("#32770", "System setting"));
  Click(IDC_CONNECT);
  EXPECT_EQ(w32::GetActiveWindow(), hwnd_);
  EXPECT_EQ(app_.f_SheetOpen, 0);
  EXPECT_EQ(desktop_->Find("#32770", "System setting"), 0u);
  EXPECT_EQ(std::string(dlg_->StatusText()), "DISCONNECT!!");
}

// ---- alarm sound ----

TEST_F(MainWindowTest, AlarmSoundStartsOncePerAlarmAndStops) {
  w32::testkit::AudioCapture sink;
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 0;
  Start(cfg);
  // The clip the build puts beside the test program.
  app_.C_SettingINI.m_strTriggerWavPath =
      w32::fs::ToWindowsPath((std::filesystem::current_path() / "alarm.wav").string()).c_str();
  w32::PostMessage(hwnd_, WM_POSTALARMAUDIO, 0, 0);
  ASSERT_TRUE(desktop_->WaitIdle());
  const w32::HANDLE first = app_.h_PlayAudioWavThread;
  ASSERT_NE(first, 0u);
  EXPECT_EQ(app_.f_AlarmAudioPlaying, 1);
  ASSERT_TRUE(sink.WaitForBytes(8000));
  // The same alarm again: nothing new.
  w32::PostMessage(hwnd_, WM_POSTALARMAUDIO, 0, 0);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.h_PlayAudioWavThread, first);
  EXPECT_EQ(sink.Opens(), 1);
  // Its end stops the sound and joins the thread; the device is closed.
  w32::PostMessage(hwnd_, WM_POSTALARMAUDIO, 0, 2);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.h_PlayAudioWavThread, 0u);
  EXPECT_EQ(app_.f_AlarmAudioPlaying, 0);
  EXPECT_EQ(sink.OpenNow(), 0);
  // The next alarm sounds again; a click anywhere silences it.
  w32::PostMessage(hwnd_, WM_POSTALARMAUDIO, 0, 0);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_NE(app_.h_PlayAudioWavThread, 0u);
  EXPECT_TRUE(Eventually([&] { return sink.Opens() == 2; }));  // the thread opens the device
  const w32::RECT r = desktop_->WindowRect(hwnd_);
  desktop_->Click({r.left + 300, r.top + 300});
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(app_.f_AlarmAudioPlaying, 0);
  ASSERT_TRUE(Eventually([&] { return sink.OpenNow() == 0; }));
}

// ---- the skin after a file dialog ----

// Keeps the current folder of the file layer through a test that lets a
// file dialog change it.
class CurrentFolderKept {
 public:
  CurrentFolderKept() { w32::GetCurrentDirectory(sizeof folder_, folder_); }
  ~CurrentFolderKept() { w32::SetCurrentDirectory(folder_); }

 private:
  char folder_[4096] = {};
};

// An alarm sound chosen in another folder makes that folder the current
// one, as the file dialog does; what the window loads afterwards still comes
// from the program folder: a channel change reloads the panel's keys.
TEST_F(MainWindowTest, AnAlarmSoundChosenInAnotherFolderLeavesThePanelItsSkin) {
  CurrentFolderKept kept;
  std::string folder = "/tmp/nvr-sounds-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  std::ofstream(folder + "/bell.wav", std::ios::binary) << "RIFF";
  const std::string sounds = w32::fs::ToWindowsPath(folder);
  const std::string program =
      w32::fs::ToWindowsPath(
          std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
      "\\";
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 5;
  Start(cfg);

  // The settings' file path page: Modify, and a sound of the other folder.
  Click(IDC_SYSTEM_CONFIG);
  const w32::HWND sheet = desktop_->WaitFor("#32770", "System setting");
  ASSERT_NE(sheet, 0u);
  w32::SetWindowPos(sheet, 0, 900, 600, 0, 0, w32::SWP_NOSIZE | w32::SWP_NOZORDER);
  w32::SendMessage(sheet, w32::PSM_SETCURSELID, 0, RecordPage::IDD);
  ASSERT_TRUE(desktop_->WaitIdle());
  const w32::HWND page = w32::HWND(w32::SendMessage(sheet, w32::PSM_GETCURRENTPAGEHWND, 0, 0));
  desktop_->Click(w32::GetDlgItem(page, 1316));
  const w32::HWND files = desktop_->WaitFor("#32770", "Open");
  ASSERT_NE(files, 0u);
  ASSERT_TRUE(desktop_->WaitIdle());
  desktop_->Click(w32::GetDlgItem(files, w32::kFileNameEdit));
  desktop_->Type(sounds + "\n");
  desktop_->Click(w32::GetDlgItem(files, w32::kFileNameEdit));
  desktop_->Type("bell.wav\n");
  ASSERT_FALSE(w32::IsWindow(files));
  EXPECT_EQ(desktop_->Text(w32::GetDlgItem(page, 1042)), sounds + "\\bell.wav");
  char current[4096] = {};
  w32::GetCurrentDirectory(sizeof current, current);
  EXPECT_EQ(std::string(current), sounds);
  ClickOffCentre(IDC_SYSTEM_CONFIG);  // the sheet closes
  EXPECT_EQ(desktop_->Find("#32770", "System setting"), 0u);

  // Channel 2, then the panel.
  Click(8412);
  ASSERT_TRUE(Eventually([&] { return app_.C_ChannelBar.m_bCurrentChannel == 2; }));
  ASSERT_TRUE(desktop_->WaitIdle());
  Click(IDC_PANEL_EXPAND);
  ASSERT_TRUE(Shown(IDC_PANEL_COLLAPSE));
  EXPECT_EQ(testsupport::MainWindowShowsItsSkin(*desktop_, hwnd_, program, app_.w_LayoutIndex,
                                                app_.C_ControlD.GetCurrentType()),
            "");
  std::filesystem::remove_all(folder);
}

// ---- record and snapshot ----

TEST_F(MainWindowTest, RecordButtonWritesAManualClip) {
  w32::testkit::TempDrive drive;
  std::filesystem::create_directories(w32::fs::ResolvePath("C:\\rec"));
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 15;
  Start(cfg);
  app_.C_SettingINI.m_strRecordPath = "C:\\rec";
  ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  Click(IDC_RECORD);
  EXPECT_EQ(dlg_->m_GroupButtons[5].m_wImageIndex, 1);
  ASSERT_NE(app_.C_UserRecord.m_hRecordFile, 0u);
  const std::uint64_t sent = device_->FramesSent();
  ASSERT_TRUE(device_->WaitForFrames(sent + 10, std::chrono::seconds(20)));
  Click(IDC_RECORD);
  EXPECT_EQ(dlg_->m_GroupButtons[5].m_wImageIndex, 0);
  ASSERT_TRUE(Eventually([&] { return app_.C_UserRecord.m_hRecordFile == 0; }));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(w32::fs::ResolvePath("C:\\rec"))) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".qmk");
    EXPECT_GT(entry.file_size(), 1000u);
  }
  EXPECT_EQ(files, 1);
}

// A stream that stalls: within a few seconds the status text no longer shows
// the last rate but the rate of the frozen period, 0.00 fps.
TEST_F(MainWindowTest, AStalledStreamShowsAFrameRateOfZero) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.fps = 15;
  cfg.faults = {emu::ParseFault("stream mode=stall at=40")};
  Start(cfg);
  auto status = [&] {
    CString text;
    w32::WaitForSingleObject(StatusTextSemaphore(), w32::INFINITE);
    text = dlg_->m_strStatusText;
    w32::ReleaseSemaphore(StatusTextSemaphore(), 1, nullptr);
    return std::string(text);
  };
  ASSERT_TRUE(Eventually([&] {
    return status().rfind("FR:", 0) == 0 && status() != "FR:0.00 fps DR:0 kbps ";
  })) << status();
  ASSERT_TRUE(
      device_->WaitUntil([&] { return device_->FramesSent() >= 40; }, std::chrono::seconds(30)));
  EXPECT_TRUE(Eventually([&] { return status() == "FR:0.00 fps DR:0 kbps "; })) << status();
  EXPECT_EQ(std::string(LastFrameRateText()), "FR:0.00 fps ");
}

// The layer's clock stands still for a test (every press of a key falls in
// the same second) and runs again before its window's orderly end, whose
// stop steps wait real milliseconds.
struct ManualClockForTheTest {
  ManualClockForTheTest() { w32::clock::UseManual(); }
  ~ManualClockForTheTest() { w32::clock::UseReal(); }
};

// The window of a 652M streaming at 15 fps, whose drawn frames the test
// counts, recording into C:\rec and taking snapshots into C:\snap.
class CountedFramesTest : public MainWindowTest {
 protected:
  void StartWindow() {
    for (const char* folder : {"C:\\rec", "C:\\snap"})
      std::filesystem::create_directories(w32::fs::ResolvePath(folder));
    emu::DeviceConfig cfg;
    cfg.model = "652M";
    cfg.fps = 15;
    Options o;
    o.makeWindow = [this] {
      auto w = std::make_unique<HeldDrawingDlg>();
      window_ = w.get();
      return std::unique_ptr<CVelmoranDlg>(std::move(w));
    };
    o.beforeWindow = [this](emu::Device&) {
      app_.C_SettingINI.m_strRecordPath = "C:\\rec";
      app_.C_SettingINI.m_strSnapshotPath = "C:\\snap";
    };
    Start(cfg, o);
    ASSERT_TRUE(Eventually([&] { return app_.f_VideoActive != 0; }));
  }
  // Returns once a frame that began after the call has been drawn whole:
  // its snapshot and its rate texts are done.
  void WaitForAWholeFrame() {
    const int drawn = window_->drawn_;
    ASSERT_TRUE(Eventually([&] { return window_->drawn_ >= drawn + 2; }));
  }
  std::string Status() { return std::string(dlg_->StatusText()); }
  // The files of the snapshot folder with their bytes, by name.
  std::map<std::string, std::string> SnapshotFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(drive_.Path("snap"))) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }
  // The name of a snapshot taken now without the ".jpg".
  static std::string SnapshotStem() {
    w32::SYSTEMTIME now;
    w32::GetLocalTime(&now);
    return std::string(SnapshotFileName(now, SNAPSHOT_JPEG)).substr(0, 13);
  }
  static void ExpectWholeJpeg(const std::string& name, const std::string& jpeg) {
    ASSERT_GT(jpeg.size(), 100u) << name;
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << name;
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9") << name;
  }
  // Presses SNAPSHOT and returns once the frame it asked for has been drawn.
  // Every other press is off the key's centre: the clock may stand still, and
  // two clicks at one point would make a double click.
  void TakeSnapshot() {
    if (presses_++ % 2)
      ClickOffCentre(IDC_SNAPSHOT);
    else
      Click(IDC_SNAPSHOT);
    ASSERT_TRUE(Eventually([&] { return app_.f_SnapshotRequest == 0; }));
    WaitForAWholeFrame();
  }

  w32::testkit::TempDrive drive_;
  HeldDrawingDlg* window_ = nullptr;
  int presses_ = 0;
};

// Five presses of SNAPSHOT within one second keep five pictures: the first
// has the second's name, the others "_2" to "_5" before ".jpg".
TEST_F(CountedFramesTest, SnapshotsOfOneSecondKeepEveryPicture) {
  ManualClockForTheTest clock;
  StartWindow();
  for (int i = 0; i < 5; ++i) TakeSnapshot();
  const std::string stem = SnapshotStem();
  std::vector<std::string> names;
  for (const auto& [name, jpeg] : SnapshotFiles()) {
    names.push_back(name);
    ExpectWholeJpeg(name, jpeg);
  }
  EXPECT_EQ(names, (std::vector<std::string>{stem + ".jpg", stem + "_2.jpg", stem + "_3.jpg",
                                             stem + "_4.jpg", stem + "_5.jpg"}));
  EXPECT_TRUE(boxes_.Texts().empty());
}

// On a full disk every press of SNAPSHOT shows the failure box and leaves no
// file behind: neither the picture cut where the disk filled up (first press)
// nor the empty file of the name claimed for it (second press). With room
// again, the next press keeps a whole picture under the second's own name.
TEST_F(CountedFramesTest, AFailedSnapshotLeavesNoFile) {
  ManualClockForTheTest clock;
  StartWindow();
  {
    w32::testkit::DiskFull full(4096);  // one block of the first picture fits
    for (std::size_t press = 1; press <= 2; ++press) {
      SCOPED_TRACE(testing::Message() << "press " << press);
      TakeSnapshot();
      ASSERT_TRUE(boxes_.WaitForCount(press, 60000));
      EXPECT_EQ(boxes_.At(press - 1).text,
                "Snapshot is failed,please check snapshot path is valid.");
      EXPECT_EQ(SnapshotFiles().size(), 0u);
    }
  }
  TakeSnapshot();
  const auto files = SnapshotFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, SnapshotStem() + ".jpg");
  ExpectWholeJpeg(files.begin()->first, files.begin()->second);
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_EQ(boxes_.Count(), 2u);
}

// Another program makes the second's file after SNAPSHOT found the name free
// and before it made the file: the picture goes to the next name, and the
// other program's file keeps its bytes.
TEST_F(CountedFramesTest, ANameTakenWhileClaimedGoesToTheNextName) {
  ManualClockForTheTest clock;
  StartWindow();
  const std::string stem = SnapshotStem();
  w32::testkit::NameTakenOnCreate other(drive_.Path("snap/" + stem + ".jpg"), "not ours");
  TakeSnapshot();
  EXPECT_TRUE(other.Taken());
  const auto files = SnapshotFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at(stem + ".jpg"), "not ours");
  ASSERT_EQ(files.count(stem + "_2.jpg"), 1u);
  ExpectWholeJpeg(stem + "_2.jpg", files.at(stem + "_2.jpg"));
  ASSERT_TRUE(desktop_->WaitIdle());
  EXPECT_TRUE(boxes_.Texts().empty());
}

// A recording stopped by a full disk says so on the status area, and the
// frame-rate texts of the frames that go on arriving leave it there for ten
// seconds of the layer's clock; then they show again.
TEST_F(CountedFramesTest, AFailureTextStaysOnTheStatusAreaForTenSeconds) {
  ManualClockForTheTest clock;
  StartWindow();
  const std::string failed = "Write record file is failed.Recording is stopped";
  Click(IDC_RECORD);
  ASSERT_TRUE(app_.C_UserRecord.RecordFileOpen());
  ASSERT_TRUE(device_->WaitForFrames(device_->FramesSent() + 5, std::chrono::seconds(20)));
  {
    w32::testkit::DiskFull full(0);
    ASSERT_TRUE(Eventually([&] { return !app_.C_UserRecord.RecordFileOpen(); }));
    ASSERT_TRUE(Eventually([&] { return Status() == failed; })) << Status();
  }
  // A rate period ends with every step: the frame drawing (and the rate
  // timer) would show its rate.
  for (const std::uint64_t step : {2500, 2500, 2500, 2400}) {
    desktop_->Advance(step);
    WaitForAWholeFrame();
    ASSERT_TRUE(desktop_->WaitIdle());
    EXPECT_EQ(Status(), failed);
  }
  desktop_->Advance(2100);  // 12 s after the failure
  WaitForAWholeFrame();
  EXPECT_TRUE(Eventually([&] { return Status().rfind("FR:", 0) == 0; })) << Status();
}

// The close button's orderly end cannot write "Setting.ini" (its folder is
// gone, or read-only): a box over the window says so before it goes, and
// the window ends once the operator has answered it.
TEST_F(MainWindowTest, CloseButtonSaysWhenTheSettingsCannotBeSaved) {
  w32::testkit::TempDrive drive;
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  Start(cfg);
  boxes_.LetBoxesShow(true);  // the box stays until the operator answers it
  app_.C_SettingINI.m_strProgramPath = "C:\\no such folder\\";
  Click(IDC_TITLE_CLOSE);
  ASSERT_TRUE(boxes_.WaitForCount(1, 60000));
  EXPECT_EQ(boxes_.At(0).text, "Setting.ini could not be saved!!");
  EXPECT_EQ(boxes_.At(0).owner, hwnd_);
  ASSERT_TRUE(desktop_->WaitIdle());
  // The window is still there under its box.
  EXPECT_TRUE(w32::IsWindow(hwnd_));
  EXPECT_TRUE(desktop_->Visible(hwnd_));
  const w32::HWND box = desktop_->TopLevels().at(0);
  ASSERT_NE(box, hwnd_);
  EXPECT_EQ(w32::GetWindow(box, w32::GW_OWNER), hwnd_);
  const w32::HWND ok = w32::testkit::ChildByText(box, "OK");
  ASSERT_NE(ok, 0u);
  desktop_->Click(ok);
  EXPECT_EQ(ui_->Join(30000), -1);
  EXPECT_FALSE(w32::IsWindow(hwnd_));
  EXPECT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(std::string(dlg_->m_strStatusText), "Setting.ini could not be saved!!");
}

}  // namespace

// ---- the window manager's close ----

// The close request ends the process at once with status 0 and without
// saving "Setting.ini", but a manual clip being recorded is finished first:
// its header counts its frames and its index trailer ends the file.
TEST_F(MainWindowTest, CloseRequestFinishesTheClipAndExitsWithoutSaving) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path folder = liveview_test::DeathTestFolder("nvr_close_");
  const CString windowsFolder = w32::fs::ToWindowsPath(folder.string()).c_str();
  EXPECT_EXIT(
      {
        emu::DeviceConfig cfg;
        cfg.model = "652M";
        cfg.fps = 15;
        Start(cfg);
        app_.C_SettingINI.m_strProgramPath = windowsFolder + "\\";
        app_.C_SettingINI.m_strRecordPath = windowsFolder;
        Eventually([&] { return app_.f_VideoActive != 0; });
        Click(IDC_RECORD);
        device_->WaitForFrames(device_->FramesSent() + 10, std::chrono::seconds(20));
        w32::PostMessage(hwnd_, w32::WM_CLOSE, 0, 0);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "Setting.ini"));
  int clips = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".qmk") continue;
    ++clips;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), sizeof(RecordFileHeader) + 4);
    RecordFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.wMagic, CRecordFile::kMagic);
    EXPECT_GT(header.dwFrameCount, 0u);
    w32::DWORD trailerCount = 0;
    std::memcpy(&trailerCount, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(trailerCount, header.dwFrameCount);
  }
  EXPECT_EQ(clips, 1);
  std::filesystem::remove_all(folder);
}

// ---- device information and the two patched blocks ----

namespace {

struct InfoCase {
  const char* model;
  const char* firmware;
  const char* reply;
  int units;
  int type0, type1;
  int flags1;
  int levelRow;
};

class DeviceInfoTest : public MainWindowTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(DeviceInfoTest, UnitsLevelAndLifeTime) {
  const InfoCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.firmware = c.firmware;
  cfg.fps = 0;
  emu::Fault reply;
  reply.kind = emu::Fault::Kind::kReply;
  reply.path = "/Getdeviceinfo.cgi";
  reply.mode = "body";
  reply.body = c.reply;
  cfg.faults = {reply};
  Start(cfg);
  EXPECT_EQ(app_.C_ControlD.GetState().count, c.units);
  EXPECT_EQ(g_LinkedUnits[0].bType, c.type0);
  EXPECT_EQ(g_LinkedUnits[1].bType, c.type1);
  EXPECT_EQ(g_LinkedUnits[1].wFlags, c.flags1);
  EXPECT_EQ(app_.b_UserLevelRow, c.levelRow);
  EXPECT_EQ(app_.dw_LifeTime, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceInfoTest,
    ::testing::Values(
        // LINKDEVICE wins over MASTERNUM: one unit, with no line speed.
        InfoCase{"626M", "1078",
                 "LIFETIME=7;LINKDEVICE=5;MASTERNUM=2;MID=1;MTYPE=10;MID=2;MTYPE=10;USERLEVEL=30;",
                 1, 5, 0, 0, 0},
        // A 626M-family master of type 1 is a PTZ slave (11); level 20 is row 1.
        InfoCase{"626M", "1078", "LIFETIME=7;MASTERNUM=2;MID=1;MTYPE=1;MID=2;USERLEVEL=20;", 2, 11,
                 11, UNIT_VALID | UNIT_KIND_DVR, 1},
        // R.E.T.R. on an older 618M: the device's own unit (22) replaces what
        // was read; the slave (1 with Pelco protocol: 18) is external.
        InfoCase{"618M", "1030",
                 "LIFETIME=7;MASTERNUM=1;MID=1;MTYPE=10;RETR=1;USERLEVEL=15;SLAVENUM=1;SID=3;"
                 "STYPE=1;SPROTOCOL=1;",
                 2, 22, 18, UNIT_VALID | UNIT_KIND_EXTERNAL, 3}),
    [](const auto& info) { return std::to_string(info.index); });

struct BlockCase {
  const char* model;
  const char* option;
  int offset;
  std::string held;  // bytes at the offset before the start
  bool sent;
  std::string after;  // bytes at the offset after it
};

class BlockPatchTest : public MainWindowTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockPatchTest, SentBackOnlyWhenPatched) {
  const BlockCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.fps = 0;
  Options o;
  o.beforeWindow = [&](emu::Device& device) {
    std::vector<std::uint8_t> block = device.Block(c.option);
    std::fill(block.begin() + c.offset, block.begin() + c.offset + 8, 0);
    std::copy(c.held.begin(), c.held.end(), block.begin() + c.offset);
    device.SetBlock(c.option, block);
  };
  Start(cfg, o);
  bool sent = false;
  for (const emu::Request& r : device_->RequestLog())
    sent |= r.path == "/SetSysCfg.cgi" && r.Param("Option") == c.option;
  EXPECT_EQ(sent, c.sent);
  const std::vector<std::uint8_t> block = device_->Block(c.option);
  EXPECT_EQ(std::string(block.begin() + c.offset, block.begin() + c.offset + c.after.size()),
            c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockPatchTest,
    ::testing::Values(BlockCase{"652M", "ALARM", 9, std::string(1, '\0'), true, "\x0c"},
                      BlockCase{"652M", "ALARM", 9, "\x05", false, "\x05"},
                      BlockCase{"626M", "INF", 24, "ZMX-410X", true, std::string("ZMX-410\0", 8)},
                      BlockCase{"626M", "INF", 24, "ZMX-41", false, "ZMX-41"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
