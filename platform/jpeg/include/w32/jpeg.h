// The JPEG library: one property block per image, filled by the caller and
// handed to the read and write calls.
//
//   JpegInit(&p)                       prepares a zero-filled block
//   p.JPGBytes/JPGSizeBytes; JpegRead(&p, JPEG_READPARAMS)  JPEG size and channels
//   p.DIBBytes/DIBWidth/DIBHeight/...; JpegRead(&p, JPEG_READWHOLEIMAGE)  pixels
//   p.DIBBytes/...; p.JPGFile; JpegWrite(&p, JPEG_WRITEWHOLEIMAGE)  a JPEG file
//   JpegFree(&p)
//
// A negative DIBHeight means the rows are bottom-up (the first row in memory
// is the bottom row of the picture); DIBPadBytes are added after every row.
// Decoded pixels come straight from libjpeg-turbo into DIBBytes: a grey
// image is decoded to three equal channels when three are asked for. Every
// call answers JPEG_OK or a negative error; none throws.
#pragma once

#include "w32/base.h"

namespace w32 {

enum JpegStatus {
  JPEG_OK = 0,
  JPEG_ERR_NOT_INITIALIZED = -1,
  JPEG_ERR_BAD_ARGUMENT = -2,
  JPEG_ERR_BAD_DATA = -3,  // not a JPEG image the library can read
  JPEG_ERR_FILE = -4,      // the output file cannot be created or written
  JPEG_ERR_NO_MEMORY = -5,
  JPEG_ERR_UNSUPPORTED = -6,
};

enum JpegMode {
  JPEG_READPARAMS = 1,
  JPEG_READWHOLEIMAGE = 2,
  JPEG_WRITEWHOLEIMAGE = 3,
};

enum JpegColor {
  JPEG_COLOR_BGR = 1,  // the library's default pixel order
  JPEG_COLOR_RGB = 2,
  JPEG_COLOR_GRAY = 3,
};

struct JpegProperties {
  // The uncompressed side.
  BYTE* DIBBytes;
  int DIBWidth;
  int DIBHeight;  // negative: bottom-up rows
  int DIBPadBytes;
  int DIBChannels;  // 3 (or 1 for grey)
  int DIBColor;     // JpegColor; 0 means BGR
  // The compressed side.
  const char* JPGFile;  // output file of a write (a Windows or Linux path)
  const BYTE* JPGBytes;
  DWORD JPGSizeBytes;
  int JPGWidth;
  int JPGHeight;
  int JPGChannels;  // 1 grey, 3 colour; set by a parameter read
  int JPGQuality;   // 1..100 for a write; 0 means the library's default (75)
  // The library's own state.
  void* internal;
};

// Prepares the block (zero-filled by the caller first). JPEG_OK.
int JpegInit(JpegProperties* props);
// Releases what the block holds. JPEG_OK.
int JpegFree(JpegProperties* props);
int JpegRead(JpegProperties* props, int mode);
int JpegWrite(JpegProperties* props, int mode);

}  // namespace w32
