// Windows Sockets 1.1 calls over BSD sockets.
//
// Project code talks to the network only through these calls, never through
// the POSIX ones, so that every blocking call waits through the layer's clock
// and unwinds a terminated thread at once. Sockets are non-blocking inside;
// a call that would block waits in w32::kernel::WaitFd.
//
// A SOCKET is the descriptor itself (0 is a valid descriptor on Linux);
// INVALID_SOCKET (all ones) means "no socket". Errors are reported the
// Windows way: SOCKET_ERROR (or INVALID_SOCKET, or a null pointer) and the
// WSA code from WSAGetLastError (which is the thread's GetLastError).
//
// Names here collide with the POSIX socket macros (AF_INET, FD_SET, ...):
// a translation unit includes either this header or the POSIX socket
// headers, not both (the layer's own source includes this one first).
// The C library declares its own fd_set and timeval at global scope, so code
// with `using namespace w32` writes w32::fd_set and w32::timeval.
#pragma once

#include <cstdint>

#include "w32/base.h"

namespace w32 {

using SOCKET = std::uint32_t;

constexpr SOCKET INVALID_SOCKET = 0xFFFFFFFFu;
constexpr int SOCKET_ERROR = -1;

// ---- address families, socket types, protocols ----
constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int PF_INET = AF_INET;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int SOCK_RAW = 3;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_ICMP = 1;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;

constexpr DWORD INADDR_ANY = 0x00000000u;
constexpr DWORD INADDR_LOOPBACK = 0x7F000001u;
constexpr DWORD INADDR_BROADCAST = 0xFFFFFFFFu;
constexpr DWORD INADDR_NONE = 0xFFFFFFFFu;

// ---- socket options (Windows values; mapped inside) ----
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_ERROR = 0x1007;
constexpr int SO_TYPE = 0x1008;
constexpr int TCP_NODELAY = 0x0001;

constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

constexpr int SOMAXCONN = 5;

// ---- WSA error codes ----
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// Maps a POSIX errno value (or a getaddrinfo EAI_ code, negative) to the
// nearest WSA code above.
int WsaErrorFromErrno(int err);
int WsaErrorFromLookup(int eaiCode);

// ---- addresses ----
struct in_addr {
  DWORD s_addr;  // network byte order
};

struct sockaddr {
  WORD sa_family;
  char sa_data[14];
};
using LPSOCKADDR = sockaddr*;

struct sockaddr_in {
  std::int16_t sin_family;
  WORD sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};
using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR_IN = sockaddr_in*;
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

struct hostent {
  char* h_name;
  char** h_aliases;
  std::int16_t h_addrtype;
  std::int16_t h_length;
  char** h_addr_list;  // IPv4 addresses, 4 bytes each in network order, null-terminated list
};
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

constexpr WORD htons(WORD v) { return static_cast<WORD>((v << 8) | (v >> 8)); }
constexpr WORD ntohs(WORD v) { return htons(v); }
constexpr DWORD htonl(DWORD v) {
  return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
}
constexpr DWORD ntohl(DWORD v) { return htonl(v); }

// The dotted forms of BSD ("a.b.c.d", "a.b.c", "a.b", "a"; decimal, octal
// or hex parts); INADDR_NONE for anything else, including "255.255.255.255".
DWORD inet_addr(const char* cp);
// Dotted text in a per-thread buffer, valid until the thread's next call.
char* inet_ntoa(in_addr in);

// ---- select ----
// The C library's headers (pulled in by the standard ones) define the POSIX
// select macros; these names mean the Windows ones from here on.
#undef FD_SETSIZE
#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
constexpr int FD_SETSIZE = 64;
struct fd_set {
  UINT fd_count;
  SOCKET fd_array[FD_SETSIZE];
};
struct timeval {
  LONG tv_sec;
  LONG tv_usec;
};

inline void FD_ZERO(fd_set* set) { set->fd_count = 0; }
inline void FD_SET(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return;
  if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = s;
}
inline void FD_CLR(SOCKET s, fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) {
      for (UINT j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
      --set->fd_count;
      return;
    }
  }
}
int __WSAFDIsSet(SOCKET s, fd_set* set);
inline int FD_ISSET(SOCKET s, fd_set* set) { return __WSAFDIsSet(s, set); }

// Waits until a socket of the sets is ready or the time-out passes (null:
// for ever), on the layer's clock. The first argument is ignored, as on
// Windows. Returns the number of ready sockets (the sets keep only those),
// 0 on time-out, SOCKET_ERROR on error. A wait on more than one socket with
// a time-out other than 0 is refused with WSAEINVAL: nothing in the system
// waits on several sockets at once.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);

// ---- start-up ----
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

// Grants the requested version when it lies between 1.0 and 2.2 (2.2 when
// higher); WSAVERNOTSUPPORTED below 1.0. The calls work without it too.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// ---- sockets ----
// AF_INET only; SOCK_STREAM, SOCK_DGRAM, or SOCK_RAW (raw ICMP falls back to
// an unprivileged ICMP datagram socket when raw sockets are refused; what it
// receives still starts with an IPv4 header, as from a raw socket).
SOCKET socket(int af, int type, int protocol);
// Closes the socket. A call blocked on it in another thread returns
// SOCKET_ERROR with WSAEINTR.
int closesocket(SOCKET s);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// A blocking connect gives up after 21 s (WSAETIMEDOUT), as Windows does.
int connect(SOCKET s, const sockaddr* name, int namelen);
// Waits (for ever) until some bytes can be sent, then sends what fits.
int send(SOCKET s, const char* buf, int len, int flags);
// Waits (for ever) until bytes or the peer's close arrive; 0 on an orderly close.
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);

// ---- host lookup (IPv4, per-thread results valid until the thread's next lookup) ----
// The machine's own name (and the empty name) answers the IPv4 addresses of
// the interfaces that are up and not loopback, loopback only when there is
// no other.
hostent* gethostbyname(const char* name);
hostent* gethostbyaddr(const char* addr, int len, int type);
int gethostname(char* name, int namelen);

}  // namespace w32
