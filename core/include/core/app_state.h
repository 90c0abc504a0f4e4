// The shared application state: one object, reached by every subsystem
// through g_lpApp, that holds the kernel objects and buffers of the live
// picture and of the process threads, the facts learned at login, the display
// state, the member objects of the live view, the recorders and the settings,
// and the device's configuration blocks.
//
// Members are plain fields without accessors. A handle or pointer member is 0
// exactly when its object does not exist; every release step skips a 0 and
// sets the member to 0 afterwards. The member objects are constructed in
// declaration order and destroyed in reverse order.
#pragma once

#include <atomic>
#include <mutex>

#include "afx/cstring.h"
#include "archive/alarm_record.h"
#include "archive/alarm_wave.h"
#include "archive/disc_burner.h"
#include "archive/pre_alarm_buffer.h"
#include "archive/sch_record.h"
#include "archive/user_record.h"
#include "config/link_item.h"
#include "config/sys_cfg.h"
#include "core/ping.h"
#include "core/setting_ini.h"
#include "core/trace_log.h"
#include "liveview/channel_bar.h"
#include "liveview/cmos_tool_bar.h"
#include "liveview/control_device.h"
#include "liveview/ctrl_file.h"
#include "liveview/display_layout_mode.h"
#include "liveview/frame_timer.h"
#include "liveview/function_button_group.h"
#include "liveview/rtph_parser.h"
#include "w32/base.h"

class CVelmoranDlg;
class MySystemDialog;

// Sizes of the system buffers.
constexpr w32::DWORD SOCKET_BUFFER_SIZE = 102400;   // one socket receive buffer
constexpr w32::DWORD SOCKET_BUFFER_BLOCK = 204800;  // both socket buffers
constexpr w32::DWORD IMAGE_BUFFER_SIZE = 1572864;   // one 24-bit frame slot
constexpr w32::DWORD SOCKET_DESCRIPTOR_SIZE = 72;   // one per socket buffer
constexpr w32::DWORD SOCKET_DESCRIPTOR_BLOCK = 144;
constexpr char APP_VERSION[] = "1.0.5.7";

// Binary device information; only the firmware upgrade reads it (the four
// kernel-version characters in the third word).
struct DeviceInfo {
  w32::DWORD dwWord[5];
  w32::BYTE bField6[6];
  w32::BYTE bByte1;
  w32::DWORD dwWord6, dwWord7;
  w32::WORD wWord1, wWord2, wWord3;
  w32::BYTE bByte2;
  w32::WORD wWord4;
  w32::BYTE bByte3;
};

class CAppState {
 public:
  CAppState();
  ~CAppState();
  CAppState(const CAppState&) = delete;
  CAppState& operator=(const CAppState&) = delete;

  // ---- process and worker threads, each with its thread id ----
  w32::HANDLE h_Process_KernelMessageThread = 0;
  w32::DWORD dw_Process_KernelMessageThreadId = 0;
  w32::HANDLE h_Process_Terminate_Thread = 0;
  w32::DWORD dw_Process_Terminate_ThreadId = 0;
  w32::HANDLE h_Process_Init_Thread = 0;
  w32::DWORD dw_Process_Init_ThreadId = 0;
  w32::HANDLE h_ConnectionThread = 0;
  w32::DWORD dw_ConnectionThreadId = 0;
  w32::HANDLE h_GetJpegImageThread = 0;
  w32::DWORD dw_GetJpegImageThreadId = 0;
  w32::HANDLE h_ComposeImageDataThread = 0;
  w32::DWORD dw_ComposeImageDataThreadId = 0;
  w32::HANDLE h_ShowImageDataThread = 0;
  w32::DWORD dw_ShowImageDataThreadId = 0;
  w32::HANDLE h_ReLoginThread = 0;
  w32::DWORD dw_ReLoginThreadId = 0;
  w32::HANDLE h_UpgradeFirmwareThread = 0;
  w32::DWORD dw_UpgradeFirmwareThreadId = 0;
  w32::HANDLE h_PlayAudioWavThread = 0;
  w32::DWORD dw_PlayAudioWavThreadId = 0;

  // ---- kernel objects of the process threads and the live view ----
  w32::HANDLE h_KernelMessageSemaphore = 0;  // initial 0, maximum 1
  w32::HANDLE h_KernelMailboxSemaphore = 0;  // initial 1, maximum 1
  w32::HANDLE h_Process_Notify_TerminateEvent = 0;
  w32::HANDLE h_Process_Reply_TerminateEvent = 0;
  w32::HANDLE h_Process_Notify_InitEvent = 0;
  w32::HANDLE h_Process_Reply_InitEvent = 0;
  w32::HANDLE h_NotifyGetJPEGImageThreadResetEvent = 0;
  w32::HANDLE h_FeedBackForNotifyResetEvent = 0;
  w32::HANDLE h_DetectServerEvent = 0;  // created with the state
  w32::HANDLE h_StartToGetJpegImageEvent = 0;
  w32::HANDLE h_EndofGetJpegImageEvent = 0;  // manual reset
  w32::HANDLE h_StartToShowImageEvent = 0;
  w32::HANDLE h_EndofShowImageEvent = 0;
  w32::HANDLE h_FinishShowImageJobEvent = 0;
  w32::HANDLE h_TimerEvent = 0;
  w32::HANDLE h_StartConnectionTimerEvent = 0;
  w32::HANDLE h_EndConnectionTimerEvent = 0;
  w32::HANDLE h_AudioBufferDoneEvent = 0;
  w32::HANDLE h_AudioStopEvent = 0;

  // ---- session flags ----
  CPing C_Ping;
  w32::BOOL f_StatusRepaint = 0;
  w32::BOOL f_Connected = 0;
  w32::BOOL f_SessionRunning = 0;
  // 1 off, 2 on; set on the window's thread, read by the frame drawing.
  std::atomic<w32::BYTE> b_HotPointState = 1;
  w32::WORD w_HotPointClickX = 0;
  w32::WORD w_HotPointClickY = 0;
  w32::POINT pt_MousePosition;
  // The mark position (first two words) and the frames that still show it:
  // set on the window's thread, read and counted down by the frame drawing.
  std::atomic<w32::WORD> w_HotPointRect[4] = {50, 50, 50, 50};
  std::atomic<w32::WORD> w_HotPointShowFrames{0};
  w32::BOOL f_MmxSupported = 0;
  // Set by the receive thread at the first frame, cleared by the tear-down;
  // read by the window, the recorders and the connection timer.
  std::atomic<w32::BOOL> f_VideoActive{0};
  w32::BYTE b_VideoStandard = 0;
  std::atomic<w32::LONG> dw_LifeTime{-1};  // minutes; -1 for no limit

  // ---- buffers, rings and the kernel mailbox ----
  w32::BYTE* p_SocketBuffer = nullptr;     // SOCKET_BUFFER_BLOCK
  w32::BYTE* p_Mp4DecodeBuffer = nullptr;  // IMAGE_BUFFER_SIZE
  w32::BYTE* p_ImageBuffer = nullptr;      // w_ImageBufferCount slots of IMAGE_BUFFER_SIZE
  w32::BYTE* p_DisplayBuffer = nullptr;    // allocated by the main window with new[]
  w32::BYTE* p_DrawBuffer = nullptr;       // IMAGE_BUFFER_SIZE
  w32::BYTE* p_ShowImage = nullptr;        // the slot handed to the frame drawing
  // 1 from the display thread's request to draw p_ShowImage until the slot
  // is given back (interlocked exchange only; see ReleaseShownImageSlot).
  w32::LONG f_ShowSlotHeld = 0;
  w32::HANDLE h_FreeSocketBufferSemaphore = 0;
  w32::HANDLE h_FilledSocketBufferSemaphore = 0;
  w32::HANDLE h_FreeImageBufferSemaphore = 0;
  w32::HANDLE h_FilledImageBufferSemaphore = 0;
  w32::WORD w_SocketBufferCount = 0;
  w32::WORD w_ImageBufferCount = 0;
  w32::WORD w_SocketWriteIndex = 0;
  w32::WORD w_SocketReadIndex = 0;
  w32::BYTE* p_SocketDescriptors = nullptr;  // SOCKET_DESCRIPTOR_BLOCK
  w32::WORD w_IxtalMp4DecodeIndex = 0;
  w32::WORD w_ImageWriteIndex = 0;
  w32::DWORD dw_KernelMessage = 0;
  // Pointer-sized, because a message may carry the address of a text.
  w32::DWORD_PTR dw_KernelMessageArg1 = 0;
  w32::DWORD_PTR dw_KernelMessageArg2 = 0;
  // Per image slot: milliseconds between the frame's time stamp and the
  // previous frame's (decode thread writes, display thread reads).
  w32::DWORD a_FrameIntervals[1] = {};

  // ---- display and live-view state ----
  w32::BYTE b_UserLevelRow = 0;
  w32::BYTE b_VideoMode = 0;  // 0 NTSC, 1 PAL
  // Written by the decode thread, read by the window's thread.
  std::atomic<w32::BYTE> b_SizeClass{0};
  std::atomic<w32::BYTE> b_AppliedSizeClass{0};
  w32::WORD w_CaptureWidth = 0;
  w32::WORD w_CaptureHeight = 0;
  w32::BYTE* p_CaptureBuffer = nullptr;  // IMAGE_BUFFER_SIZE
  w32::BOOL f_CaptureRequest = 0;
  w32::HANDLE h_CaptureSemaphore = 0;  // initial 0, maximum 1
  CAlarmWave C_AlarmWave;
  // Set by the window's alarm-sound handler, read by the receive thread's
  // frame header parser for every frame.
  std::atomic<w32::BOOL> f_AlarmAudioPlaying{0};
  w32::BOOL f_AlarmSoundStarted = 0;
  // Receive statistics, changed with interlocked operations only.
  w32::LONG dw_StatStartTick = 0;
  w32::LONG dw_StatBytes = 0;
  w32::LONG dw_StatReceived = 0;
  w32::LONG dw_StatFrames = 0;
  // The layout row: set by the decode thread on a size change, read by the
  // window's thread and the frame drawing.
  std::atomic<w32::WORD> w_LayoutIndex{0};
  // Set by SNAPSHOT on the window's thread, taken (exchanged) by the frame drawing.
  std::atomic<w32::BOOL> f_SnapshotRequest{0};

  // ---- login facts, versions and windows ----
  w32::WORD w_LoginResult = 0;  // 100 failed, 102 device busy, 30 success
  w32::WORD w_UserLevel = 0;    // 30 is the top level
  w32::HWND h_MainDialogHandle = 0;
  CVelmoranDlg* p_MainDialog = nullptr;
  CString str_FWVersion;
  CString str_BootVersion;
  CString str_2041Version;
  CString str_FPGAVersion;
  CString str_AppVersion{APP_VERSION};
  w32::DWORD dw_ConnectionSeconds = 0;
  w32::WORD w_DpiX = 96;
  w32::WORD w_DpiY = 96;
  float fl_UIScale = 1.0f;
  w32::BYTE b_TurboRepeatStep = 5;
  w32::BOOL f_PowerState = 0;
  w32::HMODULE h_LanguageModule = 0;
  w32::HDC h_DrawDC = 0;
  w32::HBITMAP h_DrawBitmap = 0;

  // ---- member objects and feature state ----
  CControlDevice C_ControlD;
  LinkItem UserAccount[5];
  w32::BOOL f_PtzTurbo = 0;
  w32::BYTE b_FrameCodec = 4;
  w32::WORD w_LanguageId = 0;
  w32::DWORD dw_CtrlRecordCount = 0;
  DeviceKeyRecord* p_CtrlRecords = nullptr;
  w32::DWORD dw_RetrState = 0;
  w32::DWORD dw_ActionPresetState = 0;
  w32::WORD w_FrameWidth = 0;
  w32::WORD w_FrameHeight = 0;
  // The image-setting record no configuration option carries: byte 2 the
  // resolution code (0 or 4), bytes 4-5 a rate code, bytes 7-10 width and
  // height codes, byte 11 the quality, byte 12 a flag. Only the settings
  // sheet reads and writes it.
  w32::BYTE b_ImageSetting[16] = {};
  w32::DWORD dw_FpsLastFrames = 0;
  w32::DWORD dw_FpsFrames = 0;
  CPreAlarmBuffer C_PreAlarmBuffer;
  CAlarmRecord C_AlarmRecord;
  CUserRecord C_UserRecord;
  CSchRecord C_SchRecord;
  CRtphParser C_RtphParser;
  w32::BOOL f_NewFrameHeader = 0;
  CDebugTrace C_DebugTrace;
  // The device's clock from the frame headers: written by the receive
  // thread, read by the window's painting, both under st_DvrTimeLock.
  w32::SYSTEMTIME st_DvrTime;
  std::mutex st_DvrTimeLock;
  w32::BYTE b_ShowDvrTime = 0;
  w32::DWORD dw_CapabilityBits = 0;
  w32::LONG dw_VideoLossFlag = 0;  // interlocked exchange only
  CSettingINI C_SettingINI;

  // ---- device identity ----
  CString str_ProductID;
  char str_MacAddress[12] = {};  // not terminated
  CString str_HostName;
  w32::BYTE b_MultiChannel = 0;
  CString str_DeviceName;
  DeviceInfo DeviceInfoRecord = {};

  // ---- configuration blocks ----
  SysCfgBlockSet SysCfgBlocks = {};

  // ---- member objects of the main window's subsystems ----
  CDisplayLayoutMode C_DisplayLayoutMode;
  CChannelBar C_ChannelBar;
  CFunctionButtonGroup C_FunctionButtonGroup;
  CFrameTimer C_FrameTimer;
  // Network-backup download state: its counters and the player hand-off mutex.
  w32::DWORD dw_PlayerProcessId = 0;
  w32::HWND h_PlayerWindow = 0;
  w32::DWORD dw_PlayerReady = 0;
  w32::DWORD dw_PlayerStopped = 0;
  w32::DWORD dw_PlayerNotifyBytes = 0;
  w32::DWORD dw_PlayerLaunched = 0;
  w32::HANDLE h_PlayerMutex = 0;
  char sz_PlayerMutexName[32] = {};
  CDiscBurner C_DiscBurner;
  MySystemDialog* p_SystemSheet = nullptr;
  w32::BOOL f_SheetOpen = 0;
  CCmosToolBar C_CmosToolBar;
};

// The one shared state; valid from InitKernelObject to the end of the program's exit.
extern CAppState* g_lpApp;

// Creates the shared state, points g_lpApp at it, creates its detection
// event, begins the frame timer's period, loads and links "CtrlFile.ini" and
// clears the session cookie. 1 done; 0 when the object cannot be allocated or
// the key file cannot be read (g_lpApp then still points at the object).
int InitKernelObject();
// Deletes the shared state and clears g_lpApp.
void DeleteKernelObject();

// The system buffers: socket buffers, decode buffer, image slot, socket
// descriptors, the pre-alarm pool and the recorders' work buffers, the
// drawing and capture buffers. 1 when all were allocated; buffers that
// already exist are kept.
int AllocateSystemBuffer();
// Frees every system buffer that exists (and the alarm list's record copy). Returns 1.
int FreeSystemBuffer();
// The ring semaphores, the capture semaphore and the recorders' kernel
// objects; the ring indexes start again at 0. Returns 1.
int InitialSemaphore();
// Closes what InitialSemaphore created. Returns 1.
int FreeSemaphore();

// ---- texts shared by the login threads and every command sender ----
// The session cookie: at most 63 characters and a terminator; sent as
// `Cookie` with every command once the first byte is not 0.
constexpr int SESSION_COOKIE_SIZE = 64;
extern char g_szSessionCookie[SESSION_COOKIE_SIZE];
// Guards g_szSessionCookie, the settings' server address text and its
// host-name copy: the login threads write them while other threads read them.
std::mutex& SessionTextLock();
// A copy of the cookie taken under the lock.
CString GetSessionCookie();
// Replaces the cookie by at most 63 bytes of `value` (n bytes long), always terminated.
void SetSessionCookie(const char* value, std::size_t n);
void ClearSessionCookie();
