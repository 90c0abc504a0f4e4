// The "Server Time Config" page against the emulated 652M: the SNTP block
// shown, the modes, "Sync Time" with its request, its WM_APPLYSNTP and its
// refusals, and the user-mode pickers placed by the display's scale.
#include "config/server_time_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "w32/clock.h"

namespace {

using namespace w32;
using V = std::vector<std::string>;

class ServerTimePageTest : public config_test::SheetFixture {
 protected:
  // The device's SNTP block: mode, zone row, server name.
  void Preset(int mode, int zone, const char* server) {
    auto sntp = device_->Block("SNTP");
    sntp[6] = static_cast<uint8_t>(mode);
    sntp[5] = static_cast<uint8_t>(zone);
    std::memset(sntp.data() + 8, 0, 28);
    std::memcpy(sntp.data() + 8, server, std::strlen(server));
    device_->SetBlock("SNTP", sntp);
  }
  HWND OpenSntpPage() {
    Open();
    HWND page = ShowPage(CSNTPPage::IDD);
    device_->ClearRequestLog();
    return page;
  }
  void SyncTime(HWND page) {
    desk_.Click(Item(page, CSNTPPage::kSyncTime));
    desk_.WaitIdle();
  }
  std::vector<std::string> BlockSends() {
    V out;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/SetSysCfg.cgi") out.push_back(r.Param("Option"));
    return out;
  }
};

TEST_F(ServerTimePageTest, ShowsTheBlockAndSyncsFromTheGivenServer) {
  Connect("652M");
  Preset(1, 57, "pool");
  HWND page = OpenSntpPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desk_.Text(Item(page, CSNTPPage::kZones)), "(GMT+08:00) Taipei");
  EXPECT_EQ(Selection(page, CSNTPPage::kZones), 57);
  const V zones = Items(page, CSNTPPage::kZones);
  ASSERT_EQ(zones.size(), 75u);  // in the table's order despite the sorted style
  EXPECT_EQ(zones[0], "(GMT-12:00) International Date Line West");
  EXPECT_EQ(zones[12], "(GMT-05:00) Bogota, Lima, Qutio");
  EXPECT_TRUE(Checked(page, CSNTPPage::kSntpMode));
  EXPECT_TRUE(Checked(page, CSNTPPage::kGivenServer));
  EXPECT_FALSE(Checked(page, CSNTPPage::kAutomatic));
  EXPECT_TRUE(desk_.Enabled(Item(page, CSNTPPage::kServer)));
  EXPECT_EQ(desk_.Text(Item(page, CSNTPPage::kServer)), "pool");
  EXPECT_FALSE(desk_.Visible(Item(page, CSNTPPage::kDatePicker)));
  SyncTime(page);
  EXPECT_EQ(Requests("/SyncTime.cgi"),
            V{"/SyncTime.cgi?Cookie=" + Cookie() +
              "&Mode=1&ServerMode=0&Server=pool&NationID=57&Hour=8&Minute=0"});
  EXPECT_TRUE(BlockSends().empty());  // the block already holds all of it
}

TEST_F(ServerTimePageTest, ZonesAutomaticServerAndUserMode) {
  Connect("652M");
  Preset(1, 0, "pool");
  HWND page = OpenSntpPage();
  ASSERT_NE(page, 0u);
  struct Case {
    int zone;
    const char* tail;
  };
  for (const Case& c :
       {Case{18, "&NationID=18&Hour=-3&Minute=-30"}, Case{49, "&NationID=49&Hour=5&Minute=45"}}) {
    SendMessage(Item(page, CSNTPPage::kZones), CB_SETCURSEL, static_cast<WPARAM>(c.zone), 0);
    device_->ClearRequestLog();
    SyncTime(page);
    EXPECT_EQ(Requests("/SyncTime.cgi"),
              V{"/SyncTime.cgi?Cookie=" + Cookie() + "&Mode=1&ServerMode=0&Server=pool" + c.tail});
  }
  // The zone went into the block through the sheet.
  EXPECT_EQ(device_->Block("SNTP")[5], 49);
  // Automatic: no server, and the page forgets the name.
  desk_.Click(Item(page, CSNTPPage::kAutomatic));
  EXPECT_FALSE(desk_.Enabled(Item(page, CSNTPPage::kServer)));
  device_->ClearRequestLog();
  SyncTime(page);
  EXPECT_EQ(Requests("/SyncTime.cgi"), V{"/SyncTime.cgi?Cookie=" + Cookie() +
                                         "&Mode=1&ServerMode=1&NationID=49&Hour=5&Minute=45"});
  EXPECT_TRUE(Sheet()->m_SntpPage.m_strServer.IsEmpty());
  EXPECT_EQ(BlockSends(), V{"SNTP"});
  EXPECT_EQ(device_->Block("SNTP")[8], 0);
  Close();
}

TEST_F(ServerTimePageTest, UserModeSendsThePickersPlacedByScale) {
  Connect("652M");
  Preset(0, 0, "");
  clock::UseManual();
  app_.fl_UIScale = 1.25f;  // 120 dots per inch
  HWND page = OpenSntpPage();
  ASSERT_NE(page, 0u);
  EXPECT_TRUE(Checked(page, CSNTPPage::kUserMode));
  EXPECT_FALSE(desk_.Visible(Item(page, CSNTPPage::kZones)));
  EXPECT_FALSE(desk_.Visible(Item(page, CSNTPPage::kServer)));
  const RECT client = desk_.ClientRect(page);
  auto placed = [&](int id) {
    RECT r = desk_.WindowRect(Item(page, id));
    return std::vector<long>{r.left - client.left, r.top - client.top, r.right - client.left,
                             r.bottom - client.top};
  };
  EXPECT_EQ(placed(CSNTPPage::kDatePicker), (std::vector<long>{125, 125, 245, 145}));
  EXPECT_EQ(placed(CSNTPPage::kTimeLabel), (std::vector<long>{50, 165, 100, 185}));
  EXPECT_EQ(desk_.Text(Item(page, CSNTPPage::kTimeLabel)), "Time");
  SYSTEMTIME now;
  GetLocalTime(&now);
  char tail[128];
  std::snprintf(tail, sizeof tail, "&Mode=0&Year=%d&Month=%d&Day=%d&Hour=%d&Minute=%d&Second=%d",
                now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  SyncTime(page);
  EXPECT_EQ(Requests("/SyncTime.cgi"), V{"/SyncTime.cgi?Cookie=" + Cookie() + tail});
  // Back to the server mode: only shown and hidden, nothing sent.
  device_->ClearRequestLog();
  desk_.Click(Item(page, CSNTPPage::kSntpMode));
  desk_.WaitIdle();
  EXPECT_TRUE(desk_.Visible(Item(page, CSNTPPage::kZones)));
  EXPECT_FALSE(desk_.Visible(Item(page, CSNTPPage::kDatePicker)));
  EXPECT_EQ(device_->RequestCount(), 0u);
}

// The zone box (with an edit) still steps its zone with the wheel after
// its list was opened and closed; Sync Time carries the zone the wheel chose.
TEST_F(ServerTimePageTest, TheWheelStepsTheZoneAfterTheListWasOpenedAndClosed) {
  Connect("652M");
  Preset(1, 57, "pool");
  HWND page = OpenSntpPage();
  ASSERT_NE(page, 0u);
  const HWND zones = Item(page, CSNTPPage::kZones);
  const RECT r = desk_.WindowRect(zones);
  desk_.Click(POINT{r.right - 8, (r.top + r.bottom) / 2});  // the arrow
  ASSERT_NE(desk_.Find(WC_COMBOLBOX), 0u);
  desk_.Press(VK_ESCAPE);
  ASSERT_EQ(desk_.Find(WC_COMBOLBOX), 0u);
  const POINT over{r.left + 10, (r.top + r.bottom) / 2};
  desk_.Wheel(over, -1);  // towards the user: the next zones
  desk_.Wheel(over, -1);
  desk_.Wheel(over, 1);
  desk_.WaitIdle();
  EXPECT_EQ(Selection(page, CSNTPPage::kZones), 58);
  EXPECT_EQ(desk_.Text(zones), Items(page, CSNTPPage::kZones)[58]);
  SyncTime(page);
  const V sent = Requests("/SyncTime.cgi");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("&NationID=58&"), std::string::npos) << sent[0];
}

TEST_F(ServerTimePageTest, FailuresAndRefusals) {
  Connect("652M");
  Preset(1, 57, "pool");
  HWND page = OpenSntpPage();
  // A failed request: the message, and the block is stored and sent all the same.
  SendMessage(Item(page, CSNTPPage::kZones), CB_SETCURSEL, 18, 0);
  device_->AddFault("reply path=/SyncTime.cgi mode=status status=500");
  {
    testkit::MessageBoxRecorder boxes;
    SyncTime(page);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_EQ(boxes.At(0).text, "Send command timeout");
    desk_.WaitIdle();
  }
  EXPECT_EQ(BlockSends(), V{"SNTP"});
  EXPECT_EQ(device_->Block("SNTP")[5], 18);
  Close();
  // No zone selected; a server name the request cannot carry: refused, nothing posted or sent.
  struct Case {
    int zone;
    const char* server;
    const char* message;
  };
  for (const Case& c :
       {Case{80, "pool", "Please select a time zone."},
        Case{57, "pool&Mode=0", "The server name may hold only letters, digits and \". - _ :\"."},
        Case{57, "my pool", "The server name may hold only letters, digits and \". - _ :\"."}}) {
    Preset(1, c.zone, c.server);
    page = OpenSntpPage();
    testkit::MessageBoxRecorder boxes;
    SyncTime(page);
    ASSERT_TRUE(boxes.WaitForCount(1)) << c.server;
    EXPECT_EQ(boxes.At(0).text, c.message);
    desk_.WaitIdle();
    EXPECT_EQ(device_->RequestCount(), 0u) << c.server;
    Close();
  }
}

}  // namespace
