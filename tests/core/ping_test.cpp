#include "core/ping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "w32/clock.h"
#include "w32/kernel.h"

using namespace w32;

namespace {

// The ones'-complement sum of the message padded to whole words.
WORD OnesSum(const BYTE* p, int n) {
  DWORD sum = 0;
  for (int i = 0; i < n; i += 2) sum += DWORD(p[i]) | (i + 1 < n ? DWORD(p[i + 1]) << 8 : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<WORD>(sum);
}

bool IcmpAvailable() {
  SOCKET s = w32::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (s == INVALID_SOCKET) return false;
  w32::closesocket(s);
  return true;
}

// Sockets among the process's open descriptors.
size_t OpenSockets() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string().starts_with("socket:")) ++n;
  }
  return n;
}

DWORD PingBroadcast(LPVOID) {
  CPing ping;
  return ping.Ping("255.255.255.255");
}

}  // namespace

// Declared first: the counters are process-wide and start at 1.
TEST(Ping, RequestsCountUpAndCarryAValidChecksum) {
  CPing ping;
  // The bytes go to a datagram socket of our own, which reads them back.
  SOCKET s = w32::socket(AF_INET, SOCK_DGRAM, 0);
  SOCKET sink = w32::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(w32::bind(sink, reinterpret_cast<sockaddr*>(&target), sizeof target), 0);
  int len = sizeof target;
  ASSERT_EQ(w32::getsockname(sink, reinterpret_cast<sockaddr*>(&target), &len), 0);
  for (WORD n = 1; n <= 2; ++n) {
    EXPECT_EQ(ping.SendEcho(s, target), 45);
    const EchoRequest& r = g_EchoRequest;
    EXPECT_EQ(r.bType, 8);
    EXPECT_EQ(r.bCode, 0);
    EXPECT_EQ(r.wId, n);
    EXPECT_EQ(r.wSequence, n);
    EXPECT_EQ(r.bZero, 0);
    EXPECT_EQ(r.abPattern[0], 0x20);
    EXPECT_EQ(r.abPattern[31], 0x3F);
    EXPECT_EQ(OnesSum(reinterpret_cast<const BYTE*>(&r), 45), 0xFFFF);
    char wire[64];
    ASSERT_EQ(w32::recv(sink, wire, sizeof wire, 0), 45);
    EXPECT_EQ(std::memcmp(wire, &r, 45), 0);
  }
  w32::closesocket(s);
  w32::closesocket(sink);
}

TEST(Ping, ChecksumOfKnownBuffers) {
  // RFC 1071's example words 0001 f203 f4f5 f6f7, stored little-endian.
  const BYTE rfc[] = {0x01, 0x00, 0x03, 0xF2, 0xF5, 0xF4, 0xF7, 0xF6};
  EXPECT_EQ(CPing::Checksum(rfc, 8), static_cast<WORD>(~0xDDF2 & 0xFFFF));
  const BYTE odd[] = {0xFF};
  EXPECT_EQ(CPing::Checksum(odd, 1), 0xFF00);
  EXPECT_EQ(CPing::Checksum(nullptr, 0), 0xFFFF);
}

TEST(Ping, LoopbackAnswersAndUnknownNamesDoNot) {
  CPing ping;
  EXPECT_FALSE(ping.Ping("no-such-device.invalid"));
  if (!IcmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused on this machine";
  EXPECT_TRUE(ping.Ping("127.0.0.1"));
}

TEST(Ping, WaitForReplyGivesUpAfterOneSecond) {
  // A raw ICMP socket hears every ICMP message of the machine, so a quiet
  // socket of our own stands in for one that no answer reaches.
  SOCKET quiet = w32::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(w32::bind(quiet, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  clock::UseManual();
  std::atomic<DWORD> tid{0};
  std::atomic<int> result{-2};
  std::thread t([&] {
    tid = GetCurrentThreadId();
    CPing ping;
    result = ping.WaitForReply(quiet);
  });
  while (tid == 0) std::this_thread::yield();
  ASSERT_TRUE(kernel::WaitUntilBlocked(tid));
  clock::Advance(999);
  EXPECT_EQ(result.load(), -2);
  clock::Advance(1);
  t.join();
  clock::UseReal();
  EXPECT_EQ(result.load(), 0);
  w32::closesocket(quiet);
}

TEST(Ping, TerminatedWhileWaitingClosesItsSocket) {
  if (!IcmpAvailable()) GTEST_SKIP() << "ICMP sockets are refused on this machine";
  clock::UseManual();  // the one-second wait never ends on its own
  const size_t before = OpenSockets();
  DWORD tid = 0;
  HANDLE h = CreateThread(nullptr, 0, PingBroadcast, nullptr, 0, &tid);
  ASSERT_NE(h, 0u);
  // The broadcast request goes nowhere, but the raw socket hears any ICMP
  // message of the machine: when one arrives first the ping simply ends, and
  // its socket must be gone all the same.
  if (kernel::WaitUntilBlocked(tid)) TerminateThread(h, 31);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  CloseHandle(h);
  clock::UseReal();
  EXPECT_EQ(OpenSockets(), before);
}
