// Writes firmware packages of deterministic bytes for tests and for trying
// the upgrade by hand: an image file of sections (4-byte little-endian
// header of length << 4 | type, then the data) and component files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fwtest {

struct SectionSpec {
  uint32_t type;
  uint32_t length;
};

// Bytes of a unit: a pattern seeded by `seed`, so every unit differs.
inline std::string UnitBytes(uint32_t length, uint32_t seed) {
  std::string data(length, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (uint32_t i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<char>(x >> 16);
  }
  return data;
}

inline std::string SectionHeader(uint32_t type, uint32_t length) {
  const uint32_t h = length << 4 | (type & 15);
  return std::string{static_cast<char>(h), static_cast<char>(h >> 8), static_cast<char>(h >> 16),
                     static_cast<char>(h >> 24)};
}

// The image file and, in `sections`, the data of each section.
inline std::string ImageFile(const std::vector<SectionSpec>& layout,
                             std::vector<std::string>* sections = nullptr) {
  std::string file;
  for (size_t i = 0; i < layout.size(); ++i) {
    const std::string data = UnitBytes(layout[i].length, static_cast<uint32_t>(i) + 1);
    file += SectionHeader(layout[i].type, layout[i].length) + data;
    if (sections) sections->push_back(data);
  }
  return file;
}

}  // namespace fwtest
