// The capture sink of the test kit: an output that plays on the layer's
// clock and keeps what it played.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "internal.h"
#include "w32/clock.h"
#include "w32/kernel.h"
#include "w32/testkit_media.h"

namespace w32::testkit {

struct AudioCapture::State {
  mutable std::mutex lock;
  mutable std::condition_variable played;
  std::vector<BYTE> bytes;
  WAVEFORMATEX format = {};
  MMRESULT failOpens = MMSYSERR_NOERROR;
  int opens = 0;
  int writes = 0;
  int closes = 0;
};

namespace {

class CaptureStream : public media::Stream {
 public:
  CaptureStream(std::shared_ptr<AudioCapture::State> state, const WAVEFORMATEX& f)
      : state_(std::move(state)),
        bytesPerSecond_(std::uint64_t(f.nSamplesPerSec) * f.nBlockAlign),
        listener_(clock::AddListener([this] { Wake(); })) {}
  ~CaptureStream() override {
    clock::RemoveListener(listener_);
    std::lock_guard<std::mutex> g(state_->lock);
    ++state_->closes;
  }

  bool Play(const BYTE* data, DWORD bytes, std::uint64_t writtenMs, bool (*cancelled)(void*),
            void* context) override {
    const std::uint64_t start = std::max(end_, writtenMs);
    end_ = start + (std::uint64_t(bytes) * 1000 + bytesPerSecond_ - 1) / bytesPerSecond_;
    {
      std::lock_guard<std::mutex> g(state_->lock);
      state_->bytes.insert(state_->bytes.end(), data, data + bytes);
    }
    state_->played.notify_all();
    // The deadline is on the layer's clock: a manual clock's advance wakes
    // the wait through the listener, the real clock is looked at often.
    for (;;) {
      if (cancelled(context)) break;
      const std::uint64_t now = clock::NowMs();
      if (now >= end_) return true;
      std::unique_lock<std::mutex> g(wakeLock_);
      if (!woken_)
        wake_.wait_for(g, std::chrono::milliseconds(std::min<std::uint64_t>(end_ - now, 20)));
      woken_ = false;
    }
    end_ = clock::NowMs();  // cut short: the output is silent from now on
    return true;
  }
  void Queued() override {
    {
      std::lock_guard<std::mutex> g(state_->lock);
      ++state_->writes;
    }
    state_->played.notify_all();
  }
  void Wake() override {
    {
      std::lock_guard<std::mutex> g(wakeLock_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::shared_ptr<AudioCapture::State> state_;
  std::uint64_t bytesPerSecond_;
  std::uint64_t end_ = 0;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool woken_ = false;
  int listener_;
};

class CaptureOutput : public media::Output {
 public:
  explicit CaptureOutput(std::shared_ptr<AudioCapture::State> state) : state_(std::move(state)) {}
  UINT DeviceCount() override { return 1; }
  MMRESULT Open(const WAVEFORMATEX& f, std::unique_ptr<media::Stream>* stream) override {
    {
      std::lock_guard<std::mutex> g(state_->lock);
      if (state_->failOpens != MMSYSERR_NOERROR) return state_->failOpens;
      state_->format = f;
      ++state_->opens;
    }
    *stream = std::make_unique<CaptureStream>(state_, f);
    return MMSYSERR_NOERROR;
  }

 private:
  std::shared_ptr<AudioCapture::State> state_;
};

}  // namespace

AudioCapture::AudioCapture() : state_(std::make_shared<State>()) {
  media::InstallOutput(std::make_shared<CaptureOutput>(state_));
}
AudioCapture::~AudioCapture() { media::InstallOutput(nullptr); }

void AudioCapture::FailOpens(MMRESULT result) {
  std::lock_guard<std::mutex> g(state_->lock);
  state_->failOpens = result;
}
std::vector<BYTE> AudioCapture::Bytes() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->bytes;
}
bool AudioCapture::WaitForBytes(std::size_t count, DWORD realTimeoutMs) const {
  std::unique_lock<std::mutex> g(state_->lock);
  return state_->played.wait_for(g, std::chrono::milliseconds(realTimeoutMs),
                                 [&] { return state_->bytes.size() >= count; });
}
bool AudioCapture::WaitForWrites(int count, DWORD realTimeoutMs) const {
  std::unique_lock<std::mutex> g(state_->lock);
  return state_->played.wait_for(g, std::chrono::milliseconds(realTimeoutMs),
                                 [&] { return state_->writes >= count; });
}
int AudioCapture::Writes() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->writes;
}
WAVEFORMATEX AudioCapture::Format() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->format;
}
int AudioCapture::Opens() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->opens;
}
int AudioCapture::Closes() const {
  std::lock_guard<std::mutex> g(state_->lock);
  return state_->closes;
}

}  // namespace w32::testkit
