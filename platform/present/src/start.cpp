// The choice of presenter at start.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "w32/present.h"

namespace w32::present {

namespace {

// No display: the windows live in their surfaces only; nothing is shown and
// no input arrives but what the program makes itself.
class HeadlessPresenter final : public user::Presenter {
 public:
  void WindowChanged(const user::TopLevelState&) override {}
  void WindowDestroyed(HWND) override {}
  void ZOrderChanged(const std::vector<HWND>&) override {}
  void SurfaceDamaged(HWND, const RECT&) override {}
};

class OnX11 final : public PresenterChoice {
 public:
  explicit OnX11(std::unique_ptr<X11Presenter> p) : presenter_(std::move(p)) {
    presenter_->Install();
  }
  bool OnDisplay() const override { return true; }

 private:
  std::unique_ptr<X11Presenter> presenter_;
};

class Headless final : public PresenterChoice {
 public:
  Headless() { previous_ = user::SetPresenter(&presenter_); }
  ~Headless() override {
    user::Presenter* current = user::SetPresenter(previous_);
    if (current != &presenter_) user::SetPresenter(current);
  }
  bool OnDisplay() const override { return false; }

 private:
  HeadlessPresenter presenter_;
  user::Presenter* previous_ = nullptr;
};

}  // namespace

std::unique_ptr<PresenterChoice> StartPresenter() {
  const char* headless = std::getenv("NVR_HEADLESS");
  if (headless && *headless) {
    std::fprintf(stderr, "display: headless, windows are not shown (NVR_HEADLESS is set)\n");
    return std::make_unique<Headless>();
  }
  const char* display = std::getenv("DISPLAY");
  std::string why;
  if (!display || !*display) {
    why = "cannot open display: DISPLAY is not set";
  } else {
    X11Presenter::Options options;
    options.display = display;
    if (auto x11 = X11Presenter::Connect(options, &why)) {
      std::fprintf(stderr, "display: showing windows on X server %s%s\n", display,
                   x11->SharedMemory() ? "" : " (without shared memory)");
      return std::make_unique<OnX11>(std::move(x11));
    }
  }
  // A program of windows that nobody can see or reach would only run on
  // unnoticed: as X programs do, it says so and does not start.
  std::fprintf(stderr, "display: %s\n", why.c_str());
  return nullptr;
}

}  // namespace w32::present
