// The emulated device, driven over real sockets by the raw client of this
// folder.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>

#include "../core/network_namespace.h"
#include "emu/device.h"
#include "raw_client.h"

namespace {

using namespace std::chrono_literals;
using emutest::Command;
using emutest::Conn;
using emutest::Frame;
using emutest::Login;
using emutest::RawHead;
using emutest::ReadFrame;

emu::DeviceConfig Config(const std::string& model = "626M") {
  emu::DeviceConfig c;
  c.model = model;
  c.fps = 50;
  c.reboot_ms = 100;
  return c;
}

std::string Value(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return "<absent>";
  return text.substr(at + key.size() + 1, text.find(';', at) - at - key.size() - 1);
}

bool IsBaselineJpeg(const std::vector<uint8_t>& img) {
  return img.size() > 4 && img[0] == 0xFF && img[1] == 0xD8 && img[2] == 0xFF && img[3] == 0xDB &&
         img[img.size() - 2] == 0xFF && img.back() == 0xD9;
}

TEST(EmulatorLogin, GoodAndBadPasswordsAndTheRequestLog) {
  emu::Device dev(Config());
  dev.Start();
  const auto ok = Command(dev.WebPort(), "/Login.cgi?Username=admin&Password=admin");
  EXPECT_EQ(ok.status, 200);
  EXPECT_NE(ok.head.find("Content-Length: " + std::to_string(ok.body.size()) + "\r\n"),
            std::string::npos);
  EXPECT_LE(ok.body.size(), 255u);
  EXPECT_EQ(Value(ok.body, "Product-ID"), "626M");
  EXPECT_EQ(Value(ok.body, "Firmware-Version"), "1078");
  EXPECT_EQ(Value(ok.body, "MAC-Address"), "0011223344AB");
  EXPECT_EQ(Value(ok.body, "Session-ID").size(), 8u);

  int status = 0;
  EXPECT_EQ(Login(dev.WebPort(), "admin", "wrong", &status), "");
  EXPECT_EQ(status, 401);
  // A command without a live session is refused.
  EXPECT_EQ(Command(dev.WebPort(), "/GetColor.cgi?Cookie=NOPE").status, 401);

  ASSERT_TRUE(dev.WaitForRequests(3, 5s));
  const auto log = dev.RequestLog();
  EXPECT_EQ(log[1].Param("Password"), "wrong");
  EXPECT_EQ(log[0].raw.rfind("GET /Login.cgi?Username=admin&Password=admin HTTP/1.1\r\n", 0), 0u);
}

TEST(EmulatorLogin, UnescapedNamesAndPasswords) {
  auto cfg = Config();
  cfg.accounts = {{"op&1", "p=w&x y", 20, -1}};
  emu::Device dev(cfg);
  dev.Start();
  const auto r = Command(dev.WebPort(), "/Login.cgi?Username=op&1&Password=p=w&x y");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(Value(r.body, "Session-ID"), "<absent>");
  EXPECT_EQ(Command(dev.WebPort(), "/Login.cgi?Username=op&1&Password=p=w").status, 401);
}

TEST(EmulatorLogin, BusyUntilSessionsRetire) {
  auto cfg = Config();
  cfg.max_users = 1;
  emu::Device dev(cfg);
  dev.Start();
  ASSERT_NE(Login(dev.WebPort(), "admin", "admin"), "");
  int status = 0;
  EXPECT_EQ(Login(dev.WebPort(), "user", "user", &status), "");
  EXPECT_EQ(status, 202);
  dev.RetireSessions();
  EXPECT_NE(Login(dev.WebPort(), "user", "user"), "");

  // A scripted busy answer, once.
  dev.RetireSessions();
  dev.AddFault("login-busy count=1");
  EXPECT_EQ(Login(dev.WebPort(), "admin", "admin", &status), "");
  EXPECT_EQ(status, 202);
  EXPECT_NE(Login(dev.WebPort(), "admin", "admin"), "");
}

struct ModelCase {
  const char* model;
  const char* unit_key;  // LINKDEVICE or MASTERNUM
  bool multich_key;
  size_t all_size;
};

class EmulatorModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(EmulatorModels, DeviceInformationAndAllBlocks) {
  const ModelCase& m = GetParam();
  emu::Device dev(Config(m.model));
  dev.Start();
  const auto login = Command(dev.WebPort(), "/Login.cgi?Username=admin&Password=admin");
  EXPECT_EQ(Value(login.body, "Product-ID"), m.model);
  EXPECT_EQ(Value(login.body, "Firmware-Version"), emu::DefaultFirmware(m.model));
  const std::string c = Value(login.body, "Session-ID");

  const auto info = Command(dev.WebPort(), "/Getdeviceinfo.cgi?Cookie=" + c + "&RES=1&QUA=0&CH=1");
  ASSERT_EQ(info.status, 200);
  EXPECT_LT(info.body.size(), 1024u);
  EXPECT_NE(Value(info.body, m.unit_key), "<absent>");
  EXPECT_EQ(Value(info.body, "MULTICH") != "<absent>", m.multich_key);
  EXPECT_EQ(Value(info.body, "USERLEVEL"), "30");
  EXPECT_EQ(Value(info.body, "LIFETIME"), "-1");
  EXPECT_EQ(Value(info.body, "VIDEOMODE"), "0");

  const auto all = Command(dev.WebPort(), "/GetSysCfg.cgi?Option=ALL&Size=0&Cookie=" + c);
  ASSERT_EQ(all.status, 200);
  EXPECT_EQ(all.body.size(), m.all_size);
  EXPECT_EQ(all.body.substr(24, 4), std::string(m.model));  // INF model name
  // Capability masks 1 (R.E.T.R. honoured) and 2 (PTZ hot point) by default.
  EXPECT_EQ(all.body[20] & 3, 3);
}

INSTANTIATE_TEST_SUITE_P(All, EmulatorModels,
                         ::testing::Values(ModelCase{"626M", "LINKDEVICE", true, 2284},
                                           ModelCase{"614M", "LINKDEVICE", true, 2284},
                                           ModelCase{"652M", "MASTERNUM", false, 1376},
                                           ModelCase{"830T", "LINKDEVICE", false, 1376},
                                           ModelCase{"353H", "LINKDEVICE", false, 1376}),
                         [](const auto& info) { return std::string(info.param.model); });

TEST(EmulatorConfig, BlockReadWriteRead) {
  emu::Device dev(Config());
  dev.Start();
  const std::string c = Login(dev.WebPort(), "admin", "admin");
  const std::string get = "/GetSysCfg.cgi?Option=SYSTEM&Size=36&Cookie=" + c;
  auto before = Command(dev.WebPort(), get);
  ASSERT_EQ(before.status, 200);
  ASSERT_EQ(before.body.size(), 36u);
  std::string changed = before.body;
  std::memcpy(&changed[20], "GATE\0", 5);
  EXPECT_EQ(Command(dev.WebPort(), "/SetSysCfg.cgi?Option=SYSTEM&Cookie=" + c, changed).status,
            200);
  EXPECT_EQ(Command(dev.WebPort(), get).body, changed);
  // A block of the wrong size is refused and changes nothing.
  EXPECT_EQ(Command(dev.WebPort(), "/SetSysCfg.cgi?Option=SYSTEM&Cookie=" + c, std::string(10, 'x'))
                .status,
            400);
  EXPECT_EQ(Command(dev.WebPort(), get).body, changed);

  // The accounts block decides who may log in.
  auto secure = dev.Block("SECURE");
  std::memcpy(&secure[88], "s3cret\0", 7);
  dev.SetBlock("SECURE", secure);
  EXPECT_EQ(Login(dev.WebPort(), "admin", "admin"), "");
  EXPECT_NE(Login(dev.WebPort(), "admin", "s3cret"), "");
}

TEST(EmulatorConfig, PtzQueryListsEveryChannelOfTheSerialLine) {
  emu::Device dev(Config("614M"));
  dev.Start();
  auto rs = dev.Block("RS485");
  std::fill(rs.begin() + 28, rs.begin() + 60, 0);  // every channel a plain camera...
  rs[12 + 2] = 7;                                  // ...but channel 3: a Pelco PTZ of id 7
  rs[28 + 2] = 1;
  rs[44 + 2] = 1;
  dev.SetBlock("RS485", rs);
  const std::string c = Login(dev.WebPort(), "admin", "admin");
  const std::string units =
      "SLAVENUM=4;SID=1;STYPE=0;SPROTOCOL=0;SID=2;STYPE=0;SPROTOCOL=0;SID=7;STYPE=1;SPROTOCOL=1;"
      "SID=4;STYPE=0;SPROTOCOL=0;";
  EXPECT_EQ(Command(dev.WebPort(), "/PTZReset.cgi?Cookie=" + c).body, units);
  const auto info = Command(dev.WebPort(), "/Getdeviceinfo.cgi?Cookie=" + c + "&RES=0&QUA=0&CH=0");
  EXPECT_NE(info.body.find(units), std::string::npos) << info.body;
}

struct StreamCase {
  const char* model;
  bool new_header;
};

class EmulatorStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(EmulatorStream, FramesCarryHeaderStateAndBaselineJpegs) {
  const StreamCase& sc = GetParam();
  emu::Device dev(Config(sc.model));
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  ASSERT_EQ(Command(port, "/Getdeviceinfo.cgi?Cookie=" + c + "&RES=0&QUA=0&CH=1" +
                              (sc.new_header ? "&NEWHR=1" : ""))
                .status,
            200);
  Conn stream(port);
  stream.Send(RawHead("/Getvideo.cgi?Cookie=" + c));
  const bool is830 = std::string(sc.model) == "830T";
  Frame f;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ReadFrame(stream, sc.new_header, is830 && sc.new_header, &f)) << "frame " << i;
    EXPECT_TRUE(IsBaselineJpeg(f.image));
    EXPECT_EQ(f.channel, 1);
    EXPECT_EQ(f.users, 1);
    EXPECT_FALSE(f.has_motion);  // no event word without an event
    EXPECT_EQ((f.date >> 26) + 2000 >= 2024, true);
  }
  EXPECT_EQ(f.has_retr, std::string(sc.model) == "626M");

  // Device-side changes show up in the following headers.
  const int target = is830 ? 1 : 2;
  Command(port, "/SetChannel.cgi?Cookie=" + c + "&CH=" + std::to_string(target));
  Command(port, "/SetRetr.cgi?Cookie=" + c + "&SET=0");
  Command(port, "/OV9653Rotate.cgi?Cookie=" + c + "&HR=1&VR=0");
  // Frames already on their way show the old state; read on until the new one.
  auto changed = [&] {
    return f.channel == target && (!f.has_retr || f.retr == 0) && (!is830 || f.sensor == 0x80);
  };
  for (int i = 0; i < 200 && !changed(); ++i)
    ASSERT_TRUE(ReadFrame(stream, sc.new_header, is830 && sc.new_header, &f));
  EXPECT_EQ(f.channel, target);
  if (f.has_retr) {
    EXPECT_EQ(f.retr, 0);
  }
  if (is830) {
    EXPECT_EQ(f.sensor, 0x80);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EmulatorStream,
                         ::testing::Values(StreamCase{"626M", true}, StreamCase{"626M", false},
                                           StreamCase{"652M", true}, StreamCase{"830T", true}),
                         [](const auto& info) {
                           return std::string(info.param.model) +
                                  (info.param.new_header ? "New" : "Old");
                         });

TEST(EmulatorStream, ScriptedEventsLossAndDrop) {
  emu::Device dev(Config("652M"));
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  Command(port, "/Getdeviceinfo.cgi?Cookie=" + c + "&RES=1&QUA=2&CH=1&NEWHR=1");
  dev.AddFault("event mode=motion bits=0x2 at=1 frames=2");
  dev.AddFault("event mode=video-loss at=3 frames=1");
  dev.AddFault("stream mode=drop at=5");
  Conn stream(port);
  stream.Send(RawHead("/Getvideo.cgi?Cookie=" + c));
  Frame f;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(ReadFrame(stream, true, false, &f)) << i;
    EXPECT_EQ(f.has_motion, i == 1 || i == 2) << i;
    if (f.has_motion) {
      EXPECT_EQ(f.motion, 2);
    }
    EXPECT_EQ(f.no_image, i == 3) << i;
    EXPECT_TRUE(IsBaselineJpeg(f.image));
  }
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_TRUE(dev.WaitUntil([&] { return !dev.Streams().at(0).open; }, 5s));
  // The drop was used up: the next stream keeps flowing.
  Conn again(port);
  again.Send(RawHead("/Getvideo.cgi?Cookie=" + c));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(ReadFrame(again, true, false, &f)) << i;
  // A stream with an unknown cookie is closed at once.
  Conn bad(port);
  bad.Send(RawHead("/Getvideo.cgi?Cookie=BAD"));
  EXPECT_TRUE(bad.AtEnd());
}

TEST(EmulatorFaults, MalformedReplies) {
  emu::Device dev(Config());
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  const std::string get = "/GetColor.cgi?Cookie=" + c;
  const std::string good = "CON=128;BRI=128;HUE=128;";
  struct Case {
    const char* mode;
    const char* head_has;  // text the reply head must hold
    size_t body_size;
  } cases[] = {
      {"no-length", "HTTP/1.1 200 OK\r\n", good.size()},
      {"length-no-blank", "Content-Length:24\r\n", good.size()},
      {"no-reason", "HTTP/1.1 200\r\n", good.size()},
      {"lower-case-length", "\r\ncontent-length: 24\r\n", good.size()},
      {"short-length", "Content-Length: 12\r\n", good.size()},
      {"truncate", "Content-Length: 24\r\n", good.size() / 2},
      {"oversize", "Content-Length: 324\r\n", good.size() + 300},
      {"status", "HTTP/1.1 500 ", 0},
  };
  for (const auto& k : cases) {
    dev.AddFault(std::string("reply path=/GetColor.cgi mode=") + k.mode);
    const auto r = Command(port, get);
    EXPECT_NE(r.head.find(k.head_has), std::string::npos) << k.mode << ": " << r.head;
    EXPECT_EQ(r.body.size(), k.body_size) << k.mode;
    if (std::string(k.mode) == "no-length") {
      EXPECT_EQ(r.head.find("Content-Length"), std::string::npos);
    }
  }
  // A scripted text in place of the reply: keys missing, a value without ";".
  dev.AddFault("reply path=/GetColor.cgi mode=body body=CON=7");
  EXPECT_EQ(Command(port, get).body, "CON=7");
  dev.AddFault("reply path=/GetColor.cgi mode=drop");
  EXPECT_EQ(Command(port, get).status, 0);
  // Used up: the next reply is whole again.
  EXPECT_EQ(Command(port, get).body, good);
  EXPECT_THROW(dev.AddFault("reply mode"), std::invalid_argument);
  // A misspelt or missing mode is refused rather than silently doing nothing.
  EXPECT_THROW(dev.AddFault("stream mode=dorp at=3"), std::invalid_argument);
  EXPECT_THROW(dev.AddFault("reply path=/GetColor.cgi"), std::invalid_argument);
  EXPECT_THROW(dev.AddFault("login-busy mode=drop"), std::invalid_argument);
}

TEST(EmulatorUpload, ChunkedUnitsRebootAndRawUpload) {
  emu::Device dev(Config("652M"));
  dev.Start();
  const uint16_t port = dev.WebPort();
  std::string c = Login(port, "admin", "admin");
  const std::string unit(2000, 'K');  // three chunks of at most 900 bytes
  // As a single image is sent: the section type comes only with "Finished".
  EXPECT_EQ(
      Command(port, "/UpgradeFW.cgi?Upgrade=Start&FileSize=2000&Cookie=" + c, unit.substr(0, 900))
          .status,
      200);
  EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Cookie=" + c, unit.substr(900, 900)).status, 200);
  EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Upgrade=Finished&Type=KERNEL&Reboot=1&Cookie=" + c,
                    unit.substr(1800))
                .status,
            200);
  ASSERT_TRUE(dev.WaitUntil([&] { return dev.Reboots() == 1; }, 5s));
  ASSERT_EQ(dev.Uploads().size(), 1u);
  EXPECT_EQ(dev.Uploads()[0].data, unit);
  EXPECT_EQ(dev.Uploads()[0].type, "KERNEL");
  EXPECT_TRUE(dev.Uploads()[0].reboot);
  // Sessions did not survive the reboot.
  EXPECT_EQ(Command(port, "/GetColor.cgi?Cookie=" + c).status, 401);

  c = Login(port, "admin", "admin");
  dev.AddFault("upload mode=fail at=1 status=503");
  Command(port, "/UpgradeFW.cgi?Upgrade=Start&FileSize=1000&Cookie=" + c, std::string(900, 'a'));
  EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Cookie=" + c, std::string(100, 'a')).status, 503);

  const std::string image(3000, 'R');
  Conn raw(port);
  raw.Send(RawHead("/UpgradeFW2.cgi?Cookie=" + c + "&FILESIZE=3000&Type=1") + image);
  char answer[64] = {};
  ASSERT_TRUE(raw.Read(answer, 17));
  EXPECT_EQ(std::string(answer, 17), "HTTP/1.1 200 OK\r\n");
  ASSERT_TRUE(dev.WaitUntil([&] { return dev.Uploads().size() == 2; }, 5s));
  EXPECT_EQ(dev.Uploads()[1].method, "raw");
  EXPECT_EQ(dev.Uploads()[1].data, image);

  // A stalled raw upload: the device reads nothing past the head's own
  // segment, answers nothing and keeps no unit.
  dev.AddFault("upload mode=stall at=0 ms=100");
  {
    const std::string big(300000, 'S');
    Conn slow(port);
    try {
      slow.Send(RawHead("/UpgradeFW2.cgi?Cookie=" + c + "&FILESIZE=300000&Type=2") + big);
    } catch (const std::runtime_error&) {
      // The device closed the stalled connection while the writes were blocked.
    }
    EXPECT_FALSE(slow.Read(answer, 17));
  }
  ASSERT_TRUE(dev.WaitUntil(
      [&] {
        const auto log = dev.RequestLog();
        return log.back().path == "/UpgradeFW2.cgi" && log.back().Param("Type") == "2";
      },
      5s));
  EXPECT_LE(dev.RequestLog().back().body.size(), 4096u);
  EXPECT_EQ(dev.Uploads().size(), 2u);

  // A unit of one chunk carries no "Reboot": the device flashes it once the
  // uploader lets go of its held stream.
  {
    Conn held(port);
    held.Send(RawHead("/Getvideo.cgi?Cookie=" + c + "&Fake=1"));
    EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Upgrade=Start&FileSize=10&Type=5&Cookie=" + c,
                      std::string(10, 'h'))
                  .status,
              200);
    EXPECT_EQ(dev.Reboots(), 1);
  }
  EXPECT_TRUE(dev.WaitUntil([&] { return dev.Reboots() == 2; }, 5s));
  EXPECT_EQ(dev.Uploads().back().type, "5");
  ASSERT_TRUE(dev.WaitHeldSettled(1, 5s));
  EXPECT_TRUE(dev.HeldConnections()[0].flashed);
  EXPECT_FALSE(dev.HeldConnections()[0].cancelled);

  // Cancelled while the held stream is open, the unit is not flashed.
  ASSERT_TRUE(dev.WaitUntil([&] { return !dev.Rebooting(); }, 10s));
  c = Login(port, "admin", "admin");
  {
    Conn held(port);
    held.Send(RawHead("/Getvideo.cgi?Cookie=" + c + "&Fake=1"));
    ASSERT_TRUE(dev.WaitUntil([&] { return dev.HeldConnections().size() == 2; }, 5s));
    Command(port, "/UpgradeFW.cgi?Upgrade=Start&FileSize=10&Type=5&Cookie=" + c,
            std::string(10, 'h'));
    EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Upgrade=Cancel&Cookie=" + c).status, 200);
  }
  ASSERT_TRUE(dev.WaitHeldSettled(2, 5s));
  EXPECT_TRUE(dev.HeldConnections()[1].cancelled);
  EXPECT_FALSE(dev.HeldConnections()[1].flashed);
  EXPECT_EQ(dev.Reboots(), 2);

  // A scripted end of the session at a chunk: that chunk is refused as one
  // of an unknown session, and so is what follows.
  dev.AddFault("upload mode=expire at=1");
  Command(port, "/UpgradeFW.cgi?Upgrade=Start&FileSize=1000&Cookie=" + c, std::string(900, 'e'));
  EXPECT_EQ(Command(port, "/UpgradeFW.cgi?Cookie=" + c, std::string(100, 'e')).status, 401);
  EXPECT_EQ(Command(port, "/GetColor.cgi?Cookie=" + c).status, 401);
}

TEST(EmulatorArchive, LogPagesAndBackupStream) {
  auto cfg = Config();
  cfg.backup_bytes = 5000;
  emu::Device dev(cfg);
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  // 45 records at start plus the login's own record.
  EXPECT_EQ(Command(port, "/Getlog.cgi?Cookie=" + c + "&STATE=COUNT").body, "COUNT=46;");
  EXPECT_EQ(Command(port, "/Getlog.cgi?Cookie=" + c + "&STATE=LAST").body.size(), 30u * 32);
  EXPECT_EQ(Command(port, "/Getlog.cgi?Cookie=" + c + "&STATE=PRE").body.size(), 16u * 32);

  Conn bk(port);
  bk.Send(RawHead("/NetworkBk.cgi?Cookie=" + c +
                  "&Year=2024&Month=5&Day=1&Hour=10&Minute=0&Second=0&Num=0&CH=2&Size=1"));
  size_t total = 0;
  uint32_t hdr[2];
  for (;;) {
    ASSERT_TRUE(bk.Read(hdr, 8));
    if (hdr[1] != 3) break;
    ASSERT_LE(hdr[0], 2048u);
    std::string data(hdr[0], '\0');
    ASSERT_TRUE(bk.Read(data.data(), data.size()));
    if (total == 0) {
      EXPECT_EQ(data.rfind("CH03 2024-5-1", 0), 0u) << data.substr(0, 20);
    }
    total += data.size();
  }
  EXPECT_EQ(hdr[1], 1u);
  EXPECT_EQ(total, 5000u);
}

size_t OpenFds() {
  size_t n = 0;
  for (int fd = 0; fd < 4096; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) ++n;
  return n;
}

TEST(EmulatorLifecycle, FailedStartLeaksNothingAndRestartServes) {
  emu::Device dev(Config());
  dev.Start();
  auto taken = Config();
  taken.web_port = dev.WebPort();
  emu::Device second(taken);
  const size_t before = OpenFds();
  EXPECT_THROW(second.Start(), std::runtime_error);
  EXPECT_EQ(OpenFds(), before);

  // A restarted device listens afresh and reports the port it now has.
  dev.Stop();
  dev.Start();
  EXPECT_NE(Login(dev.WebPort(), "admin", "admin"), "");

  // A bounded request log keeps the newest requests.
  auto bounded = Config();
  bounded.log_limit = 2;
  emu::Device small(bounded);
  small.Start();
  for (const char* path : {"/A.cgi", "/B.cgi", "/C.cgi"}) Command(small.WebPort(), path);
  const auto log = small.RequestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].path, "/B.cgi");
  EXPECT_EQ(log[1].path, "/C.cgi");
}

// Refusing, the web port stays the device's own: a connection is refused by
// the system, no other socket can bind the port, and the session lives on.
TEST(EmulatorLifecycle, RefusedPortStaysBoundAndServesAgain) {
  emu::Device dev(Config());
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string cookie = Login(port, "admin", "admin");
  ASSERT_NE(cookie, "");
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  dev.RefuseConnections(true);
  const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_NE(::connect(peer, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(peer);
  const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  EXPECT_EQ(errno, EADDRINUSE);
  ::close(other);
  dev.RefuseConnections(false);
  EXPECT_EQ(dev.WebPort(), port);
  EXPECT_EQ(Command(port, "/GetColor.cgi?Cookie=" + cookie).status, 200);
}

TEST(EmulatorLifecycle, OversizedPromisesAreRefused) {
  emu::Device dev(Config());
  dev.Start();
  const std::string c = Login(dev.WebPort(), "admin", "admin");
  char status[13] = {};
  Conn body(dev.WebPort());
  body.Send("GET /SetSysCfg.cgi?Option=IP&Cookie=" + c +
            " HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\nxx");
  ASSERT_TRUE(body.Read(status, 12));
  EXPECT_STREQ(status, "HTTP/1.1 400");
  Conn raw(dev.WebPort());
  raw.Send(RawHead("/UpgradeFW2.cgi?Cookie=" + c + "&FILESIZE=2000000000&Type=0") + "xx");
  ASSERT_TRUE(raw.Read(status, 12));
  EXPECT_STREQ(status, "HTTP/1.1 400");
  EXPECT_TRUE(dev.Uploads().empty());
}

TEST(EmulatorCommands, ArgumentsNoFieldCanMeanAreRefusedAndChangeNothing) {
  auto cfg = Config("614M");  // four channels
  emu::Device dev(cfg);
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  const std::string dateBefore = Command(port, "/GetDvrDate.cgi?Cookie=" + c).body;
  struct Case {
    std::string target;
    int status;
  } cases[] = {
      {"/SyncTime.cgi?Mode=0&Year=2024&Month=-2147483648&Day=1&Hour=0&Minute=0&Second=0", 400},
      {"/SyncTime.cgi?Mode=0&Year=2024&Month=13&Day=1&Hour=0&Minute=0&Second=0", 400},
      {"/SyncTime.cgi?Mode=0&Year=1899&Month=1&Day=1&Hour=0&Minute=0&Second=0", 400},
      {"/SyncTime.cgi?Mode=0&Year=2024&Month=1&Day=1&Hour=-1&Minute=0&Second=0", 400},
      {"/SetDvrDate.cgi?CHDATE=1&YEAR=-2147483648&MONTH=1&DAY=1&HOUR=0&MINUTE=0&SECOND=0", 400},
      {"/SetDvrDate.cgi?CHDATE=1&YEAR=99999999999&MONTH=1&DAY=1&HOUR=0&MINUTE=0&SECOND=0", 400},
      {"/SetDvrDate.cgi?CHDATE=1&YEAR=2024&MONTH=2&DAY=0&HOUR=0&MINUTE=0&SECOND=0&CHFORMAT=1"
       "&FORMAT=2",
       400},
      {"/SetChannel.cgi?CH=-1", 400},
      {"/Getdeviceinfo.cgi?CH=-2147483648", 400},
      {"/Getdeviceinfo.cgi?CH=40", 200},       // as the client sends it: clamped
      {"/SetChannel.cgi?CH=4294967298", 200},  // held at the int range, not wrapped to 2
  };
  for (const Case& k : cases) {
    const std::string sep = k.target.find('?') == std::string::npos ? "?" : "&";
    EXPECT_EQ(Command(port, k.target + sep + "Cookie=" + c).status, k.status) << k.target;
  }
  const std::string dateAfter = Command(port, "/GetDvrDate.cgi?Cookie=" + c).body;
  EXPECT_EQ(Value(dateAfter, "YEAR"), Value(dateBefore, "YEAR"));
  EXPECT_EQ(Value(dateAfter, "FORMAT"), "0");  // the refused request set nothing
  const std::string table = Command(port, "/GetSysCfg.cgi?Option=ONLINE&Cookie=" + c).body;
  ASSERT_GE(table.size(), 24u);
  EXPECT_EQ(table[21], 4);  // clamped to the model's channels

  // A backup of a channel no recorder has is refused before anything is sent.
  for (const char* query : {"CH=2147483647", "CH=16", "CH=-1", "Num=-1", "Size=-5"}) {
    Conn bk(port);
    bk.Send(RawHead("/NetworkBk.cgi?Cookie=" + c + "&Year=2024&Month=5&Day=1&" + query));
    char status[13] = {};
    ASSERT_TRUE(bk.Read(status, 12)) << query;
    EXPECT_STREQ(status, "HTTP/1.1 400") << query;
  }
}

// Discovery needs broadcasts, so its test runs inside network (and, where the
// system allows them, user) namespaces of its own, never on the machine's
// real interfaces (network_namespace.h).

int UdpSocket(const char* address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &sa.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::vector<uint8_t> Packet(const char* keyword, uint8_t kind) {
  std::vector<uint8_t> p(76, 0);
  std::memcpy(p.data(), keyword, std::strlen(keyword));
  p[16] = kind;
  return p;
}

// Discovery packets of every length reach the device on loopback: only a
// 76-byte packet is answered, and none is read past its end (the device
// runs under AddressSanitizer in this build).
TEST(EmulatorDiscovery, PacketsOfEveryLengthAreReadWithinTheDatagram) {
  const int answers = UdpSocket("127.0.0.1", 0);
  ASSERT_GE(answers, 0);
  sockaddr_in me{};
  socklen_t len = sizeof me;
  ::getsockname(answers, reinterpret_cast<sockaddr*>(&me), &len);
  auto cfg = Config();
  cfg.discovery = true;
  cfg.discovery_port = 0;
  cfg.discovery_answer_port = ntohs(me.sin_port);
  cfg.discovery_delay_ms = 0;
  emu::Device dev(cfg);
  dev.Start();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(dev.DiscoveryPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto send = [&](const std::vector<uint8_t>& p) {
    ASSERT_EQ(::sendto(answers, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(p.size()));
  };
  for (size_t length : {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{75}, size_t{77},
                        size_t{512}, size_t{513}, size_t{65507}}) {
    for (uint8_t kind : {1, 2, 3, 0xFF}) {
      std::vector<uint8_t> p = Packet("NOANSWER", kind);
      p.resize(length, 0xFF);
      send(p);
    }
  }
  // The device reads datagrams in order: the answer to this search comes
  // only after every packet above was read, and is the only answer.
  send(Packet("SEARCH", 1));
  uint8_t in[1024];
  const ssize_t n = ::recv(answers, in, sizeof in, 0);
  ASSERT_EQ(n, 76);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 6), "SEARCH");
  timeval quick{0, 200000};
  ::setsockopt(answers, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof quick);
  EXPECT_LT(::recv(answers, in, sizeof in, 0), 0);
  ::close(answers);
}

TEST(EmulatorDiscovery, SearchSetAddressAndScriptedAnswersInANamespace) {
  NVR_RUN_IN_NETWORK_NAMESPACE();
  auto cfg = Config("614M");
  cfg.discovery = true;  // the real ports 7777 and 3332: the namespace is ours alone
  cfg.discovery_delay_ms = 20;
  emu::Device dev(cfg);
  dev.Start();
  const int answers = UdpSocket("0.0.0.0", 3332);
  const int requests = UdpSocket("10.77.0.1", 3333);
  ASSERT_GE(answers, 0);
  ASSERT_GE(requests, 0);
  sockaddr_in bc{};
  bc.sin_family = AF_INET;
  bc.sin_port = htons(7777);
  bc.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  auto send = [&](const std::vector<uint8_t>& p) {
    ::sendto(requests, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&bc), sizeof bc);
  };
  auto receive = [&] {
    std::vector<uint8_t> in(200);
    const ssize_t n = ::recv(answers, in.data(), in.size(), 0);
    in.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return in;
  };
  auto exchange = [&](const std::vector<uint8_t>& p) {
    send(p);
    return receive();
  };
  auto search = Packet("QK_SEARCH", 1);
  const uint8_t me[4] = {10, 77, 0, 1};
  std::memcpy(&search[56], me, 4);
  search[72] = 3333 & 0xFF;
  search[73] = 3333 >> 8;
  const auto found = exchange(search);
  ASSERT_EQ(found.size(), 76u);
  EXPECT_EQ(found[17], 83);  // "4CH MPEG4 DVR"
  const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};
  EXPECT_EQ(std::memcmp(&found[18], mac, 6), 0);
  EXPECT_EQ(found[72] | (found[73] << 8), dev.WebPort());

  auto set = Packet("QK_SET_IP", 2);
  std::memcpy(&set[18], mac, 6);
  std::memcpy(&set[24], "admin", 5);
  std::memcpy(&set[40], "nope", 4);
  const uint8_t addr[16] = {10, 77, 0, 9, 255, 255, 255, 0, 10, 77, 0, 254, 10, 77, 0, 53};
  std::memcpy(&set[56], addr, 16);
  EXPECT_EQ(exchange(set).at(17), 0);  // wrong password
  std::memcpy(&set[40], "admin", 5);
  const auto applied = exchange(set);
  ASSERT_EQ(applied.size(), 76u);
  EXPECT_EQ(applied[17], 1);
  EXPECT_EQ(std::memcmp(&applied[56], addr, 16), 0);
  EXPECT_EQ(std::memcmp(&dev.Block("IP")[4], addr, 12), 0);

  // Scripted answers: a device that answers twice, then one that stays
  // silent. The device handles packets in order, so when the answer after
  // the silent search is the set-address answer, the search got none.
  dev.AddFault("discovery mode=duplicate");
  send(search);
  EXPECT_EQ(receive().size(), 76u);
  EXPECT_EQ(receive().size(), 76u);
  dev.AddFault("discovery mode=silent");
  dev.AddFault("discovery mode=status status=9");
  send(search);
  const auto odd = exchange(set);
  ASSERT_EQ(odd.size(), 76u);
  EXPECT_EQ(odd[16], 2);
  EXPECT_EQ(odd[17], 9);
  ::close(answers);
  ::close(requests);
  dev.Stop();
}

#ifdef DVR_EMULATOR_PROGRAM
// What `dvr-emulator --help` prints; empty when it does not end with 0.
static std::string HelpText() {
  const std::string help_cmd = std::string("'") + DVR_EMULATOR_PROGRAM + "' --help";
  FILE* help = ::popen(help_cmd.c_str(), "r");
  if (!help) return "";
  std::string text;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, help)) text.append(buf, n);
  return ::pclose(help) == 0 ? text : "";
}

// The program itself: its options, the address it prints, and a login there.
TEST(EmulatorProgram, PrintsItsAddressAndServes) {
  const std::string text = HelpText();
  ASSERT_FALSE(text.empty());
  for (const char* opt : {"--model", "--firmware", "--account", "--channels", "--multich", "--pal",
                          "--fps", "--address", "--port", "--fault"})
    EXPECT_NE(text.find(opt), std::string::npos) << opt;

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const char* argv[] = {"dvr-emulator", "--model",     "652M",  "--firmware", "1006",
                        "--account",    "op:pw:20:30", "--pal", "--fault",    "login-busy count=1",
                        nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, DVR_EMULATOR_PROGRAM, &actions, nullptr,
                                    const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  struct Reap {  // the program is stopped and waited for however the test ends
    pid_t pid;
    int rc = -1;
    void Stop() {
      if (pid <= 0) return;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &rc, 0);
      pid = 0;
    }
    ~Reap() { Stop(); }
  } reap{pid};
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  const size_t at = line.find("listening on 127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << line;
  const auto port = static_cast<uint16_t>(std::atoi(line.c_str() + at + 23));
  int status = 0;
  EXPECT_EQ(Login(port, "op", "pw", &status), "");
  EXPECT_EQ(status, 202);  // the scripted busy answer
  const auto login = Command(port, "/Login.cgi?Username=op&Password=pw");
  EXPECT_EQ(Value(login.body, "Product-ID"), "652M");
  EXPECT_EQ(Value(login.body, "Firmware-Version"), "1006");
  const auto info = Command(
      port, "/Getdeviceinfo.cgi?Cookie=" + Value(login.body, "Session-ID") + "&RES=0&QUA=0&CH=1");
  EXPECT_EQ(Value(info.body, "USERLEVEL"), "20");
  EXPECT_EQ(Value(info.body, "LIFETIME"), "30");
  EXPECT_EQ(Value(info.body, "VIDEOMODE"), "1");
  reap.Stop();
  EXPECT_TRUE(WIFEXITED(reap.rc) && WEXITSTATUS(reap.rc) == 0) << reap.rc;
  ::close(out[0]);
}

// The help names every mode the fault parser takes, each under its kind.
TEST(EmulatorProgram, HelpNamesEveryFaultModeTheParserTakes) {
  const std::string text = HelpText();
  ASSERT_FALSE(text.empty());
  // The help's words for each kind: its line (indented 23) and the lines
  // after it that are indented further.
  auto words_of = [&](const std::string& kind) {
    const std::string indent(23, ' ');
    std::istringstream lines(text);
    std::string entry;
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
      if (in && line.rfind(indent + " ", 0) == 0)
        entry += " " + line;
      else
        in = line.rfind(indent + kind + " ", 0) == 0;
      if (in && entry.empty()) entry = line;
    }
    std::set<std::string> words;
    std::string word;
    for (const char c : entry + " ") {
      if (std::strchr(" |=[]()", c)) {
        if (!word.empty()) words.insert(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return words;
  };
  for (const char* kind : {"reply", "stream", "frame", "event", "backup", "upload", "discovery"}) {
    // The parser's own list: what it says a fault of this kind may use.
    std::string known;
    try {
      emu::ParseFault(std::string(kind) + " mode=?");
    } catch (const std::invalid_argument& e) {
      known = e.what();
    }
    const size_t list = known.find("one of: ");
    ASSERT_NE(list, std::string::npos) << kind << ": " << known;
    std::istringstream modes(known.substr(list + 8));
    const std::set<std::string> shown = words_of(kind);
    int count = 0;
    for (std::string mode; modes >> mode; ++count)
      EXPECT_TRUE(shown.count(mode)) << kind << " mode=" << mode << " is not in the help";
    EXPECT_GT(count, 0) << kind;
  }
}
#endif

}  // namespace

namespace {

TEST(EmulatorRecorder, PresetClockDateAndRecordSettings) {
  emu::Device dev(Config("626M"));
  dev.Start();
  const uint16_t port = dev.WebPort();
  const std::string c = Login(port, "admin", "admin");
  dev.SetClock(2031, 7, 4, 12, 30, 0);
  dev.SetDateSetting("ENDMONTH", 10);
  dev.SetRecordSetting("QUALITY", 16);
  const std::vector<int> now = dev.Clock();
  EXPECT_EQ(std::vector<int>(now.begin(), now.begin() + 5), (std::vector<int>{2031, 7, 4, 12, 30}));
  const std::string date = Command(port, "/GetDvrDate.cgi?Cookie=" + c).body;
  EXPECT_EQ(date.rfind("YEAR=2031;MONTH=7;DAY=4;HOUR=12;MINUTE=30;", 0), 0u) << date;
  EXPECT_NE(date.find(";ENDMONTH=10;"), std::string::npos) << date;
  EXPECT_NE(Command(port, "/GetRecordSetting.cgi?Cookie=" + c).body.find(";QUALITY=16;"),
            std::string::npos);
  // What the set commands mark changed is what the accessors read.
  Command(port, "/SetRecordSetting.cgi?Cookie=" + c + "&CHQT=1&QUALITY=6&CHOV=0&OVERWRITE=0");
  Command(port,
          "/SetDvrDate.cgi?Cookie=" + c + "&CHFORMAT=1&FORMAT=2&CHDAYLIGHT=0&DAYLIGHTSAVING=1");
  EXPECT_EQ(dev.RecordSettings()["QUALITY"], 6);
  EXPECT_EQ(dev.RecordSettings()["OVERWRITE"], 1);
  EXPECT_EQ(dev.DateSettings()["FORMAT"], 2);
  EXPECT_EQ(dev.DateSettings()["DAYLIGHTSAVING"], 0);
}

}  // namespace
