#include "emu/faults.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace emu {
namespace {

struct KindName {
  Fault::Kind kind;
  const char* name;
  // The modes the kind knows, blank-separated; nullptr for a kind without modes.
  const char* modes;
  // The keys it reads besides mode and count, as the help shows them.
  const char* keys;
};
const KindName kKinds[] = {
    {Fault::Kind::kLoginBusy, "login-busy", nullptr, ""},
    {Fault::Kind::kLoginRefuse, "login-refuse", nullptr, ""},
    {Fault::Kind::kDeviceInfoFail, "deviceinfo-fail", nullptr, "[status=N]"},
    {Fault::Kind::kReply, "reply",
     "delay fragment no-length length-no-blank lower-case-length short-length no-reason truncate "
     "oversize cut status drop stall body",
     "[path=P] [option=OPT] [ms=N] [status=N] [body=TEXT] [bytes=N]"},
    {Fault::Kind::kStream, "stream", "drop stall refuse fragment", "at=FRAME [frames=N] [ms=N]"},
    {Fault::Kind::kFrame, "frame",
     "app0 bad-start zero-size bad-version oversize mid-start short-size corrupt gate cut stamp",
     "at=FRAME [ms=N]"},
    {Fault::Kind::kEvent, "event", "motion alarm third video-loss backup",
     "bits=N at=FRAME frames=N"},
    {Fault::Kind::kBackup, "backup", "end6 stall unknown oversize nodata drop fragment hold gate",
     "at=BLOCK"},
    {Fault::Kind::kUpload, "upload", "fail drop stall expire",
     "at=CHUNK|RAW-UNIT|BYTES [status=N] [ms=N]"},
    {Fault::Kind::kExpire, "expire", nullptr, "ms=N"},
    {Fault::Kind::kDiscovery, "discovery", "silent duplicate status", "[status=N]"},
};

bool KnownMode(const char* modes, const std::string& mode) {
  std::istringstream in{std::string(modes)};
  std::string m;
  while (in >> m)
    if (m == mode) return true;
  return false;
}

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
  const KindName* kind = nullptr;
  for (const auto& k : kKinds)
    if (word == k.name) kind = &k;
  if (!kind) throw std::invalid_argument("fault: unknown kind \"" + word + "\"");
  f.kind = kind->kind;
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
    else if (key == "option")
      f.option = value;
    else if (key == "bytes")
      f.bytes = static_cast<int>(Number(key, value));
    else
      throw std::invalid_argument("fault: unknown key \"" + key + "\"");
  }
  // A misspelt mode would otherwise be a fault that silently does nothing.
  if (kind->modes && !KnownMode(kind->modes, f.mode))
    throw std::invalid_argument("fault: " + std::string(kind->name) +
                                " needs mode= one of: " + kind->modes);
  if (!kind->modes && !f.mode.empty())
    throw std::invalid_argument("fault: " + std::string(kind->name) + " takes no mode");
  return f;
}

std::string FaultUsage() {
  constexpr size_t kIndent = 23, kWidth = 79;
  std::string out;
  for (const auto& k : kKinds) {
    // The kind, "mode=" with its modes joined by '|', then the keys. A line
    // that grows too long goes on further indented, broken after a '|' or
    // at a blank.
    struct Word {
      const char* gap;
      std::string text;
    };
    std::vector<Word> words{{"", k.name}};
    std::istringstream modes{std::string(k.modes ? k.modes : "")};
    for (std::string m; modes >> m;) {
      if (words.size() == 1) {
        words.push_back({" ", "mode=" + m});
      } else {
        words.back().text += '|';
        words.push_back({"", m});
      }
    }
    std::istringstream keys{std::string(k.keys)};
    for (std::string key; keys >> key;) words.push_back({" ", key});
    std::string line(kIndent, ' ');
    for (const Word& w : words) {
      if (line.size() > kIndent && line.size() + 1 + w.text.size() > kWidth) {
        out += line + "\n";
        line.assign(kIndent + 6, ' ');
      } else {
        line += w.gap;
      }
      line += w.text;
    }
    out += line + "\n";
  }
  return out;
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
  if (!f.option.empty()) s += " option=" + f.option;
  if (f.bytes) s += " bytes=" + std::to_string(f.bytes);
  return s;
}

}  // namespace emu
