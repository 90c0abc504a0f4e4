// Frame headers of the live stream, written from the device's side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu::detail {

// What one frame header says. Event words are written only when present.
struct FrameState {
  uint32_t image_size = 0;            // JPEG bytes that follow the header
  int64_t size_field = -1;            // >= 0: written as the size field as it stands
  bool size_includes_header = false;  // the sensor unit counts its header in the size
  uint16_t version = 1;               // new layout only
  int users = 0;
  int channel = 0;  // 0 = the recorder's own view, 1..16
  bool has_motion = false, has_alarm = false, has_third = false;
  uint16_t motion = 0, alarm = 0, third = 0;
  uint32_t stamp = 0;  // units of 5 ms
  uint32_t date = 0;   // packed date and time
  std::string text;    // 16-byte text field, omitted when empty
  int resolution = 0;  // 0 full, non-zero half
  bool has_retr = false;
  int retr = 0;
  bool backup = false;    // a network backup is running
  bool no_image = false;  // video loss
  bool has_sensor = false;
  int sensor = 0;
};

std::vector<uint8_t> NewHeader(const FrameState& s);
std::vector<uint8_t> OldHeader(const FrameState& s);

// Packed device date and time of a frame header.
uint32_t PackDate(int year, int month, int day, int hour, int minute, int second);

}  // namespace emu::detail
