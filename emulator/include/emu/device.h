// The emulated network video recorder / video server.
//
// emu::Device is a real network peer: it listens on TCP (the web port, which
// serves commands, the live stream, the backup stream and firmware uploads)
// and optionally on UDP (discovery), and answers as the device does. Tests
// start it in-process on an ephemeral port:
//
//   emu::DeviceConfig cfg;
//   cfg.model = "652M";
//   emu::Device dev(cfg);
//   dev.Start();                      // throws std::runtime_error on failure
//   uint16_t port = dev.WebPort();
//   ... drive a client against 127.0.0.1:port ...
//   dev.WaitForRequests(3, std::chrono::seconds(5));
//   auto log = dev.RequestLog();
//   dev.Stop();                       // also done by the destructor
//
// Every accessor is thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "emu/faults.h"

namespace emu {

struct Account {
  std::string user;
  std::string password;
  int level = 30;             // 30 supervisor, 20 high user, 10 normal user, 0 guest
  int lifetime_minutes = -1;  // -1 = no limit
};

// One record of the device's event log.
struct LogRecord {
  uint32_t id = 0x1;
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  uint8_t channel = 0;
  std::string user;  // the 16-byte text field (a remote login's name or address)
  uint8_t status = 0;
};

// One recording of a disk's search list.
struct SearchEntry {
  int hdd = 0;        // disk bit number
  uint8_t code = 48;  // 0..15 alarm, 16..31 motion, 32 timer, 48 manual, 240 system
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct DeviceConfig {
  std::string model = "626M";     // 626M 618M 614M 652M 830T 351H 353H 355H
  std::string firmware;           // four characters; empty = the newest of the model
  std::vector<Account> accounts;  // at most 5; empty = admin/admin (30), user/user (10)
  int max_users = 5;              // simultaneous sessions before logins get 202
  bool multich = false;           // 626M family: multi-channel recorder
  int channels = 0;               // camera channels 1-16; 0 = the model's (16, 8, 4, 2 or 1)
  int video_mode = 0;             // 0 NTSC, 1 PAL
  int fps = 10;                   // live stream frame rate; 0 = as fast as the client reads
  bool plain_picture = false;     // each channel one flat colour (PlainColour), no text
  int picture_cycle = 0;          // > 0: the first n pictures of a stream are sent again in turn
                                  // (no encoding per frame: for measuring the client)
  std::string address = "127.0.0.1";
  uint16_t web_port = 0;           // 0 = ephemeral
  bool discovery = false;          // answer UDP discovery (binds 0.0.0.0)
  uint16_t discovery_port = 7777;  // 0 with discovery = ephemeral
  uint16_t discovery_answer_port = 3332;
  int discovery_delay_ms = 300;      // answers wait so the searcher can bind its socket
  int discovery_type = -1;           // type code of a search answer; -1 = the model's
  std::string mac = "0011223344AB";  // 12 hex digits
  std::string host_name = "DVR1";
  uint32_t capabilities = 0x3;         // INF capability masks: 1 R.E.T.R., 2 hot point, 128 ...
  int retr = 1;                        // R.E.T.R. state at start (626M family)
  uint32_t video_loss = 0;             // channels without signal, bit n = channel n+1
  std::string frame_text;              // text carried in every frame header ("" = none)
  int session_idle_ms = 60000;         // a session without stream and commands retires then
  int reboot_ms = 5000;                // how long a reboot keeps the device away
  int flash_delay_ms = 1000;           // grace between a held connection's close and its flash
  bool check_cookies = true;           // commands with an unknown cookie get 401
  int log_records = 45;                // event log entries at start
  std::vector<LogRecord> log_entries;  // the log at start, newest first (replaces log_records)
  int log_page = 30;                   // records in one "/Getlog.cgi" page
  int search_records = 40;             // recordings listed per disk
  std::vector<SearchEntry> search_entries;  // the lists of every disk (replaces search_records)
  int search_page = 16;                     // entries in one "/GetSearchList.cgi" reply
  int search_size_extra = 0;  // added to the size a search reply claims (beyond what is sent)
  uint32_t disks = 0x1;       // disk bitmap of "/GetDvrHDD.cgi" (disks 0-31)
  std::vector<int> more_disks;         // further disks, 32-255
  uint32_t backup_bytes = 256 * 1024;  // recorded data a backup can deliver
  size_t log_limit = 0;  // keep only the newest n requests and uploads (0 = all of them)
  std::vector<Fault> faults;
};

// One request as it arrived, with what the device made of it.
struct Request {
  std::string raw;   // head and body bytes exactly as received
  std::string path;  // "/Login.cgi"
  std::vector<std::pair<std::string, std::string>> params;  // query, in order
  std::string body;
  std::string Param(const std::string& name) const;  // "" when absent
  bool Has(const std::string& name) const;
};

// A firmware unit the device received completely.
struct UploadedUnit {
  std::string method;  // "cmd9" or "raw"
  std::string type;    // the Type parameter
  std::string data;
  bool reboot = false;
};

// A connection held open by a firmware upload ("/Getvideo.cgi" with "Fake=1").
struct HeldConnection {
  std::string cookie;
  std::string raw;  // the request head as received
  bool open = true;
  bool cancelled = false;  // its session cancelled the upload while it was open
  bool settled = false;    // closed, and what becomes of the units it kept is decided
  bool flashed = false;    // settled by going down to flash them
};

// A live stream the device served, with the state of its latest frame.
struct StreamInfo {
  std::string cookie;
  bool open = true;
  bool new_header = false;
  int channel = 0;
  int resolution = 0;
  int quality = 0;
};

class Device {
 public:
  explicit Device(DeviceConfig config = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  void Start();
  void Stop();
  bool Running() const;

  uint16_t WebPort() const;        // the bound port (the first one)
  uint16_t DiscoveryPort() const;  // 0 when discovery is off
  std::string Address() const;     // "127.0.0.1:port"
  const DeviceConfig& Config() const;

  // Requests in arrival order (commands, streams, uploads; not UDP).
  std::vector<Request> RequestLog() const;
  size_t RequestCount() const;
  void ClearRequestLog();
  // Waits until at least n requests arrived; false on time-out.
  bool WaitForRequests(size_t n, std::chrono::milliseconds timeout) const;
  // Waits until a request of this path arrived (counting from `from`).
  bool WaitForPath(const std::string& path, std::chrono::milliseconds timeout,
                   size_t from = 0) const;
  // Frames written to all live streams so far, and a wait on that count.
  uint64_t FramesSent() const;
  bool WaitForFrames(uint64_t n, std::chrono::milliseconds timeout) const;
  // Waits until `pred` holds; it is re-checked whenever the device's state changes.
  bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) const;

  // Fault script.
  void AddFault(const Fault& fault);
  void AddFault(const std::string& text);
  void ClearFaults();

  // Configuration blocks by option name ("INF", "IP", ..., "PERI").
  // "ONLINE" is made from the sessions logged in, unless SetBlock gave it
  // 240 bytes of its own: those are answered (option ONLINE and in "ALL")
  // until SetBlock("ONLINE", {}) clears them. Setting "ONLINE" changes
  // nothing else (which commands are accepted, or how).
  std::vector<uint8_t> Block(const std::string& option) const;
  void SetBlock(const std::string& option, const std::vector<uint8_t>& bytes);

  // Device-side state that commands change.
  int RetrState() const;
  int SensorState() const;                  // 830T: framing mode | 0x80 h-flip | 0x40 v-flip
  std::vector<StreamInfo> Streams() const;  // every live stream so far, oldest first
  std::vector<UploadedUnit> Uploads() const;
  size_t LiveSessions() const;
  void RetireSessions();  // ends every session (as after a long pause)
  void SetVideoLoss(uint32_t channels);
  int Reboots() const;
  bool Rebooting() const;
  // Raw upload units ("/UpgradeFW2.cgi") whose head the device took for a
  // live session, whether their data arrived or not.
  int RawUploadsBegun() const;
  // The recorder's date settings ("FORMAT", "DAYLIGHTSAVING" and the rule's
  // "STARTWEEKINDEX" to "ADJUSTMINUTE") and record settings ("MANUAL" to
  // "SUPPORTIPSSHARE"), by the keys of their replies; a preset key changes
  // the next "/GetDvrDate.cgi" or "/GetRecordSetting.cgi" answer.
  std::map<std::string, int> DateSettings() const;
  void SetDateSetting(const std::string& key, int value);
  std::map<std::string, int> RecordSettings() const;
  void SetRecordSetting(const std::string& key, int value);
  // The recorder's clock (it runs on from there); the six values read now.
  void SetClock(int year, int month, int day, int hour, int minute, int second);
  std::vector<int> Clock() const;

  // Firmware upload side.
  std::vector<HeldConnection> HeldConnections() const;  // oldest first
  // Waits until the n-th held connection (from 1) has been opened and closed.
  bool WaitHeldClosed(size_t n, std::chrono::milliseconds timeout) const;
  // Waits until the n-th held connection (from 1) is settled (closed, and
  // the units it kept flashed or dropped); false on time-out.
  bool WaitHeldSettled(size_t n, std::chrono::milliseconds timeout) const;
  // While set, the web port refuses connections (its listener stays bound
  // to the port but does not listen); sessions are kept. Cleared, it listens
  // on the same port again.
  void RefuseConnections(bool refuse);
  // Lets backups held by a "backup mode=gate" fault go on (before block `at`).
  void OpenBackupGate();
  // Lets the next stream gate of a "frame mode=gate" fault pass (each call one
  // gate; a call before the stream reaches its gate lets that gate pass).
  void OpenStreamGate();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The colour of channel `channel`'s plain picture (red, green, blue).
struct Rgb {
  uint8_t r, g, b;
};
Rgb PlainColour(int channel);

// Model facts shared by the device and its program.
bool IsKnownModel(const std::string& model);
std::string DefaultFirmware(const std::string& model);

}  // namespace emu
