// The sensor-control toolbar of the single-camera unit.
#pragma once

class CCmosToolBar {
 public:
  CCmosToolBar();
  ~CCmosToolBar();
  CCmosToolBar(const CCmosToolBar&) = delete;
  CCmosToolBar& operator=(const CCmosToolBar&) = delete;
};
