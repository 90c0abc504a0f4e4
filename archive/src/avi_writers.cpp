#include "archive/avi_writers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "w32/msgbox.h"
#include "w32/surface.h"
#include "w32/user.h"

using namespace w32;

namespace {

// The bitmap's pixels as 32-bit bottom-up DIB rows; false for a bad bitmap.
bool ReadPixels32(HBITMAP bitmap, int* width, int* height, std::vector<BYTE>* out) {
  auto surface = gdi::GetBitmapSurface(bitmap);
  if (!surface) return false;
  std::lock_guard lock(surface->mutex());
  *width = surface->width();
  *height = surface->height();
  out->resize(std::size_t(*width) * std::size_t(*height) * 4);
  for (int y = 0; y < *height; ++y) {
    const std::uint32_t* row = surface->Row(*height - 1 - y);
    std::memcpy(out->data() + std::size_t(y) * std::size_t(*width) * 4, row,
                std::size_t(*width) * 4);
  }
  return true;
}

BITMAPINFOHEADER DibHeader(int width, int height, int bits) {
  BITMAPINFOHEADER h;
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(std::size_t(width) * std::size_t(height) * std::size_t(bits) / 8);
  return h;
}

}  // namespace

// ---------------------------------------------------------------- CAviMovieWriter

CAviMovieWriter::CAviMovieWriter(const char* fileName)
    : m_pfnAppendBitmap{&CAviMovieWriter::AppendBitmapFrameFailed,
                        &CAviMovieWriter::AppendFirstBitmapFrame,
                        &CAviMovieWriter::AppendNextBitmapFrame},
      m_pfnAppendRaw{&CAviMovieWriter::AppendRawFrameFailed, &CAviMovieWriter::AppendFirstRawFrame,
                     &CAviMovieWriter::AppendNextRawFrame} {
  AVIFileInit();
  std::snprintf(m_szFileName, sizeof m_szFileName, "%s", fileName ? fileName : "");
}

CAviMovieWriter::~CAviMovieWriter() {
  Release();
  AVIFileExit();
}

void CAviMovieWriter::Release() {
  if (m_hMemDC) DeleteDC(m_hMemDC);
  m_hMemDC = 0;
  if (m_pCompressedStream) AVIStreamRelease(m_pCompressedStream);
  if (m_pStream) AVIStreamRelease(m_pStream);
  if (m_pAviFile) AVIFileRelease(m_pAviFile);
  m_pCompressedStream = m_pStream = nullptr;
  m_pAviFile = nullptr;
  m_FrameBuffer.clear();
  m_FrameBuffer.shrink_to_fit();
}

HRESULT CAviMovieWriter::Fail() {
  Release();
  m_iState = 0;
  MessageBox(0, kRenderErrorText, "Error", MB_OK | MB_ICONERROR);
  return E_FAIL;
}

bool CAviMovieWriter::OpenMovie() {
  if (AVIFileOpen(&m_pAviFile, m_szFileName, OF_CREATE | OF_WRITE, nullptr) != AVIERR_OK)
    return false;
  m_StreamInfo = AVISTREAMINFO{};
  m_StreamInfo.fccType = streamtypeVIDEO;
  m_StreamInfo.fccHandler = mmioFOURCC('M', 'P', 'G', '4');
  m_StreamInfo.dwScale = 1;
  m_StreamInfo.dwRate = 1;
  m_StreamInfo.dwQuality = DWORD(-1);
  m_StreamInfo.dwSuggestedBufferSize = m_Header.biSizeImage;
  m_StreamInfo.rcFrame = RECT{0, 0, m_Header.biWidth, m_Header.biHeight};
  std::snprintf(m_StreamInfo.szName, sizeof m_StreamInfo.szName, "%s", "Video Stream");
  if (AVIFileCreateStream(m_pAviFile, &m_pStream, &m_StreamInfo) != AVIERR_OK) return false;
  m_CompressOptions = AVICOMPRESSOPTIONS{};
  m_CompressOptions.fccType = streamtypeVIDEO;
  m_CompressOptions.fccHandler = m_StreamInfo.fccHandler;
  m_CompressOptions.dwKeyFrameEvery = 15;
  m_CompressOptions.dwFlags = AVICOMPRESSF_KEYFRAMES | AVICOMPRESSF_VALID;
  if (AVIMakeCompressedStream(&m_pCompressedStream, m_pStream, &m_CompressOptions, nullptr) !=
      AVIERR_OK)
    return false;
  return AVIStreamSetFormat(m_pCompressedStream, 0, &m_Header, sizeof m_Header) == AVIERR_OK;
}

HRESULT CAviMovieWriter::AppendFirstBitmapFrame(HBITMAP bitmap) {
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm)) return Fail();
  // One buffer as large as the screen or the bitmap, whichever is larger.
  const int w = std::max(GetSystemMetrics(SM_CXSCREEN), int(bm.bmWidth));
  const int h = std::max(GetSystemMetrics(SM_CYSCREEN), int(bm.bmHeight));
  m_hMemDC = CreateCompatibleDC(0);
  m_FrameBuffer.assign(std::size_t(w) * std::size_t(h) * 4, 0);
  m_Header = DibHeader(bm.bmWidth, bm.bmHeight, 32);
  if (!OpenMovie()) return Fail();
  m_iState = 2;
  return AppendNextBitmapFrame(bitmap);
}

HRESULT CAviMovieWriter::AppendNextBitmapFrame(HBITMAP bitmap) {
  int w = 0, h = 0;
  std::vector<BYTE> pixels;
  // A frame of another size than the first would not fit the movie (nor,
  // larger, the buffer): it is refused.
  if (!ReadPixels32(bitmap, &w, &h, &pixels) || w != m_Header.biWidth || h != m_Header.biHeight)
    return E_FAIL;
  std::memcpy(m_FrameBuffer.data(), pixels.data(), pixels.size());
  if (AVIStreamWrite(m_pCompressedStream, m_lFrameIndex++, 1, m_FrameBuffer.data(),
                     LONG(pixels.size()), AVIIF_KEYFRAME, nullptr, nullptr) != AVIERR_OK)
    return E_FAIL;
  return AVIERR_OK;
}

HRESULT CAviMovieWriter::AppendFirstRawFrame(int width, int height, const void* pixels,
                                             int bitsPerPixel) {
  if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32) return Fail();
  m_hMemDC = CreateCompatibleDC(0);
  m_Header = DibHeader(width, height, bitsPerPixel);
  if (!OpenMovie()) return Fail();
  m_iState = 2;
  return AppendNextRawFrame(width, height, pixels, bitsPerPixel);
}

HRESULT CAviMovieWriter::AppendNextRawFrame(int width, int height, const void* pixels,
                                            int bitsPerPixel) {
  if (!pixels || width != m_Header.biWidth || height != m_Header.biHeight ||
      bitsPerPixel != m_Header.biBitCount)
    return E_FAIL;
  if (AVIStreamWrite(m_pCompressedStream, m_lFrameIndex++, 1, const_cast<void*>(pixels),
                     LONG(m_Header.biSizeImage), AVIIF_KEYFRAME, nullptr, nullptr) != AVIERR_OK)
    return E_FAIL;
  return AVIERR_OK;
}

// ---------------------------------------------------------------- CAviFileWriter

IMPLEMENT_DYNAMIC(CAviFileWriter, CObject)

CAviFileWriter::CAviFileWriter(const char* fileName, int width, int height)
    : m_strFileName(fileName), m_iWidth(width), m_iHeight(height) {
  if (VideoForWindowsVersion() > 0x109FFFF) {
    AVIFileInit();
    m_bLibraryOpen = true;
    m_bOK = TRUE;
  }
}

CAviFileWriter::~CAviFileWriter() {
  if (m_pCompressedStream) AVIStreamRelease(m_pCompressedStream);
  if (m_pStream) AVIStreamRelease(m_pStream);
  if (m_pSpareStream) AVIStreamRelease(m_pSpareStream);
  if (m_pAviFile) AVIFileRelease(m_pAviFile);
  if (m_bLibraryOpen) AVIFileExit();
}

std::vector<BYTE> CAviFileWriter::BitmapToDib(HBITMAP bitmap, int bits) {
  if (bits != 24 && bits != 32) return {};
  int w = 0, h = 0;
  std::vector<BYTE> pixels;
  if (!ReadPixels32(bitmap, &w, &h, &pixels)) return {};
  const std::size_t row = std::size_t((bits * w + 31) / 32 * 4);
  BITMAPINFOHEADER header = DibHeader(w, h, bits);
  header.biSizeImage = DWORD(row * std::size_t(h));
  std::vector<BYTE> dib(sizeof header + row * std::size_t(h), 0);
  std::memcpy(dib.data(), &header, sizeof header);
  BYTE* out = dib.data() + sizeof header;
  for (int y = 0; y < h; ++y) {
    const BYTE* in = pixels.data() + std::size_t(y) * std::size_t(w) * 4;
    BYTE* line = out + std::size_t(y) * row;
    for (int x = 0; x < w; ++x) {
      const int step = bits / 8;
      std::memcpy(line + std::size_t(x) * step, in + std::size_t(x) * 4, std::size_t(step));
    }
  }
  return dib;
}

bool CAviFileWriter::AddFrame(HBITMAP bitmap, unsigned frameRate) {
  if (!m_bOK) return false;
  const std::vector<BYTE> dib = BitmapToDib(bitmap, 32);
  if (dib.empty()) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  if ((m_iWidth >= 0 && m_iWidth != header.biWidth) ||
      (m_iHeight >= 0 && m_iHeight != header.biHeight))
    return false;
  m_iWidth = header.biWidth;
  m_iHeight = header.biHeight;
  if (m_lFrameIndex == 0 && !m_pCompressedStream) {
    bool ok = AVIFileOpen(&m_pAviFile, m_strFileName, OF_WRITE | OF_CREATE | OF_SHARE_DENY_WRITE,
                          nullptr) == AVIERR_OK;
    if (ok) {
      m_StreamInfo = AVISTREAMINFO{};
      m_StreamInfo.fccType = streamtypeVIDEO;
      m_StreamInfo.dwScale = 100;
      m_StreamInfo.dwRate = 100 * (frameRate ? frameRate : 1);
      m_StreamInfo.dwSuggestedBufferSize = header.biSizeImage;
      m_StreamInfo.rcFrame = RECT{0, 0, header.biWidth, header.biHeight};
      ok = AVIFileCreateStream(m_pAviFile, &m_pStream, &m_StreamInfo) == AVIERR_OK;
    }
    if (ok) {
      m_CompressOptions = AVICOMPRESSOPTIONS{};
      m_CompressOptions.fccHandler = mmioFOURCC('m', 'p', 'g', '4');
      ok = AVISaveOptions(0, ICMF_CHOOSE_KEYFRAME, 1, &m_pStream, &m_pCompressOptions) &&
           AVIMakeCompressedStream(&m_pCompressedStream, m_pStream, m_pCompressOptions, nullptr) ==
               AVIERR_OK &&
           AVIStreamSetFormat(m_pCompressedStream, 0, const_cast<BYTE*>(dib.data()),
                              LONG(sizeof header)) == AVIERR_OK;
    }
    if (!ok) {
      m_bOK = FALSE;
      return false;
    }
  }
  if (AVIStreamWrite(m_pCompressedStream, m_lFrameIndex, 1,
                     const_cast<BYTE*>(dib.data()) + sizeof header, LONG(header.biSizeImage),
                     AVIIF_KEYFRAME, nullptr, nullptr) != AVIERR_OK) {
    m_bOK = FALSE;
    return false;
  }
  ++m_lFrameIndex;
  return true;
}
