// Writes what the X screen of $DISPLAY shows as a PNG file, or a rectangle
// of it; or prints one pixel as RRGGBB.
//
//   nvr-xshot <file.png> [x y width height]
//   nvr-xshot --pixel x y
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "w32/surface.h"

int main(int argc, char** argv) {
  const bool pixel = argc == 4 && std::strcmp(argv[1], "--pixel") == 0;
  if (!pixel && argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: nvr-xshot <file.png> [x y width height] | --pixel x y\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "nvr-xshot: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attrs;
  XGetWindowAttributes(display, root, &attrs);
  int x = 0, y = 0, width = attrs.width, height = attrs.height;
  if (pixel) {
    x = std::atoi(argv[2]), y = std::atoi(argv[3]), width = height = 1;
  } else if (argc == 6) {
    x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  }
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > attrs.width ||
      y + height > attrs.height) {
    std::fprintf(stderr, "nvr-xshot: the rectangle lies outside the screen\n");
    XCloseDisplay(display);
    return 2;
  }
  XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(display);
    return 1;
  }
  if (pixel) {
    std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
  }
  w32::gdi::Surface surface(width, height);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      surface.Row(row)[col] = static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
  XDestroyImage(image);
  XCloseDisplay(display);
  return w32::gdi::WritePng(surface, argv[1]) ? 0 : 1;
}
