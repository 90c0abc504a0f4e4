// The main window's group of function buttons (connect, record, snapshot, ...).
#pragma once

#include <atomic>

class CFunctionButtonGroup {
 public:
  CFunctionButtonGroup();
  ~CFunctionButtonGroup();
  CFunctionButtonGroup(const CFunctionButtonGroup&) = delete;
  CFunctionButtonGroup& operator=(const CFunctionButtonGroup&) = delete;

  // Flags of the group's skin entries.
  static constexpr unsigned kLinkButton = 0x01;
  static constexpr unsigned kRecordButton = 0x20;
  // Gives the first button whose skin entry carries a flag of `mask` the
  // image given (0 normal, 1 pressed). Any thread. 1.
  int SetButtonPressed(unsigned mask, int image);
  // The image last given to the button of a flag (0 before any).
  int ButtonImage(unsigned flag) const;

 private:
  std::atomic<int> m_nLinkImage{0};
  std::atomic<int> m_nRecordImage{0};
};
