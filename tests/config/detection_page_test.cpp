// The "Detection" page against the emulated 626M family: rows and texts of
// stored values, the alarm-type wording by capability, Edit without a
// selection, and the live view switched to the edited channel first.
#include "config/detection_page.h"

#include <cstring>

#include "liveview/ctrl_file.h"
#include "sheet_fixture.h"

namespace {

using namespace w32;

class DetectionPageTest : public config_test::SheetFixture {
 protected:
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const auto& r : device_->RequestLog()) paths.push_back(r.path);
    return paths;
  }
};

TEST_F(DetectionPageTest, RowsTextsAndAlarmWording) {
  for (uint32_t caps : {0x3u, 0x83u}) {
    Connect("618M", "", [&](emu::DeviceConfig& cfg) { cfg.capabilities = caps; });
    Patch("ALARM", [](auto& a) {
      a[8] = 0;
      a[9] = 1;
      a[10] = 2;
      a[11] = 3;  // unknown
    });
    Patch("DVRLIVE", [](auto& d) {
      d[308] = 1;
      d[324] = 12;
      d[340] = 34;
      d[356] = 56;
      d[372] = 78;
      d[309] = 5;  // only 1 is "ON"
    });
    Open();
    HWND page = ShowPage(DetectionPage::IDD);
    ASSERT_NE(page, 0u);
    const auto rows = Rows(Item(page, 1413), 7);
    ASSERT_EQ(rows.size(), 8u);
    const bool contacts = caps & 128;
    EXPECT_EQ(rows[0], (std::vector<std::string>{" 1", "ON", "12", "34", "56", "78",
                                                 contacts ? "N.O." : "LOW"}));
    EXPECT_EQ(rows[1][1], "OFF");
    EXPECT_EQ(rows[1][6], contacts ? "N.C." : "HIGH");
    EXPECT_EQ(rows[2][6], "OFF");
    EXPECT_EQ(rows[3][6], "OFF");
    EXPECT_EQ(Sheet()->m_DetectionPage.m_bAlarmType[3], 0);
    EXPECT_EQ(app_.SysCfgBlocks.ALARM[11], 3);  // the block is left as it came
    testkit::MessageBoxRecorder boxes;
    desk_.Click(Item(page, 1068));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No item could be edited"});
    Close();
  }
}

TEST_F(DetectionPageTest, EditSwitchesTheLiveViewToTheChannel) {
  ASSERT_EQ(LoadCtrlFile(), 1);
  LinkCtrlFileProtocols();
  for (int barChannel : {0, 2}) {
    Connect("626M", "", [](emu::DeviceConfig& cfg) { cfg.multich = true; });
    app_.b_MultiChannel = 1;  // as the device information reports it
    app_.C_ControlD.Reset();
    app_.C_ControlD.AddDevice(0, 0, 24, UNIT_VALID | UNIT_KIND_DVR);  // "16CH NETWORK DVR"
    ASSERT_EQ(app_.C_ControlD.MakeCurrent(UNIT_KIND_DVR, 0), 0);
    app_.C_ChannelBar.CreateButtons();
    app_.C_ChannelBar.m_bCurrentChannel = static_cast<BYTE>(barChannel);
    Open();
    HWND page = ShowPage(DetectionPage::IDD);
    ASSERT_NE(page, 0u);
    device_->ClearRequestLog();
    testkit::MessageBoxRecorder boxes;
    // The bar asks for a channel once until the stream reports a change:
    // each round edits another row.
    const int row = barChannel == 0 ? 4 : 6;
    SelectRow(Item(page, 1413), row);
    desk_.Click(Item(page, 1068));
    ASSERT_TRUE(device_->WaitForPath("/SetChannel.cgi", std::chrono::seconds(5)));
    const auto paths = Paths();
    const std::vector<std::string> expected =
        barChannel == 0 ? std::vector<std::string>{"/RS485Cmd.cgi", "/SetChannel.cgi"}
                        : std::vector<std::string>{"/SetChannel.cgi"};
    EXPECT_EQ(paths, expected) << barChannel;
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(device_->RequestLog().back().Param("CH"), std::to_string(row + 1));
    Close();
    app_.C_ChannelBar.StopRequests();
  }
}

}  // namespace
