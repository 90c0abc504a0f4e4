// Configuration blocks against the emulated device: requests, fetch plans,
// the "ALL" split, PPPOE slots and bytes the client does not interpret.
#include "config/sys_cfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "emu/device.h"

namespace {

class SysCfgTest : public ::testing::Test {
 protected:
  void Start(const char* model, const char* firmware) {
    emu::DeviceConfig cfg;
    cfg.model = model;
    cfg.firmware = firmware;
    device_ = std::make_unique<emu::Device>(cfg);
    device_->Start();
    g_lpApp = &app_;
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = "admin";
    ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
    cookie_ = GetSessionCookie().GetString();
    device_->ClearRequestLog();
  }
  void TearDown() override {
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }
  std::vector<std::string> Options() const {
    std::vector<std::string> out;
    for (const auto& r : device_->RequestLog())
      if (r.path == "/GetSysCfg.cgi") out.push_back(r.Param("Option"));
    return out;
  }
  static std::vector<uint8_t> Bytes(const w32::BYTE* b, size_t n) { return {b, b + n}; }
  void Fault(const std::string& text) { device_->AddFault(text); }

  std::unique_ptr<emu::Device> device_;
  CAppState app_;
  std::string cookie_;
};

TEST_F(SysCfgTest, RequestsCarryOptionSizeRefreshAndCookie) {
  Start("626M", "");
  SysCfgBlockSet& b = app_.SysCfgBlocks;
  ASSERT_EQ(GetSysCfg(SYSCFG_SMTP, b.SMTP, sizeof(b.SMTP)), 1);
  ASSERT_EQ(SetSysCfg(SYSCFG_DNS, b.DNS, sizeof(b.DNS), 0), 1);
  ASSERT_EQ(SetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP), 1), 1);
  const auto log = device_->RequestLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].raw.substr(0, log[0].raw.find(' ', 4)),
            "GET /GetSysCfg.cgi?Option=SMTP&Size=440&Cookie=" + cookie_);
  EXPECT_EQ(log[1].raw.substr(0, log[1].raw.find(' ', 4)),
            "GET /SetSysCfg.cgi?Option=DNS&Refresh=False&Cookie=" + cookie_);
  EXPECT_NE(log[1].raw.find("Content-Length: 12\r\n"), std::string::npos);
  EXPECT_FALSE(log[2].Has("Refresh"));  // only DNS carries the flag
  EXPECT_EQ(Bytes(b.SMTP, 440), device_->Block("SMTP"));
}

TEST_F(SysCfgTest, SingleRepliesLongerThanTheBlockAreRefusedShorterKept) {
  Start("626M", "");
  SysCfgBlockSet& b = app_.SysCfgBlocks;
  std::memset(b.SMTP, 0x5A, sizeof(b.SMTP));
  Fault("reply path=/GetSysCfg.cgi option=SMTP mode=oversize bytes=1");
  EXPECT_EQ(GetSysCfg(SYSCFG_SMTP, b.SMTP, sizeof(b.SMTP)), 0);
  EXPECT_EQ(Bytes(b.SMTP, 440), std::vector<uint8_t>(440, 0x5A));
  // A short single-option reply stays accepted; the rest reads as zeros.
  Fault("reply path=/GetSysCfg.cgi option=DNS mode=cut bytes=5");
  ASSERT_EQ(GetSysCfg(SYSCFG_DNS, b.DNS, sizeof(b.DNS)), 1);
  auto expected = device_->Block("DNS");
  std::fill(expected.begin() + 5, expected.end(), 0);
  EXPECT_EQ(Bytes(b.DNS, 12), expected);
}

TEST_F(SysCfgTest, FetchPlansFollowFamilyAndFirmware) {
  const std::vector<std::string> first = {"IP",    "ONLINE", "ALARM", "SECURE", "SMTP", "FTP",
                                          "RS485", "PERI",   "SNTP",  "PPPOE",  "DNS"};
  const std::vector<std::string> second = {"IP",    "ONLINE",  "ALARM",  "SECURE", "SMTP", "FTP",
                                           "RS485", "DVRLIVE", "DVRREC", "PPPOE",  "DNS"};
  struct Case {
    const char* model;
    const char* firmware;
    std::vector<std::string> plan;
  };
  for (const Case& c :
       {Case{"652M", "0002", first}, Case{"652M", "0003", {"ALL"}}, Case{"626M", "1023", second},
        Case{"626M", "1024", {"ALL"}}, Case{"626M", "102", {"ALL"}}, Case{"351H", "0002", first}}) {
    Start(c.model, c.firmware);
    EXPECT_EQ(ReadDeviceConfig(), 1) << c.model << c.firmware;
    EXPECT_EQ(Options(), c.plan) << c.model << c.firmware;
    EXPECT_EQ(Bytes(app_.SysCfgBlocks.IP, 24), device_->Block("IP")) << c.model << c.firmware;
    device_->Stop();
  }
}

TEST_F(SysCfgTest, FetchStopsAtTheFailingOption) {
  Start("652M", "0002");
  Fault("reply path=/GetSysCfg.cgi option=SMTP mode=status status=500");
  EXPECT_EQ(ReadDeviceConfig(), 0);
  const std::vector<std::string> expected = {"IP", "ONLINE", "ALARM", "SECURE", "SMTP"};
  EXPECT_EQ(Options(), expected);
  EXPECT_EQ(app_.SysCfgBlocks.FTP[4], 0);  // never fetched
}

TEST_F(SysCfgTest, PppoeSlotsFollowTheFirmware) {
  struct Case {
    const char* model;
    const char* firmware;
    bool newer;
  };
  for (const Case& c : {Case{"626M", "1051", false}, Case{"626M", "1052", true},
                        Case{"652M", "1006", false}, Case{"652M", "1007", true}}) {
    Start(c.model, c.firmware);
    app_.SysCfgBlocks = {};
    ASSERT_EQ(ReadDeviceConfig(), 1);
    const SysCfgBlockSet& b = app_.SysCfgBlocks;
    const w32::BYTE* filled = c.newer ? b.PPPOE_New : b.PPPOE_Old;
    const w32::BYTE* empty = c.newer ? b.PPPOE_Old : b.PPPOE_New;
    EXPECT_EQ(Bytes(filled, 68), device_->Block("PPPOE")) << c.model << c.firmware;
    EXPECT_EQ(Bytes(empty, 68), std::vector<uint8_t>(68, 0)) << c.model << c.firmware;
    EXPECT_STREQ(reinterpret_cast<const char*>(filled + (c.newer ? 4 : 36)), "pppuser");
    device_->Stop();
  }
}

TEST_F(SysCfgTest, AllReplyOnlineTailAndShortReplies) {
  Start("626M", "");
  SysCfgBlockSet& b = app_.SysCfgBlocks;
  // 2044 + 240: ONLINE filled whole.
  auto online = device_->Block("ONLINE");
  ASSERT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 1);
  EXPECT_EQ(Bytes(b.DVRREC, 132), device_->Block("DVRREC"));
  EXPECT_EQ(Bytes(b.IMG, 12), device_->Block("IMG"));
  EXPECT_EQ(Bytes(b.ONLINE, 240), online);
  EXPECT_NE(b.ONLINE[0], 0);  // the logged-in user
  // One byte more: ONLINE all zeros, still a success.
  Fault("reply path=/GetSysCfg.cgi option=ALL mode=oversize bytes=1");
  ASSERT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 1);
  EXPECT_EQ(Bytes(b.ONLINE, 240), std::vector<uint8_t>(240, 0));
  // Shorter than the fixed part: refused, nothing stored.
  std::memset(b.DVRREC, 0x77, sizeof(b.DVRREC));
  Fault("reply path=/GetSysCfg.cgi option=ALL mode=cut bytes=2043");
  EXPECT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 0);
  EXPECT_EQ(Bytes(b.DVRREC, 132), std::vector<uint8_t>(132, 0x77));
  // Exactly the fixed part: accepted, ONLINE empty.
  Fault("reply path=/GetSysCfg.cgi option=ALL mode=cut bytes=2044");
  EXPECT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 1);
  EXPECT_EQ(Bytes(b.DVRREC, 132), device_->Block("DVRREC"));
}

TEST_F(SysCfgTest, PeripheralFamilyAllAndUninterpretedBytesSurvive) {
  Start("652M", "");
  SysCfgBlockSet& b = app_.SysCfgBlocks;
  Fault("reply path=/GetSysCfg.cgi option=ALL mode=cut bytes=1135");
  EXPECT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 0);
  ASSERT_EQ(GetSysCfg(SYSCFG_ALL, nullptr, 0), 1);
  EXPECT_EQ(Bytes(b.PERI, 16), device_->Block("PERI"));
  const auto ip = device_->Block("IP");
  EXPECT_NE(ip[0], 0);  // the device fills what the client does not read
  // Sent back unchanged, the device keeps its own bytes.
  ASSERT_EQ(SetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP), 0), 1);
  ASSERT_EQ(SetSysCfg(SYSCFG_PERI, b.PERI, sizeof(b.PERI), 0), 1);
  EXPECT_EQ(device_->Block("IP"), ip);
  EXPECT_EQ(Bytes(b.PERI, 16), device_->Block("PERI"));
}

TEST_F(SysCfgTest, EmptyCookieAndNoDevice) {
  Start("626M", "");
  ClearSessionCookie();
  SysCfgBlockSet& b = app_.SysCfgBlocks;
  GetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP));
  SetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP), 0);
  for (const auto& r : device_->RequestLog()) EXPECT_FALSE(r.Has("Cookie")) << r.path;
  device_->Stop();
  EXPECT_EQ(SetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP), 0), 0);
  EXPECT_EQ(GetSysCfg(SYSCFG_IP, b.IP, sizeof(b.IP)), 0);
}

}  // namespace
