#include "liveview/window_messages.h"

#include <atomic>

#include "w32/message_queue.h"

namespace {
std::atomic<WindowMessagePoster> g_poster{nullptr};
}

w32::BOOL PostWindowMessage(w32::HWND hwnd, w32::UINT message, w32::WPARAM wParam,
                            w32::LPARAM lParam) {
  WindowMessagePoster poster = g_poster.load();
  if (poster) return poster(hwnd, message, wParam, lParam);
  return hwnd ? w32::PostMessage(hwnd, message, wParam, lParam) : w32::FALSE;
}

WindowMessagePoster SetWindowMessagePoster(WindowMessagePoster poster) {
  return g_poster.exchange(poster);
}
