// The test's own connection to the X server: reads back what the server
// shows and plays the user and the window manager (XTEST, client messages,
// moves). Kept apart from the window system's headers (Xlib's macros).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

class XProbe {
 public:
  explicit XProbe(const std::string& display);
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // Pixels (0x00RRGGBB, rows top to bottom) of a window or of the root.
  std::vector<std::uint32_t> WindowPixels(unsigned long window, int width, int height);
  std::vector<std::uint32_t> ScreenPixels(int x, int y, int width, int height);

  bool Viewable(unsigned long window);
  // Position in root coordinates and size of a window.
  bool Geometry(unsigned long window, int* x, int* y, int* width, int* height);
  std::string Utf8Property(unsigned long window, const char* name);
  std::vector<long> CardinalProperty(unsigned long window, const char* name);
  std::string ClassHint(unsigned long window);
  bool OverrideRedirect(unsigned long window);
  // The number of rectangles of the window's bounding shape.
  int ShapeRectangles(unsigned long window);

  // XTEST: the user's pointer and keys.
  void MovePointer(int x, int y);
  void Button(int button, bool down);
  void Click(int x, int y, int button = 1);
  // Presses and releases the key of a key symbol, with Shift around it when asked.
  void Key(unsigned long keysym, bool shift = false);

  // The window manager: a close request, a move made by it.
  void SendDeleteWindow(unsigned long window);
  // Another client destroys the window (as `xdotool windowclose` does).
  void DestroyWindow(unsigned long window);
  void Move(unsigned long window, int x, int y);
  void MoveResize(unsigned long window, int x, int y, int width, int height);
  // The desktop's work area (_NET_WORKAREA) and resource database
  // (RESOURCE_MANAGER), as a desktop session sets them on the root window.
  void SetWorkArea(long x, long y, long width, long height);
  void SetResources(const std::string& text);
  void Sync();

 private:
  _XDisplay* dpy_ = nullptr;
};
