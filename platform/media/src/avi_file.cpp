// RIFF AVI 1.0 files with one video stream.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "w32/fs.h"
#include "w32/kernel.h"
#include "w32/vfw.h"

namespace w32 {

struct AviIndexEntry {
  DWORD flags;
  DWORD offset;  // from the "movi" four-character code
  DWORD size;
};

struct AviFileObject {
  ULONG refs = 1;
  HANDLE file = INVALID_HANDLE_VALUE;
  bool hasStream = false;
  AVISTREAMINFOA info;
  bool storedUncompressed = false;
  std::vector<BYTE> format;  // "strf"
  bool headerWritten = false;
  bool failed = false;
  DWORD moviAt = 0;   // file offset of "movi"
  DWORD written = 0;  // file size so far
  DWORD largestChunk = 0;
  std::vector<AviIndexEntry> index;
};

struct AviStreamObject {
  ULONG refs = 1;
  AviFileObject* file = nullptr;
};

namespace {

// One lock for every AVI object: the writers are used from one thread at a
// time, this only keeps the reference counts sound.
std::mutex& AviLock() {
  static std::mutex m;
  return m;
}

void Put16(std::vector<BYTE>& v, DWORD x) {
  v.push_back(BYTE(x));
  v.push_back(BYTE(x >> 8));
}
void Put32(std::vector<BYTE>& v, DWORD x) {
  for (int i = 0; i < 4; ++i) v.push_back(BYTE(x >> (8 * i)));
}

bool WriteAt(AviFileObject& f, DWORD offset, const void* data, DWORD size) {
  if (SetFilePointer(f.file, LONG(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return false;
  DWORD n = 0;
  return WriteFile(f.file, data, size, &n, nullptr) && n == size;
}

// RIFF "AVI ", LIST "hdrl" (avih, LIST "strl" (strh, strf)), LIST "movi"
// head; the sizes and counts as they stand.
std::vector<BYTE> BuildHeader(const AviFileObject& f, DWORD riffSize, DWORD moviSize) {
  const AVISTREAMINFOA& s = f.info;
  const DWORD formatPadded = DWORD(f.format.size() + (f.format.size() & 1));
  const DWORD strlSize = 4 + (8 + 56) + (8 + formatPadded);
  const DWORD hdrlSize = 4 + (8 + 56) + (8 + strlSize);
  LONG width = 0, height = 0;
  if (f.format.size() >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, f.format.data(), sizeof bih);
    width = bih.biWidth;
    height = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
  }
  const DWORD frames = DWORD(f.index.size());
  const DWORD rate = s.dwRate ? s.dwRate : 1;
  std::vector<BYTE> v;
  Put32(v, MakeFourCC('R', 'I', 'F', 'F'));
  Put32(v, riffSize);
  Put32(v, MakeFourCC('A', 'V', 'I', ' '));
  Put32(v, MakeFourCC('L', 'I', 'S', 'T'));
  Put32(v, hdrlSize);
  Put32(v, MakeFourCC('h', 'd', 'r', 'l'));
  Put32(v, MakeFourCC('a', 'v', 'i', 'h'));
  Put32(v, 56);
  Put32(v, DWORD(std::uint64_t(1000000) * s.dwScale / rate));  // microseconds per frame
  Put32(v, DWORD(std::uint64_t(f.largestChunk) * rate / std::max<DWORD>(s.dwScale, 1)));
  Put32(v, 0);     // padding granularity
  Put32(v, 0x10);  // AVIF_HASINDEX
  Put32(v, frames);
  Put32(v, 0);  // initial frames
  Put32(v, 1);  // streams
  Put32(v, std::max(f.largestChunk, s.dwSuggestedBufferSize));
  Put32(v, DWORD(width));
  Put32(v, DWORD(height));
  for (int i = 0; i < 4; ++i) Put32(v, 0);
  Put32(v, MakeFourCC('L', 'I', 'S', 'T'));
  Put32(v, strlSize);
  Put32(v, MakeFourCC('s', 't', 'r', 'l'));
  Put32(v, MakeFourCC('s', 't', 'r', 'h'));
  Put32(v, 56);
  Put32(v, streamtypeVIDEO);
  Put32(v, f.storedUncompressed ? MakeFourCC('D', 'I', 'B', ' ') : s.fccHandler);
  Put32(v, s.dwFlags);
  Put16(v, s.wPriority);
  Put16(v, s.wLanguage);
  Put32(v, s.dwInitialFrames);
  Put32(v, s.dwScale);
  Put32(v, s.dwRate);
  Put32(v, s.dwStart);
  Put32(v, frames);
  Put32(v, std::max(f.largestChunk, s.dwSuggestedBufferSize));
  Put32(v, s.dwQuality);
  Put32(v, s.dwSampleSize);
  Put16(v, DWORD(s.rcFrame.left));
  Put16(v, DWORD(s.rcFrame.top));
  Put16(v, DWORD(s.rcFrame.right));
  Put16(v, DWORD(s.rcFrame.bottom));
  Put32(v, MakeFourCC('s', 't', 'r', 'f'));
  Put32(v, DWORD(f.format.size()));
  v.insert(v.end(), f.format.begin(), f.format.end());
  if (f.format.size() & 1) v.push_back(0);
  Put32(v, MakeFourCC('L', 'I', 'S', 'T'));
  Put32(v, moviSize);
  Put32(v, MakeFourCC('m', 'o', 'v', 'i'));
  return v;
}

// Writes the index and the final headers, and closes the file.
void Finish(AviFileObject* f) {
  if (f->file != INVALID_HANDLE_VALUE) {
    if (f->headerWritten && !f->failed) {
      std::vector<BYTE> idx;
      Put32(idx, MakeFourCC('i', 'd', 'x', '1'));
      Put32(idx, DWORD(f->index.size() * 16));
      for (const AviIndexEntry& e : f->index) {
        Put32(idx, MakeFourCC('0', '0', 'd', 'b'));
        Put32(idx, e.flags);
        Put32(idx, e.offset);
        Put32(idx, e.size);
      }
      const DWORD moviSize = f->written - (f->moviAt - 4) - 4;  // from "movi" on
      if (WriteAt(*f, f->written, idx.data(), DWORD(idx.size()))) {
        const DWORD total = f->written + DWORD(idx.size());
        const std::vector<BYTE> header = BuildHeader(*f, total - 8, moviSize);
        WriteAt(*f, 0, header.data(), DWORD(header.size()));
      }
    }
    CloseHandle(f->file);
  }
  delete f;
}

ULONG ReleaseFileLocked(AviFileObject* f) {
  const ULONG left = --f->refs;
  if (left == 0) Finish(f);
  return left;
}

}  // namespace

void AVIFileInit() {}
void AVIFileExit() {}

HRESULT AVIFileOpen(PAVIFILE* out, LPCSTR path, UINT mode, LPVOID) {
  if (!out || !path) return AVIERR_BADPARAM;
  *out = nullptr;
  if (!(mode & OF_WRITE) || !(mode & OF_CREATE)) return AVIERR_BADPARAM;  // writing only
  const DWORD share =
      (mode & OF_SHARE_DENY_WRITE) ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h =
      CreateFile(path, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (h == INVALID_HANDLE_VALUE) return AVIERR_FILEOPEN;
  auto* f = new AviFileObject;
  f->file = h;
  *out = f;
  return AVIERR_OK;
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* out, AVISTREAMINFOA* info) {
  if (!file || !out || !info) return AVIERR_BADPARAM;
  std::lock_guard g(AviLock());
  *out = nullptr;
  if (file->hasStream || info->fccType != streamtypeVIDEO) return AVIERR_BADPARAM;
  file->hasStream = true;
  file->info = *info;
  ++file->refs;
  *out = new AviStreamObject{1, file};
  return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* out, PAVISTREAM source, AVICOMPRESSOPTIONS* options,
                                LPVOID) {
  if (!out || !source || !options) return AVIERR_BADPARAM;
  std::lock_guard g(AviLock());
  // No codec: the frames are stored as they come.
  source->file->storedUncompressed = true;
  ++source->file->refs;
  *out = new AviStreamObject{1, source->file};
  return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size) {
  if (!stream || !format || size < LONG(sizeof(BITMAPINFOHEADER)) || position != 0)
    return AVIERR_BADPARAM;
  std::lock_guard g(AviLock());
  AviFileObject& f = *stream->file;
  if (f.headerWritten) return AVIERR_BADFORMAT;  // the format is fixed once frames exist
  const BYTE* p = static_cast<const BYTE*>(format);
  f.format.assign(p, p + size);
  return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size,
                       DWORD flags, LONG* samplesWritten, LONG* bytesWritten) {
  if (!stream || samples != 1 || size < 0 || (size > 0 && !buffer)) return AVIERR_BADPARAM;
  std::lock_guard g(AviLock());
  AviFileObject& f = *stream->file;
  if (f.failed) return AVIERR_FILEWRITE;
  if (f.format.empty()) return AVIERR_BADFORMAT;
  if (start >= 0 && DWORD(start) != f.index.size()) return AVIERR_BADPARAM;  // frames in order
  if (!f.headerWritten) {
    const std::vector<BYTE> header = BuildHeader(f, 0, 0);
    if (!WriteAt(f, 0, header.data(), DWORD(header.size()))) {
      f.failed = true;
      return AVIERR_FILEWRITE;
    }
    f.headerWritten = true;
    f.written = DWORD(header.size());
    f.moviAt = f.written - 4;
  }
  std::vector<BYTE> chunk;
  Put32(chunk, MakeFourCC('0', '0', 'd', 'b'));
  Put32(chunk, DWORD(size));
  const BYTE* p = static_cast<const BYTE*>(buffer);
  chunk.insert(chunk.end(), p, p + size);
  if (size & 1) chunk.push_back(0);
  if (std::uint64_t(f.written) + chunk.size() + 16 * (f.index.size() + 1) > 0xFFFFFFF0u ||
      !WriteAt(f, f.written, chunk.data(), DWORD(chunk.size()))) {
    f.failed = true;
    return AVIERR_FILEWRITE;
  }
  f.index.push_back({flags & AVIIF_KEYFRAME, f.written - f.moviAt, DWORD(size)});
  f.written += DWORD(chunk.size());
  f.largestChunk = std::max(f.largestChunk, DWORD(size));
  if (samplesWritten) *samplesWritten = 1;
  if (bytesWritten) *bytesWritten = size;
  return AVIERR_OK;
}

ULONG AVIStreamRelease(PAVISTREAM stream) {
  if (!stream) return 0;
  std::lock_guard g(AviLock());
  const ULONG left = --stream->refs;
  if (left == 0) {
    ReleaseFileLocked(stream->file);
    delete stream;
  }
  return left;
}

ULONG AVIFileRelease(PAVIFILE file) {
  if (!file) return 0;
  std::lock_guard g(AviLock());
  return ReleaseFileLocked(file);
}

INT_PTR AVISaveOptions(HWND, UINT, int, PAVISTREAM*, AVICOMPRESSOPTIONS**) { return TRUE; }

DWORD VideoForWindowsVersion() { return 0x010A0000; }

}  // namespace w32
