// Window surfaces in shared memory: the X server reads the pixels where the
// window system drew them (XShmPutImage), with no copy in between.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "w32/surface.h"

namespace w32::present {

// One segment of System V shared memory holding a surface's pixels. It is
// marked for removal at once, so it goes when the last process detaches
// (also when this one ends without detaching); the server attaches it by
// its id meanwhile, which Linux allows while it is attached here.
class SharedPixels final : public gdi::PixelMemory {
 public:
  // Null when no segment can be had.
  static std::shared_ptr<SharedPixels> Create(std::size_t count);
  ~SharedPixels() override;
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;

  std::uint32_t* Pixels() override { return reinterpret_cast<std::uint32_t*>(address_); }
  int Id() const { return id_; }
  char* Address() const { return address_; }

 private:
  SharedPixels(int id, char* address) : id_(id), address_(address) {}
  int id_;
  char* address_;
};

// Gives window surfaces shared memory (the window system asks the presenter
// for it, Presenter::SurfaceAllocator); any presenter of this process can
// attach it to its connection.
class SharedPixelAllocator final : public gdi::PixelAllocator {
 public:
  std::shared_ptr<gdi::PixelMemory> Allocate(std::size_t count) override {
    return SharedPixels::Create(count);
  }
};

// Whether the server can read surfaces where they are: it shares memory with
// us, attaches a segment already marked for removal, and its default visual
// has 32-bit pixels laid out as a surface's (0x00RRGGBB in this machine's
// byte order).
bool SharedPixelsWork(Display* dpy);

}  // namespace w32::present
