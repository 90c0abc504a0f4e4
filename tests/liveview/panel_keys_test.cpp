// The main window's control panel against the emulated device, with the
// shipped key file and the generated skin beside the program, as the client
// has them: every key of every unit type reaches the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "liveview/rs485_keys.h"
#include "main_window_fixture.h"
#include "w32/testkit_dialogs.h"

namespace {

using liveview_test::MainWindowTest;
using liveview_test::Options;

using Bytes = std::vector<int>;

Bytes BodyOf(const emu::Request& r) {
  Bytes b;
  for (char c : r.body) b.push_back(static_cast<unsigned char>(c));
  return b;
}

// The body a key of the key file makes (repeat 1).
Bytes BodyOf(const KeyCommand& key) {
  w32::BYTE body[RS485_BODY_SIZE];
  const int n = BuildRs485Body(key, 1, body);
  return Bytes(body, body + n);
}

// Model buttons with handlers of their own (search, turbo, PTZ control,
// R.E.T.R., ACTION/PRESET): they send no key of the key file.
bool SendsAKey(const ModelButtonEntry& e) {
  switch (e.id) {
    case 8319:
    case IDC_TURBO:
    case IDC_PTZ_CONTROL:
    case IDC_RETR:
    case IDC_ACTION_PRESET:
      return false;
    default:
      return true;
  }
}

class PanelKeysTest : public MainWindowTest {
 protected:
  void StartWithKeys(const char* model, bool multich = false, int resolution = 0,
                     bool plainPicture = false) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.multich = multich;
    cfg.fps = 5;
    cfg.plain_picture = plainPicture;
    Options o;
    o.loadCtrlFile = true;
    o.resolution = resolution;
    Start(cfg, o);
  }
  void OpenPanel() {
    if (Shown(IDC_PANEL_EXPAND)) Click(IDC_PANEL_EXPAND);
    ASSERT_TRUE(Shown(IDC_PANEL_COLLAPSE));
  }
  // Makes a unit of type t the current unit, as a new device information
  // fills the list, tells the window so (as after a new login) and opens
  // the panel; false for a type without one.
  bool ShowPanelOf(int t) {
    CControlDevice& units = app_.C_ControlD;
    units.Reset();
    units.AddDevice(0, 1, static_cast<w32::BYTE>(t), UNIT_KIND_DVR);
    units.MakeCurrent(UNIT_KIND_DVR, 0);
    w32::PostMessage(hwnd_, WM_RELOGINDONE, 0, 0);
    EXPECT_TRUE(desktop_->WaitIdle());
    if (ModelButtonTable()[t].tail.typeFlags & 0x2) return false;
    OpenPanel();
    return true;
  }
  size_t KeyRequests() {
    size_t n = 0;
    for (const emu::Request& r : device_->RequestLog()) n += r.path == "/RS485Cmd.cgi";
    return n;
  }
  // Clicks a key of the panel and waits for its request; false (with the
  // reason recorded) when the key is not there or nothing reached the device.
  bool ClickKey(int id, bool offCentre = false) {
    const w32::HWND h = Child(id);
    if (!h || !desktop_->Visible(h) || !desktop_->Enabled(h)) {
      ADD_FAILURE() << "key " << id << " is not shown";
      return false;
    }
    const size_t before = KeyRequests();
    const size_t boxes = boxes_.Count();
    if (offCentre)
      ClickOffCentre(id);
    else
      Click(id);
    if (boxes_.Count() != boxes) {
      ADD_FAILURE() << "key " << id << ": " << boxes_.At(boxes).text;
      return false;
    }
    if (!device_->WaitUntil([&] { return KeyRequests() > before; }, std::chrono::seconds(20))) {
      ADD_FAILURE() << "key " << id << " sent nothing";
      return false;
    }
    return true;
  }
};

// Each unit type the device may report, as the window shows it in the small
// layout of a fresh "Setting.ini": every key of its panel sends the key
// file's command for it.
TEST_F(PanelKeysTest, EveryKeyOfEveryUnitTypeReachesTheDevice) {
  StartWithKeys("351H", false, 1);
  for (int t = 0; t < kDeviceTypeCount; ++t) {
    SCOPED_TRACE(g_DeviceTypeNames[t]);
    const ModelButtonBlock& block = ModelButtonTable()[t];
    if (!ShowPanelOf(t)) continue;
    const DeviceKeyRecord* record = GetDeviceKeyRecord(static_cast<w32::BYTE>(t));
    ASSERT_NE(record, nullptr);
    for (int n = 0; n < kModelButtonCount; ++n) {
      const ModelButtonEntry& e = block.entries[n];
      if (!(e.flags & kMbPresent) || !SendsAKey(e)) continue;
      // The window made its buttons with the ids of the type it started
      // with: "8 CUT" and "16 CUT" are one button.
      const int id = e.id == 8573 && !Child(8573) ? 8273 : e.id;
      // Alternate points, so that one key in two types is never a double click.
      if (!ClickKey(id, t % 2 != 0)) continue;
      const emu::Request sent = LastRequest("/RS485Cmd.cgi");
      EXPECT_EQ(BodyOf(sent), BodyOf(record->Key[n])) << "key " << e.id;
      EXPECT_EQ(sent.Param("MASTER"), "1") << "key " << e.id;
    }
  }
  EXPECT_EQ(boxes_.Count(), 0u);
}

// The recorder's own unit of a multi-channel 626M: the keys beyond the
// first four channels and the view keys.
TEST_F(PanelKeysTest, MultiChannelRecordersOwnKeysReachTheDevice) {
  StartWithKeys("626M", true);
  ASSERT_EQ(app_.C_ControlD.GetCurrentType(), 19);
  OpenPanel();
  const int ids[] = {8254, 8255, 8256, 8257, 8258, 8259, 8260, 8261, 8262, 8263, 8264, 8265,
                     8271, 8272, 8273, 8313, 8314, 8353, 8354, 8355, 8240, 8242, 8226};
  for (int id : ids) {
    if (!ClickKey(id)) continue;
    EXPECT_EQ(LastRequest("/RS485Cmd.cgi").Param("MASTER"), "1") << id;
  }
  EXPECT_EQ(boxes_.Count(), 0u);
}

// A PTZ unit chosen in the PTZ dialog of a one-channel 626M: its lens,
// AUTO and arrow keys reach it.
TEST_F(PanelKeysTest, PtzUnitChosenInTheDialogGetsItsKeys) {
  StartWithKeys("626M");
  OpenPanel();
  Click(IDC_PTZ_CONTROL);
  const w32::HWND dlg = desktop_->WaitFor("#32770", "Select PTZ device");
  ASSERT_NE(dlg, 0u);
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(desktop_->Text(w32::GetDlgItem(dlg, 1040)), "1");
  ASSERT_TRUE(w32::testkit::ClickButton(*desktop_, dlg, "OK"));
  ASSERT_TRUE(liveview_test::Eventually([&] { return !w32::IsWindow(dlg); }));
  ASSERT_TRUE(desktop_->WaitIdle());
  ASSERT_EQ(app_.C_ControlD.IsCurrentDvr(), 0);
  ASSERT_EQ(app_.C_ControlD.GetCurrentType(), 11);
  const int ids[] = {8291, 8292, 8289, 8290, 8283, 8240, 8241, 8243, 8244, 8250};
  for (int id : ids) {
    if (!ClickKey(id)) continue;
    const emu::Request sent = LastRequest("/RS485Cmd.cgi");
    EXPECT_EQ(sent.Param("MASTER"), "0") << id;
    EXPECT_EQ(sent.Param("CH"), "0") << id;
  }
  EXPECT_EQ(boxes_.Count(), 0u);
}

// Every key of every panel, in the large and the small layout: its label
// lies whole inside its face, no two keys of a panel look alike, and the
// keys stand on the panel, not on the window's frame.
class KeyPictureTest : public PanelKeysTest, public ::testing::WithParamInterface<int> {
 protected:
  struct Shown {
    int id;
    w32::RECT r;  // client coordinates of the window
    std::vector<w32::COLORREF> px;
  };
  std::vector<Shown> ShownKeys() {
    const w32::RECT client = desktop_->ClientRect(hwnd_);
    std::vector<Shown> keys;
    for (int id = 8220; id <= 8573; ++id) {
      const w32::HWND b = Child(id);
      if (!b || !desktop_->Visible(b)) continue;
      const w32::RECT w = desktop_->WindowRect(b);
      Shown k{
          id,
          {w.left - client.left, w.top - client.top, w.right - client.left, w.bottom - client.top},
          {}};
      for (int y = k.r.top; y < k.r.bottom; ++y)
        for (int x = k.r.left; x < k.r.right; ++x) k.px.push_back(desktop_->Pixel(hwnd_, x, y));
      keys.push_back(std::move(k));
    }
    return keys;
  }
};

TEST_P(KeyPictureTest, LabelsWholeKeysDistinctAndOnThePanel) {
  StartWithKeys("351H", false, GetParam());
  const w32::COLORREF white = w32::RGB(255, 255, 255), panel = w32::RGB(226, 234, 244);
  for (int t = 0; t < kDeviceTypeCount; ++t) {
    SCOPED_TRACE(g_DeviceTypeNames[t]);
    if (!ShowPanelOf(t)) continue;
    const std::vector<Shown> keys = ShownKeys();
    for (const Shown& k : keys) {
      const int w = k.r.right - k.r.left, h = k.r.bottom - k.r.top;
      // The label keeps off the picture's edge: a label wider than its key
      // would run to it and be cut there.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
            ASSERT_NE(k.px[y * w + x], white) << "key " << k.id << " at " << x << "," << y;
          }
      // The ring around the key shows the panel where no other key, nor the
      // picture's sunken frame (two pixels around it), is.
      const auto& R = LayoutTable[app_.w_LayoutIndex].w;
      auto onKey = [&](int x, int y) {
        if (x >= R[12] - 2 && x < R[14] + 2 && y >= R[13] - 2 && y < R[15] + 2) return true;
        for (const Shown& o : keys)
          if (x >= o.r.left && x < o.r.right && y >= o.r.top && y < o.r.bottom) return true;
        return false;
      };
      for (int x = k.r.left - 1; x <= k.r.right; ++x)
        for (int y : {static_cast<int>(k.r.top) - 1, static_cast<int>(k.r.bottom)})
          if (!onKey(x, y)) {
            ASSERT_EQ(desktop_->Pixel(hwnd_, x, y), panel) << k.id << " " << x << "," << y;
          }
      for (int y = k.r.top; y < k.r.bottom; ++y)
        for (int x : {static_cast<int>(k.r.left) - 1, static_cast<int>(k.r.right)})
          if (!onKey(x, y)) {
            ASSERT_EQ(desktop_->Pixel(hwnd_, x, y), panel) << k.id << " " << x << "," << y;
          }
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_NE(keys[i].px, keys[j].px) << "keys " << keys[j].id << " and " << keys[i].id;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyPictureTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Small" : "Large"; });

// The collapsed window's expand button lies where the open panel's top row
// is; hidden while the panel is open, it draws nothing there, also when the
// pointer leaves it for a key.
class HiddenExpandButtonTest : public PanelKeysTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(HiddenExpandButtonTest, LeavesNoPictureOverTheOpenPanel) {
  StartWithKeys(GetParam());
  const auto& R = LayoutTable[app_.w_LayoutIndex].w;
  Click(IDC_PANEL_EXPAND);
  ASSERT_FALSE(Shown(IDC_PANEL_EXPAND));
  // The points of the button's place that no shown key covers.
  const w32::RECT client = desktop_->ClientRect(hwnd_);
  std::vector<w32::RECT> keys;
  for (int id = 8220; id <= 8573; ++id)
    if (const w32::HWND b = Child(id); b && desktop_->Visible(b)) {
      const w32::RECT r = desktop_->WindowRect(b);
      keys.push_back(
          {r.left - client.left, r.top - client.top, r.right - client.left, r.bottom - client.top});
    }
  std::vector<w32::POINT> points;
  for (int y = R[25]; y < R[25] + R[27]; ++y)
    for (int x = R[24]; x < R[24] + R[26]; ++x) {
      bool covered = false;
      for (const w32::RECT& r : keys)
        covered = covered || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      if (!covered) points.push_back({x, y});
    }
  ASSERT_FALSE(points.empty());
  std::vector<w32::COLORREF> before;
  for (const w32::POINT& p : points) before.push_back(desktop_->Pixel(hwnd_, p.x, p.y));
  ASSERT_TRUE(ClickKey(8250));
  ASSERT_TRUE(desktop_->WaitIdle());
  for (std::size_t i = 0; i < points.size(); ++i)
    ASSERT_EQ(desktop_->Pixel(hwnd_, points[i].x, points[i].y), before[i])
        << points[i].x << "," << points[i].y;
}

INSTANTIATE_TEST_SUITE_P(Models, HiddenExpandButtonTest, ::testing::Values("618M", "614M", "351H"));

// A video server streams what the recorder behind it shows. Its panel has
// the channel keys of its own channels; after a start with a fresh
// "Setting.ini" (which keeps channel 2 for these models) the picture is the
// recorder's first channel, and a channel key switches it.
struct ServerCase {
  const char* model;
  int channels;
};
void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.model; }

class VideoServerTest : public PanelKeysTest, public ::testing::WithParamInterface<ServerCase> {
 protected:
  // The centre of the picture shows the channel's plain colour (within the
  // JPEG's rounding).
  bool PictureShows(int channel) {
    const auto& R = LayoutTable[app_.w_LayoutIndex].w;
    const emu::Rgb want = emu::PlainColour(channel);
    return liveview_test::Eventually([&] {
      const w32::COLORREF c = desktop_->Pixel(hwnd_, (R[12] + R[14]) / 2, (R[13] + R[15]) / 2);
      auto near = [](int a, int b) { return a - b < 12 && b - a < 12; };
      return near(w32::GetRValue(c), want.r) && near(w32::GetGValue(c), want.g) &&
             near(w32::GetBValue(c), want.b);
    });
  }
  int StreamChannel() {
    const std::vector<emu::StreamInfo> s = device_->Streams();
    return s.empty() ? -1 : s.back().channel;
  }
};

TEST_P(VideoServerTest, ChannelKeysOfItsChannelsSwitchThePicture) {
  const ServerCase& c = GetParam();
  StartWithKeys(c.model, false, 0, true);
  EXPECT_EQ(LastRequest("/Getdeviceinfo.cgi").Param("CH"), "2");
  EXPECT_EQ(app_.C_SettingINI.m_bSelectedChannel, 2);
  EXPECT_TRUE(PictureShows(1));
  EXPECT_EQ(StreamChannel(), 1);

  OpenPanel();
  for (int n = 0; n < 16; ++n) EXPECT_EQ(Shown(8250 + n), n < c.channels) << "CH" << n + 1;
  ASSERT_TRUE(ClickKey(8250 + c.channels - 1));
  EXPECT_TRUE(
      device_->WaitUntil([&] { return StreamChannel() == c.channels; }, std::chrono::seconds(20)));
  EXPECT_TRUE(PictureShows(c.channels));
  ASSERT_TRUE(ClickKey(8251));
  EXPECT_TRUE(PictureShows(2));
  EXPECT_EQ(boxes_.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, VideoServerTest,
                         ::testing::Values(ServerCase{"351H", 16}, ServerCase{"353H", 8},
                                           ServerCase{"355H", 4}),
                         [](const auto& info) { return std::string(info.param.model); });

}  // namespace
