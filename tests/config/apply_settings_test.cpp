// APPLY of the settings sheet against the emulated device: the pages are
// shown and their members set as their controls would set them; what the
// device receives is checked byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/system_sheet.h"
#include "core/transport.h"
#include "sheet_fixture.h"

namespace {

using namespace w32;
using ApplyTest = config_test::SheetFixture;

std::string BlockText(const std::vector<uint8_t>& block, size_t at, size_t width) {
  std::string s;
  for (size_t i = 0; i < width && block.at(at + i) != 0; ++i) s += static_cast<char>(block[at + i]);
  return s;
}

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& block, size_t at, size_t width) {
  return std::vector<uint8_t>(block.begin() + at, block.begin() + at + width);
}

TEST_F(ApplyTest, EveryChangedPageInTheSendOrder) {
  Connect("652M");
  const auto secure = device_->Block("SECURE"), alarm = device_->Block("ALARM");
  const auto ftp = device_->Block("FTP"), pppoe = device_->Block("PPPOE");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  MySystemDialog* sheet = app_.p_SystemSheet;
  std::map<UINT, HWND> pages;
  for (UINT id : {AccountPropertyPage::IDD, AlarmPropertyPage::IDD, MailPropertyPage::IDD,
                  FTPPropertyPage::IDD, CDNSPage::IDD, CPeripheralPage::IDD, CSNTPPage::IDD,
                  ToolBoxPropertyPage::IDD, NetworkConfigPage::IDD}) {
    pages[id] = ShowPage(id);
    ASSERT_NE(pages[id], 0u) << id;
  }
  SetText(pages[AccountPropertyPage::IDD], 1040, "3");
  sheet->m_AlarmPage.m_bMethod = 3;
  sheet->m_AlarmPage.m_iPostNumber = -1;  // no selection: the stored count stays
  SetText(pages[MailPropertyPage::IDD], 1044, "smtp.example.net");
  SetText(pages[FTPPropertyPage::IDD], 1042, "2121");
  // The real pages take their values from their controls at APPLY.
  const HWND dnsPage = sheet->m_DnsPage.m_hWnd;
  SendMessage(GetDlgItem(dnsPage, CDNSPage::kAuto), BM_SETCHECK, BST_CHECKED, 0);
  SetWindowText(GetDlgItem(dnsPage, CDNSPage::kUser), "ddnsuser");
  SetText(pages[CPeripheralPage::IDD], 1040, "7");
  SendMessage(GetDlgItem(sheet->m_SntpPage.m_hWnd, CSNTPPage::kZones), CB_SETCURSEL, 30, 0);
  SetText(pages[ToolBoxPropertyPage::IDD], 1474, "GATE");
  SetText(pages[NetworkConfigPage::IDD], 1043, "newuser");
  app_.C_SettingINI.m_nDynamicDownloadOption = 1;
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), (std::vector<std::string>{"SECURE", "ALARM", "SMTP", "FTP", "DNS",
                                                     "SMTP", "PERI", "SNTP", "SYSTEM", "PPPOE"}));
  const auto log = device_->RequestLog();
  for (const auto& r : log) {
    if (r.Param("Option") == "DNS") {
      EXPECT_EQ(r.Param("Refresh"), "False");
    }
  }
  // The changed fields, and what the client does not interpret as it came.
  auto s = device_->Block("SECURE");
  EXPECT_EQ(s[2], 3);
  EXPECT_EQ(Bytes(s, 0, 2), Bytes(secure, 0, 2));
  EXPECT_EQ(Bytes(s, 8, 160), Bytes(secure, 8, 160));  // accounts untouched
  auto a = device_->Block("ALARM");
  EXPECT_EQ(a[3], 3);
  EXPECT_EQ(a[2], alarm[2]);
  EXPECT_EQ(Bytes(a, 0, 2), Bytes(alarm, 0, 2));
  auto f = device_->Block("FTP");
  EXPECT_EQ(f[100] | (f[101] << 8), 2121);
  EXPECT_EQ(Bytes(f, 0, 4), Bytes(ftp, 0, 4));
  EXPECT_EQ(Bytes(f, 102, 2), Bytes(ftp, 102, 2));
  EXPECT_EQ(device_->Block("DNS")[3], 1);
  EXPECT_EQ(BlockText(device_->Block("SMTP"), 104, 16), "ddnsuser");
  EXPECT_EQ(BlockText(device_->Block("SMTP"), 8, 64), "smtp.example.net");
  EXPECT_EQ(device_->Block("PERI")[12], 7);
  EXPECT_EQ(device_->Block("SNTP")[5], 30);
  EXPECT_EQ(BlockText(device_->Block("SYSTEM"), 20, 16), "GATE");
  EXPECT_EQ(std::string(app_.str_DeviceName), "GATE");
  auto p = device_->Block("PPPOE");  // the newer layout of firmware "1013"
  EXPECT_EQ(BlockText(p, 4, 32), "newuser");
  EXPECT_EQ(BlockText(p, 36, 32), BlockText(pppoe, 36, 32));
  // The linked units follow the peripheral block.
  EXPECT_EQ(g_LinkedUnits[0].bId, 7);
  EXPECT_EQ(g_LinkedUnits[1].bId, device_->Block("PERI")[13]);
  // The backup page was never shown: its option stays.
  EXPECT_EQ(app_.C_SettingINI.m_nDynamicDownloadOption, 1);
}

// The general page shows and edits the first 8 characters of a longer title:
// left alone it is neither cut nor sent again, on newer and older firmware.
TEST_F(ApplyTest, AnUntouchedLongTitleIsNotSent) {
  struct Case {
    const char* firmware;
    const char* typed;  // nullptr: the page is shown and left alone
    std::vector<std::string> sent;
    std::string title;
  };
  const Case cases[] = {
      {"1013", nullptr, {}, "NORTHGATE-12"},
      {"1006", nullptr, {}, "NORTHGATE-12"},
      {"1006", "HALL", {"SYSTEM"}, "HALL"},
      {"1013", "NORTHGAX", {"SYSTEM"}, "NORTHGAX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firmware) + " " + (c.typed ? c.typed : "-"));
    Connect("652M", c.firmware);
    auto system = device_->Block("SYSTEM");
    std::memset(system.data() + 20, 0, 16);
    std::memcpy(system.data() + 20, "NORTHGATE-12", 12);
    device_->SetBlock("SYSTEM", system);
    ASSERT_NE(Open(), 0u);
    HWND page = ShowPage(ToolBoxPropertyPage::IDD);
    ASSERT_NE(page, 0u);
    char shown[32] = {};
    GetWindowText(GetDlgItem(page, 1474), shown, sizeof shown);
    EXPECT_STREQ(shown, "NORTHGAT");
    if (c.typed) SetText(page, 1474, c.typed);
    device_->ClearRequestLog();
    ApplyAndWaitForClose();
    EXPECT_EQ(SentOptions(), c.sent);
    const auto now = device_->Block("SYSTEM");
    EXPECT_EQ(BlockText(now, 20, 16), c.title);
    EXPECT_EQ(Bytes(now, 0, 20), Bytes(system, 0, 20));
    Close();
    device_->Stop();
    device_.reset();
  }
}

TEST_F(ApplyTest, OnlyABaudRateSendsPeripheralsAndKeepsTheUnits) {
  Connect("652M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND page = ShowPage(CPeripheralPage::IDD);
  ASSERT_NE(page, 0u);
  app_.C_ControlD.Reset();
  app_.C_ControlD.AddDevice(0, 9, 19, UNIT_VALID | UNIT_KIND_DVR);
  SetChoice(page, 1304, 6);
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"PERI"});
  const auto peri = device_->Block("PERI");
  EXPECT_EQ(peri[8] | (peri[9] << 8) | (peri[10] << 16), 115200);
  EXPECT_EQ(g_LinkedUnits[0].bId, 9);
  EXPECT_EQ(g_LinkedUnits[1].wFlags, 0);
}

TEST_F(ApplyTest, NewWebPortIsUsedAfterThreeSeconds) {
  clock::UseManual();
  Connect("652M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND page = ShowPage(NetworkConfigPage::IDD);
  ASSERT_NE(page, 0u);
  SetText(page, 1040, "8080");
  device_->ClearRequestLog();
  PostMessage(h, WM_COMMAND, MAKEWPARAM(MySystemDialog::kApplyId, BN_CLICKED),
              static_cast<LPARAM>(GetDlgItem(h, MySystemDialog::kApplyId)));
  auto port = [&] {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    return app_.C_SettingINI.m_wWebPort;
  };
  // The 200 reply to the IP block moves the client to the new port.
  ASSERT_TRUE(Until([&] { return port() == 8080; }));
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"IP"});
  const auto ip = device_->Block("IP");
  EXPECT_EQ(ip[16], 0x90);
  EXPECT_EQ(ip[17], 0x1F);
  // Then APPLY waits 3 s before it ends.
  clock::Advance(2999);
  EXPECT_FALSE(Until([&] { return ui_->Done(); }, 0, 5));
  ASSERT_TRUE(Until([&] { return ui_->Done(); }, 100));
  EXPECT_EQ(ui_->Join(), 0);
  // Later commands go to the new port, where the device listens now.
  EXPECT_EQ(port(), 8080);
  device_->ClearRequestLog();
  BYTE inf[44];
  EXPECT_EQ(GetSysCfg(SYSCFG_INF, inf, sizeof(inf)), 1);
  EXPECT_EQ(device_->RequestCount(), 1u);
}

TEST_F(ApplyTest, AFailedAddressSendDropsThePendingPort) {
  clock::UseManual();
  Connect("626M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND page = ShowPage(NetworkConfigPage::IDD);
  ASSERT_NE(page, 0u);
  SetText(page, 1040, "8080");
  device_->AddFault("reply path=/SetSysCfg.cgi option=IP mode=status status=500");
  testkit::MessageBoxRecorder boxes;
  PostMessage(h, WM_COMMAND, MAKEWPARAM(MySystemDialog::kApplyId, BN_CLICKED),
              static_cast<LPARAM>(GetDlgItem(h, MySystemDialog::kApplyId)));
  ASSERT_TRUE(Until([&] { return ui_->Done(); }, 500));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Change System Config is failed"});
  std::lock_guard<std::mutex> guard(SessionTextLock());
  EXPECT_FALSE(g_fNewPortPending);
  EXPECT_FALSE(g_fNewAddressPending);
  EXPECT_EQ(app_.C_SettingINI.m_wWebPort, device_->WebPort());
}

// The address type and address the network page sends, and where the
// client talks to the device afterwards: the address of the IP block for a
// static address, the dynamic DNS name for PPPoE and DHCP when there is one.
TEST_F(ApplyTest, PendingAddressByAddressTypeAndDomain) {
  clock::UseManual();
  struct Case {
    const char* name;
    BYTE startType;
    int radio;            // 0: the type stays
    const char* typedIp;  // nullptr: the address stays
    bool ddns;
    const char* domain;
    BYTE sentType;
    const char* server;  // the client's server afterwards
  };
  const Case cases[] = {
      {"DHCP to static", 2, 1252, nullptr, false, "dvr1.example.com", 0, "127.0.0.9"},
      {"new static address", 0, 0, "127.0.0.7", false, "dvr1.example.com", 0, "127.0.0.7"},
      {"PPPoE with a domain", 0, 1253, nullptr, true, "dvr1.example.com", 1, "dvr1.example.com"},
      {"PPPoE without a domain", 0, 1253, nullptr, true, "", 1, "127.0.0.1"},
      {"DHCP with a domain", 0, 1254, nullptr, false, "dvr1.example.com", 2, "dvr1.example.com"},
      {"DHCP without a domain", 0, 1254, nullptr, false, "", 2, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect("652M");
    auto ip = device_->Block("IP");
    ip[22] = c.startType;
    const BYTE nine[4] = {127, 0, 0, 9};
    std::memcpy(ip.data() + 4, nine, 4);
    device_->SetBlock("IP", ip);
    auto smtp = device_->Block("SMTP");
    smtp[5] = c.ddns ? 1 : 0;
    std::memset(smtp.data() + 328, 0, 48);
    std::memcpy(smtp.data() + 328, c.domain, std::strlen(c.domain));
    device_->SetBlock("SMTP", smtp);
    HWND h = Open();
    ASSERT_NE(h, 0u);
    HWND page = ShowPage(NetworkConfigPage::IDD);
    ASSERT_NE(page, 0u);
    if (c.radio) desk_.Click(GetDlgItem(page, c.radio));
    if (c.typedIp) {
      DWORD a = 0;
      for (const char* p = c.typedIp; *p;) {
        a = (a << 8) | static_cast<DWORD>(std::strtoul(p, const_cast<char**>(&p), 10));
        if (*p == '.') ++p;
      }
      SendMessage(GetDlgItem(page, 1248), IPM_SETADDRESS, 0, static_cast<LPARAM>(a));
    }
    device_->ClearRequestLog();
    PostMessage(h, WM_COMMAND, MAKEWPARAM(MySystemDialog::kApplyId, BN_CLICKED),
                static_cast<LPARAM>(GetDlgItem(h, MySystemDialog::kApplyId)));
    // APPLY waits 3 s for the device to take up its new address.
    ASSERT_TRUE(Until([&] { return ui_->Done(); }, 100));
    EXPECT_EQ(SentOptions(), std::vector<std::string>{"IP"});
    EXPECT_EQ(device_->Block("IP")[22], c.sentType);
    {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      EXPECT_EQ(std::string(app_.C_SettingINI.m_strServerName), c.server);
      EXPECT_FALSE(g_fNewAddressPending);
      app_.C_SettingINI.m_strServerName = "127.0.0.1";
    }
    Close();
    device_->Stop();
  }
}

// A field a page refuses stops APPLY before anything is sent: the sheet
// stays open on the page, and once the field is mended APPLY goes through.
TEST_F(ApplyTest, ARefusedFieldSendsNothingAndKeepsTheSheet) {
  struct Case {
    UINT page;
    int field;
    const char* refused;
    int otherField;  // typed too: its page's exchange stopped before it
    const char* other;
    const char* mended;
    const char* option;
  };
  const Case cases[] = {
      {CPeripheralPage::IDD, 1040, "300", 1041, "9", "30", "PERI"},
      {FTPPropertyPage::IDD, 1042, "", 1040, "ftpnew", "2121", "FTP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Connect("652M");
    HWND h = Open();
    ASSERT_NE(h, 0u);
    HWND page = ShowPage(c.page);
    ASSERT_NE(page, 0u);
    SetText(page, c.otherField, c.other);
    SetText(page, c.field, c.refused);
    testkit::MessageBoxRecorder boxes;
    device_->ClearRequestLog();
    desk_.Click(GetDlgItem(h, MySystemDialog::kApplyId));
    desk_.WaitIdle();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.At(0).text.substr(0, 12), "Please enter");
    EXPECT_TRUE(device_->RequestLog().empty());
    EXPECT_FALSE(ui_->Done());
    EXPECT_EQ(static_cast<HWND>(SendMessage(h, PSM_GETCURRENTPAGEHWND, 0, 0)), page);
    EXPECT_EQ(GetFocus(), GetDlgItem(page, c.field));
    // The FTP port's own handler shows the stored texts again (the page's
    // rule), so the name is typed once more.
    SetText(page, c.field, c.mended);
    SetText(page, c.otherField, c.other);
    ApplyAndWaitForClose();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(SentOptions(), std::vector<std::string>{c.option});
    const auto block = device_->Block(c.option);
    if (c.page == CPeripheralPage::IDD) {
      EXPECT_EQ(block[12], 30);
      EXPECT_EQ(block[13], 9);
    } else {
      EXPECT_EQ(BlockText(block, 36, 16), "ftpnew");
      EXPECT_EQ(block[100] | (block[101] << 8), 2121);
    }
    Close();
    device_->Stop();
  }
}

// The 351H family edits neither the address type nor dynamic DNS: a device
// holding PPPoE with DDNS off still takes the sheet's other changes.
TEST_F(ApplyTest, PppoeWithoutDdnsDoesNotLockOutThe351H) {
  Connect("351H");
  auto ip = device_->Block("IP");
  ip[22] = 1;
  device_->SetBlock("IP", ip);
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND page = ShowPage(MailPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  SetText(page, 1044, "smtp.example.net");
  testkit::MessageBoxRecorder boxes;
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"SMTP"});
  EXPECT_EQ(BlockText(device_->Block("SMTP"), 8, 64), "smtp.example.net");
}

TEST_F(ApplyTest, LongSenderOnNewerFirmwareGoesOnInTheContinuation) {
  Connect("626M", "1027");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  HWND page = ShowPage(MailPropertyPage::IDD);
  ASSERT_NE(page, 0u);
  SetText(page, 1045, "alarms@recorder1.org");  // 20 characters
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), (std::vector<std::string>{"SMTP", "SNTP"}));
  EXPECT_EQ(BlockText(device_->Block("SMTP"), 72, 16), "alarms@recorder");
  EXPECT_EQ(BlockText(device_->Block("SNTP"), 8, 28), "1.org");
}

TEST_F(ApplyTest, TextsThatDoNotFitTheirFieldsAreNotSent) {
  struct Case {
    const char* model;
    std::string sender;  // "" leaves the mail page alone
    std::string account;
    std::vector<std::string> sent;
    std::vector<std::string> boxes;
  };
  const std::string s30(30, 'a'), s31(31, 'a');
  const std::vector<Case> cases = {
      // The 652M keeps its continuation before the device title: 15 + 15,
      // and the page takes no more.
      {"652M", s30, "", {"SMTP", "SYSTEM"}, {}},
      {"652M", s31, "", {"SMTP", "SYSTEM"}, {}},
      // An account name or password holds 15 characters and its zero.
      {"652M", "", std::string(15, 'u'), {"SECURE"}, {}},
      {"652M", "", std::string(16, 'u'), {}, {"Set the system config is failed\n"}},
  };
  for (const Case& c : cases) {
    Connect(c.model);
    const auto system = device_->Block("SYSTEM");
    HWND h = Open();
    ASSERT_NE(h, 0u);
    MySystemDialog* sheet = app_.p_SystemSheet;
    if (!c.sender.empty()) {
      HWND page = ShowPage(MailPropertyPage::IDD);
      ASSERT_NE(page, 0u);
      SetText(page, 1045, c.sender);
    }
    if (!c.account.empty()) {
      ASSERT_NE(ShowPage(AccountPropertyPage::IDD), 0u);
      app_.UserAccount[0] = {1, 20, -1, c.account.c_str(), "pw"};
      sheet->m_AccountPage.m_fAccountsChanged = 1;
    }
    testkit::MessageBoxRecorder boxes;
    device_->ClearRequestLog();
    ApplyAndWaitForClose();
    EXPECT_EQ(SentOptions(), c.sent) << c.sender << c.account;
    EXPECT_EQ(boxes.Texts(), c.boxes);
    if (!c.sent.empty() && !c.sender.empty()) {
      EXPECT_EQ(BlockText(device_->Block("SMTP"), 72, 16), c.sender.substr(0, 15));
      EXPECT_EQ(BlockText(device_->Block("SYSTEM"), 4, 16), c.sender.substr(15, 15));
      EXPECT_EQ(Bytes(device_->Block("SYSTEM"), 20, 16), Bytes(system, 20, 16));  // the title
    }
    if (!c.sent.empty() && !c.account.empty()) {
      EXPECT_EQ(BlockText(device_->Block("SECURE"), 8, 16), c.account);
    }
    Close();
    device_->Stop();
  }
}

TEST_F(ApplyTest, RecorderPagesOfTheFirstFamily) {
  Connect("626M", "1078");
  auto rec = device_->Block("DVRREC");
  rec[87] = 0;   // slot 1: OFF, 00:00 to 00:00
  rec[88] = 12;  // slot 2: a day code the list does not hold
  for (int at : {94, 95, 108, 109}) rec[at] = 0;
  device_->SetBlock("DVRREC", rec);
  // The recorder's clock and rule, and its record settings.
  emu::Fault date;
  date.mode = "body";
  date.path = "/GetDvrDate.cgi";
  date.body =
      "YEAR=2026;MONTH=3;DAY=14;HOUR=9;MINUTE=26;SECOND=53;FORMAT=0;DAYLIGHTSAVING=1;"
      "STARTWEEKINDEX=1;STARTDAYOFWEEK=0;STARTMONTH=2;STARTHOUR=2;STARTMINUTE=0;"
      "ENDWEEKINDEX=4;ENDDAYOFWEEK=0;ENDMONTH=9;ENDHOUR=3;ENDMINUTE=0;ADJUSTHOUR=1;ADJUSTMINUTE=0;";
  device_->AddFault(date);
  for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{{"MANUAL", 1},
                                                                           {"EVENT", 0},
                                                                           {"TIMER", 1},
                                                                           {"VIDEOTYPE", 0},
                                                                           {"RECMODE", 2},
                                                                           {"MANUALRATETYPE", 1},
                                                                           {"MOTIONRATETYPE", 2},
                                                                           {"TIMERRATETYPE", 3},
                                                                           {"OVERWRITE", 1},
                                                                           {"QUALITY", 8},
                                                                           {"RECORDFIX", 1},
                                                                           {"SUPPORTMODE", 7},
                                                                           {"SUPPORTIPSSHARE", 3}})
    device_->SetRecordSetting(key, value);
  HWND h = Open();
  ASSERT_NE(h, 0u);
  MySystemDialog* sheet = app_.p_SystemSheet;
  for (UINT id : {TimerRecordPage::IDD, DVRDatePage::IDD, DVRRecordPage::IDD})
    ASSERT_NE(ShowPage(id), 0u);
  // Timer slots: slot 1 "MON-FRI" from 08:00 to 17:30; slot 2 without a selection.
  const HWND timer = sheet->m_TimerRecordPage.m_hWnd;
  SendMessage(GetDlgItem(timer, TimerRecordPage::DayListId(1)), CB_SETCURSEL, 8, 0);
  SYSTEMTIME t{};
  t.wYear = 2006;
  t.wMonth = t.wDay = 1;
  t.wHour = 8;
  SendMessage(GetDlgItem(timer, TimerRecordPage::StartId(1)), DTM_SETSYSTEMTIME, GDT_VALID,
              reinterpret_cast<LPARAM>(&t));
  t.wHour = 17;
  t.wMinute = 30;
  SendMessage(GetDlgItem(timer, TimerRecordPage::EndId(1)), DTM_SETSYSTEMTIME, GDT_VALID,
              reinterpret_cast<LPARAM>(&t));
  // The date page was read and only its format changed; the record page is unchanged.
  SendMessage(GetDlgItem(sheet->m_DvrDatePage.m_hWnd, DVRDatePage::kFormat), CB_SETCURSEL, 2, 0);
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/SetSysCfg.cgi", "/SetDvrDate.cgi",
                                               "/SetRecordSetting.cgi"}));
  rec = device_->Block("DVRREC");
  EXPECT_EQ(rec[87], 8);  // a day code, not an on/off state
  EXPECT_EQ(rec[88], 12);
  EXPECT_EQ(rec[94] | (rec[95] << 8), 0x0800);
  EXPECT_EQ(rec[108] | (rec[109] << 8), 0x111E);
  const auto log = device_->RequestLog();
  const std::string cookie = "Cookie=" + std::string(GetSessionCookie());
  auto query = [](const emu::Request& r) {
    const std::string target = r.raw.substr(4, r.raw.find(" HTTP") - 4);
    return target.substr(target.find('?') + 1);
  };
  EXPECT_EQ(query(log[1]), cookie +
                               "&YEAR=2026&MONTH=3&DAY=14&DAYOFWEEK=6&HOUR=9&MINUTE=26&SECOND=53"
                               "&FORMAT=2&DAYLIGHTSAVING=1&CHDATE=0&CHFORMAT=1&CHDAYLIGHT=0"
                               "&CHDAYLIGHTTIME=0&STARTWEEKINDEX=1&STARTDAYOFWEEK=0&STARTMONTH=2"
                               "&STARTHOUR=2&STARTMINUTE=0&ENDWEEKINDEX=4&ENDDAYOFWEEK=0"
                               "&ENDMONTH=9&ENDHOUR=3&ENDMINUTE=0&ADJUSTHOUR=1&ADJUSTMINUTE=0");
  EXPECT_EQ(query(log[2]), cookie +
                               "&CHMANUALREC=0&CHEVENTREC=0&CHTIMERREC=0&CHOV=0&CHQT=0"
                               "&CHRECMODE=0&CHMOTIONRATE=0&CHMANUALRATE=0&CHTIMERRATE=0"
                               "&CHIPSSHARE=1&RECORDFIX=1");
}

TEST_F(ApplyTest, UnreadRecorderPagesSendNothing) {
  Connect("626M", "1057");  // too old for the recorder's clock and record settings
  HWND h = Open();
  ASSERT_NE(h, 0u);
  for (UINT id : {TimerRecordPage::IDD, DVRDatePage::IDD, DVRRecordPage::IDD})
    ASSERT_NE(ShowPage(id), 0u);
  app_.p_SystemSheet->m_TimerRecordPage.m_iTimerDay[0] = 10;
  device_->ClearRequestLog();
  ApplyAndWaitForClose();
  EXPECT_TRUE(Paths().empty());
}

TEST_F(ApplyTest, SyncTimeStoresAndSendsTheTypedServer) {
  Connect("652M");
  HWND h = Open();
  ASSERT_NE(h, 0u);
  ASSERT_NE(ShowPage(CSNTPPage::IDD), 0u);
  CSNTPPage& page = app_.p_SystemSheet->m_SntpPage;
  ASSERT_EQ(page.m_fAutoServer, 1);
  page.m_fAutoServer = 0;
  SetWindowText(GetDlgItem(page.m_hWnd, CSNTPPage::kServer), "time.example.org");
  device_->ClearRequestLog();
  PostMessage(h, WM_APPLYSNTP, 0, 0);
  ASSERT_TRUE(Until([&] { return SentOptions().size() == 1; }));
  EXPECT_EQ(BlockText(device_->Block("SNTP"), 8, 28), "time.example.org");
  // APPLY then has nothing more to send for the page.
  ApplyAndWaitForClose();
  EXPECT_EQ(SentOptions(), std::vector<std::string>{"SNTP"});
}

// A 200 answer carries the device's consent however long its body is: the
// recorder's record settings and Sync Time count as sent.
TEST_F(ApplyTest, ALongSuccessfulReplyIsNoFailure) {
  struct Case {
    const char* model;
    const char* path;
    UINT page;
  };
  for (const Case& c : {Case{"626M", "/SetRecordSetting.cgi", DVRRecordPage::IDD},
                        Case{"652M", "/SyncTime.cgi", CSNTPPage::IDD}}) {
    SCOPED_TRACE(c.path);
    Connect(c.model);
    ASSERT_NE(Open(), 0u);
    HWND page = ShowPage(c.page);
    ASSERT_NE(page, 0u);
    device_->AddFault(std::string("reply path=") + c.path + " mode=oversize bytes=3000");
    testkit::MessageBoxRecorder boxes;
    device_->ClearRequestLog();
    if (c.page == CSNTPPage::IDD)
      desk_.Click(GetDlgItem(page, CSNTPPage::kSyncTime));
    else
      ApplyAndWaitForClose();
    desk_.WaitIdle();
    EXPECT_EQ(Paths().front(), c.path);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    Close();
    device_->Stop();
  }
}

TEST(ApplyResolutionTest, ChoicesIntoTheImageSettingRecord) {
  CAppState app;
  g_lpApp = &app;
  app.str_ProductID = "626M";
  app.b_VideoMode = 1;  // PAL
  app.w_FrameWidth = 640;
  app.w_FrameHeight = 288;
  {
    MySystemDialog sheet;
    sheet.LoadSystemConfig();
    CSetIxtalCmdPage& page = sheet.m_SetIxtalCmdPage;
    page.m_iResolution = 2;  // quarter: 176 x 144 on PAL
    page.m_iBitRate = 3;
    page.m_iVideoType = 1;
    page.m_iJpegQuality = 1;
    EXPECT_EQ(sheet.ApplyResolution(&page), 1);
    const BYTE* r = app.b_ImageSetting;
    EXPECT_EQ(page.m_wFrameWidth, 176);
    EXPECT_EQ(page.m_wFrameHeight, 144);
    EXPECT_EQ(r[2], 4);
    EXPECT_EQ(r[4] | (r[5] << 8), 51);
    EXPECT_EQ(r[7], 4);
    EXPECT_EQ(r[9], 11);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[10], 9);
    EXPECT_EQ(r[11], 50);
    EXPECT_EQ(r[12], 1);
  }
  {
    // The loaded size and resolution again: nothing to reset.
    app.b_ImageSetting[2] = 0;
    MySystemDialog sheet;
    sheet.LoadSystemConfig();
    CSetIxtalCmdPage& page = sheet.m_SetIxtalCmdPage;
    page.m_wFrameWidth = 640;
    page.m_wFrameHeight = 288;
    page.m_iVideoType = 0;
    EXPECT_EQ(sheet.ApplyResolution(&page), 0);
  }
  g_lpApp = nullptr;
}

}  // namespace
