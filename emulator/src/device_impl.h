// Internal state of emu::Device, shared by its source files.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "emu/device.h"
#include "model.h"

namespace emu {

using Clock = std::chrono::steady_clock;

struct Session {
  std::string cookie;
  std::string user;
  int level = 30;
  int lifetime = -1;
  uint8_t peer[4] = {};
  int resolution = 1, quality = 0, channel = 1;
  bool new_header = false;
  Clock::time_point last_used;
  Clock::time_point expires = Clock::time_point::max();
  int streams = 0;     // open stream and held connections
  bool ended = false;  // retired, expired or lost by a reboot
  bool cancel_backup = false;
  size_t log_cursor = 0;  // next event-log record of a PRE page
  size_t search_cursor = 0;
  int units_to_flash = 0;  // firmware units received since the last reboot or cancel
  struct Upload {
    bool active = false;
    std::string type;
    size_t size = 0;
    std::string data;
    bool reboot = false;
    int chunks = 0;
  } upload;
};

// One record of the device's event log (32 bytes on the wire).
using LogEntry = LogRecord;

struct Device::Impl {
  explicit Impl(DeviceConfig c);

  // --- configuration and fixed facts
  DeviceConfig config;
  const detail::ModelInfo* model = nullptr;
  std::string firmware;
  int channels = 1;  // camera channels: the model's unless the configuration names them
  uint8_t address[4] = {127, 0, 0, 1};

  // --- everything below is guarded by `mu` (the atomics excepted)
  mutable std::mutex mu;
  mutable std::condition_variable changed;  // notified on every state change
  std::atomic<bool> stopping{false};
  uint64_t generation = 0;
  bool running = false;
  int stop_pipe[2] = {-1, -1};  // readable once Stop() began
  int wake_pipe[2] = {-1, -1};  // wakes the accept loop when listeners change

  struct Listener {
    int fd;
    uint16_t port;
  };
  std::vector<Listener> listeners;
  std::vector<uint16_t> ports;  // every port served, survives reboots
  uint16_t web_port = 0;
  int udp_fd = -1;
  uint16_t udp_port = 0;

  struct Conn {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::mutex conns_mu;
  std::list<std::unique_ptr<Conn>> conns;
  std::thread accept_thread, udp_thread, reboot_thread;

  detail::Blocks blocks;
  // Set by SetBlock("ONLINE"): answered instead of the sessions' list.
  std::vector<uint8_t> online_override;
  std::map<std::string, std::shared_ptr<Session>> sessions;
  std::vector<Request> log;
  std::atomic<uint64_t> frames_sent{0};
  std::vector<Fault> faults;
  std::vector<StreamInfo> streams_info;
  std::vector<UploadedUnit> uploads;
  int raw_units = 0;  // raw upload units whose data arrived, numbered from 0
  int raw_heads = 0;  // raw upload heads of a live session, read whole or not
  std::vector<LogEntry> event_log;
  std::mt19937 rng;

  int retr = 1;
  // 351H family: the channel the recorder behind the server shows on the
  // output the server streams; its channel keys switch it.
  int monitor_channel = 1;
  int sensor = 0;
  int contrast = 128, brightness = 128, hue = 128;
  long time_offset_s = 0;
  std::map<std::string, int> date_settings, record_settings;
  std::string buzzer = "stop";
  uint32_t video_loss = 0;
  int backups_running = 0;
  bool backup_gate_open = false;  // OpenBackupGate
  bool stream_gate_open = false;  // OpenStreamGate
  int reboots = 0;
  bool rebooting = false;
  bool reboot_reply_pending = false;  // the answer of the request asking for it
  // Gone down by a reboot (listeners closed, sessions forgotten) until it
  // listens again: a request that slipped in before gets no answer.
  bool down = false;
  std::vector<HeldConnection> held;
  std::vector<int> held_fds;  // the connection of each entry of `held`
  bool refusing = false;
  // While refusing: the web listeners, bound but not listening.
  std::vector<Listener> refused;
  // Disk n (0-255) is present: in the bitmap or among the further disks.
  bool HasDisk(int n) const {
    if (n >= 0 && n < 32) return (config.disks >> n) & 1;
    for (int d : config.more_disks)
      if (d == n) return true;
    return false;
  }
  uint64_t accept_rounds = 0;  // wake-ups of the accept loop

  // device.cpp
  void Start();
  void Stop();
  void AcceptLoop();
  void Serve(Conn* conn);
  // Call with `mu` held: counts the change and wakes every waiter.
  void Notify() {
    ++generation;
    changed.notify_all();
  }
  // Call with `mu` held: records a request (and an uploaded unit), keeping
  // no more than the configured number of the newest.
  void Record(Request req);
  void RecordUpload(UploadedUnit unit);
  bool WaitMs(std::unique_lock<std::mutex>& lock, int ms);  // false when stopping
  void AddListener(uint16_t port);
  // Call with `mu` held. `replyPending`: the asking connection still has its
  // answer to send; the device goes down once ReplySent() says it went.
  // True when this call scheduled the reboot.
  bool ScheduleReboot(bool replyPending = false);
  void ReplySent();
  void RebootBody();
  void ShutdownConnections();
  // Keeps a connection open without a word until the peer closes it (or the
  // device stops or reboots).
  void HoldUntilClosed(int fd);
  bool SendFragmented(int fd, const std::string& bytes);
  // Pauses a backup until it is cancelled or closed, or with `gate` until
  // OpenBackupGate.
  void HoldBackup(int fd, Session& session, bool gate);
  // Uses up one firing of the first fault that matches; false when none does.
  bool TakeFaultIf(const std::function<bool(const Fault&)>& match, Fault* out);
  bool TakeFault(Fault::Kind kind, const std::string& path, Fault* out);
  bool TakeReplyFault(const Request& req, Fault* out);
  std::vector<Fault> TakeAll(Fault::Kind kind);

  // commands.cpp
  void HandleRequest(int fd, Request& req, const std::string& leftover);
  void Reply(int fd, const Request& req, int status, const std::string& body);
  std::shared_ptr<Session> FindSession(const Request& req);
  std::shared_ptr<Session> Login(const Request& req, const uint8_t peer[4], int* status);
  std::string DeviceInfo(Session& s, const Request& req);
  std::vector<uint8_t> OnlineBlock();
  std::string GetBlockReply(const std::string& option, int* status);
  void RetireIdleSessions();
  size_t LiveSessionsLocked() const;
  void FillEventLog();
  void AddEventLog(uint32_t id, const std::string& user);
  std::string LogPage(Session& s, const std::string& state);
  std::string SearchPage(Session& s, const Request& req);
  std::string DateReply();
  bool SetDate(const Request& req);  // false (nothing set) for a date the device cannot hold
  std::string RecordReply();
  void SetRecord(const Request& req);
  std::string PtzReply();
  // 351H family: a recorder's channel key switches the recorder's picture.
  void RecorderKey(const Request& req);
  void DeviceTime(int t[6]);  // year month day hour minute second
  void SetDeviceTime(int year, int month, int day, int hour, int minute, int second);
  void UploadChunk(int fd, const Request& req, Session& s);

  // firmware.cpp
  // Holds a "Fake=1" connection until the peer closes it; units received
  // without a reboot are flashed a grace later unless a cancel came first.
  void HoldForUpload(int fd, const Request& req, std::shared_ptr<Session> session);
  // Call with `mu` held: the session's upload is cancelled (`Upgrade=Cancel`
  // or "/CancelUPFW.cgi"): nothing it received is flashed.
  void CancelUpload(Session& s);
  // Call with `mu` held: whether an `upload mode=expire` fault ends the
  // session at upload request `at` (a command-9 chunk of a unit, or a raw
  // unit's head); if so the session has ended.
  bool ExpireAtUpload(Session& s, int at);
  void RawUpload(int fd, const Request& req, std::string data);

  // stream.cpp
  void ServeStream(int fd, const Request& req, std::shared_ptr<Session> session);
  void ServeBackup(int fd, const Request& req, std::shared_ptr<Session> session);

  // discovery.cpp
  void OpenDiscovery();
  void DiscoveryLoop();
};

}  // namespace emu
