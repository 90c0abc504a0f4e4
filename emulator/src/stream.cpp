// The live stream and the network backup stream: raw byte streams without
// an HTTP head.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <thread>

#include "device_impl.h"
#include "frames.h"
#include "http.h"
#include "net.h"
#include "picture.h"

namespace emu {

using detail::Family;

namespace {

bool InRange(const Fault& f, uint64_t frame) {
  return frame >= static_cast<uint64_t>(f.at) &&
         frame < static_cast<uint64_t>(f.at) + static_cast<uint64_t>(std::max(0, f.frames));
}

const uint8_t kApp0[] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
                         0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

}  // namespace

void Device::Impl::ServeStream(int fd, const Request& req, std::shared_ptr<Session> session) {
  std::unique_lock lock(mu);
  ++session->streams;
  struct Release {
    Impl* impl;
    Session* s;
    ~Release() {  // runs with `mu` held (see the end of the function)
      --s->streams;
      s->last_used = Clock::now();
      impl->Notify();
    }
  };

  if (req.Param("Fake") == "1") {
    lock.unlock();
    HoldForUpload(fd, req, session);
    lock.lock();
    Release release{this, session.get()};
    return;
  }
  Release release{this, session.get()};

  Fault stream_fault;
  const bool has_stream_fault = TakeFault(Fault::Kind::kStream, "", &stream_fault);
  if (has_stream_fault && stream_fault.mode == "refuse") return;
  const std::vector<Fault> frame_faults = TakeAll(Fault::Kind::kFrame);
  const std::vector<Fault> events = TakeAll(Fault::Kind::kEvent);
  const size_t info_index = streams_info.size();
  streams_info.push_back({session->cookie, true, session->new_header, session->channel,
                          session->resolution, session->quality});
  Notify();

  // A rate of 0 sends as fast as the client reads: each write waits only
  // for room in the connection.
  const bool paced = config.fps > 0;
  const auto period = std::chrono::microseconds(1000000 / std::max(1, config.fps));
  const auto start = Clock::now();
  std::vector<uint8_t> black;                 // the image of a no-image frame
  std::vector<std::vector<uint8_t>> cycle;    // pictures sent again in turn
  std::vector<uint8_t> plain;                 // the plain picture, for plain_key
  std::array<int, 4> plain_key{-1, 0, 0, 0};  // channel, width, height, quality
  for (uint64_t frame = 0;; ++frame) {
    if (session->ended || stopping || Clock::now() >= session->expires) break;
    for (const Fault& f : frame_faults) {
      if (f.mode != "gate" || static_cast<uint64_t>(f.at) != frame) continue;
      changed.wait(lock, [&] { return stream_gate_open || stopping || session->ended; });
      stream_gate_open = false;  // each opening lets one gate pass
    }
    if (session->ended || stopping) break;
    if (has_stream_fault && frame == static_cast<uint64_t>(stream_fault.at)) {
      if (stream_fault.mode == "drop") break;
      if (stream_fault.mode == "stall") {
        lock.unlock();
        HoldUntilClosed(fd);
        lock.lock();
        break;
      }
    }
    const bool new_layout = session->new_header;
    const int channel = session->channel;
    detail::FrameState st;
    st.users = static_cast<int>(LiveSessionsLocked());
    st.channel = channel;
    st.resolution = session->resolution;
    st.stamp = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 5);
    for (const Fault& f : frame_faults)
      if (f.mode == "stamp" && static_cast<uint64_t>(f.at) == frame)
        st.stamp = static_cast<uint32_t>(f.ms) / 5;
    int t[6];
    DeviceTime(t);
    st.date = detail::PackDate(t[0], t[1], t[2], t[3], t[4], t[5]);
    st.text = config.frame_text;
    st.has_retr = model->family == Family::k626M;
    st.retr = retr;
    st.has_sensor = model->family == Family::k830T;
    st.sensor = sensor;
    st.size_includes_header = model->family == Family::k830T && new_layout;
    st.backup = backups_running > 0;
    st.no_image = channel > 0 && (video_loss >> (channel - 1)) & 1;
    for (const Fault& e : events) {
      if (!InRange(e, frame)) continue;
      const uint16_t bits = static_cast<uint16_t>(e.bits ? e.bits : 1);
      if (e.mode == "motion") st.has_motion = true, st.motion = bits;
      if (e.mode == "alarm") st.has_alarm = true, st.alarm = bits;
      if (e.mode == "third") st.has_third = true, st.third = bits;
      if (e.mode == "video-loss") st.no_image = true;
      if (e.mode == "backup") st.backup = true;
    }
    const auto size = detail::FrameSizeFor(model->family, session->resolution, config.video_mode);
    const int quality = session->quality == 0 ? 80 : session->quality == 1 ? 60 : 40;
    // Colour offsets as the picture takes them (see the device's colour values).
    const bool centred = model->family == Family::k626M;
    const int bri = centred ? brightness - 128 : static_cast<int8_t>(brightness);
    const int hue_offset = centred ? hue - 128 : static_cast<int8_t>(hue);
    const int con = contrast;
    streams_info[info_index] = {session->cookie, true, new_layout, channel, session->resolution,
                                session->quality};
    lock.unlock();

    std::vector<uint8_t> jpeg;
    if (st.no_image) {
      if (black.empty()) {
        detail::Picture pic{16, 16, std::vector<uint8_t>(16 * 16 * 3, 0)};
        black = detail::EncodeJpeg(pic, 50);
      }
      jpeg = black;
    } else if (config.plain_picture) {
      const std::array<int, 4> key{channel, size.width, size.height, quality};
      if (plain_key != key) {
        const Rgb c = PlainColour(channel);
        detail::Picture pic{size.width, size.height, {}};
        pic.rgb.resize(size_t(size.width) * size.height * 3);
        for (size_t i = 0; i < pic.rgb.size(); i += 3) {
          pic.rgb[i] = c.r;
          pic.rgb[i + 1] = c.g;
          pic.rgb[i + 2] = c.b;
        }
        plain = detail::EncodeJpeg(pic, quality);
        plain_key = key;
      }
      jpeg = plain;
    } else if (config.picture_cycle > 0 && cycle.size() == size_t(config.picture_cycle)) {
      jpeg = cycle[frame % cycle.size()];
    } else {
      char when[32];
      std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3],
                    t[4], t[5]);
      detail::Picture pic = detail::RenderFrame(size.width, size.height, channel, frame, when);
      detail::AdjustColour(pic, bri, con, hue_offset);
      jpeg = detail::EncodeJpeg(pic, quality);
      if (config.picture_cycle > 0) cycle.push_back(jpeg);
    }
    std::vector<uint8_t> out;
    for (const Fault& f : frame_faults) {
      if (f.mode == "mid-start" && frame == 0) {
        // The stream begins inside an image: the second half of one first.
        out.insert(out.end(), jpeg.begin() + jpeg.size() / 2, jpeg.end());
      }
      if (static_cast<uint64_t>(f.at) != frame) continue;
      if (f.mode == "app0") jpeg.insert(jpeg.begin() + 2, std::begin(kApp0), std::end(kApp0));
      if (f.mode == "bad-start") jpeg.insert(jpeg.begin(), {'E', 'M', 'U', '!'});
      if (f.mode == "bad-version") st.version = 2;
      if (f.mode == "corrupt") {
        // A JPEG start and quantisation table, then bytes that decode to
        // nothing: the image is taken and fails in the decoder.
        const size_t keep = std::min<size_t>(jpeg.size(), 24);
        for (size_t i = keep; i < jpeg.size(); ++i) jpeg[i] = static_cast<uint8_t>(0xA5 ^ i);
        jpeg.resize(std::max<size_t>(jpeg.size() / 2, keep));
      }
      if (f.mode == "oversize") jpeg.resize(new_layout ? 0xFFFF - 64 : 110000, 0);
      if (f.mode == "short-size") {
        // The single-camera unit counts its header in the size: one byte
        // less than the header; others announce two image bytes, FF D8.
        detail::FrameState bad = st;
        bad.size_includes_header = false;
        const auto probe = new_layout ? detail::NewHeader(bad) : detail::OldHeader(bad);
        bad.size_field = st.size_includes_header ? static_cast<int64_t>(probe.size()) - 1 : 2;
        const auto h = new_layout ? detail::NewHeader(bad) : detail::OldHeader(bad);
        out.insert(out.end(), h.begin(), h.end());
        if (!st.size_includes_header) out.insert(out.end(), {0xFF, 0xD8});
      }
      if (f.mode == "zero-size") {
        detail::FrameState empty = st;
        empty.image_size = 0;
        empty.size_includes_header = false;
        const auto h = new_layout ? detail::NewHeader(empty) : detail::OldHeader(empty);
        out.insert(out.end(), h.begin(), h.end());
      }
    }
    st.image_size = static_cast<uint32_t>(jpeg.size());
    const auto header = new_layout ? detail::NewHeader(st) : detail::OldHeader(st);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    bool cut = false;
    for (const Fault& f : frame_faults)
      cut |= f.mode == "cut" && static_cast<uint64_t>(f.at) == frame;
    if (cut) {
      // The stream ends in the middle of this frame's image.
      detail::SendAll(fd, out.data(), out.size() - jpeg.size() / 2);
      lock.lock();
      break;
    }
    // Header and image leave in one write, or in two when fragmenting.
    bool sent;
    if (has_stream_fault && stream_fault.mode == "fragment" && InRange(stream_fault, frame)) {
      const size_t cut = std::min(out.size() - 1, static_cast<size_t>(frame - stream_fault.at + 1));
      sent = detail::SendAll(fd, out.data(), cut);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, stream_fault.ms)));
      sent = sent && detail::SendAll(fd, out.data() + cut, out.size() - cut);
    } else {
      sent = detail::SendAll(fd, out.data(), out.size());
    }
    lock.lock();
    if (!sent) break;
    ++frames_sent;
    Notify();
    if (paced) {
      const auto next = start + period * (frame + 1);
      changed.wait_until(lock, next, [&] { return stopping || session->ended; });
    }
  }
  streams_info[info_index].open = false;
}

// A frame in pieces of 1, 7 and 100 bytes and the rest, so the reader meets
// every kind of partial header and payload.
bool Device::Impl::SendFragmented(int fd, const std::string& bytes) {
  size_t at = 0;
  for (size_t piece : {size_t(1), size_t(7), size_t(100), bytes.size()}) {
    const size_t n = std::min(piece, bytes.size() - at);
    if (n == 0) break;
    if (!detail::SendAll(fd, bytes.data() + at, n)) return false;
    at += n;
    std::unique_lock lock(mu);
    WaitMs(lock, 2);
  }
  return true;
}

// Pauses the backup until the session cancels it or the client goes away.
void Device::Impl::HoldBackup(int fd, Session& session, bool gate) {
  for (;;) {
    {
      std::unique_lock lock(mu);
      if (session.cancel_backup || session.ended || stopping || (gate && backup_gate_open)) return;
      WaitMs(lock, 20);
      if (session.cancel_backup || session.ended || stopping || (gate && backup_gate_open)) return;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) {
      char c;
      if (recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return;  // closed
    }
  }
}

void Device::Impl::ServeBackup(int fd, const Request& req, std::shared_ptr<Session> session) {
  // Disk and size cannot be negative, the channel (counted from 0) is one of
  // 16: anything else is refused before it is used.
  const int disk = detail::QueryInt(req.Param("Num"));
  const int ch = detail::QueryInt(req.Param("CH"));
  const int size = detail::QueryInt(req.Param("Size"));
  if (disk < 0 || ch < 0 || ch > 15 || size < 0) {
    detail::SendAll(fd, detail::BuildReply(400, ""));
    return;
  }
  std::unique_lock lock(mu);
  Fault fault;
  const bool faulty = TakeFault(Fault::Kind::kBackup, "", &fault);
  const int channel = ch + 1;
  const long megabytes = std::clamp(static_cast<long>(size), 1L, 500L);
  const bool has_data = HasDisk(disk) && !(faulty && fault.mode == "nodata");
  const size_t total = has_data ? std::min<size_t>(megabytes << 20, config.backup_bytes) : 0;
  session->cancel_backup = false;
  ++session->streams;
  ++backups_running;
  Notify();
  lock.unlock();

  auto frame = [&](uint32_t type, const std::string& payload) {
    std::string out(8, '\0');
    const uint32_t len = static_cast<uint32_t>(payload.size());
    std::memcpy(&out[0], &len, 4);  // the wire is little-endian, like the host
    std::memcpy(&out[4], &type, 4);
    out += payload;
    if (faulty && fault.mode == "fragment") return SendFragmented(fd, out);
    return detail::SendAll(fd, out);
  };
  // Deterministic recorded data: text lines naming the channel, the start
  // time of the request and the block number.
  char line[96];
  std::snprintf(line, sizeof line, "CH%02d %s-%s-%s %s:%s:%s ", channel, req.Param("Year").c_str(),
                req.Param("Month").c_str(), req.Param("Day").c_str(), req.Param("Hour").c_str(),
                req.Param("Minute").c_str(), req.Param("Second").c_str());
  bool ok = true;
  size_t sent = 0;
  for (int block = 0; ok && sent < total; ++block) {
    {
      std::lock_guard guard(mu);
      if (session->cancel_backup || session->ended || stopping) break;
    }
    if (faulty && block == fault.at) {
      if (fault.mode == "gate") HoldBackup(fd, *session, true);
      if (fault.mode == "end6") {
        frame(6, "");
        ok = false;
        break;
      }
      if (fault.mode == "stall") {
        HoldUntilClosed(fd);
        ok = false;
        break;
      }
      if (fault.mode == "unknown") ok = frame(9, "");
    }
    const size_t n = std::min<size_t>(
        total - sent, faulty && fault.mode == "oversize" && block == fault.at ? 4096 : 2048);
    std::string payload;
    while (payload.size() < n)
      payload += std::string(line) + "BLOCK " + std::to_string(block) + "\n";
    payload.resize(n);
    ok = ok && frame(3, payload);
    sent += n;
    if (ok && faulty && block == fault.at && fault.mode == "drop") {
      ok = false;  // closed without the end frame
      break;
    }
    if (ok && faulty && block == fault.at && fault.mode == "hold") HoldBackup(fd, *session, false);
  }
  if (ok) frame(1, "");
  lock.lock();
  --session->streams;
  session->last_used = Clock::now();
  backups_running = std::max(0, backups_running - 1);  // a reboot may have reset it
  Notify();
}

}  // namespace emu
