// The settings sheet opened as the main window's SYSTEM CONFIG opens it,
// against the emulated device: page sets and trees per family, the buttons,
// REBOOT, the network backup request; the page tree's paths, vetoes, walks.
#include "config/system_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/device_page.h"
#include "core/app_state.h"
#include "core/login_exchange.h"
#include "emu/device.h"
#include "resources/strings.h"
#include "sheet_fixture.h"
#include "w32/testkit_dialogs.h"
#include "w32/testkit_msgbox.h"

namespace {

using namespace w32;

using SystemSheetTest = config_test::SheetFixture;

TEST_F(SystemSheetTest, PageSetsAndTreesPerFamily) {
  struct Case {
    const char* model;
    std::vector<std::string> tree;
    bool apply, reboot, noZmxUnit = false;
  };
  const std::vector<Case> cases = {
      {"626M",
       {"Network", "  DDNS", "  Mail", "  FTP", "DVR", "  Device", "  Detection",
        "  Network Backup", "  Search List", "  Timer Record", "  Date", "  Record Setting",
        "Alarm", "General", "  Account", "  Online User Info", "  File Path"},
       true,
       false,
       true},
      {"626M",
       {"Network", "  DDNS", "  Mail", "  FTP", "DVR", "  Device", "  Detection",
        "  Network Backup", "  Search List", "  Timer Record", "  Date", "  Record Setting",
        "Alarm", "  Alarm List", "General", "  Account", "  Online User Info", "  File Path"},
       true,
       false},
      {"652M",
       {"Network", "  DDNS", "  Mail", "  FTP", "  Server Time Config", "Alarm", "  Alarm List",
        "General", "  Account", "  Peripheral", "  Online User Info", "  File Path"},
       true,
       true},
      {"830T",
       {"Network", "  DDNS", "  Mail", "  FTP", "  Server Time Config", "Alarm", "  Alarm List",
        "General", "  Account", "  Online User Info", "  File Path"},
       true,
       true},
      {"351H",
       {"Network", "  Mail", "  FTP", "Alarm", "  Alarm List", "General", "  Account",
        "  Online User Info", "  File Path"},
       true,
       false},
  };
  for (const Case& c : cases) {
    Connect(c.model);
    app_.C_ControlD.Reset();
    if (!c.noZmxUnit) app_.C_ControlD.AddDevice(0, 1, 19, UNIT_VALID | UNIT_KIND_DVR);
    ASSERT_EQ(app_.C_ControlD.HasZmxSeriesDvr(), c.noZmxUnit ? 0 : 1);
    HWND h = Open();
    ASSERT_NE(h, 0u) << c.model;
    EXPECT_EQ(Tree(), c.tree) << c.model;
    EXPECT_TRUE(app_.f_SheetOpen);
    EXPECT_TRUE(desk_.Visible(GetDlgItem(h, MySystemDialog::kExitId)));
    EXPECT_EQ(GetDlgItem(h, MySystemDialog::kApplyId) != 0, c.apply) << c.model;
    EXPECT_EQ(GetDlgItem(h, MySystemDialog::kRebootId) != 0, c.reboot) << c.model;
    EXPECT_FALSE(desk_.Visible(GetDlgItem(h, IDOK)));
    EXPECT_EQ(g_pProgressBlock, &app_.p_SystemSheet->m_ProgressRequest);
    Close();
    EXPECT_FALSE(app_.f_SheetOpen);
    EXPECT_EQ(g_pProgressBlock, nullptr);
    device_->Stop();
  }
}

TEST_F(SystemSheetTest, UnknownModelOnlyExitAndRefusals) {
  Connect("626M");
  app_.str_ProductID = "999X";
  HWND h = Open();
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(Tree().empty());
  EXPECT_NE(GetDlgItem(h, MySystemDialog::kExitId), 0u);
  EXPECT_EQ(GetDlgItem(h, MySystemDialog::kApplyId), 0u);
  desk_.Click(GetDlgItem(h, MySystemDialog::kExitId));
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_FALSE(IsWindow(h));
  Close();
  // Without live video, and with a failing fetch: a message and no sheet.
  testkit::MessageBoxRecorder boxes;
  app_.str_ProductID = "626M";
  app_.f_VideoActive = 0;
  EXPECT_EQ(OpenSystemSheet(), 0);
  app_.f_VideoActive = 1;
  device_->AddFault("reply path=/GetSysCfg.cgi mode=status status=500");
  EXPECT_EQ(OpenSystemSheet(), 0);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"You should connect the video server first",
                                                     "Get config Error!! Please Try again!!"}));
  EXPECT_EQ(app_.p_SystemSheet, nullptr);
}

TEST_F(SystemSheetTest, ButtonsByScaleRebootAndBackupRequest) {
  Connect("652M");
  app_.fl_UIScale = 1.25f;
  HWND h = Open();
  ASSERT_NE(h, 0u);
  const RECT client = desk_.ClientRect(h);
  const int w = client.right - client.left, hgt = client.bottom - client.top;
  const RECT exitRect = desk_.WindowRect(GetDlgItem(h, MySystemDialog::kExitId));
  EXPECT_EQ(exitRect.left - client.left, static_cast<int>(static_cast<float>(w) - 425.0f));
  EXPECT_EQ(exitRect.top - client.top, static_cast<int>(static_cast<float>(hgt) - 33.75f));
  EXPECT_EQ(exitRect.right - exitRect.left, 100);
  EXPECT_EQ(exitRect.bottom - exitRect.top, 27);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, MySystemDialog::kRebootId)), "REBOOT");
  // REBOOT reaches the device with the cookie.
  device_->ClearRequestLog();
  desk_.Click(GetDlgItem(h, MySystemDialog::kRebootId));
  ASSERT_TRUE(device_->WaitForPath("/Reboot.cgi", std::chrono::seconds(5)));
  const auto log = device_->RequestLog();
  EXPECT_EQ(log.back().raw.substr(0, log.back().raw.find(" HTTP")),
            "GET /Reboot.cgi?Cookie=" + std::string(GetSessionCookie()));
  // With no device: "Send command timeout".
  device_->Stop();
  testkit::MessageBoxRecorder boxes;
  desk_.Click(GetDlgItem(h, MySystemDialog::kRebootId));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(boxes.At(0).text, "Send command timeout");
  Close();
}

TEST_F(SystemSheetTest, BackupRequestShowsNetworkBackup) {
  Connect("626M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  PostMessage(h, WM_PRESETDOWNLOAD, 0, 0);
  desk_.WaitIdle();
  MySystemDialog* sheet = app_.p_SystemSheet;
  EXPECT_EQ(static_cast<HWND>(SendMessage(h, PSM_GETCURRENTPAGEHWND, 0, 0)),
            sheet->m_DownloadFilePage.m_hWnd);
  CTreeCtrl* t = sheet->GetTreeControl();
  EXPECT_EQ(std::string(t->GetItemText(t->GetSelectedItem())), "Network Backup");
  EXPECT_EQ(std::string(sheet->GetPageFrame()->GetCaption()), "DVR-Network Backup");
}

// A request the search list left behind (its sheet closed before the
// backup page took it) does not preset the backup page of a new sheet.
TEST_F(SystemSheetTest, ALeftOverPlaybackRequestIsDropped) {
  Connect("626M");
  const BYTE stale[12] = {1, 1, 26, 2, 3, 4, 5, 6, 1, 5, 0, 0};
  std::memcpy(g_PlaybackRequest, stale, sizeof stale);
  ASSERT_NE(Open(), 0u);
  HWND page = ShowPage(DownloadFilePage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desk_.Text(GetDlgItem(page, 1041)), "1");
  SYSTEMTIME d{};
  SendMessage(GetDlgItem(page, 239), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&d));
  EXPECT_FALSE(d.wYear == 2026 && d.wMonth == 2 && d.wDay == 3);
}

// The title box under the tree names the model's kind, in letters that
// stay inside the box's frames whatever the text's length.
TEST_F(SystemSheetTest, TitleBoxPerModel) {
  struct Case {
    const char* model;
    const char* title;
  };
  for (const Case& c : {Case{"652M", "Video Server"}, Case{"830T", "Video Server"},
                        Case{"626M", "16CH DVR"}, Case{"618M", "8CH DVR"}, Case{"614M", "4CH DVR"},
                        Case{"351H", "DVR Setting"}, Case{"355H", "DVR Setting"}}) {
    SCOPED_TRACE(c.model);
    Connect(c.model);
    HWND h = Open();
    ASSERT_NE(h, 0u);
    MySystemDialog* sheet = app_.p_SystemSheet;
    const RECT box = sheet->m_rcTitleBox;
    // The box as it would show the expected title.
    HDC screen = GetDC(h);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, box.right + 40, box.bottom + 20);
    HGDIOBJ old = SelectObject(mem, bitmap);
    sheet->DrawTitleBox(mem, box, c.title);
    const RECT client = desk_.ClientRect(h);
    auto yellow = [](COLORREF p) {
      return GetRValue(p) > 160 && GetGValue(p) > 160 && GetBValue(p) < 110;
    };
    int differ = 0, inside = 0, outside = 0, left = box.right, right = box.left;
    for (int y = std::max(0, static_cast<int>(box.top) - 10);
         y < std::min(static_cast<int>(client.bottom - client.top), box.bottom + 10); ++y) {
      for (int x = std::max(0, static_cast<int>(box.left) - 30);
           x < std::min(static_cast<int>(client.right - client.left), box.right + 30); ++x) {
        const COLORREF shown = desk_.Pixel(h, x, y);
        const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        if (inBox && shown != (GetPixel(mem, x, y) & 0xFFFFFF)) ++differ;
        if (!yellow(shown)) continue;
        if (x >= box.left + 2 && x < box.right - 2 && y >= box.top + 2 && y < box.bottom - 2) {
          ++inside;
          left = std::min(left, x);
          right = std::max(right, x);
        } else {
          ++outside;
        }
      }
    }
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(h, screen);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    // Whole, not cut at the frames.
    EXPECT_GT(left, box.left + 3);
    EXPECT_LT(right, box.right - 4);
    Close();
    device_->Stop();
  }
}

// Every page the tree shows lies where the first one does, beside the tree:
// pages made after the sheet moved its children into place follow them.
TEST_F(SystemSheetTest, PagesLieBesideTheTree) {
  Connect("626M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  MySystemDialog* sheet = app_.p_SystemSheet;
  CTreeCtrl* t = sheet->GetTreeControl();
  HWND tree = t->m_hWnd;
  const RECT treeRect = desk_.WindowRect(tree);
  auto current = [&] { return static_cast<HWND>(SendMessage(h, PSM_GETCURRENTPAGEHWND, 0, 0)); };
  const RECT first = desk_.WindowRect(current());
  EXPECT_GE(first.left, treeRect.right);
  // Every item opened, then each clicked as the operator would.
  std::vector<HTREEITEM> items;
  for (HTREEITEM root = t->GetRootItem(); root; root = t->GetNextSiblingItem(root)) {
    items.push_back(root);
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    for (HTREEITEM c = t->GetChildItem(root); c; c = t->GetNextSiblingItem(c)) items.push_back(c);
  }
  desk_.WaitIdle();
  ASSERT_GT(items.size(), 10u);
  const COLORREF background = desk_.Pixel(tree, 10, (treeRect.bottom - treeRect.top) - 12);
  for (HTREEITEM item : items) {
    const std::string text(t->GetItemText(item));
    RECT r{};
    ASSERT_TRUE(t->GetItemRect(item, &r, TRUE)) << text;
    desk_.Click(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_EQ(std::string(t->GetItemText(t->GetSelectedItem())), text);
    const RECT page = desk_.WindowRect(current());
    EXPECT_EQ(page.left, first.left) << text;
    EXPECT_EQ(page.top, first.top) << text;
    EXPECT_TRUE(desk_.Visible(tree));
    // The tree's own pixels still show below its items.
    EXPECT_EQ(desk_.Pixel(tree, 10, (treeRect.bottom - treeRect.top) - 12), background) << text;
  }
}

// The Device list holds more rows than it shows: its scroll bar reaches the
// last ones with the mouse.
TEST_F(SystemSheetTest, DeviceListScrollsByItsBar) {
  Connect("626M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  SendMessage(h, PSM_SETCURSELID, 0, DevicePage::IDD);  // shown, as the tree would
  desk_.WaitIdle();
  HWND page = app_.p_SystemSheet->m_DevicePage.m_hWnd;
  ASSERT_NE(page, 0u);
  HWND list = GetDlgItem(page, 1404);
  const int rows = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  const int fit = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_EQ(rows, 16);
  ASSERT_LT(fit, rows);
  auto top = [&] { return static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0)); };
  const RECT c = desk_.ClientRect(list);
  const int w = c.right - c.left, hh = c.bottom - c.top;
  desk_.Click(list, POINT{w - 8, hh - 8});  // the lower arrow
  EXPECT_EQ(top(), 1);
  // The thumb (16-pixel arrows at both ends of the track) dragged past the end.
  const int track = hh - 32, thumb = std::max(8, track * fit / rows);
  const int thumbY = c.top + 16 + (track - thumb) * top() / (rows - fit) + thumb / 2;
  desk_.Drag(POINT{c.right - 8, thumbY}, POINT{c.right - 8, c.bottom + 40});
  EXPECT_EQ(top(), rows - fit);
  // The last row is there to be chosen.
  RECT last{};
  last.left = LVIR_BOUNDS;
  ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, rows - 1, reinterpret_cast<LPARAM>(&last)));
  desk_.Click(list, POINT{20, (last.top + last.bottom) / 2});
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), rows - 1);
}

TEST_F(SystemSheetTest, ApplyRefusesPppoeWithoutDdns) {
  Connect("652M");
  auto ip = device_->Block("IP");
  ip[22] = 1;  // PPPoE
  device_->SetBlock("IP", ip);
  HWND h = Open();
  ASSERT_NE(h, 0u);
  device_->ClearRequestLog();
  testkit::MessageBoxRecorder boxes;
  desk_.Click(GetDlgItem(h, MySystemDialog::kApplyId));
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(
      boxes.At(0).text,
      "PPPOE and DDNS should be enable at the same time.\nPlease confirm your setting again.");
  EXPECT_TRUE(IsWindow(h));
  EXPECT_EQ(device_->RequestCount(), 0u);
  // With dynamic DNS on, APPLY goes through and the sheet closes.
  app_.SysCfgBlocks.SMTP[5] = 1;
  app_.p_SystemSheet->m_RecordPage.m_strRecordPath = "/tmp/rec";
  desk_.Click(GetDlgItem(h, MySystemDialog::kApplyId));
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strRecordPath), "/tmp/rec");
}

TEST_F(SystemSheetTest, ApplySendsTheChangedTimeServerPage) {
  struct Case {
    int zone;
    int hour, minute;
    const char* server;
  };
  for (const Case& c : {Case{18, -3, -30, "pool.example.org"}, Case{25, 0, 0, ""}}) {
    Connect("652M");
    HWND h = Open();
    ASSERT_NE(h, 0u);
    MySystemDialog* sheet = app_.p_SystemSheet;
    SendMessage(h, PSM_SETCURSELID, 0, CSNTPPage::IDD);  // shown, as the user would
    ASSERT_NE(sheet->m_SntpPage.m_hWnd, 0u);
    const auto before = device_->Block("SNTP");
    // The zone, the server and its radio chosen on the page's controls.
    HWND page = sheet->m_SntpPage.m_hWnd;
    desk_.Click(GetDlgItem(page, CSNTPPage::kSntpMode));
    SendMessage(GetDlgItem(page, CSNTPPage::kZones), CB_SETCURSEL, static_cast<WPARAM>(c.zone), 0);
    desk_.Click(GetDlgItem(page, c.server[0] ? CSNTPPage::kGivenServer : CSNTPPage::kAutomatic));
    SetWindowText(GetDlgItem(page, CSNTPPage::kServer), c.server);
    desk_.WaitIdle();
    device_->ClearRequestLog();
    desk_.Click(GetDlgItem(h, MySystemDialog::kApplyId));
    EXPECT_EQ(ui_->Join(), 0);
    std::vector<std::string> sent;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/SetSysCfg.cgi") sent.push_back(r.Param("Option"));
    EXPECT_EQ(sent, std::vector<std::string>{"SNTP"}) << c.zone;
    const auto after = device_->Block("SNTP");
    EXPECT_EQ(static_cast<int8_t>(after[2]), c.hour);
    EXPECT_EQ(static_cast<int8_t>(after[3]), c.minute);
    EXPECT_EQ(after[5], c.zone);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 8)), c.server);
    // What the client does not interpret went back as it came.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[7], before[7]);
    Close();
    device_->Stop();
  }
}

TEST(PageTreePath, SplitsAndEscapes) {
  struct Case {
    const char* path;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {"Network", {"Network"}},     {"A::B", {"A", "B"}},
      {"A\\::B", {"A\\::B"}},        // one backslash: one node, kept as written
      {"A\\\\::B", {"A\\", "B"}},    // two: a split, the first part ends in one
      {"A\\::B::C", {"A::B", "C"}},  // an escaped separator in a leading part
      {"::Top", {"::Top"}},          // a leading separator: one literal node
  };
  for (const Case& c : cases) {
    CString path = c.path;
    std::vector<std::string> parts;
    while (!path.IsEmpty()) parts.emplace_back(CTreePropSheet::SplitPageTreePath(path));
    EXPECT_EQ(parts, c.parts) << c.path;
  }
}

}  // namespace
