// Test support: a capture sink in place of the sound card for the life of
// the object. It plays each buffer on the layer's clock (a buffer takes its
// length divided by the format's byte rate, starting when the one before it
// ended or when it was written, whichever is later), keeps every byte it
// played, and counts opens, writes and closes.
//
//   w32::testkit::AudioCapture sink;
//   ... waveOutOpen / waveOutWrite ...
//   sink.WaitForBytes(8000);        // the first buffer has started
//   w32::clock::Advance(500);       // ... and is done
//
// A test that advances the clock waits first for what the playing thread
// does (WaitForWrites: the refills it queued), never for real time to pass.
#pragma once

#include <memory>
#include <vector>

#include "w32/media.h"

namespace w32::testkit {

class AudioCapture {
 public:
  AudioCapture();
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // The next opens fail with this result (MMSYSERR_NOERROR: they succeed).
  void FailOpens(MMRESULT result);

  // Every byte played so far, in order, across all devices.
  std::vector<BYTE> Bytes() const;
  // Wait until at least `count` bytes have been played (a buffer's bytes
  // count from its start), or until `count` buffers have been written, across
  // all devices. The real-time limit only guards against a hang: false on
  // time-out.
  bool WaitForBytes(std::size_t count, DWORD realTimeoutMs = 60000) const;
  bool WaitForWrites(int count, DWORD realTimeoutMs = 60000) const;
  int Writes() const;  // buffers written so far
  // The format of the last open.
  WAVEFORMATEX Format() const;
  int Opens() const;   // successful opens
  int Closes() const;  // streams closed again
  int OpenNow() const { return Opens() - Closes(); }

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace w32::testkit
