#include "frames.h"

#include <algorithm>

namespace emu::detail {
namespace {

class Writer {
 public:
  void U8(unsigned v) { b_.push_back(static_cast<uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Text16(const std::string& t) {
    for (size_t i = 0; i < 16; ++i) U8(i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
  }
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace

uint32_t PackDate(int year, int month, int day, int hour, int minute, int second) {
  return (static_cast<uint32_t>(std::max(0, year - 2000)) << 26) |
         (static_cast<uint32_t>(month) << 22) | (static_cast<uint32_t>(day) << 17) |
         (static_cast<uint32_t>(hour) << 12) | (static_cast<uint32_t>(minute) << 6) |
         static_cast<uint32_t>(second);
}

std::vector<uint8_t> NewHeader(const FrameState& s) {
  uint16_t flags = 0x0020 | 0x0040 | 0x2000;
  if (s.has_motion) flags |= 0x0002;
  if (s.has_alarm) flags |= 0x0004;
  if (s.has_third) flags |= 0x0008;
  if (!s.text.empty()) flags |= 0x0080;
  uint16_t ext = 0x0001;
  if (s.has_retr) ext |= 0x0002;
  if (s.no_image) ext |= 0x0004;
  if (s.backup) ext |= 0x0008;
  if (s.has_sensor) ext |= 0x0010;
  if (s.channel == 16) ext |= 0x0020;

  Writer w;
  w.U16(s.version);
  w.U16(0);  // frame size, patched below
  w.U8(s.users & 0x0F);
  w.U8(s.channel == 16 ? 0 : (s.channel & 0x0F) << 4);
  w.U16(flags);
  if (s.has_motion) w.U16(s.motion);
  if (s.has_alarm) w.U16(s.alarm);
  if (s.has_third) w.U16(s.third);
  w.U32(s.stamp);
  w.U32(s.date);
  if (!s.text.empty()) w.Text16(s.text);
  w.U8(0x32);
  w.U8(0);
  w.U16(ext);
  w.U8(s.resolution ? 1 : 0);
  if (s.has_retr) w.U8(s.retr);
  if (s.has_sensor) w.U8(s.sensor);
  auto& b = w.bytes();
  const uint32_t size = s.image_size + (s.size_includes_header ? b.size() : 0);
  const uint16_t wire = s.size_field >= 0 ? static_cast<uint16_t>(s.size_field)
                                          : static_cast<uint16_t>(std::min<uint32_t>(size, 0xFFFF));
  b[2] = wire & 0xFF;
  b[3] = wire >> 8;
  return b;
}

std::vector<uint8_t> OldHeader(const FrameState& s) {
  uint32_t flags = 0x0001 | 0x0008 | 0x0020 | 0x0040 | 0x0800 | 0x2000;
  if (!s.text.empty()) flags |= 0x0002;
  if (s.has_retr) flags |= 0x0004;
  if (s.has_alarm) flags |= 0x0080;
  if (s.has_motion) flags |= 0x0100;
  if (s.has_third) flags |= 0x0200;
  if (s.backup) flags |= 0x0400;
  if (s.no_image) flags |= 0x1000;

  Writer w;
  w.U32(flags);
  w.U32(s.size_field >= 0 ? static_cast<uint32_t>(s.size_field) : s.image_size);
  if (!s.text.empty()) w.Text16(s.text);
  if (s.has_retr) {
    w.U8(s.retr);
    w.U8(0);
  }
  w.U8(s.resolution ? 1 : 0);
  w.U32(s.stamp);
  w.U8(s.users);
  if (s.has_alarm) w.U16(s.alarm);
  if (s.has_motion) w.U16(s.motion);
  if (s.has_third) w.U16(s.third);
  w.U8(s.channel);
  w.U32(s.date);
  return w.bytes();
}

}  // namespace emu::detail
