// The "DDNS" page against the emulated device: the DNS and SMTP blocks
// shown, Enable and Disable, the single-provider list, "AUTO" on DHCP, and
// what APPLY sends or refuses.
#include "config/ddns_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet_fixture.h"

namespace {

using namespace w32;
using V = std::vector<std::string>;

constexpr int kAccount[] = {CDNSPage::kUser, CDNSPage::kPassword, CDNSPage::kDomain,
                            CDNSPage::kProvider};

class DdnsPageTest : public config_test::SheetFixture {
 protected:
  void Text(std::vector<uint8_t>& block, int at, int width, const char* text) {
    std::memset(block.data() + at, 0, static_cast<size_t>(width));
    std::memcpy(block.data() + at, text, std::strlen(text));
  }
  void Preset(int enable, const char* provider) {
    auto smtp = device_->Block("SMTP");
    smtp[5] = static_cast<uint8_t>(enable);
    Text(smtp, 88, 16, provider);
    Text(smtp, 104, 16, "user");
    Text(smtp, 120, 16, "secret");
    Text(smtp, 328, 48, "home.example.org");
    device_->SetBlock("SMTP", smtp);
  }
  void PresetDns(int automatic, int addressType) {
    auto dns = device_->Block("DNS");
    dns[3] = static_cast<uint8_t>(automatic);
    dns[4] = 192;
    dns[5] = 168;
    dns[6] = 1;
    dns[7] = 254;
    device_->SetBlock("DNS", dns);
    auto ip = device_->Block("IP");
    ip[22] = static_cast<uint8_t>(addressType);
    device_->SetBlock("IP", ip);
    g_bNetworkAddressType = static_cast<BYTE>(addressType);  // as the network page leaves it
  }
  HWND OpenDdnsPage() {
    Open();
    HWND page = ShowPage(CDNSPage::IDD);
    device_->ClearRequestLog();
    return page;
  }
};

TEST_F(DdnsPageTest, ShowsTheAccountEnabledOrNot) {
  Connect("626M");
  Preset(1, "statdns");
  PresetDns(0, 0);
  HWND page = OpenDdnsPage();
  ASSERT_NE(page, 0u);
  EXPECT_TRUE(Checked(page, CDNSPage::kEnable));
  EXPECT_FALSE(Checked(page, CDNSPage::kDisable));
  for (int id : kAccount) EXPECT_TRUE(desk_.Enabled(Item(page, id))) << id;
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kProvider)), "statdns");
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kUser)), "user");
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kDomain)), "home.example.org");
  DWORD address = 0;
  SendMessage(Item(page, CDNSPage::kAddress), IPM_GETADDRESS, 0,
              reinterpret_cast<LPARAM>(&address));
  EXPECT_EQ(address, 0xC0A801FEu);
  EXPECT_FALSE(desk_.Visible(Item(page, CDNSPage::kAuto)));  // not on DHCP
  // Disable: the four controls go grey with their texts still shown.
  desk_.Click(Item(page, CDNSPage::kDisable));
  desk_.WaitIdle();
  EXPECT_TRUE(Checked(page, CDNSPage::kDisable));
  for (int id : kAccount) EXPECT_FALSE(desk_.Enabled(Item(page, id))) << id;
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kUser)), "user");
  EXPECT_EQ(Sheet()->m_DnsPage.m_fDdnsEnable, 0);
  Close();
  Preset(0, "custom");
  page = OpenDdnsPage();
  EXPECT_TRUE(Checked(page, CDNSPage::kDisable));
  for (int id : kAccount) EXPECT_FALSE(desk_.Enabled(Item(page, id))) << id;
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kDomain)), "home.example.org");
}

TEST_F(DdnsPageTest, SingleProviderKeepsAnUnlistedOne) {
  Connect("626M", "", [](emu::DeviceConfig& cfg) { cfg.capabilities = 0x3 | 128; });
  Preset(1, "dyndns");
  HWND page = OpenDdnsPage();
  EXPECT_EQ(Items(page, CDNSPage::kProvider), V{"pellmarsh"});
  EXPECT_EQ(Selection(page, CDNSPage::kProvider), -1);
  const auto before = device_->Block("SMTP");
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_TRUE(Requests("/SetSysCfg.cgi").empty());
  EXPECT_EQ(device_->Block("SMTP"), before);
  // Its own provider shows at the list's one entry, and stays without a send.
  Preset(1, "pellmarsh");
  page = OpenDdnsPage();
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kProvider)), "pellmarsh");
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_TRUE(Requests("/SetSysCfg.cgi").empty());
}

TEST_F(DdnsPageTest, AutoDnsOnDhcpForTheFirstFamily) {
  Connect("626M");
  PresetDns(1, 2);
  HWND page = OpenDdnsPage();
  EXPECT_TRUE(desk_.Visible(Item(page, CDNSPage::kAuto)));
  EXPECT_TRUE(Checked(page, CDNSPage::kAuto));
  EXPECT_FALSE(desk_.Enabled(Item(page, CDNSPage::kAddress)));
  desk_.Click(Item(page, CDNSPage::kAuto));
  desk_.WaitIdle();
  EXPECT_FALSE(Checked(page, CDNSPage::kAuto));
  EXPECT_TRUE(desk_.Enabled(Item(page, CDNSPage::kAddress)));
  EXPECT_EQ(Sheet()->m_DnsPage.m_fAutoDns, 0);
  // The rule runs at every activation: the network page leaves DHCP.
  ShowPage(DVRDatePage::IDD);
  g_bNetworkAddressType = 0;
  ShowPage(CDNSPage::IDD);
  EXPECT_FALSE(desk_.Visible(Item(page, CDNSPage::kAuto)));
  Close();
  Connect("652M");
  PresetDns(1, 2);
  page = OpenDdnsPage();
  EXPECT_FALSE(desk_.Visible(Item(page, CDNSPage::kAuto)));
}

TEST_F(DdnsPageTest, ApplySendsTheAddressOrRefusesPppoeWithoutDdns) {
  Connect("626M");
  Preset(1, "dyndns");
  PresetDns(0, 0);
  HWND page = OpenDdnsPage();
  desk_.Click(Item(page, CDNSPage::kAddress));
  desk_.Press(VK_HOME);
  desk_.Type("10.1.2.3");
  desk_.WaitIdle();
  Apply();
  EXPECT_EQ(ui_->Join(), 0);
  EXPECT_EQ(Requests("/SetSysCfg.cgi"),
            V{"/SetSysCfg.cgi?Option=DNS&Refresh=False&Cookie=" + Cookie()});
  const auto dns = device_->Block("DNS");
  EXPECT_EQ((std::vector<uint8_t>(dns.begin() + 4, dns.begin() + 8)),
            (std::vector<uint8_t>{0x0A, 0x01, 0x02, 0x03}));
  // PPPoE needs dynamic DNS: Disable, APPLY, the message and nothing sent.
  PresetDns(0, 1);
  page = OpenDdnsPage();
  desk_.Click(Item(page, CDNSPage::kDisable));
  testkit::MessageBoxRecorder boxes;
  Apply();
  ASSERT_TRUE(boxes.WaitForCount(1));
  EXPECT_EQ(
      boxes.At(0).text,
      "PPPOE and DDNS should be enable at the same time.\nPlease confirm your setting again.");
  desk_.WaitIdle();
  EXPECT_EQ(device_->RequestCount(), 0u);
  EXPECT_TRUE(IsWindow(sheet_));
}

// A stored user, password and domain that fill their fields (no zero) show
// whole; left alone they pass APPLY, which sends nothing for them.
TEST_F(DdnsPageTest, FullLengthStoredTextsPassAnUntouchedApply) {
  Connect("652M");
  Preset(1, "dyndns");
  auto smtp = device_->Block("SMTP");
  std::memset(smtp.data() + 104, 'u', 16);
  std::memset(smtp.data() + 120, 'p', 16);
  std::memset(smtp.data() + 328, 'd', 48);
  device_->SetBlock("SMTP", smtp);
  HWND page = OpenDdnsPage();
  ASSERT_NE(page, 0u);
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kUser)), std::string(16, 'u'));
  EXPECT_EQ(desk_.Text(Item(page, CDNSPage::kDomain)), std::string(48, 'd'));
  testkit::MessageBoxRecorder boxes;
  Apply();
  EXPECT_EQ(boxes.Texts(), V{});
  EXPECT_TRUE(Requests("/SetSysCfg.cgi").empty());
  EXPECT_EQ(device_->Block("SMTP"), smtp);
}

}  // namespace
