#include "core/transport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/cgi_request.h"
#include "emu/device.h"
#include "w32/clock.h"
#include "w32/kernel.h"
#include "w32/net.h"
#include "w32/testkit_msgbox.h"

using namespace w32;

namespace {

constexpr char kAgent[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)\r\n";

// One reply written by a scripted peer for the byte sequences the device
// never produces: it reads one request head, answers with `reply` and closes.
// A holding peer answers and then keeps the connection until the client
// closes it.
class RawPeer {
 public:
  explicit RawPeer(std::string reply, bool hold = false) : reply_(std::move(reply)) {
    listener_ = w32::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    w32::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    w32::listen(listener_, 5);
    int len = sizeof a;
    w32::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, hold] {
      SOCKET c = w32::accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) return;
      std::string head;
      char buf[512];
      while (head.find("\r\n\r\n") == std::string::npos) {
        int n = w32::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
      }
      headRead_.set_value();
      for (size_t sent = 0; sent < reply_.size();) {
        int n = w32::send(c, reply_.data() + sent, static_cast<int>(reply_.size() - sent), 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      if (hold) {
        while (w32::recv(c, buf, sizeof buf, 0) > 0) {
        }
        closedByClient_.set_value();
      }
      w32::closesocket(c);
    });
  }
  ~RawPeer() {
    w32::closesocket(listener_);
    thread_.join();
  }
  WORD port() const { return port_; }
  // Waits (in real time, as a safety net) until the request head has arrived.
  bool HeadRead() {
    return headRead_.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  }
  // Waits until a holding peer saw the client close the connection.
  bool ClosedByClient() {
    return closedByClient_.get_future().wait_for(std::chrono::seconds(10)) ==
           std::future_status::ready;
  }

 private:
  std::promise<void> headRead_, closedByClient_;
  std::string reply_;
  SOCKET listener_;
  WORD port_ = 0;
  std::thread thread_;
};

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = std::make_unique<CAppState>();
    g_lpApp = state_.get();
    g_strLocalAddress = "192.168.1.77";
    g_fNewAddressPending = g_fNewPortPending = FALSE;
  }
  void TearDown() override {
    if (device_) device_->Stop();
    g_lpApp = nullptr;
    clock::UseReal();
  }
  CSettingINI& Settings() { return g_lpApp->C_SettingINI; }

  emu::Device& StartDevice(std::vector<std::string> faults = {}) {
    emu::DeviceConfig cfg;
    cfg.check_cookies = false;
    device_ = std::make_unique<emu::Device>(cfg);
    for (const auto& f : faults) device_->AddFault(f);
    device_->Start();
    Target("127.0.0.1", device_->WebPort());
    return *device_;
  }
  void Target(const char* server, WORD port) {
    Settings().m_strServerName = server;
    Settings().m_wWebPort = port;
  }

  // Sends a command without a body into a zeroed 1024-byte text buffer.
  struct Result {
    int ok = -1;
    CommandStatus status{0, 0};
    LONG length = -7;
    std::string text;
  };
  Result Send(BYTE command, const char* request, DWORD capacity = 1023, const void* body = nullptr,
              DWORD bodyLength = 0) {
    Result r;
    char reply[1024] = {};
    r.ok = IxtalSendCommand(command, request, body, bodyLength, &r.status, reply, capacity,
                            &r.length, 15, 15);
    r.text.assign(reply, r.length > 0 ? static_cast<size_t>(r.length) : 0);
    return r;
  }

  std::unique_ptr<CAppState> state_;
  std::unique_ptr<emu::Device> device_;
};

}  // namespace

TEST_F(Transport, RequestHeadByteExactWithAndWithoutBody) {
  emu::Device& dev = StartDevice();
  Result r = Send(33, "/GetDvrDate.cgi?Cookie=abc");
  EXPECT_EQ(r.ok, 1);
  const std::string block(24, '\x01');
  Send(8, "/SetSysCfg.cgi?Option=IP", 1023, block.data(), 24);
  Send(8, "/SetSysCfg.cgi?Option=IP", 1023, "", 0);
  auto log = dev.RequestLog();
  ASSERT_EQ(log.size(), 3u);
  const std::string common = "Accept: */* \r\nAccept-Language: zh-tw\r\n";
  const std::string tail = std::string("Accept-Encoding: gzip, deflate\r\n") + kAgent +
                           "Host: 192.168.1.77\r\nConnection: Keep-Alive\r\n\r\n";
  EXPECT_EQ(log[0].raw, "GET /GetDvrDate.cgi?Cookie=abc HTTP/1.1\r\n" + common + tail);
  EXPECT_EQ(log[1].raw, "GET /SetSysCfg.cgi?Option=IP HTTP/1.1\r\n" + common +
                            "Content-Length: 24\r\n" + tail + block);
  EXPECT_EQ(log[2].raw,
            "GET /SetSysCfg.cgi?Option=IP HTTP/1.1\r\n" + common + "Content-Length: 0\r\n" + tail);
}

TEST_F(Transport, ReplyHeadsOfTheDevice) {
  struct Case {
    const char* fault;
    int ok;
    DWORD status;
    bool hasBody;
  } cases[] = {
      {"", 1, 0, true},
      {"reply path=/GetVersion.cgi mode=status status=202", 0, 202, false},
      {"reply path=/GetVersion.cgi mode=status status=401", 0, 401, false},
      {"reply path=/GetVersion.cgi mode=no-reason", 1, 0, true},
      {"reply path=/GetVersion.cgi mode=no-length", 1, 0, false},
      {"reply path=/GetVersion.cgi mode=length-no-blank", 1, 0, true},
      {"reply path=/GetVersion.cgi mode=lower-case-length", 1, 0, true},
      // Bytes beyond the announced length that come with the head are kept.
      {"reply path=/GetVersion.cgi mode=short-length", 1, 0, true},
  };
  emu::Device& dev = StartDevice();
  const std::string expected = Send(24, "/GetVersion.cgi").text;
  ASSERT_FALSE(expected.empty());
  for (const Case& c : cases) {
    dev.ClearFaults();
    if (c.fault[0] != '\0') dev.AddFault(c.fault);
    Result r = Send(24, "/GetVersion.cgi");
    EXPECT_EQ(r.ok, c.ok) << c.fault;
    EXPECT_EQ(r.status.dwHttpStatus, c.status) << c.fault;
    EXPECT_EQ(r.status.dwReserved, 0u);
    if (c.ok == 0) {
      EXPECT_EQ(r.length, -7) << c.fault;  // not written
    } else {
      EXPECT_EQ(r.text, c.hasBody ? expected : "") << c.fault;
      if (!c.hasBody) {
        EXPECT_EQ(r.length, 0) << c.fault;
      }
    }
  }
}

TEST_F(Transport, ScriptedReplyBytes) {
  struct Case {
    const char* name;
    std::string reply;
    int ok;
    DWORD status;
    std::string body;
  } cases[] = {
      {"no blank at all", "GARBAGE\r\n\r\n", 0, 0, ""},
      {"length text only in the body", "HTTP/1.1 200 OK\r\n\r\nContent-Length: 3\r\n", 1, 0, ""},
      {"status without reason, header after", "HTTP/1.1 200\r\nContent-Length: 3\r\n\r\nabc", 1, 0,
       "abc"},
      {"over-long status text", "HTTP/1.1 " + std::string(300, '2') + " X\r\n\r\n", 0,
       static_cast<DWORD>(std::strtoul(std::string(127, '2').c_str(), nullptr, 10)), ""},
      {"status past 32 bits", "HTTP/1.1 4294967496 OK\r\nContent-Length: 2\r\n\r\nab", 0,
       0xFFFFFFFFu, ""},
      {"length past 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967298\r\n\r\nab", 0, 0, ""},
      {"head larger than the buffer",
       "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(5000, 'p') + "\r\n\r\n", 0, 0, ""},
      {"connection closed in the head", "HTTP/1.1 200 OK\r\nContent-Le", 0, 0, ""},
  };
  for (const Case& c : cases) {
    RawPeer peer(c.reply);
    Target("127.0.0.1", peer.port());
    Result r = Send(24, "/GetVersion.cgi");
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.status.dwHttpStatus, c.status) << c.name;
    if (c.ok) {
      EXPECT_EQ(r.text, c.body) << c.name;
    }
  }
}

TEST_F(Transport, RepliesNeverPassTheCapacity) {
  // Bytes beyond the announced length that came with the head are kept only
  // as far as they fit; an announced body larger than the buffer fails.
  {
    RawPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0123456789");
    Target("127.0.0.1", peer.port());
    char reply[16];
    std::memset(reply, '#', sizeof reply);
    LONG length = 0;
    EXPECT_EQ(
        IxtalSendCommand(24, "/GetVersion.cgi", nullptr, 0, nullptr, reply, 6, &length, 15, 15), 1);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(std::string(reply, 7), "012345#");
  }
  emu::Device& dev = StartDevice({"reply path=/GetVersion.cgi mode=oversize"});
  char reply[64];
  std::memset(reply, '#', sizeof reply);
  LONG length = -7;
  EXPECT_EQ(
      IxtalSendCommand(24, "/GetVersion.cgi", nullptr, 0, nullptr, reply, 32, &length, 15, 15), 0);
  EXPECT_LE(length, 32);
  EXPECT_EQ(reply[32], '#');
  EXPECT_EQ(dev.RequestCount(), 1u);
}

TEST_F(Transport, BodyCutShortFailsWithTheBytesThatArrived) {
  StartDevice({"reply path=/GetSysCfg.cgi mode=truncate"});
  char reply[4096] = {};
  LONG length = -7;
  EXPECT_EQ(IxtalSendCommand(6, "/GetSysCfg.cgi?Option=SECURE&Size=196", nullptr, 0, nullptr, reply,
                             sizeof reply, &length, 45, 45),
            0);
  EXPECT_GT(length, 0);
  EXPECT_LT(length, 196);
  // The same request without the fault reads the whole block.
  EXPECT_EQ(IxtalSendCommand(6, "/GetSysCfg.cgi?Option=SECURE&Size=196", nullptr, 0, nullptr, reply,
                             sizeof reply, &length, 45, 45),
            1);
  EXPECT_EQ(length, 196);
}

TEST_F(Transport, HeadInTooManyPiecesFails) {
  StartDevice({"reply path=/GetVersion.cgi mode=fragment ms=1"});
  EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 0);
}

TEST_F(Transport, RebootReturnsOnceWrittenWithoutReading) {
  emu::Device& dev = StartDevice({"reply path=/Reboot.cgi mode=stall"});
  clock::UseManual();  // a read would wait for ever: time does not move
  EXPECT_EQ(
      IxtalSendCommand(CGI_REBOOT, "/Reboot.cgi", nullptr, 0, nullptr, nullptr, 0, nullptr, 15, 15),
      1);
  EXPECT_TRUE(dev.WaitForPath("/Reboot.cgi", std::chrono::seconds(5)));
}

TEST_F(Transport, OnlyTheLoginReplacesAHostName) {
  emu::Device& dev = StartDevice();
  Target("localhost", dev.WebPort());
  EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 1);
  EXPECT_STREQ(Settings().m_strServerName, "localhost");
  EXPECT_STREQ(Settings().m_szHostName, "");
  EXPECT_EQ(Send(CGI_LOGIN, "/Login.cgi?Username=admin&Password=admin").ok, 1);
  EXPECT_STREQ(Settings().m_strServerName, "127.0.0.1");
  EXPECT_STREQ(Settings().m_szHostName, "localhost");
  // A failed lookup shows the box and sends nothing; an empty address shows nothing.
  testkit::MessageBoxRecorder boxes;
  Target("no-such-device.invalid", dev.WebPort());
  EXPECT_EQ(Send(CGI_LOGIN, "/Login.cgi").ok, 0);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.At(0).text, "IP Address is wrong.");
  EXPECT_EQ(boxes.At(0).type & MB_TYPEMASK, MB_OK);
  Target("", dev.WebPort());
  EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 0);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(dev.RequestCount(), 2u);
}

TEST_F(Transport, PendingPortAndAddressTakeEffectOnTheFirst200) {
  emu::Device& dev = StartDevice({"reply path=/SetSysCfg.cgi mode=status status=202"});
  g_wNewServerPort = 8123;
  g_fNewPortPending = TRUE;
  g_strNewServerAddress = "10.1.1.20";
  g_fNewAddressPending = TRUE;
  const std::string block(24, '\0');
  EXPECT_EQ(Send(8, "/SetSysCfg.cgi?Option=IP", 1023, block.data(), 24).ok, 0);
  EXPECT_EQ(Settings().m_wWebPort, dev.WebPort());  // 202: nothing applied
  EXPECT_TRUE(g_fNewPortPending);
  EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 1);
  EXPECT_EQ(Settings().m_wWebPort, 8123);
  EXPECT_STREQ(Settings().m_strServerName, "10.1.1.20");
  EXPECT_FALSE(g_fNewPortPending);
  EXPECT_FALSE(g_fNewAddressPending);
}

TEST_F(Transport, SharedTextsChangeWhileCommandsRun) {
  // Start-up, the device search and the network settings page change the
  // host text and leave pending changes while other threads send commands.
  emu::Device& dev = StartDevice();
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      std::lock_guard<std::mutex> guard(SessionTextLock());
      g_strLocalAddress = i % 2 ? "192.168.1.77" : "10.0.0.200";
      g_wNewServerPort = dev.WebPort();
      g_fNewPortPending = TRUE;
    }
  });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 1);
  stop = true;
  writer.join();
  for (const auto& request : dev.RequestLog()) {
    const bool known = request.raw.find("\r\nHost: 192.168.1.77\r\n") != std::string::npos ||
                       request.raw.find("\r\nHost: 10.0.0.200\r\n") != std::string::npos;
    EXPECT_TRUE(known) << request.raw;
  }
}

TEST_F(Transport, FailuresBeforeAnyReply) {
  // Nobody listens: connect fails.
  WORD port;
  {
    RawPeer gone("");
    port = gone.port();
  }
  Target("127.0.0.1", port);
  EXPECT_EQ(Send(24, "/GetVersion.cgi").ok, 0);
  // A request larger than the request buffer is refused before connecting.
  RawPeer peer("HTTP/1.1 200 OK\r\n\r\n");
  Target("127.0.0.1", peer.port());
  const std::string big(4000, 'b');
  EXPECT_EQ(Send(9, "/UpgradeFW.cgi?Upgrade=Start", 1023, big.data(), 4000).ok, 0);
  const std::string longQuery = "/GetVersion.cgi?" + std::string(5000, 'q');
  EXPECT_EQ(Send(24, longQuery.c_str()).ok, 0);
  EXPECT_EQ(Send(24, nullptr).ok, 0);
  // No socket can be created: 0 instead of an escaping exception.
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  SOCKET probe = w32::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(probe, INVALID_SOCKET);
  w32::closesocket(probe);
  rlimit low = old;
  low.rlim_cur = probe;  // the lowest free descriptor: every new one fails
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const int ok = Send(24, "/GetVersion.cgi").ok;
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(ok, 0);
}

TEST_F(Transport, StalledDeviceTimesOutAtTheGivenSeconds) {
  emu::Device& dev = StartDevice({"reply path=/GetDvrDate.cgi mode=stall"});
  clock::UseManual();
  std::atomic<DWORD> tid{0};
  std::atomic<int> result{-1};
  std::thread caller([&] {
    tid = GetCurrentThreadId();
    char reply[1024] = {};
    LONG length = 0;
    result =
        IxtalSendCommand(33, "/GetDvrDate.cgi", nullptr, 0, nullptr, reply, 1023, &length, 15, 20);
  });
  ASSERT_TRUE(dev.WaitForPath("/GetDvrDate.cgi", std::chrono::seconds(10)));
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  clock::Advance(19999);
  EXPECT_EQ(result.load(), -1);
  clock::Advance(1);
  caller.join();
  EXPECT_EQ(result.load(), 0);
}

TEST_F(Transport, EveryCommandOfTheTableReachesTheDevice) {
  emu::Device& dev = StartDevice();
  size_t sent = 0;
  for (int row = 0; row < kCgiCommandCount; ++row) {
    if (row == 1 || row == 18 || row == CGI_REBOOT) continue;  // streams; reboot has its own test
    CCgiRequest request(static_cast<UINT>(row));
    if (row == CGI_LOGIN) {
      request.AddParam("Username", "admin");
      request.AddParam("Password", "admin");
    }
    Result r = Send(static_cast<BYTE>(row), request.GetBuffer());
    ++sent;
    EXPECT_NE(r.ok == 1 ? 200u : r.status.dwHttpStatus, 0u) << g_CgiTable[row].szPath;
  }
  auto log = dev.RequestLog();
  ASSERT_EQ(log.size(), sent);
  size_t i = 0;
  for (int row = 0; row < kCgiCommandCount; ++row) {
    if (row == 1 || row == 18 || row == CGI_REBOOT) continue;
    EXPECT_EQ(log[i++].path, g_CgiTable[row].szPath);
  }
}

namespace {
DWORD SendVersionCommand(LPVOID) {
  char reply[1024] = {};
  LONG length = 0;
  return static_cast<DWORD>(
      IxtalSendCommand(24, "/GetVersion.cgi", nullptr, 0, nullptr, reply, 1023, &length, 15, 15));
}
}  // namespace

TEST_F(Transport, TerminatedCallerClosesItsConnection) {
  // Owners end a login thread that is still waiting for its reply by
  // terminating it; the connection must not outlive the thread.
  RawPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", /*hold=*/true);
  Target("127.0.0.1", peer.port());
  clock::UseManual();  // the body read never times out on its own
  DWORD tid = 0;
  HANDLE h = CreateThread(nullptr, 0, SendVersionCommand, nullptr, 0, &tid);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(peer.HeadRead());
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  ASSERT_TRUE(TerminateThread(h, 31));
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 31u);
  CloseHandle(h);
  EXPECT_TRUE(peer.ClosedByClient());
}
