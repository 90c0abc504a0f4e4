#include "emu/faults.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace emu {
namespace {

struct KindName {
  Fault::Kind kind;
  const char* name;
};
const KindName kKinds[] = {
    {Fault::Kind::kLoginBusy, "login-busy"},
    {Fault::Kind::kLoginRefuse, "login-refuse"},
    {Fault::Kind::kDeviceInfoFail, "deviceinfo-fail"},
    {Fault::Kind::kReply, "reply"},
    {Fault::Kind::kStream, "stream"},
    {Fault::Kind::kFrame, "frame"},
    {Fault::Kind::kEvent, "event"},
    {Fault::Kind::kBackup, "backup"},
    {Fault::Kind::kUpload, "upload"},
    {Fault::Kind::kExpire, "expire"},
    {Fault::Kind::kDiscovery, "discovery"},
};

long Number(const std::string& key, const std::string& value) {
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 0);
  if (value.empty() || *end != '\0')
    throw std::invalid_argument("fault: " + key + " needs a number, not \"" + value + "\"");
  return v;
}

}  // namespace

Fault ParseFault(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string word;
  if (!(in >> word)) throw std::invalid_argument("fault: empty text");
  Fault f;
  bool known = false;
  for (const auto& k : kKinds)
    if (word == k.name) {
      f.kind = k.kind;
      known = true;
    }
  if (!known) throw std::invalid_argument("fault: unknown kind \"" + word + "\"");
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos)
      throw std::invalid_argument("fault: expected key=value, not \"" + word + "\"");
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "mode")
      f.mode = value;
    else if (key == "path")
      f.path = value;
    else if (key == "count")
      f.count = static_cast<int>(Number(key, value));
    else if (key == "at")
      f.at = static_cast<int>(Number(key, value));
    else if (key == "frames")
      f.frames = static_cast<int>(Number(key, value));
    else if (key == "ms")
      f.ms = static_cast<int>(Number(key, value));
    else if (key == "status")
      f.status = static_cast<int>(Number(key, value));
    else if (key == "bits")
      f.bits = static_cast<uint32_t>(Number(key, value));
    else if (key == "body")
      f.body = value;
    else
      throw std::invalid_argument("fault: unknown key \"" + key + "\"");
  }
  return f;
}

std::string FormatFault(const Fault& f) {
  std::string s;
  for (const auto& k : kKinds)
    if (k.kind == f.kind) s = k.name;
  if (!f.mode.empty()) s += " mode=" + f.mode;
  if (!f.path.empty()) s += " path=" + f.path;
  s += " count=" + std::to_string(f.count);
  if (f.at) s += " at=" + std::to_string(f.at);
  if (f.frames != 1) s += " frames=" + std::to_string(f.frames);
  if (f.ms) s += " ms=" + std::to_string(f.ms);
  if (f.status) s += " status=" + std::to_string(f.status);
  if (f.bits) s += " bits=" + std::to_string(f.bits);
  if (!f.body.empty()) s += " body=" + f.body;
  return s;
}

}  // namespace emu
