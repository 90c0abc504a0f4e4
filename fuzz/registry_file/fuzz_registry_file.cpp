// The registry store file. First byte even: the rest is a store file as
// found on disc; the values it names are read, one value is written (the
// whole store is saved again), and every value reads as before. First byte
// odd: the rest is a list of values (name, 0, type byte, length byte, data)
// set through the calls; each reads back as last written (names ignore case).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "w32/cfg.h"
#include "w32/fs.h"

using namespace w32;

namespace {

constexpr const char* kKey = "Software\\Fuzz";

struct Got {
  LONG status;
  DWORD type;
  std::string data;
  bool operator==(const Got& o) const {
    return status == o.status && type == o.type && data == o.data;
  }
};

Got Query(HKEY key, const std::string& name) {
  DWORD type = 0, size = 0;
  Got g{RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size), type, {}};
  if (g.status != LONG(ERROR_SUCCESS)) return g;
  std::string buf(size ? size : 1, '\0');
  DWORD got = size;
  g.status =
      RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
  g.type = type;
  g.data = buf.substr(0, got);
  return g;
}

// The names a store file could hold: each quoted text, read the simple way.
std::vector<std::string> NamesIn(const std::string& file) {
  std::vector<std::string> names;
  for (size_t i = file.find('"'); i != std::string::npos && names.size() < 16;
       i = file.find('"', i + 1)) {
    size_t j = file.find('"', i + 1);
    if (j == std::string::npos) break;
    names.push_back(file.substr(i + 1, j - i - 1));
    i = j;
  }
  return names;
}

}  // namespace

namespace fuzz {
SeedList Seeds() {
  return {
      {"store", std::string(1, '\0') +
                    "[HKEY_CURRENT_USER\\Software]\n[HKEY_CURRENT_USER\\Software\\Fuzz]\n"
                    "\"Path\"=1:433a5c5265636f726400\n\"Count\"=4:d2040000\n"
                    "\"Quote \\\"x\\\" \\\\ \\n\"=3:00ff\n[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
                    "\"v\"=3:01\n"},
      {"store_crlf",
       std::string(1, '\0') + "[HKEY_CURRENT_USER\\Software\\Fuzz]\r\n\"Desktop\"=1:433a5c00\r\n"},
      {"values", std::string(1, '\1') + std::string("Path\0\1\4C:\\\0", 12) +
                     std::string("line\nbreak\0\3\2\1\2", 15) + std::string("PATH\0\4\1x", 8)},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  if (size < 1) return 0;
  fuzz::Input in(data + 1, size - 1);
  const std::string file = cfg::RegistryFilePath();
  std::remove(file.c_str());
  HKEY key = 0;

  if ((data[0] & 1) == 0) {
    std::filesystem::create_directories(cfg::ConfigFolder());
    fuzz::WriteFile(file, in.Rest());
    const LONG created = RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &key, nullptr);
    FUZZ_CHECK(created == LONG(ERROR_SUCCESS), "the fuzz key cannot be created");
    std::vector<std::string> names = NamesIn(fuzz::ReadFile(file));
    std::vector<Got> before;
    for (const auto& n : names) before.push_back(Query(key, n));
    const BYTE probe[3] = {1, 2, 3};
    FUZZ_CHECK(RegSetValueEx(key, "\x01probe", 0, REG_BINARY, probe, 3) == LONG(ERROR_SUCCESS),
               "the probe cannot be written");
    for (size_t i = 0; i < names.size(); ++i) {
      if (fs::EqualsNoCase(names[i], "\x01probe")) continue;
      FUZZ_CHECK(Query(key, names[i]) == before[i], "value changed by a rewrite: " + names[i]);
    }
    RegCloseKey(key);
    return 0;
  }

  FUZZ_CHECK(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == LONG(ERROR_SUCCESS),
             "the fuzz key cannot be created");
  struct Model {
    std::string name;
    DWORD type;
    std::string data;
  };
  std::vector<Model> model;
  for (int i = 0; i < 8 && in.Left(); ++i) {
    const std::string name = in.Text();
    const DWORD type = in.Byte();
    std::string bytes;
    for (int n = in.Byte(); n > 0 && in.Left(); --n) bytes += char(in.Byte());
    FUZZ_CHECK(
        RegSetValueEx(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                      DWORD(bytes.size())) == LONG(ERROR_SUCCESS),
        name);
    bool replaced = false;
    for (auto& m : model)
      if (fs::EqualsNoCase(m.name, name)) {
        m.type = type;
        m.data = bytes;
        replaced = true;
      }
    if (!replaced) model.push_back({name, type, bytes});
  }
  RegCloseKey(key);
  FUZZ_CHECK(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == LONG(ERROR_SUCCESS),
             "the fuzz key is gone");
  for (const auto& m : model)
    FUZZ_CHECK(Query(key, m.name) == (Got{LONG(ERROR_SUCCESS), m.type, m.data}),
               "value did not round-trip: " + m.name);
  RegCloseKey(key);
  return 0;
}
