// The sensor-control toolbar of the single-camera unit.
#pragma once

#include "w32/base.h"

class CCmosToolBar {
 public:
  CCmosToolBar();
  ~CCmosToolBar();
  CCmosToolBar(const CCmosToolBar&) = delete;
  CCmosToolBar& operator=(const CCmosToolBar&) = delete;

  // The toolbar's window once created (830T only); the frame-header parser
  // posts the sensor state to it. 0 while there is none.
  w32::HWND m_hWnd = 0;
};
