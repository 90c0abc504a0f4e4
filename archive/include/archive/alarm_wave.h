// The alarm sound: a WAV clip loaded into memory and played as an endless
// loop through wave output while the device reports an alarm.
//
// The main window loads the clip (LoadWaveFile), copies h_AudioBufferDoneEvent
// into the clip's block and starts PlayAudioWavThread; the thread keeps eight
// buffers of 8000 bytes queued and refills each one the device hands back.
// StopPlayback ends it: the thread resets, unprepares and closes the device
// on its way out, and the clip is freed only after that.
#pragma once

#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/media.h"

// The state of one loaded clip; the playback thread owns it while it runs.
struct AlarmWaveBlock {
  static constexpr int kBufferCount = 8;
  static constexpr w32::DWORD kBufferBytes = 8000;

  w32::HWAVEOUT hWaveOut;        // set while the thread has the device open
  w32::HANDLE hBufferDoneEvent;  // the caller's copy of h_AudioBufferDoneEvent
  w32::WAVEFORMATEX format;      // from the file's "fmt " chunk; cbSize 0
  w32::BYTE* pClip;              // the samples of the "data" chunk
  w32::DWORD dwPosition;         // read position in the clip
  w32::DWORD dwLength;           // clip length in bytes
  w32::WAVEHDR headers[kBufferCount];
  w32::BYTE buffers[kBufferCount][kBufferBytes];
  w32::BYTE* pFileImage;  // the file as read; pClip points into it
};

class CAlarmWave {
 public:
  static constexpr w32::DWORD kStopWaitMs = 1000;  // then the thread is terminated
  static constexpr w32::DWORD kTerminatedExitCode = 31;

  CAlarmWave();
  // Ends the playback of this clip if it runs and frees the clip.
  ~CAlarmWave();
  CAlarmWave(const CAlarmWave&) = delete;
  CAlarmWave& operator=(const CAlarmWave&) = delete;

  // Loads the clip from `path`, or from "alarm.wav" in the program folder
  // when that file cannot be opened. A running playback is stopped first.
  // 1 loaded; 0 when neither file opens, the file is not a WAV file with a
  // "fmt " and a non-empty "data" chunk, or memory is short.
  int LoadWaveFile(const char* path);
  // Fills buffer i with the next 8000 bytes of the clip, starting again at
  // the clip's start as often as needed, and points header i at it.
  static void FillWaveBuffer(AlarmWaveBlock* block, int i);
  // Sets h_AudioStopEvent, waits for PlayAudioWavThread to end (terminating
  // it after kStopWaitMs) and makes sure the device is reset, its headers
  // unprepared and it is closed. The clip stays loaded. Returns 1.
  int StopPlayback();

  // Finds the format and the samples of a WAV image by chunk ids: "fmt "
  // anywhere, the first "data" chunk (the id compared ignoring case), odd
  // chunks followed by their pad byte; a data size beyond the image is cut to
  // what is there. False without a format chunk of 16 bytes or more, or
  // without samples.
  static bool ParseWave(const w32::BYTE* image, w32::DWORD size, w32::WAVEFORMATEX* format,
                        w32::DWORD* dataOffset, w32::DWORD* dataLength);

  AlarmWaveBlock* Block() const { return m_pBlock; }

  w32::HANDLE m_hFile = 0;  // the file while a load reads it
  CString m_strPath;        // the path of the last load request

 private:
  void FreeBlock();
  bool IsAppMember() const;

  AlarmWaveBlock* m_pBlock = nullptr;
};

// The device's callback: WOM_DONE sets the block's buffer-done event.
void AlarmWaveOutProc(w32::HWAVEOUT h, w32::UINT msg, w32::DWORD_PTR instance,
                      w32::DWORD_PTR param1, w32::DWORD_PTR param2);
// Plays the shared state's clip until h_AudioStopEvent: 0, or -1 when the
// device cannot be opened (or no clip is loaded).
w32::DWORD PlayAudioWavThread(w32::LPVOID unused);
