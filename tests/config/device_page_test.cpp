// The "Device" page against the emulated 626M family: rows per model, the
// texts of stored values, the page's copy of all sixteen channels, Edit
// without a selection.
#include "config/device_page.h"

#include <cstring>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class DevicePageTest : public config_test::SheetFixture {};

TEST_F(DevicePageTest, RowsPerModelAndStoredTexts) {
  for (auto [model, rows] :
       {std::pair{"618M", 8u}, std::pair{"614M", 4u}, std::pair{"626M", 16u}}) {
    Connect(model);
    Patch("RS485", [](auto& r) {
      r[28 + 0] = 7;  // an unknown kind
      r[28 + 1] = 1;
      r[12 + 1] = 42;
      r[44 + 1] = 1;
      const uint32_t rate = 19200, odd = 1234;
      std::memcpy(r.data() + 60 + 4, &rate, 4);
      std::memcpy(r.data() + 60 + 4 * 12, &odd, 4);
      r[28 + 12] = 1;
    });
    Open();
    HWND page = ShowPage(DevicePage::IDD);
    ASSERT_NE(page, 0u);
    const auto table = Rows(Item(page, 1404), 5);
    ASSERT_EQ(table.size(), rows) << model;
    EXPECT_EQ(table[0][0], " 1");
    EXPECT_EQ(table[0][1], "CAMERA");
    EXPECT_EQ(table[1], (std::vector<std::string>{" 2", "PTZ", "42", "P-D", "19200"}));
    // The page keeps every channel, listed or not, as the device holds it.
    const DevicePage& dp = Sheet()->m_DevicePage;
    EXPECT_EQ(dp.m_bDeviceKind[0], 7);
    EXPECT_EQ(dp.m_bDeviceKind[12], 1);
    EXPECT_EQ(dp.m_dwRate[12], 1234u);
    // Edit without a selection tells; with one, nothing changes until a dialog confirms.
    testkit::MessageBoxRecorder boxes;
    desk_.Click(Item(page, 1119));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"No item could be edited"});
    SelectRow(Item(page, 1404), 1);
    desk_.Click(Item(page, 1119));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(dp.m_fDevicesEdited, 0);
    Close();
  }
}

}  // namespace
