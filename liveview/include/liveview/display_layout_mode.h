// The display layout mode: the size class of the decoded frames and the row
// of the main window's layout table chosen for it. The main window's start
// sets it from the resolution setting; the decode thread then follows the
// size of every frame. A change of class re-lays the main window, which its
// own thread does on WM_SIZECLASSCHANGED.
#pragma once

#include "w32/base.h"

class CDisplayLayoutMode {
 public:
  CDisplayLayoutMode() = default;
  ~CDisplayLayoutMode() = default;
  CDisplayLayoutMode(const CDisplayLayoutMode&) = delete;
  CDisplayLayoutMode& operator=(const CDisplayLayoutMode&) = delete;

  // Sets b_SizeClass, b_AppliedSizeClass and w_LayoutIndex from the
  // "Image Resolution" setting and the video standard. Returns 1.
  int ApplyResolutionSetting();
  // Keeps the size and follows it with the size class; on a change of class
  // sets the layout row and posts WM_SIZECLASSCHANGED to the main window.
  // Returns 1.
  int SetFrameSize(w32::WORD width, w32::WORD height);
  // The size class (b_SizeClass).
  w32::BYTE GetMode();

  w32::WORD m_wWidth = 0;
  w32::WORD m_wHeight = 0;
};
