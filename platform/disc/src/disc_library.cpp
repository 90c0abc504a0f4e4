// The disc-writing library: a shared object loaded at run time by the
// client. Drives are the writers libburn finds, the pseudo-drives of the
// library's configuration (image files written as libburn "stdio:" drives,
// each with an emulated medium) and the "Image Recorder", which writes an
// ISO image to a file the operator names. Tracks become ISO 9660 sessions
// made by libisofs; a session on an image file is appended behind the last
// one and the first 64 KiB of the file are rewritten, so the file always
// reads as one ISO image holding every file.
//
// Paths given to the library (configuration, item sources, image files) are
// paths of this machine. The library writes nothing to stderr: the messages
// of libburn and libisofs are collected in the error log.
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The libraries' headers expect the fixed-width types declared above.
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "disc_state.h"
#include "w32/discapi.h"

using namespace burn;

namespace discapi::lib {

using namespace discapi;

State::~State() {
  while (!live.empty()) {
    auto [p, kind] = *live.begin();
    live.erase(live.begin());
    ReleaseLiveObject(p, kind);
  }
  // The disc libraries' own state (message queues, drive lists) would be
  // lost with them when this library is unloaded; a writer still at work
  // (see NeroDone) keeps libburn up.
  if (isoUp && leftToWriters.empty()) iso_finish();
  if (burnUp && leftToWriters.empty()) burn_finish();
}

State& S() {
  static State state;  // ends with the library
  return state;
}

void* Track(void* p, Kind kind) {
  if (p) S().live[p] = kind;
  return p;
}
bool Untrack(void* p) { return p && S().live.erase(p) == 1; }

void LogLine(const std::string& line) {
  S().errorLog += line;
  S().errorLog += '\n';
}

void DrainMessages() {
  int code = 0, errnum = 0, imgid = 0;
  static char text[BURN_MSGS_MESSAGE_LEN];
  char severity[80];
  while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &errnum, severity) == 1) {
    // A writer that said it ended after it was no longer waited for (see
    // WaitForWriterEnd) counts for none.
    if (code == kWriterEndedCode && S().writersEnded < S().writesTaken) ++S().writersEnded;
    LogLine(std::string(severity) + ": " + text);
  }
  while (iso_obtain_msgs(const_cast<char*>("ALL"), &code, &imgid, text, severity) == 1)
    LogLine(std::string(severity) + ": " + text);
}

char* NewText(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) return nullptr;
  std::memcpy(p, s.c_str(), s.size() + 1);
  return static_cast<char*>(Track(p, Kind::kMemory));
}

// ---- configuration ----
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::string ConfigPath() {
  if (const char* p = std::getenv("NVR_DISC_CONFIG")) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::string(x) + "/nvrclient/disc.conf";
  if (const char* h = std::getenv("HOME")) return std::string(h) + "/.config/nvrclient/disc.conf";
  return "";
}

// "scan = on|off" and "drive = name | image file | cd|dvd | capacity in
// blocks | state" lines; states: blank and appendable (the file's content
// decides), closed, none (no medium).
void ReadConfig(bool* scan, std::vector<Drive>* drives) {
  *scan = true;
  std::ifstream in(ConfigPath());
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "scan") {
      *scan = value != "off";
    } else if (key == "drive") {
      std::vector<std::string> f;
      std::stringstream ss(value);
      std::string part;
      while (std::getline(ss, part, '|')) f.push_back(Trim(part));
      if (f.size() < 4 || f[0].empty() || f[1].empty()) continue;
      Drive d;
      d.kind = Drive::kPseudo;
      d.name = f[0];
      d.path = f[1];
      d.dvd = f[2] == "dvd" || f[2] == "DVD";
      d.capacityBlocks = std::strtoul(f[3].c_str(), nullptr, 10);
      std::string state = f.size() > 4 ? f[4] : "blank";
      d.noMedium = state == "none";
      d.closedByConfig = state == "closed";
      drives->push_back(d);
    }
  }
}

void EnsureLibraries() {
  if (S().librariesUp) return;
  // Messages are queued for the error log, never printed.
  if (burn_initialize() == 1) {
    burn_msgs_set_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                             const_cast<char*>("disc: "));
    S().burnUp = true;
  }
  if (iso_init() >= 0) {
    iso_set_msgs_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                            const_cast<char*>("disc: "));
    S().isoUp = true;
  }
  S().librariesUp = true;
}

}  // namespace

// Drives of a fresh scan: real writers (unless switched off), then the
// pseudo-drives, then the image recorder.
void ScanDrives() {
  EnsureLibraries();
  bool scan = true;
  std::vector<Drive> pseudo;
  ReadConfig(&scan, &pseudo);
  S().drives.clear();
  if (scan && S().burnUp) {
    burn_drive_info* infos = nullptr;
    unsigned int count = 0;
    // The scan runs in the background: it is asked again until it is done
    // (at most 30 s).
    int r = 0;
    for (int i = 0; i < 3000 && (r = burn_drive_scan(&infos, &count)) == 0; ++i) ::usleep(10000);
    if (r > 0) {
      for (unsigned int i = 0; i < count; ++i) {
        char adr[BURN_DRIVE_ADR_LEN] = {};
        if (burn_drive_d_get_adr(infos[i].drive, adr) <= 0) continue;
        if (!infos[i].write_cdr && !infos[i].write_dvdr && !infos[i].write_dvdram) continue;
        Drive d;
        d.kind = Drive::kReal;
        d.name = Trim(std::string(infos[i].vendor) + " " + infos[i].product);
        d.path = adr;
        S().drives.push_back(d);
      }
      burn_drive_info_free(infos);
    }
    DrainMessages();
  }
  for (Drive& d : pseudo) S().drives.push_back(d);
  Drive image;
  image.kind = Drive::kImage;
  image.name = "Image Recorder";
  S().drives.push_back(image);
}

// ---- media of pseudo-drives ----
namespace {

constexpr uint32_t kBlock = 2048;
constexpr uint32_t kHeadBlocks = 32;  // the rewritten 64 KiB at the start

bool FileSize(const std::string& path, off_t* size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *size = st.st_size;
  return true;
}

}  // namespace

bool PseudoClosed(const Drive& d) {
  struct stat st;
  return d.closedByConfig || ::stat((d.path + ".closed").c_str(), &st) == 0;
}

// The next writable block of a pseudo-drive's image file: behind its data,
// at a multiple of 32 blocks, and never below 32 (the first 64 KiB are the
// rewritten head).
uint32_t PseudoNextBlock(const Drive& d) {
  off_t size = 0;
  if (!FileSize(d.path, &size) || size == 0) return kHeadBlocks;
  uint64_t blocks = (uint64_t(size) + kBlock - 1) / kBlock;
  blocks = (blocks + kHeadBlocks - 1) / kHeadBlocks * kHeadBlocks;
  return uint32_t(std::max<uint64_t>(blocks, kHeadBlocks));
}

bool PseudoBlank(const Drive& d) {
  off_t size = 0;
  return !FileSize(d.path, &size) || size == 0;
}

}  // namespace discapi::lib
