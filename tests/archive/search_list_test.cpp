// The "Search List" page hosted in a property sheet of the test's own, against
// the emulated device: requests, paging, limits and the Full List dialog's
// hand-off to the backup page.
#include "archive/search_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive_test_util.h"
#include "emu/device.h"
#include "emu/faults.h"
#include "w32/controls.h"
#include "w32/kernel.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"
#include "w32/user.h"

using namespace w32;

namespace {

// The sheet's side of the hand-off: counts the forwarded requests.
class TestSheet : public CPropertySheet {
 public:
  TestSheet() : CPropertySheet("Settings") {}
  int presets = 0;

 protected:
  LRESULT OnPreset(WPARAM, LPARAM) {
    ++presets;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestSheet, CPropertySheet)
ON_MESSAGE(WM_PRESETDOWNLOAD, &TestSheet::OnPreset)
END_MESSAGE_MAP()

emu::SearchEntry Entry(int hdd, uint8_t code, int minute) {
  emu::SearchEntry e;
  e.hdd = hdd;
  e.code = code;
  e.year = 2026;
  e.month = 2;
  e.day = 3;
  e.hour = 4;
  e.minute = minute;
  e.second = 5;
  return e;
}

class SearchListTest : public ::testing::Test {
 protected:
  void Open(emu::DeviceConfig config, unsigned maxList, int savedHdd = 0) {
    config.check_cookies = false;
    device_ = std::make_unique<emu::Device>(config);
    device_->Start();
    CAppState& a = env_.App();
    a.C_SettingINI.m_strServerName = "127.0.0.1";
    a.C_SettingINI.m_wWebPort = device_->WebPort();
    a.C_SettingINI.m_wSearchListHDD = WORD(savedHdd);
    a.C_SettingINI.m_bSearchListType = 0;
    a.C_SettingINI.m_wSearchListMaxNumber = WORD(maxList);
    SetSessionCookie("c0ffee", 6);
    sheet_.AddPage(&page_);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheet_.DoModal(); });
    sheet_hwnd_ = desk_.WaitFor("#32770", "Settings");
    ASSERT_NE(sheet_hwnd_, 0u);
    page_hwnd_ = HWND(SendMessage(sheet_hwnd_, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page_hwnd_, 0u);
  }
  void TearDown() override {
    if (ui_) {
      // A page still pausing after its last request ends once time moves on.
      for (int i = 0; i < 20 && !ui_->Done(); ++i) {
        if (HWND list = desk_.Find("#32770", "Full Record List")) PostMessage(list, WM_CLOSE, 0, 0);
        PostMessage(sheet_hwnd_, WM_CLOSE, 0, 0);
        clock::Advance(1000);
        desk_.WaitFor("#32770", "no such window", 20);
      }
      ui_->Join();
    }
    ClearSessionCookie();
    std::memset(g_PlaybackRequest, 0, sizeof g_PlaybackRequest);
    SetMessageBoxAppName("");
  }
  // Presses "Download HDD List" without waiting for the page, which stays
  // busy with its requests and the pause after the last page.
  void Download() {
    PostMessage(page_hwnd_, WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED),
                LPARAM(GetDlgItem(page_hwnd_, 1068)));
  }
  // Moves the clock on until the Full List dialog shows; the time it took.
  int AdvanceUntilList(const char* title) {
    for (int ms = 0; ms <= 5000; ms += 100) {
      if (desk_.WaitFor("#32770", title, 50)) return ms;
      clock::Advance(100);
    }
    return -1;
  }
  std::vector<emu::Request> Searches() {
    std::vector<emu::Request> r;
    for (const auto& q : device_->RequestLog())
      if (q.path == "/GetSearchList.cgi") r.push_back(q);
    return r;
  }

  archive_test::AppOnTempDrive env_;
  testkit::Desktop desk_;
  std::unique_ptr<emu::Device> device_;
  CEventPage page_;
  TestSheet sheet_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_hwnd_ = 0, page_hwnd_ = 0;
};

int Rows(HWND lv) { return int(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0)); }

}  // namespace

TEST_F(SearchListTest, PagesFromTheSavedDiskUpToTheMaximum) {
  emu::DeviceConfig config;
  config.disks = 0x21;  // MASTER1 and EXT-02
  for (int i = 0; i < 40; ++i) config.search_entries.push_back(Entry(5, 48, i % 60));
  Open(config, 20, 5);
  HWND hdd = desk_.Child(page_hwnd_, 1195);
  EXPECT_EQ(SendMessage(hdd, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(desk_.Text(hdd), "EXT-02");
  Download();
  HWND list = desk_.WaitFor("#32770", "Full Record List");
  ASSERT_NE(list, 0u);
  auto log = Searches();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].raw.substr(0, 65),
            "GET /GetSearchList.cgi?Cookie=c0ffee&STATE=LAST&HDD=5&TYPE=8 HTTP");
  EXPECT_EQ(log[1].Param("STATE"), "PREV");
  EXPECT_EQ(page_.m_wCurExitListNumber, 20);  // 16 + 4 of the second page
  HWND lv = desk_.Child(list, 1458);
  ASSERT_EQ(Rows(lv), 20);
  PostMessage(list, WM_COMMAND, IDOK, 0);
}

TEST_F(SearchListTest, ShortPageEndsAfterAPauseAndOversizeClaimIsBounded) {
  emu::DeviceConfig config;
  for (int i = 0; i < 5; ++i) config.search_entries.push_back(Entry(0, 0, i));
  config.search_size_extra = 3000;  // claims far more than the 80 bytes sent
  Open(config, 300);
  Download();
  ASSERT_TRUE(device_->WaitForRequests(2, std::chrono::seconds(5)));  // the disks, one page
  const int took = AdvanceUntilList("Full Record List");
  EXPECT_GE(took, 500);
  EXPECT_EQ(Searches().size(), 1u);
  EXPECT_EQ(page_.m_arrEntries.size(), 5u);
  PostMessage(desk_.Find("#32770", "Full Record List"), WM_COMMAND, IDOK, 0);
}

TEST_F(SearchListTest, TypedMaximumIsCappedAndZeroSendsNothing) {
  testkit::MessageBoxRecorder boxes;
  emu::DeviceConfig config;
  Open(config, 0);
  HWND edit = desk_.Child(page_hwnd_, 1040);
  SetWindowText(edit, "5000");
  desk_.WaitIdle();
  EXPECT_EQ(desk_.Text(edit), "2048");
  EXPECT_EQ(page_.m_uMaxListNumber, 2048u);
  SetWindowText(edit, "0");
  desk_.WaitIdle();
  Download();
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "NO LIST DATA");
  EXPECT_TRUE(Searches().empty());
}

TEST_F(SearchListTest, ChosenRowPresetsItsOwnEntry) {
  emu::DeviceConfig config;
  // An entry of a code without a name comes first: listed with empty columns.
  config.search_entries = {Entry(0, 100, 1), Entry(0, 19, 2), Entry(0, 48, 3)};
  config.search_size_extra = 0;
  Open(config, 300);
  Download();
  ASSERT_TRUE(device_->WaitForRequests(2, std::chrono::seconds(5)));
  ASSERT_GE(AdvanceUntilList("Full Record List"), 0);
  HWND list = desk_.Find("#32770", "Full Record List");
  HWND lv = desk_.Child(list, 1458);
  ASSERT_EQ(Rows(lv), 3);
  LVITEMA state;
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessage(lv, LVM_SETITEMSTATE, 1, LPARAM(&state));
  ASSERT_TRUE(testkit::ClickButton(desk_, list, "Download"));
  EXPECT_EQ(g_PlaybackRequest[0], 1);
  EXPECT_EQ(g_PlaybackRequest[1], 1);  // motion
  EXPECT_EQ(g_PlaybackRequest[9], 4);  // channel (19 & 15) + 1
  EXPECT_EQ(g_PlaybackRequest[6], 2);  // its minute
  desk_.WaitIdle();
  EXPECT_EQ(sheet_.presets, 1);
}

// A stored maximum above 2048 is held to 2048 like a typed one; a maximum
// the page refuses (an empty field) stops the download.
TEST_F(SearchListTest, StoredMaximumIsCappedAndARefusedFieldFetchesNothing) {
  testkit::MessageBoxRecorder boxes;
  emu::DeviceConfig config;
  for (int i = 0; i < 5; ++i) config.search_entries.push_back(Entry(0, 0, i));
  Open(config, 5000);
  HWND edit = desk_.Child(page_hwnd_, 1040);
  EXPECT_EQ(desk_.Text(edit), "2048");
  EXPECT_EQ(page_.m_uMaxListNumber, 2048u);
  SetWindowText(edit, "");
  desk_.WaitIdle();
  Download();
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Please enter a positive integer.");
  desk_.WaitIdle();
  EXPECT_TRUE(Searches().empty());
  EXPECT_EQ(boxes.Count(), 1u);
}

// Each box of the page and of its Full List says why in a box titled with
// the program's name, as the program's other boxes are.
TEST_F(SearchListTest, ItsBoxesCarryTheProgramsName) {
  SetMessageBoxAppName("nvr-client");  // as the application object names its boxes
  testkit::MessageBoxRecorder boxes;
  emu::DeviceConfig config;
  for (int i = 0; i < 3; ++i) config.search_entries.push_back(Entry(0, 0, i));
  config.faults.push_back(emu::ParseFault("reply path=/GetSearchList.cgi mode=status status=500"));
  Open(config, 20);
  HWND edit = desk_.Child(page_hwnd_, 1040);
  const struct {
    const char* what;
    std::function<void()> act;
    const char* text;
  } cases[] = {
      {"the device refuses the list", [&] { Download(); }, "Send command to device is failed !!"},
      {"a maximum of 0",
       [&] {
         SetWindowText(edit, "0");
         desk_.WaitIdle();
         Download();
       },
       "NO LIST DATA"},
      {"the Full List's Download without a row",
       [&] {
         SetWindowText(edit, "20");
         desk_.WaitIdle();
         Download();
         HWND list = AdvanceUntilList("Full Record List") >= 0
                         ? desk_.Find("#32770", "Full Record List")
                         : HWND(0);
         ASSERT_NE(list, 0u);
         ASSERT_TRUE(testkit::ClickButton(desk_, list, "Download"));
       },
       "Please select an item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = boxes.Count();
    c.act();
    ASSERT_TRUE(boxes.WaitForCount(before + 1));
    EXPECT_EQ(boxes.At(before).text, c.text);
  }
  for (std::size_t i = 0; i < boxes.Count(); ++i)
    EXPECT_EQ(boxes.At(i).caption, "nvr-client") << boxes.At(i).text;
}

// A device without a disk: "Download HDD List" says so, titled as above.
TEST_F(SearchListTest, WithoutADiskTheDownloadSaysSo) {
  SetMessageBoxAppName("nvr-client");
  testkit::MessageBoxRecorder boxes;
  emu::DeviceConfig config;
  config.disks = 0;
  Open(config, 20);
  EXPECT_FALSE(desk_.Enabled(desk_.Child(page_hwnd_, 1195)));
  Download();
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "HDD is not exist");
  EXPECT_EQ(boxes.At(0).caption, "nvr-client");
  EXPECT_TRUE(Searches().empty());
}
