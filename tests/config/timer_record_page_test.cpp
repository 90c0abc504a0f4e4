// The "Timer Record" page from the DVRREC block the sheet fetched: day
// codes, start and end times, the firmware gate, values no control shows.
#include "config/timer_record_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"

namespace {

using namespace w32;

class TimerRecordPageTest : public config_test::SheetFixture {
 protected:
  // Slot n's day code and its start and end words, as the device holds them.
  void Preset(int slot, int day, int start, int end) {
    auto rec = device_->Block("DVRREC");
    rec[86 + slot] = static_cast<uint8_t>(day);
    rec[92 + 2 * slot] = static_cast<uint8_t>(start & 0xff);
    rec[93 + 2 * slot] = static_cast<uint8_t>(start >> 8);
    rec[106 + 2 * slot] = static_cast<uint8_t>(end & 0xff);
    rec[107 + 2 * slot] = static_cast<uint8_t>(end >> 8);
    device_->SetBlock("DVRREC", rec);
  }
  HWND OpenTimerPage() {
    Open();
    return ShowPage(TimerRecordPage::IDD);
  }
};

TEST_F(TimerRecordPageTest, ShowsTheSlots) {
  Connect("626M");
  Preset(1, 8, 0x0800, 0x173B);
  Preset(2, 0, 0x0102, 0x0304);
  Preset(7, 10, 0x0000, 0x1700);
  HWND page = OpenTimerPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desk_.Text(Item(page, 1195)), "MON-FRI");
  EXPECT_EQ(desk_.Text(Item(page, 1479)), "08 : 00");
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "23 : 59");
  EXPECT_EQ(desk_.Text(Item(page, 1196)), "OFF");  // an OFF slot still shows its times
  EXPECT_EQ(desk_.Text(Item(page, 1481)), "01 : 02");
  EXPECT_EQ(desk_.Text(Item(page, 1482)), "03 : 04");
  EXPECT_EQ(desk_.Text(Item(page, 1201)), "DAILY");
  EXPECT_EQ(desk_.Text(Item(page, 1492)), "23 : 00");
  EXPECT_EQ(Sheet()->m_TimerRecordPage.m_fReadDone, 1);
  EXPECT_EQ(Sheet()->m_TimerRecordPage.m_iTimerDay[0], 8);
  // The time pickers are the operator's: the arrows step the hours.
  const RECT r = desk_.ClientRect(Item(page, 1480));
  desk_.Click(Item(page, 1480), POINT{r.right - r.left - 6, r.bottom - r.top - 3});
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "22 : 59");
}

TEST_F(TimerRecordPageTest, FirmwareGateAndValuesNoControlShows) {
  Connect("626M", "1057");
  HWND page = OpenTimerPage();
  for (int slot = 1; slot <= 7; ++slot)
    for (int id : {TimerRecordPage::DayListId(slot), TimerRecordPage::StartId(slot),
                   TimerRecordPage::EndId(slot)})
      EXPECT_FALSE(desk_.Enabled(Item(page, id))) << id;
  EXPECT_EQ(Sheet()->m_TimerRecordPage.m_fReadDone, 0);
  device_->ClearRequestLog();
  Apply();  // the disabled page sends nothing
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_TRUE(Requests("/SetSysCfg.cgi").empty());
  Connect("626M", "105");  // another length compares as no version: the page fills
  Preset(3, 11, 0x1900, 0x0A3C);
  page = OpenTimerPage();
  const TimerRecordPage& p = Sheet()->m_TimerRecordPage;
  EXPECT_EQ(p.m_fReadDone, 1);
  EXPECT_EQ(Selection(page, TimerRecordPage::DayListId(3)), -1);
  EXPECT_FALSE(p.PickerHoldsValue(3, false));  // hour 25
  EXPECT_FALSE(p.PickerHoldsValue(3, true));   // minute 60
  EXPECT_TRUE(p.PickerHoldsValue(2, false));
  // Touched by the operator, the picker's time is the slot's.
  desk_.Click(Item(page, TimerRecordPage::StartId(3)));
  desk_.Press(VK_UP);
  desk_.WaitIdle();
  EXPECT_TRUE(p.PickerHoldsValue(3, false));
}

TEST_F(TimerRecordPageTest, ApplyWritesTheChangedSlots) {
  Connect("626M");
  Preset(1, 8, 0x0800, 0x173B);
  Preset(3, 11, 0x1900, 0x0A3C);
  const auto before = device_->Block("DVRREC");
  HWND page = OpenTimerPage();
  // Nothing changed: no block.
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_TRUE(Requests("/SetSysCfg.cgi").empty());
  // Slot 1's end down to 22 : 30 with the keys.
  page = OpenTimerPage();
  desk_.Click(Item(page, TimerRecordPage::EndId(1)));
  desk_.Press(VK_DOWN);
  desk_.Press(VK_RIGHT);
  desk_.Type("30");
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(Item(page, TimerRecordPage::EndId(1))), "22 : 30");
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(Requests("/SetSysCfg.cgi"),
            std::vector<std::string>{"/SetSysCfg.cgi?Option=DVRREC&Cookie=" + Cookie()});
  auto expected = before;
  expected[108] = 0x1E;
  expected[109] = 0x16;
  EXPECT_EQ(device_->Block("DVRREC"), expected);  // day code 11 and hour 25 kept
}

}  // namespace
