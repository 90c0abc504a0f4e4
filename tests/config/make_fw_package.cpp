// Writes a firmware package of deterministic bytes, to try the upgrade by
// hand against the emulator with the same packages the tests use:
//   make_fw_package image <file> <type>:<length> ...   an image file of sections
//   make_fw_package folder <dir> <NAME>:<length> ...   component files in a folder
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware_writer.h"

namespace {

bool Split(const char* arg, std::string* name, uint32_t* length) {
  const std::string text = arg;
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *name = text.substr(0, colon);
  *length = static_cast<uint32_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
  return true;
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::string(argv[1]) != "image" && std::string(argv[1]) != "folder")) {
    std::fprintf(stderr,
                 "usage: %s image <file> <type>:<length> ...\n"
                 "       %s folder <dir> <NAME>:<length> ...\n",
                 argv[0], argv[0]);
    return 2;
  }
  const bool image = std::string(argv[1]) == "image";
  std::vector<fwtest::SectionSpec> sections;
  if (!image) std::filesystem::create_directories(argv[2]);
  for (int i = 3; i < argc; ++i) {
    std::string name;
    uint32_t length = 0;
    if (!Split(argv[i], &name, &length)) {
      std::fprintf(stderr, "bad unit \"%s\"\n", argv[i]);
      return 2;
    }
    if (image) {
      sections.push_back({static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10)), length});
    } else if (!Write(std::filesystem::path(argv[2]) / name,
                      fwtest::UnitBytes(length, static_cast<uint32_t>(i)))) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  if (image && !Write(argv[2], fwtest::ImageFile(sections))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
