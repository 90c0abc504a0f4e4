// Firmware packages: the input is an image file, loaded as a single image,
// and also the content of a component folder's "BOOT.BIN" (with its first
// half as "PLAYER.BIN"). A loaded image's sections cover the file exactly,
// header by header, with the file's own bytes; a refused one leaves an
// empty set and no open file. The folder holds what was written.
#include <filesystem>
#include <string>

#include "config/firmware_image.h"
#include "fuzz_util.h"
#include "quiet_boxes.h"

using namespace w32;

namespace fuzz {
SeedList Seeds() {
  auto section = [](uint32_t type, const std::string& data) {
    const uint32_t h = static_cast<uint32_t>(data.size()) << 4 | type;
    return std::string{char(h), char(h >> 8), char(h >> 16), char(h >> 24)} + data;
  };
  return {
      {"one_section", section(1, "kernel")},
      {"three_sections", section(1, "kernel") + section(0, "") + section(4, "<html>")},
      {"odd_type", section(7, "abc") + section(4, "x")},
      {"too_long", section(1, "abc").substr(0, 5)},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchHome home;
  static const bool once = [] {
    fuzz::QuietMessageBoxes();
    // C: is the scratch home folder.
    std::filesystem::create_directories(home.Root() + "/fw");
    return true;
  }();
  (void)once;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile(home.Root() + "/fw/KERNEL.BIN", bytes);
  fuzz::WriteFile(home.Root() + "/fw/BOOT.BIN", bytes);
  fuzz::WriteFile(home.Root() + "/fw/PLAYER.BIN", bytes.substr(0, size / 2));

  FirmwareImageSet set;
  if (LoadFirmwareImage("C:\\fw\\KERNEL.BIN", set)) {
    FUZZ_CHECK(set.bSectionCount >= 1 && set.bSectionCount == set.pSectionData.size(), "count");
    FUZZ_CHECK(set.dwFileSize == size, "file size");
    size_t p = 0;
    for (size_t i = 0; i < set.pSectionData.size(); ++i) {
      FUZZ_CHECK(p + 4 <= size, "header inside the file");
      const uint32_t h =
          data[p] | data[p + 1] << 8 | data[p + 2] << 16 | uint32_t(data[p + 3]) << 24;
      p += 4;
      FUZZ_CHECK(set.dwSectionLength[i] == h >> 4 && set.bSectionType[i] == (h & 15), "header");
      FUZZ_CHECK(set.pSectionData[i].size() == set.dwSectionLength[i], "section buffer");
      FUZZ_CHECK(
          bytes.compare(p, set.dwSectionLength[i],
                        std::string(set.pSectionData[i].begin(), set.pSectionData[i].end())) == 0,
          "section data");
      p += set.dwSectionLength[i];
    }
    FUZZ_CHECK(p == size, "sections cover the file");
    FUZZ_CHECK(p > 4 * set.pSectionData.size(), "a data byte");
    set.Release();
    set.CloseFile();
  } else {
    FUZZ_CHECK(set.bSectionCount == 0 && set.pSectionData.empty() && set.hFile == 0, "refused");
  }

  BYTE count = 0;
  DWORD total = 0;
  const int loaded = LoadComponentFolder("C:\\fw", FirmwareComponents626M, &count, &total);
  // Files without a byte hold no firmware: the folder is then refused.
  FUZZ_CHECK(loaded == (size > 0 ? 1 : 0) && count == 2 && total == size + size / 2,
             "folder: " + std::to_string(loaded) + " " + std::to_string(count) + " " +
                 std::to_string(total));
  FUZZ_CHECK(std::string(FirmwareComponents626M[1].pData.begin(),
                         FirmwareComponents626M[1].pData.end()) == bytes,
             "BOOT.BIN");
  ResetComponentTable(FirmwareComponents626M);
  return 0;
}
