// The headless screen and the window automation of the test kit.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "w32/clock.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/surface.h"
#include "w32/testkit_user.h"

namespace w32::testkit {

// Keeps what the window system tells it; composes on demand.
class Desktop::Screen : public user::Presenter {
 public:
  void WindowChanged(const user::TopLevelState& st) override {
    std::lock_guard lk(mu_);
    windows_[st.hwnd] = st;
  }
  void WindowDestroyed(HWND h) override {
    std::lock_guard lk(mu_);
    windows_.erase(h);
    order_.erase(std::remove(order_.begin(), order_.end(), h), order_.end());
  }
  void ZOrderChanged(const std::vector<HWND>& order) override {
    std::lock_guard lk(mu_);
    order_ = order;
  }
  void SurfaceDamaged(HWND, const RECT&) override {
    std::lock_guard lk(mu_);
    ++damage_;
  }

  // Visible windows, topmost first.
  std::vector<user::TopLevelState> Visible() const {
    std::lock_guard lk(mu_);
    std::vector<user::TopLevelState> out;
    for (HWND h : order_) {
      auto it = windows_.find(h);
      if (it != windows_.end() && it->second.visible) out.push_back(it->second);
    }
    return out;
  }
  std::uint64_t Damage() const {
    std::lock_guard lk(mu_);
    return damage_;
  }

  int width = 0, height = 0;

 private:
  mutable std::mutex mu_;
  std::map<HWND, user::TopLevelState> windows_;
  std::vector<HWND> order_;
  std::uint64_t damage_ = 0;
};

namespace {

bool InShape(const user::TopLevelState& st, int sx, int sy) {
  if (sx < st.rect.left || sy < st.rect.top || sx >= st.rect.right || sy >= st.rect.bottom)
    return false;
  if (!st.hasRegion) return true;
  int x = sx - st.rect.left, y = sy - st.rect.top;
  for (const auto& r : st.region)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

int PumpMessages() {
  int n = 0;
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++n;
  }
  return n;
}

Desktop::Desktop(int width, int height, int dpi) : screen_(new Screen) {
  screen_->width = width;
  screen_->height = height;
  user::SetScreenSize(width, height);
  user::SetWorkArea(RECT{0, 0, width, height});
  user::SetScreenDpi(dpi);
  user::SetPresenter(screen_);
}

Desktop::~Desktop() {
  user::SetPresenter(nullptr);
  delete screen_;
}

void Desktop::SetWorkArea(const RECT& area) { user::SetWorkArea(area); }

namespace {
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

HWND Desktop::Find(std::string_view className, std::string_view caption) const {
  for (const auto& st : user::GetTopLevels()) {
    if (!className.empty() && !EqualNoCase(className, st.className)) continue;
    if (!caption.empty() && caption != st.caption) continue;
    return st.hwnd;
  }
  return 0;
}

HWND Desktop::WaitFor(std::string_view className, std::string_view caption, DWORD realTimeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  for (;;) {
    PumpMessages();
    HWND h = Find(className, caption);
    if (h && IsWindowVisible(h)) return h;
    if (std::chrono::steady_clock::now() >= end) return 0;
    user::WaitQueueChange(2);
  }
}

HWND Desktop::Child(HWND parent, int id) const {
  struct Search {
    int id;
    HWND found = 0;
  } search{id};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(h) == s->id) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> Desktop::TopLevels() const {
  std::vector<HWND> out;
  for (const auto& st : screen_->Visible()) out.push_back(st.hwnd);
  return out;
}

// ---- input ----

void Desktop::MoveTo(POINT screen) {
  user::InjectMouseMove(screen);
  WaitIdle();
}

void Desktop::MoveTo(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  MoveTo(client);
}

void Desktop::MouseDown(POINT screen, user::MouseButton button) {
  user::InjectMouseMove(screen);
  user::InjectMouseButton(button, true, screen);
  WaitIdle();
}

void Desktop::MouseUp(POINT screen, user::MouseButton button) {
  user::InjectMouseMove(screen);
  user::InjectMouseButton(button, false, screen);
  WaitIdle();
}

void Desktop::Click(POINT screen, user::MouseButton button) {
  user::InjectMouseMove(screen);
  WaitIdle();
  user::InjectMouseButton(button, true, screen);
  WaitIdle();
  user::InjectMouseButton(button, false, screen);
  WaitIdle();
}

void Desktop::Click(HWND hwnd) {
  RECT c;
  GetClientRect(hwnd, &c);
  Click(hwnd, Center(c));
}

void Desktop::Click(HWND hwnd, POINT client, user::MouseButton button) {
  ClientToScreen(hwnd, &client);
  Click(client, button);
}

void Desktop::DoubleClick(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  Click(client);
  Click(client);
}

void Desktop::Drag(POINT from, POINT to, int steps) {
  MouseDown(from);
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    MoveTo(p);
  }
  MouseUp(to);
}

void Desktop::Wheel(POINT screen, int notches) {
  user::InjectMouseWheel(notches * WHEEL_DELTA, screen);
  WaitIdle();
}

namespace {

// The key and Shift state that type an ASCII character: the window system's
// layout for the printable ones, and a line feed is the Enter key.
bool KeyFor(char c, int* vk, bool* shift) {
  *shift = false;
  switch (c) {
    case '\n':
      *vk = VK_RETURN;
      return true;
    case '\t':
      *vk = VK_TAB;
      return true;
    case '\b':
      *vk = VK_BACK;
      return true;
  }
  return user::KeyTypingCharacter(static_cast<unsigned char>(c), vk, shift);
}

}  // namespace

void Desktop::Type(std::string_view text) {
  for (char c : text) {
    int vk;
    bool shift;
    if (KeyFor(c, &vk, &shift)) {
      if (shift) user::InjectKey(VK_SHIFT, true);
      user::InjectKey(vk, true);
      user::InjectKey(vk, false);
      if (shift) user::InjectKey(VK_SHIFT, false);
    } else {
      user::InjectChar(static_cast<unsigned char>(c));
    }
    WaitIdle();
  }
}

void Desktop::Press(int vk, std::initializer_list<int> modifiers) {
  for (int m : modifiers) user::InjectKey(m, true);
  user::InjectKey(vk, true);
  user::InjectKey(vk, false);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
    user::InjectKey(*it, false);
  WaitIdle();
}

void Desktop::KeyDown(int vk) {
  user::InjectKey(vk, true);
  WaitIdle();
}

void Desktop::KeyUp(int vk) {
  user::InjectKey(vk, false);
  WaitIdle();
}

// ---- reading ----

std::string Desktop::Text(HWND hwnd) const {
  int n = GetWindowTextLength(hwnd);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  int got = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

RECT Desktop::WindowRect(HWND hwnd) const {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT Desktop::ClientRect(HWND hwnd) const {
  RECT r{};
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, 0, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Desktop::Visible(HWND hwnd) const { return IsWindowVisible(hwnd) != FALSE; }
bool Desktop::Enabled(HWND hwnd) const { return IsWindowEnabled(hwnd) != FALSE; }

COLORREF Desktop::Pixel(HWND hwnd, int clientX, int clientY) const {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top) return CLR_INVALID;
  POINT p{clientX, clientY};
  ClientToScreen(hwnd, &p);
  RECT wr;
  GetWindowRect(top, &wr);
  for (const auto& st : user::GetTopLevels())
    if (st.hwnd == top && st.surface) {
      std::lock_guard lk(st.surface->mutex());
      return st.surface->GetColor(p.x - wr.left, p.y - wr.top);
    }
  return CLR_INVALID;
}

COLORREF Desktop::ScreenPixel(int x, int y) const {
  for (const auto& st : screen_->Visible()) {
    if (!InShape(st, x, y)) continue;
    std::lock_guard lk(st.surface->mutex());
    COLORREF c = st.surface->GetColor(x - st.rect.left, y - st.rect.top);
    return c == CLR_INVALID ? gdi::ColorFromPixel(desktopColor_) : c;
  }
  if (x < 0 || y < 0 || x >= screen_->width || y >= screen_->height) return CLR_INVALID;
  return gdi::ColorFromPixel(desktopColor_);
}

bool Desktop::SaveWindowPng(HWND hwnd, const std::string& path) const {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  for (const auto& st : user::GetTopLevels())
    if (st.hwnd == top && st.surface) {
      RECT wr, r;
      GetWindowRect(top, &wr);
      GetWindowRect(hwnd, &r);
      OffsetRect(&r, -wr.left, -wr.top);
      return gdi::WritePng(*st.surface, r, path);  // reads under the surface's lock
    }
  return false;
}

bool Desktop::SaveScreenPng(const std::string& path) const {
  gdi::Surface out(screen_->width, screen_->height, desktopColor_);
  auto vis = screen_->Visible();
  // Bottom up, so windows above paint over those below.
  for (auto it = vis.rbegin(); it != vis.rend(); ++it) {
    const auto& st = *it;
    std::lock_guard lk(st.surface->mutex());
    for (int y = std::max(0, static_cast<int>(st.rect.top));
         y < std::min(screen_->height, static_cast<int>(st.rect.bottom)); ++y)
      for (int x = std::max(0, static_cast<int>(st.rect.left));
           x < std::min(screen_->width, static_cast<int>(st.rect.right)); ++x) {
        if (!InShape(st, x, y)) continue;
        int sx = x - st.rect.left, sy = y - st.rect.top;
        if (sx < st.surface->width() && sy < st.surface->height())
          out.SetPixel(x, y, st.surface->Pixel(sx, sy));
      }
  }
  return gdi::WritePng(out, path);
}

// ---- idleness and time ----

bool Desktop::WaitIdle(DWORD realTimeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
  int quiet = 0;
  for (;;) {
    int n = PumpMessages();
    if (n == 0 && user::OwnQueueIdle() && user::OtherQueuesIdle()) {
      // Twice in a row: a thread that just woke has had time to take its work.
      if (++quiet >= 2) return true;
    } else {
      quiet = 0;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    if (n == 0) user::WaitQueueChange(1);
  }
}

void Desktop::Advance(std::uint64_t ms) {
  if (!clock::IsManual()) clock::UseManual();
  clock::Advance(ms);
  WaitIdle();
}

std::uint64_t Desktop::DamageCount() const { return screen_->Damage(); }

}  // namespace w32::testkit
