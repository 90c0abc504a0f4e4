#include "fuzz_util.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzz {

void Fail(const char* file, int line, const char* condition, const std::string& note) {
  std::fprintf(stderr, "\n==fuzz== invariant broken at %s:%d: %s\n==fuzz== %s\n", file, line,
               condition, note.c_str());
  std::fflush(stderr);
  std::abort();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

ScratchHome::ScratchHome() {
  char shm[] = "/dev/shm/nvr-fuzz-XXXXXX";
  char tmp[] = "/tmp/nvr-fuzz-XXXXXX";
  const char* made = ::mkdtemp(shm);
  if (!made) made = ::mkdtemp(tmp);
  if (!made) Fail(__FILE__, __LINE__, "mkdtemp", "no scratch folder");
  root_ = made;
  ::setenv("HOME", root_.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

ScratchHome::~ScratchHome() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace fuzz

// Before the first input: with NVR_FUZZ_WRITE_SEEDS set, writes the seed
// corpus into that folder and ends the program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("NVR_FUZZ_WRITE_SEEDS");
  if (!folder || !*folder) return 0;
  ::mkdir(folder, 0777);
  int written = 0;
  for (const auto& [name, bytes] : fuzz::Seeds()) {
    fuzz::WriteFile(std::string(folder) + "/" + name, bytes);
    ++written;
  }
  std::printf("%d seeds written to %s\n", written, folder);
  std::exit(0);
}
