// Shared support of the fuzz targets.
//
// Each target defines LLVMFuzzerTestOneInput and fuzz::Seeds(): one small
// valid example per format and variant it reads. Started with
// NVR_FUZZ_WRITE_SEEDS=<folder>, a target writes its seeds there and exits
// (scripts/fuzz.sh builds every corpus that way). FUZZ_CHECK stops the run
// with a message when an invariant breaks, so libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

using SeedList = std::vector<std::pair<std::string, std::string>>;  // file name, bytes
SeedList Seeds();

[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& note);

// Whole-file helpers on Linux paths.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);  // "" when missing

// A scratch home folder for the life of the program ($HOME, with
// XDG_CONFIG_HOME unset), in memory (/dev/shm) where the machine has it:
// the stores rewrite whole files by renaming, which costs a disc flush each
// time on a journalled file system.
class ScratchHome {
 public:
  ScratchHome();
  ~ScratchHome();
  ScratchHome(const ScratchHome&) = delete;
  ScratchHome& operator=(const ScratchHome&) = delete;
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// Reads little pieces of the input in turn (a field of a structured input);
// past the end every read gives zeros / empty texts.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  uint8_t Byte() { return n_ ? (--n_, *p_++) : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
  // A text up to the next 0 byte (or the end).
  std::string Text() {
    std::string s;
    while (n_) {
      const uint8_t c = Byte();
      if (!c) break;
      s += char(c);
    }
    return s;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(p_), n_);
    p_ += n_;
    n_ = 0;
    return s;
  }
  size_t Left() const { return n_; }

 private:
  const uint8_t* p_;
  size_t n_;
};

}  // namespace fuzz

#define FUZZ_CHECK(cond, note) ((cond) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #cond, (note)))
