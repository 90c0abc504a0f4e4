#include "staging.h"

#include <emmintrin.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "w32/surface.h"

namespace w32::present {

namespace {

// The error handler is process-wide: it notes the display that had an error.
std::mutex g_errorMutex;
std::vector<Display*> g_errorDisplays;

int OnXError(Display* dpy, XErrorEvent*) {
  std::lock_guard lock(g_errorMutex);
  if (std::find(g_errorDisplays.begin(), g_errorDisplays.end(), dpy) == g_errorDisplays.end()) {
    g_errorDisplays.push_back(dpy);
  }
  return 0;
}

// The connection's own exit handler decides what happens; nothing to say here.
int OnXIOError(Display*) { return 0; }

void MaskShift(unsigned long mask, int* shift, int* bits) {
  if (mask == 0) {
    *shift = 0;
    *bits = 0;
    return;
  }
  *shift = std::countr_zero(mask);
  *bits = std::popcount(mask);
}

// Large copies go around the cache: the staging image is only read by the
// server, and not reading it in first saves a third of the memory traffic.
constexpr size_t kStreamingBytes = 4 * 1024 * 1024;

void StreamRow(char* dst, const char* src, size_t bytes) {
  const size_t head = std::min(bytes, (16 - (reinterpret_cast<std::uintptr_t>(dst) & 15)) & 15);
  std::memcpy(dst, src, head);
  dst += head;
  src += head;
  bytes -= head;
  for (; bytes >= 64; bytes -= 64, dst += 64, src += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
  std::memcpy(dst, src, bytes);
}

}  // namespace

void InstallXErrorHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
  });
}

bool TakeXError(Display* dpy) {
  std::lock_guard lock(g_errorMutex);
  auto it = std::find(g_errorDisplays.begin(), g_errorDisplays.end(), dpy);
  if (it == g_errorDisplays.end()) return false;
  g_errorDisplays.erase(it);
  return true;
}

bool ServerAttaches(Display* dpy, XShmSegmentInfo& info) {
  info.readOnly = True;
  XSync(dpy, False);
  TakeXError(dpy);
  bool ok = XShmAttach(dpy, &info);
  XSync(dpy, False);
  if (TakeXError(dpy)) ok = false;
  if (ok) {
    XShmDetach(dpy, &info);
    XSync(dpy, False);
  }
  return ok;
}

bool ProbeSharedMemory(Display* dpy) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps)) return false;
  XShmSegmentInfo info{};
  info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
  if (info.shmid < 0) return false;
  info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  if (info.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(info.shmid, IPC_RMID, nullptr);
    return false;
  }
  const bool ok = ServerAttaches(dpy, info);
  shmdt(info.shmaddr);
  shmctl(info.shmid, IPC_RMID, nullptr);
  return ok;
}

StagingImage::~StagingImage() { Destroy(); }

bool StagingImage::Create(Display* dpy, Visual* visual, int depth, int width, int height,
                          bool shm) {
  Destroy();
  dpy_ = dpy;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (shm) {
    image_ = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &shm_, width, height);
    if (image_) {
      const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * height;
      shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (shm_.shmid >= 0) {
        shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        if (shm_.shmaddr != reinterpret_cast<char*>(-1)) {
          shm_.readOnly = True;
          image_->data = shm_.shmaddr;
          TakeXError(dpy);
          if (XShmAttach(dpy, &shm_)) {
            XSync(dpy, False);
            if (!TakeXError(dpy)) shared_ = true;
          }
          // Marked for removal at once: it goes when both sides detach.
          shmctl(shm_.shmid, IPC_RMID, nullptr);
          if (!shared_) {
            shmdt(shm_.shmaddr);
          }
        } else {
          shmctl(shm_.shmid, IPC_RMID, nullptr);
        }
      }
      if (!shared_) {
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        shm_ = {};
      }
    }
  }
  if (!image_) {
    image_ = XCreateImage(dpy, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image_) return false;
    const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * height;
    image_->data = static_cast<char*>(std::calloc(bytes, 1));
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
  }
  width_ = width;
  height_ = height;
  direct_ = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
            image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
            (image_->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  MaskShift(image_->red_mask, &redShift_, &redBits_);
  MaskShift(image_->green_mask, &greenShift_, &greenBits_);
  MaskShift(image_->blue_mask, &blueShift_, &blueBits_);
  return true;
}

void StagingImage::Destroy() {
  if (!image_) return;
  if (shared_) {
    XShmDetach(dpy_, &shm_);
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
  }
  XDestroyImage(image_);  // frees ordinary data with free()
  image_ = nullptr;
  shared_ = false;
  shm_ = {};
  width_ = height_ = 0;
}

void StagingImage::CopyFrom(const gdi::Surface& surface, const RECT& rc) {
  const int l = std::max<int>(rc.left, 0);
  const int t = std::max<int>(rc.top, 0);
  const int r = std::min({static_cast<int>(rc.right), width_, surface.width()});
  const int b = std::min({static_cast<int>(rc.bottom), height_, surface.height()});
  if (l >= r || t >= b) return;
  if (direct_) {
    const size_t bytes = static_cast<size_t>(r - l) * 4;
    const bool streaming = bytes * (b - t) >= kStreamingBytes;
    for (int y = t; y < b; ++y) {
      char* dst = image_->data + static_cast<size_t>(y) * image_->bytes_per_line + l * 4;
      const char* src = reinterpret_cast<const char*>(surface.Row(y) + l);
      if (streaming) {
        StreamRow(dst, src, bytes);
      } else {
        std::memcpy(dst, src, bytes);
      }
    }
    if (streaming) _mm_sfence();
    return;
  }
  auto scale = [](std::uint32_t v8, int bits) -> unsigned long {
    return bits >= 8 ? static_cast<unsigned long>(v8) << (bits - 8) : v8 >> (8 - bits);
  };
  for (int y = t; y < b; ++y) {
    const std::uint32_t* row = surface.Row(y);
    for (int x = l; x < r; ++x) {
      const std::uint32_t p = row[x];
      const unsigned long v = (scale((p >> 16) & 0xFF, redBits_) << redShift_) |
                              (scale((p >> 8) & 0xFF, greenBits_) << greenShift_) |
                              (scale(p & 0xFF, blueBits_) << blueShift_);
      XPutPixel(image_, x, y, v);
    }
  }
}

bool StagingImage::Put(Drawable drawable, GC gc, const RECT& rc) {
  const int l = std::max<int>(rc.left, 0);
  const int t = std::max<int>(rc.top, 0);
  const int r = std::min<int>(rc.right, width_);
  const int b = std::min<int>(rc.bottom, height_);
  if (l >= r || t >= b) return false;
  if (shared_) {
    XShmPutImage(dpy_, drawable, gc, image_, l, t, l, t, r - l, b - t, True);
    return true;
  }
  XPutImage(dpy_, drawable, gc, image_, l, t, l, t, r - l, b - t);
  return false;
}

}  // namespace w32::present
