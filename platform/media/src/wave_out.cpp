// waveOut devices: a queue of headers played in order by the device's own
// playback thread through the installed output.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "internal.h"
#include "w32/clock.h"
#include "w32/kernel.h"

namespace w32 {
namespace {

std::mutex g_outputLock;
std::shared_ptr<media::Output> g_output;

std::shared_ptr<media::Output> CurrentOutput() {
  std::lock_guard<std::mutex> g(g_outputLock);
  return g_output ? g_output : media::detail::AlsaOutput();
}

void SetFlags(WAVEHDR* h, DWORD set, DWORD clear) {
  DWORD f = __atomic_load_n(&h->dwFlags, __ATOMIC_ACQUIRE);
  __atomic_store_n(&h->dwFlags, (f & ~clear) | set, __ATOMIC_RELEASE);
}

class WaveOutDevice : public kernel::Object {
 public:
  WaveOutDevice(std::unique_ptr<media::Stream> stream, DWORD flags, DWORD_PTR callback,
                DWORD_PTR instance)
      : stream_(std::move(stream)), flags_(flags), callback_(callback), instance_(instance) {}
  ~WaveOutDevice() override { StopThread(); }

  void Start(HWAVEOUT self) {
    self_ = self;
    thread_ = std::thread([this] { Run(); });
  }

  void Notify(UINT msg, DWORD_PTR p1) {
    switch (flags_ & CALLBACK_TYPEMASK) {
      case CALLBACK_FUNCTION:
        if (callback_) reinterpret_cast<LPWAVECALLBACK>(callback_)(self_, msg, instance_, p1, 0);
        break;
      case CALLBACK_EVENT:
        if (callback_) SetEvent(static_cast<HANDLE>(callback_));
        break;
      default:
        break;
    }
  }

  MMRESULT Write(WAVEHDR* h) {
    std::lock_guard<std::mutex> g(lock_);
    if (closed_) return MMSYSERR_INVALHANDLE;
    SetFlags(h, WHDR_INQUEUE, WHDR_DONE);
    queue_.push_back({h, clock::NowMs()});
    wake_.notify_all();
    stream_->Queued();
    return MMSYSERR_NOERROR;
  }

  // Returns every queued header; the one being played stops at once.
  MMRESULT Reset() {
    std::vector<WAVEHDR*> returned;
    {
      std::unique_lock<std::mutex> g(lock_);
      ++generation_;
      for (const Queued& q : queue_) returned.push_back(q.hdr);
      queue_.clear();
      stream_->Wake();
      // The header being played belongs to its owner again only once the
      // playback thread has let go of it.
      idle_.wait(g, [&] { return !playing_; });
    }
    for (WAVEHDR* h : returned) {
      SetFlags(h, WHDR_DONE, WHDR_INQUEUE);
      Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(h));
    }
    return MMSYSERR_NOERROR;
  }

  bool Busy() {
    std::lock_guard<std::mutex> g(lock_);
    return !queue_.empty();
  }

  void StopThread() {
    {
      std::lock_guard<std::mutex> g(lock_);
      closed_ = true;
      ++generation_;
      wake_.notify_all();
    }
    stream_->Wake();
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Queued {
    WAVEHDR* hdr;
    std::uint64_t writtenMs;
  };
  struct CancelCheck {
    WaveOutDevice* device;
    unsigned generation;
  };

  static bool Cancelled(void* context) {
    auto* c = static_cast<CancelCheck*>(context);
    std::lock_guard<std::mutex> g(c->device->lock_);
    return c->device->generation_ != c->generation;
  }

  void Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
      wake_.wait(g, [&] { return closed_ || !queue_.empty(); });
      if (closed_) return;
      const Queued q = queue_.front();
      CancelCheck check{this, generation_};
      playing_ = true;
      g.unlock();
      stream_->Play(reinterpret_cast<const BYTE*>(q.hdr->lpData), q.hdr->dwBufferLength,
                    q.writtenMs, &WaveOutDevice::Cancelled, &check);
      g.lock();
      playing_ = false;
      idle_.notify_all();
      // A reset in the meantime has already returned the header.
      if (check.generation != generation_ || queue_.empty() || queue_.front().hdr != q.hdr)
        continue;
      queue_.pop_front();
      g.unlock();
      SetFlags(q.hdr, WHDR_DONE, WHDR_INQUEUE);
      Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(q.hdr));
      g.lock();
    }
  }

  std::unique_ptr<media::Stream> stream_;
  DWORD flags_;
  DWORD_PTR callback_;
  DWORD_PTR instance_;
  HWAVEOUT self_ = 0;
  std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::deque<Queued> queue_;
  unsigned generation_ = 0;
  bool playing_ = false;
  bool closed_ = false;
  std::thread thread_;
};

std::shared_ptr<WaveOutDevice> DeviceOf(HWAVEOUT h) {
  return kernel::GetHandleAs<WaveOutDevice>(h);
}

}  // namespace

namespace media {
void InstallOutput(std::shared_ptr<Output> output) {
  std::lock_guard<std::mutex> g(g_outputLock);
  g_output = std::move(output);
}

namespace detail {
bool IsPlayablePcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= 1 &&
         f.nSamplesPerSec <= 384000;
}
}  // namespace detail
}  // namespace media

UINT waveOutGetNumDevs() { return CurrentOutput()->DeviceCount(); }

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  if (phwo) *phwo = 0;
  if (!phwo || !format) return MMSYSERR_INVALPARAM;
  const DWORD kind = flags & CALLBACK_TYPEMASK;
  if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_EVENT)
    return MMSYSERR_INVALFLAG;
  std::shared_ptr<media::Output> output = CurrentOutput();
  if (deviceId != WAVE_MAPPER && deviceId >= output->DeviceCount()) return MMSYSERR_BADDEVICEID;
  if (!media::detail::IsPlayablePcm(*format)) return WAVERR_BADFORMAT;
  std::unique_ptr<media::Stream> stream;
  if (MMRESULT r = output->Open(*format, &stream); r != MMSYSERR_NOERROR) return r;
  if (!stream) return MMSYSERR_ERROR;
  auto device = std::make_shared<WaveOutDevice>(std::move(stream), flags, callback, instance);
  const HWAVEOUT h = kernel::AddHandle(device);
  if (!h) return MMSYSERR_NOMEM;
  device->Start(h);
  *phwo = h;
  device->Notify(WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT h, LPWAVEHDR hdr, UINT size) {
  if (!DeviceOf(h)) return MMSYSERR_INVALHANDLE;
  if (!hdr || size < sizeof(WAVEHDR) || (!hdr->lpData && hdr->dwBufferLength))
    return MMSYSERR_INVALPARAM;
  if (!(ReadWaveHeaderFlags(*hdr) & WHDR_PREPARED)) SetFlags(hdr, WHDR_PREPARED, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT h, LPWAVEHDR hdr, UINT size) {
  if (!DeviceOf(h)) return MMSYSERR_INVALHANDLE;
  if (!hdr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  const DWORD f = ReadWaveHeaderFlags(*hdr);
  if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  SetFlags(hdr, 0, WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT h, LPWAVEHDR hdr, UINT size) {
  auto device = DeviceOf(h);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!hdr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  const DWORD f = ReadWaveHeaderFlags(*hdr);
  if (!(f & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (f & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  return device->Write(hdr);
}

MMRESULT waveOutReset(HWAVEOUT h) {
  auto device = DeviceOf(h);
  return device ? device->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveOutClose(HWAVEOUT h) {
  auto device = DeviceOf(h);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (device->Busy()) return WAVERR_STILLPLAYING;
  device->StopThread();
  kernel::RemoveHandle(h);
  device->Notify(WOM_CLOSE, 0);
  return MMSYSERR_NOERROR;
}

}  // namespace w32
