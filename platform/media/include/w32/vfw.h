// The AVI file calls, on our own RIFF AVI 1.0 writer.
//
// One video stream per file: AVIFileOpen (OF_CREATE | OF_WRITE) makes the
// file, AVIFileCreateStream the "vids" stream, AVIStreamSetFormat its
// BITMAPINFOHEADER (and palette), AVIStreamWrite one frame per call as a
// "00db" chunk (key frames listed in "idx1"). The headers ("avih", "strh",
// "strf") are completed when the last reference to the file or its streams
// is released. A compressed stream (AVIMakeCompressedStream) stores its
// frames uncompressed, whatever handler it names (no codec is built here):
// its stream is then marked "DIB ". AVISaveOptions answers OK and leaves
// the options as they are. Files are Windows paths (fs module).
#pragma once

#include <cstdint>

#include "w32/base.h"
#include "w32/gdi.h"

namespace w32 {

using HRESULT = LONG;
constexpr HRESULT AVIERR_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT AVIERR_BADPARAM = static_cast<HRESULT>(0x80044069u);
constexpr HRESULT AVIERR_FILEOPEN = static_cast<HRESULT>(0x80044068u);
constexpr HRESULT AVIERR_FILEWRITE = static_cast<HRESULT>(0x80044067u);
constexpr HRESULT AVIERR_BADFORMAT = static_cast<HRESULT>(0x80044064u);

constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}
#define mmioFOURCC(a, b, c, d) ::w32::MakeFourCC(a, b, c, d)
constexpr DWORD streamtypeVIDEO = MakeFourCC('v', 'i', 'd', 's');

constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
constexpr UINT OF_CREATE = 0x1000;
constexpr DWORD AVIIF_KEYFRAME = 0x10;
constexpr DWORD AVICOMPRESSF_KEYFRAMES = 0x4;
constexpr DWORD AVICOMPRESSF_VALID = 0x8;
constexpr UINT ICMF_CHOOSE_KEYFRAME = 0x1;

struct AVISTREAMINFOA {
  DWORD fccType = 0;
  DWORD fccHandler = 0;
  DWORD dwFlags = 0;
  DWORD dwCaps = 0;
  WORD wPriority = 0;
  WORD wLanguage = 0;
  DWORD dwScale = 0;
  DWORD dwRate = 0;
  DWORD dwStart = 0;
  DWORD dwLength = 0;
  DWORD dwInitialFrames = 0;
  DWORD dwSuggestedBufferSize = 0;
  DWORD dwQuality = 0;
  DWORD dwSampleSize = 0;
  RECT rcFrame{};
  DWORD dwEditCount = 0;
  DWORD dwFormatChangeCount = 0;
  char szName[64] = {};
};
using AVISTREAMINFO = AVISTREAMINFOA;

struct AVICOMPRESSOPTIONS {
  DWORD fccType = 0;
  DWORD fccHandler = 0;
  DWORD dwKeyFrameEvery = 0;
  DWORD dwQuality = 0;
  DWORD dwBytesPerSecond = 0;
  DWORD dwFlags = 0;
  LPVOID lpFormat = nullptr;
  DWORD cbFormat = 0;
  LPVOID lpParms = nullptr;
  DWORD cbParms = 0;
  DWORD dwInterleaveEvery = 0;
};

struct AviFileObject;
struct AviStreamObject;
using PAVIFILE = AviFileObject*;
using PAVISTREAM = AviStreamObject*;

void AVIFileInit();
void AVIFileExit();
HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR path, UINT mode, LPVOID handler);
HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info);
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source,
                                AVICOMPRESSOPTIONS* options, LPVOID handler);
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size,
                       DWORD flags, LONG* samplesWritten, LONG* bytesWritten);
// Release answers the references left.
ULONG AVIStreamRelease(PAVISTREAM stream);
ULONG AVIFileRelease(PAVIFILE file);
// TRUE (OK) without showing anything; the options stay as given.
INT_PTR AVISaveOptions(HWND owner, UINT flags, int streams, PAVISTREAM* stream,
                       AVICOMPRESSOPTIONS** options);
// The version of the AVI library: 1.10 here (above 0x109FFFF).
DWORD VideoForWindowsVersion();

}  // namespace w32
