// Waiting in a test for something another thread or process does at a
// moment of its own (a reply handled, a window shown, a process ended).
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Polls `done` until it holds, for up to `seconds` of real time: a bound
// that only ends a test that hangs, never a measure of speed (unless a test
// bounds a time the program promises).
template <typename F>
bool Eventually(F done, int seconds = 180) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testsupport
