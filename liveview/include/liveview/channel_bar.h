// The channel bar of the main window: the channel the live stream shows and
// the requests that ask the device for another one.
//
// A channel request is never sent on the caller's thread: the frame-header
// parser asks for motion channels from the receive thread, which must not
// block. Requests go to the bar's own request thread, at most one pending
// per channel. The operator's requests (a channel button, the detection
// page) are sent on every click. Alarm switching asks for a channel once
// per switch: not again until the stream reports a change, and after a
// failed request only once a back-off has passed. A failure says "Send
// command timeout" in a message box, never in a second one while the first
// is still open. The buttons are the main window's (m_ChannelButtons); the
// bar creates, skins, pages and places them on the window's thread.
#pragma once

#include <atomic>

#include "w32/base.h"

// One button of a multi-channel recorder's bar.
struct ChannelButtonSkin {
  w32::WORD width, height;
  w32::DWORD role;         // 1 channel button, 2 page-left arrow, 4 page-right arrow
  w32::DWORD id;           // also its tooltip string id
  const char* bitmaps[4];  // pair 0: current (normal, over); pair 1: otherwise
  w32::WORD kind;
  w32::WORD secondId;  // the id the button is created with
  w32::DWORD ordinal;
  w32::DWORD zero;
};
// The 652M's two buttons, at a rectangle per layout mode.
struct ChannelBarRectSkin {
  w32::RECT rect[4];
  w32::WORD zero1;
  w32::WORD tooltip;
  const char* bitmaps[16];
  w32::WORD kind;
  w32::WORD id;
  w32::DWORD ordinal;
  w32::DWORD zero2;
};
// The bar of each model: rows, count, origin and the two right limits.
struct ChannelBarModel {
  const ChannelButtonSkin* rows;
  int count;
  int originX;
  int limitNarrow, limitWide;
};
// 626M, 618M, 614M.
const ChannelBarModel& ChannelBarOf626M();
const ChannelBarModel& ChannelBarOf618M();
const ChannelBarModel& ChannelBarOf614M();
// Rows 0-2 (row 0 the recorder, unused): channel 1 and 2 of the 652M.
extern const ChannelBarRectSkin ChannelBarRectSkinTable[3];

class CChannelBar {
 public:
  CChannelBar() = default;
  ~CChannelBar();
  CChannelBar(const CChannelBar&) = delete;
  CChannelBar& operator=(const CChannelBar&) = delete;

  // Enables the bar for the connected model (a multi-channel 626M-family
  // recorder or the 652M; the "Selected Channel" setting is brought into
  // range), creates its buttons on the main window with their skins and
  // tooltips, and takes the setting as the current channel. Returns 1.
  int CreateButtons();
  // The first row of the page that holds row `first`, and the page size, by
  // model and display layout mode.
  w32::BYTE GetPageStart(w32::BYTE first);
  w32::BYTE GetPageSize();
  // Shows the page of m_bFirstShown: channel buttons from the page start
  // while they fit the mode's limit, the arrows where there is more. 1.
  int LayoutButtons();
  int ShowPreviousPage();
  int ShowNextPage();
  // Hides every button (nonzero) or shows them again. Nothing while disabled. 1.
  int ShowButtons(int hide);
  // Asks the device for channel c ("/SetChannel.cgi"), when the model has a
  // bar, the bar is enabled and c is not the current channel: the
  // operator's request, sent for every call. Returns 1 at once; a failed
  // request posts WM_CHANNELREQUESTFAILED to the main window (unless its box
  // is still open).
  int SelectChannel(w32::BYTE channel);
  // The same request from the alarm switching of the frame-header parser:
  // sent once per switch, and after a failure again only when
  // kRetryAfterFailureMs have passed. Returns 1.
  int SelectChannelOnAlarm(w32::BYTE channel);
  // The window's "Send command timeout" box of a failed request was closed.
  void FailureBoxClosed() { m_fFailureBoxOpen = false; }
  static constexpr w32::DWORD kRetryAfterFailureMs = 5000;
  // Takes over a channel the stream reports: the setting, the current unit
  // of the linked-unit list, and WM_CHANNELCHANGED to the main window.
  // Nothing while disabled or for the current channel. Returns 1.
  int SetCurrentChannel(w32::BYTE channel);
  // 16 for 626M, 8 for 618M, 4 for 614M, else 0.
  w32::BYTE GetChannelCount();
  // Ends the request thread (pending requests are dropped).
  void StopRequests();

  // Written by the decode thread; read by the receive thread and the window's.
  std::atomic<w32::BYTE> m_bCurrentChannel{0};
  w32::BOOL m_bEnabled = 0;
  w32::BYTE m_bCount = 0;
  w32::BYTE m_bFirstShown = 0;
  w32::WORD m_wOriginX = 0;
  w32::WORD m_wLimitNarrow = 0;
  w32::WORD m_wLimitWide = 0;
  const ChannelButtonSkin* m_pSkin = nullptr;

  // Requests sent so far (for tests and diagnostics).
  w32::DWORD RequestsSent() const { return m_dwRequestsSent.load(); }
  // Requests that failed so far (counted once the failure is taken in).
  w32::DWORD RequestsFailed() const { return m_dwRequestsFailed.load(); }

 private:
  static w32::DWORD RequestThread(w32::LPVOID self);
  void RunRequests();
  bool EnsureThread();
  int Request(w32::BYTE channel, bool fromAlarm);

  // Bit c: a request for channel c waits for the request thread.
  std::atomic<w32::DWORD> m_dwPending{0};
  // Bit c: channel c was asked for since the current channel last changed.
  std::atomic<w32::DWORD> m_dwAsked{0};
  // Bit c: the last request for channel c failed, at m_dwFailedTick.
  std::atomic<w32::DWORD> m_dwFailed{0};
  std::atomic<w32::DWORD> m_dwFailedTick{0};
  // A failure's box was posted to the window and is not closed yet.
  std::atomic<bool> m_fFailureBoxOpen{false};
  std::atomic<w32::DWORD> m_dwRequestsSent{0};
  std::atomic<w32::DWORD> m_dwRequestsFailed{0};
  w32::HANDLE m_hThread = 0;
  w32::HANDLE m_hWake = 0;  // auto-reset: new requests are pending
  std::atomic<bool> m_fStop{false};
};
