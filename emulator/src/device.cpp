// Life cycle of the emulated device: listeners, connections, reboots and
// the thread-safe accessors of its state.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "device_impl.h"
#include "http.h"
#include "net.h"

namespace emu {

using detail::FindModel;

std::string Request::Param(const std::string& name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return "";
}

bool Request::Has(const std::string& name) const {
  return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == name; });
}

bool IsKnownModel(const std::string& model) { return FindModel(model) != nullptr; }

std::string DefaultFirmware(const std::string& model) {
  const auto* m = FindModel(model);
  return m ? m->firmware : "";
}

Device::Impl::Impl(DeviceConfig c) : config(std::move(c)), rng(std::random_device{}()) {
  model = FindModel(config.model);
  if (!model) throw std::invalid_argument("unknown model \"" + config.model + "\"");
  firmware = config.firmware.empty() ? model->firmware : config.firmware;
  if (config.channels < 0 || config.channels > 16)
    throw std::invalid_argument("channels out of range: " + std::to_string(config.channels));
  channels = config.channels ? config.channels : model->channels;
  if (config.mac.size() != 12 ||
      config.mac.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::invalid_argument("MAC address needs 12 hexadecimal digits: " + config.mac);
  if (config.fps < 0 || config.fps > 1000)
    throw std::invalid_argument("frame rate out of range: " + std::to_string(config.fps));
  if (!detail::ParseIpv4(config.address, address))
    throw std::invalid_argument("not an IPv4 address: " + config.address);
  faults = config.faults;
  // Colour values as the device keeps them: the first recorder family centres
  // brightness and hue on 128, the other models keep them as signed offsets.
  if (model->family != detail::Family::k626M) brightness = hue = 0;
  retr = config.retr;
  video_loss = config.video_loss;
  date_settings = {{"FORMAT", 0},         {"DAYLIGHTSAVING", 0}, {"STARTWEEKINDEX", 0},
                   {"STARTDAYOFWEEK", 0}, {"STARTMONTH", 2},     {"STARTHOUR", 2},
                   {"STARTMINUTE", 0},    {"ENDWEEKINDEX", 4},   {"ENDDAYOFWEEK", 0},
                   {"ENDMONTH", 9},       {"ENDHOUR", 3},        {"ENDMINUTE", 0},
                   {"ADJUSTHOUR", 1},     {"ADJUSTMINUTE", 0}};
  record_settings = {{"MANUAL", 1},         {"EVENT", 1},
                     {"TIMER", 0},          {"VIDEOTYPE", config.video_mode == 1 ? 1 : 0},
                     {"RECMODE", 0},        {"MANUALRATETYPE", 0},
                     {"MOTIONRATETYPE", 1}, {"TIMERRATETYPE", 2},
                     {"OVERWRITE", 1},      {"QUALITY", 8},
                     {"RECORDFIX", 0},      {"SUPPORTMODE", 7},
                     {"SUPPORTIPSSHARE", 3}};
}

void Device::Impl::Record(Request req) {
  log.push_back(std::move(req));
  if (config.log_limit && log.size() > config.log_limit)
    log.erase(log.begin(), log.end() - static_cast<long>(config.log_limit));
  Notify();
}

void Device::Impl::RecordUpload(UploadedUnit unit) {
  uploads.push_back(std::move(unit));
  if (config.log_limit && uploads.size() > config.log_limit)
    uploads.erase(uploads.begin(), uploads.end() - static_cast<long>(config.log_limit));
  Notify();
}

bool Device::Impl::WaitMs(std::unique_lock<std::mutex>& lock, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  changed.wait_until(lock, until, [&] { return stopping.load(); });
  return !stopping;
}

void Device::Impl::AddListener(uint16_t port) {
  uint16_t bound = 0;
  const int fd = detail::ListenTcp(config.address, port, &bound);
  listeners.push_back({fd, bound});
  if (std::find(ports.begin(), ports.end(), bound) == ports.end()) ports.push_back(bound);
  if (web_port == 0) web_port = bound;
  if (wake_pipe[1] >= 0) (void)!::write(wake_pipe[1], "w", 1);
}

void Device::Impl::Start() {
  std::unique_lock lock(mu);
  if (running) return;
  stopping = false;
  rebooting = false;  // a reboot cut short by Stop() never finished
  down = false;
  // A fresh start binds afresh: ports of an earlier run are not kept.
  web_port = 0;
  ports.clear();
  auto close_pipes = [this] {
    for (int* p : {stop_pipe, wake_pipe}) {
      for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) ::close(p[i]);
      p[0] = p[1] = -1;
    }
  };
  try {
    if (::pipe2(stop_pipe, O_CLOEXEC) != 0 || ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
      throw std::runtime_error("pipe failed");
    AddListener(config.web_port);
    if (config.discovery) OpenDiscovery();
  } catch (...) {
    for (auto& l : listeners) ::close(l.fd);
    listeners.clear();
    close_pipes();
    web_port = 0;
    ports.clear();
    throw;
  }
  blocks = detail::FactoryBlocks(config, *model, address, web_port);
  FillEventLog();
  running = true;
  accept_thread = std::thread([this] { AcceptLoop(); });
  if (udp_fd >= 0) udp_thread = std::thread([this] { DiscoveryLoop(); });
}

void Device::Impl::ShutdownConnections() {
  std::lock_guard lock(conns_mu);
  for (auto& c : conns)
    if (!c->done) ::shutdown(c->fd, SHUT_RDWR);
}

void Device::Impl::HoldUntilClosed(int fd) {
  char buf[256];
  while (detail::ReadSome(fd, stop_pipe[0], buf, sizeof buf, 3600 * 1000) > 0) {
  }
}

void Device::Impl::Stop() {
  {
    std::lock_guard lock(mu);
    if (!running) return;
    stopping = true;
    Notify();
  }
  (void)!::write(stop_pipe[1], "s", 1);
  if (accept_thread.joinable()) accept_thread.join();
  if (udp_thread.joinable()) udp_thread.join();
  if (reboot_thread.joinable()) reboot_thread.join();
  ShutdownConnections();
  {
    std::lock_guard lock(conns_mu);
    for (auto& c : conns) {
      c->thread.join();
      ::close(c->fd);
    }
    conns.clear();
  }
  std::lock_guard lock(mu);
  for (auto& l : listeners) ::close(l.fd);
  listeners.clear();
  for (auto& l : refused) ::close(l.fd);
  refused.clear();
  refusing = false;
  if (udp_fd >= 0) ::close(udp_fd);
  udp_fd = -1;
  for (int* p : {stop_pipe, wake_pipe}) {
    ::close(p[0]);
    ::close(p[1]);
    p[0] = p[1] = -1;
  }
  running = false;
}

void Device::Impl::AcceptLoop() {
  for (;;) {
    std::vector<pollfd> fds = {{stop_pipe[0], POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    {
      std::lock_guard lock(mu);
      for (const auto& l : listeners) fds.push_back({l.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents) return;
    if (fds[1].revents) {
      char buf[64];
      while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
      }
      std::lock_guard lock(mu);
      ++accept_rounds;
      Notify();
      continue;  // the listener set changed
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(conns_mu);
      // Join connections that have finished, then start one for the new peer.
      for (auto it = conns.begin(); it != conns.end();) {
        if ((*it)->done) {
          (*it)->thread.join();
          ::close((*it)->fd);
          it = conns.erase(it);
        } else {
          ++it;
        }
      }
      auto conn = std::make_unique<Conn>();
      conn->fd = fd;
      Conn* raw = conn.get();
      conn->thread = std::thread([this, raw] { Serve(raw); });
      conns.push_back(std::move(conn));
    }
  }
}

namespace {
constexpr long kMaxBody = 1 << 20;
}  // namespace

void Device::Impl::Serve(Conn* conn) {
  const int fd = conn->fd;
  std::string head;
  char buf[4096];
  size_t end = std::string::npos;
  // The head must arrive within 30 s and 16 KiB; the body follows.
  while ((end = head.find("\r\n\r\n")) == std::string::npos && head.size() < 16384) {
    const long n = detail::ReadSome(fd, stop_pipe[0], buf, sizeof buf, 30000);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  if (end != std::string::npos) {
    Request req;
    std::string rest = head.substr(end + 4);
    head.resize(end + 4);
    const long length = detail::ParseRequestHead(head, req);
    if (length > kMaxBody) {
      // No command carries more than a few kilobytes; a larger promise is
      // refused before anything of it is buffered.
      detail::SendAll(fd, detail::BuildReply(400, ""));
    } else if (length >= 0) {
      bool complete = true;
      while (static_cast<long>(rest.size()) < length) {
        const long n = detail::ReadSome(fd, stop_pipe[0], buf, sizeof buf, 30000);
        if (n <= 0) {
          complete = false;
          break;
        }
        rest.append(buf, static_cast<size_t>(n));
      }
      if (complete) {
        const size_t body_len = std::min(rest.size(), static_cast<size_t>(length));
        req.body = rest.substr(0, body_len);
        req.raw = head + req.body;
        HandleRequest(fd, req, rest.substr(body_len));
      }
    }
  }
  ::shutdown(fd, SHUT_RDWR);
  conn->done = true;
}

bool Device::Impl::TakeFaultIf(const std::function<bool(const Fault&)>& match, Fault* out) {
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if (it->count == 0 || !match(*it)) continue;
    *out = *it;
    if (it->count > 0 && --it->count == 0) faults.erase(it);
    return true;
  }
  return false;
}

bool Device::Impl::TakeFault(Fault::Kind kind, const std::string& path, Fault* out) {
  return TakeFaultIf(
      [&](const Fault& f) {
        if (f.kind != kind) return false;
        // A reply fault without a path applies to every command but the login.
        if (kind == Fault::Kind::kReply)
          return f.path.empty() ? path != "/Login.cgi" : f.path == path;
        return true;
      },
      out);
}

bool Device::Impl::TakeReplyFault(const Request& req, Fault* out) {
  // A reply fault may be limited to one configuration option.
  const std::string option = req.Param("Option");
  return TakeFaultIf(
      [&](const Fault& f) {
        if (f.kind != Fault::Kind::kReply) return false;
        if (!f.option.empty() && f.option != option) return false;
        return f.path.empty() ? req.path != "/Login.cgi" : f.path == req.path;
      },
      out);
}

std::vector<Fault> Device::Impl::TakeAll(Fault::Kind kind) {
  std::vector<Fault> taken;
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->kind == kind) {
      taken.push_back(*it);
      if (it->count > 0 && --it->count == 0) {
        it = faults.erase(it);
        continue;
      }
    }
    ++it;
  }
  return taken;
}

bool Device::Impl::ScheduleReboot(bool replyPending) {
  // Called with `mu` held. The reboot runs on a thread of its own so that the
  // connection that asked for it can finish its reply first.
  if (rebooting || stopping) return false;
  rebooting = true;
  reboot_reply_pending = replyPending;
  // A previous reboot has finished (it cleared `rebooting` under `mu`).
  if (reboot_thread.joinable()) reboot_thread.join();
  reboot_thread = std::thread([this] { RebootBody(); });
  return true;
}

void Device::Impl::ReplySent() {
  std::lock_guard lock(mu);
  reboot_reply_pending = false;
  Notify();
}

void Device::Impl::RebootBody() {
  std::unique_lock lock(mu);
  // The device goes down once the asking connection's reply has been sent
  // (however long a loaded machine takes to send it), and a moment later, so
  // that it leaves before the connections close.
  changed.wait(lock, [&] { return stopping || !reboot_reply_pending; });
  if (!WaitMs(lock, 50)) return;
  for (auto& l : listeners) ::close(l.fd);
  listeners.clear();
  (void)!::write(wake_pipe[1], "w", 1);
  // The accept loop's poll still holds the listeners until it wakes, and a
  // connection made meanwhile still enters their queue: the device is down
  // once the loop has let them go, so that a connection made after it went
  // down is refused.
  const uint64_t seen = accept_rounds;
  changed.wait(lock, [&] { return accept_rounds != seen || stopping; });
  if (stopping) return;
  for (auto& [cookie, s] : sessions) s->ended = true;
  sessions.clear();
  down = true;
  Notify();
  lock.unlock();
  ShutdownConnections();
  lock.lock();
  if (!WaitMs(lock, config.reboot_ms)) return;
  // Refusing, the ports stay bound but silent until the refusal ends.
  for (uint16_t port : refusing ? std::vector<uint16_t>{} : ports) {
    try {
      AddListener(port);
    } catch (const std::exception&) {
      // The port was taken meanwhile; the device stays away on it.
    }
  }
  backups_running = 0;
  rebooting = false;
  down = false;
  ++reboots;
  AddEventLog(1, "");  // power on
  Notify();
}

// ---------------------------------------------------------------- Device

Device::Device(DeviceConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
Device::~Device() { Stop(); }
void Device::Start() { impl_->Start(); }
void Device::Stop() { impl_->Stop(); }

bool Device::Running() const {
  std::lock_guard lock(impl_->mu);
  return impl_->running;
}

uint16_t Device::WebPort() const {
  std::lock_guard lock(impl_->mu);
  return impl_->web_port;
}

uint16_t Device::DiscoveryPort() const {
  std::lock_guard lock(impl_->mu);
  return impl_->udp_port;
}

std::string Device::Address() const {
  return impl_->config.address + ":" + std::to_string(WebPort());
}

const DeviceConfig& Device::Config() const { return impl_->config; }

std::vector<Request> Device::RequestLog() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

size_t Device::RequestCount() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log.size();
}

void Device::ClearRequestLog() {
  std::lock_guard lock(impl_->mu);
  impl_->log.clear();
}

bool Device::WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const {
  const auto until = Clock::now() + timeout;
  std::unique_lock lock(impl_->mu);
  for (;;) {
    const uint64_t seen = impl_->generation;
    lock.unlock();
    if (pred()) return true;
    lock.lock();
    if (!impl_->changed.wait_until(lock, until, [&] { return impl_->generation != seen; })) {
      lock.unlock();
      return pred();
    }
  }
}

bool Device::WaitForRequests(size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->log.size() >= n; });
}

bool Device::WaitForPath(const std::string& path, std::chrono::milliseconds timeout,
                         size_t from) const {
  std::unique_lock lock(impl_->mu);
  return impl_->changed.wait_for(lock, timeout, [&] {
    for (size_t i = from; i < impl_->log.size(); ++i)
      if (impl_->log[i].path == path) return true;
    return false;
  });
}

uint64_t Device::FramesSent() const { return impl_->frames_sent; }

bool Device::WaitForFrames(uint64_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->frames_sent >= n; });
}

void Device::AddFault(const Fault& fault) {
  std::lock_guard lock(impl_->mu);
  impl_->faults.push_back(fault);
}

void Device::AddFault(const std::string& text) { AddFault(ParseFault(text)); }

void Device::ClearFaults() {
  std::lock_guard lock(impl_->mu);
  impl_->faults.clear();
}

std::vector<uint8_t> Device::Block(const std::string& option) const {
  std::lock_guard lock(impl_->mu);
  if (option == "ONLINE") return impl_->OnlineBlock();
  auto it = impl_->blocks.find(option);
  return it == impl_->blocks.end() ? std::vector<uint8_t>{} : it->second;
}

void Device::SetBlock(const std::string& option, const std::vector<uint8_t>& bytes) {
  std::lock_guard lock(impl_->mu);
  if (option == "ONLINE" && bytes.empty()) {
    impl_->online_override.clear();
    impl_->Notify();
    return;
  }
  const size_t size = detail::BlockSize(option);
  if (size == 0 || bytes.size() != size)
    throw std::invalid_argument("block " + option + " needs " + std::to_string(size) + " bytes");
  if (option == "ONLINE")
    impl_->online_override = bytes;
  else
    impl_->blocks[option] = bytes;
  impl_->Notify();
}

int Device::RetrState() const {
  std::lock_guard lock(impl_->mu);
  return impl_->retr;
}

int Device::SensorState() const {
  std::lock_guard lock(impl_->mu);
  return impl_->sensor;
}

std::vector<StreamInfo> Device::Streams() const {
  std::lock_guard lock(impl_->mu);
  return impl_->streams_info;
}

std::vector<UploadedUnit> Device::Uploads() const {
  std::lock_guard lock(impl_->mu);
  return impl_->uploads;
}

size_t Device::LiveSessions() const {
  std::lock_guard lock(impl_->mu);
  return impl_->LiveSessionsLocked();
}

void Device::RetireSessions() {
  std::lock_guard lock(impl_->mu);
  for (auto& [cookie, s] : impl_->sessions) s->ended = true;
  impl_->sessions.clear();
  impl_->Notify();
}

std::map<std::string, int> Device::DateSettings() const {
  std::lock_guard lock(impl_->mu);
  return impl_->date_settings;
}

void Device::SetDateSetting(const std::string& key, int value) {
  std::lock_guard lock(impl_->mu);
  impl_->date_settings[key] = value;
}

std::map<std::string, int> Device::RecordSettings() const {
  std::lock_guard lock(impl_->mu);
  return impl_->record_settings;
}

void Device::SetRecordSetting(const std::string& key, int value) {
  std::lock_guard lock(impl_->mu);
  impl_->record_settings[key] = value;
}

void Device::SetClock(int year, int month, int day, int hour, int minute, int second) {
  std::lock_guard lock(impl_->mu);
  impl_->SetDeviceTime(year, month, day, hour, minute, second);
}

std::vector<int> Device::Clock() const {
  std::lock_guard lock(impl_->mu);
  int t[6];
  impl_->DeviceTime(t);
  return std::vector<int>(t, t + 6);
}

void Device::OpenBackupGate() {
  std::lock_guard lock(impl_->mu);
  impl_->backup_gate_open = true;
  impl_->Notify();
}

void Device::OpenStreamGate() {
  std::lock_guard lock(impl_->mu);
  impl_->stream_gate_open = true;
  impl_->Notify();
}

void Device::SetVideoLoss(uint32_t channels) {
  std::lock_guard lock(impl_->mu);
  impl_->video_loss = channels;
}

int Device::Reboots() const {
  std::lock_guard lock(impl_->mu);
  return impl_->reboots;
}

bool Device::Rebooting() const {
  std::lock_guard lock(impl_->mu);
  return impl_->rebooting;
}

int Device::RawUploadsBegun() const {
  std::lock_guard lock(impl_->mu);
  return impl_->raw_heads;
}

}  // namespace emu
