// Writes what the X screen of $DISPLAY shows as a PNG file, or a rectangle
// of it; or prints one pixel as RRGGBB; or prints windows in the order the
// screen stacks them, bottom first (a window counts where its top-level
// ancestor, a window manager's frame, stands).
//
//   nvr-xshot <file.png> [x y width height]
//   nvr-xshot --pixel x y
//   nvr-xshot --stacking window...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "w32/surface.h"

namespace {

// The child of the root window that `window` lies in, or 0.
Window TopLevel(Display* display, Window root, Window window) {
  for (int depth = 0; depth < 32; ++depth) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &r, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root) return window;
    if (parent == 0) return 0;
    window = parent;
  }
  return 0;
}

int PrintStacking(Display* display, int count, char** ids) {
  const Window root = DefaultRootWindow(display);
  Window r = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, root, &r, &parent, &children, &n)) return 1;
  std::vector<std::pair<unsigned int, const char*>> placed;
  for (int i = 0; i < count; ++i) {
    const Window top = TopLevel(display, root, std::strtoul(ids[i], nullptr, 0));
    const Window* at = std::find(children, children + n, top);
    if (top == 0 || at == children + n) {
      std::fprintf(stderr, "nvr-xshot: no window %s\n", ids[i]);
      if (children) XFree(children);
      return 1;
    }
    placed.emplace_back(static_cast<unsigned int>(at - children), ids[i]);
  }
  if (children) XFree(children);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < placed.size(); ++i) std::printf("%s%s", i ? " " : "", placed[i].second);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--stacking") == 0) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      std::fprintf(stderr, "nvr-xshot: no display\n");
      return 1;
    }
    const int status = PrintStacking(display, argc - 2, argv + 2);
    XCloseDisplay(display);
    return status;
  }
  const bool pixel = argc == 4 && std::strcmp(argv[1], "--pixel") == 0;
  if (!pixel && argc != 2 && argc != 6) {
    std::fprintf(stderr,
                 "usage: nvr-xshot <file.png> [x y width height] | --pixel x y | "
                 "--stacking window...\n");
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
