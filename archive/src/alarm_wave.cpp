#include "archive/alarm_wave.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/app_state.h"
#include "core/program_folder.h"
#include "w32/fs.h"
#include "w32/kernel.h"

namespace {
w32::DWORD Le32(const w32::BYTE* p) {
  return w32::DWORD(p[0]) | w32::DWORD(p[1]) << 8 | w32::DWORD(p[2]) << 16 | w32::DWORD(p[3]) << 24;
}
w32::WORD Le16(const w32::BYTE* p) { return w32::WORD(p[0] | p[1] << 8); }

bool IdIs(const w32::BYTE* p, const char* id, bool ignoreCase) {
  for (int i = 0; i < 4; ++i) {
    char c = char(p[i]);
    if (ignoreCase && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != id[i]) return false;
  }
  return true;
}

// Resets the device (which hands back every queued buffer), unprepares the
// headers and closes it.
void CloseDevice(AlarmWaveBlock* b) {
  if (!b || !b->hWaveOut) return;
  w32::waveOutReset(b->hWaveOut);
  for (w32::WAVEHDR& h : b->headers)
    if (w32::ReadWaveHeaderFlags(h) & w32::WHDR_PREPARED)
      w32::waveOutUnprepareHeader(b->hWaveOut, &h, sizeof h);
  w32::waveOutClose(b->hWaveOut);
  b->hWaveOut = 0;
}

// Opens a file for reading, shared, only when it exists.
w32::HANDLE OpenClip(const char* path) {
  if (!path || !*path) return w32::INVALID_HANDLE_VALUE;
  return w32::CreateFile(path, w32::GENERIC_READ, w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE,
                         nullptr, w32::OPEN_EXISTING, w32::FILE_ATTRIBUTE_NORMAL, 0);
}
}  // namespace

CAlarmWave::CAlarmWave() = default;

CAlarmWave::~CAlarmWave() {
  if (IsAppMember()) StopPlayback();
  FreeBlock();
}

bool CAlarmWave::IsAppMember() const { return g_lpApp && &g_lpApp->C_AlarmWave == this; }

void CAlarmWave::FreeBlock() {
  if (!m_pBlock) return;
  CloseDevice(m_pBlock);
  delete[] m_pBlock->pFileImage;
  delete m_pBlock;
  m_pBlock = nullptr;
}

bool CAlarmWave::ParseWave(const w32::BYTE* image, w32::DWORD size, w32::WAVEFORMATEX* format,
                           w32::DWORD* dataOffset, w32::DWORD* dataLength) {
  if (!image || size < 12) return false;
  bool haveFormat = false, haveData = false;
  w32::WAVEFORMATEX f = {};
  w32::DWORD offset = 0, length = 0;
  // Chunks follow the 12-byte RIFF header: a 4-character id, a 4-byte size,
  // the body and a pad byte when the size is odd.
  std::uint64_t at = 12;
  while (at + 8 <= size && !(haveFormat && haveData)) {
    const w32::BYTE* chunk = image + at;
    const std::uint64_t body = at + 8;
    const std::uint64_t chunkSize = Le32(chunk + 4);
    const std::uint64_t available = size - body;
    if (!haveFormat && IdIs(chunk, "fmt ", false)) {
      if (chunkSize < 16 || available < 16) return false;
      const w32::BYTE* p = image + body;
      f.wFormatTag = Le16(p);
      f.nChannels = Le16(p + 2);
      f.nSamplesPerSec = Le32(p + 4);
      f.nAvgBytesPerSec = Le32(p + 8);
      f.nBlockAlign = Le16(p + 12);
      f.wBitsPerSample = Le16(p + 14);
      haveFormat = true;
    } else if (!haveData && IdIs(chunk, "data", true)) {
      offset = w32::DWORD(body);
      length = w32::DWORD(std::min(chunkSize, available));  // cut to what the file holds
      haveData = true;
    }
    at = body + chunkSize + (chunkSize & 1);
  }
  if (!haveFormat || !haveData || length == 0) return false;
  *format = f;
  *dataOffset = offset;
  *dataLength = length;
  return true;
}

int CAlarmWave::LoadWaveFile(const char* path) {
  // The previous clip may only go once nothing plays it.
  if (IsAppMember()) StopPlayback();
  m_strPath = path ? path : "";
  FreeBlock();

  m_hFile = OpenClip(m_strPath);
  if (m_hFile == w32::INVALID_HANDLE_VALUE) m_hFile = OpenClip(ProgramFolderFile("alarm.wav"));
  if (m_hFile == w32::INVALID_HANDLE_VALUE) {
    m_hFile = 0;
    return 0;
  }
  const w32::DWORD size = w32::GetFileSize(m_hFile, nullptr);
  w32::BYTE* image =
      size == w32::INVALID_FILE_SIZE ? nullptr : new (std::nothrow) w32::BYTE[size ? size : 1];
  w32::DWORD got = 0;
  if (image && !w32::ReadFile(m_hFile, image, size, &got, nullptr)) got = 0;
  w32::CloseHandle(m_hFile);
  m_hFile = 0;

  w32::WAVEFORMATEX format;
  w32::DWORD offset = 0, length = 0;
  AlarmWaveBlock* block = nullptr;
  if (image && ParseWave(image, got, &format, &offset, &length))
    block = new (std::nothrow) AlarmWaveBlock();
  if (!block) {
    delete[] image;
    return 0;
  }
  block->format = format;
  block->format.cbSize = 0;
  block->pFileImage = image;
  block->pClip = image + offset;
  block->dwLength = length;
  block->dwPosition = 0;
  m_pBlock = block;
  return 1;
}

void CAlarmWave::FillWaveBuffer(AlarmWaveBlock* b, int i) {
  w32::WAVEHDR& h = b->headers[i];
  h.dwFlags &= ~w32::WHDR_DONE;
  w32::BYTE* out = b->buffers[i];
  w32::DWORD filled = 0;
  if (!b->pClip || b->dwLength == 0) {
    std::memset(out, 0, AlarmWaveBlock::kBufferBytes);
    filled = AlarmWaveBlock::kBufferBytes;
  }
  while (filled < AlarmWaveBlock::kBufferBytes) {
    if (b->dwPosition >= b->dwLength) b->dwPosition = 0;
    const w32::DWORD n =
        std::min(AlarmWaveBlock::kBufferBytes - filled, b->dwLength - b->dwPosition);
    std::memcpy(out + filled, b->pClip + b->dwPosition, n);
    filled += n;
    b->dwPosition += n;
  }
  h.lpData = reinterpret_cast<char*>(out);
  h.dwBufferLength = AlarmWaveBlock::kBufferBytes;
}

int CAlarmWave::StopPlayback() {
  if (CAppState* app = g_lpApp; app && IsAppMember()) {
    if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
    if (w32::HANDLE thread = app->h_PlayAudioWavThread) {
      if (w32::WaitForSingleObject(thread, kStopWaitMs) != w32::WAIT_OBJECT_0)
        w32::TerminateThread(thread, kTerminatedExitCode);
      w32::CloseHandle(thread);
      app->h_PlayAudioWavThread = 0;
      app->dw_PlayAudioWavThreadId = 0;
    }
  }
  // A thread ended before it reached its clean-up leaves the device to us.
  CloseDevice(m_pBlock);
  return 1;
}

void AlarmWaveOutProc(w32::HWAVEOUT, w32::UINT msg, w32::DWORD_PTR instance, w32::DWORD_PTR,
                      w32::DWORD_PTR) {
  if (msg != w32::WOM_DONE) return;
  const auto* block = reinterpret_cast<const AlarmWaveBlock*>(instance);
  if (block && block->hBufferDoneEvent) w32::SetEvent(block->hBufferDoneEvent);
}

w32::DWORD PlayAudioWavThread(w32::LPVOID) {
  constexpr w32::DWORD kFailed = 0xFFFFFFFFu;
  CAppState* app = g_lpApp;
  AlarmWaveBlock* b = app ? app->C_AlarmWave.Block() : nullptr;
  if (!b || !b->pClip) return kFailed;
  if (w32::waveOutOpen(&b->hWaveOut, w32::WAVE_MAPPER, &b->format,
                       reinterpret_cast<w32::DWORD_PTR>(&AlarmWaveOutProc),
                       reinterpret_cast<w32::DWORD_PTR>(b),
                       w32::CALLBACK_FUNCTION) != w32::MMSYSERR_NOERROR) {
    b->hWaveOut = 0;
    return kFailed;
  }
  // However the thread ends (stop event or termination), the device is
  // reset, its headers unprepared and it is closed before the clip can go.
  struct Closer {
    AlarmWaveBlock* b;
    ~Closer() { CloseDevice(b); }
  } closer{b};

  for (int i = 0; i < AlarmWaveBlock::kBufferCount; ++i) {
    w32::WAVEHDR& h = b->headers[i];
    h = w32::WAVEHDR{};
    h.lpData = reinterpret_cast<char*>(b->buffers[i]);
    h.dwBufferLength = AlarmWaveBlock::kBufferBytes;
    w32::waveOutPrepareHeader(b->hWaveOut, &h, sizeof h);
    CAlarmWave::FillWaveBuffer(b, i);
    w32::waveOutWrite(b->hWaveOut, &h, sizeof h);
  }
  const w32::HANDLE events[2] = {b->hBufferDoneEvent, app->h_AudioStopEvent};
  while (w32::WaitForMultipleObjects(2, events, w32::FALSE, w32::INFINITE) == w32::WAIT_OBJECT_0) {
    for (int i = 0; i < AlarmWaveBlock::kBufferCount; ++i) {
      w32::WAVEHDR& h = b->headers[i];
      if (!(w32::ReadWaveHeaderFlags(h) & w32::WHDR_DONE)) continue;
      CAlarmWave::FillWaveBuffer(b, i);
      w32::waveOutWrite(b->hWaveOut, &h, sizeof h);
    }
  }
  return 0;
}
