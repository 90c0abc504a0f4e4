// The CGI commands of the web port, as the device answers them.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "device_impl.h"
#include "http.h"
#include "net.h"

namespace emu {

using detail::Family;
using detail::Get16;
using detail::Get32;
using detail::GetText;
using detail::Put16;
using detail::Put32;

namespace {

// Values beyond the int range are held at its ends, so no later check
// meets a wrapped value.
int ToInt(const std::string& s, int fallback = 0) { return detail::QueryInt(s, fallback); }

// The status of a request whose argument no field can mean.
constexpr int kBadArgument = 400;

// A channel number of a command cannot be negative; any other is clamped
// to the model's channels (the client sends its selected channel as it
// stands, which for some models lies above 16).
bool ChannelArgumentOk(const Request& req, const char* key) {
  return !req.Has(key) || ToInt(req.Param(key), 0) >= 0;
}

// A date and time the device can hold: year 1900-9999, month 1-12, day
// 1-31, hour 0-23, minute and second 0-59.
bool DateTimeOk(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

constexpr long kMaxFirmwareUnit = 64L << 20;

std::string Kv(const char* key, long value) {
  return std::string(key) + "=" + std::to_string(value) + ";";
}

// The login query is "Username=<u>&Password=<p>" with nothing escaped, so a
// name or password may itself hold "&" or "=". The password is the last
// parameter: it runs to the end of the query, and the name up to the first
// "&Password=". Leaves both as they are for a query of another shape.
void LoginFields(const Request& req, std::string* user, std::string* password) {
  const std::string line = req.raw.substr(0, req.raw.find("\r\n"));
  const size_t q = line.find('?');
  const size_t end = line.rfind(" HTTP/");
  if (q == std::string::npos || end == std::string::npos || end < q) return;
  const std::string query = line.substr(q + 1, end - q - 1);
  static const std::string kUser = "Username=", kPass = "&Password=";
  const size_t sep = query.find(kPass);
  if (query.rfind(kUser, 0) != 0 || sep == std::string::npos) return;
  *user = query.substr(kUser.size(), sep - kUser.size());
  *password = query.substr(sep + kPass.size());
}

}  // namespace

// ---------------------------------------------------------------- sessions

size_t Device::Impl::LiveSessionsLocked() const {
  size_t n = 0;
  for (const auto& [cookie, s] : sessions)
    if (!s->ended) ++n;
  return n;
}

void Device::Impl::RetireIdleSessions() {
  const auto now = Clock::now();
  for (auto it = sessions.begin(); it != sessions.end();) {
    Session& s = *it->second;
    const bool idle =
        s.streams == 0 && now - s.last_used > std::chrono::milliseconds(config.session_idle_ms);
    if (idle || now >= s.expires) s.ended = true;
    if (s.ended) {
      it = sessions.erase(it);
      Notify();
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Session> Device::Impl::FindSession(const Request& req) {
  RetireIdleSessions();
  auto it = sessions.find(req.Param("Cookie"));
  if (it != sessions.end()) {
    it->second->last_used = Clock::now();
    return it->second;
  }
  if (config.check_cookies) return nullptr;
  // Without cookie checks every request runs in one shared session.
  auto& any = sessions[""];
  if (!any) {
    any = std::make_shared<Session>();
    any->user = "guest";
  }
  any->last_used = Clock::now();
  return any;
}

std::shared_ptr<Session> Device::Impl::Login(const Request& req, const uint8_t peer[4],
                                             int* status) {
  Fault f;
  if (TakeFault(Fault::Kind::kLoginRefuse, "", &f)) {
    *status = 401;
    return nullptr;
  }
  if (TakeFault(Fault::Kind::kLoginBusy, "", &f)) {
    *status = 202;
    return nullptr;
  }
  const auto& sec = blocks["SECURE"];
  std::string user = req.Param("Username"), password = req.Param("Password");
  LoginFields(req, &user, &password);
  int account = -1;
  for (int i = 0; i < 5; ++i) {
    const std::string name = GetText(sec, 8 + 16 * i, 16);
    if (!name.empty() && name == user && GetText(sec, 88 + 16 * i, 16) == password) {
      account = i;
      break;
    }
  }
  if (account < 0) {
    *status = 401;
    return nullptr;
  }
  RetireIdleSessions();
  if (LiveSessionsLocked() >= std::max<size_t>(1, sec[2])) {
    *status = 202;
    return nullptr;
  }
  auto s = std::make_shared<Session>();
  do {
    char cookie[16];
    std::snprintf(cookie, sizeof cookie, "%08X", static_cast<unsigned>(rng()));
    s->cookie = cookie;
  } while (sessions.count(s->cookie));
  s->user = user;
  s->level = sec[168 + account];
  const uint32_t life = Get32(sec, 176 + 4 * account);
  s->lifetime = life == 0xFFFFFFFFu ? -1 : static_cast<int>(life);
  std::memcpy(s->peer, peer, 4);
  s->last_used = Clock::now();
  if (TakeFault(Fault::Kind::kExpire, "", &f))
    s->expires = s->last_used + std::chrono::milliseconds(f.ms);
  sessions[s->cookie] = s;
  AddEventLog(model->family == Family::k626M ? 0x100 : 0x10, user);
  *status = 200;
  Notify();
  return s;
}

std::string Device::Impl::DeviceInfo(Session& s, const Request& req) {
  s.resolution = std::clamp(ToInt(req.Param("RES"), 1), 0, 2);
  s.quality = std::clamp(ToInt(req.Param("QUA"), 0), 0, 2);
  if (req.Has("CH")) s.channel = std::clamp(ToInt(req.Param("CH"), 1), 0, channels);
  if (channels == 1) s.channel = 1;
  // A video server streams what its recorder shows; the channel byte of the
  // request is its client's own and chooses nothing.
  if (model->family == Family::k351H) s.channel = monitor_channel;
  s.new_header = req.Param("NEWHR") == "1";

  const Family fam = model->family;
  std::string body = Kv("LIFETIME", s.lifetime);
  if (fam == Family::k626M) body += Kv("MULTICH", config.multich ? 1 : 0);
  if (model->link_type >= 0) {
    body += Kv("LINKDEVICE", model->link_type);
  } else {
    // The two-channel unit reports one recorder unit per channel.
    body += Kv("MASTERNUM", 2) + Kv("MID", 1) + Kv("MTYPE", 10) + Kv("MID", 2) + Kv("MTYPE", 10);
  }
  if (fam == Family::k626M) body += Kv("RETR", retr);
  body += Kv("VIDEOMODE", config.video_mode);
  body += Kv("USERLEVEL", s.level);
  body += "Boot-Version=B" + firmware + ";2041-Version=2041A;FPGA-Version=F102;";
  if (fam == Family::k626M) body += PtzReply();
  return body;
}

// ---------------------------------------------------------------- blocks

std::vector<uint8_t> Device::Impl::OnlineBlock() {
  if (!online_override.empty()) return online_override;
  std::vector<uint8_t> b(240, 0);
  int i = 0;
  for (const auto& [cookie, s] : sessions) {
    if (s->ended || i == 5) continue;
    detail::PutText(b, 24 * i, 16, s->user);
    std::memcpy(b.data() + 24 * i + 16, s->peer, 4);
    b[24 * i + 20] = static_cast<uint8_t>(s->level);
    b[24 * i + 21] = static_cast<uint8_t>(s->channel);
    b[24 * i + 22] = static_cast<uint8_t>(s->resolution);
    b[24 * i + 23] = static_cast<uint8_t>(s->quality);
    ++i;
  }
  return b;
}

std::string Device::Impl::GetBlockReply(const std::string& option, int* status) {
  *status = 200;
  auto bytes = [&](const std::string& name) {
    const auto b = name == "ONLINE" ? OnlineBlock() : blocks[name];
    return std::string(b.begin(), b.end());
  };
  if (option == "ALL") {
    std::string all;
    for (const auto& name : detail::AllOrder(model->family)) all += bytes(name);
    return all;
  }
  if (detail::BlockSize(option) == 0) {
    *status = 400;
    return "";
  }
  return bytes(option);
}

// ---------------------------------------------------------------- clock

void Device::Impl::DeviceTime(int t[6]) {
  const std::time_t now = std::time(nullptr) + time_offset_s;
  std::tm tm{};
  localtime_r(&now, &tm);
  t[0] = tm.tm_year + 1900;
  t[1] = tm.tm_mon + 1;
  t[2] = tm.tm_mday;
  t[3] = tm.tm_hour;
  t[4] = tm.tm_min;
  t[5] = tm.tm_sec;
}

void Device::Impl::SetDeviceTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  const std::time_t wanted = std::mktime(&tm);
  if (wanted != -1) time_offset_s = static_cast<long>(wanted - std::time(nullptr));
  Notify();
}

std::string Device::Impl::DateReply() {
  int t[6];
  DeviceTime(t);
  // Keys in this order: each key must come before the longer keys that contain it.
  std::string r = Kv("YEAR", t[0]) + Kv("MONTH", t[1]) + Kv("DAY", t[2]) + Kv("HOUR", t[3]) +
                  Kv("MINUTE", t[4]) + Kv("SECOND", t[5]);
  for (const char* k : {"FORMAT", "DAYLIGHTSAVING", "STARTWEEKINDEX", "STARTDAYOFWEEK",
                        "STARTMONTH", "STARTHOUR", "STARTMINUTE", "ENDWEEKINDEX", "ENDDAYOFWEEK",
                        "ENDMONTH", "ENDHOUR", "ENDMINUTE", "ADJUSTHOUR", "ADJUSTMINUTE"})
    r += Kv(k, date_settings[k]);
  return r;
}

bool Device::Impl::SetDate(const Request& req) {
  if (req.Param("CHDATE") == "1") {
    const int t[6] = {ToInt(req.Param("YEAR")),   ToInt(req.Param("MONTH")),
                      ToInt(req.Param("DAY")),    ToInt(req.Param("HOUR")),
                      ToInt(req.Param("MINUTE")), ToInt(req.Param("SECOND"))};
    if (!DateTimeOk(t[0], t[1], t[2], t[3], t[4], t[5])) return false;  // nothing changes
    SetDeviceTime(t[0], t[1], t[2], t[3], t[4], t[5]);
  }
  if (req.Param("CHFORMAT") == "1") date_settings["FORMAT"] = ToInt(req.Param("FORMAT"));
  if (req.Param("CHDAYLIGHT") == "1")
    date_settings["DAYLIGHTSAVING"] = ToInt(req.Param("DAYLIGHTSAVING"));
  if (req.Param("CHDAYLIGHTTIME") == "1")
    for (const char* k : {"STARTWEEKINDEX", "STARTDAYOFWEEK", "STARTMONTH", "STARTHOUR",
                          "STARTMINUTE", "ENDWEEKINDEX", "ENDDAYOFWEEK", "ENDMONTH", "ENDHOUR",
                          "ENDMINUTE", "ADJUSTHOUR", "ADJUSTMINUTE"})
      if (req.Has(k)) date_settings[k] = ToInt(req.Param(k));
  return true;
}

std::string Device::Impl::RecordReply() {
  std::string r;
  for (const char* k :
       {"MANUAL", "EVENT", "TIMER", "VIDEOTYPE", "RECMODE", "MANUALRATETYPE", "MOTIONRATETYPE",
        "TIMERRATETYPE", "OVERWRITE", "QUALITY", "RECORDFIX", "SUPPORTMODE", "SUPPORTIPSSHARE"})
    r += Kv(k, record_settings[k]);
  return r;
}

void Device::Impl::SetRecord(const Request& req) {
  static const std::pair<const char*, const char*> kPairs[] = {{"CHMANUALREC", "MANUAL"},
                                                               {"CHEVENTREC", "EVENT"},
                                                               {"CHTIMERREC", "TIMER"},
                                                               {"CHOV", "OVERWRITE"},
                                                               {"CHQT", "QUALITY"},
                                                               {"CHRECMODE", "RECMODE"},
                                                               {"CHMOTIONRATE", "MOTIONRATETYPE"},
                                                               {"CHMANUALRATE", "MANUALRATETYPE"},
                                                               {"CHTIMERRATE", "TIMERRATETYPE"}};
  for (const auto& [flag, key] : kPairs)
    if (req.Param(flag) == "1" && req.Has(key)) record_settings[key] = ToInt(req.Param(key));
  if (req.Has("RECORDFIX")) record_settings["RECORDFIX"] = ToInt(req.Param("RECORDFIX"));
}

void Device::Impl::RecorderKey(const Request& req) {
  // A recorder key: 05 FF C0 <unit> <key> 7F, then the repeat pair. The
  // channel keys are '1'-'9' for channels 1-9 and 'A'-'G' for 10-16.
  const std::string& b = req.body;
  if (req.Param("MASTER") != "1" || b.size() < 6 || b[0] != 5 || b[1] != '\xFF' || b[2] != '\xC0' ||
      b[5] != 0x7F)
    return;
  const char key = b[4];
  const int channel = key >= '1' && key <= '9'   ? key - '0'
                      : key >= 'A' && key <= 'G' ? key - 'A' + 10
                                                 : 0;
  if (channel == 0 || channel > channels) return;
  monitor_channel = channel;
  for (auto& [cookie, session] : sessions) session->channel = channel;
  Notify();
}

std::string Device::Impl::PtzReply() {
  // One unit per camera channel, as the RS485 block lists them: the client
  // addresses PTZ number d (and, on a multi-channel recorder, channel d) as
  // the d-th unit, and a plain camera (kind 0) reports type 0.
  const auto& rs = blocks["RS485"];
  std::string units;
  for (int ch = 0; ch < channels; ++ch)
    units += Kv("SID", rs[12 + ch]) + Kv("STYPE", rs[28 + ch]) + Kv("SPROTOCOL", rs[44 + ch]);
  return Kv("SLAVENUM", channels) + units;
}

// ---------------------------------------------------------------- logs

void Device::Impl::FillEventLog() {
  static const uint32_t k626[] = {0x1, 0x2, 0x100, 0x4000, 0x20, 0x40, 0x8000, 0x8};
  static const uint32_t kOther[] = {0x1, 0x4, 0x10, 0x20, 0x100, 0x200, 0x1000, 0x10000};
  const bool is626 = model->family == Family::k626M;
  event_log.clear();
  if (!config.log_entries.empty()) {
    event_log = config.log_entries;
    return;
  }
  const std::time_t now = std::time(nullptr) + time_offset_s;
  for (int i = 0; i < config.log_records; ++i) {
    const std::time_t when = now - 600L * (i + 1);
    std::tm tm{};
    localtime_r(&when, &tm);
    LogEntry e{};
    e.id = is626 ? k626[i % 8] : kOther[i % 8];
    e.year = tm.tm_year + 1900;
    e.month = tm.tm_mon + 1;
    e.day = tm.tm_mday;
    e.hour = tm.tm_hour;
    e.minute = tm.tm_min;
    e.second = tm.tm_sec;
    if (is626 && e.id == 0x2) e.channel = static_cast<uint8_t>(1 + i % channels);
    if (!is626 && e.id == 0x4) e.channel = 0x1;
    if (e.id == (is626 ? 0x100u : 0x10u) || e.id == 0x20u) e.user = "admin";
    e.status = e.id == 0x4000 ? 1 : 0;
    event_log.push_back(e);
  }
}

void Device::Impl::AddEventLog(uint32_t id, const std::string& user) {
  int t[6];
  DeviceTime(t);
  LogEntry e{id, t[0], t[1], t[2], t[3], t[4], t[5], 0, user, 0};
  event_log.insert(event_log.begin(), e);  // newest first
  if (event_log.size() > 2048) event_log.pop_back();
}

std::string Device::Impl::LogPage(Session& s, const std::string& state) {
  if (state == "COUNT") return Kv("COUNT", static_cast<long>(event_log.size()));
  if (state == "LAST") s.log_cursor = 0;
  std::string page;
  size_t i = s.log_cursor;
  for (;
       i < event_log.size() && i < s.log_cursor + static_cast<size_t>(std::max(config.log_page, 1));
       ++i) {
    const LogEntry& e = event_log[i];
    std::vector<uint8_t> r(32, 0);
    Put32(r, 0, e.id);
    const int fields[6] = {e.year % 100, e.month, e.day, e.hour, e.minute, e.second};
    for (int k = 0; k < 6; ++k) r[4 + k] = static_cast<uint8_t>(fields[k]);
    r[10] = e.channel;
    detail::PutText(r, 11, 16, e.user);
    r[27] = e.status;
    page.append(r.begin(), r.end());
  }
  s.log_cursor = i;
  return page;
}

std::string Device::Impl::SearchPage(Session& s, const Request& req) {
  const int hdd = ToInt(req.Param("HDD"), 0);
  const int type = ToInt(req.Param("TYPE"), 8);
  if (req.Param("STATE") != "PREV") s.search_cursor = 0;
  std::vector<std::vector<uint8_t>> entries;
  auto keep = [type](uint8_t code) {
    return type == 8 || (type == 3 && code == 48) || (type == 15 && code == 240) ||
           (type == 0 && code < 16) || (type == 1 && code >= 16 && code < 32);
  };
  if (!config.search_entries.empty()) {
    for (const SearchEntry& se : config.search_entries) {
      if (se.hdd != hdd || !keep(se.code)) continue;
      std::vector<uint8_t> e(16, 0);
      e[7] = se.code;
      const int f[6] = {se.year - 2000, se.month, se.day, se.hour, se.minute, se.second};
      for (int k = 0; k < 6; ++k) e[8 + k] = static_cast<uint8_t>(f[k]);
      entries.push_back(e);
    }
  } else if (HasDisk(hdd)) {
    static const uint8_t kCodes[] = {48, 16, 32, 0, 240, 17, 48, 2};
    const std::time_t now = std::time(nullptr) + time_offset_s;
    for (int i = 0; i < config.search_records; ++i) {
      const uint8_t code = kCodes[(i + hdd) % 8];
      if (!keep(code)) continue;
      const std::time_t when = now - 900L * (i + 1);
      std::tm tm{};
      localtime_r(&when, &tm);
      std::vector<uint8_t> e(16, 0);
      e[7] = code;
      e[8] = static_cast<uint8_t>(tm.tm_year + 1900 - 2000);
      e[9] = static_cast<uint8_t>(tm.tm_mon + 1);
      e[10] = static_cast<uint8_t>(tm.tm_mday);
      e[11] = static_cast<uint8_t>(tm.tm_hour);
      e[12] = static_cast<uint8_t>(tm.tm_min);
      e[13] = static_cast<uint8_t>(tm.tm_sec);
      entries.push_back(e);
    }
  }
  std::vector<uint8_t> page(4, 0);
  size_t i = s.search_cursor;
  const size_t per_page = static_cast<size_t>(std::max(config.search_page, 1));
  for (; i < entries.size() && i < s.search_cursor + per_page; ++i)
    page.insert(page.end(), entries[i].begin(), entries[i].end());
  s.search_cursor = i;
  Put16(page, 2, static_cast<uint16_t>(page.size() - 4 + config.search_size_extra));
  return std::string(page.begin(), page.end());
}

// ---------------------------------------------------------------- replies

void Device::Impl::Reply(int fd, const Request& req, int status, const std::string& body_in) {
  // Called without `mu`.
  Fault f;
  bool faulty;
  {
    std::lock_guard lock(mu);
    faulty = TakeReplyFault(req, &f);
  }
  std::string body = body_in;
  detail::ReplyStyle style;
  if (faulty) {
    const std::string& m = f.mode;
    if (m == "drop") return;
    if (m == "stall") {
      HoldUntilClosed(fd);
      return;
    }
    if (m == "delay") {
      std::unique_lock lock(mu);
      if (!WaitMs(lock, f.ms)) return;
    }
    if (m == "status") {
      status = f.status ? f.status : 500;
      body.clear();
    }
    if (m == "oversize") body += std::string(f.bytes > 0 ? f.bytes : 300, '#');
    if (m == "cut" && body.size() > static_cast<size_t>(f.bytes < 0 ? 0 : f.bytes))
      body.resize(f.bytes < 0 ? 0 : f.bytes);
    if (m == "body") body = f.body;
    style.no_length = m == "no-length";
    style.length_no_blank = m == "length-no-blank";
    style.no_reason = m == "no-reason";
    style.lower_case_length = m == "lower-case-length";
    style.short_length = m == "short-length";
    if (m == "truncate") {
      const std::string full = detail::BuildReply(status, body, style);
      detail::SendAll(fd, full.substr(0, full.size() - (body.size() + 1) / 2));
      return;
    }
    if (m == "fragment") {
      // The head in one-byte writes with pauses: far more pieces than a
      // client reading the head in a bounded number of reads accepts.
      const std::string full = detail::BuildReply(status, body, style);
      const size_t head_end = full.find("\r\n\r\n") + 4;
      const int one = 1;  // every byte its own segment
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      for (size_t i = 0; i < head_end; ++i) {
        if (!detail::SendAll(fd, full.data() + i, 1)) return;
        std::unique_lock lock(mu);
        if (!WaitMs(lock, f.ms ? f.ms : 5)) return;
      }
      detail::SendAll(fd, full.substr(head_end));
      return;
    }
  }
  detail::SendAll(fd, detail::BuildReply(status, body, style));
}

void Device::Impl::HandleRequest(int fd, Request& req, const std::string& leftover) {
  std::unique_lock lock(mu);
  // Accepted just before the device went down: it closes without a word.
  if (down) return;
  const std::string& path = req.path;
  if (path != "/UpgradeFW2.cgi") Record(req);  // raw uploads: once their data arrived
  sockaddr_in peer{};
  socklen_t plen = sizeof peer;
  uint8_t peer_ip[4] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0)
    std::memcpy(peer_ip, &peer.sin_addr.s_addr, 4);

  if (path == "/Login.cgi") {
    int status = 0;
    auto s = Login(req, peer_ip, &status);
    std::string body;
    if (s) {
      body = "Session-ID=" + s->cookie + ";Firmware-Version=" + firmware +
             ";Product-ID=" + model->id + ";MAC-Address=" + config.mac +
             ";Host-Name=" + config.host_name + ";";
    }
    lock.unlock();
    Reply(fd, req, status, body);
    return;
  }

  auto session = FindSession(req);
  if (path == "/Getvideo.cgi" || path == "/NetworkBk.cgi" || path == "/UpgradeFW2.cgi") {
    if (!session) return;  // a stream of an unknown session: close at once
    // A raw unit whose head ends the session by a script: closed as one of
    // an unknown session.
    if (path == "/UpgradeFW2.cgi" && ExpireAtUpload(*session, raw_heads)) return;
    lock.unlock();
    if (path == "/Getvideo.cgi")
      ServeStream(fd, req, session);
    else if (path == "/NetworkBk.cgi")
      ServeBackup(fd, req, session);
    else
      RawUpload(fd, req, leftover);
    return;
  }
  if (!session) {
    lock.unlock();
    Reply(fd, req, 401, "");
    return;
  }
  Session& s = *session;
  int status = 200;
  std::string body;
  bool reboot_after = false;
  bool listen_new_port = false;
  uint16_t new_port = 0;

  if (path == "/Getdeviceinfo.cgi") {
    // A channel byte beyond the device's channels is clamped to them (a
    // 351H-family client keeps a "Selected Channel" of its own beyond 16);
    // what no byte can hold is refused.
    Fault f;
    const int asked = req.Has("CH") ? ToInt(req.Param("CH"), 0) : 0;
    if (asked < 0 || asked > 255)
      status = kBadArgument;
    else if (TakeFault(Fault::Kind::kDeviceInfoFail, "", &f))
      status = f.status ? f.status : 500;
    else
      body = DeviceInfo(s, req);
  } else if (path == "/GetSysCfg.cgi") {
    body = GetBlockReply(req.Param("Option"), &status);
  } else if (path == "/SetSysCfg.cgi") {
    const std::string option = req.Param("Option");
    const size_t size = detail::BlockSize(option);
    if (size == 0 || option == "ONLINE" || req.body.size() != size) {
      status = 400;
    } else {
      const uint16_t old_port = Get16(blocks["IP"], 16);
      blocks[option].assign(req.body.begin(), req.body.end());
      if (option == "IP") {
        new_port = Get16(blocks["IP"], 16);
        listen_new_port = new_port != 0 && new_port != old_port &&
                          std::find(ports.begin(), ports.end(), new_port) == ports.end();
      }
    }
  } else if (path == "/SetChannel.cgi") {
    if (ChannelArgumentOk(req, "CH"))
      s.channel = std::clamp(ToInt(req.Param("CH"), s.channel), 0, channels);
    else
      status = kBadArgument;
  } else if (path == "/Setresolution.cgi") {
    s.resolution = std::clamp(ToInt(req.Param("RES"), s.resolution), 0, 2);
  } else if (path == "/Setquality.cgi") {
    s.quality = std::clamp(ToInt(req.Param("QUA"), s.quality), 0, 2);
  } else if (path == "/SetRetr.cgi") {
    retr = ToInt(req.Param("SET"), retr) ? 1 : 0;
  } else if (path == "/OV9653Zoom.cgi") {
    sensor = (sensor & 0xC0) | std::clamp(ToInt(req.Param("MODE")), 0, 5);
  } else if (path == "/OV9653Rotate.cgi") {
    if (req.Has("HR")) sensor = (sensor & ~0x80) | (ToInt(req.Param("HR")) ? 0x80 : 0);
    if (req.Has("VR")) sensor = (sensor & ~0x40) | (ToInt(req.Param("VR")) ? 0x40 : 0);
  } else if (path == "/GetColor.cgi") {
    body = Kv("CON", contrast) + Kv("BRI", brightness) + Kv("HUE", hue);
  } else if (path == "/SetColor.cgi") {
    contrast = std::clamp(ToInt(req.Param("CON"), contrast), 0, 255);
    brightness = std::clamp(ToInt(req.Param("BRI"), brightness), 0, 255);
    hue = std::clamp(ToInt(req.Param("HUE"), hue), 0, 255);
  } else if (path == "/Getlog.cgi") {
    body = LogPage(s, req.Param("STATE"));
  } else if (path == "/ClearLog.cgi") {
    event_log.clear();
  } else if (path == "/GetSearchList.cgi") {
    body = SearchPage(s, req);
  } else if (path == "/GetDvrHDD.cgi") {
    std::vector<uint8_t> hdd(33, 0);
    Put32(hdd, 0, config.disks);
    for (int d : config.more_disks)
      if (d >= 32 && d < 256) hdd[d / 8] |= static_cast<uint8_t>(1u << (d % 8));
    body.assign(hdd.begin(), hdd.end());
  } else if (path == "/PTZReset.cgi") {
    body = PtzReply();
  } else if (path == "/GetDvrDate.cgi") {
    body = DateReply();
  } else if (path == "/SetDvrDate.cgi") {
    if (!SetDate(req)) status = kBadArgument;
  } else if (path == "/GetRecordSetting.cgi") {
    body = RecordReply();
  } else if (path == "/SetRecordSetting.cgi") {
    SetRecord(req);
  } else if (path == "/SyncTime.cgi") {
    if (req.Param("Mode") == "0") {
      const int t[6] = {ToInt(req.Param("Year")),   ToInt(req.Param("Month")),
                        ToInt(req.Param("Day")),    ToInt(req.Param("Hour")),
                        ToInt(req.Param("Minute")), ToInt(req.Param("Second"))};
      if (DateTimeOk(t[0], t[1], t[2], t[3], t[4], t[5]))
        SetDeviceTime(t[0], t[1], t[2], t[3], t[4], t[5]);
      else
        status = kBadArgument;
    } else {
      auto& sntp = blocks["SNTP"];
      sntp[2] = static_cast<uint8_t>(static_cast<int8_t>(ToInt(req.Param("Hour"))));
      sntp[3] = static_cast<uint8_t>(static_cast<int8_t>(ToInt(req.Param("Minute"))));
      sntp[5] = static_cast<uint8_t>(std::clamp(ToInt(req.Param("NationID")), 0, 74));
      sntp[6] = 1;
      if (model->family != Family::k626M)
        detail::PutText(sntp, 8, 28, req.Param("ServerMode") == "0" ? req.Param("Server") : "");
    }
  } else if (path == "/Reboot.cgi") {
    reboot_after = true;
  } else if (path == "/GetVersion.cgi") {
    body = "Firmware " + std::string(1, firmware[0]) + "." + firmware.substr(1) + " (" + model->id +
           ")";
  } else if (path == "/CancelNB.cgi") {
    s.cancel_backup = true;
    Notify();
  } else if (path == "/CancelUPFW.cgi") {
    CancelUpload(s);
  } else if (path == "/SetBuzzer.cgi") {
    buzzer = req.Param("time");
  } else if (path == "/RS485Cmd.cgi") {
    // Keys go out on the serial line; only a video server sees what they do,
    // in the picture of its recorder.
    if (model->family == Family::k351H) RecorderKey(req);
  } else if (path == "/SearchPlayBack.cgi") {
    // Playback starts on the recorder's own outputs: only recorded here.
  } else if (path == "/UpgradeFW.cgi") {
    lock.unlock();
    UploadChunk(fd, req, s);
    return;
  } else {
    status = 404;
  }
  if (listen_new_port) {
    try {
      AddListener(new_port);
    } catch (const std::exception&) {
      // The new port is taken; the device stays reachable on the old one.
    }
  }
  const bool replyBeforeReboot = reboot_after && ScheduleReboot(true);
  Notify();
  lock.unlock();
  Reply(fd, req, status, body);
  if (replyBeforeReboot) ReplySent();
}

// ---------------------------------------------------------------- firmware

void Device::Impl::UploadChunk(int fd, const Request& req, Session& s) {
  std::unique_lock lock(mu);
  auto& up = s.upload;
  const std::string step = req.Param("Upgrade");
  if (step == "Cancel") {
    CancelUpload(s);
    lock.unlock();
    Reply(fd, req, 200, "");
    return;
  }
  const int chunk = step == "Start" ? 0 : up.chunks;
  // A scripted drop leaves the last chunk of a unit (or chunk `at`) without any answer.
  auto dropped = [&](bool complete) {
    Fault drop;
    return TakeFaultIf(
        [&](const Fault& f) {
          return f.kind == Fault::Kind::kUpload && f.mode == "drop" &&
                 (f.at > 0 ? f.at == chunk : complete);
        },
        &drop);
  };
  if (ExpireAtUpload(s, chunk)) {
    // The session ended as the chunk came: it is refused as one of an
    // unknown session, and the unit went with the session.
    up = {};
    const bool lost = dropped(false);
    lock.unlock();
    if (!lost) Reply(fd, req, 401, "");
    return;
  }
  Fault fail;
  if (TakeFaultIf(
          [&](const Fault& f) {
            return f.kind == Fault::Kind::kUpload && f.mode == "fail" && f.at == chunk;
          },
          &fail)) {
    up = {};
    lock.unlock();
    Reply(fd, req, fail.status ? fail.status : 500, "");
    return;
  }
  if (step == "Start") {
    up = {};
    up.active = true;
    up.type = req.Param("Type");
    up.size = static_cast<size_t>(std::max(0, ToInt(req.Param("FileSize"))));
  } else if (!up.active) {
    lock.unlock();
    Reply(fd, req, 400, "");
    return;
  }
  // The image worker names the section type only on its "Finished" chunk.
  if (!req.Param("Type").empty()) up.type = req.Param("Type");
  up.data += req.body;
  ++up.chunks;
  if (req.Param("Reboot") == "1") up.reboot = true;
  bool replyBeforeReboot = false;
  int status = 200;
  bool complete = false;
  if (up.data.size() >= up.size) {
    RecordUpload({"cmd9", up.type, up.data.substr(0, up.size), up.reboot});
    ++s.units_to_flash;
    if (up.reboot) {
      s.units_to_flash = 0;
      replyBeforeReboot = ScheduleReboot(true);
    }
    up = {};
    complete = true;
  } else if (step == "Finished") {
    status = 400;  // the unit ended short of its announced size
    up = {};
  }
  const bool lost = dropped(complete);
  Notify();
  lock.unlock();
  if (!lost) Reply(fd, req, status, "");
  if (replyBeforeReboot) ReplySent();
}

void Device::Impl::RawUpload(int fd, const Request& req, std::string data) {
  {
    std::lock_guard lock(mu);
    ++raw_heads;
    Notify();
  }
  const long size = std::max(0, ToInt(req.Param("FILESIZE")));
  if (size > kMaxFirmwareUnit) {
    // Far beyond any firmware file: refused rather than held in memory.
    detail::SendAll(fd, detail::BuildReply(400, ""));
    return;
  }
  // A scripted stall stops reading after `at` bytes, so the uploader's
  // writes block once the socket buffers are full.
  Fault stall;
  bool stalled;
  {
    std::lock_guard lock(mu);
    stalled = TakeFaultIf(
        [](const Fault& f) { return f.kind == Fault::Kind::kUpload && f.mode == "stall"; }, &stall);
  }
  const long limit = stalled ? std::clamp<long>(stall.at, 0, size) : size;
  if (stalled) {
    // A small receive buffer makes the stall felt by the writer soon.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  char buf[4096];
  while (static_cast<long>(data.size()) < limit) {
    const size_t want = std::min(sizeof buf, static_cast<size_t>(limit) - data.size());
    const long n = detail::ReadSome(fd, stop_pipe[0], buf, want, 45000);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  std::unique_lock lock(mu);
  if (stalled) {
    const auto until = Clock::now() + std::chrono::milliseconds(stall.ms ? stall.ms : 60000);
    changed.wait_until(lock, until, [&] { return stopping || rebooting; });
  }
  Request logged = req;
  logged.body = data;
  logged.raw += data;
  Record(std::move(logged));
  const bool complete = !stalled && static_cast<long>(data.size()) >= size;
  // Scripted for raw unit `at`: a refusal answers its status and keeps
  // nothing; a drop keeps the unit and closes without an answer.
  const int unit = complete ? raw_units++ : -1;
  auto scripted = [&](const char* mode, Fault* f) {
    return complete && TakeFaultIf(
                           [&](const Fault& x) {
                             return x.kind == Fault::Kind::kUpload && x.mode == mode &&
                                    x.at == unit;
                           },
                           f);
  };
  Fault refuse, drop;
  bool replyBeforeReboot = false;
  const bool refused = scripted("fail", &refuse);
  const bool dropped = !refused && scripted("drop", &drop);
  if (complete && !refused) {
    const bool reboot = req.Param("REBOOT") == "1";
    RecordUpload({"raw", req.Param("Type"), data.substr(0, size), reboot});
    replyBeforeReboot = reboot && ScheduleReboot(true);
  }
  Notify();
  lock.unlock();
  if (refused)
    detail::SendAll(fd, detail::BuildReply(refuse.status ? refuse.status : 500, ""));
  else if (complete && !dropped)
    detail::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  if (replyBeforeReboot) ReplySent();
}

}  // namespace emu
