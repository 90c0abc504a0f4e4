// The layer's own header comes first: the POSIX socket headers below define
// macros (AF_INET, FD_SET, htons, ...) that would clash with its names. From
// here on those names mean the POSIX ones; w32 names are qualified.
#include "w32/net.h"

// The Windows values of names that the POSIX headers turn into macros.
namespace {
constexpr int kWinSolSocket = w32::SOL_SOCKET;
constexpr int kWinSoReuseAddr = w32::SO_REUSEADDR;
constexpr int kWinSoKeepAlive = w32::SO_KEEPALIVE;
constexpr int kWinSoBroadcast = w32::SO_BROADCAST;
constexpr int kWinSoSndBuf = w32::SO_SNDBUF;
constexpr int kWinSoRcvBuf = w32::SO_RCVBUF;
constexpr int kWinSoError = w32::SO_ERROR;
constexpr int kWinSoType = w32::SO_TYPE;
constexpr int kWinIpprotoTcp = w32::IPPROTO_TCP;
constexpr int kWinTcpNoDelay = w32::TCP_NODELAY;
constexpr w32::DWORD kWinInaddrNone = w32::INADDR_NONE;
}  // namespace

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "w32/kernel.h"

namespace w32 {

namespace {

// Windows gives up a blocking connect after about 21 s (three SYNs).
constexpr DWORD kConnectTimeoutMs = 21000;

// ---- the socket registry ----
// Every descriptor made by the layer is registered. A call that may block
// holds a use of its socket; closesocket during such a call only shuts the
// socket down (which wakes the waiter) and the descriptor is closed when the
// last use ends, so its number is never reused under a waiting thread.
struct Entry {
  int users = 0;
  bool closing = false;
  bool pingFallback = false;  // an ICMP datagram socket standing in for a raw one
  bool stream = false;
  // Bytes of a stream socket known to wait for reading: learned when select
  // found it readable, taken by its reads. While some wait, select answers
  // at once (a stream's reads of a few bytes each need no look at the
  // socket before every one).
  long readable = 0;
};

std::mutex g_regMutex;
std::unordered_map<int, Entry>& Registry() {
  static auto* reg = new std::unordered_map<int, Entry>();
  return *reg;
}

int Fail(int wsaError) {
  SetLastError(static_cast<DWORD>(wsaError));
  return w32::SOCKET_ERROR;
}

int FailErrno(int err) { return Fail(WsaErrorFromErrno(err)); }

class SocketUse {
 public:
  explicit SocketUse(SOCKET s) {
    std::lock_guard<std::mutex> lock(g_regMutex);
    if (s == w32::INVALID_SOCKET) return;
    auto it = Registry().find(static_cast<int>(s));
    if (it == Registry().end() || it->second.closing) return;
    ++it->second.users;
    fd_ = static_cast<int>(s);
    ping_ = it->second.pingFallback;
  }
  ~SocketUse() {
    if (fd_ < 0) return;
    std::lock_guard<std::mutex> lock(g_regMutex);
    auto it = Registry().find(fd_);
    if (--it->second.users == 0 && it->second.closing) {
      ::close(fd_);
      Registry().erase(it);
    }
  }
  SocketUse(const SocketUse&) = delete;
  SocketUse& operator=(const SocketUse&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool ping() const { return ping_; }
  // True when another thread closed the socket while this use waited.
  bool Closed() const {
    std::lock_guard<std::mutex> lock(g_regMutex);
    return Registry().at(fd_).closing;
  }
  // Waits for readiness. 1 ready, 0 time-out, SOCKET_ERROR with the WSA code
  // set (WSAEINTR when the socket was closed meanwhile).
  int Wait(short events, DWORD timeoutMs) const {
    int r = kernel::WaitFd(fd_, events, timeoutMs);
    if (Closed()) return Fail(w32::WSAEINTR);
    if (r < 0) return FailErrno(errno);
    return r;
  }

 private:
  int fd_ = -1;
  bool ping_ = false;
};

SOCKET Register(int fd, bool ping = false, bool stream = false) {
  std::lock_guard<std::mutex> lock(g_regMutex);
  Entry e;
  e.pingFallback = ping;
  e.stream = stream;
  Registry()[fd] = e;
  return static_cast<SOCKET>(fd);
}

// A read of a stream socket took `n` of the bytes known to wait.
void TookReadable(int fd, long n) {
  std::lock_guard<std::mutex> lock(g_regMutex);
  auto it = Registry().find(fd);
  if (it != Registry().end()) it->second.readable = std::max(0L, it->second.readable - n);
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// Runs one non-blocking operation until it stops answering "would block",
// waiting (for ever, on the layer's clock) for `events` in between.
template <class Op>
long Retry(const SocketUse& use, short events, Op op) {
  for (;;) {
    long r = op();
    if (r >= 0) return r;
    int err = errno;
    if (!WouldBlock(err)) return FailErrno(err);
    int w = use.Wait(events, INFINITE);
    if (w < 0) return w;
    // An endless wait that ends without readiness: the thread is unwinding.
    if (w == 0) return Fail(w32::WSAEINTR);
  }
}

// Winsock addresses are the same 16 bytes as Linux's sockaddr_in; they are
// converted field by field all the same.
bool ToPosix(const w32::sockaddr* name, int namelen, ::sockaddr_in* out) {
  if (name == nullptr || namelen < static_cast<int>(sizeof(w32::sockaddr_in))) {
    Fail(w32::WSAEFAULT);
    return false;
  }
  w32::sockaddr_in in;
  std::memcpy(&in, name, sizeof in);
  if (in.sin_family != AF_INET) {
    Fail(w32::WSAEAFNOSUPPORT);
    return false;
  }
  std::memset(out, 0, sizeof *out);
  out->sin_family = AF_INET;
  out->sin_port = in.sin_port;
  out->sin_addr.s_addr = in.sin_addr.s_addr;
  return true;
}

void FromPosix(const ::sockaddr_in& in, w32::sockaddr* name, int* namelen) {
  if (name == nullptr || namelen == nullptr) return;
  w32::sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = in.sin_port;
  out.sin_addr.s_addr = in.sin_addr.s_addr;
  int n = std::min(*namelen, static_cast<int>(sizeof out));
  if (n > 0) std::memcpy(name, &out, static_cast<size_t>(n));
  *namelen = sizeof out;
}

bool OutAddressOk(const w32::sockaddr* name, const int* namelen) {
  if (name == nullptr) return true;
  if (namelen == nullptr || *namelen < static_cast<int>(sizeof(w32::sockaddr_in))) {
    Fail(w32::WSAEFAULT);
    return false;
  }
  return true;
}

// Linux names of the socket options the system uses.
bool MapOption(int level, int optname, int* plevel, int* pname) {
  if (level == kWinSolSocket) {
    *plevel = SOL_SOCKET;
    switch (optname) {
      case kWinSoReuseAddr:
        *pname = SO_REUSEADDR;
        return true;
      case kWinSoKeepAlive:
        *pname = SO_KEEPALIVE;
        return true;
      case kWinSoBroadcast:
        *pname = SO_BROADCAST;
        return true;
      case kWinSoSndBuf:
        *pname = SO_SNDBUF;
        return true;
      case kWinSoRcvBuf:
        *pname = SO_RCVBUF;
        return true;
      case kWinSoError:
        *pname = SO_ERROR;
        return true;
      case kWinSoType:
        *pname = SO_TYPE;
        return true;
      default:
        return false;
    }
  }
  if (level == kWinIpprotoTcp && optname == kWinTcpNoDelay) {
    *plevel = IPPROTO_TCP;
    *pname = TCP_NODELAY;
    return true;
  }
  return false;
}

// ---- host lookup ----
// Lookups run on a helper thread so that the caller waits through the
// layer (and unwinds at once when terminated); the helper finishes on its
// own and its result is dropped.
struct LookupJob {
  int pipeFd[2] = {-1, -1};
  std::mutex m;
  bool done = false;
  int error = 0;  // WSA code
  std::string name;
  std::vector<std::uint32_t> addrs;  // network order
  ~LookupJob() {
    for (int fd : pipeFd)
      if (fd >= 0) ::close(fd);
  }
};

bool RunLookup(const std::function<void(LookupJob&)>& work, LookupJob** result,
               std::shared_ptr<LookupJob>* keep) {
  auto job = std::make_shared<LookupJob>();
  if (::pipe2(job->pipeFd, O_CLOEXEC) != 0) {
    FailErrno(errno);
    return false;
  }
  auto run = [job, work] {
    work(*job);
    {
      std::lock_guard<std::mutex> lock(job->m);
      job->done = true;
    }
    char one = 1;
    ssize_t w = ::write(job->pipeFd[1], &one, 1);
    (void)w;
  };
  try {
    std::thread(run).detach();
  } catch (const std::system_error&) {
    // No helper thread to be had: look the name up on the caller's thread
    // rather than let the exception escape into the caller.
    run();
  }
  kernel::WaitFd(job->pipeFd[0], POLLIN, INFINITE);
  *keep = job;
  *result = job.get();
  std::lock_guard<std::mutex> lock(job->m);
  if (!job->done) {
    // Only an unwinding thread stops waiting before the lookup ends.
    Fail(w32::WSAEINTR);
    return false;
  }
  if (job->error != 0) {
    Fail(job->error);
    return false;
  }
  return true;
}

// IPv4 addresses of the interfaces that are up: the others first, loopback last.
std::vector<std::uint32_t> LocalAddresses() {
  std::vector<std::uint32_t> outer, loop;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
      if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
      if (!(i->ifa_flags & IFF_UP)) continue;
      std::uint32_t a = reinterpret_cast<::sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
      auto& dst = (i->ifa_flags & IFF_LOOPBACK) ? loop : outer;
      if (std::find(dst.begin(), dst.end(), a) == dst.end()) dst.push_back(a);
    }
    ::freeifaddrs(list);
  }
  if (outer.empty()) outer = loop;
  if (outer.empty()) outer.push_back(htonl(INADDR_LOOPBACK));
  return outer;
}

bool IsOwnName(const char* name) {
  if (name[0] == '\0') return true;
  char own[256] = {};
  if (::gethostname(own, sizeof own - 1) != 0) return false;
  return ::strcasecmp(own, name) == 0;
}

// The per-thread hostent of the last lookup.
struct HostResult {
  std::string name;
  std::vector<std::uint32_t> addrs;
  std::vector<char*> addrPtrs;
  char* aliases[1] = {nullptr};
  w32::hostent h{};
};
thread_local HostResult t_host;

w32::hostent* Publish(const std::string& name, const std::vector<std::uint32_t>& addrs) {
  HostResult& r = t_host;
  r.name = name;
  r.addrs = addrs;
  r.addrPtrs.clear();
  for (auto& a : r.addrs) r.addrPtrs.push_back(reinterpret_cast<char*>(&a));
  r.addrPtrs.push_back(nullptr);
  r.h.h_name = r.name.data();
  r.h.h_aliases = r.aliases;
  r.h.h_addrtype = AF_INET;
  r.h.h_length = 4;
  r.h.h_addr_list = r.addrPtrs.data();
  return &r.h;
}

thread_local char t_ntoa[16];
int g_startups = 0;

}  // namespace

int WsaErrorFromErrno(int err) {
  switch (err) {
    case EINTR:
      return w32::WSAEINTR;
    case EBADF:
      return w32::WSAENOTSOCK;
    case EACCES:
    case EPERM:
      return w32::WSAEACCES;
    case EFAULT:
      return w32::WSAEFAULT;
    case EINVAL:
      return w32::WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return w32::WSAEMFILE;
    case EAGAIN:
      return w32::WSAEWOULDBLOCK;
    case EINPROGRESS:
      return w32::WSAEINPROGRESS;
    case EALREADY:
      return w32::WSAEALREADY;
    case ENOTSOCK:
      return w32::WSAENOTSOCK;
    case EDESTADDRREQ:
      return w32::WSAEDESTADDRREQ;
    case EMSGSIZE:
      return w32::WSAEMSGSIZE;
    case EPROTOTYPE:
      return w32::WSAEPROTOTYPE;
    case ENOPROTOOPT:
      return w32::WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
      return w32::WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
      return w32::WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
      return w32::WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
      return w32::WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
      return w32::WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return w32::WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return w32::WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return w32::WSAENETDOWN;
    case ENETUNREACH:
      return w32::WSAENETUNREACH;
    case ENETRESET:
      return w32::WSAENETRESET;
    case ECONNABORTED:
      return w32::WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET:
      return w32::WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return w32::WSAENOBUFS;
    case EISCONN:
      return w32::WSAEISCONN;
    case ENOTCONN:
      return w32::WSAENOTCONN;
    case ESHUTDOWN:
      return w32::WSAESHUTDOWN;
    case ETIMEDOUT:
      return w32::WSAETIMEDOUT;
    case ECONNREFUSED:
      return w32::WSAECONNREFUSED;
    case EHOSTDOWN:
      return w32::WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return w32::WSAEHOSTUNREACH;
    default:
      return w32::WSAEINVAL;
  }
}

int WsaErrorFromLookup(int eaiCode) {
  switch (eaiCode) {
    case EAI_NONAME:
      return w32::WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
      return w32::WSATRY_AGAIN;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return w32::WSANO_DATA;
    case EAI_SYSTEM:
      return WsaErrorFromErrno(errno);
    default:
      return w32::WSANO_RECOVERY;
  }
}

// ---- start-up ----

int WSAStartup(WORD versionRequested, LPWSADATA data) {
  if (data == nullptr) return w32::WSAEFAULT;
  const WORD high = MAKEWORD(2, 2);
  BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
  if (major < 1) return w32::WSAVERNOTSUPPORTED;
  WORD granted = (major > 2 || (major == 2 && minor > 2)) ? high : versionRequested;
  std::memset(data, 0, sizeof *data);
  data->wVersion = granted;
  data->wHighVersion = high;
  std::strcpy(data->szDescription, "Sockets over BSD sockets");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = major < 2 ? 32767 : 0;
  data->iMaxUdpDg = major < 2 ? 65467 : 0;
  std::lock_guard<std::mutex> lock(g_regMutex);
  ++g_startups;
  return 0;
}

int WSACleanup() {
  std::lock_guard<std::mutex> lock(g_regMutex);
  if (g_startups == 0) return Fail(w32::WSANOTINITIALISED);
  --g_startups;
  return 0;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

// ---- addresses ----

DWORD inet_addr(const char* cp) {
  if (cp == nullptr) return kWinInaddrNone;
  return ::inet_addr(cp);
}

char* inet_ntoa(w32::in_addr in) {
  const auto* b = reinterpret_cast<const unsigned char*>(&in.s_addr);
  std::snprintf(t_ntoa, sizeof t_ntoa, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return t_ntoa;
}

int __WSAFDIsSet(SOCKET s, w32::fd_set* set) {
  for (UINT i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

int select(int, w32::fd_set* readfds, w32::fd_set* writefds, w32::fd_set* exceptfds,
           const w32::timeval* timeout) {
  // One poll entry per distinct socket, with the events of every set it is
  // in (at most every entry of the three sets; no allocation per call).
  struct PollList {
    pollfd entries[3 * w32::FD_SETSIZE];
    size_t n = 0;
    pollfd* begin() { return entries; }
    pollfd* end() { return entries + n; }
    pollfd* data() { return entries; }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    pollfd& operator[](size_t i) { return entries[i]; }
  } fds;
  auto add = [&](w32::fd_set* set, short ev) {
    if (set == nullptr) return;
    for (UINT i = 0; i < set->fd_count && i < static_cast<UINT>(w32::FD_SETSIZE); ++i) {
      int fd = static_cast<int>(set->fd_array[i]);
      auto it = std::find_if(fds.begin(), fds.end(), [fd](const pollfd& p) { return p.fd == fd; });
      if (it == fds.end())
        fds.entries[fds.n++] = {fd, ev, 0};
      else
        it->events = static_cast<short>(it->events | ev);
    }
  };
  add(readfds, POLLIN);
  add(writefds, POLLOUT);
  add(exceptfds, POLLPRI);
  if (fds.empty()) return Fail(w32::WSAEINVAL);
  DWORD ms = INFINITE;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(w32::WSAEINVAL);
    ms = static_cast<DWORD>(timeout->tv_sec) * 1000 +
         static_cast<DWORD>(timeout->tv_usec + 999) / 1000;
  }
  if (ms != 0 && fds.size() > 1) return Fail(w32::WSAEINVAL);
  // One stream socket asked for reading only: bytes known to wait answer it.
  const bool oneStreamRead = fds.size() == 1 && fds[0].events == POLLIN;
  bool known = false, stream = false;
  {
    std::lock_guard<std::mutex> lock(g_regMutex);
    for (auto& p : fds) {
      auto it = Registry().find(p.fd);
      if (it == Registry().end() || it->second.closing) return Fail(w32::WSAENOTSOCK);
      stream = it->second.stream;
      known = oneStreamRead && it->second.stream && it->second.readable > 0;
    }
  }
  // A socket that is ready already answers at once, without the blocking
  // wait (the stream's reads find their bytes waiting most of the time); the
  // call stays a point where a terminated thread ends.
  auto look = [&] {
    if (::poll(fds.data(), fds.size(), 0) < 0) return false;
    // How much a readable stream holds: the reads that follow take it
    // without looking again.
    int waiting = 0;
    if (oneStreamRead && stream && (fds[0].revents & POLLIN) &&
        ::ioctl(fds[0].fd, FIONREAD, &waiting) == 0 && waiting > 0) {
      std::lock_guard<std::mutex> lock(g_regMutex);
      auto it = Registry().find(fds[0].fd);
      if (it != Registry().end()) it->second.readable = waiting;
    }
    return true;
  };
  if (known) {
    fds[0].revents = POLLIN;
  } else if (!look()) {
    return FailErrno(errno);
  }
  const bool readyNow = fds[0].revents != 0;
  if (ms != 0 && readyNow) kernel::CheckTermination();
  if (ms != 0 && !readyNow) {
    SocketUse use(static_cast<SOCKET>(fds[0].fd));
    if (!use.ok()) return Fail(w32::WSAENOTSOCK);
    int w = use.Wait(fds[0].events, ms);
    if (w < 0) return w;
    if (!look()) return FailErrno(errno);
  }
  // Error and hang-up count as ready for reading and writing: the call that
  // follows reports the failure.
  auto keep = [&](w32::fd_set* set, short want) {
    if (set == nullptr) return 0;
    w32::fd_set out{};
    for (UINT i = 0; i < set->fd_count && i < static_cast<UINT>(w32::FD_SETSIZE); ++i) {
      int fd = static_cast<int>(set->fd_array[i]);
      for (auto& p : fds)
        if (p.fd == fd && (p.revents & want)) out.fd_array[out.fd_count++] = set->fd_array[i];
    }
    *set = out;
    return static_cast<int>(out.fd_count);
  };
  int n = keep(readfds, POLLIN | POLLERR | POLLHUP);
  n += keep(writefds, POLLOUT | POLLERR | POLLHUP);
  n += keep(exceptfds, POLLPRI);
  return n;
}

// ---- sockets ----

SOCKET socket(int af, int type, int protocol) {
  if (af != AF_INET) {
    Fail(w32::WSAEAFNOSUPPORT);
    return w32::INVALID_SOCKET;
  }
  if (type != SOCK_STREAM && type != SOCK_DGRAM && type != SOCK_RAW) {
    Fail(w32::WSAESOCKTNOSUPPORT);
    return w32::INVALID_SOCKET;
  }
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (fd < 0 && type == SOCK_RAW && protocol == IPPROTO_ICMP &&
      (errno == EPERM || errno == EACCES)) {
    int ping = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (ping >= 0) {
      int on = 1;
      ::setsockopt(ping, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
      return Register(ping, true);
    }
    errno = EACCES;
  }
  if (fd < 0) {
    FailErrno(errno);
    return w32::INVALID_SOCKET;
  }
  return Register(fd, false, type == SOCK_STREAM);
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> lock(g_regMutex);
  auto it = s == w32::INVALID_SOCKET ? Registry().end() : Registry().find(static_cast<int>(s));
  if (it == Registry().end() || it->second.closing) return Fail(w32::WSAENOTSOCK);
  int fd = it->first;
  if (it->second.users == 0) {
    Registry().erase(it);
    if (::close(fd) != 0 && errno != EINTR) return FailErrno(errno);
    return 0;
  }
  // Another thread waits on it: wake it; the last use closes the descriptor.
  it->second.closing = true;
  ::shutdown(fd, SHUT_RDWR);
  return 0;
}

int bind(SOCKET s, const w32::sockaddr* name, int namelen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  ::sockaddr_in a;
  if (!ToPosix(name, namelen, &a)) return w32::SOCKET_ERROR;
  if (::bind(use.fd(), reinterpret_cast<::sockaddr*>(&a), sizeof a) != 0) return FailErrno(errno);
  return 0;
}

int listen(SOCKET s, int backlog) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (::listen(use.fd(), backlog) != 0) return FailErrno(errno);
  return 0;
}

SOCKET accept(SOCKET s, w32::sockaddr* addr, int* addrlen) {
  SocketUse use(s);
  if (!use.ok()) {
    Fail(w32::WSAENOTSOCK);
    return w32::INVALID_SOCKET;
  }
  if (!OutAddressOk(addr, addrlen)) return w32::INVALID_SOCKET;
  ::sockaddr_in peer{};
  long r = Retry(use, POLLIN, [&] {
    socklen_t len = sizeof peer;
    return static_cast<long>(::accept4(use.fd(), reinterpret_cast<::sockaddr*>(&peer), &len,
                                       SOCK_NONBLOCK | SOCK_CLOEXEC));
  });
  if (r < 0) {
    // A listening socket shut down by closesocket answers EINVAL.
    if (use.Closed()) Fail(w32::WSAEINTR);
    return w32::INVALID_SOCKET;
  }
  FromPosix(peer, addr, addrlen);
  return Register(static_cast<int>(r), false, true);
}

int connect(SOCKET s, const w32::sockaddr* name, int namelen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  ::sockaddr_in a;
  if (!ToPosix(name, namelen, &a)) return w32::SOCKET_ERROR;
  if (::connect(use.fd(), reinterpret_cast<::sockaddr*>(&a), sizeof a) == 0) return 0;
  if (errno != EINPROGRESS && errno != EINTR) return FailErrno(errno);
  int w = use.Wait(POLLOUT, kConnectTimeoutMs);
  if (w < 0) return w;
  if (w == 0) return Fail(w32::WSAETIMEDOUT);
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(use.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return FailErrno(errno);
  if (err != 0) return FailErrno(err);
  return 0;
}

int send(SOCKET s, const char* buf, int len, int flags) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(w32::WSAEFAULT);
  return static_cast<int>(Retry(use, POLLOUT, [&] {
    return static_cast<long>(
        ::send(use.fd(), buf, static_cast<size_t>(len), (flags & MSG_OOB) | MSG_NOSIGNAL));
  }));
}

int recv(SOCKET s, char* buf, int len, int flags) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(w32::WSAEFAULT);
  const long r = Retry(use, POLLIN, [&] {
    return static_cast<long>(
        ::recv(use.fd(), buf, static_cast<size_t>(len), flags & (MSG_OOB | MSG_PEEK)));
  });
  if (r > 0 && !(flags & (MSG_OOB | MSG_PEEK))) TookReadable(use.fd(), r);
  return static_cast<int>(r);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const w32::sockaddr* to, int tolen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(w32::WSAEFAULT);
  ::sockaddr_in a;
  const ::sockaddr* dst = nullptr;
  socklen_t dstLen = 0;
  if (to != nullptr) {
    if (!ToPosix(to, tolen, &a)) return w32::SOCKET_ERROR;
    dst = reinterpret_cast<::sockaddr*>(&a);
    dstLen = sizeof a;
  }
  return static_cast<int>(Retry(use, POLLOUT, [&] {
    return static_cast<long>(::sendto(use.fd(), buf, static_cast<size_t>(len),
                                      (flags & MSG_OOB) | MSG_NOSIGNAL, dst, dstLen));
  }));
}

int recvfrom(SOCKET s, char* buf, int len, int flags, w32::sockaddr* from, int* fromlen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(w32::WSAEFAULT);
  if (!OutAddressOk(from, fromlen)) return w32::SOCKET_ERROR;
  ::sockaddr_in peer{};
  int type = 0;
  socklen_t tl = sizeof type;
  ::getsockopt(use.fd(), SOL_SOCKET, SO_TYPE, &type, &tl);
  const bool datagram = type != SOCK_STREAM;
  if (use.ping()) {
    // An ICMP datagram socket delivers the message alone; a raw socket's
    // reader expects the IPv4 header in front of it, with the TTL at byte 8.
    std::vector<unsigned char> msg(65536);
    unsigned char ctl[64];
    int ttl = 64;
    long r = Retry(use, POLLIN, [&] {
      iovec iov{msg.data(), msg.size()};
      msghdr mh{};
      mh.msg_name = &peer;
      mh.msg_namelen = sizeof peer;
      mh.msg_iov = &iov;
      mh.msg_iovlen = 1;
      mh.msg_control = ctl;
      mh.msg_controllen = sizeof ctl;
      long n = ::recvmsg(use.fd(), &mh, flags & MSG_PEEK);
      if (n >= 0) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&mh); c != nullptr; c = CMSG_NXTHDR(&mh, c))
          if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
            std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
      }
      return n;
    });
    if (r < 0) return static_cast<int>(r);
    const size_t total = 20 + static_cast<size_t>(r);
    std::vector<unsigned char> packet(total);
    packet[0] = 0x45;
    packet[2] = static_cast<unsigned char>(total >> 8);
    packet[3] = static_cast<unsigned char>(total);
    packet[8] = static_cast<unsigned char>(ttl);
    packet[9] = IPPROTO_ICMP;
    std::memcpy(&packet[12], &peer.sin_addr.s_addr, 4);
    std::memcpy(&packet[20], msg.data(), static_cast<size_t>(r));
    std::memcpy(buf, packet.data(), std::min(total, static_cast<size_t>(len)));
    FromPosix(peer, from, fromlen);
    if (total > static_cast<size_t>(len)) return Fail(w32::WSAEMSGSIZE);
    return static_cast<int>(total);
  }
  long r = Retry(use, POLLIN, [&] {
    socklen_t pl = sizeof peer;
    int f = (flags & (MSG_OOB | MSG_PEEK)) | (datagram ? MSG_TRUNC : 0);
    return static_cast<long>(::recvfrom(use.fd(), buf, static_cast<size_t>(len), f,
                                        reinterpret_cast<::sockaddr*>(&peer), &pl));
  });
  if (r < 0) return static_cast<int>(r);
  if (!datagram && r > 0 && !(flags & (MSG_OOB | MSG_PEEK))) TookReadable(use.fd(), r);
  FromPosix(peer, from, fromlen);
  // Windows reports a datagram longer than the buffer, after filling the buffer.
  if (datagram && r > len) return Fail(w32::WSAEMSGSIZE);
  return static_cast<int>(r);
}

int shutdown(SOCKET s, int how) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  int h = how == w32::SD_RECEIVE ? SHUT_RD : how == w32::SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (how < 0 || how > 2) return Fail(w32::WSAEINVAL);
  if (::shutdown(use.fd(), h) != 0) return FailErrno(errno);
  return 0;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  int plevel = 0, pname = 0;
  if (!MapOption(level, optname, &plevel, &pname)) return Fail(w32::WSAENOPROTOOPT);
  if (optval == nullptr || optlen < 1) return Fail(w32::WSAEFAULT);
  // Windows takes a BOOL of one byte as well as of four.
  int value = 0;
  if (optlen >= static_cast<int>(sizeof value))
    std::memcpy(&value, optval, sizeof value);
  else
    value = static_cast<unsigned char>(optval[0]);
  if (::setsockopt(use.fd(), plevel, pname, &value, sizeof value) != 0) return FailErrno(errno);
  return 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  int plevel = 0, pname = 0;
  if (!MapOption(level, optname, &plevel, &pname)) return Fail(w32::WSAENOPROTOOPT);
  if (optval == nullptr || optlen == nullptr || *optlen < static_cast<int>(sizeof(int)))
    return Fail(w32::WSAEFAULT);
  int value = 0;
  socklen_t len = sizeof value;
  if (::getsockopt(use.fd(), plevel, pname, &value, &len) != 0) return FailErrno(errno);
  if (pname == SO_ERROR && plevel == SOL_SOCKET) value = value ? WsaErrorFromErrno(value) : 0;
  std::memcpy(optval, &value, sizeof value);
  *optlen = sizeof value;
  return 0;
}

namespace {
template <class Call>
int NameCall(SOCKET s, w32::sockaddr* name, int* namelen, Call call) {
  SocketUse use(s);
  if (!use.ok()) return Fail(w32::WSAENOTSOCK);
  if (name == nullptr || !OutAddressOk(name, namelen)) return Fail(w32::WSAEFAULT);
  ::sockaddr_in a{};
  socklen_t len = sizeof a;
  if (call(use.fd(), reinterpret_cast<::sockaddr*>(&a), &len) != 0) return FailErrno(errno);
  FromPosix(a, name, namelen);
  return 0;
}
}  // namespace

int getpeername(SOCKET s, w32::sockaddr* name, int* namelen) {
  return NameCall(s, name, namelen, ::getpeername);
}

int getsockname(SOCKET s, w32::sockaddr* name, int* namelen) {
  return NameCall(s, name, namelen, ::getsockname);
}

// ---- host lookup ----

w32::hostent* gethostbyname(const char* name) {
  if (name == nullptr) {
    Fail(w32::WSAEFAULT);
    return nullptr;
  }
  if (IsOwnName(name)) {
    char own[256] = {};
    ::gethostname(own, sizeof own - 1);
    return Publish(own, LocalAddresses());
  }
  ::in_addr numeric{};
  if (::inet_aton(name, &numeric) != 0) return Publish(name, {numeric.s_addr});
  std::string query = name;
  LookupJob* job = nullptr;
  std::shared_ptr<LookupJob> keep;
  bool ok = RunLookup(
      [query](LookupJob& j) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* res = nullptr;
        int rc = ::getaddrinfo(query.c_str(), nullptr, &hints, &res);
        std::lock_guard<std::mutex> lock(j.m);
        if (rc != 0) {
          j.error = WsaErrorFromLookup(rc);
          return;
        }
        j.name = (res->ai_canonname != nullptr) ? res->ai_canonname : query;
        for (addrinfo* a = res; a != nullptr; a = a->ai_next) {
          std::uint32_t v = reinterpret_cast<::sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
          if (std::find(j.addrs.begin(), j.addrs.end(), v) == j.addrs.end()) j.addrs.push_back(v);
        }
        ::freeaddrinfo(res);
        if (j.addrs.empty()) j.error = w32::WSANO_DATA;
      },
      &job, &keep);
  if (!ok) return nullptr;
  std::lock_guard<std::mutex> lock(job->m);
  return Publish(job->name, job->addrs);
}

w32::hostent* gethostbyaddr(const char* addr, int len, int type) {
  if (addr == nullptr || len < 4) {
    Fail(w32::WSAEFAULT);
    return nullptr;
  }
  if (type != AF_INET) {
    Fail(w32::WSAEAFNOSUPPORT);
    return nullptr;
  }
  std::uint32_t a = 0;
  std::memcpy(&a, addr, 4);
  LookupJob* job = nullptr;
  std::shared_ptr<LookupJob> keep;
  bool ok = RunLookup(
      [a](LookupJob& j) {
        ::sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = a;
        char host[NI_MAXHOST] = {};
        int rc = ::getnameinfo(reinterpret_cast<::sockaddr*>(&sa), sizeof sa, host, sizeof host,
                               nullptr, 0, NI_NAMEREQD);
        std::lock_guard<std::mutex> lock(j.m);
        if (rc != 0) {
          j.error = WsaErrorFromLookup(rc);
          return;
        }
        j.name = host;
        j.addrs.push_back(a);
      },
      &job, &keep);
  if (!ok) return nullptr;
  std::lock_guard<std::mutex> lock(job->m);
  return Publish(job->name, job->addrs);
}

int gethostname(char* name, int namelen) {
  if (name == nullptr || namelen <= 0) return Fail(w32::WSAEFAULT);
  char own[256] = {};
  if (::gethostname(own, sizeof own - 1) != 0) return FailErrno(errno);
  if (static_cast<int>(std::strlen(own)) >= namelen) return Fail(w32::WSAEFAULT);
  std::strcpy(name, own);
  return 0;
}

}  // namespace w32
