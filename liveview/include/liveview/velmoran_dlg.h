// The main window of the live picture, in the form the live view needs now:
// a captionless 722 x 608 window laid out by layout row 0, the texts of its
// status area, its start (shared-state links, display buffer, start events)
// and the frame drawing that the message-dispatch thread runs for every
// decoded frame through GetDC, its orderly shut-down (life-time end) and
// the re-login's status codes. Its skin, controls and full screen come with
// the main window; its other private messages are recorded and otherwise
// left without effect (the alarm sound among them).
#pragma once

#include <map>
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

  // Replaces the status text under the status-text semaphore (always held;
  // no time-out) and repaints the status bar of the layout row; nothing in
  // full screen. Callable from any thread. 1, or 0 when the wait was
  // interrupted (the thread is being ended).
  int SetStatusText(const char* text);
  // The alarm and header texts, written under the status-text lock (the
  // painting reads all three texts under it). Callable from any thread.
  void SetAlarmText(const CString& text);
  void SetHeaderText(const CString& text);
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
  // Sizes and shapes the window by the layout row (see PlaceWindow).
  void ApplyLayout();
  // Gives the window the layout row's size for the panel state and a
  // rounded region (corner ellipse 15 x 15); repaints it.
  void PlaceWindow();
  void InvalidateAll();
  // Gives the PTZ-control button (control 8312) its first image, PTZ off;
  // FALSE when the window has no such button.
  w32::BOOL ShowPtzControlOff();
  int m_nControlButtonUpdates = 0;
  int m_nLayoutsApplied = 0;
  int m_nRepaints = 0;
  int m_nPtzOffShown = 0;

  // ---- Driving the device: remote keys, channel selection, PTZ, picture
  // settings, playback search (velmoran_keys.cpp, ptz_control.cpp,
  // picture_settings.cpp, playback_search_dlg.cpp). Command handlers of the
  // main window's buttons, run on the window's own thread.
  // The handler of a command id of these buttons; false for other ids.
  bool OnDriveCommand(w32::UINT id);
  void OnChannelDvr();
  void OnChannel(w32::BYTE channel);       // channel buttons 1-16
  void OnDvrKey(int keyIndex, int turbo);  // key buttons, by key-file slot
  void OnDvrKeyMenu();
  // Key buttons (id: key-file slot).
  void OnDvrKeyCh1();
  void OnDvrKeyCh2();
  void OnDvrKeyCh3();
  void OnDvrKeyCh4();
  void OnDvrKeyCh5();
  void OnDvrKeyCh6();
  void OnDvrKeyCh7();
  void OnDvrKeyCh8();
  void OnDvrKeyCh9();
  void OnDvrKeyCh10();
  void OnDvrKeyCh11();
  void OnDvrKeyCh12();
  void OnDvrKeyCh13();
  void OnDvrKeyCh14();
  void OnDvrKeyCh15();
  void OnDvrKeyCh16();
  void OnDvrKeyPip8322();
  void OnDvrKeyQuad8321();
  void OnDvrKey4Cut();
  void OnDvrKey9Cut();
  void OnDvrKey16Cut();
  void OnDvrKeyPip8280();
  void OnDvrKeyPop();
  void OnDvrKeyMultiCut();
  void OnDvrKeyAuto();
  void OnDvrKeyEsc();
  void OnDvrKeyVcr();
  void OnDvrKeyLive();
  void OnDvrKeyQuad8287();
  void OnDvrKeyFreeze();
  void OnDvrKeyZoomTele();
  void OnDvrKeyZoomWide();
  void OnDvrKeyFocusNear();
  void OnDvrKeyFocusFar();
  void OnDvrKeyPlus();
  void OnDvrKeyMinus();
  void OnDvrKeyRemoteRecord();
  void OnDvrKeyReboot();
  void OnDvrKeyEscape();
  void OnDvrKeyEnter8326();
  void OnDvrKeyStopRecord();
  void OnDvrKeyRecord8328();
  void OnDvrKeyZoom();
  void OnDvrKeySelect();
  void OnDvrKeyLock();
  void OnDvrKeySearch();
  void OnDvrKeyEnter8225();
  void OnDvrKeyStop();
  void OnDvrKeyRecord8227();
  void OnDvrKeyFastRewind();
  void OnDvrKeyFastForward();
  void OnDvrKeyPause();
  void OnDvrKeySlowForward();
  void OnDvrKeyPlay();
  void OnDvrKeyLeft();
  void OnDvrKeyUp();
  void OnDvrKeyDown();
  void OnDvrKeyRight();
  void OnDvrKeyContinuousZoomIn();
  void OnDvrKeyContinuousZoomOut();
  void OnDvrKeyDigitalZoom();
  void OnDvrKeySet();
  void OnDvrKeySequence();
  // Channel buttons.
  void OnChannel1();
  void OnChannel2();
  void OnChannel3();
  void OnChannel4();
  void OnChannel5();
  void OnChannel6();
  void OnChannel7();
  void OnChannel8();
  void OnChannel9();
  void OnChannel10();
  void OnChannel11();
  void OnChannel12();
  void OnChannel13();
  void OnChannel14();
  void OnChannel15();
  void OnChannel16();
  void OnPower();
  void OnRetr();
  void OnActionPreset();
  void OnSearchDvrVideoData();
  void OnHotPoint();
  void OnMenuPtzHotPoint();
  // PTZ control.
  int QueryPtzSetting();
  void OnPtzControl();
  void OnPtzTurbo();
  w32::LRESULT OnHotPointClick(w32::WPARAM wParam, w32::LPARAM lParam);
  w32::LRESULT OnPtzControlReset(w32::WPARAM wParam, w32::LPARAM lParam);
  // Picture settings.
  void OnResol();
  void OnQuility();
  void OnColorAdjust();
  // The skinned buttons these handlers change the look and tooltip of: a
  // button id, the image index and the tooltip text. The window installs
  // them as its buttons exist; without a button only the state changes.
  void SetDriveButtonImage(int id, int image);
  void SetDriveButtonTip(int id, const char* text);
  void ReloadDriveButton(int id, const char* normal, const char* over);
  // What they last set per button id (-1 / empty when never).
  int DriveButtonImage(int id);
  CString DriveButtonTip(int id);
  CString DriveButtonBitmap(int id);
  // The tooltip control whose tips SetDriveButtonTip updates (tools by window).
  w32::HWND m_hDriveToolTip = 0;
  // ---- end of the device-driving block

  // The window's client device context for the frame drawing, and its
  // release. Any thread may draw through it.
  virtual w32::HDC GetVideoDC();
  virtual void ReleaseVideoDC(w32::HDC hdc);
  // The picture's origin in the client area: words 12 and 13 of the layout row.
  virtual w32::POINT VideoOrigin() const;

  // The image the picture is drawn into while there is no window.
  std::shared_ptr<w32::gdi::Surface> Surface() const { return m_Surface; }

  // Loads the background, expanded background and status-bar bitmaps of
  // layout modes 4, 1, 0, 5, 3, 2 and the online-user and alarm icons from
  // "BMP\..." under the current folder; 0 at the first file that fails
  // (the later ones stay empty).
  int LoadBackgroundBitmaps();
  // WM_PAINT: the background of the layout row, the status bar with its
  // texts (the status text under the status-text lock), the alarm icon and
  // number, the information box and the sunken frame around the picture.
  void OnPaint();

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
  w32::BOOL m_bPanelExpanded = 0;
  // 1: the information box shows the recorder's clock or name; 0: the address.
  int m_nShowTime = 0;

  // A skin bitmap with its size.
  struct SkinBitmap {
    w32::HBITMAP handle = 0;
    int width = 0, height = 0;
  };
  SkinBitmap m_hBackground[6], m_hBackgroundExpanded[6], m_hStatusBarBitmap[6];
  SkinBitmap m_hOnlineUserIcon, m_hAlarmIcon;

 protected:
  std::shared_ptr<w32::gdi::Surface> m_Surface;
  std::mutex m_MessageLock;
  std::vector<std::pair<w32::UINT, w32::WPARAM>> m_Received;
  // Guarded by m_MessageLock: the looks the device-driving handlers set.
  std::map<int, int> m_DriveButtonImages;
  std::map<int, CString> m_DriveButtonTips;
  std::map<int, CString> m_DriveButtonBitmaps;
};

// The status-text lock: a process-wide semaphore (initial and maximum 1),
// created once (thread-safe) with the first main window.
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
