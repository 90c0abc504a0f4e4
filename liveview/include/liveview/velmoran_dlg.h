// The skinned main window. It is a dialog (template 102, an empty
// captionless popup) whose every control is made at run time from the skin
// tables: its start asks the device for its information, fills the
// linked-unit list, builds the title, channel, model, function, power and
// panel buttons, places and shapes itself by the layout row and releases the
// live picture. It paints its skin and status area, draws the frames the
// message-dispatch thread hands it (through GetDC), handles the connection,
// alarm-sound, record, snapshot and settings buttons, full screen, the
// control panel and dragging from anywhere, and shuts down in order.
//
// Worker threads reach it only through SetStatusText and friends (under
// the status-text lock) and by posting the private messages of
// liveview/window_messages.h; controls are touched on its own thread only.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "afx/afxcmn.h"
#include "afx/afxwin.h"
#include "afx/cstring.h"
#include "liveview/main_window_tables.h"
#include "ui/vtx_button.h"
#include "w32/base.h"
#include "w32/gdi.h"
#include "w32/surface.h"

constexpr w32::UINT IDD_ABOUTBOX = 100;
constexpr w32::UINT IDD_VELMORAN_DIALOG = 102;
constexpr w32::UINT IDI_VELMORAN_ICON = 282;

// Control ids of the main window.
enum : int {
  IDC_AV_SWITCH = 1001,
  IDC_CONNECT = 1002,
  IDC_SNAPSHOT = 1004,
  IDC_RECORD = 1005,
  IDC_SYSTEM_CONFIG = 1006,
  IDC_RESOLUTION = 1007,
  IDC_IMAGE_QUALITY = 1008,
  IDC_COLOUR = 999,
  IDC_PANEL_EXPAND = 8192,
  IDC_PANEL_COLLAPSE = 8193,
  IDC_TITLE_MINIMIZE = 8200,
  IDC_TITLE_FULLSCREEN = 8201,
  IDC_TITLE_CLOSE = 8202,
  IDC_TITLE_APPINFO = 8203,
  IDC_POWER = 8311,
  IDC_PTZ_CONTROL = 8312,
  IDC_TURBO = 8310,
  IDC_RETR = 8331,
  IDC_ACTION_PRESET = 8356,
  IDC_SLOW_FORWARD = 8231,
  ID_FIT_SCREEN = 32773,
};

// Registers templates 100 and 102 and icon 282 (once).
void RegisterMainWindowResources();

// The about box: the program icon, two lines of text and OK.
class CAboutBoxDialog : public CDialog {
 public:
  explicit CAboutBoxDialog(CWnd* parent = nullptr);
  ~CAboutBoxDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};

class CVelmoranDlg : public CDialog {
 public:
  // Builds the dialog from template 102 and its buttons; clears
  // w_LayoutIndex and p_SystemSheet in the shared state.
  explicit CVelmoranDlg(CWnd* parent = nullptr);
  ~CVelmoranDlg() override;

  // Creates the window modeless and shows it (the application runs it
  // modal instead). OnInitDialog runs inside.
  using CDialog::Create;
  w32::BOOL Create(CWnd* parent = nullptr);
  // The orderly shut-down: finishes the recordings, stops the login and
  // process resources, saves "Setting.ini", ends the display thread and
  // destroys the window. FALSE when a stop step fails.
  w32::BOOL DestroyWindow() override;
  // Takes the window out of the shared state (h_MainDialogHandle, p_MainDialog).
  void DetachFromState();

  // ---- start and device information ----
  // The start of the window, step by step; 1 when the window was built, 0
  // when it stopped early (the window then shows "Send command to device is
  // failed !!" with a working close button).
  w32::BOOL OnInitDialog() override;

  // ---- layout and skins ----
  int LoadBackgroundBitmaps();
  int LoadButtonSkins(int layoutIndex, int all);
  int LoadPanelSkinNtscVga();
  int LoadPanelSkinNtscQvga();
  int LoadPanelSkinPalVga();
  int LoadPanelSkinPalQvga();
  int ApplySkinNtscVga();
  int ApplySkinNtscQvga();
  int ApplySkinPalVga();
  int ApplySkinPalQvga();
  int ApplyLayout();
  int UpdateControlButtons();
  int ShowToolPanel(int show);
  void InvalidateAll();

  // ---- painting and status ----
  // Replaces the status text under the status-text lock and repaints the
  // status bar; nothing in full screen. Any thread. 1 (0 when the wait for
  // the lock was interrupted).
  int SetStatusText(const char* text);
  // A failure text (a recording stopped by a failed write): set as
  // SetStatusText sets a text, and kept for kFailureTextHoldMs of the
  // layer's clock against the frame-rate texts, which would replace it
  // within two seconds, before it could be read. Any other text replaces it
  // at once. Any thread.
  int SetFailureText(const char* text);
  static constexpr w32::DWORD kFailureTextHoldMs = 10000;
  // The texts and online users that the status area shows (texts' lock held).
  CString StatusAreaKey() const;
  // What the status area and the information box show is no longer known
  // (the picture covered them): the next change paints them. Window's thread.
  void ForgetShownAreas();
  // The alarm and header texts, under the same lock. Any thread.
  void SetAlarmText(const CString& text);
  void SetHeaderText(const CString& text);
  void ClearStatusTexts();
  // Copies of the three texts taken under the lock.
  CString StatusText();
  CString AlarmText();
  CString HeaderText();

  // ---- frame drawing (message-dispatch thread) ----
  // Draws p_ShowImage (w_FrameWidth x w_FrameHeight, bottom-up BGR rows)
  // and sets h_FinishShowImageJobEvent; 0 without drawing when the live
  // video is not active.
  int DrawVideoFrame();
  // The rate texts over the period that ends `now` (`elapsed` ms long), the
  // period restarted and the status text set; for the frame drawing and, when
  // no frame was drawn for two seconds, for the rate timer.
  void UpdateRateTexts(w32::DWORD now, w32::DWORD elapsed, bool videoLoss);
  virtual w32::HDC GetVideoDC();
  virtual void ReleaseVideoDC(w32::HDC hdc);
  // The picture's origin in the client area: words 12 and 13 of the layout row.
  virtual w32::POINT VideoOrigin() const;
  // The image the picture is drawn into while there is no window.
  std::shared_ptr<w32::gdi::Surface> Surface() const { return m_Surface; }

  // ---- connection, alarm sound and shut-down ----
  w32::LRESULT OnShowStatus(w32::WPARAM wParam, w32::LPARAM lParam);
  w32::LRESULT OnPlayAlarmAudio(w32::WPARAM wParam, w32::LPARAM lParam);
  // The re-login thread's PTZ-control reset: the button shows PTZ off.
  w32::BOOL ShowPtzControlOff();

  // Private messages received, in order (message, wParam): a record for
  // tests of the drawing, which posts to the window.
  std::vector<std::pair<w32::UINT, w32::WPARAM>> ReceivedMessages();

  // ---- members ----
  CVtxButton m_TitleButtons[4];
  CVtxButton m_ChannelButtons[19];
  CVtxButton m_ModelButtons[kModelButtonCount];
  CVtxButton m_GroupButtons[10];
  CVtxButton m_PanelExpandButton;
  CVtxButton m_PanelCollapseButton;
  CVtxButton m_PowerButton;
  CToolTipCtrl* m_pToolTip = nullptr;

  // A skin bitmap with its size.
  struct SkinBitmap {
    w32::HBITMAP handle = 0;
    int width = 0, height = 0;
  };
  SkinBitmap m_hBackground[6], m_hBackgroundExpanded[6], m_hStatusBarBitmap[6];
  SkinBitmap m_hOnlineUserIcon, m_hAlarmIcon;
  w32::HICON m_hIcon = 0;
  w32::RECT m_rcWorkArea{0, 0, 1024, 768};
  w32::BOOL m_bPanelExpanded = 0;
  std::atomic<w32::BOOL> m_bFullScreen{0};
  std::atomic<w32::BOOL> m_bFullScreenPending{0};
  // Held by the frame drawing while it puts a full-screen frame on the
  // window and by the window's thread while it ends full screen.
  std::mutex m_csFullScreen;
  std::mutex m_csSkin;  // held while a PTZ panel skin is reloaded
  CString m_strStatusText;
  // Set while the status text is a failure text; the tick count it was set
  // at (both under the texts' lock).
  bool m_bFailureTextShown = false;
  w32::DWORD m_dwFailureTextTick = 0;
  CString m_strHeaderText;
  CString m_strAlarmText;
  // What the status area showed when it was last painted whole (under the
  // texts' lock; empty: not known) and what the information box was last
  // invalidated for: an unchanged one is not painted again.
  CString m_strStatusAreaShown;
  CString m_strInfoBoxShown;
  // 1: the information box shows the recorder's clock or name; 0: the address.
  int m_nShowTime = 0;
  // Set once the alarm's sound was asked for (started, or said to be
  // unloadable) and not yet stopped by the alarm's end.
  w32::BOOL m_bAlarmAudioRequested = 0;
  // Set while the box saying that the alarm sound cannot be loaded is up.
  bool m_bAlarmAudioBoxUp = false;
  // 1 after a start that went through every step.
  std::atomic<w32::BOOL> m_bStarted{0};
  // Set while the close's settings box is up: a close request that arrives
  // meanwhile is not a second close.
  bool m_bClosing = false;
  // Tick count of the last frame drawn (the rate timer's check for a stall).
  std::atomic<w32::DWORD> m_dwLastFrameDrawnTick{0};
  // The one-second timer that keeps the frame rate true while no frame comes.
  static constexpr w32::UINT_PTR kRateTimerId = 0x4652;
  // The "RETR" value of the device information.
  w32::BYTE m_bRetrValue = 0;

  // ---- remote keys, PTZ, picture settings, sensor toolbar, playback search ----
  // (handlers of the device-control issue; their bodies live in their own files)
  // BEGIN device-control handlers
  // ---- Driving the device: remote keys, channel selection, PTZ, picture
  // settings, playback search (velmoran_keys.cpp, ptz_control.cpp,
  // picture_settings.cpp, playback_search_dlg.cpp). Command handlers of the
  // main window's buttons, run on the window's own thread.
  // The 830T's sensor toolbar, placed where it docks to the centred window.
  void CreateSensorToolBar();
  // Places the toolbar for the window's size while no move has docked it
  // (SetWindowPos flags).
  void PlaceSensorToolBar(w32::UINT flags);
  // Set once the window's move has docked the sensor toolbar to its left edge.
  w32::BOOL m_bSensorToolBarDocked = 0;
  // Channel bar buttons: "DVR", channels 1-16, page left and right.
  void OnChannelDvr();
  void OnChannel(int channel);
  void OnChannelPageLeft();
  void OnChannelPageRight();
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
  // Guarded by m_MessageLock: the looks the device-driving handlers set.
  std::map<int, int> m_DriveButtonImages;
  std::map<int, CString> m_DriveButtonTips;
  std::map<int, CString> m_DriveButtonBitmaps;
  // END device-control handlers

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  w32::BOOL PreTranslateMessage(w32::MSG* msg) override;
  w32::BOOL OnChildNotify(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam,
                          w32::LRESULT* result) override;
  w32::LRESULT WindowProc(w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) override;
  void OnCancel() override;
  void OnOK() override;

  afx_msg void OnPaint();
  afx_msg w32::BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg void OnTimer(w32::UINT_PTR id);
  afx_msg void OnSysCommand(w32::UINT id, w32::LPARAM lParam);
  afx_msg void OnMouseMove(w32::UINT flags, CPoint point);
  afx_msg void OnLButtonDown(w32::UINT flags, CPoint point);
  afx_msg void OnLButtonUp(w32::UINT flags, CPoint point);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSize(w32::UINT type, int cx, int cy);
  afx_msg void OnMoving(w32::UINT side, w32::RECT* rect);

  afx_msg void OnMinimizeButton();
  afx_msg void OnFullScreenButton();
  afx_msg void OnCloseButton();
  afx_msg void OnAppInfoButton();
  afx_msg void OnCameraToolButton();
  afx_msg void OnCameraToolButtonDown();
  afx_msg void OnFitScreen();
  afx_msg void OnLogin();
  afx_msg void OnAvSwitch();
  afx_msg void OnRecord();
  afx_msg void OnSnapshoot();
  afx_msg void OnSystemConfig();
  afx_msg void OnChannelButton(w32::UINT id);

  afx_msg w32::LRESULT OnShowStatusMessage(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnPlayAlarmAudioMessage(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnShowRecording(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnReconnect(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnNothing(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnCloseRequest(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnShowMessage(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnUpdateInfoArea(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnSizeClassChanged(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnChannelChanged(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnRetrStateChanged(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnApplyFullScreen(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnReloginDone(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnButtonImage(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnStartFailed(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnChannelRequestFailed(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnRecordingEnded(w32::WPARAM recorder, w32::LPARAM writeFailed);
  afx_msg w32::LRESULT OnClearAlarmText(w32::WPARAM wParam, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnAlarmListFailed(w32::WPARAM result, w32::LPARAM lParam);
  afx_msg w32::LRESULT OnAlarmNotRecorded(w32::WPARAM wParam, w32::LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Start steps 6-10 and 12-16: the device information and the blocks.
  void ReadDeviceInformation(const char* reply);
  void PatchConfigBlocks();
  // The failed start's window: the layout row's size and shape, the title
  // buttons, and the failure text posted to itself.
  void ShowStartFailure();
  void CreateTitleButtons();
  void LoadTitleSkins();
  // Moves and sizes the window to words `at`..`at`+3 of the layout row,
  // with a rounded region of the given corner.
  void PlaceWindow(int at, int corner, bool centre);
  // Places and shows the present model buttons of the current type.
  void LayoutModelButtons(bool panelRuleLevels);
  void HideModelButtons();
  void LoadPanelSkin(int mode);
  void LoadPanelButtons(int mode);
  void UpdateTooltip(CWnd* button, const char* text);
  // The function-group button of a control id, or null.
  CVtxButton* GroupButton(int id);
  void InvalidatePanelStrip();
  void LeaveFullScreen(bool showChannels);
  void StopSoundThread();
  void StopReloginThread();
  // The recorders report to this window through its own queue from here on
  // (WM_RECORDINGENDED, WM_CLEARALARMTEXT, WM_ALARMLISTFAILED,
  // WM_ALARMNOTRECORDED).
  void InstallRecorderHooks();
  // The record button's image and tooltip as the manual recorder stands,
  // or as given.
  void ShowRecordButtonState();
  void ShowRecordButton(bool recording);
  // How a status text stands to a failure text shown: a failure text
  // replaces every text and is kept against the rate texts for a while; a
  // rate text ("FR:..." or "Video Loss!") waits until then; any other text
  // replaces every text.
  enum class StatusKind { kPlain, kFailure, kRate };
  int PutStatusText(const char* text, StatusKind kind);

  std::shared_ptr<w32::gdi::Surface> m_Surface;
  std::mutex m_MessageLock;
  std::vector<std::pair<w32::UINT, w32::WPARAM>> m_Received;
};

// The status-text lock: a process-wide semaphore (initial and maximum 1),
// created once (thread-safe) with the first main window.
w32::HANDLE StatusTextSemaphore();

// The R.E.T.R. button's image and tooltip for a state change: image 0 with
// the second caption when the state held before was set, else image 1 with
// the first.
int RetrButtonImage(w32::BYTE heldState);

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
