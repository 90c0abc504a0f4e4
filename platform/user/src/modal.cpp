// Nested modal message loops.
#include <algorithm>

#include "internal.h"
#include "w32/kernel.h"

namespace w32::user {

using namespace detail;

INT_PTR RunModalLoop(HWND hwnd, HWND owner, const ModalFilter& filter) {
  auto& s = S();
  auto q = SelfQueue();
  auto frame = std::make_shared<ModalFrame>();
  frame->hwnd = hwnd;
  {
    std::lock_guard lk(s.lock);
    if (!Find(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    q->modal.push_back(frame);
  }
  if (owner && IsWindow(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    std::lock_guard lk(s.lock);
    frame->owner = owner;
    frame->ownerDisabled = true;
  }
  // Whatever way the loop ends (also a terminated thread), the owner is
  // enabled again (unless EndModalLoop did it) and the frame removed.
  struct Restore {
    Queue& q;
    std::shared_ptr<ModalFrame> frame;
    HWND hwnd;
    ~Restore() {
      HWND owner = 0;
      bool enable = false;
      {
        std::lock_guard lk(S().lock);
        auto& v = q.modal;
        v.erase(std::remove(v.begin(), v.end(), frame), v.end());
        owner = frame->owner;
        enable = frame->ownerDisabled;
        frame->ownerDisabled = false;
      }
      if (owner && IsWindow(owner)) {
        if (enable) EnableWindow(owner, TRUE);
        HWND active = GetActiveWindow();
        if (!active || active == hwnd || !IsWindow(hwnd) || !IsWindowVisible(hwnd))
          if (IsWindowVisible(owner)) SetActiveWindow(owner);
      }
    }
  } restore{*q, frame, hwnd};
  std::unique_lock lk(s.lock);
  for (;;) {
    if (frame->ended) return frame->result;
    if (!Find(hwnd)) return -1;
    MSG msg;
    if (!PeekCore(lk, *q, &msg, 0, 0, 0, PM_REMOVE)) {
      WaitQueue(lk, *q, UINT64_MAX);
      continue;
    }
    lk.unlock();
    struct Relock {
      std::unique_lock<std::mutex>& lk;
      ~Relock() {
        if (!lk.owns_lock()) lk.lock();
      }
    } relock{lk};
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return -1;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

BOOL EndModalLoop(HWND hwnd, INT_PTR result) {
  auto& s = S();
  HWND owner = 0;
  {
    std::lock_guard lk(s.lock);
    std::shared_ptr<ModalFrame> found;
    for (auto& [id, wq] : s.queues) {
      auto q = wq.lock();
      if (!q) continue;
      for (auto it = q->modal.rbegin(); it != q->modal.rend() && !found; ++it)
        if ((*it)->hwnd == hwnd && !(*it)->ended) found = *it;
      if (found) {
        found->ended = true;
        found->result = result;
        if (found->ownerDisabled) owner = found->owner;
        found->ownerDisabled = false;
        Wake(*q);
        break;
      }
    }
    if (!found) return FALSE;
  }
  // The owner is enabled at once, before the caller hides the window: the
  // window activated next is then the owner, and a display with a window
  // manager is asked for that one activation only.
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  return TRUE;
}

bool InModalLoop(HWND hwnd) {
  auto& s = S();
  std::lock_guard lk(s.lock);
  for (auto& [id, wq] : s.queues)
    if (auto q = wq.lock())
      for (auto& f : q->modal)
        if (f->hwnd == hwnd && !f->ended) return true;
  return false;
}

}  // namespace w32::user
