#include "picture.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "emu/device.h"

namespace emu::detail {
namespace {

// 5x7 glyphs, one byte per row, bit 4 = leftmost column.
struct Glyph {
  char c;
  uint8_t rows[7];
};
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
};

const uint8_t* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& g : kFont)
    if (g.c == c) return g.rows;
  return nullptr;  // blank
}

void FillRect(Picture& pic, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = std::max(0, y0); y < std::min(pic.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(pic.width, x0 + w); ++x) {
      uint8_t* p = &pic.rgb[(static_cast<size_t>(y) * pic.width + x) * 3];
      p[0] = r;
      p[1] = g;
      p[2] = b;
    }
  }
}

}  // namespace

void DrawText(Picture& pic, int x, int y, int scale, const std::string& text, uint8_t r, uint8_t g,
              uint8_t b) {
  for (char c : text) {
    if (const uint8_t* rows = FindGlyph(c)) {
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (rows[row] & (0x10 >> col))
            FillRect(pic, x + col * scale, y + row * scale, scale, scale, r, g, b);
    }
    x += 6 * scale;
  }
}

Picture RenderFrame(int width, int height, int channel, uint64_t frame, const std::string& time) {
  Picture pic;
  pic.width = width;
  pic.height = height;
  pic.rgb.resize(static_cast<size_t>(width) * height * 3);
  // A vertical gradient whose hue depends on the channel, so channels look apart.
  const uint8_t tint[3] = {static_cast<uint8_t>(40 + 37 * (channel % 5)),
                           static_cast<uint8_t>(60 + 29 * (channel % 7)),
                           static_cast<uint8_t>(90 + 23 * (channel % 3))};
  for (int y = 0; y < height; ++y) {
    const int shade = 64 + (y * 128) / std::max(1, height);
    FillRect(pic, 0, y, width, 1, static_cast<uint8_t>(tint[0] * shade / 255),
             static_cast<uint8_t>(tint[1] * shade / 255),
             static_cast<uint8_t>(tint[2] * shade / 255));
  }
  // A small square that moves with the frame counter shows motion at a glance.
  const int box = std::max(4, height / 12);
  const int span = std::max(1, width - box);
  FillRect(pic, static_cast<int>((frame * 7) % span), height - box - 2, box, box, 250, 250, 60);

  const int scale = std::max(1, std::min(width / 160, height / 60));
  char line[64];
  std::snprintf(line, sizeof line, channel == 0 ? "DVR" : "CH %02d", channel);
  DrawText(pic, 4, 4, scale, line, 255, 255, 255);
  std::snprintf(line, sizeof line, "FRAME %06llu", static_cast<unsigned long long>(frame));
  DrawText(pic, 4, 4 + 9 * scale, scale, line, 255, 255, 255);
  DrawText(pic, 4, 4 + 18 * scale, scale, time, 255, 255, 255);
  return pic;
}

void AdjustColour(Picture& pic, int brightness, int contrast, int hue) {
  if (brightness == 0 && contrast == 128 && hue == 0) return;
  const double angle = hue * 2.0 * 3.14159265358979323846 / 256.0;
  const double cs = std::cos(angle), sn = std::sin(angle), gain = contrast / 128.0;
  auto clamp8 = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  for (size_t i = 0; i + 2 < pic.rgb.size(); i += 3) {
    const double r = pic.rgb[i], g = pic.rgb[i + 1], b = pic.rgb[i + 2];
    // Turn the chroma plane (YIQ) by the hue angle, then scale around mid grey.
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double ci = 0.596 * r - 0.274 * g - 0.322 * b;
    const double cq = 0.211 * r - 0.523 * g + 0.312 * b;
    const double ti = ci * cs - cq * sn, tq = ci * sn + cq * cs;
    y = (y - 128.0) * gain + 128.0 + brightness / 2.0;
    pic.rgb[i] = clamp8(y + gain * (0.956 * ti + 0.621 * tq));
    pic.rgb[i + 1] = clamp8(y + gain * (-0.272 * ti - 0.647 * tq));
    pic.rgb[i + 2] = clamp8(y + gain * (-1.106 * ti + 1.703 * tq));
  }
}

std::vector<uint8_t> EncodeJpeg(const Picture& pic, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  // The default error handler ends the process; every input here is a valid
  // picture of our own, so it never fires.
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = static_cast<JDIMENSION>(pic.width);
  cinfo.image_height = static_cast<JDIMENSION>(pic.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // The client accepts only images whose SOI is followed by a DQT segment.
  cinfo.write_JFIF_header = FALSE;
  cinfo.write_Adobe_marker = FALSE;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&pic.rgb[static_cast<size_t>(cinfo.next_scanline) * pic.width * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> jpeg(out, out + out_size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return jpeg;
}

}  // namespace emu::detail

namespace emu {

Rgb PlainColour(int channel) {
  const int c = channel < 0 ? 0 : channel;
  return {static_cast<uint8_t>(30 + (60 + 37 * c) % 190),
          static_cast<uint8_t>(30 + (90 + 53 * c) % 190),
          static_cast<uint8_t>(30 + (120 + 71 * c) % 190)};
}

}  // namespace emu
