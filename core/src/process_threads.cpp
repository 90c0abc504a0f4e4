// The process threads, the kernel mailbox and the build and tear-down of the
// live view's threads.
#include "core/process_threads.h"

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/blocking_socket.h"
#include "core/login_exchange.h"
#include "core/program_folder.h"
#include "core/text_helpers.h"
#include "core/trace_log.h"
#include "liveview/live_threads.h"
#include "liveview/velmoran_dlg.h"
#include "liveview/window_messages.h"
#include "w32/fs.h"
#include "w32/gdi.h"
#include "w32/kernel.h"
#include "w32/proc.h"

using w32::DWORD;
using w32::HANDLE;

namespace {

constexpr std::size_t kStack = 1000;
constexpr w32::UINT IDS_LOAD_ALARM_AUDIO_FAILED = 4096;
constexpr w32::UINT IDS_EXECUTE_PLAYER_FAILED = 4108;

void CloseAndClear(HANDLE& h) {
  if (h) {
    w32::CloseHandle(h);
    h = 0;
  }
}

HANDLE AutoEvent() { return w32::CreateEvent(nullptr, w32::FALSE, w32::FALSE, nullptr); }

// One build or tear-down of the login resources at a time: a rebuild that
// comes while a tear-down still runs (or the reverse, when the requester's
// wait ran out) waits for it instead of creating and closing the same
// handles alongside it. Recursive, so a tear-down may call ExitLoginResource.
w32::CRITICAL_SECTION g_loginResourceLock;

class LoginResourceGuard {
 public:
  LoginResourceGuard() { w32::EnterCriticalSection(&g_loginResourceLock); }
  ~LoginResourceGuard() { w32::LeaveCriticalSection(&g_loginResourceLock); }
  LoginResourceGuard(const LoginResourceGuard&) = delete;
  LoginResourceGuard& operator=(const LoginResourceGuard&) = delete;
};

// True while any thread of a login-resource build is left.
bool LoginThreadsLeft(const CAppState* app) {
  return app->h_ConnectionThread || app->h_GetJpegImageThread || app->h_ComposeImageDataThread ||
         app->h_ShowImageDataThread || app->C_AlarmRecord.m_hThread || app->C_UserRecord.m_hThread;
}

HANDLE Start(w32::LPTHREAD_START_ROUTINE routine, std::size_t stack, DWORD* id,
             w32::LPVOID param = nullptr) {
  return w32::CreateThread(nullptr, stack, routine, param, 0, id);
}

// Kernel code 1: the stream ended; tear the live view down and log in again.
void ImageTimeOut(CAppState* app) {
  app->C_AlarmRecord.ExitRecord();
  app->C_SchRecord.StopRecord();
  TraceLogWrite("case Get_Image_TimeOut_Message");
  w32::SetEvent(app->h_Process_Notify_TerminateEvent);
  w32::WaitForSingleObject(app->h_Process_Reply_TerminateEvent, 10000);
  app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kLinkButton, 1);
  if (app->p_MainDialog) app->p_MainDialog->ClearStatusTexts();
  StopThreadWithin(app->h_ReLoginThread, 30);
  app->h_ReLoginThread = Start(ReLoginThread, 200, &app->dw_ReLoginThreadId, app->p_MainDialog);
  // A re-login thread that cannot be created leaves the mailbox working (the
  // dispatcher frees the slot as for every other code): the operator can
  // still reconnect with the connect button.
  if (!app->h_ReLoginThread) TraceLogWrite("relogin thread is not created");
}

// Kernel code 4: loads the alarm clip of the settings anew with fresh
// playback events.
void ReloadAlarmSound(CAppState* app) {
  if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
  if (!app->C_AlarmWave.LoadWaveFile(app->C_SettingINI.m_strTriggerWavPath)) {
    AfxMessageBox(IDS_LOAD_ALARM_AUDIO_FAILED);
    return;
  }
  CloseAndClear(app->h_AudioBufferDoneEvent);
  CloseAndClear(app->h_AudioStopEvent);
  app->h_AudioBufferDoneEvent = AutoEvent();
  app->h_AudioStopEvent = AutoEvent();
  if (AlarmWaveBlock* block = app->C_AlarmWave.Block())
    block->hBufferDoneEvent = app->h_AudioBufferDoneEvent;
}

// Kernel code 5: stops a playing alarm sound.
void StopAlarmSound(CAppState* app) {
  if (!app->f_AlarmAudioPlaying) return;
  if (app->h_AudioStopEvent) w32::SetEvent(app->h_AudioStopEvent);
  app->f_AlarmAudioPlaying = 0;
}

// Kernel code 7: the player on a downloaded file.
void StartPlayerOnDownload(CAppState* app) {
  const char* file = reinterpret_cast<const char*>(app->dw_KernelMessageArg1);
  if (!StartPlayerProgram(file, "CONVERT=0",
                          w32::CREATE_DEFAULT_ERROR_MODE | w32::CREATE_NEW_PROCESS_GROUP |
                              w32::HIGH_PRIORITY_CLASS))
    AfxMessageBox(IDS_EXECUTE_PLAYER_FAILED);
}

}  // namespace

int StartPlayerProgram(const char* file, const char* extra, DWORD creationFlags) {
  const CString program = ProgramFolderFile(PLAYER_PROGRAM);
  std::vector<std::string> args;
  if (file && *file) {
    // The player takes a Linux path; a text that names no mapped drive goes
    // as written.
    std::string native = w32::fs::ResolvePath(file);
    if (native.empty()) native = file;
    if (native.size() >= PATH_MAX) {
      w32::SetLastError(w32::ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    args.push_back(native);
  }
  if (extra && *extra) {
    for (std::string& word : w32::proc::SplitCommandLine(extra)) args.push_back(word);
  }
  w32::PROCESS_INFORMATION info;
  if (!w32::proc::CreateProcessArgs(program.GetString(), args, creationFlags, &info)) return 0;
  // The player runs on its own; its handles are not kept.
  w32::CloseHandle(info.hThread);
  w32::CloseHandle(info.hProcess);
  return 1;
}

void PostKernelMessage(DWORD code, w32::DWORD_PTR arg1, w32::DWORD_PTR arg2) {
  CAppState* app = g_lpApp;
  w32::WaitForSingleObject(app->h_KernelMailboxSemaphore, w32::INFINITE);
  app->dw_KernelMessage = code;
  app->dw_KernelMessageArg1 = arg1;
  app->dw_KernelMessageArg2 = arg2;
  w32::ReleaseSemaphore(app->h_KernelMessageSemaphore, 1, nullptr);
}

void StopThreadWithin(HANDLE& thread, DWORD ms) {
  if (!thread) return;
  if (w32::WaitForSingleObject(thread, ms) != w32::WAIT_OBJECT_0) w32::TerminateThread(thread, 31);
  CloseAndClear(thread);
}

int InitProcessResource() {
  CAppState* app = g_lpApp;
  app->h_KernelMessageSemaphore = w32::CreateSemaphore(nullptr, 0, 1, nullptr);
  app->h_KernelMailboxSemaphore = w32::CreateSemaphore(nullptr, 1, 1, nullptr);
  HANDLE* events[] = {&app->h_Process_Notify_TerminateEvent,
                      &app->h_Process_Reply_TerminateEvent,
                      &app->h_Process_Notify_InitEvent,
                      &app->h_Process_Reply_InitEvent,
                      &app->h_NotifyGetJPEGImageThreadResetEvent,
                      &app->h_FeedBackForNotifyResetEvent,
                      &app->h_TimerEvent};
  for (HANDLE* e : events)
    if (!(*e = AutoEvent())) return 0;
  if (!app->h_KernelMessageSemaphore || !app->h_KernelMailboxSemaphore) return 0;
  app->h_Process_Terminate_Thread =
      Start(Process_Terminate_Thread, kStack, &app->dw_Process_Terminate_ThreadId);
  if (!app->h_Process_Terminate_Thread) return 0;
  app->h_Process_Init_Thread = Start(Process_Init_Thread, kStack, &app->dw_Process_Init_ThreadId);
  if (!app->h_Process_Init_Thread) return 0;
  app->h_Process_KernelMessageThread =
      Start(Process_KernelMessageThread, kStack, &app->dw_Process_KernelMessageThreadId);
  return app->h_Process_KernelMessageThread ? 1 : 0;
}

int ExitProcessResource() {
  CAppState* app = g_lpApp;
  app->C_FrameTimer.Stop();
  if (app->h_Process_KernelMessageThread) PostKernelMessage(KERNEL_EXIT);
  FreeCtrlRecords(app->p_CtrlRecords, app->dw_CtrlRecordCount);
  StopThreadWithin(app->h_UpgradeFirmwareThread, 10);
  StopThreadWithin(app->h_Process_KernelMessageThread, 20);
  StopThreadWithin(app->h_ReLoginThread, 30);
  // The frame drawing's memory context, then the bitmap that was selected
  // into it (the context's deletion lets it go). The dispatcher that drew
  // with them has ended above.
  if (app->h_DrawDC) {
    w32::DeleteDC(app->h_DrawDC);
    app->h_DrawDC = 0;
  }
  if (app->h_DrawBitmap) {
    w32::DeleteObject(app->h_DrawBitmap);
    app->h_DrawBitmap = 0;
  }
  for (HANDLE* h : {&app->h_DetectServerEvent, &app->h_Process_Notify_TerminateEvent,
                    &app->h_Process_Reply_TerminateEvent, &app->h_Process_Notify_InitEvent,
                    &app->h_Process_Reply_InitEvent, &app->h_NotifyGetJPEGImageThreadResetEvent,
                    &app->h_FeedBackForNotifyResetEvent, &app->h_TimerEvent,
                    &app->h_KernelMessageSemaphore, &app->h_KernelMailboxSemaphore})
    CloseAndClear(*h);
  StopThreadWithin(app->h_Process_Init_Thread, 500);
  StopThreadWithin(app->h_Process_Terminate_Thread, 500);
  // A rebuild that the re-login asked for after the live view was torn down
  // has been finished by now (the stop waits for the build's lock): its
  // threads go too, before the buffers and semaphores they use are freed.
  if (LoginThreadsLeft(app)) ExitLoginResource();
  CloseAndClear(app->h_PlayerMutex);
  return 1;
}

int InitLoginResource() {
  CAppState* app = g_lpApp;
  LoginResourceGuard guard;
  app->h_StartToGetJpegImageEvent = AutoEvent();
  app->h_EndofGetJpegImageEvent = w32::CreateEvent(nullptr, w32::TRUE, w32::FALSE, nullptr);
  app->h_StartConnectionTimerEvent = AutoEvent();
  app->h_EndConnectionTimerEvent = AutoEvent();
  if (!app->h_StartToGetJpegImageEvent || !app->h_EndofGetJpegImageEvent ||
      !app->h_StartConnectionTimerEvent || !app->h_EndConnectionTimerEvent)
    return 0;
  app->h_ConnectionThread = Start(Connection_Thread, kStack, &app->dw_ConnectionThreadId);
  if (!app->h_ConnectionThread) return 0;
  app->h_StartToShowImageEvent = AutoEvent();
  app->h_EndofShowImageEvent = AutoEvent();
  app->h_FinishShowImageJobEvent = AutoEvent();
  if (!app->h_StartToShowImageEvent || !app->h_EndofShowImageEvent ||
      !app->h_FinishShowImageJobEvent)
    return 0;
  app->b_FrameCodec = 0;
  app->h_GetJpegImageThread =
      Start(Jpeg_TCP_Get_Image_Data_Thread, 1024, &app->dw_GetJpegImageThreadId);
  if (!app->h_GetJpegImageThread) return 0;
  w32::SetThreadPriority(app->h_GetJpegImageThread, w32::THREAD_PRIORITY_HIGHEST);
  app->h_ComposeImageDataThread =
      Start(Jpeg_Compose_Image_Data_Thread, kStack, &app->dw_ComposeImageDataThreadId);
  app->h_ShowImageDataThread =
      Start(Jpeg_Show_Image_Data_Thread, kStack, &app->dw_ShowImageDataThreadId);
  if (!app->h_ComposeImageDataThread || !app->h_ShowImageDataThread) return 0;
  app->C_AlarmRecord.CreateThread(app->b_FrameCodec);
  app->C_UserRecord.CreateThread(app->b_FrameCodec);
  w32::SetThreadPriority(app->h_ShowImageDataThread, w32::THREAD_PRIORITY_HIGHEST);
  return 1;
}

int ExitLoginResource() {
  CAppState* app = g_lpApp;
  LoginResourceGuard guard;
  for (HANDLE h : {app->h_NotifyGetJPEGImageThreadResetEvent, app->h_EndofShowImageEvent,
                   app->h_EndofGetJpegImageEvent})
    if (h) w32::SetEvent(h);
  w32::Sleep(100);
  StopThreadWithin(app->h_PlayAudioWavThread, 10);
  StopThreadWithin(app->h_ConnectionThread, 30);
  if (app->h_GetJpegImageThread) {
    // A receiver that ends (or has ended) without answering, as one still
    // waiting for its start does, gives no answer to wait for.
    if (app->h_FeedBackForNotifyResetEvent) {
      const HANDLE answerOrEnd[2] = {app->h_FeedBackForNotifyResetEvent,
                                     app->h_GetJpegImageThread};
      w32::WaitForMultipleObjects(2, answerOrEnd, w32::FALSE, 2000);
    }
    StopThreadWithin(app->h_GetJpegImageThread, 500);
  }
  StopThreadWithin(app->h_ComposeImageDataThread, 30);
  CloseAndClear(app->h_StartToGetJpegImageEvent);
  if (app->h_EndofGetJpegImageEvent) w32::ResetEvent(app->h_EndofGetJpegImageEvent);
  StopThreadWithin(app->h_ShowImageDataThread, 1000);
  app->C_AlarmRecord.ExitThread();
  app->C_UserRecord.ExitThread();
  app->C_SchRecord.ExitThread();
  // The recorders' threads take h_EndofGetJpegImageEvent as the end of the
  // stream, so it is closed only once they are gone.
  CloseAndClear(app->h_EndofGetJpegImageEvent);
  for (HANDLE* h :
       {&app->h_StartToShowImageEvent, &app->h_EndofShowImageEvent, &app->h_FinishShowImageJobEvent,
        &app->h_StartConnectionTimerEvent, &app->h_EndConnectionTimerEvent,
        &app->h_AudioBufferDoneEvent, &app->h_AudioStopEvent})
    CloseAndClear(*h);
  return 1;
}

DWORD Process_KernelMessageThread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  for (;;) {
    if (w32::WaitForSingleObject(app->h_KernelMessageSemaphore, w32::INFINITE) !=
        w32::WAIT_OBJECT_0)
      continue;
    switch (app->dw_KernelMessage) {
      case Get_Image_TimeOut_Message:
        ImageTimeOut(app);
        break;
      case KERNEL_DRAW_FRAME:
        // Without a main window the frame is done at once, so the live
        // picture's chain keeps moving.
        if (app->p_MainDialog)
          app->p_MainDialog->DrawVideoFrame();
        else if (app->h_FinishShowImageJobEvent)
          w32::SetEvent(app->h_FinishShowImageJobEvent);
        break;
      case KERNEL_RELOAD_ALARM_SOUND:
        ReloadAlarmSound(app);
        break;
      case KERNEL_STOP_ALARM_SOUND:
        StopAlarmSound(app);
        break;
      case KERNEL_START_PLAYER:
        StartPlayerOnDownload(app);
        break;
      case KERNEL_EXIT:
        return 0;
      default:
        break;
    }
    w32::ReleaseSemaphore(app->h_KernelMailboxSemaphore, 1, nullptr);
  }
}

DWORD Process_Terminate_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  for (;;) {
    if (w32::WaitForSingleObject(app->h_Process_Notify_TerminateEvent, w32::INFINITE) !=
        w32::WAIT_OBJECT_0)
      continue;
    app->f_VideoActive = 0;
    app->dw_LifeTime = -1;
    LoginResourceGuard guard;
    for (HANDLE h : {app->h_EndofShowImageEvent, app->h_EndofGetJpegImageEvent,
                     app->h_EndConnectionTimerEvent})
      if (h) w32::SetEvent(h);
    if (!ExitLoginResource() || !FreeSemaphore()) return 0;
    w32::SetEvent(app->h_Process_Reply_TerminateEvent);
  }
}

DWORD Process_Init_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  for (;;) {
    // Only a request builds: a wait that fails (the event was closed at
    // shut-down) can never be answered again, and ends the thread.
    if (w32::WaitForSingleObject(app->h_Process_Notify_InitEvent, w32::INFINITE) !=
        w32::WAIT_OBJECT_0)
      return 0;
    LoginResourceGuard guard;
    // Threads of an earlier build that was never torn down still wait on the
    // ring semaphores and the recorders' events: they end before those are
    // made anew.
    if (LoginThreadsLeft(app)) ExitLoginResource();
    app->w_SocketWriteIndex = app->w_SocketReadIndex = 0;
    app->w_IxtalMp4DecodeIndex = app->w_ImageWriteIndex = 0;
    if (!InitialSemaphore() || !InitLoginResource()) {
      // A failed build gives no answer (the re-login counts it as a failed
      // attempt); what it made is released and the thread keeps serving.
      ExitLoginResource();
      FreeSemaphore();
      continue;
    }
    w32::ResetEvent(app->h_NotifyGetJPEGImageThreadResetEvent);
    w32::ResetEvent(app->h_EndofShowImageEvent);
    w32::SetEvent(app->h_Process_Reply_InitEvent);
  }
}

DWORD Connection_Thread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  app->dw_ConnectionSeconds = 0;
  w32::WaitForSingleObject(app->h_StartConnectionTimerEvent, w32::INFINITE);
  w32::Sleep(1000);
  if (app->dw_LifeTime == -1) return 0;
  app->dw_ConnectionSeconds = 1;
  for (;;) {
    if (w32::WaitForSingleObject(app->h_EndConnectionTimerEvent, 1000) == w32::WAIT_OBJECT_0)
      return 0;
    ++app->dw_ConnectionSeconds;
    if (app->dw_ConnectionSeconds >= static_cast<DWORD>(app->dw_LifeTime) * 60u) break;
  }
  w32::SetEvent(app->h_NotifyGetJPEGImageThreadResetEvent);
  w32::WaitForSingleObject(app->h_FeedBackForNotifyResetEvent, 5000);
  if (app->p_MainDialog) {
    app->p_MainDialog->ClearStatusTexts();
    app->p_MainDialog->SetStatusText("Life time is Up.Application shutdown later");
  }
  w32::Sleep(1000);
  PostWindowMessage(app->h_MainDialogHandle, WM_LIFETIMEEXPIRED, 0, 0);
  return 0;
}

int UnpackDeviceInfoRecord(const w32::BYTE (&record)[kPackedDeviceInfoSize]) {
  DeviceInfo& info = g_lpApp->DeviceInfoRecord;
  std::size_t at = 0;
  auto take = [&](std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= std::uint32_t{record[at + i]} << (8 * i);
    at += bytes;
    return value;
  };
  for (w32::DWORD& word : info.dwWord) word = take(4);
  for (w32::BYTE& byte : info.bField6) byte = static_cast<w32::BYTE>(take(1));
  info.bByte1 = static_cast<w32::BYTE>(take(1));
  info.dwWord6 = take(4);
  info.dwWord7 = take(4);
  info.wWord1 = static_cast<w32::WORD>(take(2));
  info.wWord2 = static_cast<w32::WORD>(take(2));
  info.wWord3 = static_cast<w32::WORD>(take(2));
  info.bByte2 = static_cast<w32::BYTE>(take(1));
  info.wWord4 = static_cast<w32::WORD>(take(2));
  info.bByte3 = static_cast<w32::BYTE>(take(1));
  return 1;
}

int DectectSocketConnection() {
  CString server;
  w32::WORD port = 0;
  {
    const CSettingINI& settings = g_lpApp->C_SettingINI;
    std::lock_guard<std::mutex> guard(SessionTextLock());
    server = settings.m_strServerName;
    port = settings.m_wWebPort;
  }
  // The socket is closed on every way out, also when a terminated thread
  // unwinds through the connect.
  struct Probe {
    CBlockingSocket socket;
    ~Probe() {
      try {
        socket.Close();
      } catch (CBlockingSocketException* e) {
        e->Delete();
      }
      socket.Cleanup();
    }
  } probe;
  try {
    probe.socket.Create(w32::SOCK_STREAM);
    if (server.IsEmpty()) return 0;
    const CSocketAddress address = IsIPAddressString(server) == 2
                                       ? CSocketAddress(server, port)
                                       : CBlockingSocket::GetHostByName(server, port);
    probe.socket.Connect(address);
  } catch (CBlockingSocketException* e) {
    e->Delete();
    return 0;
  }
  return 1;
}

DWORD ReLoginBackOffMs(unsigned long long failedAttempts) {
  const unsigned long long factor = 1 + failedAttempts / RELOGIN_BACKOFF_DIVISOR;
  return factor >= 10 ? 30000 : static_cast<DWORD>(3000 * factor);
}

namespace {

void PostStatus(w32::HWND window, w32::WPARAM value, w32::LPARAM code) {
  PostWindowMessage(window, WM_SHOWSTATUS, value, code);
}

std::int64_t WallSeconds() { return w32::clock::WallUs() / 1000000; }

// One attempt of the full exchange, the server's host name kept across a
// failed login command. True when the device information was read.
bool ReLoginAttempt(CAppState* app) {
  CSettingINI& settings = app->C_SettingINI;
  CString savedName;
  {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    if (!IsIPAddressString(settings.m_strServerName)) savedName = settings.m_strServerName;
  }
  LoginExchangeParams params;
  params.flavour = LoginFlavour::kReLogin;
  const LoginOutcome outcome = PerformLoginExchange(params);
  if ((outcome == LoginOutcome::kLoginFailed || outcome == LoginOutcome::kBusy) &&
      !savedName.IsEmpty()) {
    std::lock_guard<std::mutex> guard(SessionTextLock());
    settings.m_strServerName = savedName;
  }
  return outcome == LoginOutcome::kSuccess;
}

// Asks the init thread to build the picture threads again; true when it
// answered in time.
bool RequestRebuild(CAppState* app) {
  w32::ResetEvent(app->h_Process_Reply_InitEvent);
  w32::SetEvent(app->h_Process_Notify_InitEvent);
  return w32::WaitForSingleObject(app->h_Process_Reply_InitEvent, RELOGIN_REBUILD_WAIT_MS) ==
         w32::WAIT_OBJECT_0;
}

}  // namespace

DWORD ReLoginThread(w32::LPVOID) {
  CAppState* app = g_lpApp;
  const w32::HWND window = app->h_MainDialogHandle;
  const std::int64_t start = WallSeconds();
  app->f_SessionRunning = 0;
  app->f_StatusRepaint = 0;
  app->f_Connected = 1;
  app->b_HotPointState = 1;
  if (app->p_MainDialog) app->p_MainDialog->SetAlarmText(CString());
  PostStatus(window, 0, 1);
  if (!app->C_ControlD.IsCurrentDvr() && app->p_MainDialog) app->p_MainDialog->ShowPtzControlOff();
  app->C_ControlD.Reset();
  {
    // A name that an earlier login replaced by its address is looked up again.
    CSettingINI& settings = app->C_SettingINI;
    std::lock_guard<std::mutex> guard(SessionTextLock());
    if (settings.m_szHostName[0]) settings.m_strServerName = settings.m_szHostName;
  }

  unsigned long long failed = 0;
  for (;;) {
    if (ReLoginAttempt(app)) {
      // The window refreshes its buttons, layout and paint on its own thread.
      PostWindowMessage(window, WM_RELOGINDONE, 0, 0);
      app->f_StatusRepaint = 0;
      // A rebuild that does not answer is a failed attempt: whatever it
      // built is torn down again before the next one, and the link button
      // shows "connected" only once the picture threads stand.
      if (RequestRebuild(app)) break;
      TraceLogWrite("rebuild failed");
      w32::SetEvent(app->h_Process_Notify_TerminateEvent);
      w32::WaitForSingleObject(app->h_Process_Reply_TerminateEvent, 10000);
    } else if (app->w_LoginResult == LOGIN_RESULT_BUSY) {
      PostStatus(window, 0, 7);
      w32::Sleep(RELOGIN_BUSY_EXTRA_MS);
    }
    w32::Sleep(RELOGIN_RETRY_MS);
    const std::int64_t elapsed = WallSeconds() - start;
    PostStatus(window, 0, 3);
    w32::Sleep(ReLoginBackOffMs(failed));
    ++failed;
    PostStatus(window, static_cast<w32::WPARAM>(elapsed), 0);
    PostStatus(window, 0, 6);
    w32::Sleep(RELOGIN_PAUSE_MS);
    PostStatus(window, 0, 1);
  }
  PostStatus(window, 0, 5);
  if (app->C_UserRecord.ResumeRecord())
    app->C_FunctionButtonGroup.SetButtonPressed(CFunctionButtonGroup::kRecordButton, 1);
  w32::Sleep(RELOGIN_PAUSE_MS);
  TraceLogWrite("Send start event");
  if (app->h_StartConnectionTimerEvent) w32::SetEvent(app->h_StartConnectionTimerEvent);
  if (app->h_StartToGetJpegImageEvent) w32::SetEvent(app->h_StartToGetJpegImageEvent);
  return 0;
}
