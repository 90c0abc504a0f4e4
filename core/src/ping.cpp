#include "core/ping.h"

#include <cstring>

#include "w32/clock.h"

using namespace w32;

EchoRequest g_EchoRequest;

namespace {
WORD g_wNextId = 1;
WORD g_wNextSequence = 1;
constexpr int kReplyBytes = 321;
}  // namespace

WORD CPing::Checksum(const void* data, int count) {
  const auto* p = static_cast<const BYTE*>(data);
  DWORD sum = 0;
  int i = 0;
  for (; i + 1 < count; i += 2) sum += DWORD(p[i]) | (DWORD(p[i + 1]) << 8);
  if (i < count) sum += p[i];
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<WORD>(~sum);
}

int CPing::SendEcho(SOCKET s, const sockaddr_in& target) {
  EchoRequest& r = g_EchoRequest;
  r.bType = 8;
  r.bCode = 0;
  r.wChecksum = 0;
  r.wId = g_wNextId++;
  r.wSequence = g_wNextSequence++;
  r.bZero = 0;
  for (int i = 0; i < 32; ++i) r.abPattern[i] = static_cast<BYTE>(0x20 + i);
  r.dwTime = GetTickCount();
  r.wChecksum = Checksum(&r, sizeof r);
  return w32::sendto(s, reinterpret_cast<const char*>(&r), sizeof r, 0,
                     reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

int CPing::WaitForReply(SOCKET s) {
  w32::fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  w32::timeval tv{1, 0};
  return w32::select(0, &set, nullptr, nullptr, &tv);
}

DWORD CPing::ReceiveEcho(SOCKET s, sockaddr_in* from, BYTE* ttl) {
  char reply[kReplyBytes] = {};
  int length = sizeof(sockaddr_in);
  w32::recvfrom(s, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(from), &length);
  // The IPv4 header comes first: TTL at byte 8; the ICMP message after its
  // 20 bytes carries the send time at its byte 9.
  *ttl = static_cast<BYTE>(reply[8]);
  DWORD sent = 0;
  std::memcpy(&sent, reply + 29, sizeof sent);
  return sent;
}

BOOL CPing::Ping(LPCSTR host) {
  // The socket is closed on every way out, also when a terminated thread
  // unwinds from the lookup or the wait.
  struct Socket {
    SOCKET s = w32::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    ~Socket() {
      if (s != INVALID_SOCKET) w32::closesocket(s);
    }
  } raw;
  const SOCKET s = raw.s;
  hostent* entry = w32::gethostbyname(host);
  if (entry == nullptr || entry->h_addr_list[0] == nullptr) return FALSE;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = 0;
  std::memcpy(&target.sin_addr.s_addr, entry->h_addr_list[0], 4);
  SendEcho(s, target);
  if (WaitForReply(s) <= 0) return FALSE;
  sockaddr_in from{};
  BYTE ttl = 0;
  DWORD sent = ReceiveEcho(s, &from, &ttl);
  DWORD roundTrip = GetTickCount() - sent;  // measured, not handed back
  (void)roundTrip;
  return TRUE;
}
