#include "core/blocking_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "w32/clock.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

// The operation name a call raises, or "" when it raises nothing.
std::string Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (CBlockingSocketException* e) {
    std::string op = static_cast<const char*>(e->m_strOperation);
    e->Delete();
    return op;
  }
  return "";
}

// A listening CBlockingSocket on 127.0.0.1 and a client connected to it.
struct Connection {
  CBlockingSocket listener, client, server;
  CSocketAddress address{"127.0.0.1", 0};
  Connection() {
    listener.Create();
    listener.Bind(address);
    listener.Listen();
    listener.GetSockName(address);
    client.Create();
    client.Connect(address);
    CSocketAddress peer;
    EXPECT_TRUE(listener.Accept(server, peer));
  }
  ~Connection() {
    for (CBlockingSocket* s : {&listener, &client, &server}) {
      s->Close();
      s->Cleanup();
    }
  }
};

// Fills the client's send path until it is no longer writable.
void Clog(Connection& c) {
  int small = 4096;
  w32::setsockopt(c.client.m_hSocket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&small), 4);
  w32::setsockopt(c.server.m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&small), 4);
  std::vector<char> block(65536, 'x');
  try {
    for (;;) c.client.Send(block.data(), static_cast<int>(block.size()), 0);
  } catch (CBlockingSocketException* e) {
    e->Delete();
  }
}

}  // namespace

TEST(SocketAddress, ConstructionAndAddressOrder) {
  CSocketAddress none;
  EXPECT_EQ(none.sin_family, AF_INET);
  EXPECT_EQ(none.sin_port, 0);
  EXPECT_EQ(none.GetIPAddress(), 0u);
  CSocketAddress a("192.168.1.10", 80);
  EXPECT_EQ(a.sin_port, htons(80));
  EXPECT_EQ(a.GetIPAddress(), 0xC0A8010Au);
  EXPECT_EQ(CSocketAddress("255.255.255.255", 7777).sin_addr.s_addr, INADDR_NONE);
  EXPECT_EQ(CSocketAddress("DVR1", 80).sin_addr.s_addr, INADDR_NONE);
  EXPECT_EQ(sizeof(CSocketAddress), 16u);
}

TEST(BlockingSocket, RaisedOperationNames) {
  CBlockingSocket s;
  CSocketAddress refused("127.0.0.1", 0);
  {
    // A port that was just free.
    CBlockingSocket probe;
    probe.Create();
    probe.Bind(refused);
    probe.GetSockName(refused);
    probe.Close();
  }
  struct Case {
    const char* expected;
    std::function<void()> call;
  } cases[] = {
      {"Create", [&] { s.Create(9); }},
      {"Connect",
       [&] {
         s.Create();
         s.Connect(refused);
       }},
      {"GetHostByName", [] { CBlockingSocket::GetHostByName("no-such-device.invalid", 80); }},
      {"GetHostByName", [] { CBlockingSocket::GetHostByName("", 80); }},
      {"GetPeerName",
       [&] {
         CSocketAddress a;
         s.GetPeerName(a);
       }},
      {"Listen",
       [&] {
         CBlockingSocket u;
         u.Create(SOCK_DGRAM);
         u.Listen();
       }},
      {"Sendto",
       [&] {
         s.Cleanup();
         s.Create(SOCK_DGRAM);
         s.Sendto("x", 1, 15);
       }},
      {"Bind",
       [&] {
         CBlockingSocket a, b;
         CSocketAddress any("127.0.0.1", 0);
         a.Create();
         a.Bind(any);
         a.GetSockName(any);
         b.Create();
         b.Bind(any);
       }},
      {"Accept",
       [&] {
         CBlockingSocket connection;
         s.Create();  // not listening
         s.Accept(connection, nullptr);
       }},
      {"Close",
       [&] {
         s.m_hSocket = 0x7FFFFFF0;  // no such socket
         s.Close();
       }},
      {"Send",
       [&] {
         s.Create();  // not connected
         s.Send("x", 1, 15);
       }},
      {"SendDatagram",
       [&] {
         s.Create(SOCK_DGRAM);  // broadcast without the option
         s.SendDatagram("x", 1, CSocketAddress("255.255.255.255", 7777), 15);
       }},
      {"ReceiveDatagram",
       [&] {
         char buf[4];
         CSocketAddress from;
         s.Create(SOCK_DGRAM);
         s.Bind(CSocketAddress("127.0.0.1", 0));
         s.ReceiveDatagram(buf, sizeof buf, from, 0);
       }},
      {"SetSockOpt",
       [&] {
         s.m_hSocket = 0x7FFFFFF0;
         s.SetSockOpt();
       }},
      {"GetSockName",
       [&] {
         CSocketAddress a;
         s.m_hSocket = 0x7FFFFFF0;
         s.GetSockName(a);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Raised(c.call), c.expected);
    s.Cleanup();
  }
  // After a failed Create the object is empty: Close and Cleanup do nothing.
  EXPECT_EQ(Raised([&] { s.Create(9); }), "Create");
  EXPECT_EQ(s.m_hSocket, INVALID_SOCKET);
  EXPECT_EQ(Raised([&] {
              s.Close();
              s.Cleanup();
              s.Close();
            }),
            "");
  char buf[4];
  EXPECT_EQ(s.Receive(buf, sizeof buf, 15), -1);  // empty object: at once
}

TEST(BlockingSocket, RunTimeClasses) {
  CBlockingSocket s;
  EXPECT_STREQ(s.GetRuntimeClass()->m_lpszClassName, "CBlockingSocket");
  EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CObject)));
  CBlockingSocketException e("Connect");
  EXPECT_STREQ(e.GetRuntimeClass()->m_lpszClassName, "CBlockingSocketException");
  EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
  EXPECT_FALSE(e.IsKindOf(RUNTIME_CLASS(CBlockingSocket)));
}

TEST(BlockingSocket, TransfersAndPeerClose) {
  Connection c;
  EXPECT_TRUE(c.client.m_fConnected);
  const char text[] = "GET /Login.cgi HTTP/1.1\r\n\r\n";
  EXPECT_EQ(c.client.Write(text, sizeof text - 1, 15), int(sizeof text - 1));
  EXPECT_EQ(c.client.SendAll(text, 0, 15), 0);
  EXPECT_EQ(c.client.Write(text, 0, 15), 0);
  std::string got;
  char buf[8];
  while (got.size() < sizeof text - 1) {
    int n = c.server.Receive(buf, sizeof buf, 15);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, int(sizeof buf));
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, text);
  CSocketAddress peer;
  c.server.GetPeerName(peer);
  EXPECT_EQ(peer.GetIPAddress(), 0x7F000001u);
  // The peer's orderly close reads as -1, not 0.
  c.client.Close();
  EXPECT_FALSE(c.client.m_fConnected);
  EXPECT_EQ(c.server.Receive(buf, sizeof buf, 15), -1);
}

TEST(BlockingSocket, CleanupKeepsTheConnectedFlagAndDestroyingKeepsTheSocket) {
  Connection c;
  c.client.Cleanup();
  EXPECT_EQ(c.client.m_hSocket, INVALID_SOCKET);
  EXPECT_TRUE(c.client.m_fConnected);
  SOCKET kept;
  {
    CBlockingSocket scoped;
    scoped.Create(SOCK_DGRAM);
    kept = scoped.m_hSocket;
  }
  EXPECT_EQ(w32::closesocket(kept), 0);  // still open after the object died
}

TEST(BlockingSocket, SendTimeoutWhenNotWritable) {
  Connection c;
  Clog(c);
  char byte = 'y';
  EXPECT_EQ(Raised([&] { c.client.Send(&byte, 1, 0); }), "Send timeout");
  EXPECT_EQ(Raised([&] { c.client.Write(&byte, 1, 0); }), "Send timeout");
  EXPECT_EQ(Raised([&] { c.client.SendAll(&byte, 1, 0); }), "Send timeout");
  CSocketAddress to("127.0.0.1", 9);
  EXPECT_EQ(Raised([&] { c.client.SendDatagram(&byte, 1, to, 0); }), "Send timeout");
}

TEST(BlockingSocket, DatagramsAndBroadcastOption) {
  CBlockingSocket rx, tx;
  CSocketAddress at("127.0.0.1", 0);
  rx.Create(SOCK_DGRAM);
  rx.Bind(at);
  rx.GetSockName(at);
  tx.Create(SOCK_DGRAM);
  EXPECT_EQ(tx.SetSockOpt(), 0);
  tx.m_saTarget = at;
  EXPECT_EQ(tx.Sendto("QK_SEARCH", 9, 0), 9);
  EXPECT_EQ(tx.SendDatagram("QK_SET_IP", 9, at, 15), 9);
  char buf[16] = {};
  CSocketAddress from;
  EXPECT_EQ(rx.ReceiveDatagram(buf, sizeof buf, from, 15), 9);
  EXPECT_STREQ(buf, "QK_SEARCH");
  EXPECT_EQ(rx.ReceiveDatagram(buf, sizeof buf, from, 15), 9);
  EXPECT_EQ(from.GetIPAddress(), 0x7F000001u);
  for (CBlockingSocket* s : {&rx, &tx}) {
    s->Close();
    s->Cleanup();
  }
}

TEST(BlockingSocket, LookupsAndLocalAddress) {
  CSocketAddress a = CBlockingSocket::GetHostByName("10.0.0.7", 8080);
  EXPECT_EQ(a.GetIPAddress(), 0x0A000007u);
  EXPECT_EQ(a.sin_port, htons(8080));
  char local[16];
  CBlockingSocket::GetLocalIP(local);
  EXPECT_NE(w32::inet_addr(local), INADDR_NONE) << local;
  EXPECT_EQ(Raised([] { CBlockingSocket::GetHostByAddr(CSocketAddress("192.0.2.254", 0)); }),
            "GetHostByAddr");
}

TEST(BlockingSocket, StartWinsockVersionKeepsOnlyTheExactVersion) {
  EXPECT_TRUE(StartWinsockVersion(1, 1));
  EXPECT_TRUE(StartWinsockVersion(2, 2));
  EXPECT_FALSE(StartWinsockVersion(3, 0));
  EXPECT_FALSE(StartWinsockVersion(0, 5));
}

class BlockingSocketClock : public ::testing::Test {
 protected:
  void SetUp() override { clock::UseManual(); }
  void TearDown() override { clock::UseReal(); }
};

TEST_F(BlockingSocketClock, ReceiveWaitsTheGivenSeconds) {
  Connection c;
  std::atomic<DWORD> tid{0};
  std::atomic<int> result{-2};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    char buf[8];
    result = c.server.Receive(buf, sizeof buf, 15);
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  clock::Advance(14999);
  EXPECT_EQ(result.load(), -2);
  clock::Advance(1);
  t.join();
  EXPECT_EQ(result.load(), -1);
}

TEST(BlockingSocketInterrupt, AcceptAnswersZeroWhenInterrupted) {
  CBlockingSocket listener;
  CSocketAddress at("127.0.0.1", 0);
  listener.Create();
  listener.Bind(at);
  listener.Listen();
  std::atomic<DWORD> tid{0};
  std::atomic<int> result{-2};
  std::string raised = "none";
  std::thread t([&] {
    tid = GetCurrentThreadId();
    CBlockingSocket connection;
    CSocketAddress peer;
    raised = Raised([&] { result = listener.Accept(connection, peer); });
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  SOCKET s = listener.m_hSocket;
  listener.Cleanup();  // closing the socket interrupts the wait
  t.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(raised, "");
  EXPECT_NE(s, INVALID_SOCKET);
}
