// The presenter's own copy of a window's pixels, in the form the X server
// takes: an XImage in a MIT-SHM segment when the server shares memory with
// us (XShmPutImage, completion reported by an event), else in ordinary
// memory (XPutImage, copied into the request at once).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "w32/base.h"

namespace w32::gdi {
class Surface;
}

namespace w32::present {

class StagingImage {
 public:
  StagingImage() = default;
  ~StagingImage();
  StagingImage(const StagingImage&) = delete;
  StagingImage& operator=(const StagingImage&) = delete;

  // Makes an image of the size for the display's default visual; tries
  // shared memory first when `shm` is set. False when no memory could be had.
  bool Create(Display* dpy, Visual* visual, int depth, int width, int height, bool shm);
  void Destroy();

  bool Valid() const { return image_ != nullptr; }
  bool Shared() const { return shared_; }
  ShmSeg Segment() const { return shm_.shmseg; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies `rc` of the surface (clipped to both) into the same place of the
  // image. The caller holds the surface's lock.
  void CopyFrom(const gdi::Surface& surface, const RECT& rc);
  // Sends `rc` of the image to the drawable at the same place. A shared
  // put asks for a completion event; until it arrives the image must not be
  // written. Answers whether such a put was sent.
  bool Put(Drawable drawable, GC gc, const RECT& rc);

 private:
  Display* dpy_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shared_ = false;
  bool direct_ = false;  // pixels are 0x00RRGGBB little-endian words, as in a surface
  int width_ = 0;
  int height_ = 0;
  // Shifts of the visual's masks for the slow path.
  int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
  int redBits_ = 8, greenBits_ = 8, blueBits_ = 8;
};

// Whether MIT-SHM works with this server: the extension answers and a
// segment can be attached (a server on another machine cannot attach one).
bool ProbeSharedMemory(Display* dpy);
// Whether the server can attach this segment (attached read-only, then
// detached again at once).
bool ServerAttaches(Display* dpy, XShmSegmentInfo& info);

// Whether an X error was reported for this display since the last call
// (errors are otherwise ignored: windows may go away at any time).
bool TakeXError(Display* dpy);
// Installs the process's X error handlers: errors are recorded, not fatal.
void InstallXErrorHandlers();

}  // namespace w32::present
