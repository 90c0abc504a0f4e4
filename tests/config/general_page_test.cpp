// The "General" page against the emulated device: versions and MAC, what
// each model and firmware shows, the title and name lengths, the record
// limit, and the event-log fetch with its cancel, its failure and its viewer.
#include "config/general_page.h"

#include <chrono>
#include <cstring>

#include "sheet_fixture.h"
#include "w32/msgbox.h"

namespace {

using namespace w32;

class GeneralPageTest : public config_test::SheetFixture {};

TEST_F(GeneralPageTest, WhatEachModelAndFirmwareShows) {
  struct Case {
    const char* model;
    const char* firmware;
    bool log, title, names;
  };
  for (const Case& c :
       {Case{"652M", "1006", false, true, false}, Case{"652M", "1007", true, true, false},
        Case{"652M", "1010", true, true, true}, Case{"626M", "1070", true, true, false},
        Case{"351H", "1006", false, false, false}, Case{"830T", "", true, false, false}}) {
    Connect(c.model, c.firmware, [](emu::DeviceConfig& cfg) { cfg.mac = "00112233AABB"; });
    Patch("SYSTEM", [](auto& s) { std::memcpy(s.data() + 20, "ABCDEFGHIJKL", 12); });
    Patch("RS485", [](auto& r) {
      std::memcpy(r.data() + 44, "CAM01", 5);
      std::memcpy(r.data() + 52, "DOOR2", 5);
    });
    Open();
    HWND page = ShowPage(ToolBoxPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    const std::string label = std::string(c.model) + " " + c.firmware;
    EXPECT_EQ(desk_.Visible(Item(page, 1068)), c.log) << label;
    EXPECT_EQ(desk_.Visible(Item(page, 1042)), c.log) << label;
    EXPECT_EQ(desk_.Visible(Item(page, 1474)), c.title) << label;
    EXPECT_EQ(desk_.Visible(Item(page, 1475)), c.names) << label;
    EXPECT_EQ(Text(page, 1316), "00:11:22:33:AA:BB");
    if (std::strcmp(c.firmware, "1070") == 0) {
      EXPECT_EQ(Text(page, 1305), "1.0.7.0");
    }
    if (c.title) {
      EXPECT_EQ(Text(page, 1474), "ABCDEFGH") << label;
    }
    if (c.names) {
      EXPECT_EQ(Text(page, 1475), "CAM");
      EXPECT_EQ(Text(page, 1476), "DOO");
    }
    Close();
  }
}

TEST_F(GeneralPageTest, LimitsTurboAndShortTexts) {
  Connect("652M", "1010");
  app_.b_TurboRepeatStep = 31;  // no entry
  Open();
  HWND page = ShowPage(ToolBoxPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(SendMessage(Item(page, 1195), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(page, 1042), "300");
  for (auto [typed, shown] :
       {std::pair{"5000", "2048"}, std::pair{"4294967376", "2048"}, std::pair{"12", "12"}}) {
    PasteInto(Item(page, 1042), typed);
    EXPECT_EQ(Text(page, 1042), shown) << typed;
  }
  TypeInto(Item(page, 1474), "0123456789");
  EXPECT_EQ(Text(page, 1474), "01234567");
  TypeInto(Item(page, 1475), "abcdef");
  EXPECT_EQ(Text(page, 1475), "abc");
  Close();
  // A firmware text or MAC of another length formats from what it has.
  app_.str_FWVersion = "10";
  std::memcpy(app_.str_MacAddress, "0011\0\0\0\0\0\0\0\0", 12);
  Open();
  page = ShowPage(ToolBoxPropertyPage::IDD);
  EXPECT_EQ(Text(page, 1305), "1.0");
  EXPECT_EQ(Text(page, 1316), "00:11");
}

TEST_F(GeneralPageTest, ServerLogFetchesCancelsAndStopsWithTheSheet) {
  Connect("652M", "1010");
  Open();
  HWND page = ShowPage(ToolBoxPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  ToolBoxPropertyPage& general = Sheet()->m_GeneralPage;
  // A fetch that arrives opens the viewer with the records; the button returns.
  desk_.Click(Item(page, 1068));
  HWND viewer = desk_.WaitFor("#32770", "Server Log");
  ASSERT_NE(viewer, 0u);
  desk_.WaitIdle();
  EXPECT_GT(SendMessage(GetDlgItem(viewer, 1435), LVM_GETITEMCOUNT, 0, 0), 0);
  desk_.Click(GetDlgItem(viewer, 1069));  // EXIT
  desk_.WaitIdle();
  EXPECT_EQ(Text(page, 1068), "Server Log");
  EXPECT_EQ(general.m_bLogState, 2);

  // A second press during a stalled fetch cancels it.
  device_->AddFault("reply path=/Getlog.cgi mode=stall");
  desk_.Click(Item(page, 1068));
  EXPECT_EQ(Text(page, 1068), "Cancel");
  ASSERT_TRUE(device_->WaitForPath("/Getlog.cgi", std::chrono::seconds(5)));
  desk_.Click(Item(page, 1068));
  EXPECT_EQ(Text(page, 1068), "Server Log");
  EXPECT_EQ(general.m_hLogThread, HANDLE(0));
  EXPECT_FALSE(Sheet()->m_bProgressShown);

  // Closing the sheet during a stalled fetch ends it; a new sheet fetches again.
  device_->AddFault("reply path=/Getlog.cgi mode=stall");
  device_->ClearRequestLog();
  desk_.Click(Item(page, 1068));
  ASSERT_TRUE(device_->WaitForPath("/Getlog.cgi", std::chrono::seconds(5)));
  Close();
  Open();
  page = ShowPage(ToolBoxPropertyPage::IDD);
  desk_.Click(Item(page, 1068));
  viewer = desk_.WaitFor("#32770", "Server Log");
  ASSERT_NE(viewer, 0u);
  desk_.WaitIdle();
  desk_.Click(GetDlgItem(viewer, 1069));
  desk_.WaitIdle();
  EXPECT_EQ(Text(page, 1068), "Server Log");
}

// A fetch the device refuses says so in a box over the sheet; an empty log
// only gives the button back.
TEST_F(GeneralPageTest, AFailedServerLogFetchIsReported) {
  SetMessageBoxAppName("nvr-client");  // as the application object names its boxes
  testkit::MessageBoxRecorder boxes;
  boxes.LetBoxesShow(true);
  Connect("652M", "1010");
  Open();
  HWND page = ShowPage(ToolBoxPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  device_->AddFault("reply path=/Getlog.cgi mode=status status=500");
  desk_.Click(Item(page, 1068));
  const HWND box = desk_.WaitFor("#32770", "nvr-client");
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindow(box, GW_OWNER), sheet_);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "The server log could not be fetched from the device.");
  EXPECT_EQ(Text(page, 1068), "Server Log");
  ASSERT_TRUE(testkit::ClickButton(desk_, box, "OK"));
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Find("#32770", "nvr-client"), 0u);

  ReplyWith("/Getlog.cgi", "COUNT=0;");
  device_->ClearRequestLog();
  desk_.Click(Item(page, 1068));
  ASSERT_TRUE(device_->WaitForPath("/Getlog.cgi", std::chrono::seconds(5)));
  ASSERT_TRUE(Until([&] { return Text(page, 1068) == "Server Log"; }));
  desk_.WaitIdle();
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(desk_.Find("#32770", "Server Log"), 0u);
  SetMessageBoxAppName("");
}

// Each family's viewer opens centred on the sheet, and is moved onto the
// work area where centring would put it past an edge.
TEST_F(GeneralPageTest, TheServerLogViewerIsCentredOnTheSheetAndKeptOnTheWorkArea) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  struct Family {
    const char* model;
    int close;  // OK, or EXIT
  };
  for (const Family& f : {Family{"626M", IDOK}, Family{"652M", 1069}}) {
    SCOPED_TRACE(f.model);
    Connect(f.model);
    Open();
    const HWND page = ShowPage(ToolBoxPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    const RECT s0 = desk_.WindowRect(sheet_);
    const int sw = s0.right - s0.left, sh = s0.bottom - s0.top;
    // The sheet inside the work area, then half past its right and bottom
    // edges, then half past its left and top edges.
    const POINT places[] = {{(work.left + work.right - sw) / 2, (work.top + work.bottom - sh) / 2},
                            {work.right - sw / 2, work.bottom - sh / 2},
                            {work.left - sw / 2, work.top - sh / 2}};
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      SetWindowPos(sheet_, 0, places[k].x, places[k].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      desk_.WaitIdle();
      desk_.Click(Item(page, 1068));
      const HWND viewer = desk_.WaitFor("#32770", "Server Log");
      ASSERT_NE(viewer, 0u);
      desk_.WaitIdle();
      const RECT s = desk_.WindowRect(sheet_), v = desk_.WindowRect(viewer);
      const int vw = v.right - v.left, vh = v.bottom - v.top;
      if (k == 0) {
        EXPECT_NEAR(v.left + vw / 2, s.left + sw / 2, 1);
        EXPECT_NEAR(v.top + vh / 2, s.top + sh / 2, 1);
      } else if (k == 1) {
        EXPECT_EQ(v.right, work.right);
        EXPECT_EQ(v.bottom, work.bottom);
      } else {
        EXPECT_EQ(v.left, work.left);
        EXPECT_EQ(v.top, work.top);
      }
      desk_.Click(GetDlgItem(viewer, f.close));
      desk_.WaitIdle();
      ASSERT_EQ(desk_.Find("#32770", "Server Log"), 0u);
    }
    Close();
  }
}

TEST_F(GeneralPageTest, TurboStepKeptWhenThePageIsNotShown) {
  Connect("626M");
  app_.b_TurboRepeatStep = 7;
  Open();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(app_.b_TurboRepeatStep, 7);
}

TEST_F(GeneralPageTest, TurboStepWithoutChoiceAppliesAsZero) {
  for (BYTE step : {BYTE(0), BYTE(31)}) {
    Connect("652M");
    app_.b_TurboRepeatStep = step;
    Open();
    HWND page = ShowPage(ToolBoxPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(SendMessage(Item(page, 1195), CB_GETCURSEL, 0, 0), CB_ERR);
    Apply();
    EXPECT_EQ(ui_->Join(), 0);
    EXPECT_EQ(app_.b_TurboRepeatStep, 0) << int(step);
    Close();
  }
}

}  // namespace
