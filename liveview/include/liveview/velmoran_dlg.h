// The main window of the live picture, in the form the live view needs now:
// a captionless 722 x 608 window laid out by layout row 0, the texts of its
// status area, its start (shared-state links, display buffer, start events)
// and the frame drawing that the message-dispatch thread runs for every
// decoded frame through GetDC, its orderly shut-down (life-time end) and
// the re-login's status codes. Its skin, controls and full screen come with
// the main window; its other private messages are recorded and otherwise
// left without effect (the alarm sound among them).
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "afx/cstring.h"
#include "w32/base.h"
#include "w32/gdi.h"
#include "w32/surface.h"

class CVelmoranDlg {
 public:
  // Clears w_LayoutIndex and p_SystemSheet in the shared state.
  CVelmoranDlg();
  virtual ~CVelmoranDlg();
  CVelmoranDlg(const CVelmoranDlg&) = delete;
  CVelmoranDlg& operator=(const CVelmoranDlg&) = delete;

  // Creates the window on the calling thread, which then runs its messages.
  // 1, or 0 when it cannot be created.
  int Create();
  // Destroys the window (its owner thread only).
  void DestroyStandIn();

  // The start of the live picture: stores h_MainDialogHandle and
  // p_MainDialog, allocates p_DisplayBuffer for the work area, applies the
  // resolution setting to the layout, enables the channel bar and sets
  // h_StartToGetJpegImageEvent and h_StartConnectionTimerEvent. 1.
  int OnInitDialog();
  // Takes the window out of the shared state again.
  void Detach();

  // Replaces the status text under the status-text semaphore; nothing in
  // full screen. Callable from any thread. 1.
  int SetStatusText(const char* text);
  // Empties the two status-area texts (header and alarm texts).
  void ClearStatusTexts();
  // Draws the frame p_ShowImage (w_FrameWidth x w_FrameHeight, bottom-up
  // BGR rows) and sets h_FinishShowImageJobEvent; 0 without drawing when
  // the live video is not active. Runs on the message-dispatch thread.
  int DrawVideoFrame();
  // Shows or hides the control panel (nothing to show in this form). 1.
  int ShowToolPanel(int show);
  // The orderly shut-down: ends the alarm and manual recordings, the login
  // and process resources, saves the settings, ends the display thread and
  // destroys the window. 0 when a resource step fails, else 1.
  int DestroyWindow();
  // WM_SHOWSTATUS of the re-login thread: status code in lParam (seconds in
  // wParam for code 0). 0.
  w32::LRESULT OnShowStatus(w32::WPARAM wParam, w32::LPARAM lParam);

  // What the re-login thread calls on the window after a successful login,
  // in this order, then a repaint of the whole window. In this form they
  // refresh nothing but count their calls.
  void UpdateControlButtons();
  void ApplyLayout();
  void InvalidateAll();
  // Gives the PTZ-control button (control 8312) its first image, PTZ off;
  // FALSE when the window has no such button.
  w32::BOOL ShowPtzControlOff();
  int m_nControlButtonUpdates = 0;
  int m_nLayoutsApplied = 0;
  int m_nRepaints = 0;
  int m_nPtzOffShown = 0;

  // The window's client device context for the frame drawing, and its
  // release. Any thread may draw through it.
  virtual w32::HDC GetVideoDC();
  virtual void ReleaseVideoDC(w32::HDC hdc);
  // The picture's origin in the client area: words 12 and 13 of the layout row.
  virtual w32::POINT VideoOrigin() const { return {42, 96}; }

  // The image the picture is drawn into while there is no window.
  std::shared_ptr<w32::gdi::Surface> Surface() const { return m_Surface; }

  // Private messages received, in order (message, wParam).
  std::vector<std::pair<w32::UINT, w32::WPARAM>> ReceivedMessages();
  w32::LRESULT WindowProc(w32::UINT msg, w32::WPARAM wParam, w32::LPARAM lParam);

  w32::HWND m_hWnd = 0;
  CString m_strAlarmText;
  CString m_strHeaderText;
  CString m_strStatusText;
  w32::BOOL m_bFullScreen = 0;
  w32::BOOL m_bFullScreenPending = 0;
  w32::RECT m_rcWorkArea{0, 0, 1024, 768};

 protected:
  std::shared_ptr<w32::gdi::Surface> m_Surface;
  std::mutex m_MessageLock;
  std::vector<std::pair<w32::UINT, w32::WPARAM>> m_Received;
};

// The status-text lock: a process-wide semaphore (initial and maximum 1),
// created by its first user.
w32::HANDLE StatusTextSemaphore();

// Draws the hot-point mark into a bottom-up 24-bit image: a 17-pixel cross
// three pixels thick with corner ticks, centred at column x and row
// height - y from the bottom; pixels outside the image are skipped. 1.
int DrawCrossMark(w32::BYTE* image, int width, int height, w32::DWORD colour, int unused1, int x,
                  int y, int unused2, int unused3);

// Bytes of one DIB row of 24-bit pixels: width x 3 rounded up to four.
constexpr int DibRowBytes24(int width) { return (width * 3 + 3) & ~3; }

// The frame-rate and data-rate texts, kept between frames and streams.
CString LastFrameRateText();
CString LastDataRateText();
