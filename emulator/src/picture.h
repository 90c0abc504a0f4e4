// Generated live pictures and their JPEG encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emu::detail {

// An RGB picture, 3 bytes per pixel, rows top to bottom.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Draws `text` with the built-in 5x7 font, each font pixel `scale` pixels wide.
void DrawText(Picture& pic, int x, int y, int scale, const std::string& text, uint8_t r, uint8_t g,
              uint8_t b);

// The picture of one live frame: a background tinted by the channel and
// three lines of text (channel, frame counter, device time).
Picture RenderFrame(int width, int height, int channel, uint64_t frame, const std::string& time);

// The device's colour settings applied to a picture: brightness and hue are
// signed offsets (-128..127, 0 = unchanged; the hue turns the colours by
// offset/256 of a full circle), contrast scales by contrast/128.
void AdjustColour(Picture& pic, int brightness, int contrast, int hue);

// Baseline JPEG of the picture. The file starts FF D8 FF DB: no JFIF or
// other application segment is written after the start-of-image marker.
std::vector<uint8_t> EncodeJpeg(const Picture& pic, int quality);

}  // namespace emu::detail
