#include "w32/net.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "w32/clock.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

sockaddr_in Loopback(WORD port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

const sockaddr* Sa(const sockaddr_in& a) { return reinterpret_cast<const sockaddr*>(&a); }

// A listening socket on 127.0.0.1 with an ephemeral port.
struct Listener {
  SOCKET s = w32::socket(AF_INET, SOCK_STREAM, 0);
  WORD port = 0;
  Listener() {
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(w32::bind(s, Sa(a), sizeof a), 0);
    EXPECT_EQ(w32::listen(s, 5), 0);
    int len = sizeof a;
    EXPECT_EQ(w32::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    port = ntohs(a.sin_port);
  }
  ~Listener() { w32::closesocket(s); }
};

// A connected pair of stream sockets over loopback.
struct Pair {
  SOCKET client = INVALID_SOCKET;
  SOCKET server = INVALID_SOCKET;
  Pair() {
    Listener l;
    client = w32::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(l.port);
    EXPECT_EQ(w32::connect(client, Sa(a), sizeof a), 0);
    sockaddr_in peer{};
    int len = sizeof peer;
    server = w32::accept(l.s, reinterpret_cast<sockaddr*>(&peer), &len);
    EXPECT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  }
  ~Pair() {
    if (client != INVALID_SOCKET) w32::closesocket(client);
    if (server != INVALID_SOCKET) w32::closesocket(server);
  }
};

class ManualClock : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
};

}  // namespace

TEST(NetAddress, InetAddrAndNtoa) {
  struct Case {
    const char* text;
    DWORD expected;
  } cases[] = {
      {"192.168.1.10", htonl(0xC0A8010Au)},
      {"127.0.0.1", htonl(INADDR_LOOPBACK)},
      {"0.0.0.0", 0},
      {"255.255.255.255", INADDR_NONE},
      {"DVR1", INADDR_NONE},
      {"", INADDR_NONE},
      {"1.2.3.400", INADDR_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(w32::inet_addr(c.text), c.expected) << c.text;
  in_addr a{htonl(0xC0A8010Au)};
  EXPECT_STREQ(w32::inet_ntoa(a), "192.168.1.10");
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(htonl(0x01020304u), 0x04030201u);
}

TEST(NetStartup, VersionNegotiation) {
  struct Case {
    WORD requested;
    int result;
    WORD granted;
  } cases[] = {
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},     {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},     {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
      {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
  };
  for (const Case& c : cases) {
    WSADATA d{};
    EXPECT_EQ(WSAStartup(c.requested, &d), c.result);
    if (c.result == 0) {
      EXPECT_EQ(d.wVersion, c.granted);
      EXPECT_EQ(d.wHighVersion, MAKEWORD(2, 2));
      EXPECT_EQ(WSACleanup(), 0);
    }
  }
}

TEST(NetStream, TransferAndOrderlyClose) {
  Pair p;
  const char msg[] = "GET / HTTP/1.1\r\n\r\n";
  ASSERT_EQ(w32::send(p.client, msg, sizeof msg - 1, 0), int(sizeof msg - 1));
  std::string got;
  char buf[64];
  while (got.size() < sizeof msg - 1) {
    int n = w32::recv(p.server, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, msg);
  EXPECT_EQ(w32::closesocket(p.client), 0);
  p.client = INVALID_SOCKET;
  EXPECT_EQ(w32::recv(p.server, buf, sizeof buf, 0), 0);
  // Sending to a closed peer fails without a SIGPIPE ending the process.
  int r = 0;
  for (int i = 0; i < 100 && r != SOCKET_ERROR; ++i) r = w32::send(p.server, msg, 4, 0);
  EXPECT_EQ(r, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(NetErrors, WsaCodes) {
  // A port nobody listens on.
  WORD freePort;
  {
    Listener l;
    freePort = l.port;
  }
  SOCKET s = w32::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(freePort);
  EXPECT_EQ(w32::connect(s, Sa(a), sizeof a), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  EXPECT_EQ(w32::closesocket(s), 0);
  EXPECT_EQ(w32::closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  EXPECT_EQ(w32::socket(23 /* AF_INET6 on Windows */, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(w32::socket(AF_INET, 9, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  char c;
  EXPECT_EQ(w32::recv(INVALID_SOCKET, &c, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  Listener l;
  SOCKET second = w32::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in same = Loopback(l.port);
  EXPECT_EQ(w32::bind(second, Sa(same), sizeof same), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  EXPECT_EQ(w32::bind(second, Sa(same), 8), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  w32::closesocket(second);
}

TEST(NetOptions, BroadcastAndDatagrams) {
  SOCKET rx = w32::socket(AF_INET, SOCK_DGRAM, 0);
  SOCKET tx = w32::socket(AF_INET, SOCK_DGRAM, 0);
  int on = 1;
  ASSERT_EQ(w32::setsockopt(tx, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), 4), 0);
  int value = 0, len = sizeof value;
  ASSERT_EQ(w32::getsockopt(tx, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&value), &len),
            0);
  EXPECT_NE(value, 0);
  EXPECT_EQ(w32::setsockopt(tx, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&on), 4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);

  sockaddr_in a = Loopback(0);
  ASSERT_EQ(w32::bind(rx, Sa(a), sizeof a), 0);
  len = sizeof a;
  ASSERT_EQ(w32::getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len), 0);
  char packet[76];
  for (int i = 0; i < 76; ++i) packet[i] = static_cast<char>(i);
  ASSERT_EQ(w32::sendto(tx, packet, sizeof packet, 0, Sa(a), sizeof a), 76);
  char in[76] = {};
  sockaddr_in from{};
  len = sizeof from;
  ASSERT_EQ(w32::recvfrom(rx, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &len), 76);
  EXPECT_EQ(std::memcmp(in, packet, 76), 0);
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // A datagram longer than the buffer fills it and reports WSAEMSGSIZE.
  ASSERT_EQ(w32::sendto(tx, packet, sizeof packet, 0, Sa(a), sizeof a), 76);
  char small[10] = {};
  EXPECT_EQ(w32::recvfrom(rx, small, sizeof small, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::memcmp(small, packet, 10), 0);
  w32::closesocket(rx);
  w32::closesocket(tx);
}

TEST(NetLookup, NamesAndOwnAddress) {
  hostent* h = w32::gethostbyname("10.1.2.3");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_addrtype, AF_INET);
  EXPECT_EQ(h->h_length, 4);
  DWORD a;
  std::memcpy(&a, h->h_addr_list[0], 4);
  EXPECT_EQ(a, htonl(0x0A010203u));

  h = w32::gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  std::memcpy(&a, h->h_addr_list[0], 4);
  EXPECT_EQ(ntohl(a) >> 24, 127u);

  EXPECT_EQ(w32::gethostbyname("no-such-device.invalid"), nullptr);
  int err = WSAGetLastError();
  EXPECT_TRUE(err == WSAHOST_NOT_FOUND || err == WSATRY_AGAIN || err == WSANO_DATA) << err;

  // The machine's own name answers a usable (non-loopback) address first
  // whenever an interface other than loopback is up.
  char own[256];
  ASSERT_EQ(w32::gethostname(own, sizeof own), 0);
  h = w32::gethostbyname(own);
  ASSERT_NE(h, nullptr);
  std::memcpy(&a, h->h_addr_list[0], 4);
  bool hasOuter = false;
  for (char** p = h->h_addr_list; *p != nullptr; ++p) {
    DWORD v;
    std::memcpy(&v, *p, 4);
    if (ntohl(v) >> 24 != 127) hasOuter = true;
  }
  if (hasOuter) {
    EXPECT_NE(ntohl(a) >> 24, 127u);
  }
  char tiny[1];
  EXPECT_EQ(w32::gethostname(tiny, sizeof tiny), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST(NetSelect, ReadinessAndPolling) {
  Pair p;
  w32::fd_set rs;
  FD_ZERO(&rs);
  FD_SET(p.server, &rs);
  w32::timeval zero{0, 0};
  EXPECT_EQ(w32::select(0, &rs, nullptr, nullptr, &zero), 0);
  EXPECT_EQ(rs.fd_count, 0u);
  ASSERT_EQ(w32::send(p.client, "x", 1, 0), 1);
  FD_SET(p.server, &rs);
  w32::timeval five{5, 0};
  EXPECT_EQ(w32::select(0, &rs, nullptr, nullptr, &five), 1);
  EXPECT_TRUE(FD_ISSET(p.server, &rs));
  // Polling several sockets at once works; waiting on several is refused.
  w32::fd_set ws;
  FD_ZERO(&ws);
  FD_SET(p.client, &ws);
  FD_SET(p.server, &ws);
  EXPECT_EQ(w32::select(0, nullptr, &ws, nullptr, &zero), 2);
  FD_SET(p.client, &ws);
  FD_SET(p.server, &ws);
  EXPECT_EQ(w32::select(0, nullptr, &ws, nullptr, &five), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// A stream's reads of a few bytes each: select answers while bytes it saw
// still wait (peeks leave them), and once the reads took them all it looks
// at the socket again (nothing more: not ready).
TEST(NetSelect, StreamReadsTakeWhatSelectSawWaiting) {
  Pair p;
  std::string sent(3000, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(w32::send(p.client, sent.data(), static_cast<int>(sent.size()), 0), 3000);
  std::string got;
  w32::timeval five{5, 0}, zero{0, 0};
  while (got.size() < sent.size()) {
    w32::fd_set rs;
    FD_ZERO(&rs);
    FD_SET(p.server, &rs);
    ASSERT_EQ(w32::select(0, &rs, nullptr, nullptr, &five), 1);
    char peek[8];
    ASSERT_GT(w32::recv(p.server, peek, sizeof peek, MSG_PEEK), 0);
    char buf[1400];
    const int n = w32::recv(p.server, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(peek[0], buf[0]);
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, sent);
  w32::fd_set rs;
  FD_ZERO(&rs);
  FD_SET(p.server, &rs);
  EXPECT_EQ(w32::select(0, &rs, nullptr, nullptr, &zero), 0);
  ASSERT_EQ(w32::send(p.client, "y", 1, 0), 1);
  FD_SET(p.server, &rs);
  EXPECT_EQ(w32::select(0, &rs, nullptr, nullptr, &five), 1);
}

TEST_F(ManualClock, SelectTimesOutOnTheLayerClock) {
  Pair p;
  std::atomic<DWORD> tid{0};
  std::atomic<int> result{-2};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    w32::fd_set rs;
    FD_ZERO(&rs);
    FD_SET(p.server, &rs);
    w32::timeval tv{15, 0};
    result = w32::select(0, &rs, nullptr, nullptr, &tv);
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  clock::Advance(14999);
  EXPECT_EQ(result.load(), -2);
  clock::Advance(1);
  t.join();
  EXPECT_EQ(result.load(), 0);
}

TEST(NetInterrupt, CloseWakesABlockedAccept) {
  Listener l;
  std::atomic<DWORD> tid{0};
  SOCKET accepted = 0;
  int error = 0;
  std::thread t([&] {
    tid = GetCurrentThreadId();
    accepted = w32::accept(l.s, nullptr, nullptr);
    error = WSAGetLastError();
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  EXPECT_EQ(w32::closesocket(l.s), 0);
  t.join();
  EXPECT_EQ(accepted, INVALID_SOCKET);
  EXPECT_EQ(error, WSAEINTR);
  l.s = INVALID_SOCKET;
}

namespace {
struct BlockedReader {
  SOCKET s;
  std::atomic<bool> returned{false};
};
DWORD ReadForever(LPVOID param) {
  auto* r = static_cast<BlockedReader*>(param);
  char buf[16];
  w32::recv(r->s, buf, sizeof buf, 0);
  r->returned = true;
  return 0;
}
}  // namespace

TEST(NetInterrupt, TerminatedThreadUnwindsFromRecv) {
  Pair p;
  BlockedReader reader{p.server};
  DWORD tid = 0;
  HANDLE h = CreateThread(nullptr, 0, ReadForever, &reader, 0, &tid);
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  ASSERT_TRUE(TerminateThread(h, 31));
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 31u);
  EXPECT_FALSE(reader.returned.load());
  CloseHandle(h);
  // The socket is still usable afterwards.
  ASSERT_EQ(w32::send(p.client, "ok", 2, 0), 2);
  char buf[4];
  EXPECT_EQ(w32::recv(p.server, buf, sizeof buf, 0), 2);
}

// A raw ICMP socket, or the datagram socket that stands in for it where raw
// sockets are refused: either way an echo to loopback comes back behind an
// IPv4 header carrying the protocol, the TTL, the length and the sender.
TEST(NetIcmp, EchoReplyArrivesBehindAnIpv4Header) {
  SOCKET s = w32::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (s == INVALID_SOCKET) GTEST_SKIP() << "no ICMP socket of either kind on this machine";
  unsigned char echo[40] = {8, 0, 0, 0, 0x34, 0x12, 1, 0};
  const std::string mark = "echo " + std::to_string(::getpid());
  std::memcpy(echo + 8, mark.data(), mark.size());
  DWORD sum = 0;
  for (size_t i = 0; i < sizeof echo; i += 2) sum += DWORD(echo[i]) | (DWORD(echo[i + 1]) << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  const WORD checksum = static_cast<WORD>(~sum);
  std::memcpy(echo + 2, &checksum, 2);
  sockaddr_in to = Loopback(0);
  ASSERT_EQ(w32::sendto(s, reinterpret_cast<char*>(echo), sizeof echo, 0, Sa(to), sizeof to),
            int(sizeof echo));
  // A raw socket sees every ICMP message of the machine (our own request on
  // loopback among them): look for the reply that carries our mark.
  bool found = false;
  for (int i = 0; i < 256 && !found; ++i) {
    w32::fd_set rs;
    FD_ZERO(&rs);
    FD_SET(s, &rs);
    w32::timeval tv{5, 0};
    ASSERT_EQ(w32::select(0, &rs, nullptr, nullptr, &tv), 1);
    unsigned char packet[512] = {};
    sockaddr_in from{};
    int len = sizeof from;
    const int n = w32::recvfrom(s, reinterpret_cast<char*>(packet), sizeof packet, 0,
                                reinterpret_cast<sockaddr*>(&from), &len);
    ASSERT_GE(n, 20 + 8);
    const int ihl = (packet[0] & 0x0F) * 4;
    if (packet[ihl] != 0 || std::memcmp(packet + ihl + 8, mark.data(), mark.size()) != 0) continue;
    found = true;
    EXPECT_EQ(packet[0] >> 4, 4);
    EXPECT_EQ(ihl, 20);
    EXPECT_EQ((packet[2] << 8) | packet[3], n);
    EXPECT_GT(packet[8], 0);  // TTL
    EXPECT_EQ(packet[9], IPPROTO_ICMP);
    DWORD source;
    std::memcpy(&source, packet + 12, 4);
    EXPECT_EQ(source, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(n, 20 + int(sizeof echo));
  }
  EXPECT_TRUE(found);
  w32::closesocket(s);
}
