// The JPEG library on libjpeg-turbo's TurboJPEG interface.
#include "w32/jpeg.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "w32/fs.h"
#include "w32/kernel.h"

namespace w32 {
namespace {

// Decompressor and compressor handles are kept per thread and reused, so a
// property block costs no allocation of its own: the live picture
// initialises one per frame.
struct ThreadHandles {
  tjhandle decompressor = nullptr;
  tjhandle compressor = nullptr;
  ~ThreadHandles() {
    if (decompressor) tjDestroy(decompressor);
    if (compressor) tjDestroy(compressor);
  }
};
thread_local ThreadHandles t_handles;

tjhandle Decompressor() {
  if (!t_handles.decompressor) t_handles.decompressor = tjInitDecompress();
  return t_handles.decompressor;
}
tjhandle Compressor() {
  if (!t_handles.compressor) t_handles.compressor = tjInitCompress();
  return t_handles.compressor;
}

// A marker that tells a prepared block from one that was never initialised.
int g_initialised;

int PixelFormat(const JpegProperties& p) {
  if (p.DIBChannels == 1) return TJPF_GRAY;
  if (p.DIBChannels != 3) return -1;
  if (p.DIBColor == JPEG_COLOR_RGB) return TJPF_RGB;
  if (p.DIBColor == 0 || p.DIBColor == JPEG_COLOR_BGR) return TJPF_BGR;
  return -1;
}

// Row pitch in bytes and the flags for the row order; false for sizes that
// do not fit the library's int arguments.
bool Layout(const JpegProperties& p, int width, int height, int* pitch, int* flags) {
  const long long row = static_cast<long long>(width) * p.DIBChannels + p.DIBPadBytes;
  const long long total = row * (height < 0 ? -static_cast<long long>(height) : height);
  if (width <= 0 || height == 0 || p.DIBPadBytes < 0 || row > std::numeric_limits<int>::max() ||
      total > std::numeric_limits<int>::max())
    return false;
  *pitch = static_cast<int>(row);
  *flags = height < 0 ? TJFLAG_BOTTOMUP : 0;
  return true;
}

// Creates (or replaces) the file and writes the encoded bytes into it in
// blocks of the encoder's output buffer size, as a stream would: a disk that
// fills up keeps the blocks that fitted. False when any step fails.
bool WriteWholeFile(const char* path, const unsigned char* bytes, unsigned long size) {
  const HANDLE f =
      CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE) return false;
  constexpr unsigned long kBlock = 4096;
  bool ok = true;
  for (unsigned long at = 0; ok && at < size; at += kBlock) {
    const DWORD n = static_cast<DWORD>(std::min(kBlock, size - at));
    DWORD put = 0;
    ok = WriteFile(f, bytes + at, n, &put, nullptr) && put == n;
  }
  return CloseHandle(f) && ok;
}

}  // namespace

int JpegInit(JpegProperties* props) {
  if (!props) return JPEG_ERR_BAD_ARGUMENT;
  props->internal = &g_initialised;
  return JPEG_OK;
}

int JpegFree(JpegProperties* props) {
  if (props) props->internal = nullptr;
  return JPEG_OK;
}

int JpegRead(JpegProperties* props, int mode) {
  if (!props) return JPEG_ERR_BAD_ARGUMENT;
  if (props->internal != &g_initialised) return JPEG_ERR_NOT_INITIALIZED;
  if (!props->JPGBytes || props->JPGSizeBytes == 0 ||
      props->JPGSizeBytes > static_cast<DWORD>(std::numeric_limits<int>::max()))
    return JPEG_ERR_BAD_ARGUMENT;
  tjhandle tj = Decompressor();
  if (!tj) return JPEG_ERR_NO_MEMORY;
  unsigned char* src = const_cast<unsigned char*>(props->JPGBytes);
  const unsigned long size = props->JPGSizeBytes;
  if (mode == JPEG_READPARAMS) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, src, size, &width, &height, &subsampling, &colorspace) != 0)
      return JPEG_ERR_BAD_DATA;
    props->JPGWidth = width;
    props->JPGHeight = height;
    props->JPGChannels = colorspace == TJCS_GRAY ? 1 : 3;
    return JPEG_OK;
  }
  if (mode != JPEG_READWHOLEIMAGE) return JPEG_ERR_UNSUPPORTED;
  const int format = PixelFormat(*props);
  int pitch = 0, flags = 0;
  if (!props->DIBBytes || format < 0 ||
      !Layout(*props, props->DIBWidth, props->DIBHeight, &pitch, &flags))
    return JPEG_ERR_BAD_ARGUMENT;
  const int height = props->DIBHeight < 0 ? -props->DIBHeight : props->DIBHeight;
  // Only whole images at their own size: the output rows must be exactly
  // the picture's, or the library would scale.
  int width = 0, jh = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, src, size, &width, &jh, &subsampling, &colorspace) != 0)
    return JPEG_ERR_BAD_DATA;
  if (width != props->DIBWidth || jh != height) return JPEG_ERR_UNSUPPORTED;
  if (tjDecompress2(tj, src, size, props->DIBBytes, props->DIBWidth, pitch, height, format,
                    flags) != 0) {
    // A warning (a few corrupt bytes, a cut-off end) still leaves a whole
    // picture; only errors fail.
    if (tjGetErrorCode(tj) != TJERR_WARNING) return JPEG_ERR_BAD_DATA;
  }
  return JPEG_OK;
}

int JpegWrite(JpegProperties* props, int mode) {
  if (!props) return JPEG_ERR_BAD_ARGUMENT;
  if (props->internal != &g_initialised) return JPEG_ERR_NOT_INITIALIZED;
  if (mode != JPEG_WRITEWHOLEIMAGE) return JPEG_ERR_UNSUPPORTED;
  const int format = PixelFormat(*props);
  int pitch = 0, flags = 0;
  if (!props->DIBBytes || !props->JPGFile || format < 0 ||
      !Layout(*props, props->DIBWidth, props->DIBHeight, &pitch, &flags))
    return JPEG_ERR_BAD_ARGUMENT;
  const int height = props->DIBHeight < 0 ? -props->DIBHeight : props->DIBHeight;
  tjhandle tj = Compressor();
  if (!tj) return JPEG_ERR_NO_MEMORY;
  const int quality = props->JPGQuality > 0 && props->JPGQuality <= 100 ? props->JPGQuality : 75;
  const int subsampling = format == TJPF_GRAY ? TJSAMP_GRAY : TJSAMP_420;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  if (tjCompress2(tj, props->DIBBytes, props->DIBWidth, pitch, height, format, &out, &outSize,
                  subsampling, quality, flags) != 0) {
    tjFree(out);
    return JPEG_ERR_BAD_DATA;
  }
  const bool written = WriteWholeFile(props->JPGFile, out, outSize);
  tjFree(out);
  props->JPGWidth = props->DIBWidth;
  props->JPGHeight = height;
  props->JPGSizeBytes = static_cast<DWORD>(outSize);
  return written ? JPEG_OK : JPEG_ERR_FILE;
}

}  // namespace w32
