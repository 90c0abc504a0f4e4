// Two AVI movie writers on the AVI file calls (w32/vfw.h), which nothing
// else in the program calls: `CAviMovieWriter` appends bitmaps or raw
// pixel frames to a movie at one frame per second; `CAviFileWriter`
// appends bitmaps at a given frame rate. Frames are stored as 32-bit (or
// the caller's raw) DIB pixels; every frame of a movie has the size of its
// first one.
#pragma once

#include <vector>

#include "afx/cobject.h"
#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/gdi.h"
#include "w32/vfw.h"

class CAviMovieWriter {
 public:
  static constexpr const char* kRenderErrorText = "Error Occured While Rendering the Movie";

  explicit CAviMovieWriter(const char* fileName);
  ~CAviMovieWriter();
  CAviMovieWriter(const CAviMovieWriter&) = delete;
  CAviMovieWriter& operator=(const CAviMovieWriter&) = delete;

  // Appends through the table of the current state (failed, first, next).
  w32::HRESULT AppendFrame(w32::HBITMAP bitmap) {
    return (this->*m_pfnAppendBitmap[m_iState])(bitmap);
  }
  w32::HRESULT AppendFrame(int width, int height, const void* pixels, int bitsPerPixel) {
    return (this->*m_pfnAppendRaw[m_iState])(width, height, pixels, bitsPerPixel);
  }

  w32::HRESULT AppendFirstBitmapFrame(w32::HBITMAP bitmap);
  w32::HRESULT AppendNextBitmapFrame(w32::HBITMAP bitmap);
  w32::HRESULT AppendFirstRawFrame(int width, int height, const void* pixels, int bitsPerPixel);
  w32::HRESULT AppendNextRawFrame(int width, int height, const void* pixels, int bitsPerPixel);
  w32::HRESULT AppendBitmapFrameFailed(w32::HBITMAP) { return w32::E_FAIL; }
  w32::HRESULT AppendRawFrameFailed(int, int, const void*, int) { return w32::E_FAIL; }

  w32::PAVIFILE m_pAviFile = nullptr;
  w32::PAVISTREAM m_pStream = nullptr;
  w32::PAVISTREAM m_pCompressedStream = nullptr;
  w32::HDC m_hMemDC = 0;
  std::vector<w32::BYTE> m_FrameBuffer;  // the private heap's one buffer
  char m_szFileName[260] = {};
  w32::AVISTREAMINFO m_StreamInfo;
  w32::AVICOMPRESSOPTIONS m_CompressOptions;
  int m_iState = 1;  // 0 failed, 1 before the first frame, 2 writing
  w32::LONG m_lFrameIndex = 0;
  w32::BITMAPINFOHEADER m_Header;  // the first frame's, which every frame must match

 private:
  using BitmapAppend = w32::HRESULT (CAviMovieWriter::*)(w32::HBITMAP);
  using RawAppend = w32::HRESULT (CAviMovieWriter::*)(int, int, const void*, int);
  BitmapAppend m_pfnAppendBitmap[3];
  RawAppend m_pfnAppendRaw[3];

  // The movie and its streams for frames described by m_Header.
  bool OpenMovie();
  w32::HRESULT Fail();
  void Release();
};

class CAviFileWriter : public CObject {
  DECLARE_DYNAMIC(CAviFileWriter)

 public:
  // A width or height below 0 takes the first frame's.
  CAviFileWriter(const char* fileName, int width, int height);
  ~CAviFileWriter() override;

  // Appends the bitmap as the next key frame; false when not written.
  virtual bool AddFrame(w32::HBITMAP bitmap, unsigned frameRate);
  virtual w32::BOOL IsOK() const { return m_bOK; }

  // A packed DIB (header, colour table, rows) of the bitmap at 24 or 32
  // bits per pixel; empty for other depths or a bad bitmap.
  static std::vector<w32::BYTE> BitmapToDib(w32::HBITMAP bitmap, int bitsPerPixel);

  w32::PAVIFILE m_pAviFile = nullptr;
  CString m_strFileName;
  int m_iWidth, m_iHeight;
  w32::AVISTREAMINFO m_StreamInfo;
  w32::PAVISTREAM m_pStream = nullptr;
  w32::PAVISTREAM m_pCompressedStream = nullptr;
  w32::PAVISTREAM m_pSpareStream = nullptr;
  w32::AVICOMPRESSOPTIONS m_CompressOptions;
  w32::AVICOMPRESSOPTIONS* m_pCompressOptions = &m_CompressOptions;
  w32::LONG m_lFrameIndex = 0;
  w32::BOOL m_bOK = w32::FALSE;

 private:
  bool m_bLibraryOpen = false;
};
