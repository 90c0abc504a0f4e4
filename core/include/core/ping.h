// ICMP echo: does a host answer within one second? Over a raw IPv4 socket
// (the layer falls back to an ICMP datagram socket where raw is refused).
// The request buffer and its counters are process-wide: one caller at a time.
#pragma once

#include "w32/base.h"
#include "w32/net.h"

// The 45-byte echo request as it goes on the wire (integers little-endian).
#pragma pack(push, 1)
struct EchoRequest {
  w32::BYTE bType;          // 8: echo request
  w32::BYTE bCode;          // 0
  w32::WORD wChecksum;      // Internet checksum of all 45 bytes, computed with this field 0
  w32::WORD wId;            // process-wide counter from 1
  w32::WORD wSequence;      // process-wide counter from 1
  w32::BYTE bZero;          // 0
  w32::DWORD dwTime;        // tick count when the request was built
  w32::BYTE abPattern[32];  // 0x20 .. 0x3F
};
#pragma pack(pop)
static_assert(sizeof(EchoRequest) == 45);

// The last request built (process-wide).
extern EchoRequest g_EchoRequest;

class CPing {
 public:
  // 1 when an answer arrived within 1 s; 0 otherwise (also for a name that
  // cannot be resolved). Shows and raises nothing.
  w32::BOOL Ping(w32::LPCSTR host);
  // Builds the next request and sends it: the platform's sendto result.
  int SendEcho(w32::SOCKET s, const w32::sockaddr_in& target);
  // select for reading with a 1 s time-out: 1 ready, 0 time-out, -1 error.
  int WaitForReply(w32::SOCKET s);
  // Receives the answer (with its IPv4 header); gives the sender and the
  // TTL and answers the send time the answer carries.
  w32::DWORD ReceiveEcho(w32::SOCKET s, w32::sockaddr_in* from, w32::BYTE* ttl);
  // The Internet checksum: 16-bit words summed (an odd last byte as a low
  // byte), carries folded in twice, complemented.
  static w32::WORD Checksum(const void* data, int count);
};
