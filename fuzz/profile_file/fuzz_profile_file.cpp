// Profile (ini) files. Input: section, key and value texts (each ended by a
// 0 byte), a buffer size byte, then the file. Every section and key the file
// lists reads back; writing the key leaves every other value as it was and
// reads back as written; the lists fit buffers of any size.
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "w32/cfg.h"
#include "w32/fs.h"

using namespace w32;

namespace {

constexpr const char* kFile = "fuzz.ini";

// A list of terminated texts as the list calls answer it.
std::vector<std::string> List(LPCSTR section) {
  std::vector<char> buf(1 << 16);
  const DWORD n =
      GetPrivateProfileString(section, nullptr, "", buf.data(), DWORD(buf.size()), kFile);
  std::vector<std::string> out;
  for (size_t i = 0; i < n;) {
    std::string s(buf.data() + i);
    i += s.size() + 1;
    out.push_back(s);
  }
  return out;
}

// The value, or nullopt when the key is missing.
std::optional<std::string> Get(const std::string& section, const std::string& key) {
  std::vector<char> buf(1 << 16);
  SetLastError(ERROR_SUCCESS);
  GetPrivateProfileString(section.c_str(), key.c_str(), "", buf.data(), DWORD(buf.size()), kFile);
  if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::nullopt;
  return std::string(buf.data());
}

// Makes a text safe as a section, key or value of one line.
std::string Clean(std::string s, const char* forbidden) {
  for (auto& c : s)
    if (c == '\r' || c == '\n' || std::strchr(forbidden, c)) c = '_';
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '[' ||
                        s.front() == '"' || s.front() == '\''))
    s.erase(0, 1);
  return s;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  const std::string head = std::string("Tolvane\0Server Name\0dvr1\0", 25) + "\x10";
  return {
      {"settings", head + "[Tolvane]\r\nServer Name=192.168.1.10\r\nServerPort=80\r\n"
                          "Username = \"admin\" \r\n\r\n[Other]\r\nk=v\r\n"},
      {"lf_no_end", head + "; comment\n[tolvane]\nserver name='x'\n[Tolvane]\nServer Name=dup"},
      {"empty", head},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  fuzz::Input in(data, size);
  const std::string section = Clean(in.Text(), "]"), key = Clean(in.Text(), "="),
                    value = Clean(in.Text(), "");
  const DWORD small = in.Byte();
  std::filesystem::create_directories(cfg::ConfigFolder());
  const std::string path = cfg::ConfigFolder() + "/" + kFile;
  const std::string file = in.Rest();
  fuzz::WriteFile(path, file);

  // Lists into a buffer of exactly the given size.
  {
    auto buf = std::make_unique<char[]>(small ? small : 1);
    const DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf.get(), small, kFile);
    FUZZ_CHECK(small == 0 || n < small, "list longer than its buffer");
    const DWORD m =
        GetPrivateProfileString(section.c_str(), key.c_str(), "default", buf.get(), small, kFile);
    FUZZ_CHECK(small == 0 || m < small, "text longer than its buffer");
  }

  // A name holding a 0 byte cannot be asked for by a terminated text (the
  // lists end it there); such files are read only for the buffer checks.
  if (file.find('\0') != std::string::npos) return 0;
  struct Pair {
    std::string section, key, value;
  };
  std::vector<Pair> before;
  for (const auto& s : List(nullptr)) {
    for (const auto& k : List(s.c_str())) {
      const auto v = Get(s, k);
      FUZZ_CHECK(v.has_value(), "a listed key does not read: [" + s + "] " + k);
      before.push_back({s, k, *v});
      if (before.size() > 64) break;
    }
    if (before.size() > 64) break;
  }

  if (section.empty() || key.empty()) return 0;
  FUZZ_CHECK(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFile),
             "write failed");
  FUZZ_CHECK(Get(section, key) == value, "[" + section + "] " + key + " does not read as written");
  for (const auto& p : before) {
    if (fs::EqualsNoCase(p.section, section) && fs::EqualsNoCase(p.key, key)) continue;
    FUZZ_CHECK(Get(p.section, p.key) == p.value, "[" + p.section + "] " + p.key + " changed");
  }
  return 0;
}
