// Test support: records message boxes instead of showing them.
//
//   w32::testkit::MessageBoxRecorder boxes;   // installed until destroyed
//   boxes.Answer({w32::IDNO});                // scripted answers, in order
//   ... code under test shows boxes, from any thread ...
//   ASSERT_TRUE(boxes.WaitForCount(1));
//   EXPECT_EQ(boxes.At(0).text, "Login error !!");
//
// With LetBoxesShow(true) each box is recorded and then shown for real (by
// the dialog manager once it is in use); the test answers it by clicking.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "w32/kernel.h"

namespace w32::testkit {

class MessageBoxRecorder {
 public:
  struct Box {
    DWORD threadId = 0;
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
  };

  // The handler shares the recorded state, so a box that another thread is
  // still showing when the recorder goes away touches no freed memory.
  MessageBoxRecorder() : state_(std::make_shared<State>()) {
    previous_ = SetMessageBoxHandler([state = state_](HWND owner, const std::string& text,
                                                      const std::string& caption, UINT type) {
      int answer = state->Record(owner, text, caption, type);
      bool real;
      {
        std::lock_guard<std::mutex> g(state->lock);
        real = state->showReal;
      }
      return real ? ShowDefaultMessageBox(owner, text, caption, type) : answer;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxHandler(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Queues answers for the next boxes; once they run out, every box answers
  // its default button.
  void Answer(std::vector<int> answers) {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->answers.insert(state_->answers.end(), answers.begin(), answers.end());
  }

  // Records each box and then lets the real box appear (true), or answers it
  // at once (false, the default).
  void LetBoxesShow(bool show) {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->showReal = show;
  }

  // Waits (in real time, on a condition, never by sleeping) until at least
  // `n` boxes have been shown.
  bool WaitForCount(std::size_t n, DWORD realTimeoutMs = 10000) {
    std::unique_lock<std::mutex> lk(state_->lock);
    return state_->shown.wait_for(lk, std::chrono::milliseconds(realTimeoutMs),
                                  [&] { return state_->boxes.size() >= n; });
  }

  std::size_t Count() const {
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->boxes.size();
  }
  Box At(std::size_t i) const {
    std::lock_guard<std::mutex> g(state_->lock);
    return i < state_->boxes.size() ? state_->boxes[i] : Box{};
  }
  std::vector<Box> Boxes() const {
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->boxes;
  }
  std::vector<std::string> Texts() const {
    std::lock_guard<std::mutex> g(state_->lock);
    std::vector<std::string> texts;
    for (const Box& b : state_->boxes) texts.push_back(b.text);
    return texts;
  }

 private:
  struct State {
    int Record(HWND owner, const std::string& text, const std::string& caption, UINT type) {
      std::lock_guard<std::mutex> g(lock);
      boxes.push_back(Box{GetCurrentThreadId(), owner, text, caption, type});
      int answer = DefaultMessageBoxAnswer(type);
      if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
      }
      shown.notify_all();
      return answer;
    }

    std::mutex lock;
    std::condition_variable shown;
    std::vector<Box> boxes;
    std::deque<int> answers;
    bool showReal = false;
  };

  std::shared_ptr<State> state_;
  MessageBoxHandler previous_;
};

}  // namespace w32::testkit
