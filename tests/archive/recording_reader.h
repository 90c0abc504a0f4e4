// A record file read back as the player reads it, for the tests of the
// recorders: header, frames behind their self-describing headers, the index
// trailer, each checked against the others as it is read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_test_util.h"

namespace archive_test {

// A record file as the player reads it: header, frames behind their
// self-describing headers, the index trailer.
struct Frame {
  std::uint32_t number, length, timeStamp;
  std::uint8_t channel;
  bool jpeg;     // the data starts with a JPEG start-of-image marker
  bool noImage;  // the 32-byte header with the no-image byte
};
struct Recording {
  std::uint32_t kind = 0, headerCount = 0, trailerCount = 0, firstStamp = 0, lastStamp = 0;
  std::vector<Frame> frames;
  bool indexMatches = true;
};

inline Recording ReadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Recording r;
  EXPECT_GE(b.size(), 94u) << path;
  if (b.size() < 94) return r;
  EXPECT_EQ(U16(b, 0), 0x4B51u);
  EXPECT_EQ(b.substr(4, 4), "652M");
  r.firstStamp = U32(b, 40);
  r.lastStamp = U32(b, 44);
  r.headerCount = U32(b, 48);
  r.kind = archive_test::U8(b, 59);
  r.trailerCount = U32(b, b.size() - 4);
  std::vector<std::uint32_t> offsets;
  std::size_t at = 90;
  for (std::uint32_t k = 0; k < r.headerCount && at + 31 <= b.size(); ++k) {
    offsets.push_back(std::uint32_t(at));
    const std::uint32_t mask = U32(b, at);
    const std::size_t header = (mask & 0x800) ? 32 : 31;
    Frame f{U32(b, at + 4),           U32(b, at + 8), U32(b, at + 16),
            std::uint8_t(b[at + 20]), false,          header == 32};
    if (f.noImage) {
      EXPECT_EQ(mask, 0xE00008FFu);
      EXPECT_EQ(std::uint8_t(b[at + 23]), 1u);
    } else {
      EXPECT_EQ(mask, 0xE00000FFu);
    }
    f.jpeg = f.length >= 2 && std::uint8_t(b[at + header]) == 0xFF &&
             std::uint8_t(b[at + header + 1]) == 0xD8;
    r.frames.push_back(f);
    at += header + f.length;
  }
  EXPECT_EQ(b.size(), at + 8 * r.headerCount + 4) << path;
  for (std::size_t k = 0; k < offsets.size() && at + 8 * k + 4 <= b.size(); ++k)
    r.indexMatches = r.indexMatches && U32(b, at + 8 * k) == offsets[k];
  return r;
}

}  // namespace archive_test
