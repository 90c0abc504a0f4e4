// The channel button bar of the main window.
#pragma once

class CChannelBar {
 public:
  CChannelBar();
  ~CChannelBar();
  CChannelBar(const CChannelBar&) = delete;
  CChannelBar& operator=(const CChannelBar&) = delete;
};
