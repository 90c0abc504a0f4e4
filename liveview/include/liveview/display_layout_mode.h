// The display layout mode: the size class of the decoded frames and the layout chosen for it.
#pragma once

class CDisplayLayoutMode {
 public:
  CDisplayLayoutMode();
  ~CDisplayLayoutMode();
  CDisplayLayoutMode(const CDisplayLayoutMode&) = delete;
  CDisplayLayoutMode& operator=(const CDisplayLayoutMode&) = delete;
};
