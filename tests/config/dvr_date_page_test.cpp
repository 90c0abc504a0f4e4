// The "Date" page against the emulated recorder: the family and firmware
// gate, the reply shown in its pickers and lists, the format list, odd
// replies; and the reply reader on its own.
#include "config/dvr_date_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"

namespace {

using namespace w32;

constexpr int kAll[] = {1480, 1481, 1195, 1482, 1483, 1497, 1499,
                        1500, 1502, 1503, 1504, 1505, 1506, 1507};

const std::string kReply =
    "YEAR=2024;MONTH=6;DAY=1;HOUR=13;MINUTE=5;SECOND=0;FORMAT=0;DAYLIGHTSAVING=1;"
    "STARTWEEKINDEX=0;STARTDAYOFWEEK=0;STARTMONTH=2;STARTHOUR=2;STARTMINUTE=0;"
    "ENDWEEKINDEX=4;ENDDAYOFWEEK=0;ENDMONTH=9;ENDHOUR=3;ENDMINUTE=0;ADJUSTHOUR=1;ADJUSTMINUTE=0;";

TEST(ReadDvrReplyValue, ReadsWithinTheText) {
  struct Case {
    const char* text;
    const char* key;
    bool found;
    long value;
  };
  const Case cases[] = {
      {"YEAR=2024;", "YEAR", true, 2024},
      {"A=1;YEAR= -17;", "YEAR", true, -17},        // blanks and a sign
      {"YEAR=x9;", "YEAR", true, 0},                // no number
      {"YEAR=12ab;", "YEAR", true, 12},             // stops at the first other character
      {"YEAR=2024", "YEAR", true, 2024},            // no ";": to the text's end
      {"YEAR;2024;", "YEAR", true, 0},              // the first ";" before the value
      {"MONTH=1;YEAR", "YEAR", true, 0},            // the key ends the text
      {"MONTH=1;YEAR=", "YEAR", true, 0},           // nothing after the separator
      {"MONTH=1;", "YEAR", false, -5},              // missing: untouched
      {"STARTMONTH=3;MONTH=6;", "MONTH", true, 3},  // the first occurrence wins
      {"year=1;", "YEAR", false, -5},               // case matters
  };
  for (const Case& c : cases) {
    long v = -5;
    EXPECT_EQ(ReadDvrReplyValue(c.text, c.key, &v), c.found) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // At most 255 characters of the value are read.
  const std::string longValue = "V=" + std::string(254, ' ') + "42;";
  long v = 0;
  EXPECT_TRUE(ReadDvrReplyValue(longValue.c_str(), "V", &v));
  EXPECT_EQ(v, 4);
  const std::string huge = "V=" + std::string(300, '9') + ";";
  EXPECT_TRUE(ReadDvrReplyValue(huge.c_str(), "V", &v));
  EXPECT_GT(v, 0);
}

class DvrDatePageTest : public config_test::SheetFixture {
 protected:
  HWND OpenDatePage() {
    Open();
    device_->ClearRequestLog();
    return ShowPage(DVRDatePage::IDD);
  }
};

TEST_F(DvrDatePageTest, FirmwareGate) {
  struct Case {
    const char* firmware;
    bool read;
  };
  for (const Case& c : {Case{"1057", false}, Case{"1058", true}, Case{"105", true}}) {
    Connect("626M", c.firmware);
    device_->SetClock(2030, 12, 31, 10, 0, 0);
    device_->SetDateSetting("FORMAT", 1);
    HWND page = OpenDatePage();
    ASSERT_NE(page, 0u) << c.firmware;
    if (c.read) {  // the recorder's own clock, month first
      EXPECT_EQ(desk_.Text(Item(page, 1480)), "Dec - 31 - 2030");
      EXPECT_EQ(desk_.Text(Item(page, 1195)), "M-D-Y");
      EXPECT_EQ(desk_.Text(Item(page, 1481)).substr(0, 7), "10 : 00");
    }
    EXPECT_EQ(Requests("/GetDvrDate.cgi").size(), c.read ? 1u : 0u) << c.firmware;
    for (int id : kAll) EXPECT_EQ(desk_.Enabled(Item(page, id)), c.read) << c.firmware << " " << id;
    EXPECT_EQ(Sheet()->m_DvrDatePage.m_fReadDone, c.read ? 1 : 0);
    Close();
  }
}

TEST_F(DvrDatePageTest, ShowsTheReplyAndTheChosenFormat) {
  Connect("626M");
  ReplyWith("/GetDvrDate.cgi", kReply);
  HWND page = OpenDatePage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(Requests("/GetDvrDate.cgi"),
            std::vector<std::string>{"/GetDvrDate.cgi?Cookie=" + Cookie()});
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "2024 - Jun - 01");
  EXPECT_EQ(desk_.Text(Item(page, 1481)), "13 : 05 : 00");
  EXPECT_EQ(desk_.Text(Item(page, 1499)), "02 : 00");
  EXPECT_EQ(desk_.Text(Item(page, 1502)), "03 : 00");
  EXPECT_EQ(desk_.Text(Item(page, 1503)), "01 : 00");
  std::vector<std::string> lists;
  for (int id : {1497, 1504, 1505, 1500, 1506, 1507}) lists.push_back(desk_.Text(Item(page, id)));
  EXPECT_EQ(lists, (std::vector<std::string>{"1ST", "SUN", "MAR", "LAST", "SUN", "OCT"}));
  EXPECT_EQ(desk_.Text(Item(page, 1195)), "Y-M-D");
  EXPECT_TRUE(Checked(page, 1482));
  EXPECT_FALSE(Checked(page, 1483));
  // The format list changes the date's display at once; the week lists change nothing else.
  Choose(page, 1195, 2);
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "01 - Jun - 2024");
  Choose(page, 1497, 3);
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "01 - Jun - 2024");
  EXPECT_EQ(desk_.Text(Item(page, 1497)), "4TH");
  // OFF and ON re-check their pair.
  desk_.Click(Item(page, 1483));
  desk_.WaitIdle();
  EXPECT_FALSE(Checked(page, 1482));
  EXPECT_TRUE(Checked(page, 1483));
  EXPECT_EQ(Sheet()->m_DvrDatePage.m_fDaylightOn, 0);
}

// The format list still steps its choice with the wheel after its list was
// opened and closed, and the date's display follows the format the wheel chose.
TEST_F(DvrDatePageTest, TheWheelStepsTheFormatAfterTheListWasOpenedAndClosed) {
  Connect("626M");
  ReplyWith("/GetDvrDate.cgi", kReply);
  HWND page = OpenDatePage();
  ASSERT_NE(page, 0u);
  Choose(page, 1195, 2);  // opens the list, and Enter closes it
  ASSERT_EQ(desk_.Find(WC_COMBOLBOX), 0u);
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "01 - Jun - 2024");
  const RECT r = desk_.WindowRect(Item(page, 1195));
  desk_.Wheel(POINT{r.left + 10, (r.top + r.bottom) / 2}, 1);  // away from the user: back one
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(Item(page, 1195)), "M-D-Y");
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "Jun - 01 - 2024");
}

// The month shown by name takes typed keys: digits choose the month by its
// number (a leading zero waits for the second digit, then the day is next),
// a letter the next month whose name starts with it; the day is cut to the
// month chosen, and APPLY sets the recorder's clock to the date typed.
TEST_F(DvrDatePageTest, KeysTypedOnTheMonthShownByName) {
  Connect("626M");
  device_->SetClock(2024, 3, 31, 13, 5, 0);
  device_->SetDateSetting("FORMAT", 0);
  HWND page = OpenDatePage();
  ASSERT_NE(page, 0u);
  const HWND date = Item(page, 1480);
  ASSERT_EQ(desk_.Text(date), "2024 - Mar - 31");
  struct Case {
    const char* keys;
    const char* shown;
  };
  const Case cases[] = {
      {"02", "2024 - Feb - 29"},  // a leap year's February
      {"d", "2024 - Dec - 29"},
      {"jJ", "2024 - Jun - 29"},  // January, then June
      {"x", "2024 - Jun - 29"},   // no month starts with it
      {"9", "2024 - Sep - 29"},
      {"13", "2024 - Mar - 29"},  // no 13th month: the last digit alone
      {"11", "2024 - Nov - 29"},
      {"0215", "2024 - Feb - 15"},  // the day follows the month's two digits
  };
  const RECT r = desk_.WindowRect(date);
  for (const Case& c : cases) {
    desk_.Click(date, POINT{8, (r.bottom - r.top) / 2});  // the year
    desk_.Press(VK_RIGHT);                                // the month
    desk_.Type(c.keys);
    EXPECT_EQ(desk_.Text(date), c.shown) << c.keys;
  }
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  const std::vector<int> clock = device_->Clock();
  EXPECT_EQ(std::vector<int>(clock.begin(), clock.begin() + 3), (std::vector<int>{2024, 2, 15}));
}

TEST_F(DvrDatePageTest, ValuesOutsideTheListsAndKeyOrder) {
  Connect("626M");
  ReplyWith("/GetDvrDate.cgi",
            "YEAR=2024;STARTMONTH=3;MONTH=6;DAY=1;HOUR=13;MINUTE=5;SECOND=0;FORMAT=7;"
            "DAYLIGHTSAVING=2;");
  HWND page = OpenDatePage();
  ASSERT_NE(page, 0u);
  const DVRDatePage& p = Sheet()->m_DvrDatePage;
  EXPECT_EQ(p.m_DvrDate_Struct.wMonth, 3);  // the first "MONTH" is STARTMONTH's
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "2024 - Mar - 01");
  EXPECT_EQ(Selection(page, 1195), -1);
  EXPECT_TRUE(Checked(page, 1482));
  EXPECT_TRUE(p.PickerHoldsValue(1480));
}

TEST_F(DvrDatePageTest, OddReplies) {
  struct Case {
    std::string reply;
    bool read;
  };
  const Case cases[] = {
      {"YEAR;2024;MONTH=6;DAY=1;", true},  // the year reads 0: no date a picker shows
      {"MONTH=6;DAY=1;YEAR", true},
      {std::string(1024, 'A'), false},  // longer than the page's buffer: a failed read
  };
  for (const Case& c : cases) {
    Connect("626M");
    ReplyWith("/GetDvrDate.cgi", c.reply);
    HWND page = OpenDatePage();
    ASSERT_NE(page, 0u);
    const DVRDatePage& p = Sheet()->m_DvrDatePage;
    EXPECT_EQ(p.m_fReadDone, c.read ? 1 : 0);
    EXPECT_EQ(desk_.Enabled(Item(page, 1480)), c.read);
    if (c.read) {
      EXPECT_EQ(p.m_DvrDate_Struct.wYear, 0);
      EXPECT_FALSE(p.PickerHoldsValue(1480));  // the stored date stands
      EXPECT_TRUE(p.PickerHoldsValue(1481));
    }
    Close();
  }
}

TEST_F(DvrDatePageTest, ApplySendsEveryKeyWithTheChanges) {
  Connect("626M");
  ReplyWith("/GetDvrDate.cgi", kReply);
  HWND page = OpenDatePage();
  ASSERT_NE(page, 0u);
  Choose(page, 1195, 2);
  EXPECT_EQ(desk_.Text(Item(page, 1480)), "01 - Jun - 2024");
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(Requests("/SetDvrDate.cgi"),
            std::vector<std::string>{
                "/SetDvrDate.cgi?Cookie=" + Cookie() +
                "&YEAR=2024&MONTH=6&DAY=1&DAYOFWEEK=6&HOUR=13&MINUTE=5&SECOND=0&FORMAT=2&"
                "DAYLIGHTSAVING=1&CHDATE=0&CHFORMAT=1&CHDAYLIGHT=0&CHDAYLIGHTTIME=0&"
                "STARTWEEKINDEX=0&STARTDAYOFWEEK=0&STARTMONTH=2&STARTHOUR=2&STARTMINUTE=0&"
                "ENDWEEKINDEX=4&ENDDAYOFWEEK=0&ENDMONTH=9&ENDHOUR=3&ENDMINUTE=0&ADJUSTHOUR=1&"
                "ADJUSTMINUTE=0"});
  EXPECT_EQ(device_->DateSettings()["FORMAT"], 2);
}

TEST_F(DvrDatePageTest, ApplySendsNothingUnchangedNorWhatNoControlShows) {
  struct Case {
    std::string reply;
  };
  for (const std::string& reply :
       {kReply, std::string("YEAR=2024;MONTH=6;DAY=1;HOUR=13;MINUTE=5;SECOND=0;FORMAT=7;"),
        std::string("YEAR;2024;MONTH=6;DAY=1;HOUR=25;")}) {
    Connect("626M");
    ReplyWith("/GetDvrDate.cgi", reply);
    OpenDatePage();
    Apply();
    EXPECT_EQ(ui_->Join(), 0);
    EXPECT_TRUE(Requests("/SetDvrDate.cgi").empty()) << reply;
  }
  // A rule change still carries the year and hour read, without CHDATE.
  Connect("626M");
  ReplyWith("/GetDvrDate.cgi", "YEAR;2024;MONTH=6;DAY=1;HOUR=25;FORMAT=7;");
  HWND page = OpenDatePage();
  Choose(page, 1507, 4);
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  const auto sent = Requests("/SetDvrDate.cgi");
  ASSERT_EQ(sent.size(), 1u);
  for (const char* part : {"&YEAR=0&", "&HOUR=25&", "&FORMAT=7&", "&CHDATE=0&CHFORMAT=0&",
                           "&CHDAYLIGHTTIME=1&", "&ENDMONTH=4&"})
    EXPECT_NE(sent[0].find(part), std::string::npos) << part << " in " << sent[0];
}

}  // namespace
