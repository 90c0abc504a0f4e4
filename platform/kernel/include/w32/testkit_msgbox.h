// Test support: records message boxes instead of showing them.
//
//   w32::testkit::MessageBoxRecorder boxes;   // installed until destroyed
//   boxes.Answer({w32::IDNO});                // scripted answers, in order
//   ... code under test shows boxes, from any thread ...
//   ASSERT_TRUE(boxes.WaitForCount(1));
//   EXPECT_EQ(boxes.At(0).text, "Login error !!");
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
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

  MessageBoxRecorder() {
    previous_ =
        SetMessageBoxHandler([this](HWND owner, const std::string& text, const std::string& caption,
                                    UINT type) { return Record(owner, text, caption, type); });
  }
  ~MessageBoxRecorder() { SetMessageBoxHandler(std::move(previous_)); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  // Queues answers for the next boxes; once they run out, every box answers
  // its default button.
  void Answer(std::vector<int> answers) {
    std::lock_guard<std::mutex> g(lock_);
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }

  // Waits (in real time, on a condition, never by sleeping) until at least
  // `n` boxes have been shown.
  bool WaitForCount(std::size_t n, DWORD realTimeoutMs = 10000) {
    std::unique_lock<std::mutex> lk(lock_);
    return shown_.wait_for(lk, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return boxes_.size() >= n; });
  }

  std::size_t Count() const {
    std::lock_guard<std::mutex> g(lock_);
    return boxes_.size();
  }
  Box At(std::size_t i) const {
    std::lock_guard<std::mutex> g(lock_);
    return i < boxes_.size() ? boxes_[i] : Box{};
  }
  std::vector<Box> Boxes() const {
    std::lock_guard<std::mutex> g(lock_);
    return boxes_;
  }
  std::vector<std::string> Texts() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> texts;
    for (const Box& b : boxes_) texts.push_back(b.text);
    return texts;
  }

 private:
  int Record(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    std::lock_guard<std::mutex> g(lock_);
    boxes_.push_back(Box{GetCurrentThreadId(), owner, text, caption, type});
    int answer = DefaultMessageBoxAnswer(type);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    shown_.notify_all();
    return answer;
  }

  mutable std::mutex lock_;
  std::condition_variable shown_;
  std::vector<Box> boxes_;
  std::deque<int> answers_;
  MessageBoxHandler previous_;
};

}  // namespace w32::testkit
