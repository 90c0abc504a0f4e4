// The presenter link and the screen settings.
#include <chrono>

#include "internal.h"
#include "w32/kernel.h"

namespace w32::user {

using namespace detail;

namespace detail {

TopLevelState Describe(const Window* top) {
  TopLevelState st;
  st.hwnd = top->h;
  st.rect = top->rect;
  st.visible = (top->style & WS_VISIBLE) && !top->minimized && !top->messageOnly;
  st.topmost = (top->exStyle & WS_EX_TOPMOST) != 0;
  st.style = top->style;
  st.exStyle = top->exStyle;
  st.caption = top->text;
  st.className = top->cls->name;
  if (top->region) {
    st.hasRegion = true;
    st.region = gdi::GetRegionRects(top->region);
  }
  st.surface = top->surface;
  return st;
}

void NotifyPresenter(Window* top) {
  auto& s = S();
  if (s.presenter && top && !top->parent && !top->dead) s.presenter->WindowChanged(Describe(top));
}

void NotifyZOrder() {
  auto& s = S();
  if (!s.presenter) return;
  std::vector<HWND> order;
  for (auto* t : s.topLevels) order.push_back(t->h);
  s.presenter->ZOrderChanged(order);
}

}  // namespace detail

Presenter* SetPresenter(Presenter* presenter) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  Presenter* old = s.presenter;
  s.presenter = presenter;
  if (presenter) {
    for (auto* t : s.topLevels) presenter->WindowChanged(Describe(t));
    NotifyZOrder();
  }
  return old;
}

std::vector<TopLevelState> GetTopLevels() {
  std::lock_guard lk(S().lock);
  std::vector<TopLevelState> out;
  for (auto* t : S().topLevels) out.push_back(Describe(t));
  return out;
}

void SetScreenSize(int width, int height) {
  auto& s = S();
  {
    std::lock_guard lk(s.lock);
    s.screenW = width;
    s.screenH = height;
    if (!s.workAreaSet) s.workArea = RECT{0, 0, width, height};
  }
  gdi::SetScreenSize(width, height);
}

void SetWorkArea(const RECT& area) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  s.workArea = area;
  s.workAreaSet = true;
}

void SetScreenDpi(int dpi) {
  auto& s = S();
  {
    std::lock_guard lk(s.lock);
    s.dpi = dpi > 0 ? dpi : 96;
  }
  gdi::SetScreenDpi(dpi);
}

bool OtherQueuesIdle() {
  auto& s = S();
  DWORD self = GetCurrentThreadId();
  std::lock_guard lk(s.lock);
  for (auto& [id, wq] : s.queues) {
    auto q = wq.lock();
    if (!q || !q->alive || id == self) continue;
    if (QueueHasWork(*q)) return false;
    if (!q->waiting)
      for (auto& [h, w] : s.windows)
        if (w->threadId == id) return false;
  }
  return true;
}

bool OwnQueueIdle() {
  auto q = SelfQueue();
  std::lock_guard lk(S().lock);
  return !QueueHasWork(*q);
}

void WaitQueueChange(DWORD realMs) {
  auto& s = S();
  std::unique_lock lk(s.lock);
  s.idleCv.wait_for(lk, std::chrono::milliseconds(realMs));
}

int GetScreenDpi() {
  std::lock_guard lk(S().lock);
  return S().dpi;
}

}  // namespace w32::user
