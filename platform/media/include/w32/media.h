// Wave output: the waveOut calls that play PCM buffers on the sound card.
//
// waveOutOpen opens an output with a PCM format (WAVE_MAPPER or device 0)
// and a callback (none, a function, or an event); headers are prepared,
// written to a queue that the device's own playback thread plays in order,
// and come back with WHDR_DONE set and WOM_DONE sent. waveOutReset returns
// every queued header at once; waveOutClose refuses while headers are queued.
// The output is ALSA's "default" PCM; where there is no sound device, opening
// fails with MMSYSERR_BADDEVICEID or MMSYSERR_NODRIVER as on the platform.
// Tests replace the output by the capture sink (w32/testkit_media.h).
#pragma once

#include <cstdint>
#include <memory>

#include "w32/base.h"

namespace w32 {

using MMRESULT = UINT;
using HWAVEOUT = HANDLE;  // a kernel-table value
using LPHWAVEOUT = HWAVEOUT*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
constexpr WORD WAVE_FORMAT_PCM = 1;

// waveOutOpen flags: how the device reports.
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;  // the callback value is an event handle
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

// Callback messages.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD;

// WAVEHDR flags.
constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  // Written by the device's thread (WHDR_DONE, WHDR_INQUEUE) while the
  // owner may poll it: read it with ReadWaveHeaderFlags from another thread.
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

// The callback (CALLBACK_FUNCTION). WOM_DONE comes on the device's playback
// thread, or on the thread of waveOutReset; param1 is the header. It must not
// call the waveOut functions.
using LPWAVECALLBACK = void (*)(HWAVEOUT h, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                                DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT h, LPWAVEHDR hdr, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT h, LPWAVEHDR hdr, UINT size);
MMRESULT waveOutWrite(HWAVEOUT h, LPWAVEHDR hdr, UINT size);
MMRESULT waveOutReset(HWAVEOUT h);
MMRESULT waveOutClose(HWAVEOUT h);

// The header's flags as the device last wrote them.
inline DWORD ReadWaveHeaderFlags(const WAVEHDR& hdr) {
  return __atomic_load_n(&hdr.dwFlags, __ATOMIC_ACQUIRE);
}

namespace media {

// One opened output stream, used by the device's playback thread only
// (Wake excepted).
class Stream {
 public:
  virtual ~Stream() = default;
  // Plays one buffer that was written at clock time `writtenMs`; returns once
  // the output has taken it (a paced output: once its time has passed), or
  // early when `cancelled` turns true. False when the output failed.
  virtual bool Play(const BYTE* data, DWORD bytes, std::uint64_t writtenMs,
                    bool (*cancelled)(void*), void* context) = 0;
  // From any thread: a running Play should look at `cancelled` now.
  virtual void Wake() = 0;
  // A buffer was written (queued behind the ones waiting to play).
  virtual void Queued() {}
};

// Where waveOut plays: the sound card, or a test's sink.
class Output {
 public:
  virtual ~Output() = default;
  virtual UINT DeviceCount() = 0;
  // MMSYSERR_NOERROR with a stream, or the reason there is none.
  virtual MMRESULT Open(const WAVEFORMATEX& format, std::unique_ptr<Stream>* stream) = 0;
};

// Replaces the output for later opens (nullptr: the sound card again).
void InstallOutput(std::shared_ptr<Output> output);

}  // namespace media
}  // namespace w32
