// The alarm, online user and file path pages in the sheet against the
// emulated device, and the three pages no page set adds, each in a sheet of
// the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "config/alarm_trigger_page.h"
#include "config/device_page.h"
#include "config/dlg_get_path.h"
#include "config/peripheral_351h_page.h"
#include "config/video_setting_page.h"
#include "core/utilities.h"
#include "sheet_fixture.h"
#include "w32/testkit_filedialog.h"
#include "w32/testkit_fs.h"

namespace {

using namespace w32;

using SettingsSheetTest = config_test::SheetFixture;

// ---------------------------------------------------------------- alarm

class AlarmPageTest : public SettingsSheetTest {
 protected:
  void SetAlarm(std::initializer_list<std::pair<int, int>> bytes) {
    auto alarm = device_->Block("ALARM");
    for (auto [at, value] : bytes) alarm[at] = static_cast<uint8_t>(value);
    device_->SetBlock("ALARM", alarm);
  }
};

TEST_F(AlarmPageTest, DurationAndPostNumberOutsideTheListsAreKept) {
  struct Case {
    const char* model;
    int seconds, post;
    const char* duration;
    const char* shownPost;  // "" for no selection
  };
  for (const Case& c :
       {Case{"626M", 7, 0, "5      SEC", "1"}, Case{"652M", 65535, 11, "AUTO", ""}}) {
    Connect(c.model);
    SetAlarm({{6, c.seconds & 0xFF}, {7, c.seconds >> 8}, {2, c.post}});
    const auto before = device_->Block("ALARM");
    Open();
    HWND page = ShowPage(AlarmPropertyPage::IDD);
    EXPECT_EQ(SelText(GetDlgItem(page, 1294)), c.duration) << c.model;
    EXPECT_EQ(SelText(GetDlgItem(page, 1296)), c.shownPost) << c.model;
    EXPECT_EQ(Items(GetDlgItem(page, 1294)).size(), IsModel652M() ? 6u : 4u);
    device_->ClearRequestLog();
    ApplyAndWaitForClose();
    // Nothing was chosen: duration and post number go back as they came;
    // a page once shown sends its picture size code, 3.
    EXPECT_EQ(SentOptions(), std::vector<std::string>{"ALARM"}) << c.model;
    auto want = before;
    want[5] = 3;
    EXPECT_EQ(device_->Block("ALARM"), want) << c.model;
    Close();
    device_->Stop();
  }
}

TEST_F(AlarmPageTest, MethodBoxesNeverLeaveTheMethodEmpty) {
  Connect("626M");
  SetAlarm({{3, 2}});
  Open();
  HWND page = ShowPage(AlarmPropertyPage::IDD);
  AlarmPropertyPage& p = Sheet()->m_AlarmPage;
  HWND email = GetDlgItem(page, 1318), ftp = GetDlgItem(page, 1319);
  EXPECT_FALSE(Checked(email));
  EXPECT_TRUE(Checked(ftp));
  desk_.Click(ftp);  // the last method stays on
  EXPECT_EQ(p.m_bMethod, 2);
  EXPECT_TRUE(Checked(ftp));
  desk_.Click(email);
  EXPECT_EQ(p.m_bMethod, 3);
  desk_.Click(email);  // both on: e-mail goes, FTP stays
  EXPECT_EQ(p.m_bMethod, 2);
  EXPECT_FALSE(Checked(email));
  desk_.Click(GetDlgItem(page, 1293));  // Disable
  EXPECT_EQ(p.m_bMethod, 0);
  EXPECT_FALSE(Checked(email));
  EXPECT_FALSE(Checked(ftp));
  EXPECT_FALSE(desk_.Enabled(email));
  EXPECT_FALSE(desk_.Enabled(ftp));
  desk_.Click(GetDlgItem(page, 1292));  // Enable
  EXPECT_EQ(p.m_bMethod, 1);
  EXPECT_TRUE(Checked(email));
  EXPECT_TRUE(desk_.Enabled(ftp));
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"ALARM"});
  EXPECT_EQ(device_->Block("ALARM")[3], 1);
}

TEST_F(AlarmPageTest, SourceRowsOfThe652M) {
  Connect("652M");
  SetAlarm({{9, 0}});
  Open();
  HWND page = ShowPage(AlarmPropertyPage::IDD);
  for (int id : {1478, 1480, 1482, 1484}) EXPECT_TRUE(Checked(GetDlgItem(page, id))) << id;
  for (int id : {1479, 1481, 1483, 1485}) EXPECT_FALSE(Checked(GetDlgItem(page, id))) << id;
  EXPECT_TRUE(desk_.Visible(GetDlgItem(page, 1441)));  // Alarm Record on the 652M
  EXPECT_FALSE(desk_.Visible(GetDlgItem(page, 1461)));
  desk_.Click(GetDlgItem(page, 1483));  // "3" of the "CH2 Source :" row
  EXPECT_EQ(Sheet()->m_AlarmPage.m_bSourceFlags, 4);
  EXPECT_FALSE(Checked(GetDlgItem(page, 1482)));
  EXPECT_TRUE(Checked(GetDlgItem(page, 1483)));
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(device_->Block("ALARM")[9], 4);
  Close();
  device_->Stop();
  // The other models have no source rows; a byte of 12 opens on its row.
  Connect("652M");
  SetAlarm({{9, 12}});
  Open();
  page = ShowPage(AlarmPropertyPage::IDD);
  EXPECT_TRUE(Checked(GetDlgItem(page, 1482 + 1)));
  EXPECT_TRUE(Checked(GetDlgItem(page, 1484 + 1)));
  EXPECT_TRUE(Checked(GetDlgItem(page, 1478)));
  Close();
  device_->Stop();
  Connect("626M");
  Open();
  page = ShowPage(AlarmPropertyPage::IDD);
  EXPECT_FALSE(desk_.Visible(GetDlgItem(page, 1478)));
  EXPECT_FALSE(desk_.Visible(GetDlgItem(page, 1355)));
  EXPECT_FALSE(desk_.Visible(GetDlgItem(page, 1441)));
}

// Each source chooses its channel: its two radios form a group of their
// own, and each group has one radio on, before and after a click.
TEST_F(AlarmPageTest, SourceRadiosOnePerGroup) {
  Connect("652M");
  SetAlarm({{9, 12}});  // sources 1 and 2 on CH1, 3 and 4 on CH2
  Open();
  HWND page = ShowPage(AlarmPropertyPage::IDD);
  auto checkGroups = [&] {
    for (int id = 1478; id <= 1485; ++id) {
      std::vector<int> group;
      int on = 0;
      HWND first = GetDlgItem(page, id), at = first;
      do {
        group.push_back(GetDlgCtrlID(at));
        on += Checked(at) ? 1 : 0;
        at = GetNextDlgGroupItem(page, at, FALSE);
      } while (at != first && at != 0 && group.size() < 10);
      std::sort(group.begin(), group.end());
      const int pair = 1478 + (id - 1478) / 2 * 2;
      EXPECT_EQ(group, (std::vector<int>{pair, pair + 1})) << id;
      EXPECT_EQ(on, 1) << id;
    }
  };
  checkGroups();
  EXPECT_TRUE(Checked(GetDlgItem(page, 1480)));
  EXPECT_TRUE(Checked(GetDlgItem(page, 1483)));
  desk_.Click(GetDlgItem(page, 1482));  // source 3 to CH1
  EXPECT_EQ(Sheet()->m_AlarmPage.m_bSourceFlags, 8);
  checkGroups();
}

TEST_F(AlarmPageTest, NeverShownKeepsTheLocalSettingsAndRefreshClearsTheAlarm) {
  Connect("626M");
  app_.C_SettingINI.m_bAlarmTriggerRecord = 1;
  app_.C_SettingINI.m_bAlarmAutoSwitchVideo = 1;
  Open();
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(app_.C_SettingINI.m_bAlarmTriggerRecord, 1);
  EXPECT_EQ(app_.C_SettingINI.m_bAlarmAutoSwitchVideo, 1);
  EXPECT_EQ(SentOptions(), std::vector<std::string>{});
  Close();
  // Refresh while the receive thread goes on parsing alarm frames.
  Open();
  HWND page = ShowPage(AlarmPropertyPage::IDD);
  app_.f_NewFrameHeader = 1;
  std::atomic<bool> stop{false};
  std::atomic<int> parsed{0};
  std::thread receive([&] {
    const BYTE frame[] = {1, 0, 100, 0, 0, 0, 2, 0, 6, 0};  // motion word 6
    while (!stop) {
      SocketBufferDescriptor d{};
      int length = 0;
      app_.C_RtphParser.ParseHeader(frame, &length, &d);
      ++parsed;
    }
  });
  while (parsed < 10) std::this_thread::yield();
  for (int i = 0; i < 5; ++i) desk_.Click(GetDlgItem(page, 1068));
  const int after = parsed;
  while (parsed < after + 2) std::this_thread::yield();  // the alarm goes on
  stop = true;
  receive.join();
  EXPECT_EQ(app_.C_RtphParser.AlarmData(), 6);
  desk_.Click(GetDlgItem(page, 1068));
  EXPECT_EQ(app_.C_RtphParser.AlarmData(), 0);
}

// ---------------------------------------------------------------- PTZ devices

TEST_F(SettingsSheetTest, DevicePageRatesThroughTheEditDialog) {
  Connect("626M");
  auto rs485 = device_->Block("RS485");
  const uint8_t rate1200[4] = {0xB0, 0x04, 0, 0};
  std::copy(rate1200, rate1200 + 4, rs485.begin() + 60);
  rs485[28] = 1;  // PTZ
  rs485[12] = 5;
  device_->SetBlock("RS485", rs485);
  Open();
  HWND page = ShowPage(DevicePage::IDD);
  auto edit = [&](int rate) {
    ClickRow(GetDlgItem(page, 1404), 0);
    desk_.Click(GetDlgItem(page, 1119));
    HWND dlg = desk_.WaitFor("#32770", "Edit");
    EXPECT_EQ(desk_.Text(GetDlgItem(dlg, 1040)), "5");
    if (rate >= 0) Choose(GetDlgItem(dlg, 1412), rate);
    desk_.Click(GetDlgItem(dlg, IDOK));
  };
  edit(-1);  // 1200 is not in the list: OK keeps it
  EXPECT_EQ(Cell(GetDlgItem(page, 1404), 0, 4), "1200");
  edit(6);
  EXPECT_EQ(Cell(GetDlgItem(page, 1404), 0, 4), "115200");
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"RS485"});
  const auto sent = device_->Block("RS485");
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 60, sent.begin() + 64),
            (std::vector<uint8_t>{0x00, 0xC2, 0x01, 0x00}));
  EXPECT_EQ(sent[28], 1);
  EXPECT_EQ(sent[12], 5);
}

// ---------------------------------------------------------------- online users

std::vector<uint8_t> OnlineEntry(const char* name, std::array<int, 4> ip, int level, int channel,
                                 int size, int quality) {
  std::vector<uint8_t> e(24, 0);
  std::memcpy(e.data(), name, std::min<size_t>(16, std::strlen(name)));
  for (int i = 0; i < 4; ++i) e[16 + i] = static_cast<uint8_t>(ip[i]);
  e[20] = static_cast<uint8_t>(level);
  e[21] = static_cast<uint8_t>(channel);
  e[22] = static_cast<uint8_t>(size);
  e[23] = static_cast<uint8_t>(quality);
  return e;
}

std::vector<uint8_t> OnlineBlock(std::initializer_list<std::pair<int, std::vector<uint8_t>>> es) {
  std::vector<uint8_t> b(240, 0);
  for (const auto& [i, e] : es) std::copy(e.begin(), e.end(), b.begin() + 24 * i);
  return b;
}

TEST_F(SettingsSheetTest, OnlineUsersRows) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.multich = true;
  Connect(cfg);
  device_->SetBlock(
      "ONLINE", OnlineBlock({{0, OnlineEntry("admin", {10, 0, 0, 7}, 20, 0, 1, 0)},
                             {2, OnlineEntry("ABCDEFGHIJKLMNOP", {192, 168, 1, 200}, 30, 3, 7, 2)},
                             {5, OnlineEntry("never", {1, 2, 3, 4}, 0, 0, 0, 0)}}));
  Open();
  HWND list = GetDlgItem(ShowPage(COnlineUserPage::IDD), 1349);
  ASSERT_EQ(RowCount(list), 2);
  EXPECT_EQ(Row(list, 0, 6),
            (std::vector<std::string>{"admin", "10.0.0.7", "HIGH USER", "320*228", "HIGH", "DVR"}));
  // A sixteen-character name without its zero; an unknown size code.
  EXPECT_EQ(Row(list, 1, 6), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "192.168.1.200",
                                                       "SUPERVISOR", "", "LOW", " 3"}));
  EXPECT_EQ(Sheet()->m_OnlineUserPage.m_wItemCount, 2);
}

// Every heading and cell text shows whole, on opening and after a refresh,
// with and without the channel column; a name too long for what the other
// columns leave is the one text cut.
TEST_F(SettingsSheetTest, OnlineUserColumnsFitTheirTexts) {
  for (const char* model : {"626M", "652M"}) {
    SCOPED_TRACE(model);
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.multich = std::string(model) == "626M";
    Connect(cfg);
    device_->SetBlock(
        "ONLINE", OnlineBlock({{0, OnlineEntry("admin", {192, 168, 100, 200}, 30, 12, 0, 1)},
                               {1, OnlineEntry("op7", {10, 0, 0, 7}, 10, 0, 2, 2)},
                               {3, OnlineEntry("ABCDEFGHIJKLMNOP", {10, 0, 0, 8}, 20, 1, 1, 0)}}));
    Open();
    HWND page = ShowPage(COnlineUserPage::IDD);
    HWND list = GetDlgItem(page, 1349);
    const int columns = cfg.multich ? 6 : 5;
    auto checkFit = [&] {
      HDC dc = GetDC(list);
      HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0)));
      int total = 0;
      for (int c = 0; c < columns; ++c) {
        char heading[64] = {};
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT;
        col.pszText = heading;
        col.cchTextMax = sizeof heading;
        SendMessage(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
        std::vector<std::string> texts = {heading};
        for (int r = 0; r < RowCount(list); ++r) texts.push_back(Cell(list, r, c));
        const int width = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, c, 0));
        total += width;
        for (const std::string& t : texts) {
          if (t == "ABCDEFGHIJKLMNOP") continue;
          SIZE size{};
          GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
          // The list keeps 6 pixels on either side of a cell's text.
          EXPECT_LE(size.cx + 12, width) << "column " << c << " \"" << t << "\"";
        }
      }
      SelectObject(dc, old);
      ReleaseDC(list, dc);
      EXPECT_LE(total, desk_.ClientRect(list).right - desk_.ClientRect(list).left);
    };
    ASSERT_EQ(RowCount(list), 3);
    checkFit();
    desk_.Click(GetDlgItem(page, 1311));
    ASSERT_EQ(RowCount(list), 3);
    checkFit();
    Close();
    device_->Stop();
  }
}

TEST_F(SettingsSheetTest, OnlineUsersRefresh) {
  emu::DeviceConfig cfg;
  cfg.model = "652M";
  cfg.video_mode = 1;
  Connect(cfg);
  app_.b_VideoStandard = 1;  // the main window's copy of the video standard
  device_->SetBlock("ONLINE", OnlineBlock({{1, OnlineEntry("op", {127, 0, 0, 1}, 10, 0, 0, 1)}}));
  Open();
  HWND page = ShowPage(COnlineUserPage::IDD);
  HWND list = GetDlgItem(page, 1349);
  ASSERT_EQ(RowCount(list), 1);
  EXPECT_EQ(Row(list, 0, 5),
            (std::vector<std::string>{"op", "127.0.0.1", "NORMAL USER", "704*576", "MIDDLE"}));
  desk_.Click(GetDlgItem(page, 1311));
  ASSERT_EQ(RowCount(list), 1);
  EXPECT_EQ(Cell(list, 0, 3), "640*552");
  // A failed refresh: the message, the rows stay.
  testkit::MessageBoxRecorder boxes;
  device_->AddFault("reply path=/GetSysCfg.cgi mode=status status=500");
  desk_.Click(GetDlgItem(page, 1311));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Get config Error!! Please Try again!!"});
  EXPECT_EQ(RowCount(list), 1);
  // Cleared, the device lists its sessions again.
  device_->ClearFaults();
  device_->SetBlock("ONLINE", {});
  desk_.Click(GetDlgItem(page, 1311));
  ASSERT_GE(RowCount(list), 1);
  EXPECT_EQ(Cell(list, 0, 0), "admin");
}

// ---------------------------------------------------------------- file paths

class FilePathTest : public SettingsSheetTest {
 protected:
  testkit::TempDrive drive_;
};

TEST_F(FilePathTest, AlarmAudioRowByModel) {
  for (const char* model : {"626M", "652M"}) {
    Connect(model);
    app_.C_ControlD.Reset();  // no recorder unit of the types with alarm audio
    app_.C_SettingINI.m_strTriggerWavPath = "C:\\alarm.wav";
    Open();
    HWND page = ShowPage(RecordPage::IDD);
    const bool shown = std::string(model) == "652M";
    for (int id : {1350, 1042, 1316}) EXPECT_EQ(desk_.Visible(GetDlgItem(page, id)), shown);
    EXPECT_EQ(desk_.Text(GetDlgItem(page, 1042)), "C:\\alarm.wav");
    Sheet()->m_RecordPage.m_strAlarmAudioPath = "C:\\other.wav";
    ApplyAndWaitForClose();
    EXPECT_EQ(std::string(app_.C_SettingINI.m_strTriggerWavPath), "C:\\other.wav") << model;
    Close();
    device_->Stop();
  }
}

// Opening the page shows the stored paths, and an untouched APPLY keeps them.
TEST_F(FilePathTest, StoredPathsSurviveOpeningAndApply) {
  Connect("652M");
  CSettingINI& s = app_.C_SettingINI;
  s.m_strRecordPath = "C:\\rec\\";
  s.m_strSnapshotPath = "C:\\snap\\";
  s.m_strTriggerWavPath = "C:\\alarm.wav";
  Open();
  HWND page = ShowPage(RecordPage::IDD);
  EXPECT_EQ(desk_.Text(GetDlgItem(page, 1040)), "C:\\rec\\");
  EXPECT_EQ(desk_.Text(GetDlgItem(page, 1041)), "C:\\snap\\");
  EXPECT_EQ(desk_.Text(GetDlgItem(page, 1042)), "C:\\alarm.wav");
  ApplyAndWaitForClose();
  EXPECT_EQ(std::string(s.m_strRecordPath), "C:\\rec\\");
  EXPECT_EQ(std::string(s.m_strSnapshotPath), "C:\\snap\\");
  EXPECT_EQ(std::string(s.m_strTriggerWavPath), "C:\\alarm.wav");
  EXPECT_TRUE(std::filesystem::is_directory(drive_.Root() + "/snap"));
}

TEST_F(FilePathTest, PickersAndTypedPaths) {
  drive_.Write("RECORDS/keep.txt", "x");
  Connect("652M");
  app_.C_SettingINI.m_strRecordPath = "C:\\old\\";
  app_.C_SettingINI.m_strSnapshotPath = "C:\\shots\\";
  Open();
  HWND page = ShowPage(RecordPage::IDD);
  RecordPage& p = Sheet()->m_RecordPage;
  // The folder picker: cancel changes nothing, OK stores the folder with its separator.
  desk_.Click(GetDlgItem(page, 1314));
  HWND picker = desk_.WaitFor("#32770", "Destination Path");
  desk_.Press(VK_ESCAPE);
  desk_.WaitIdle();
  EXPECT_EQ(std::string(p.m_strRecordPath), "C:\\old\\");
  desk_.Click(GetDlgItem(page, 1314));
  picker = desk_.WaitFor("#32770", "Destination Path");
  CDlgGetPath* dlg = static_cast<CDlgGetPath*>(CWnd::FromHandlePermanent(picker));
  ASSERT_NE(dlg, nullptr);
  HTREEITEM c = dlg->m_Tree.GetRootItem();
  dlg->m_Tree.Expand(c, TVE_EXPAND);
  desk_.WaitIdle();
  dlg->m_Tree.SelectItem(dlg->m_Tree.GetChildItem(c));
  desk_.WaitIdle();
  desk_.Click(GetDlgItem(picker, IDOK));
  EXPECT_EQ(std::string(p.m_strRecordPath), "C:\\RECORDS\\");
  EXPECT_EQ(desk_.Text(GetDlgItem(page, 1040)), "C:\\RECORDS\\");
  // The sound file: the file-open dialog, cancelled, then answered.
  testkit::FileDialogAnswerer files;
  files.Answer({""});
  desk_.Click(GetDlgItem(page, 1316));
  EXPECT_EQ(std::string(p.m_strAlarmAudioPath), "");
  files.Answer({"C:\\sounds\\ring.wav"});
  desk_.Click(GetDlgItem(page, 1316));
  EXPECT_EQ(std::string(p.m_strAlarmAudioPath), "C:\\sounds\\ring.wav");
  ASSERT_EQ(files.Requests().size(), 2u);
  EXPECT_EQ(files.Requests()[0].filter, "WAV files (*.wav)|*.wav|");
  EXPECT_EQ(files.Requests()[0].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  // A typed folder that cannot be made: APPLY names it and keeps the paths.
  SetText(GetDlgItem(page, 1041), "Q:\\rec");
  EXPECT_EQ(std::string(p.m_strSnapshotPath), "Q:\\rec");
  testkit::MessageBoxRecorder boxes;
  ApplyAndWaitForClose();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The folder \"Q:\\rec\" cannot be created."});
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strSnapshotPath), "Q:\\rec");
  EXPECT_EQ(std::string(app_.C_SettingINI.m_strRecordPath), "C:\\RECORDS\\");
  EXPECT_TRUE(std::filesystem::is_directory(drive_.Root() + "/RECORDS"));
}

// ---------------------------------------------------------------- pages in no set

// A property sheet of the test's own holding one page, run modally on a
// user interface thread.
class OwnSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSystemStrings();
    g_lpApp = &app_;
  }
  void TearDown() override {
    if (ui_) {
      if (IsWindow(sheet_)) PostMessage(sheet_, WM_CLOSE, 0, 0);
      ui_->Join();
    }
    g_lpApp = nullptr;
  }
  void Close() {
    PostMessage(sheet_, WM_CLOSE, 0, 0);
    ui_->Join();
    ui_.reset();
  }
  HWND Run(CPropertyPage* page) {
    sheetObject_ = std::make_unique<CPropertySheet>("Pages");
    sheetObject_->AddPage(page);
    ui_ = std::make_unique<testkit::UiThread>([this] { return sheetObject_->DoModal(); });
    sheet_ = desk_.WaitFor("#32770", "Pages");
    desk_.WaitIdle();
    return page->m_hWnd;
  }
  void SetText(HWND edit, const char* text) {
    SetWindowText(edit, text);
    desk_.WaitIdle();
  }
  testkit::Desktop desk_;
  CAppState app_;
  std::unique_ptr<CPropertySheet> sheetObject_;
  std::unique_ptr<testkit::UiThread> ui_;
  HWND sheet_ = 0;
};

TEST_F(OwnSheetTest, RemoteEventTriggerPage) {
  CAlarmTriggerPage page;
  page.m_fRemoteRecord = 1;
  page.m_dwCheckIP = 0xC0A80101;
  HWND h = Run(&page);
  EXPECT_EQ(SendMessage(GetDlgItem(h, 1348), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(GetDlgItem(h, 1349), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  DWORD address = 0;
  SendMessage(GetDlgItem(h, 1055), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  EXPECT_EQ(address, 0xC0A80101u);
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1040)), "0");
  EXPECT_EQ(SendMessage(GetDlgItem(h, 1351), CB_GETCURSEL, 0, 0), -1);
  EXPECT_FALSE(desk_.Visible(GetDlgItem(h, 1340)));
  SetText(GetDlgItem(h, 1040), "75");
  SetText(GetDlgItem(h, 1041), "75");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1040)), "23");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1041)), "59");
  EXPECT_EQ(page.m_nLimitHour, 23u);
  EXPECT_EQ(page.m_nLimitMinute, 59u);
  SetText(GetDlgItem(h, 1040), "99999999999999");
  EXPECT_EQ(desk_.Text(GetDlgItem(h, 1040)), "23");
  // A day chosen, then the hour typed: the day goes again.
  SendMessage(GetDlgItem(h, 1351), CB_SETCURSEL, 2, 0);
  SetText(GetDlgItem(h, 1040), "7");
  EXPECT_EQ(SendMessage(GetDlgItem(h, 1351), CB_GETCURSEL, 0, 0), -1);
  desk_.Click(GetDlgItem(h, 1349));
  EXPECT_EQ(page.m_fRemoteRecord, 0);
  EXPECT_EQ(SendMessage(GetDlgItem(h, 1348), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  Close();  // before the page object goes
}

TEST_F(OwnSheetTest, PeripheralPageOfTheSecondFamily) {
  struct Case {
    int type, id;
    const char* model;
  };
  for (const Case& c : {Case{138, 7, "4CH NETWORK MEPG2 DVR"}, Case{116, 9, ""}}) {
    app_.C_ControlD.Reset();
    app_.C_ControlD.AddDevice(0, static_cast<BYTE>(c.id), static_cast<BYTE>(c.type),
                              UNIT_VALID | UNIT_KIND_DVR);
    C35HPeripheral page;
    HWND h = Run(&page);
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1040)), std::to_string(c.id));
    EXPECT_EQ(desk_.Text(GetDlgItem(h, 1041)), c.model);
    Close();
  }
}

TEST_F(OwnSheetTest, VideoSettingPage) {
  struct Case {
    BYTE mode;
    WORD w, h;
    BYTE type;
    int bitRate, quality;
    const char *resolution, *rateText, *qualityText;
  };
  for (const Case& c : {Case{1, 352, 288, 0, 20, 50, "352 x 288", "512K", "Middle"},
                        Case{0, 320, 240, 4, 21, 0, "", "640K", ""},
                        Case{0, 176, 112, 4, 153, 100, "176 x 112", "Local", "High"}}) {
    app_.b_VideoMode = c.mode;
    app_.w_FrameWidth = c.w;
    app_.w_FrameHeight = c.h;
    std::memset(app_.b_ImageSetting, 0, 16);
    app_.b_ImageSetting[2] = c.type;
    app_.b_ImageSetting[4] = static_cast<BYTE>(c.bitRate);
    app_.b_ImageSetting[11] = static_cast<BYTE>(c.quality);
    CSetIxtalCmdPage page;
    HWND h = Run(&page);
    auto selText = [&](int id) {
      return SendMessage(GetDlgItem(h, id), CB_GETCURSEL, 0, 0) < 0 ? std::string()
                                                                    : desk_.Text(GetDlgItem(h, id));
    };
    EXPECT_EQ(selText(1195), c.resolution) << c.w;
    EXPECT_EQ(selText(1198), c.rateText) << c.bitRate;
    EXPECT_EQ(selText(1197), c.qualityText) << c.quality;
    EXPECT_EQ(desk_.Visible(GetDlgItem(h, 1197)), c.type == 0);
    EXPECT_EQ(desk_.Visible(GetDlgItem(h, 1198)), c.type == 4);
    if (c.type == 0) {
      // "MPEG4" chosen: the bit rate takes the quality's place at once.
      desk_.Click(GetDlgItem(h, 1196));
      desk_.Press(VK_DOWN);
      desk_.Press(VK_RETURN);
      EXPECT_FALSE(desk_.Visible(GetDlgItem(h, 1197)));
      EXPECT_TRUE(desk_.Visible(GetDlgItem(h, 1198)));
      EXPECT_TRUE(desk_.Visible(GetDlgItem(h, 1378)));
    }
    Close();
  }
}

}  // namespace
