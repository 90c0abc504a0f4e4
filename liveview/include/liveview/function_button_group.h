// The main window's group of function buttons (connect, record, snapshot, ...).
#pragma once

class CFunctionButtonGroup {
 public:
  CFunctionButtonGroup();
  ~CFunctionButtonGroup();
  CFunctionButtonGroup(const CFunctionButtonGroup&) = delete;
  CFunctionButtonGroup& operator=(const CFunctionButtonGroup&) = delete;
};
