// The "Network" page against the emulated device: the address type's
// layout, the port rules, the PPPoE length by firmware, leaving the page.
#include "config/network_page.h"

#include "sheet_fixture.h"

namespace {

using namespace w32;

class NetworkPageTest : public config_test::SheetFixture {};

TEST_F(NetworkPageTest, AddressTypeLayoutAndPortRules) {
  Connect("652M");
  Patch("IP", [](auto& ip) {
    ip[22] = 5;  // an unknown type shows as PPPoE
    ip[16] = 0x10;
    ip[17] = 0x27;  // port 10000
  });
  Open();
  HWND page = ShowPage(NetworkConfigPage::IDD);
  ASSERT_NE(page, 0u);
  EXPECT_EQ(IsDlgButtonChecked(page, 1253), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(page, 1252), BST_UNCHECKED);
  EXPECT_TRUE(desk_.Visible(Item(page, 1043)));
  EXPECT_FALSE(desk_.Enabled(Item(page, 1248)));
  EXPECT_EQ(g_bNetworkAddressType, 5);
  // The loaded port shows as the device holds it.
  EXPECT_EQ(Text(page, 1040), "10000");
  desk_.Click(Item(page, 1252));
  EXPECT_FALSE(desk_.Visible(Item(page, 1043)));
  EXPECT_TRUE(desk_.Enabled(Item(page, 1248)));
  EXPECT_EQ(g_bNetworkAddressType, 0);
  desk_.Click(Item(page, 1254));
  EXPECT_FALSE(desk_.Enabled(Item(page, 1248)));
  EXPECT_EQ(Sheet()->m_NetworkPage.m_bAddressType, 2);

  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c :
       {Case{"12a3", "123"}, Case{"70000", "9999"}, Case{"0", "1"}, Case{"4294967376", "9999"}}) {
    PasteInto(Item(page, 1040), c.typed);
    EXPECT_EQ(Text(page, 1040), c.shown) << c.typed;
  }
  // An emptied port keeps the operator on the page.
  testkit::MessageBoxRecorder boxes;
  TypeInto(Item(page, 1040), "");
  EXPECT_EQ(ShowPage(MailPropertyPage::IDD), page);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You should type the port number"});
}

TEST_F(NetworkPageTest, PppoeTextLengthByFirmware) {
  struct Case {
    const char* model;
    const char* firmware;
    size_t kept;
  };
  const std::string twenty = "abcdefghijklmnopqrst";
  for (const Case& c : {Case{"626M", "1051", 15}, Case{"626M", "1052", 20},
                        Case{"652M", "1006", 15}, Case{"652M", "1007", 20}}) {
    Connect(c.model, c.firmware);
    Patch("IP", [](auto& ip) { ip[22] = 1; });
    Open();
    HWND page = ShowPage(NetworkConfigPage::IDD);
    ASSERT_NE(page, 0u);
    for (int id : {1043, 1044}) {
      TypeInto(Item(page, id), twenty);
      EXPECT_EQ(Text(page, id), twenty.substr(0, c.kept)) << c.model << c.firmware << id;
      TypeInto(Item(page, id), twenty.substr(0, 15));
      EXPECT_EQ(Text(page, id), twenty.substr(0, 15));
    }
    Close();
  }
}

// A PPPoE name and password that fill their fields (no zero) show whole and
// go back untouched: the length rule is for what the operator types.
TEST_F(NetworkPageTest, FullLengthStoredPppoeTextsStayAsTheyAre) {
  struct Case {
    const char* firmware;
    size_t user, password, width;  // offsets of the layout, field width
  };
  for (const Case& c : {Case{"1006", 36, 52, 16}, Case{"1013", 4, 36, 32}}) {
    SCOPED_TRACE(c.firmware);
    Connect("652M", c.firmware);
    const std::string name(c.width, 'n'), word(c.width, 'w');
    Patch("IP", [](auto& ip) { ip[22] = 1; });
    Patch("SMTP", [](auto& smtp) { smtp[5] = 1; });  // PPPoE goes with dynamic DNS
    Patch("PPPOE", [&](auto& p) {
      std::copy(name.begin(), name.end(), p.begin() + c.user);
      std::copy(word.begin(), word.end(), p.begin() + c.password);
    });
    const auto before = device_->Block("PPPOE");
    Open();
    HWND page = ShowPage(NetworkConfigPage::IDD);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Text(page, 1043), name);
    EXPECT_EQ(Text(page, 1044), word);
    testkit::MessageBoxRecorder boxes;
    device_->ClearRequestLog();
    Apply();
    EXPECT_EQ(ui_->Join(), 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(SentOptions(), std::vector<std::string>{});
    EXPECT_EQ(device_->Block("PPPOE"), before);
    Close();
  }
}

TEST_F(NetworkPageTest, UntouchedHighPortIsNotSentBack) {
  Connect("652M");
  Patch("IP", [](auto& ip) {
    ip[16] = 0x10;
    ip[17] = 0x27;  // 10000
  });
  Open();
  ASSERT_NE(ShowPage(NetworkConfigPage::IDD), 0u);
  device_->ClearRequestLog();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(SentOptions(), std::vector<std::string>{});
  const auto ip = device_->Block("IP");
  EXPECT_EQ(ip[16] | (ip[17] << 8), 10000);
}

}  // namespace
