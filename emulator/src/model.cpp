#include "model.h"

#include <algorithm>
#include <cstring>

namespace emu::detail {
namespace {

const ModelInfo kModels[] = {
    {"626M", Family::k626M, 16, "1078", 14, 87}, {"618M", Family::k626M, 8, "1078", 20, 85},
    {"614M", Family::k626M, 4, "1078", 21, 83},  {"652M", Family::k652M, 2, "1013", -1, 50},
    {"830T", Family::k830T, 1, "1007", 10, 50},  {"351H", Family::k351H, 16, "1007", 24, 119},
    {"353H", Family::k351H, 8, "1007", 20, 50},  {"355H", Family::k351H, 4, "1007", 21, 113},
};

struct BlockSpec {
  const char* name;
  size_t size;
};
const BlockSpec kBlocks[] = {
    {"INF", 44},     {"IP", 24},    {"SECURE", 196}, {"DNS", 12},      {"SMTP", 440},
    {"FTP", 104},    {"PPPOE", 68}, {"SYSTEM", 36},  {"SNTP", 36},     {"IMG", 12},
    {"RS485", 124},  {"ALARM", 24}, {"ONLINE", 240}, {"DVRLIVE", 772}, {"DVROSD", 20},
    {"DVRREC", 132}, {"PERI", 16},
};

}  // namespace

const ModelInfo* FindModel(const std::string& id) {
  for (const auto& m : kModels)
    if (id == m.id) return &m;
  return nullptr;
}

Size FrameSizeFor(Family family, int resolution, int video_mode) {
  const bool pal = video_mode == 1;
  int w = 640, h = 480;
  switch (family) {
    case Family::k626M:
      w = 640;
      h = pal ? 276 : 228;
      break;
    case Family::k652M:
    case Family::k351H:
      w = 704;
      h = pal ? 288 : 240;
      break;
    case Family::k830T:
      // The sensor unit halves both sides for each step.
      if (resolution == 1) return {320, 240};
      if (resolution == 2) return {160, 120};
      return {640, 480};
  }
  if (resolution == 1) return {w / 2, h};
  if (resolution == 2) return {w / 4, h / 2};
  return {w, h};
}

size_t BlockSize(const std::string& option) {
  for (const auto& b : kBlocks)
    if (option == b.name) return b.size;
  return 0;
}

std::vector<std::string> AllOrder(Family family) {
  std::vector<std::string> order = {"INF",   "IP",     "SECURE", "DNS", "SMTP",  "FTP",
                                    "PPPOE", "SYSTEM", "SNTP",   "IMG", "RS485", "ALARM"};
  if (family == Family::k626M) {
    order.insert(order.end(), {"DVRLIVE", "DVROSD", "DVRREC"});
  } else {
    order.push_back("PERI");
  }
  order.push_back("ONLINE");
  return order;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = v & 0xFF;
  b.at(at + 1) = v >> 8;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = (v >> (8 * i)) & 0xFF;
}

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& text) {
  std::fill(b.begin() + at, b.begin() + at + width, 0);
  // Leave room for the terminating zero the client expects inside the field.
  const size_t n = std::min(text.size(), width - 1);
  std::memcpy(b.data() + at, text.data(), n);
}

std::string GetText(const std::vector<uint8_t>& b, size_t at, size_t width) {
  std::string s;
  for (size_t i = 0; i < width && b.at(at + i) != 0; ++i) s += static_cast<char>(b[at + i]);
  return s;
}

namespace {

// The bytes a client does not interpret carry a pattern of their own, so a
// client that does not send them back as they came is seen.
void FillUninterpreted(Blocks& blocks) {
  struct Span {
    const char* option;
    size_t at, width;
  };
  static const Span kSpans[] = {
      {"IP", 0, 4},        {"IP", 18, 4},   {"IP", 23, 1},   {"SECURE", 0, 2},  {"SECURE", 3, 5},
      {"SECURE", 173, 3},  {"DNS", 0, 3},   {"DNS", 8, 4},   {"SMTP", 0, 4},    {"SMTP", 6, 2},
      {"FTP", 0, 4},       {"FTP", 102, 2}, {"SNTP", 0, 2},  {"SNTP", 4, 1},    {"SNTP", 7, 1},
      {"IMG", 0, 12},      {"ALARM", 0, 2}, {"ALARM", 4, 1}, {"DVROSD", 0, 20}, {"DVRREC", 0, 20},
      {"DVRREC", 122, 10}, {"PERI", 0, 2},  {"PERI", 14, 2}, {"SYSTEM", 0, 4},
  };
  for (const Span& s : kSpans) {
    auto& b = blocks[s.option];
    for (size_t i = 0; i < s.width; ++i)
      b.at(s.at + i) = static_cast<uint8_t>(0xA0 + (s.at + i) % 16);
  }
}

}  // namespace

bool NewerPppoeLayout(const ModelInfo& model, const std::string& firmware) {
  // Four digits compare as text; any other length counts as newer.
  const std::string threshold = model.family == Family::k626M ? "1052" : "1007";
  return firmware.size() != 4 || firmware >= threshold;
}

void PutPppoe(std::vector<uint8_t>& block, const ModelInfo& model, const std::string& firmware,
              const std::string& user, const std::string& password) {
  if (NewerPppoeLayout(model, firmware)) {
    PutText(block, 4, 32, user);
    PutText(block, 36, 32, password);
  } else {
    for (size_t i = 0; i < 36; ++i) block.at(i) = static_cast<uint8_t>(0xB0 + i % 16);
    PutText(block, 36, 16, user);
    PutText(block, 52, 16, password);
  }
}

Blocks FactoryBlocks(const DeviceConfig& config, const ModelInfo& model, const uint8_t ip[4],
                     uint16_t web_port) {
  const std::string firmware = config.firmware.empty() ? model.firmware : config.firmware;
  Blocks blocks;
  for (const auto& block : kBlocks) blocks[block.name].assign(block.size, 0);
  const bool is626 = model.family == Family::k626M;

  auto& inf = blocks["INF"];
  PutText(inf, 0, 16, "SN" + config.mac);
  Put32(inf, 20, config.capabilities);
  PutText(inf, 24, 8, model.id);

  auto& ipb = blocks["IP"];
  std::memcpy(ipb.data() + 4, ip, 4);
  const uint8_t mask[4] = {255, 0, 0, 0};
  std::memcpy(ipb.data() + 8, mask, 4);
  std::memcpy(ipb.data() + 12, ip, 4);
  Put16(ipb, 16, web_port);
  ipb[22] = 0;  // static address

  auto& sec = blocks["SECURE"];
  sec[2] = static_cast<uint8_t>(std::clamp(config.max_users, 1, 255));
  std::vector<Account> accounts = config.accounts;
  if (accounts.empty()) accounts = {{"admin", "admin", 30, -1}, {"user", "user", 10, -1}};
  for (size_t i = 0; i < accounts.size() && i < 5; ++i) {
    PutText(sec, 8 + 16 * i, 16, accounts[i].user);
    PutText(sec, 88 + 16 * i, 16, accounts[i].password);
    sec[168 + i] = static_cast<uint8_t>(accounts[i].level);
    Put32(sec, 176 + 4 * i, static_cast<uint32_t>(accounts[i].lifetime_minutes));
  }

  auto& dns = blocks["DNS"];
  const uint8_t dns_ip[4] = {192, 168, 1, 1};
  std::memcpy(dns.data() + 4, dns_ip, 4);

  auto& smtp = blocks["SMTP"];
  smtp[4] = 0;
  PutText(smtp, 8, 64, "mail.example.com");
  PutText(smtp, 72, 16, "dvr@example.com");
  PutText(smtp, 88, 16, (config.capabilities & 128) ? "pellmarsh" : "dyndns");
  PutText(smtp, 136, 48, "operator <operator@example.com>");
  PutText(smtp, 328, 48, "dvr1.example.com");

  auto& ftp = blocks["FTP"];
  PutText(ftp, 4, 32, "ftp.example.com");
  PutText(ftp, 36, 16, "dvr");
  PutText(ftp, 52, 16, "dvr");
  PutText(ftp, 68, 32, "/upload");
  Put16(ftp, 100, 21);

  PutText(blocks["SYSTEM"], 20, 16, config.host_name);

  FillUninterpreted(blocks);
  PutPppoe(blocks["PPPOE"], model, firmware, "pppuser", "ppppass");

  auto& sntp = blocks["SNTP"];
  sntp[5] = 0;
  sntp[6] = 0;

  auto& rs = blocks["RS485"];
  if (model.family == Family::k652M) {
    PutText(rs, 44, 8, "CH1");
    PutText(rs, 52, 8, "CH2");
  } else {
    for (int ch = 0; ch < 16; ++ch) {
      rs[12 + ch] = static_cast<uint8_t>(ch + 1);
      Put32(rs, 60 + 4 * ch, 9600);
    }
    // Two PTZ cameras on the line: channel 1 plain, channel 2 Pelco-D.
    rs[28] = 1;
    rs[29] = 1;
    rs[45] = 1;
  }

  auto& alarm = blocks["ALARM"];
  alarm[2] = 1;
  alarm[3] = 1;
  alarm[5] = 1;
  Put16(alarm, 6, is626 ? 10 : 15);
  if (is626)
    for (int ch = 0; ch < 16; ++ch) alarm[8 + ch] = 2;

  auto& live = blocks["DVRLIVE"];
  for (int ch = 0; ch < 16; ++ch) {
    live[4 + ch] = 128;
    live[20 + ch] = 128;
    live[36 + ch] = 128;
    live[52 + ch] = 128;
    const std::string title = "CAM" + std::string(ch < 9 ? "0" : "") + std::to_string(ch + 1);
    std::memcpy(live.data() + 116 + 6 * ch, title.data(), std::min<size_t>(title.size(), 6));
    live[308 + ch] = 1;
    live[324 + ch] = 8;
    live[340 + ch] = 8;
    live[356 + ch] = 8;
    live[372 + ch] = 30;
  }

  auto& rec = blocks["DVRREC"];
  for (int ch = 0; ch < 16; ++ch) rec[20 + ch] = 1;

  auto& peri = blocks["PERI"];
  peri[2] = 8;
  Put32(peri, 4, 9600);
  Put32(peri, 8, 9600);
  peri[12] = 1;
  peri[13] = 2;
  return blocks;
}

}  // namespace emu::detail
