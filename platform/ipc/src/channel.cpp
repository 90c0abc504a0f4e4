// The window channel: a Unix-domain stream socket between two programs of
// the layer, one reader thread per connection, and the foreign-window
// provider that makes the peer's windows part of the window system.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "w32/foreign_windows.h"
#include "w32/ipc.h"
#include "w32/ipc_frames.h"
#include "w32/kernel.h"
#include "w32/proc.h"
#include "w32/user.h"

namespace w32::ipc {

namespace {

struct PendingSend {
  HANDLE done = 0;  // manual-reset: answered, or the channel closed
  LRESULT result = 0;
};

struct ProxyInfo {
  HWND remote = 0;
  HWND owner = 0;  // a proxy too
  std::string className;
};

// One connection. Every member but `fd` and the write lock is guarded by the
// hub's lock; `fd` is fixed for the channel's life and closed by its reader.
struct Channel {
  int fd = -1;
  DWORD peerPid = 0;
  bool closed = false;
  bool idle = false;
  HANDLE idleEvent = 0;  // manual-reset: idle reported, or closed
  std::map<HWND, HWND> remoteToProxy;
  std::map<HWND, ProxyInfo> proxies;
  std::vector<HWND> topLevel;
  std::map<std::uint64_t, std::shared_ptr<PendingSend>> pending;
  std::uint64_t nextId = 1;
  std::mutex writeLock;
};
using ChannelPtr = std::shared_ptr<Channel>;

class Hub : public user::ForeignWindows {
 public:
  std::mutex lock;
  std::vector<ChannelPtr> channels;
  std::unordered_map<HWND, ChannelPtr> proxyChannel;
  std::set<UINT> accepted;
  std::map<UINT, std::pair<bool, bool>> windowParams{{WM_COPYDATA, {true, false}}};
  bool serving = false;
  bool idleSnapshotReady = false;
  std::vector<Frame> idleSnapshot;  // the window frames sent with the idle report
  std::atomic<bool> idleReported{false};

  std::vector<HWND> TopLevel() override {
    std::lock_guard g(lock);
    std::vector<HWND> out;
    for (auto& ch : channels)
      if (!ch->closed) out.insert(out.end(), ch->topLevel.begin(), ch->topLevel.end());
    return out;
  }

  bool Describe(HWND h, user::ForeignWindowInfo* info) override {
    std::lock_guard g(lock);
    auto it = proxyChannel.find(h);
    if (it == proxyChannel.end()) return false;
    const Channel& ch = *it->second;
    const ProxyInfo& p = ch.proxies.at(h);
    info->processId = ch.closed ? 0 : ch.peerPid;
    info->owner = p.owner;
    info->className = p.className;
    return true;
  }

  bool Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* ok) override;
  bool Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The proxy of the peer's window `remote` (made on first sight). Lock held.
  HWND ProxyFor(const ChannelPtr& ch, HWND remote) {
    if (remote == 0) return 0;
    auto it = ch->remoteToProxy.find(remote);
    if (it != ch->remoteToProxy.end()) return it->second;
    HWND proxy = user::NewForeignHandle();
    ch->remoteToProxy[remote] = proxy;
    ch->proxies[proxy].remote = remote;
    proxyChannel[proxy] = ch;
    return proxy;
  }
};

Hub& TheHub() {
  static Hub* hub = [] {
    auto* h = new Hub;  // reader threads may outlive main
    user::SetForeignWindows(h);
    return h;
  }();
  return *hub;
}

// A window of this process (not a proxy of a peer's).
bool IsLocalWindow(HWND h) {
  if (h == 0 || !IsWindow(h)) return false;
  Hub& hub = TheHub();
  std::lock_guard g(hub.lock);
  return hub.proxyChannel.count(h) == 0;
}

bool WriteAll(Channel& ch, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard g(ch.writeLock);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(ch.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (kernel::WaitFd(ch.fd, POLLOUT, INFINITE) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

void CloseChannel(const ChannelPtr& ch) {
  Hub& hub = TheHub();
  {
    std::lock_guard g(hub.lock);
    if (ch->closed) return;
    ch->closed = true;
    SetEvent(ch->idleEvent);
    for (auto& [id, p] : ch->pending) SetEvent(p->done);
  }
  // Wakes the reader, which closes the descriptor.
  ::shutdown(ch->fd, SHUT_RDWR);
}

// An outgoing window parameter: a proxy goes back as the peer's own handle,
// a window of this process as itself. Lock held.
std::uint64_t OutgoingWindow(const ChannelPtr& ch, std::uint64_t v, std::uint32_t senderFlag,
                             std::uint32_t receiverFlag, std::uint32_t* flags) {
  if (v == 0) return 0;
  auto it = ch->proxies.find(HWND(v));
  if (it != ch->proxies.end()) {
    *flags |= receiverFlag;
    return it->second.remote;
  }
  if (TheHub().proxyChannel.count(HWND(v)) == 0) *flags |= senderFlag;
  return v;
}

// An incoming window parameter. Lock held.
std::uint64_t IncomingWindow(const ChannelPtr& ch, std::uint64_t v, bool sender, bool receiver) {
  if (sender) return TheHub().ProxyFor(ch, HWND(v));
  if (receiver) return TheHub().proxyChannel.count(HWND(v)) ? 0 : v;  // checked again at delivery
  return v;
}

// Builds a POST or SEND frame for the peer of `ch`. Lock held.
Frame MessageFrame(const ChannelPtr& ch, std::uint32_t kind, HWND target, UINT msg, WPARAM wParam,
                   LPARAM lParam) {
  Hub& hub = TheHub();
  Frame f;
  f.kind = kind;
  f.message = msg;
  f.target = ch->proxies.at(target).remote;
  f.wParam = wParam;
  f.lParam = std::uint64_t(lParam);
  auto kinds = hub.windowParams.find(msg);
  if (kinds != hub.windowParams.end()) {
    if (kinds->second.first)
      f.wParam = OutgoingWindow(ch, wParam, kWParamSenderWindow, kWParamReceiverWindow, &f.flags);
    if (kinds->second.second && msg != WM_COPYDATA)
      f.lParam = OutgoingWindow(ch, std::uint64_t(lParam), kLParamSenderWindow,
                                kLParamReceiverWindow, &f.flags);
  }
  return f;
}

bool Hub::Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* ok) {
  ChannelPtr ch;
  Frame f;
  {
    std::lock_guard g(lock);
    auto it = proxyChannel.find(h);
    if (it == proxyChannel.end()) return false;
    ch = it->second;
    if (ch->closed || msg == WM_COPYDATA) {
      SetLastError(ch->closed ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
      *ok = FALSE;
      return true;
    }
    f = MessageFrame(ch, kPostFrame, h, msg, wParam, lParam);
  }
  *ok = WriteAll(*ch, EncodeFrame(f)) ? TRUE : FALSE;
  if (!*ok) {
    CloseChannel(ch);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return true;
}

bool Hub::Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  ChannelPtr ch;
  Frame f;
  auto pending = std::make_shared<PendingSend>();
  {
    std::lock_guard g(lock);
    auto it = proxyChannel.find(h);
    if (it == proxyChannel.end()) return false;
    ch = it->second;
    if (ch->closed) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return true;
    }
    f = MessageFrame(ch, kSendFrame, h, msg, wParam, lParam);
    if (msg == WM_COPYDATA) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (cds == nullptr || cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return true;
      }
      f.flags |= kCopyData;
      f.lParam = cds->dwData;
      f.data.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    }
    f.id = ch->nextId++;
    pending->done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ch->pending[f.id] = pending;
  }
  struct Forget {
    ChannelPtr ch;
    std::uint64_t id;
    HANDLE done;
    ~Forget() {
      {
        std::lock_guard g(TheHub().lock);
        ch->pending.erase(id);
      }
      CloseHandle(done);
    }
  } forget{ch, f.id, pending->done};
  if (!WriteAll(*ch, EncodeFrame(f))) {
    CloseChannel(ch);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return true;
  }
  if (WaitForSingleObject(pending->done, kSendTimeoutMs) != WAIT_OBJECT_0) {
    SetLastError(ERROR_TIMEOUT);
    return true;
  }
  std::lock_guard g(lock);
  *result = pending->result;
  return true;
}

// Acts on one frame from the peer; false closes the channel.
bool HandleFrame(const ChannelPtr& ch, Frame& f) {
  Hub& hub = TheHub();
  switch (f.kind) {
    case kWindowFrame: {
      std::lock_guard g(hub.lock);
      HWND proxy = hub.ProxyFor(ch, HWND(f.target));
      if (proxy == 0) return false;
      ProxyInfo& info = ch->proxies[proxy];
      info.className = f.data;
      info.owner = hub.ProxyFor(ch, HWND(f.wParam));
      if (std::find(ch->topLevel.begin(), ch->topLevel.end(), proxy) == ch->topLevel.end())
        ch->topLevel.push_back(proxy);
      return true;
    }
    case kIdleFrame: {
      std::lock_guard g(hub.lock);
      ch->idle = true;
      SetEvent(ch->idleEvent);
      return true;
    }
    case kReplyFrame: {
      std::lock_guard g(hub.lock);
      auto it = ch->pending.find(f.id);
      if (it != ch->pending.end()) {
        it->second->result = LRESULT(f.lParam);
        SetEvent(it->second->done);
      }
      return true;
    }
    case kPostFrame:
    case kSendFrame:
      break;
    default:
      return false;
  }
  HWND target = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool deliver = false;
  {
    std::lock_guard g(hub.lock);
    deliver = hub.accepted.count(f.message) != 0 && hub.proxyChannel.count(HWND(f.target)) == 0 &&
              (f.message == WM_COPYDATA) == ((f.flags & kCopyData) != 0);
    target = HWND(f.target);
    wParam = WPARAM(IncomingWindow(ch, f.wParam, f.flags & kWParamSenderWindow,
                                   f.flags & kWParamReceiverWindow));
    lParam = LPARAM(IncomingWindow(ch, f.lParam, f.flags & kLParamSenderWindow,
                                   f.flags & kLParamReceiverWindow));
  }
  deliver = deliver && IsLocalWindow(target);
  if (f.kind == kPostFrame) {
    if (deliver) PostMessage(target, f.message, wParam, lParam);
    return true;
  }
  LRESULT result = 0;
  if (deliver) {
    COPYDATASTRUCT cds{};
    if (f.flags & kCopyData) {
      cds.dwData = ULONG_PTR(f.lParam);
      cds.cbData = DWORD(f.data.size());
      cds.lpData = f.data.empty() ? nullptr : f.data.data();
      lParam = reinterpret_cast<LPARAM>(&cds);
    }
    result = SendMessage(target, f.message, wParam, lParam);
  }
  Frame reply;
  reply.kind = kReplyFrame;
  reply.id = f.id;
  reply.lParam = std::uint64_t(result);
  return WriteAll(*ch, EncodeFrame(reply));
}

struct ReaderArgs {
  ChannelPtr ch;
};

DWORD ReaderThread(LPVOID param) {
  std::unique_ptr<ReaderArgs> args(static_cast<ReaderArgs*>(param));
  ChannelPtr ch = args->ch;
  struct CloseAtEnd {
    ChannelPtr ch;
    ~CloseAtEnd() {
      CloseChannel(ch);
      ::close(ch->fd);
    }
  } closeAtEnd{ch};
  std::vector<std::uint8_t> buffer;
  std::uint8_t chunk[4096];
  for (;;) {
    if (kernel::WaitFd(ch->fd, POLLIN, INFINITE) < 0) return 0;
    ssize_t n = ::recv(ch->fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return 0;
    buffer.insert(buffer.end(), chunk, chunk + n);
    std::size_t used = 0;
    for (;;) {
      Frame f;
      long taken = ParseFrame(buffer.data() + used, buffer.size() - used, &f);
      if (taken < 0) return 0;  // malformed: the channel closes
      if (taken == 0) break;
      used += std::size_t(taken);
      if (!HandleFrame(ch, f)) return 0;
    }
    buffer.erase(buffer.begin(), buffer.begin() + long(used));
  }
}

ChannelPtr StartChannel(int fd, DWORD peerPid) {
  auto ch = std::make_shared<Channel>();
  ch->fd = fd;
  ch->peerPid = peerPid;
  ch->idleEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  {
    Hub& hub = TheHub();
    std::lock_guard g(hub.lock);
    hub.channels.push_back(ch);
  }
  HANDLE t = CreateThread(nullptr, 0, ReaderThread, new ReaderArgs{ch}, 0, nullptr);
  if (!t) {
    CloseChannel(ch);
    ::close(fd);
    return nullptr;
  }
  CloseHandle(t);
  return ch;
}

bool PeerIs(int fd, pid_t pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid() && (pid == 0 || cred.pid == pid);
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

// ---- serving ----

void SendIdleReport(const ChannelPtr& ch, const std::vector<Frame>& windows) {
  for (const Frame& w : windows)
    if (!WriteAll(*ch, EncodeFrame(w))) return;
  Frame idle;
  idle.kind = kIdleFrame;
  WriteAll(*ch, EncodeFrame(idle));
}

void OnInputIdle() {
  Hub& hub = TheHub();
  if (hub.idleReported.exchange(true)) return;
  std::vector<HWND> all;
  EnumWindows(
      [](HWND h, LPARAM p) {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  std::vector<Frame> windows;
  for (HWND h : all) {
    if (!IsLocalWindow(h)) continue;
    Frame f;
    f.kind = kWindowFrame;
    f.target = h;
    f.wParam = GetWindow(h, GW_OWNER);
    char cls[kMaxClassName + 1] = {};
    GetClassName(h, cls, sizeof cls);
    f.data = cls;
    windows.push_back(std::move(f));
  }
  std::vector<ChannelPtr> channels;
  {
    std::lock_guard g(hub.lock);
    hub.idleSnapshot = windows;
    hub.idleSnapshotReady = true;
    channels = hub.channels;
  }
  for (auto& ch : channels) SendIdleReport(ch, windows);
}

DWORD AcceptThread(LPVOID param) {
  const int listenFd = int(reinterpret_cast<std::intptr_t>(param));
  for (;;) {
    if (kernel::WaitFd(listenFd, POLLIN, INFINITE) < 0) return 0;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    ChannelPtr ch = StartChannel(fd, DWORD(cred.pid));
    if (!ch) continue;
    std::vector<Frame> snapshot;
    bool ready;
    {
      Hub& hub = TheHub();
      std::lock_guard g(hub.lock);
      ready = hub.idleSnapshotReady;
      if (ready) snapshot = hub.idleSnapshot;
    }
    if (ready) SendIdleReport(ch, snapshot);
  }
}

}  // namespace

std::string ChannelPath(DWORD processId) {
  const std::string folder = kernel::RuntimeFolder();
  if (folder.empty()) return {};
  return folder + "/win-" + std::to_string(processId) + ".sock";
}

void AcceptFromPeers(std::initializer_list<UINT> messages) {
  Hub& hub = TheHub();
  std::lock_guard g(hub.lock);
  hub.accepted.insert(messages.begin(), messages.end());
}

void SetWindowParams(UINT message, bool wParamIsWindow, bool lParamIsWindow) {
  Hub& hub = TheHub();
  std::lock_guard g(hub.lock);
  hub.windowParams[message] = {wParamIsWindow, lParamIsWindow};
}

bool ServeWindows() {
  Hub& hub = TheHub();
  {
    std::lock_guard g(hub.lock);
    if (hub.serving) return true;
  }
  const std::string path = ChannelPath(DWORD(::getpid()));
  // Bound under a temporary name and moved into place once listening, so a
  // client that sees the name can connect at once.
  const std::string temp = path + ".new";
  sockaddr_un addr;
  if (!FillAddress(temp, &addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::unlink(temp.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(temp.c_str(), 0600) != 0 || ::listen(fd, 8) != 0 ||
      ::rename(temp.c_str(), path.c_str()) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  HANDLE t = CreateThread(nullptr, 0, AcceptThread,
                          reinterpret_cast<LPVOID>(static_cast<std::intptr_t>(fd)), 0, nullptr);
  if (!t) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  CloseHandle(t);
  {
    std::lock_guard g(hub.lock);
    hub.serving = true;
  }
  // The socket's name goes with the program (a name left by a program that
  // was killed only refuses connections).
  static std::string servedPath;
  servedPath = path;
  std::atexit([] { ::unlink(servedPath.c_str()); });
  user::SetInputIdleHook(OnInputIdle);
  return true;
}

}  // namespace w32::ipc

namespace w32 {

DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds) {
  using namespace ipc;
  const int pid = proc::ProcessIdOf(process);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const std::uint64_t deadline =
      milliseconds == INFINITE ? kernel::kForever : clock::NowMs() + milliseconds;
  auto remaining = [&]() -> DWORD {
    if (deadline == kernel::kForever) return INFINITE;
    const std::uint64_t now = clock::NowMs();
    return now >= deadline ? 0 : DWORD(std::min<std::uint64_t>(deadline - now, 0x7FFFFFFF));
  };
  Hub& hub = TheHub();
  ChannelPtr ch;
  {
    std::lock_guard g(hub.lock);
    for (auto& c : hub.channels)
      if (!c->closed && c->peerPid == DWORD(pid)) ch = c;
  }
  if (!ch) {
    const std::string folder = kernel::RuntimeFolder();
    const std::string path = ChannelPath(DWORD(pid));
    sockaddr_un addr;
    if (folder.empty() || !FillAddress(path, &addr)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    // Woken when the program's socket appears in the folder.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0) ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    struct CloseWatch {
      int fd;
      ~CloseWatch() {
        if (fd >= 0) ::close(fd);
      }
    } closeWatch{watch};
    for (;;) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) return WAIT_FAILED;
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        if (!PeerIs(fd, pid)) {
          ::close(fd);
          SetLastError(ERROR_ACCESS_DENIED);
          return WAIT_FAILED;
        }
        ch = StartChannel(fd, DWORD(pid));
        if (!ch) return WAIT_FAILED;
        break;
      }
      ::close(fd);
      DWORD code;
      if (proc::WaitForProcessExit(process, 0, &code)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
      const DWORD left = remaining();
      if (left == 0) return WAIT_TIMEOUT;
      // Without a watch the folder is looked at again every 50 ms.
      if (watch < 0) {
        Sleep(std::min<DWORD>(left, 50));
        continue;
      }
      if (kernel::WaitFd(watch, POLLIN, std::min<DWORD>(left, 1000)) > 0) {
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
      }
    }
  }
  HANDLE idleEvent;
  {
    std::lock_guard g(hub.lock);
    idleEvent = ch->idleEvent;
  }
  if (kernel::WaitUntil(1, &idleEvent, FALSE, deadline) != WAIT_OBJECT_0) return WAIT_TIMEOUT;
  std::lock_guard g(hub.lock);
  if (!ch->idle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return WAIT_OBJECT_0;
}

}  // namespace w32
