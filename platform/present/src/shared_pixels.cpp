#include "shared_pixels.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <limits>

#include "staging.h"

namespace w32::present {

std::shared_ptr<SharedPixels> SharedPixels::Create(std::size_t count) {
  if (count == 0 || count > std::numeric_limits<std::size_t>::max() / 4) return nullptr;
  const int id = shmget(IPC_PRIVATE, count * 4, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* address = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);
  if (address == reinterpret_cast<void*>(-1)) return nullptr;
  return std::shared_ptr<SharedPixels>(new SharedPixels(id, static_cast<char*>(address)));
}

SharedPixels::~SharedPixels() { shmdt(address_); }

bool SharedPixelsWork(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  const int depth = DefaultDepth(dpy, screen);
  if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
      (ImageByteOrder(dpy) == LSBFirst) != (std::endian::native == std::endian::little)) {
    return false;
  }
  int formats = 0;
  XPixmapFormatValues* list = XListPixmapFormats(dpy, &formats);
  bool wide = false;
  for (int i = 0; i < formats; ++i) {
    if (list[i].depth == depth) wide = list[i].bits_per_pixel == 32;
  }
  if (list) XFree(list);
  if (!wide) return false;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps)) return false;
  std::shared_ptr<SharedPixels> probe = SharedPixels::Create(1024);
  if (!probe) return false;
  XShmSegmentInfo info{};
  info.shmid = probe->Id();
  info.shmaddr = probe->Address();
  return ServerAttaches(dpy, info);
}

}  // namespace w32::present
