// The channel bar of the main window: the channel the live stream shows and
// the requests that ask the device for another one.
//
// A channel request is never sent on the caller's thread: the frame-header
// parser asks for motion channels from the receive thread, which must not
// block. Requests go to the bar's own request thread, at most one pending
// per channel, and a channel already asked for is not asked again until the
// stream reports a change (or the request failed). The button row itself is
// the main window's.
#pragma once

#include <atomic>

#include "w32/base.h"

class CChannelBar {
 public:
  CChannelBar() = default;
  ~CChannelBar();
  CChannelBar(const CChannelBar&) = delete;
  CChannelBar& operator=(const CChannelBar&) = delete;

  // Enables the bar for the connected model (a multi-channel 626M-family
  // recorder or the 652M; the "Selected Channel" setting is brought into
  // range) and takes the setting as the current channel. Returns 1.
  int CreateButtons();
  // Asks the device for channel c ("/SetChannel.cgi"), when the model has a
  // bar, the bar is enabled and c is not the current channel. Returns 1 at
  // once; a failed request posts "Send command timeout" to the main window.
  int SelectChannel(w32::BYTE channel);
  // Takes over a channel the stream reports: the setting, the current unit
  // of the linked-unit list, and WM_CHANNELCHANGED to the main window.
  // Nothing while disabled or for the current channel. Returns 1.
  int SetCurrentChannel(w32::BYTE channel);
  // 16 for 626M, 8 for 618M, 4 for 614M, else 0.
  w32::BYTE GetChannelCount();
  // Ends the request thread (pending requests are dropped).
  void StopRequests();

  w32::BYTE m_bCurrentChannel = 0;
  w32::BOOL m_bEnabled = 0;
  w32::BYTE m_bCount = 0;

  // Requests sent so far (for tests and diagnostics).
  w32::DWORD RequestsSent() const { return m_dwRequestsSent.load(); }

 private:
  static w32::DWORD RequestThread(w32::LPVOID self);
  void RunRequests();
  bool EnsureThread();

  // Bit c: a request for channel c waits for the request thread.
  std::atomic<w32::DWORD> m_dwPending{0};
  // Bit c: channel c was asked for since the current channel last changed.
  std::atomic<w32::DWORD> m_dwAsked{0};
  std::atomic<w32::DWORD> m_dwRequestsSent{0};
  w32::HANDLE m_hThread = 0;
  w32::HANDLE m_hWake = 0;  // auto-reset: new requests are pending
  std::atomic<bool> m_fStop{false};
};
