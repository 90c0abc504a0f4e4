// The sound card: ALSA's "default" PCM, opened non-blocking so that a
// playing buffer can be cut short by waveOutReset.

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <mutex>

#include "internal.h"

namespace w32::media::detail {
namespace {

// ALSA reports its own failures on stderr; waveOut reports them by result.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&Quiet); });
}

class AlsaStream : public Stream {
 public:
  AlsaStream(snd_pcm_t* pcm, unsigned frameBytes) : pcm_(pcm), frameBytes_(frameBytes) {}
  ~AlsaStream() override {
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  bool Play(const BYTE* data, DWORD bytes, std::uint64_t, bool (*cancelled)(void*),
            void* context) override {
    snd_pcm_uframes_t left = bytes / frameBytes_;
    while (left > 0) {
      if (cancelled(context)) {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        return true;
      }
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, left);
      if (n == -EAGAIN) {
        snd_pcm_wait(pcm_, 20);  // short, so a reset is seen soon
        continue;
      }
      if (n < 0) {
        if (snd_pcm_recover(pcm_, int(n), 1) < 0) return false;
        continue;
      }
      data += std::size_t(n) * frameBytes_;
      left -= snd_pcm_uframes_t(n);
    }
    return true;
  }
  void Wake() override {}

 private:
  snd_pcm_t* pcm_;
  unsigned frameBytes_;
};

class Alsa : public Output {
 public:
  UINT DeviceCount() override {
    SilenceAlsa();
    UINT count = 0;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) ++count;
    return count;
  }

  MMRESULT Open(const WAVEFORMATEX& f, std::unique_ptr<Stream>* stream) override {
    SilenceAlsa();
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err < 0) {
      if (err == -EBUSY) return MMSYSERR_ALLOCATED;
      return DeviceCount() == 0 ? MMSYSERR_BADDEVICEID : MMSYSERR_NODRIVER;
    }
    const snd_pcm_format_t format =
        f.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Half a second of latency: the callers queue several buffers ahead.
    err = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, f.nChannels,
                             f.nSamplesPerSec, 1, 500000);
    if (err < 0) {
      snd_pcm_close(pcm);
      return err == -EINVAL ? WAVERR_BADFORMAT : MMSYSERR_ERROR;
    }
    *stream = std::make_unique<AlsaStream>(pcm, f.nBlockAlign);
    return MMSYSERR_NOERROR;
  }
};

}  // namespace

std::shared_ptr<Output> AlsaOutput() {
  static const std::shared_ptr<Output> output = std::make_shared<Alsa>();
  return output;
}

}  // namespace w32::media::detail
