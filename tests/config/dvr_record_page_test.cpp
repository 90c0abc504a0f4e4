// The "Record Setting" page against the emulated recorder: rate lists by
// channel count, video type and image size; supported sizes and share
// modes; the image-size buttons; values outside the lists.
#include "config/dvr_record_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_fixture.h"

namespace {

using namespace w32;
using V = std::vector<std::string>;

constexpr int kRateLists[] = {DVRRecordPage::kManualRate, DVRRecordPage::kEventRate,
                              DVRRecordPage::kTimerRate};

class DvrRecordPageTest : public config_test::SheetFixture {
 protected:
  HWND OpenRecordPage() {
    Open();
    device_->ClearRequestLog();
    return ShowPage(DVRRecordPage::IDD);
  }
  void Preset(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& [key, value] : values) device_->SetRecordSetting(key, value);
  }
};

TEST_F(DvrRecordPageTest, RateListsByChannelsVideoTypeAndSize) {
  struct Case {
    const char* model;
    int videoType, recMode;
    V rates;
    int checked;
  };
  const Case cases[] = {
      {"626M", 0, 0, {"120", "60", "30", "15"}, DVRRecordPage::kFrame},
      {"618M", 1, 2, {"200", "100", "50", "25"}, DVRRecordPage::kCif},
      {"614M", 0, 1, {"60", "30", "15", "7"}, DVRRecordPage::kField},
  };
  for (const Case& c : cases) {
    Connect(c.model);
    Preset({{"VIDEOTYPE", c.videoType}, {"RECMODE", c.recMode}});
    HWND page = OpenRecordPage();
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Requests("/GetRecordSetting.cgi"), V{"/GetRecordSetting.cgi?Cookie=" + Cookie()});
    for (int id : kRateLists) EXPECT_EQ(Items(page, id), c.rates) << c.model << " " << id;
    for (int id : {DVRRecordPage::kFrame, DVRRecordPage::kField, DVRRecordPage::kCif})
      EXPECT_EQ(Checked(page, id), id == c.checked) << c.model;
    // The emulator's rates 0, 1, 2 and HIGH, GROUP, manual and event on, timer off.
    EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kManualRate)), c.rates[0]);
    EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kEventRate)), c.rates[1]);
    EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kTimerRate)), c.rates[2]);
    EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kQuality)), "HIGH");
    EXPECT_TRUE(Checked(page, DVRRecordPage::kGroup));
    EXPECT_TRUE(Checked(page, DVRRecordPage::kManualYes));
    EXPECT_TRUE(Checked(page, DVRRecordPage::kTimerNo));
    EXPECT_TRUE(Checked(page, DVRRecordPage::kOverwriteYes));
    Close();
  }
}

TEST_F(DvrRecordPageTest, SupportedSizesAndShareModes) {
  struct Case {
    int supportMode;
    bool frame, field, cif;
  };
  for (const Case& c :
       {Case{3, true, true, false}, Case{7, true, true, true}, Case{0, false, false, false}}) {
    Connect("626M");
    Preset({{"SUPPORTMODE", c.supportMode}, {"SUPPORTIPSSHARE", 2}});
    HWND page = OpenRecordPage();
    ASSERT_NE(page, 0u);
    EXPECT_EQ(desk_.Visible(Item(page, DVRRecordPage::kFrame)), c.frame) << c.supportMode;
    EXPECT_EQ(desk_.Visible(Item(page, DVRRecordPage::kField)), c.field) << c.supportMode;
    EXPECT_EQ(desk_.Visible(Item(page, DVRRecordPage::kCif)), c.cif) << c.supportMode;
    EXPECT_FALSE(desk_.Enabled(Item(page, DVRRecordPage::kFix)));
    EXPECT_FALSE(desk_.Enabled(Item(page, DVRRecordPage::kGroup)));
    if (c.frame) {  // FRAME enables both whatever the device supports
      desk_.Click(Item(page, DVRRecordPage::kFrame));
      desk_.WaitIdle();
      EXPECT_TRUE(desk_.Enabled(Item(page, DVRRecordPage::kFix)));
      EXPECT_TRUE(desk_.Enabled(Item(page, DVRRecordPage::kGroup)));
    }
    Close();
  }
}

TEST_F(DvrRecordPageTest, CifForcesFixAndResetsTheRates) {
  Connect("626M");
  HWND page = OpenRecordPage();
  ASSERT_NE(page, 0u);
  const DVRRecordPage& p = Sheet()->m_DvrRecordPage;
  desk_.Click(Item(page, DVRRecordPage::kCif));
  desk_.WaitIdle();
  EXPECT_TRUE(Checked(page, DVRRecordPage::kCif));
  EXPECT_FALSE(Checked(page, DVRRecordPage::kFrame));
  EXPECT_TRUE(Checked(page, DVRRecordPage::kFix));
  EXPECT_FALSE(Checked(page, DVRRecordPage::kGroup));
  EXPECT_FALSE(desk_.Enabled(Item(page, DVRRecordPage::kFix)));
  EXPECT_FALSE(desk_.Enabled(Item(page, DVRRecordPage::kGroup)));
  for (int id : kRateLists) {
    EXPECT_EQ(Items(page, id), (V{"480", "240", "120", "60"}));
    EXPECT_EQ(desk_.Text(Item(page, id)), "480");
  }
  EXPECT_EQ(p.m_bRecMode, 2);
  EXPECT_EQ(p.m_fRecordFix, 1);
  // A rate picked, then CIF again: the size stays, so does the rate.
  Choose(page, DVRRecordPage::kEventRate, 2);
  desk_.Click(Item(page, DVRRecordPage::kCif));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kEventRate)), "120");
  EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kManualRate)), "480");
  // FIELD refills at the first entry.
  desk_.Click(Item(page, DVRRecordPage::kField));
  desk_.WaitIdle();
  EXPECT_EQ(Items(page, DVRRecordPage::kTimerRate), (V{"240", "120", "60", "30"}));
  EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kEventRate)), "240");
  EXPECT_TRUE(Checked(page, DVRRecordPage::kField));
  EXPECT_FALSE(Checked(page, DVRRecordPage::kCif));
}

TEST_F(DvrRecordPageTest, ValuesOutsideTheListsAndTheQualityList) {
  Connect("626M");
  Preset({{"QUALITY", 10}});
  HWND page = OpenRecordPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desk_.Text(Item(page, DVRRecordPage::kQuality)), "NORMAL");
  Close();
  Preset({{"QUALITY", 12}, {"MOTIONRATETYPE", 5}});
  page = OpenRecordPage();
  const DVRRecordPage& p = Sheet()->m_DvrRecordPage;
  EXPECT_EQ(Selection(page, DVRRecordPage::kQuality), -1);
  EXPECT_EQ(p.m_bQuality, 12);
  EXPECT_EQ(Selection(page, DVRRecordPage::kEventRate), -1);
  Choose(page, DVRRecordPage::kQuality, 3);
  EXPECT_EQ(p.m_bQuality, 16);
  Close();
  // No row of the rate table: empty lists.
  for (auto preset : {std::pair<const char*, int>{"VIDEOTYPE", 5}, {"RECMODE", 3}}) {
    Preset({{"VIDEOTYPE", 0}, {"RECMODE", 0}});
    Preset({preset});
    page = OpenRecordPage();
    for (int id : kRateLists) EXPECT_TRUE(Items(page, id).empty()) << preset.first;
    EXPECT_EQ(Sheet()->m_DvrRecordPage.m_fReadDone, 1);
    Close();
  }
  // MANUALRATETYPE before MANUAL: the manual field reads "RATETYPE=..." (no number).
  ReplyWith("/GetRecordSetting.cgi", "MANUALRATETYPE=2;MANUAL=1;EVENT=1;VIDEOTYPE=0;RECMODE=0;");
  page = OpenRecordPage();
  EXPECT_EQ(Sheet()->m_DvrRecordPage.m_RecordSetting_Struct.bManual, 0);
  EXPECT_TRUE(Checked(page, DVRRecordPage::kManualNo));
}

TEST_F(DvrRecordPageTest, FirmwareGateAndFailedRead) {
  Connect("626M", "1057");
  HWND page = OpenRecordPage();
  EXPECT_TRUE(Requests("/GetRecordSetting.cgi").empty());
  for (int id : {1483, 1484, 1485, 1486, 1487, 1488, 1489, 1490, 1197, 1195, 1198, 1491, 1492, 1493,
                 1494, 1496, 1497})
    EXPECT_FALSE(desk_.Enabled(Item(page, id))) << id;
  Close();
  Connect("626M");
  device_->AddFault("reply path=/GetRecordSetting.cgi mode=status status=500");
  page = OpenRecordPage();
  EXPECT_EQ(Requests("/GetRecordSetting.cgi").size(), 1u);
  EXPECT_FALSE(desk_.Enabled(Item(page, DVRRecordPage::kQuality)));
  EXPECT_EQ(Sheet()->m_DvrRecordPage.m_fReadDone, 0);
  EXPECT_TRUE(Items(page, DVRRecordPage::kManualRate).empty());
}

TEST_F(DvrRecordPageTest, ApplySendsAChangeFlagPerValue) {
  Connect("626M");
  OpenRecordPage();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  const std::string unchanged =
      "&CHMANUALREC=0&CHEVENTREC=0&CHTIMERREC=0&CHOV=0&CHQT=0&CHRECMODE=0&CHMOTIONRATE=0&"
      "CHMANUALRATE=0&CHTIMERRATE=0&CHIPSSHARE=1&RECORDFIX=0";
  EXPECT_EQ(Requests("/SetRecordSetting.cgi"),
            V{"/SetRecordSetting.cgi?Cookie=" + Cookie() + unchanged});
  // CIF: the size, the two rates that were not the first, and FIX.
  HWND page = OpenRecordPage();
  desk_.Click(Item(page, DVRRecordPage::kCif));
  desk_.WaitIdle();
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(Requests("/SetRecordSetting.cgi"),
            V{"/SetRecordSetting.cgi?Cookie=" + Cookie() +
              "&CHMANUALREC=0&CHEVENTREC=0&CHTIMERREC=0&CHOV=0&CHQT=0&CHRECMODE=1&RECMODE=2&"
              "CHMOTIONRATE=1&MOTIONRATETYPE=0&CHMANUALRATE=0&CHTIMERRATE=1&TIMERRATETYPE=0&"
              "CHIPSSHARE=1&RECORDFIX=1"});
  EXPECT_EQ(device_->RecordSettings()["RECMODE"], 2);
  // A rate outside its list is no change.
  device_->SetRecordSetting("MOTIONRATETYPE", 5);
  OpenRecordPage();
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  const auto sent = Requests("/SetRecordSetting.cgi");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("&CHMOTIONRATE=0&CHMANUALRATE"), std::string::npos) << sent[0];
}

}  // namespace
