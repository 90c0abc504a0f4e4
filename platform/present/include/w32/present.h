// Showing the windows on a real display.
//
//   X11Presenter    every top-level window of the layer as an X window, its
//                   surface's damaged rectangles copied to the server, X input
//                   fed back as the window system's raw input
//   StartPresenter  the choice made at start: the X11 presenter when DISPLAY
//                   names a server that answers, headless when asked for
//
// The presenter runs a thread of its own. The window system's calls only
// record what changed and wake that thread; it puts window surfaces that
// live in shared memory straight from there (drawing into one waits while
// the server reads it), copies others under the surface's lock into its own
// staging images, and talks to the X server without holding any lock of the
// window system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "w32/presenter.h"

namespace w32::present {

// What the display said at connection.
struct ScreenFacts {
  int width = 0;
  int height = 0;
  RECT workArea;  // _NET_WORKAREA of the current desktop, else the screen
  int dpi = 96;   // Xft.dpi, else from the screen's size in millimetres
  bool windowManager = false;
};

class X11Presenter final : public user::Presenter {
 public:
  struct Options {
    std::string display;   // empty: $DISPLAY
    bool useShm = true;    // MIT-SHM when the server offers it
    bool useShape = true;  // XShape when the server offers it
    bool verbose = true;   // fall-backs and a lost server said on standard error
  };

  // Connects to the display and starts the presenter's thread; null (with the
  // reason in `why`) when no server answers.
  static std::unique_ptr<X11Presenter> Connect(const Options& options, std::string* why = nullptr);
  // Uninstalls itself when installed, stops its thread, removes its X windows
  // and closes the connection (nothing is sent to a server that went away).
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Gives the window system the screen's size, work area and dots per inch
  // and installs this presenter.
  void Install();
  void Uninstall();

  const ScreenFacts& Screen() const;
  bool SharedMemory() const;  // staging images in MIT-SHM
  bool Shapes() const;        // window regions through XShape
  // False once the X server has gone away: nothing is shown any more.
  bool Connected() const;

  // Waits (real time) until everything the window system has told so far is
  // on the server and, under a window manager, until the manager has mapped,
  // unmapped and placed the windows as asked; false on time-out. For tests,
  // tools and benchmarks.
  bool Flush(DWORD realTimeoutMs = 10000);
  // Frames on the server: batches of a window's damage sent and, with shared
  // memory, read by the server. WaitFramesShown waits (real time) until the
  // count reaches `count`; false on time-out. For benchmarks.
  std::uint64_t FramesShown() const;
  bool WaitFramesShown(std::uint64_t count, DWORD realTimeoutMs = 10000);
  // The X window that shows a top-level window (0 when none yet).
  unsigned long NativeWindow(HWND hwnd) const;
  // Writes what the X screen shows (every client's windows) as a PNG file.
  bool SaveScreenPng(const std::string& path);

  // ---- user::Presenter ----
  void WindowChanged(const user::TopLevelState& state) override;
  void WindowDestroyed(HWND hwnd) override;
  void ZOrderChanged(const std::vector<HWND>& topToBottom) override;
  void SurfaceDamaged(HWND hwnd, const RECT& rect) override;
  void CursorChanged(UINT_PTR cursorId) override;
  void CaptureChanged(HWND top) override;
  // Shared memory that the server reads as it is, when it can (else null):
  // windows made while this presenter is installed are put from their own
  // surfaces, with no staging copy.
  std::shared_ptr<gdi::PixelAllocator> SurfaceAllocator() override;
  void ActiveChanged(HWND top) override;

  class Impl;

 private:
  explicit X11Presenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The presenter chosen at start. Holds it installed until destroyed.
class PresenterChoice {
 public:
  virtual ~PresenterChoice() = default;
  virtual bool OnDisplay() const = 0;  // true: the X11 presenter
};

// With NVR_HEADLESS set (not empty), installs a headless presenter that
// keeps the windows in memory only; otherwise the X11 presenter when
// $DISPLAY names a server that answers. Writes one line to standard error
// saying which; without a display it says that the display cannot be opened
// and answers null (the program then ends).
std::unique_ptr<PresenterChoice> StartPresenter();

}  // namespace w32::present
