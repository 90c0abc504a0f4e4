#include "core/login_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/sys_cfg.h"
#include "core/app_state.h"
#include "emu/device.h"
#include "w32/testkit_msgbox.h"

namespace {

// ---- the reply rules, on reply texts ----

class ReplyTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lpApp = &app_;
    ClearSessionCookie();
  }
  void TearDown() override { g_lpApp = nullptr; }
  CAppState app_;
};

TEST_F(ReplyTextTest, ValueRuleBoundsAndEnds) {
  struct Case {
    std::string reply, key;
    bool skip;
    const char* expected;  // null: key absent
  };
  const std::string longValue(300, 'v');
  const std::vector<Case> cases = {
      {"A=1;B=2;", "B=", false, "2"},
      {"B=last", "B=", false, "last"},  // no ";": to the end
      {"LIFETIME=30;", "LIFETIME", true, "30"},
      {"LIFETIME", "LIFETIME", true, ""},              // key at the very end
      {"XMID=5;MID=6;", "MID", true, "5"},             // first occurrence anywhere
      {"K=" + longValue + ";", "K=", false, nullptr},  // checked below: 255 characters
      {"A=1;", "Z=", false, nullptr},
  };
  for (const Case& c : cases) {
    char value[REPLY_VALUE_SIZE] = "untouched";
    const char* end = FindReplyValue(c.reply.c_str(), c.key.c_str(), c.skip, value, sizeof(value));
    if (c.key == "K=") {
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(std::string(value), std::string(255, 'v'));
    } else if (!c.expected) {
      EXPECT_EQ(end, nullptr) << c.reply;
      EXPECT_STREQ(value, "untouched");
    } else {
      ASSERT_NE(end, nullptr) << c.reply;
      EXPECT_STREQ(value, c.expected) << c.reply;
    }
  }
}

TEST_F(ReplyTextTest, MissingSessionAndOverlongCookie) {
  EXPECT_EQ(ReadLoginReply("Product-ID=626M;", LoginFlavour::kReLogin), LoginOutcome::kNoSession);
  EXPECT_TRUE(app_.str_ProductID.IsEmpty());
  const std::string reply = "Session-ID=" + std::string(100, 'Z') + ";Product-ID=626M;";
  ASSERT_EQ(ReadLoginReply(reply.c_str(), LoginFlavour::kReLogin), LoginOutcome::kSuccess);
  EXPECT_EQ(std::string(g_szSessionCookie), std::string(63, 'Z'));
  EXPECT_EQ(ReadLoginReply("Session-ID=1;Product-ID=626m;", LoginFlavour::kLoginDialog),
            LoginOutcome::kUnsupportedDevice);
}

TEST_F(ReplyTextTest, RetrOnNewerFirstFamilyNeedsTheCapability) {
  app_.str_ProductID = "626M";
  struct Case {
    const char* firmware;
    w32::DWORD capabilities;
    bool read;
  };
  for (const Case& c : {Case{"1035", 0x6, false}, Case{"1035", 0x1, true}, Case{"1034", 0x0, true},
                        Case{"10x", 0x0, false}}) {
    app_.str_FWVersion = c.firmware;
    app_.dw_CapabilityBits = c.capabilities;
    ReadDeviceInfoReply("LINKDEVICE=14;RETR=1;", LoginFlavour::kReLogin);
    EXPECT_EQ(app_.C_ControlD.GetState().retr, c.read ? 1 : 0) << c.firmware;
    EXPECT_EQ(app_.C_ControlD.GetCurrentDvrType(), c.read ? 19 : 14) << c.firmware;
  }
}

// ---- the exchange against the emulated device ----

class LoginExchangeTest : public ::testing::Test {
 protected:
  void Start(emu::DeviceConfig cfg) {
    device_ = std::make_unique<emu::Device>(std::move(cfg));
    device_->Start();
    g_lpApp = &app_;
    CSettingINI& s = app_.C_SettingINI;
    s.m_strServerName = "127.0.0.1";
    s.m_wWebPort = device_->WebPort();
    s.m_strUsername = "admin";
    s.m_strPassword = "admin";
  }
  void TearDown() override {
    if (device_) device_->Stop();
    g_lpApp = nullptr;
  }
  emu::Request LastRequest(const std::string& path) {
    for (const auto& r : device_->RequestLog()) {
      if (r.path == path) last_ = r;
    }
    return last_;
  }
  std::unique_ptr<emu::Device> device_;
  CAppState app_;
  emu::Request last_;
};

// ---- replies the device sends in place of its own ----

// A device whose next reply to `path` is `body`. The cookie it hands out may
// be cut short by the client, so it does not check cookies.
emu::DeviceConfig DeviceAnswering(const char* model, const char* firmware) {
  emu::DeviceConfig cfg;
  cfg.model = model;
  cfg.firmware = firmware;
  cfg.check_cookies = false;
  return cfg;
}

emu::Fault ReplyBody(const char* path, std::string body) {
  emu::Fault f;
  f.kind = emu::Fault::Kind::kReply;
  f.mode = "body";
  f.path = path;
  f.body = std::move(body);
  return f;
}

struct LoginReplyCase {
  const char* name;
  std::string reply;
  std::string cookie, firmware, product, host;
  int mac1, mac2;  // -1: the settings keep their previous 7 and 8
};

class LoginReplyTest : public LoginExchangeTest,
                       public ::testing::WithParamInterface<LoginReplyCase> {};

TEST_P(LoginReplyTest, FillsTheStateAndSendsTheCookieBack) {
  const LoginReplyCase& c = GetParam();
  Start(DeviceAnswering("652M", "1013"));
  device_->AddFault(ReplyBody("/Login.cgi", c.reply));
  CSettingINI& s = app_.C_SettingINI;
  s.m_wLastConnectionMAC1 = 7;
  s.m_wLastConnectionMAC2 = 8;

  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_EQ(std::string(GetSessionCookie()), c.cookie);
  EXPECT_EQ(g_szSessionCookie[SESSION_COOKIE_SIZE - 1], 0);
  EXPECT_EQ(LastRequest("/Getdeviceinfo.cgi").Param("Cookie"), c.cookie);
  EXPECT_EQ(std::string(app_.str_FWVersion), c.firmware);
  EXPECT_EQ(std::string(app_.str_ProductID), c.product);
  EXPECT_EQ(std::string(app_.str_HostName), c.host);
  EXPECT_EQ(s.m_wLastConnectionMAC1, c.mac1 < 0 ? 7 : c.mac1);
  EXPECT_EQ(s.m_wLastConnectionMAC2, c.mac2 < 0 ? 8 : c.mac2);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LoginReplyTest,
    ::testing::Values(LoginReplyCase{"InOrder",
                                     "Session-ID=S1;Firmware-Version=1046;Product-ID=626M;"
                                     "MAC-Address=00112233AABB;Host-Name=DVR;",
                                     "S1", "1046", "626M", "DVR", 170, 187},
                      LoginReplyCase{"Reversed",
                                     "Host-Name=DVR;MAC-Address=0011223344AB;Product-ID=652M;"
                                     "Firmware-Version=1013;Session-ID=S2;",
                                     "S2", "1013", "652M", "DVR", 0x44, 0xAB},
                      // Cookie and values beyond their buffers are cut, never overrun them.
                      LoginReplyCase{
                          "OverlongCookieAndValue",
                          "Session-ID=" + std::string(100, 'C') +
                              ";Firmware-Version=" + std::string(400, '9') + ";Product-ID=830T;",
                          std::string(63, 'C'), std::string(255, '9'), "830T", "", -1, -1},
                      // The last value of a reply may end without ";".
                      LoginReplyCase{"LastValueWithoutSemicolon", "Session-ID=S3;Host-Name=far-dvr",
                                     "S3", "", "", "far-dvr", -1, -1},
                      // Not twelve characters: the last connection's bytes stay.
                      LoginReplyCase{"ShortMac", "Session-ID=S4;MAC-Address=0011223344A;", "S4", "",
                                     "", "", -1, -1},
                      LoginReplyCase{"LongMac", "Session-ID=S5;MAC-Address=0011223344AABB;", "S5",
                                     "", "", "", -1, -1},
                      // Twelve characters that are not all hex digits give 0.
                      LoginReplyCase{"NotHexMac", "Session-ID=S6;MAC-Address=0011223344GG;", "S6",
                                     "", "", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnitCase {
  const char* name;
  const char* reply;
  const char* product;
  std::vector<std::vector<int>> units;  // {line speed, id, type, flags}
  int retr;
};

class DeviceInfoUnitsTest : public LoginExchangeTest,
                            public ::testing::WithParamInterface<UnitCase> {};

TEST_P(DeviceInfoUnitsTest, FillsTheUnitList) {
  const UnitCase& c = GetParam();
  Start(DeviceAnswering(c.product, "1000"));
  device_->AddFault(ReplyBody("/Getdeviceinfo.cgi", c.reply));
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  const auto state = app_.C_ControlD.GetState();
  ASSERT_EQ(state.count, c.units.size());
  for (size_t i = 0; i < c.units.size(); ++i) {
    const LinkedUnit& u = g_LinkedUnits[i];
    EXPECT_EQ((std::vector<int>{u.lLineSpeed, u.bId, u.bType, u.wFlags}), c.units[i]) << i;
  }
  EXPECT_EQ(state.retr, c.retr);
}

constexpr int kDvr = UNIT_VALID | UNIT_KIND_DVR;
constexpr int kExt = UNIT_VALID | UNIT_KIND_EXTERNAL;
INSTANTIATE_TEST_SUITE_P(
    Replies, DeviceInfoUnitsTest,
    ::testing::Values(
        UnitCase{"Masters",
                 "LIFETIME=-1;MASTERNUM=2;MID=1;MTYPE=1;MID=2;MTYPE=14;",
                 "652M",
                 {{2400, 1, 11, kDvr}, {2400, 2, 14, kDvr}},
                 0},
        UnitCase{
            "LinkWins", "LINKDEVICE=10;MASTERNUM=1;MID=4;MTYPE=5;", "830T", {{0, 0, 10, kDvr}}, 0},
        UnitCase{"MasterWithoutMidKeepsId",
                 "MASTERNUM=2;MID=5;MTYPE=3;MTYPE=4;",
                 "652M",
                 {{2400, 5, 3, kDvr}, {2400, 5, 4, kDvr}},
                 0},
        UnitCase{"RetrOwnUnit", "LINKDEVICE=14;RETR=1;", "626M", {{0, 0, 19, kDvr}}, 1},
        UnitCase{"RetrLastMaster",
                 "MASTERNUM=2;MID=1;MTYPE=14;MID=2;MTYPE=21;RETR=0;",
                 "351H",
                 {{0, 0, 23, kDvr}},
                 0},
        UnitCase{"RetrOtherType", "LINKDEVICE=10;RETR=2;", "618M", {}, 2},
        UnitCase{"SlavesExternal",
                 "MULTICH=0;SLAVENUM=2;SID=3;STYPE=1;SPROTOCOL=1;SID=4;STYPE=1;SPROTOCOL=0;",
                 "626M",
                 {{2400, 3, 18, kExt}, {2400, 4, 11, kExt}},
                 0},
        UnitCase{"SlavesMultiChannel",
                 "MULTICH=1;SLAVENUM=1;SID=9;STYPE=8;SPROTOCOL=1;",
                 "626M",
                 {{2400, 9, 8, kDvr}},
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginExchangeTest, AbsentDeviceInfoKeysKeepOrClear) {
  Start(DeviceAnswering("626M", "1000"));
  device_->AddFault(ReplyBody("/Getdeviceinfo.cgi", "VIDEOMODE=1;USERLEVEL=20;Boot-Version=B1;"));
  app_.dw_LifeTime = 45;
  app_.b_MultiChannel = 1;
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_EQ(app_.dw_LifeTime, 45);
  EXPECT_EQ(app_.b_MultiChannel, 0);
  EXPECT_EQ(app_.b_VideoMode, 1);
  EXPECT_EQ(app_.w_UserLevel, 20);  // the device information overrides the login's 30
  EXPECT_EQ(app_.str_BootVersion, "B1");
  device_->AddFault(ReplyBody("/Getdeviceinfo.cgi", "LIFETIME=12;"));
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_EQ(app_.dw_LifeTime, 12);
  EXPECT_EQ(app_.w_UserLevel, 30);
}

struct FamilyCase {
  const char* model;
  const char* firmware;
  bool multich;
  int channel;      // "Selected Channel" before the login
  int sentChannel;  // CH of the device-information request
  bool newHeader;
  int currentType;  // type of the unit made current
};

class LoginFamilyTest : public LoginExchangeTest,
                        public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(LoginFamilyTest, FillsTheStateForEachFamily) {
  const FamilyCase& c = GetParam();
  emu::DeviceConfig cfg;
  cfg.model = c.model;
  cfg.firmware = c.firmware;
  cfg.multich = c.multich;
  cfg.mac = "00112233AABB";
  cfg.capabilities = 0x7;  // R.E.T.R. reported on newer first-family firmware
  Start(cfg);
  app_.C_SettingINI.m_bSelectedChannel = static_cast<w32::BYTE>(c.channel);

  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_SUCCESS);
  EXPECT_EQ(app_.str_ProductID, c.model);
  EXPECT_EQ(app_.str_FWVersion, c.firmware);
  EXPECT_EQ(app_.C_SettingINI.m_wLastConnectionMAC1, 170);
  EXPECT_EQ(app_.C_SettingINI.m_wLastConnectionMAC2, 187);
  EXPECT_EQ(app_.w_UserLevel, 30);
  EXPECT_EQ(app_.dw_LifeTime, -1);

  const emu::Request info = LastRequest("/Getdeviceinfo.cgi");
  EXPECT_EQ(info.Param("Cookie"), std::string(GetSessionCookie()));
  EXPECT_FALSE(info.Param("Cookie").empty());
  EXPECT_EQ(info.Param("CH"), std::to_string(c.sentChannel));
  EXPECT_EQ(info.Has("NEWHR"), c.newHeader);
  EXPECT_EQ(app_.f_NewFrameHeader, c.newHeader ? 1 : 0);
  EXPECT_EQ(app_.C_SettingINI.m_bSelectedChannel, c.sentChannel);
  EXPECT_EQ(app_.C_ControlD.GetCurrentType(), c.currentType);
  EXPECT_EQ(app_.C_ControlD.IsCurrentDvr(), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, LoginFamilyTest,
                         ::testing::Values(FamilyCase{"626M", "1045", false, 17, 0, false, 19},
                                           FamilyCase{"626M", "1046", false, 3, 3, true, 19},
                                           FamilyCase{"618M", "1078", false, 9, 0, true, 22},
                                           FamilyCase{"614M", "1078", false, 5, 0, true, 23},
                                           FamilyCase{"652M", "1005", false, 0, 1, false, 10},
                                           FamilyCase{"652M", "1006", false, 3, 1, true, 10},
                                           FamilyCase{"652M", "1013", false, 2, 2, true, 10},
                                           FamilyCase{"830T", "0001", false, 1, 1, true, 10},
                                           FamilyCase{"351H", "1007", false, 40, 40, false, 24}));

TEST_F(LoginExchangeTest, CapabilityWordFromInfBlock) {
  for (const char* fw : {"1034", "1035"}) {
    emu::DeviceConfig cfg;
    cfg.model = "626M";
    cfg.firmware = fw;
    cfg.capabilities = 0x12345681;
    Start(cfg);
    app_.dw_CapabilityBits = 0;
    ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
    const bool read = std::string(fw) == "1035";
    EXPECT_EQ(app_.dw_CapabilityBits, read ? 0x12345681u : 0u) << fw;
    EXPECT_EQ(LastRequest("/GetSysCfg.cgi").Param("Option"), read ? "INF" : "") << fw;
    device_->Stop();
    last_ = {};
  }
}

TEST_F(LoginExchangeTest, BusyRefusedAndFailedDeviceInfo) {
  emu::DeviceConfig cfg;
  cfg.max_users = 50;  // busy only when the fault says so
  Start(cfg);
  device_->AddFault("login-busy count=1");
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kBusy);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_BUSY);

  app_.C_SettingINI.m_strPassword = "wrong";
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kLoginFailed);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_FAILED);
  EXPECT_EQ(g_szSessionCookie[0], 0);

  app_.C_SettingINI.m_strPassword = "admin";
  device_->AddFault("deviceinfo-fail count=1");
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kDeviceInfoFailed);
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);

  // No session identifier: the login that had succeeded counts as failed.
  device_->AddFault(ReplyBody("/Login.cgi", "Product-ID=626M;"));
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kNoSession);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_FAILED);
  // An empty device information, and replies larger than the reply buffer.
  device_->AddFault(ReplyBody("/Getdeviceinfo.cgi", ""));
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kDeviceInfoFailed);
  device_->AddFault(ReplyBody("/Getdeviceinfo.cgi", "LIFETIME=7;" + std::string(1500, 'x')));
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kDeviceInfoFailed);
  device_->AddFault(ReplyBody("/Login.cgi", "Session-ID=S;" + std::string(1500, 'x')));
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kLoginFailed);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_FAILED);
}

TEST_F(LoginExchangeTest, WorkerAndDialogFlavours) {
  emu::DeviceConfig cfg;
  cfg.model = "626M";
  cfg.firmware = "1078";
  Start(cfg);
  app_.C_SettingINI.m_wLastConnectionMAC1 = 5;
  LoginExchangeParams worker;
  worker.flavour = LoginFlavour::kLoginWorker;
  worker.strUserName = "admin";
  worker.strPassword = "admin";
  app_.w_LoginResult = 77;
  ASSERT_EQ(PerformLoginExchange(worker), LoginOutcome::kSuccess);
  EXPECT_EQ(app_.w_LoginResult, 77);
  EXPECT_EQ(app_.C_SettingINI.m_wLastConnectionMAC1, 5);
  const emu::Request info = LastRequest("/Getdeviceinfo.cgi");
  EXPECT_TRUE(info.Has("RES"));
  EXPECT_FALSE(info.Has("CH"));
  EXPECT_FALSE(info.Has("NEWHR"));
  EXPECT_EQ(app_.C_ControlD.GetState().count, 0);

  device_->ClearRequestLog();
  LoginExchangeParams dialog;
  dialog.flavour = LoginFlavour::kLoginDialog;
  ASSERT_EQ(PerformLoginExchange(dialog), LoginOutcome::kSuccess);
  EXPECT_EQ(app_.w_LoginResult, LOGIN_RESULT_SUCCESS);
  ASSERT_EQ(device_->RequestLog().size(), 1u);
  EXPECT_EQ(device_->RequestLog()[0].path, "/Login.cgi");
}

TEST_F(LoginExchangeTest, LoginToDottedAddressForgetsEarlierHostName) {
  Start({});
  CSettingINI& s = app_.C_SettingINI;
  std::strcpy(s.m_szHostName, "earlier-dvr");
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_EQ(s.m_szHostName[0], 0);
  EXPECT_EQ(s.m_strServerName, "127.0.0.1");

  // A login by name keeps the name; a further login to the address it was
  // resolved to (a re-login attempt) still does, another address does not.
  s.m_strServerName = "localhost";
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_STREQ(s.m_szHostName, "localhost");
  EXPECT_EQ(s.m_strServerName, "127.0.0.1");
  ASSERT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  EXPECT_STREQ(s.m_szHostName, "localhost");
  s.m_strServerName = "127.0.0.2";  // nothing listens there
  EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kLoginFailed);
  EXPECT_EQ(s.m_szHostName[0], 0);
}

TEST_F(LoginExchangeTest, SessionTextsReadWhileLoginsRun) {
  // The re-login thread logs in by name while other threads send commands
  // with the cookie and the server address and save the settings.
  emu::DeviceConfig cfg;
  cfg.max_users = 50;  // every login opens a session of its own
  Start(cfg);
  w32::testkit::MessageBoxRecorder boxes;
  CSettingINI& s = app_.C_SettingINI;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    w32::BYTE block[24];
    while (!stop) {
      GetSysCfg(SYSCFG_IP, block, sizeof(block));
      CString saved;
      {
        std::lock_guard<std::mutex> guard(SessionTextLock());
        saved = s.m_szHostName[0] ? CString(s.m_szHostName) : s.m_strServerName;
      }
      EXPECT_TRUE(saved == "localhost" || saved == "127.0.0.1") << saved.GetString();
    }
  });
  for (int i = 0; i < 10; ++i) {
    {
      // What the re-login thread does before an attempt: the name goes back.
      std::lock_guard<std::mutex> guard(SessionTextLock());
      s.m_strServerName = "localhost";
    }
    EXPECT_EQ(PerformLoginExchange({}), LoginOutcome::kSuccess);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_STREQ(s.m_szHostName, "localhost");
  EXPECT_EQ(s.m_strServerName, "127.0.0.1");
  EXPECT_EQ(LastRequest("/Getdeviceinfo.cgi").Param("Cookie"), std::string(GetSessionCookie()));
}

}  // namespace
