// The login and device-information replies and the value finder. The first
// byte picks the flavour; the rest is the reply text. Invariants: a value
// found is a terminated copy of the reply's bytes right after the key, cut
// at ";" and at the buffer; reading the same reply into two fresh states
// gives the same facts.
#include <cstring>
#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/login_exchange.h"
#include "fuzz_util.h"

namespace {

struct Facts {
  std::string cookie, fw, product, mac, host, boot, v2041, fpga;
  long lifetime = 0;
  int multich = 0, video = 0, level = 0;
  CControlDevice::State units{};
  bool operator==(const Facts& o) const {
    return cookie == o.cookie && fw == o.fw && product == o.product && mac == o.mac &&
           host == o.host && boot == o.boot && v2041 == o.v2041 && fpga == o.fpga &&
           lifetime == o.lifetime && multich == o.multich && video == o.video && level == o.level &&
           std::memcmp(&units, &o.units, sizeof units) == 0;
  }
};

Facts Read(const char* reply, LoginFlavour flavour, bool login, LoginOutcome* outcome) {
  auto app = std::make_unique<CAppState>();
  g_lpApp = app.get();
  ClearSessionCookie();
  Facts f;
  if (login)
    *outcome = ReadLoginReply(reply, flavour);
  else
    ReadDeviceInfoReply(reply, flavour);
  f.cookie = static_cast<const char*>(GetSessionCookie());
  f.fw = static_cast<const char*>(app->str_FWVersion);
  f.product = static_cast<const char*>(app->str_ProductID);
  f.mac.assign(app->str_MacAddress, sizeof app->str_MacAddress);
  f.host = static_cast<const char*>(app->str_HostName);
  f.boot = static_cast<const char*>(app->str_BootVersion);
  f.v2041 = static_cast<const char*>(app->str_2041Version);
  f.fpga = static_cast<const char*>(app->str_FPGAVersion);
  f.lifetime = app->dw_LifeTime;
  f.multich = app->b_MultiChannel;
  f.video = app->b_VideoMode;
  f.level = app->w_UserLevel;
  std::memset(&f.units, 0, sizeof f.units);
  f.units = app->C_ControlD.GetState();
  g_lpApp = nullptr;
  return f;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"login", std::string(1, '\0') + "Session-ID=1A2B3C4D;Firmware-Version=1078;Product-ID=626M;"
                                       "MAC-Address=0011223344AB;Host-Name=DVR1;"},
      {"login_dialog", std::string(1, '\2') +
                           "Session-ID=00000001;Firmware-Version=1013;Product-ID=652M;"
                           "MAC-Address=0011223344AB;Host-Name=DVR1;"},
      {"info_626m", std::string(1, '\3') +
                        "LIFETIME=-1;MULTICH=0;LINKDEVICE=14;RETR=1;VIDEOMODE=0;USERLEVEL=30;"
                        "Boot-Version=B1078;2041-Version=2041A;FPGA-Version=F102;SLAVENUM=2;"
                        "SID=1;STYPE=1;SPROTOCOL=0;SID=2;STYPE=0;SPROTOCOL=0;"},
      {"info_652m", std::string(1, '\4') +
                        "LIFETIME=30;MASTERNUM=2;MID=1;MTYPE=10;MID=2;MTYPE=10;VIDEOMODE=1;"
                        "USERLEVEL=10;Boot-Version=B1013;2041-Version=2041A;FPGA-Version=F102;"},
      {"info_worker", std::string(1, '\5') + "LIFETIME=5;LINKDEVICE=24;VIDEOMODE=0;USERLEVEL=20;"},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0];
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* text = reply.c_str();  // stops at the first 0 byte, as a received reply does
  const LoginFlavour flavour = mode % 3 == 0   ? LoginFlavour::kReLogin
                               : mode % 3 == 1 ? LoginFlavour::kLoginWorker
                                               : LoginFlavour::kLoginDialog;

  // The value finder, into a buffer of exactly its size.
  static const char* const kKeys[] = {
      "Session-ID=", "MAC-Address=", "LIFETIME", "MID", "SID", ";", ""};
  const char* key = kKeys[(mode >> 2) % 7];
  const size_t cap = 1 + (mode >> 5);  // 1..8, and 256 below
  for (size_t capacity : {cap, REPLY_VALUE_SIZE}) {
    auto value = std::make_unique<char[]>(capacity);
    std::memset(value.get(), 'u', capacity);
    const bool skip = (mode & 2) != 0;
    const char* end = FindReplyValue(text, key, skip, value.get(), capacity);
    const char* at = std::strstr(text, key);
    FUZZ_CHECK((end == nullptr) == (at == nullptr), key);
    if (end) {
      const size_t len = strnlen(value.get(), capacity);
      FUZZ_CHECK(len < capacity, "value not terminated");
      FUZZ_CHECK(end >= at && end <= text + std::strlen(text), "value end outside the reply");
      FUZZ_CHECK(std::memchr(value.get(), ';', len) == nullptr, "value holds ';'");
      FUZZ_CHECK(*end == ';' || *end == '\0', "value end is not ';' or the end");
    }
  }

  const bool login = (mode & 1) == 0;
  LoginOutcome a{}, b{};
  const Facts first = Read(text, flavour, login, &a);
  const Facts second = Read(text, flavour, login, &b);
  FUZZ_CHECK(first == second && a == b, "the same reply read twice gave different facts");
  FUZZ_CHECK(first.cookie.size() < 64, "cookie longer than 63 characters");
  return 0;
}
