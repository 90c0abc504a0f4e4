#include "bare_put.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

struct BarePut::State {
  Display* dpy = nullptr;
  Window win = 0;
  GC gc = nullptr;
  XImage* img = nullptr;
  XShmSegmentInfo shm{};
  int completion = 0;
};

BarePut::BarePut(const std::string& display, int width, int height) : s_(new State) {
  s_->dpy = XOpenDisplay(display.c_str());
  if (!s_->dpy) return;
  Display* d = s_->dpy;
  const int scr = DefaultScreen(d);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.event_mask = StructureNotifyMask;
  s_->win = XCreateWindow(d, RootWindow(d, scr), 0, 0, width, height, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
  XMapWindow(d, s_->win);
  XEvent ev;
  do XNextEvent(d, &ev);
  while (ev.type != MapNotify);
  s_->gc = XCreateGC(d, s_->win, 0, nullptr);
  s_->img = XShmCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, nullptr,
                            &s_->shm, width, height);
  s_->shm.shmid = shmget(IPC_PRIVATE, s_->img->bytes_per_line * height, IPC_CREAT | 0600);
  s_->shm.shmaddr = s_->img->data = static_cast<char*>(shmat(s_->shm.shmid, nullptr, 0));
  std::memset(s_->img->data, 0x55, s_->img->bytes_per_line * height);
  s_->shm.readOnly = True;
  XShmAttach(d, &s_->shm);
  XSync(d, False);
  shmctl(s_->shm.shmid, IPC_RMID, nullptr);
  s_->completion = XShmGetEventBase(d) + ShmCompletion;
}

BarePut::~BarePut() {
  if (!s_->dpy) return;
  if (s_->img) {
    XShmDetach(s_->dpy, &s_->shm);
    shmdt(s_->shm.shmaddr);
    s_->img->data = nullptr;
    XDestroyImage(s_->img);
  }
  XFreeGC(s_->dpy, s_->gc);
  XDestroyWindow(s_->dpy, s_->win);
  XCloseDisplay(s_->dpy);
}

bool BarePut::Ok() const { return s_->dpy && s_->img; }

void BarePut::Frame(int width, int height) {
  XShmPutImage(s_->dpy, s_->win, s_->gc, s_->img, 0, 0, 0, 0, width, height, True);
  XEvent ev;
  do XNextEvent(s_->dpy, &ev);
  while (ev.type != s_->completion);
}
